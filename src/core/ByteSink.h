#pragma once

#include <cstddef>
#include <memory>

// Where written bytes go: a file, standard output, a buffer. Every writer of the program's outputs
// (drawings, texts, pictures) writes through this one interface.
class IByteSink {
public:
    virtual ~IByteSink() = default;
    // Writes all size bytes; 0, or the errno of what failed.
    virtual int Write(const void* data, std::size_t size) = 0;
};

// Gathers small writes into a buffer of a fixed size before they go on to the sink below; a write
// larger than the buffer goes straight through. The first failure is kept: later writes are
// dropped, and Write and Flush both give it.
class CBufferedSink : public IByteSink {
public:
    CBufferedSink(IByteSink& out, std::size_t capacity);
    int Write(const void* data, std::size_t size) override;
    // Hands on what is buffered; 0, or the errno of the first failure.
    int Flush();
    int Error() const { return m_nError; }

private:
    IByteSink& m_out;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_nCapacity;
    std::size_t m_nUsed = 0;
    int m_nError = 0;
};

// Writes all of data to the descriptor fd, going on after interruptions; 0 or the errno.
int WriteAll(int fd, const void* data, std::size_t size);
