#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace quendo::files {

namespace {

std::string folder_of(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void set_error(std::string* error, const std::string& path, const char* what) {
    if (error) *error = "ファイル(" + path + ")が書けません。" + what + ": " + std::strerror(errno);
}

// The file a save to `path` must replace: the path itself, or, when it is a symbolic link,
// the file the chain of links ends at (which need not exist yet). Renaming over the link
// would put a plain file in its place and leave its target stale. False (errno ELOOP) for a
// chain longer than the system follows.
bool resolve_links(const std::string& path, std::string& out) {
    out = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(out.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(out.c_str(), target.data(), target.size());
        if (n < 0) return false;
        target.resize(static_cast<std::size_t>(n));
        out = !target.empty() && target[0] == '/' ? target : folder_of(out) + "/" + target;
    }
    errno = ELOOP;
    return false;
}

}  // namespace

bool write_atomic(const std::string& named, std::string_view bytes, std::string* error) {
    std::string path;
    if (!resolve_links(named, path)) {
        set_error(error, named, "");
        return false;
    }
    std::string folder = folder_of(path);
    std::string temp = path + ".tmpXXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        set_error(error, path, "");
        return false;
    }
    // Keep the old file's permission bits where there is one; a new file gets 0644.
    struct stat st;
    mode_t mode = (::stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
    fchmod(fd, mode);

    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            set_error(error, path, "");
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The descriptor is closed whether or not the flush worked, so a failing disk does not
    // leak one descriptor per save; the first error is the one reported.
    const bool synced = ::fsync(fd) == 0;
    const int sync_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        if (!synced) errno = sync_errno;
        set_error(error, path, "");
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        set_error(error, path, "");
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

read_status read_regular(const std::string& path, std::string& out, std::size_t max_bytes) {
    out.clear();
    // Opened without blocking, so a FIFO with no writer does not hang the program; only a
    // regular file is read (a device such as /dev/zero would never end).
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? read_status::missing : read_status::failed;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return read_status::failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return read_status::not_regular;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        ::close(fd);
        return read_status::too_large;
    }
    char buf[65536];
    read_status status = read_status::ok;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            status = read_status::failed;
            break;
        }
        if (n == 0) break;
        // The file may grow while it is read: the cap holds for what is read too.
        if (static_cast<std::size_t>(n) > max_bytes - out.size()) {
            status = read_status::too_large;
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (status != read_status::ok) out.clear();
    return status;
}

bool read_all(const std::string& path, std::string& out) {
    return read_regular(path, out, static_cast<std::size_t>(-1)) == read_status::ok;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool is_directory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool make_directories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return is_directory(path);
}

bool list_folder(const std::string& folder, std::vector<FolderEntry>& out) {
    namespace fs = std::filesystem;
    out.clear();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        FolderEntry entry;
        entry.name = it->path().filename().string();
        std::error_code type_error;
        entry.is_folder = it->is_directory(type_error);
        entry.is_file = it->is_regular_file(type_error);
        entry.is_link = it->is_symlink(type_error);
        out.push_back(std::move(entry));
    }
    return !ec;
}

}  // namespace quendo::files
