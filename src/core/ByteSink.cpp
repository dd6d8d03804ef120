/*
 * Writes bytes to a descriptor, and buffers small writes on their way to another sink. Write
 * flushes before the buffer would overflow, so bytes keep their order; the owner must call Flush
 * at the end, as destruction does not.
 */
#include "ByteSink.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

int WriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size != 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write may take fewer bytes than asked, so the rest goes round again.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

CBufferedSink::CBufferedSink(IByteSink& out, std::size_t capacity)
    : m_out(out), m_buffer(new unsigned char[capacity]), m_nCapacity(capacity) {}

int CBufferedSink::Write(const void* data, std::size_t size) {
    if (m_nError != 0)
        return m_nError;
    if (m_nUsed + size > m_nCapacity) {
        if (Flush() != 0)
            return m_nError;
        if (size >= m_nCapacity) {
            m_nError = m_out.Write(data, size);
            return m_nError;
        }
    }
    std::memcpy(m_buffer.get() + m_nUsed, data, size);
    m_nUsed += size;
    return 0;
}

int CBufferedSink::Flush() {
    if (m_nError == 0 && m_nUsed != 0)
        m_nError = m_out.Write(m_buffer.get(), m_nUsed);
    // Emptied after a failure too, so those bytes are not tried again.
    m_nUsed = 0;
    return m_nError;
}
