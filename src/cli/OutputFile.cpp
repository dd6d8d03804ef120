#include "OutputFile.h"

#include "core/AtomicFile.h"
#include "core/FileError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
} // namespace

COutputFile::~COutputFile() { Discard(); }

bool COutputFile::Open(const std::string& path) {
    m_buffer = std::make_unique<char[]>(kBufferSize);
    if (IsStandardOutput(path)) {
        m_bStdout = true;
        m_strPath = "standard output";
        return true;
    }
    m_strPath = path;
    if (const int error = m_file.Open(path); error != 0)
        return Fail(error);
    return true;
}

void COutputFile::Write(const void* data, std::size_t size) {
    if (m_nWriteError != 0)
        return;
    const auto* bytes = static_cast<const char*>(data);
    if (m_nUsed + size > kBufferSize) {
        Flush();
        if (size >= kBufferSize) {
            if (m_nWriteError == 0)
                m_nWriteError = WriteOut(bytes, size);
            return;
        }
    }
    std::memcpy(m_buffer.get() + m_nUsed, bytes, size);
    m_nUsed += size;
}

void COutputFile::Flush() {
    if (m_nWriteError == 0 && m_nUsed != 0)
        m_nWriteError = WriteOut(m_buffer.get(), m_nUsed);
    m_nUsed = 0;
}

bool COutputFile::Commit() {
    Flush();
    if (m_nWriteError != 0)
        return Fail(m_nWriteError);
    if (m_bStdout)
        return true;
    if (const int error = m_file.Commit(); error != 0)
        return Fail(error);
    return true;
}

bool COutputFile::Fail(int error) {
    m_strError = FileErrorText(FileErrorFromErrno(error), m_strPath);
    Discard();
    return false;
}

int COutputFile::WriteOut(const void* data, std::size_t size) {
    return m_bStdout ? WriteAll(STDOUT_FILENO, data, size) : m_file.Write(data, size);
}

void COutputFile::Discard() {
    if (!m_bStdout)
        m_file.Discard();
}
