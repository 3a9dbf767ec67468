#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

bool write_atomic(const std::string& path, std::string_view bytes, std::string* error) {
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

bool read_all(const std::string& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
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
