#pragma once

#include "ByteSink.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// An output file, chosen and written so that nothing that is not ours comes to harm.
//
// - A regular file, or a path that does not exist yet, is replaced only once its new content is
//   complete: the bytes go to an unnamed file in the target's folder (O_TMPFILE), which at Commit
//   is synced, given a short temporary name and renamed over the target. Where the file system has
//   no unnamed files, a named one (".zvn-" and six characters) takes its place. A reader sees the
//   old file or the whole new one; on any failure, or without Commit, the new file goes and the
//   old one stays as it was. Killed at any moment before Commit, the program leaves nothing
//   behind where unnamed files work.
// - Symbolic links are followed, dangling ones included: the file at the end of the chain is
//   replaced or created, and the links keep pointing where they did.
// - The old file's mode is kept, and its owner and group where the system permits. A file that may
//   not be written (read-only to this user) is refused, as writing it in place would be.
// - Anything else (a device, a FIFO, a socket, /dev/stdout into a pipe) is written in place: no
//   temporary file, no rename. A folder is refused.
//
// Every call gives 0 or the errno of what failed.
class CAtomicFile : public IByteSink {
public:
    CAtomicFile() = default;
    ~CAtomicFile() override { Discard(); }
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    int Open(const std::string& path);
    // Writes in place into a descriptor the caller keeps open (standard output, say).
    int OpenDescriptor(int fd);
    int Write(const void* data, std::size_t size) override;
    int Commit();
    void Discard();

    // For tests: behave as on a file system without unnamed temporary files.
    static void SetUnnamedTemporaryAllowed(bool allowed);

private:
    int OpenReplacement(const std::string& target);
    int m_fd = -1;
    bool m_bInPlace = false;
    bool m_bOwnsDescriptor = false;
    bool m_bUnnamed = false;
    bool m_bReplacing = false; // a file exists at the target
    unsigned m_nMode = 0;
    unsigned m_nOwner = 0;
    unsigned m_nGroup = 0;
    std::string m_strTarget;
    std::string m_strFolder;    // the target's folder, kept so that nothing allocates once it is replaced
    std::string m_strTemporary; // the named temporary file, while there is one
};

// True when both paths name one regular file (after following links): the same device and inode.
bool IsSameRegularFile(const std::string& a, const std::string& b);

// The bytes a CAtomicFile at path may write: what the file system that holds (or will hold) the
// file has free for this user. A replaced file's old bytes stay until the new file is complete,
// so they are not counted. Nothing for a device, FIFO or socket, which take what they take, or
// where the free space cannot be told.
std::optional<std::uint64_t> FreeSpaceFor(const std::string& path);
