// Reading and writing .zvn files of 1 and 10 million records (11 and 110 MB), in memory and on
// disk, beside a plain read and write of the same bytes: the codec should run near the speed at
// which the machine moves them.

#include "BenchDrawings.h"

#include "core/ZvnCodec.h"
#include "core/ZvnFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::vector<unsigned char>& BytesOf(std::size_t n) {
    static std::map<std::size_t, std::vector<unsigned char>> cache;
    auto [it, made] = cache.try_emplace(n);
    if (made)
        WriteZvn(DrawingOf(n), it->second);
    return it->second;
}

std::string Folder() {
    // Kept on the heap and never freed, so the clean-up at exit still finds it.
    static const std::string* folder = [] {
        const char* base = std::getenv("TMPDIR");
        auto* path = new std::string(std::string(base && *base ? base : "/tmp") + "/zorvane-bench-XXXXXX");
        if (!::mkdtemp(path->data()))
            std::abort();
        // Hundreds of megabytes of test files: gone when the program ends.
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return path;
    }();
    return *folder;
}

std::string FileOf(std::size_t n) {
    const std::string path = Folder() + "/records-" + std::to_string(n) + ".zvn";
    if (::access(path.c_str(), F_OK) != 0 && WriteZvnFile(path, DrawingOf(n)))
        std::abort();
    return path;
}

void Finish(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

void BM_WriteToMemory(benchmark::State& state) {
    const CDrawing& drawing = DrawingOf(static_cast<std::size_t>(state.range(0)));
    std::vector<unsigned char> buffer(static_cast<std::size_t>(CZvnWriter(drawing).Size()));
    for (auto _ : state) {
        CZvnWriter writer(drawing);
        std::size_t at = 0;
        while (!writer.Done())
            at += writer.Fill(buffer.data() + at, buffer.size() - at);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    Finish(state, buffer.size());
}

void BM_ReadFromMemory(benchmark::State& state) {
    const auto& bytes = BytesOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        SZvnRead read = ReadZvn(bytes);
        if (!read)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read.drawing.GetDrawPosCount());
    }
    Finish(state, bytes.size());
}

// The floor for reading from memory: copying the bytes once.
void BM_CopyInMemory(benchmark::State& state) {
    const auto& bytes = BytesOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<unsigned char> copy(bytes.begin(), bytes.end());
        benchmark::DoNotOptimize(copy.data());
    }
    Finish(state, bytes.size());
}

void BM_ReadFile(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string path = FileOf(n);
    for (auto _ : state) {
        SZvnFileRead read = ReadZvnFile(path);
        if (!read)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read.drawing.GetDrawPosCount());
    }
    Finish(state, BytesOf(n).size());
}

// The floor for reading a file: its bytes into memory, nothing else.
void BM_PlainReadFile(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string path = FileOf(n);
    for (auto _ : state) {
        std::ifstream file(path, std::ios::binary);
        std::vector<char> bytes(BytesOf(n).size());
        if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    Finish(state, BytesOf(n).size());
}

// Beside a temporary file, synced, renamed over the old one.
void BM_WriteFile(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string path = Folder() + "/written-" + std::to_string(n) + ".zvn";
    for (auto _ : state)
        if (WriteZvnFile(path, DrawingOf(n)))
            state.SkipWithError("write failed");
    Finish(state, BytesOf(n).size());
}

// The floor for writing a file: the ready bytes written and synced.
void BM_PlainWriteFile(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto& bytes = BytesOf(n);
    const std::string path = Folder() + "/plain-" + std::to_string(n) + ".bin";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
            state.SkipWithError("write failed");
        if (fd >= 0)
            ::close(fd);
    }
    Finish(state, bytes.size());
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_WriteToMemory)->Apply(Sizes);
BENCHMARK(BM_ReadFromMemory)->Apply(Sizes);
BENCHMARK(BM_CopyInMemory)->Apply(Sizes);
BENCHMARK(BM_WriteFile)->Apply(Sizes);
BENCHMARK(BM_PlainWriteFile)->Apply(Sizes);
BENCHMARK(BM_ReadFile)->Apply(Sizes);
BENCHMARK(BM_PlainReadFile)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
