// Refusals of the file system on demand, for the tests: the C library's calls that create or
// write files are replaced here, and refuse with EACCES what the variable ZORVANE_TEST_FILE_FAULTS
// names; everything else goes on to the real calls. Linked into a test program, it applies to the
// program's own calls; loaded with LD_PRELOAD, to a program the test starts. So a read-only file or
// folder fails the same way whoever runs the tests, the superuser included, who may otherwise write
// anything.
//
// The variable holds lines of "write:PATH" (that file may not be written: asking for write access
// or opening it for writing is refused) and "create:FOLDER" (nothing may be created in that folder:
// no new file, unnamed or named, no link and no rename into it).

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <string_view>

namespace {

constexpr const char* kVariable = "ZORVANE_TEST_FILE_FAULTS";

// Whether the variable has the line "kind:path".
bool Listed(std::string_view kind, std::string_view path) {
    const char* faults = std::getenv(kVariable);
    if (!faults)
        return false;
    std::string_view rest(faults);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (line.size() == kind.size() + 1 + path.size() && line.substr(0, kind.size()) == kind &&
            line[kind.size()] == ':' && line.substr(kind.size() + 1) == path)
            return true;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return false;
}

std::string_view FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? std::string_view("/") : path.substr(0, slash);
}

// Whether an open with these flags is refused.
bool RefusesOpen(const char* path, int flags) {
    if (!path)
        return false;
    if ((flags & O_TMPFILE) == O_TMPFILE)
        return Listed("create", path);
    if ((flags & O_CREAT) != 0 && Listed("create", FolderOf(path)))
        return true;
    return (flags & (O_WRONLY | O_RDWR)) != 0 && Listed("write", path);
}

bool Refuse() {
    errno = EACCES;
    return true;
}

template <class Fn> Fn Real(const char* name) { return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name)); }

mode_t ModeOf(int flags, va_list& args) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

// open and open64 take a mode only when they create.
#define ZORVANE_OPEN(name)                                                                                             \
    int name(const char* path, int flags, ...) {                                                                       \
        va_list args;                                                                                                  \
        va_start(args, flags);                                                                                         \
        const mode_t mode = ModeOf(flags, args);                                                                       \
        va_end(args);                                                                                                  \
        if (RefusesOpen(path, flags) && Refuse())                                                                      \
            return -1;                                                                                                 \
        static const auto real = Real<int (*)(const char*, int, ...)>(#name);                                          \
        return real(path, flags, mode);                                                                                \
    }
ZORVANE_OPEN(open)
ZORVANE_OPEN(open64)
#undef ZORVANE_OPEN

int access(const char* path, int how) {
    if ((how & W_OK) != 0 && Listed("write", path) && Refuse())
        return -1;
    static const auto real = Real<int (*)(const char*, int)>("access");
    return real(path, how);
}

int faccessat(int folder, const char* path, int how, int flags) {
    if ((how & W_OK) != 0 && Listed("write", path) && Refuse())
        return -1;
    static const auto real = Real<int (*)(int, const char*, int, int)>("faccessat");
    return real(folder, path, how, flags);
}

int linkat(int oldFolder, const char* oldPath, int newFolder, const char* newPath, int flags) {
    if (Listed("create", FolderOf(newPath)) && Refuse())
        return -1;
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(oldFolder, oldPath, newFolder, newPath, flags);
}

int rename(const char* oldPath, const char* newPath) {
    if (Listed("create", FolderOf(newPath)) && Refuse())
        return -1;
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return real(oldPath, newPath);
}

} // extern "C"
