#include "platform/files.h"
#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <utility>
#include <vector>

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

// The permission bits of an access-control list entry and its tags, as the kernel stores the
// list in the "system.posix_acl_access" attribute: a version word, then entries of a tag
// (16 bits), the permissions (16 bits) and a user or group id (32 bits), little-endian.
constexpr std::uint32_t acl_version = 2;
constexpr unsigned acl_write = 0x02;
constexpr unsigned acl_user_obj = 0x01, acl_user = 0x02, acl_group_obj = 0x04, acl_group = 0x08,
                   acl_mask = 0x10, acl_other = 0x20;

enum class acl_answer { none, private_to_owner, shared };

// Reads an extended attribute of an opened folder or file. One the user may pass through but not
// read is held by a path-only descriptor, whose attributes are read through its /proc name.
ssize_t xattr_at(int fd, const char* name, void* value, std::size_t size) {
    const ssize_t r = ::fgetxattr(fd, name, value, size);
    if (r >= 0 || errno != EBADF) return r;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return ::getxattr(proc.c_str(), name, value, size);
}

// What the folder's access-control list says about who else may write in it: none when it has
// no list (the mode bits then tell), shared when a named user, a named group, the owning group
// or everybody may write, or when the list cannot be read or understood.
acl_answer folder_acl(int fd) {
    const char* name = "system.posix_acl_access";
    const ssize_t size = xattr_at(fd, name, nullptr, 0);
    if (size < 0)
        return errno == ENODATA || errno == ENOTSUP ? acl_answer::none : acl_answer::shared;
    std::vector<std::uint8_t> list(static_cast<std::size_t>(size));
    const ssize_t got = xattr_at(fd, name, list.data(), list.size());
    if (got != size || size < 4 || (size - 4) % 8 != 0) return acl_answer::shared;
    const auto word16 = [&](std::size_t at) {
        return unsigned(list[at]) | unsigned(list[at + 1]) << 8;
    };
    const auto word32 = [&](std::size_t at) {
        return std::uint32_t(word16(at)) | std::uint32_t(word16(at + 2)) << 16;
    };
    if (word32(0) != acl_version) return acl_answer::shared;
    unsigned mask = acl_write;  // without a mask entry nothing is masked
    bool named_or_group_writes = false, other_writes = false;
    for (std::size_t at = 4; at < list.size(); at += 8) {
        const unsigned tag = word16(at);
        const unsigned perm = word16(at + 2);
        const std::uint32_t id = word32(at + 4);
        if (tag == acl_mask) {
            mask = perm;
        } else if (tag == acl_other) {
            other_writes = perm & acl_write;
        } else if ((tag == acl_user && id != ::geteuid()) || tag == acl_group ||
                   tag == acl_group_obj) {
            if (perm & acl_write) named_or_group_writes = true;
        } else if (tag != acl_user_obj && tag != acl_user) {
            return acl_answer::shared;
        }
    }
    if (other_writes || (named_or_group_writes && (mask & acl_write))) return acl_answer::shared;
    return acl_answer::private_to_owner;
}

// Whether nobody but the folder's owner can add, remove or rename its entries. The group's
// write bit counts as another writer: who belongs to a group cannot be told reliably (the
// user's own private group included, since another account may share it).
bool only_owner_writes(int fd, const struct stat& st) {
    switch (folder_acl(fd)) {
        case acl_answer::shared:
            return false;
        case acl_answer::private_to_owner:
            return true;
        case acl_answer::none:
            break;
    }
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder in which nobody but this user can add or replace an entry: owned by the user (or by
// root, for the system's own folders) and writable by no one else. A link found in such a
// folder was put there by the user; a link in a folder anybody else can write, such as the
// temporary folder or a group's folder, may have been planted by another user.
// A folder the user owns and nobody else may write: what is kept there stays the user's. Unlike
// folder_is_users_own, root's folders do not count, since a backup put into one of them would
// not be the user's to remove.
bool folder_is_only_users(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           only_owner_writes(fd, st);
}

bool folder_is_users_own(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
    return only_owner_writes(fd, st);
}

bool in_group(gid_t gid) {
    if (gid == ::getegid()) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.end();
}

// The write bit of the class this user falls in (owner, group or others). The bits are read
// rather than asked of the system, because root may write anything: a file its owner made
// read-only is still one the user does not want changed.
bool write_bit_set_for_user(const struct stat& st) {
    if (st.st_uid == ::geteuid()) return st.st_mode & S_IWUSR;
    if (in_group(st.st_gid)) return st.st_mode & S_IWGRP;
    return st.st_mode & S_IWOTH;
}

enum class resolve_result { ok, failed, foreign_link, foreign_ancestor };

// Opens a folder to work in by descriptor: for reading when the user may list it, else for
// passing through only (enough for the *at calls, not for listing or syncing it).
int open_folder_at(int at, const std::string& folder) {
    int fd = ::openat(at, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(at, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

// Whether the folders above an opened folder keep its place: each one, up to the root, is
// owned by root or the user and nobody else may write in it, unless its sticky bit stops the
// others from renaming what they do not own. Otherwise another user could move the folder
// away and put a folder of their own with the same name in its place. The walk goes up
// through "..", so it checks where the folder really is, whatever path reached it.
bool ancestors_keep_place(int fd) {
    struct stat here;
    if (::fstat(fd, &here) != 0) return false;
    int current = ::dup(fd);
    if (current < 0) return false;
    bool kept = false;
    for (int depth = 0; depth < 4096; ++depth) {
        const int up = open_folder_at(current, "..");
        ::close(current);
        current = up;
        struct stat st;
        if (up < 0 || ::fstat(up, &st) != 0) break;
        if (st.st_dev == here.st_dev && st.st_ino == here.st_ino) {
            kept = true;  // the root is its own parent
            break;
        }
        if (st.st_uid != ::geteuid() && st.st_uid != 0) break;
        if (!(st.st_mode & S_ISVTX) && !only_owner_writes(up, st)) break;
        here = st;
    }
    if (current >= 0) ::close(current);
    return kept;
}

// Where a save writes: a folder held open and the name of the entry in it. Every check is
// made on the held folder and the write goes into it, so a path component that another user
// renames or replaces between the check and the write changes neither.
struct Target {
    int dir = -1;
    std::string name;
    std::string path;  // the path the folder and name were reached by, for messages
    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() { close(); }
    void close() {
        if (dir >= 0) ::close(dir);
        dir = -1;
    }
};

std::string name_of(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// The kernel's limit on the links one path may pass.
constexpr int max_link_hops = 40;

// Whether a link found in the held folder may be followed: the folder is the user's own and
// keeps its place. The one rule for every link of a path, in its folders as at its end.
resolve_result may_follow_link_in(int dir) {
    if (!folder_is_users_own(dir)) return resolve_result::foreign_link;
    if (!ancestors_keep_place(dir)) return resolve_result::foreign_ancestor;
    return resolve_result::ok;
}

bool read_link_at(int dir, const std::string& name, std::string& target) {
    target.assign(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlinkat(dir, name.c_str(), target.data(), target.size());
    if (n <= 0 || n >= PATH_MAX) {
        errno = n < 0 ? errno : n == 0 ? ENOENT : ENAMETOOLONG;
        return false;
    }
    target.resize(static_cast<std::size_t>(n));
    return true;
}

// Opens the folder entry `name` of the held folder without following a link (for reading when
// the user may list it, else for passing through). -1 on failure; is_link then tells whether
// the entry is a link.
int open_child_folder(int dir, const std::string& name, bool& is_link) {
    is_link = false;
    int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || (errno != ELOOP && errno != ENOTDIR)) return fd;
    const int err = errno;
    struct stat st;
    is_link = ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    errno = err;
    return -1;
}

// Moves the held folder along `folders`, a path of folders relative to it (or absolute), one
// name at a time: each folder is opened from the one before it without following a link, so
// what was checked is what is used. A link is followed only by the rule, and its text is
// walked the same way from the folder that holds it. hops counts the links followed so far.
resolve_result walk_folders(int& dir, std::string_view folders, int& hops) {
    if (!folders.empty() && folders.front() == '/') {
        const int root = open_folder_at(AT_FDCWD, "/");
        if (root < 0) return resolve_result::failed;
        ::close(dir);
        dir = root;
    }
    for (std::size_t at = 0; at < folders.size();) {
        std::size_t end = folders.find('/', at);
        if (end == std::string_view::npos) end = folders.size();
        const std::string name(folders.substr(at, end - at));
        at = end + 1;
        if (name.empty() || name == ".") continue;
        bool is_link = false;
        const int next = open_child_folder(dir, name, is_link);
        if (next >= 0) {
            ::close(dir);
            dir = next;
            continue;
        }
        if (!is_link) return resolve_result::failed;
        if (++hops > max_link_hops) {
            errno = ELOOP;
            return resolve_result::failed;
        }
        const resolve_result allowed = may_follow_link_in(dir);
        if (allowed != resolve_result::ok) return allowed;
        std::string target;
        if (!read_link_at(dir, name, target)) return resolve_result::failed;
        const resolve_result walked = walk_folders(dir, target, hops);
        if (walked != resolve_result::ok) return walked;
    }
    return resolve_result::ok;
}

// The folder part of a path ("" for a bare name), ending in its last slash.
std::string folders_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Opens the folders of a path where none of them is a link, in one call, where the kernel
// resolves paths with RESOLVE_NO_SYMLINKS; -1 otherwise (a link on the way, an older kernel),
// and the walk decides.
int open_folders_without_links(const std::string& folders) {
#ifdef SYS_openat2
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd = ::syscall(SYS_openat2, AT_FDCWD, folders.c_str(), &how, sizeof how);
    if (fd < 0 && errno == EACCES) {
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        fd = ::syscall(SYS_openat2, AT_FDCWD, folders.c_str(), &how, sizeof how);
    }
    return static_cast<int>(fd);
#else
    (void)folders;
    return -1;
#endif
}

// Holds the folder of the entry `path` names, reached by the link rule, and the entry's name
// ("." for a path that ends in a slash, which names the folder itself).
resolve_result open_entry(const std::string& path, Target& t, int& hops) {
    t.close();
    t.path = path;
    const bool folder = !path.empty() && path.back() == '/';
    const std::string folders = folder ? path : folders_of(path);
    t.name = folder ? "." : name_of(path);
    if (!folders.empty()) {
        t.dir = open_folders_without_links(folders);
        if (t.dir >= 0) return resolve_result::ok;
    }
    t.dir = open_folder_at(AT_FDCWD, ".");
    if (t.dir < 0) return resolve_result::failed;
    return walk_folders(t.dir, folders, hops);
}

// The entry a save to `path` must replace: the path itself, or, when it is a symbolic link,
// the entry the chain of links ends at (which need not exist yet). Renaming over the link
// would put a plain file in its place and leave its target stale. Every link of the path, in
// its folders as at its end, is followed only from a folder that is the user's own and whose
// ancestors keep its place, and each next folder is opened from the held one. Failed (errno
// ELOOP) for more links than the system follows.
resolve_result open_target(const std::string& path, Target& t) {
    int hops = 0;
    const resolve_result opened = open_entry(path, t, hops);
    if (opened != resolve_result::ok) return opened;
    for (;;) {
        struct stat st;
        if (::fstatat(t.dir, t.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
            return resolve_result::ok;
        if (++hops > max_link_hops) {
            errno = ELOOP;
            return resolve_result::failed;
        }
        const resolve_result allowed = may_follow_link_in(t.dir);
        if (allowed != resolve_result::ok) return allowed;
        std::string target;
        if (!read_link_at(t.dir, t.name, target)) return resolve_result::failed;
        const bool names_folder = target.back() == '/';
        const resolve_result walked =
            walk_folders(t.dir, names_folder ? target : folders_of(target), hops);
        if (walked != resolve_result::ok) return walked;
        t.path = target[0] == '/' ? target : folder_of(t.path) + "/" + target;
        t.name = names_folder ? "." : name_of(target);
    }
}

// A save's temporary is a hidden file beside the target: "." + the target's name (cut so the
// whole fits a file name) + ".qtmp-" + eight random hex digits + eight hex digits of a check
// over the name and the random part. The check lets the clean-up tell the program's own
// temporaries from files of the user that merely look alike.
constexpr std::string_view temporary_marker = ".qtmp-";
constexpr std::size_t temporary_tail = 16;

std::string temporary_stem(const std::string& name) {
    constexpr std::size_t room = NAME_MAX - 1 - temporary_marker.size() - temporary_tail;
    return "." + name.substr(0, std::min(name.size(), room)) + std::string(temporary_marker);
}

std::uint32_t temporary_check(std::string_view stem, std::string_view random_part) {
    std::uint32_t h = 0x811C9DC5u;
    for (std::string_view part : {stem, std::string_view("quendo"), random_part})
        for (char c : part) h = (h ^ static_cast<unsigned char>(c)) * 0x01000193u;
    return h;
}

std::string hex8(std::uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(v));
    return buf;
}

std::string temporary_name(const std::string& name, std::uint32_t random) {
    const std::string stem = temporary_stem(name);
    const std::string random_part = hex8(random);
    return stem + random_part + hex8(temporary_check(stem, random_part));
}

bool is_temporary_of(const std::string& entry, const std::string& name) {
    const std::string stem = temporary_stem(name);
    if (entry.size() != stem.size() + temporary_tail || entry.compare(0, stem.size(), stem) != 0)
        return false;
    const std::string random_part = entry.substr(stem.size(), 8);
    return entry.compare(stem.size() + 8, 8, hex8(temporary_check(stem, random_part))) == 0;
}

// Removes the temporaries that saves to `name` left behind when they were killed: only names
// that carry the program's check, and only the user's own regular files with no other link. A
// save holds a lock on its temporary until it is renamed, so a file whose lock can be taken
// has no living writer. A folder the user may not list is left as it is.
void remove_stale_temporaries(int dir, const std::string& name) {
    const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* d = ::fdopendir(listing);
    if (!d) {
        ::close(listing);
        return;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (!is_temporary_of(entry, name)) continue;
        const int fd = ::openat(dir, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dir, entry.c_str(), 0);
        ::close(fd);
    }
    ::closedir(d);
}

std::function<void(const std::string&)> write_observer;
std::function<void(const std::string&)> checked_observer;
std::function<void(const std::string&)> temporary_observer;

std::uint32_t random_word() {
    static std::random_device device;
    return static_cast<std::uint32_t>(device());
}

bool unnamed_temporaries = true;

// The permission bits a new file gets under the user's umask. It is read from /proc, since
// asking the system means setting it, which would briefly change it for every thread.
mode_t umask_default() {
    unsigned mask = 0;
    bool found = false;
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
    }
    if (!found) {
        mask = ::umask(077);
        ::umask(static_cast<mode_t>(mask));
    }
    return static_cast<mode_t>(0666 & ~mask);
}

// Removes the entry `name` of the folder when it is still the file open as fd: a folder
// another user may write could hold a file of theirs under the name by now.
void unlink_if_same(int dir, const std::string& name, int fd) {
    struct stat entry, open;
    if (::fstatat(dir, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
        entry.st_dev == open.st_dev && entry.st_ino == open.st_ino)
        ::unlinkat(dir, name.c_str(), 0);
}

constexpr const char* access_list_name = "system.posix_acl_access";
constexpr const char* default_list_name = "system.posix_acl_default";

using Permissions = PendingWrite::Permissions;

// The errors of a file system that cannot keep a file's bits or access list (network shares,
// phones, some FUSE file systems).
bool keeps_no_bits(int err) {
    return err == EOPNOTSUPP || err == ENOTSUP || err == EPERM || err == ENOSYS;
}

// A whole extended attribute; false when there is none or it cannot be read.
bool read_attribute(int fd, const char* name, std::string& out) {
    out.clear();
    const ssize_t size = xattr_at(fd, name, nullptr, 0);
    if (size <= 0) return false;
    out.resize(static_cast<std::size_t>(size));
    const ssize_t got = xattr_at(fd, name, out.data(), out.size());
    if (got != size) out.clear();
    return got == size;
}

// What an open(O_CREAT, 0666) in the folder gives a file: where the folder has a default access
// list, that list with the owner's, the mask's (else the group's) and others' entries cut to
// 0666, and no umask; else the umask's bits. A default list that cannot be understood leaves the
// named temporary as it was made, 0600.
Permissions new_file_permissions(int dir) {
    Permissions p;
    std::string list;
    if (!read_attribute(dir, default_list_name, list)) {
        p.mode = static_cast<int>(umask_default());
        return p;
    }
    if (list.size() < 4 || (list.size() - 4) % 8 != 0 || list[0] != char(acl_version)) return p;
    const auto tag_at = [&](std::size_t at) {
        return unsigned(static_cast<unsigned char>(list[at])) |
               unsigned(static_cast<unsigned char>(list[at + 1])) << 8;
    };
    bool has_mask = false;
    for (std::size_t at = 4; at < list.size(); at += 8) has_mask |= tag_at(at) == acl_mask;
    unsigned owner = 0, group = 0, others = 0;
    for (std::size_t at = 4; at < list.size(); at += 8) {
        const unsigned tag = tag_at(at);
        if (tag != acl_user_obj && tag != acl_other && tag != acl_mask &&
            (tag != acl_group_obj || has_mask))
            continue;
        list[at + 2] = static_cast<char>(list[at + 2] & 06);
        const unsigned perm = unsigned(static_cast<unsigned char>(list[at + 2]));
        if (tag == acl_user_obj) owner = perm;
        if (tag == acl_other) others = perm;
        if (tag == acl_mask || tag == acl_group_obj) group = perm;
    }
    p.mode = static_cast<int>(owner << 6 | group << 3 | others);
    p.set_list = true;
    p.list = std::move(list);
    return p;
}

// A replaced file of the user's own lends the new one its bits and its access list (none when it
// has none, so that a folder's default list does not come back over the user's choice).
Permissions kept_permissions(int dir, const std::string& name, const struct stat& st) {
    Permissions p;
    p.mode = static_cast<int>(st.st_mode & 07777);
    p.set_list = true;
    const int fd = ::openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat now;
    if (fd >= 0 && ::fstat(fd, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        read_attribute(fd, access_list_name, p.list);
    if (fd >= 0) ::close(fd);
    return p;
}

// Gives a temporary its final permissions: the access list first, then the mode, which also
// carries the set-id and sticky bits. False (errno set) when the file system refuses.
bool give_permissions(int fd, const Permissions& p) {
    if (p.mode < 0) return true;
    if (p.set_list) {
        if (p.list.empty()) {
            if (::fremovexattr(fd, access_list_name) != 0 && errno != ENODATA &&
                errno != EOPNOTSUPP)
                return false;
        } else if (::fsetxattr(fd, access_list_name, p.list.data(), p.list.size(), 0) != 0) {
            return false;
        }
    }
    return ::fchmod(fd, static_cast<mode_t>(p.mode)) == 0;
}

// A save's temporary, open for writing and locked (flock, taken without waiting: nobody else
// can open the file to hold a lock on it). The lock tells a later save that this one is alive.
// First choice is a file without a name (O_TMPFILE): nobody else can open a file no folder
// lists, so it is made with the usual 0666 and the umask or the folder's default access list
// give it the bits of any new file; it gets its name only once it is whole (name_temporary).
// Where the file system cannot make one, or named is asked for, it is made under a fresh name
// with 0600, which nobody else can open either, and gets its final bits just before the
// rename. A named temporary that a cleaner took between its creation and the lock has been
// unlinked, so the name is made again; on any other failure it is removed.
int create_temporary(int dir, const std::string& name, const std::string& path, bool named,
                     std::string& temp) {
    temp.clear();
    if (!named) {
        const int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd < 0) return -1;
        if (temporary_observer) temporary_observer(path);
        ::flock(fd, LOCK_EX | LOCK_NB);  // the file is nobody else's to lock
        return fd;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = temporary_name(name, random_word());
        const int fd =
            ::openat(dir, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            temp.clear();
            return -1;
        }
        if (temporary_observer) temporary_observer(path);
        struct stat st;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        } else if (errno != EWOULDBLOCK) {
            const int err = errno;
            unlink_if_same(dir, temp, fd);
            ::close(fd);
            temp.clear();
            errno = err;
            return -1;
        }
        ::close(fd);  // a cleaner holds it and unlinks it
    }
    temp.clear();
    errno = EEXIST;
    return -1;
}

// Gives a whole unnamed temporary its name in the folder: through the descriptor where the
// system allows it, else through its /proc name.
bool name_temporary(int fd, int dir, const std::string& name, std::string& temp) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = temporary_name(name, random_word());
        if (::linkat(fd, "", dir, temp.c_str(), AT_EMPTY_PATH) == 0 ||
            ::linkat(AT_FDCWD, proc.c_str(), dir, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) break;
    }
    temp.clear();
    return false;
}

bool write_whole(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

}  // namespace

void use_unnamed_temporaries(bool use) {
    unnamed_temporaries = use;
}

PendingWrite::~PendingWrite() {
    discard();
}

void PendingWrite::discard() {
    if (fd_ >= 0) {
        if (!temp_.empty()) unlink_if_same(dir_, temp_, fd_);
        ::close(fd_);
        fd_ = -1;
    }
    temp_.clear();
    final_ = {};
    if (dir_ >= 0) ::close(dir_);
    dir_ = -1;
}

bool PendingWrite::prepare(const std::string& named, std::string_view bytes, std::string* error,
                           int mode, bool own_folder_only) {
    discard();
    Target target;
    switch (open_target(named, target)) {
        case resolve_result::ok:
            break;
        case resolve_result::failed:
            set_error(error, named);
            return false;
        case resolve_result::foreign_link:
            set_refusal(error, named, "共有のフォルダにあるシンボリックリンクには書き込みません。");
            return false;
        case resolve_result::foreign_ancestor:
            set_refusal(error, named,
                        "他のユーザーが入れ替えられるフォルダにあるシンボリックリンクには"
                        "書き込みません。");
            return false;
    }
    path_ = target.path;
    if (own_folder_only && !folder_is_only_users(target.dir)) {
        set_refusal(error, path_, "自分のものではないフォルダには書き込みません。");
        return false;
    }
    // Only a regular file is replaced: a device, FIFO, socket or folder stays what it is, and
    // so does a file without the user's write permission.
    struct stat st;
    const bool existing = ::fstatat(target.dir, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (target.name == "." || target.name == ".." || (existing && S_ISDIR(st.st_mode))) {
        errno = EISDIR;  // what the rename over it would have said
        set_error(error, path_);
        return false;
    }
    if (existing && !S_ISREG(st.st_mode)) {
        set_refusal(error, path_, "通常のファイルではありません。");
        return false;
    }
    if (existing && !write_bit_set_for_user(st)) {
        set_refusal(error, path_, "書き込みが禁止されたファイルです。");
        return false;
    }
    if (checked_observer) checked_observer(path_);
    dir_ = target.dir;
    target.dir = -1;
    name_ = target.name;
    remove_stale_temporaries(dir_, name_);
    // The permissions the file ends with: those asked for, else a replaced file's when it is the
    // user's own; a new file, and one another user put there, gets what the folder gives a new
    // file (an unnamed temporary has that from its creation). Another user's bits would carry
    // the user's content to whoever they let in.
    Permissions kept;
    if (mode >= 0)
        kept.mode = mode & 07777;
    else if (existing && st.st_uid == ::geteuid())
        kept = kept_permissions(dir_, name_, st);
    // The unnamed way first; the named way where the file system cannot make, name or set the
    // bits of an unnamed file.
    for (const bool with_name : {!unnamed_temporaries, true}) {
        fd_ = create_temporary(dir_, name_, path_, with_name, temp_);
        if (fd_ < 0) {
            if (!with_name) continue;
            break;
        }
        if (!write_whole(fd_, bytes)) break;
        if (with_name) {
            final_ = kept.mode >= 0 ? kept : new_file_permissions(dir_);
            return true;
        }
        if (give_permissions(fd_, kept)) {
            final_ = {};
            if (name_temporary(fd_, dir_, name_, temp_)) return true;
        } else if (!keeps_no_bits(errno)) {
            break;
        }
        ::close(fd_);
        fd_ = -1;
    }
    set_error(error, path_);
    const int err = errno;
    discard();
    errno = err;
    return false;
}

bool PendingWrite::commit(std::string* error) {
    if (fd_ < 0) {
        errno = EBADF;
        set_error(error, path_);
        return false;
    }
    // A named temporary gets its final permissions only now; it was the user's alone until then.
    // A file system that cannot keep them leaves it 0600, more private than asked, and the save
    // goes on. The rename is done while the lock is still held, within the folder that was
    // checked.
    const bool permitted = give_permissions(fd_, final_) || keeps_no_bits(errno);
    if (!permitted || ::renameat(dir_, temp_.c_str(), dir_, name_.c_str()) != 0) {
        set_error(error, path_);
        discard();
        return false;
    }
    ::close(fd_);  // the data is on disk already: a late close error changes nothing
    fd_ = -1;
    temp_.clear();
    // Make the rename itself durable (a folder held only for passing through cannot be synced).
    ::fsync(dir_);
    ::close(dir_);
    dir_ = -1;
    if (write_observer) write_observer(path_);
    return true;
}

bool write_atomic(const std::string& path, std::string_view bytes, std::string* error) {
    PendingWrite write;
    return write.prepare(path, bytes, error) && write.commit(error);
}

bool write_atomic_with_mode(const std::string& path, std::string_view bytes, unsigned mode,
                            std::string* error) {
    PendingWrite write;
    return write.prepare(path, bytes, error, static_cast<int>(mode & 07777)) && write.commit(error);
}

bool write_atomic_into_own_folder(const std::string& path, std::string_view bytes, unsigned mode,
                                  std::string* error) {
    PendingWrite write;
    return write.prepare(path, bytes, error, static_cast<int>(mode & 07777), true) &&
           write.commit(error);
}

void set_write_observer(std::function<void(const std::string&)> observer) {
    write_observer = std::move(observer);
}

void set_checked_observer(std::function<void(const std::string&)> observer) {
    checked_observer = std::move(observer);
}

void set_temporary_observer(std::function<void(const std::string&)> observer) {
    temporary_observer = std::move(observer);
}

namespace {

read_status read_capped(int at, const std::string& path, std::string& out, std::size_t max_bytes,
                        bool prefix, int extra_flags = 0, unsigned* mode = nullptr) {
    out.clear();
    // Opened without blocking, so a FIFO with no writer does not hang the program; only a
    // regular file is read (a device such as /dev/zero would never end).
    int fd = ::openat(at, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extra_flags);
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
    if (mode) *mode = st.st_mode & 07777;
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
    return read_capped(AT_FDCWD, path, out, max_bytes, false);
}

read_status read_regular_prefix(const std::string& path, std::string& out, std::size_t max_bytes) {
    return read_capped(AT_FDCWD, path, out, max_bytes, true);
}

read_status read_regular_for_copy(const std::string& path, std::string& out, std::size_t max_bytes,
                                  unsigned& mode) {
    out.clear();
    Target target;
    switch (open_target(path, target)) {
        case resolve_result::ok:
            break;
        case resolve_result::failed:
            return read_status::failed;
        case resolve_result::foreign_link:
        case resolve_result::foreign_ancestor:
            return read_status::foreign_link;
    }
    // The end of the chain was no link when it was looked at; should it have become one since,
    // the open fails rather than follow it.
    return read_capped(target.dir, target.name, out, max_bytes, false, O_NOFOLLOW, &mode);
}

bool read_all(const std::string& path, std::string& out) {
    return read_regular(path, out, static_cast<std::size_t>(-1)) == read_status::ok;
}

namespace {

bool folder_is_private(const std::string& folder, bool follow) {
    const int fd =
        ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return false;
    struct stat st;
    const bool mine = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                      only_owner_writes(fd, st);
    ::close(fd);
    return mine;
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

namespace {

bool rename_between_folders(const std::string& from, const std::string& to, bool own_folder_only) {
    Target source, destination;
    int source_hops = 0, destination_hops = 0;
    return open_entry(from, source, source_hops) == resolve_result::ok &&
           open_entry(to, destination, destination_hops) == resolve_result::ok &&
           (!own_folder_only || folder_is_only_users(destination.dir)) &&
           ::renameat(source.dir, source.name.c_str(), destination.dir, destination.name.c_str()) ==
               0;
}

}  // namespace

bool rename_entry(const std::string& from, const std::string& to) {
    return rename_between_folders(from, to, false);
}

bool rename_entry_into_own_folder(const std::string& from, const std::string& to) {
    return rename_between_folders(from, to, true);
}

bool is_directory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool is_directory_without_foreign_link(const std::string& path) {
    Target target;
    struct stat st;
    return open_target(path, target) == resolve_result::ok &&
           ::fstatat(target.dir, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode);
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

std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buf.data(), buf.size(), &found) == ERANGE &&
           buf.size() < (1u << 20))
        buf.resize(buf.size() * 2);
    if (!found || !found->pw_dir || found->pw_dir[0] != '/') return {};
    return found->pw_dir;
}

std::string config_folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return config;
    const std::string home = home_folder();
    if (home.empty()) return {};
    return (home == "/" ? std::string() : home) + "/.config";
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
