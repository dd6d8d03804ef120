#pragma once

#include "core/AtomicFile.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Where a command's output goes: standard output, or a file that is replaced only when the new
// one is complete. A file is written under a temporary name in the target's folder, synced and
// renamed over the target, so a reader sees either the old file or the whole new one; on any
// failure, or when the output is dropped without Commit, the temporary file is removed and an
// existing file stays as it was.
class COutputFile {
public:
    // "-" means standard output.
    static bool IsStandardOutput(const std::string& path) { return path == "-"; }

    COutputFile() = default;
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Opens the output; false and the message in Error() when the file cannot be made.
    bool Open(const std::string& path);

    // Buffered; a failure is kept and reported by Commit.
    void Write(const void* data, std::size_t size);
    void Write(std::string_view text) { Write(text.data(), text.size()); }

    // Flushes and, for a file, syncs it and puts it in place. False and the message in Error()
    // on failure, with nothing replaced.
    bool Commit();

    const std::string& Error() const { return m_strError; }

private:
    void Flush();
    bool Fail(int error);
    void Discard();

    int WriteOut(const void* data, std::size_t size);

    bool m_bStdout = false;
    std::string m_strPath; // as the user gave it, for messages
    CAtomicFile m_file;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_nUsed = 0;
    int m_nWriteError = 0;
    std::string m_strError;
};
