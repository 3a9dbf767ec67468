// A preloaded library that makes a process see a file system which cannot change a file's
// permission bits and makes no unnamed files, as network shares, phones and some FUSE file
// systems are. QUENDO_SHIM_FCHMOD=EOPNOTSUPP, EPERM or ENOSYS makes fchmod fail with that
// error; QUENDO_SHIM_NO_TMPFILE=1 makes an open with O_TMPFILE fail with EOPNOTSUPP. Without
// them every call goes through unchanged. QUENDO_SHIM_MARK names a file the library makes when
// it is loaded, so a test can tell that it was.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

int fchmod_error() {
    const char* name = std::getenv("QUENDO_SHIM_FCHMOD");
    if (!name) return 0;
    if (std::strcmp(name, "EOPNOTSUPP") == 0) return EOPNOTSUPP;
    if (std::strcmp(name, "EPERM") == 0) return EPERM;
    if (std::strcmp(name, "ENOSYS") == 0) return ENOSYS;
    return 0;
}

bool refuses_tmpfile(int flags) {
    const char* set = std::getenv("QUENDO_SHIM_NO_TMPFILE");
    return (flags & O_TMPFILE) == O_TMPFILE && set && *set == '1';
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The mode argument is there only when the flags create a file.
mode_t mode_argument(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

__attribute__((constructor)) void mark_loaded() {
    if (const char* mark = std::getenv("QUENDO_SHIM_MARK")) {
        static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
        const int fd = real(AT_FDCWD, mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
}

}  // namespace

extern "C" {

int fchmod(int fd, mode_t mode) {
    if (const int err = fchmod_error()) {
        errno = err;
        return -1;
    }
    static const auto real = next<int (*)(int, mode_t)>("fchmod");
    return real(fd, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    if (refuses_tmpfile(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    return openat(dir, path, flags, mode);
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    return openat(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    return openat(AT_FDCWD, path, flags, mode);
}
}
