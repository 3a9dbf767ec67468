// Fuzzes where a save lands: the bytes build a small tree of folders (private, open to all,
// sticky, group-writable, another user's) and links (to the user's private folder only from
// folders somebody else may write, anywhere else in the tree from any folder), then save to a
// path made of those names, "." and "..", by either way of making the temporary. Whatever the tree
// and the path, nothing may land in the private folder (only a link another user could have planted
// leads there), no temporary may stay behind, and a path without any link to an existing folder of
// the user's own must be saved. Run as root, "another user's" folders really belong to another
// user.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    unsigned next(unsigned range) { return at < size ? data[at++] % range : 0; }
};

// The tree's root: made once, private, in the temporary folder (whose sticky bit keeps it in
// place), so the links of the user's own folders count as the user's.
// Removed when the fuzzer ends normally.
struct Root {
    std::string path;
    Root() {
        path = fs::temp_directory_path().string() + "/quendo-paths-fuzz-XXXXXX";
        if (!::mkdtemp(path.data())) std::abort();
    }
    ~Root() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const std::string& base() {
    static const Root root;
    return root.path;
}

constexpr int folder_count = 4, link_count = 6;

struct FolderKind {
    mode_t mode;
    bool another_users;
};
constexpr FolderKind kinds[] = {{0700, false},  {0755, false}, {0777, false},
                                {01777, false}, {0770, false}, {0755, true}};

bool others_may_write(const FolderKind& k) {
    return k.another_users || (k.mode & 022);
}

void fail(const char* what, const std::string& path) {
    std::fprintf(stderr, "%s: %s\n", what, path.c_str());
    std::abort();
}

// Temporaries anywhere in the tree (links are not followed).
void check_no_temporaries(const std::string& folder) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().find(".qtmp-") != std::string::npos)
            fail("a temporary stayed behind", it->path().string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quendo::files::write_atomic;
    Bytes in{data, size};
    // The tree lies six folders deep in the root: no path of four names (a link's text never
    // climbs) reaches above it, so nothing is ever written outside the root.
    const std::string top = base() + "/1/2/3/4/5/t";
    std::error_code ec;
    fs::remove_all(top, ec);
    fs::create_directories(top);
    const std::string secret = top + "/private";
    fs::create_directory(secret);
    ::chmod(secret.c_str(), 0700);
    if (!write_atomic(secret + "/secret", "S")) fail("setup", secret);

    // Folders f0..f3, each inside the top or an earlier one.
    std::vector<std::string> folders = {top};
    std::vector<bool> shared = {false};
    for (int i = 0; i < folder_count; ++i) {
        const std::size_t parent = in.next(static_cast<unsigned>(folders.size()));
        const std::string folder = folders[parent] + "/f" + std::to_string(i);
        fs::create_directory(folder);
        folders.push_back(folder);
        shared.push_back(false);
    }
    // Links l0..l5, each in one of the folders, to a target from a table.
    std::vector<std::string> names = {".", ".."};
    for (int i = 0; i < folder_count; ++i) names.push_back("f" + std::to_string(i));
    for (int i = 0; i < link_count; ++i) {
        const std::size_t where = in.next(static_cast<unsigned>(folders.size()));
        const std::string targets[] = {secret,
                                       secret + "/secret",
                                       ".",
                                       folders[in.next(folder_count + 1)],
                                       folders[in.next(folder_count + 1)] + "/x",
                                       "f" + std::to_string(in.next(folder_count)),
                                       "l" + std::to_string(in.next(link_count)),
                                       "missing/x",
                                       "x"};
        const std::string target = targets[in.next(std::size(targets))];
        const std::string link = folders[where] + "/l" + std::to_string(i);
        fs::create_symlink(target, link, ec);
        names.push_back("l" + std::to_string(i));
    }
    // The folders' modes, set last (a folder only its owner may enter would stop the setup).
    std::vector<FolderKind> folder_kinds = {{0700, false}};
    for (int i = 1; i <= folder_count; ++i) {
        const FolderKind k = kinds[in.next(std::size(kinds))];
        ::chmod(folders[i].c_str(), k.mode);
        if (k.another_users && ::geteuid() == 0) ::chown(folders[i].c_str(), 65534, 65534);
        folder_kinds.push_back(k);
    }
    // A link to the private folder is the user's own only where nobody else could have put it:
    // such links are left out, so every way into it is one another user could have planted.
    for (int i = 0; i < link_count; ++i) {
        for (std::size_t f = 0; f < folders.size(); ++f) {
            const std::string link = folders[f] + "/l" + std::to_string(i);
            std::string target(4096, '\0');
            const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
            if (n <= 0) continue;
            target.resize(static_cast<std::size_t>(n));
            if (target.rfind(secret, 0) == 0 && !others_may_write(folder_kinds[f]))
                fs::remove(link, ec);
        }
    }

    // The save's path: some names, then the file's name.
    std::string path = top;
    bool through_link = false;
    const unsigned depth = 1 + in.next(4);
    for (unsigned i = 0; i < depth; ++i) {
        const std::string name = i + 1 < depth ? names[in.next(static_cast<unsigned>(names.size()))]
                                               : std::string(in.next(3) == 0 ? "secret" : "x");
        path += "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) through_link = true;
    }
    std::string error;
    quendo::files::use_unnamed_temporaries(in.next(2) == 0);
    const bool own_folder = in.next(2) == 0;
    const bool written = own_folder
                             ? quendo::files::write_atomic_into_own_folder(path, "W", 0600, &error)
                             : write_atomic(path, "W", &error);

    // Nothing landed in the private folder, and no temporary stayed.
    std::string got;
    if (!quendo::files::read_all(secret + "/secret", got) || got != "S")
        fail("the private file was written", path);
    int entries = 0;
    for (fs::directory_iterator it(secret, ec), end; !ec && it != end; it.increment(ec)) ++entries;
    if (entries != 1) fail("a file landed in the private folder", path);
    check_no_temporaries(top);
    // A path without links into an existing folder (the user may write any of the tree's
    // folders) is saved.
    if (!through_link && !own_folder) {
        const std::string parent = path.substr(0, path.find_last_of('/'));
        struct stat folder_st;
        const bool folder_ok =
            ::stat(parent.c_str(), &folder_st) == 0 && S_ISDIR(folder_st.st_mode);
        if (folder_ok && !written) {
            std::fprintf(stderr, "%s\n", error.c_str());
            fail("a plain save was refused", path);
        }
    }
    // Put the modes back so the next input can remove the tree.
    for (std::size_t f = 1; f < folders.size(); ++f) ::chmod(folders[f].c_str(), 0700);
    return 0;
}
