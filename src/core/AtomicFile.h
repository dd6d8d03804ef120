#pragma once

#include <cstddef>
#include <string>

// A file that is replaced only once its new content is complete: the bytes go to a new file
// beside the target, which is synced and renamed over it. A reader sees the old file or the whole
// new one; on any failure, or without Commit, the new file is removed and the old one stays as it
// was. A symbolic link keeps pointing where it did (its target is replaced), and an existing
// file's permissions carry over. Every call gives 0 or the errno of what failed.
class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile() { Discard(); }
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    int Open(const std::string& path);
    int Write(const void* data, std::size_t size);
    int Commit();
    void Discard();

private:
    int m_fd = -1;
    std::string m_strTarget;
    std::string m_strTemporary;
};

// Writes all of data to fd, going on after interruptions; 0 or the errno.
int WriteAll(int fd, const void* data, std::size_t size);
