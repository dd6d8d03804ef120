/*
 * Passes a command's output through a buffer to a file or standard output, and turns an errno from
 * opening, flushing or committing into a message.
 */
#include "OutputFile.h"

#include "core/FileError.h"

#include <unistd.h>

COutputFile::COutputFile() : m_buffer(m_file, std::size_t{1} << 20) {}

bool COutputFile::Open(const std::string& path) {
    if (IsStandardOutput(path)) {
        m_strName = "standard output";
        return m_file.OpenDescriptor(STDOUT_FILENO) == 0;
    }
    m_strName = path;
    if (const int error = m_file.Open(path); error != 0)
        return Fail(error);
    return true;
}

bool COutputFile::Commit() {
    // The buffer empties first, so the file is not put in place without its last bytes.
    if (const int error = m_buffer.Flush(); error != 0)
        return Fail(error);
    if (const int error = m_file.Commit(); error != 0)
        return Fail(error);
    return true;
}

bool COutputFile::Fail(int error) {
    m_strError = FileErrorText(FileErrorFromErrno(error), m_strName);
    m_file.Discard();
    return false;
}
