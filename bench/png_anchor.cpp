// The anchor for `zorvane-cli render`: zlib writing the same pixels. Reads a PNG made by the
// command line, takes its rows out of the IDAT chunks, then times only what any PNG writer must
// do: compress those rows at the same level and write them to a file, synced.
// Usage: png_anchor IN.png OUT.bin   (prints the seconds taken)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

std::uint32_t Get32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool Inflate(const std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
    z_stream zip{};
    if (inflateInit(&zip) != Z_OK)
        return false;
    zip.next_in = const_cast<unsigned char*>(in.data());
    zip.avail_in = static_cast<uInt>(in.size());
    unsigned char chunk[1 << 16];
    int result = Z_OK;
    while (result == Z_OK) {
        zip.next_out = chunk;
        zip.avail_out = sizeof chunk;
        result = inflate(&zip, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zip.avail_out));
    }
    inflateEnd(&zip);
    return result == Z_STREAM_END;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: png_anchor IN.png OUT.bin\n", stderr);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<unsigned char> png{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<unsigned char> idat;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = Get32(&png[at]);
        if (std::equal(png.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                       png.begin() + static_cast<std::ptrdiff_t>(at) + 8, "IDAT"))
            idat.insert(idat.end(), png.begin() + static_cast<std::ptrdiff_t>(at) + 8,
                        png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        at += 12 + length;
    }
    std::vector<unsigned char> rows;
    if (!Inflate(idat, rows)) {
        std::fputs("png_anchor: cannot read the PNG\n", stderr);
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), Z_DEFAULT_COMPRESSION) !=
        Z_OK)
        return 1;
    const int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, packed.data(), packedSize) != static_cast<ssize_t>(packedSize) || ::fsync(fd) != 0)
        return 1;
    ::close(fd);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("%.3f s (CPU %.3f s)  zlib writing the same %zu bytes of rows\n", seconds, cpu, rows.size());
    return 0;
}
