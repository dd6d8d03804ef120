// Runs a fuzz target's body over every file of its seed corpus, as an ordinary test: a regression
// is caught in any build, without the fuzzer. Arguments: folders or files.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool Replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    int passed = 0;
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(root)) {
            for (const auto& entry : std::filesystem::directory_iterator(root))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.push_back(root);
        }
        if (files.empty()) {
            std::fprintf(stderr, "no input in %s\n", argv[i]);
            ++failed;
        }
        for (const auto& file : files) {
            if (Replay(file)) {
                ++passed;
            } else {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                ++failed;
            }
        }
    }
    std::printf("replayed %d inputs, %d unreadable\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
