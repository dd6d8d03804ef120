#pragma once

#include "core/AtomicFile.h"
#include "core/ByteSink.h"

#include <cstddef>
#include <string>
#include <string_view>

// Where a command's output goes: standard output ("-"), or a file chosen and written by
// CAtomicFile (a regular file is replaced whole or not at all; a device or FIFO is written into).
// Writes are buffered; the first failure is kept and reported by Commit, and an output dropped
// without Commit leaves an existing file as it was.
class COutputFile : public IByteSink {
public:
    static bool IsStandardOutput(const std::string& path) { return path == "-"; }

    COutputFile();
    ~COutputFile() override = default;
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Opens the output; false and the message in Error() when the file cannot be made.
    bool Open(const std::string& path);

    int Write(const void* data, std::size_t size) override { return m_buffer.Write(data, size); }
    int Write(std::string_view text) { return Write(text.data(), text.size()); }

    // Flushes and, for a file, syncs it and puts it in place. False and the message in Error()
    // on failure, with nothing replaced.
    bool Commit();

    const std::string& Error() const { return m_strError; }

private:
    bool Fail(int error);

    std::string m_strName; // for messages
    CAtomicFile m_file;
    CBufferedSink m_buffer;
    std::string m_strError;
};
