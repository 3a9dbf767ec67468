#include "platform/files.h"
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Why a file could not be written, in the program's own words; the system's text follows
// in parentheses for the cases the table does not name.
std::string reason_of(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return "ディスクの空き容量が足りません。";
        case EROFS:
            return "読み取り専用の場所です。";
        case EACCES:
        case EPERM:
            return "書き込みが許可されていません。";
        case ENOENT:
        case ENOTDIR:
            return "保存先のフォルダがありません。";
        case EISDIR:
            return "同じ名前のフォルダがあります。";
        case ELOOP:
            return "シンボリックリンクが循環しています。";
        case ENAMETOOLONG:
            return "ファイル名が長すぎます。";
        case EIO:
            return "ディスクの読み書きに失敗しました。";
        default:
            return "書き込みに失敗しました。";
    }
}

void set_error(std::string* error, const std::string& path) {
    const int err = errno;
    if (error)
        *error = "ファイル(" + path + ")が書けません。" + reason_of(err) + "(" +
                 std::strerror(err) + ")";
}

void set_refusal(std::string* error, const std::string& path, const char* why) {
    if (error) *error = "ファイル(" + path + ")に保存できません。" + why;
}

// A folder in which nobody but this user can add or replace an entry: owned by the user (or
// by root, for the system's own folders) and writable by no one else, except by the user's
// own group. A link found in such a folder was put there by the user; a link in a shared
// folder such as the temporary folder may have been planted by another user.
bool folder_is_users_own(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
    if (st.st_mode & S_IWOTH) return false;
    if ((st.st_mode & S_IWGRP) && st.st_gid != ::getegid()) return false;
    return true;
}

enum class resolve_result { ok, failed, foreign_link };

// The file a save to `path` must replace: the path itself, or, when it is a symbolic link,
// the file the chain of links ends at (which need not exist yet). Renaming over the link
// would put a plain file in its place and leave its target stale. Each link of the chain is
// followed only from a folder that is the user's own. Failed (errno ELOOP) for a chain longer
// than the system follows.
resolve_result resolve_links(const std::string& path, std::string& out) {
    out = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(out.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return resolve_result::ok;
        if (!folder_is_users_own(folder_of(out))) return resolve_result::foreign_link;
        std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(out.c_str(), target.data(), target.size());
        if (n < 0) return resolve_result::failed;
        target.resize(static_cast<std::size_t>(n));
        out = !target.empty() && target[0] == '/' ? target : folder_of(out) + "/" + target;
    }
    errno = ELOOP;
    return resolve_result::failed;
}

// The temporary files of saves to `path` are "<name>.tmp" and six characters beside it.
bool is_temporary_of(const std::string& entry, const std::string& name) {
    const std::string stem = name + ".tmp";
    return entry.size() == stem.size() + 6 && entry.compare(0, stem.size(), stem) == 0;
}

// Removes the temporary files that saves to `path` left behind when they were killed. A save
// holds a lock on its temporary until it is renamed, so a file whose lock can be taken has
// no living writer. Only the user's own regular files are touched.
void remove_stale_temporaries(const std::string& folder, const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!is_temporary_of(entry, name)) continue;
        const std::string full = folder + "/" + entry;
        const int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(full.c_str());
        ::close(fd);
    }
}

// Creates and locks a fresh temporary beside path. The lock tells a later save that this one
// is alive; a cleaner that took the file between its creation and the lock has unlinked it,
// so the name is made again.
int create_locked_temporary(const std::string& path, std::string& temp) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        temp = path + ".tmpXXXXXX";
        const int fd = ::mkstemp(temp.data());
        if (fd < 0) return -1;
        struct stat st;
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool write_atomic(const std::string& named, std::string_view bytes, std::string* error) {
    std::string path;
    switch (resolve_links(named, path)) {
        case resolve_result::ok:
            break;
        case resolve_result::failed:
            set_error(error, named);
            return false;
        case resolve_result::foreign_link:
            set_refusal(error, named, "共有のフォルダにあるシンボリックリンクには書き込みません。");
            return false;
    }
    // Only a regular file is replaced: a device, FIFO or socket stays what it is.
    struct stat st;
    const bool existing = ::lstat(path.c_str(), &st) == 0;
    if (existing && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        set_refusal(error, path, "通常のファイルではありません。");
        return false;
    }
    std::string folder = folder_of(path);
    remove_stale_temporaries(folder, path);
    std::string temp;
    int fd = create_locked_temporary(path, temp);
    if (fd < 0) {
        set_error(error, path);
        return false;
    }
    // Keep the old file's permission bits where there is one; a new file gets 0644.
    const mode_t mode = existing && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0644;
    fchmod(fd, mode);

    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            set_error(error, path);
            ::unlink(temp.c_str());
            ::close(fd);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The descriptor is closed whether or not the flush worked, so a failing disk does not
    // leak one descriptor per save; the first error is the one reported. The temporary is
    // renamed while its lock is still held.
    const bool synced = ::fsync(fd) == 0;
    const int sync_errno = errno;
    if (!synced) {
        errno = sync_errno;
        set_error(error, path);
        ::unlink(temp.c_str());
        ::close(fd);
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        set_error(error, path);
        ::unlink(temp.c_str());
        ::close(fd);
        return false;
    }
    ::close(fd);  // the data is on disk already: a late close error changes nothing
    // Make the rename itself durable.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

namespace {

read_status read_capped(const std::string& path, std::string& out, std::size_t max_bytes,
                        bool prefix) {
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
    if (!prefix && static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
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
            if (prefix) {
                out.append(buf, max_bytes - out.size());
                break;
            }
            status = read_status::too_large;
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
        if (prefix && out.size() == max_bytes) break;
    }
    ::close(fd);
    if (status != read_status::ok) out.clear();
    return status;
}

}  // namespace

read_status read_regular(const std::string& path, std::string& out, std::size_t max_bytes) {
    return read_capped(path, out, max_bytes, false);
}

read_status read_regular_prefix(const std::string& path, std::string& out, std::size_t max_bytes) {
    return read_capped(path, out, max_bytes, true);
}

bool read_all(const std::string& path, std::string& out) {
    return read_regular(path, out, static_cast<std::size_t>(-1)) == read_status::ok;
}

namespace {

bool folder_is_private(const std::string& folder, bool follow) {
    struct stat st;
    const int r = follow ? ::stat(folder.c_str(), &st) : ::lstat(folder.c_str(), &st);
    return r == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string with_slash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

}  // namespace

std::string temporary_folder() {
    const char* dir = std::getenv("TMPDIR");
    return with_slash(dir && *dir ? dir : "/tmp");
}

std::string private_folder(const std::string& preferred) {
    if (!preferred.empty() && folder_is_private(preferred, true)) return with_slash(preferred);
    const std::string own = temporary_folder() + "quendo-" + std::to_string(::geteuid());
    // The name is checked without following a link: someone else may have put one there.
    if (::mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) {
        if (folder_is_private(own, false)) return own + "/";
    }
    std::string fresh = temporary_folder() + "quendo-XXXXXX";
    if (::mkdtemp(fresh.data())) return fresh + "/";
    return {};
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool rename_entry(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool is_directory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool is_regular_file(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string canonical_path(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    return ec ? std::string() : real.string();
}

std::string current_folder() {
    char cwd[PATH_MAX] = "";
    if (::getcwd(cwd, sizeof cwd) == nullptr) return std::string();
    return cwd;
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
