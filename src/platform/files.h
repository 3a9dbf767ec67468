// Whole-file reading and atomic writing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quendo::files {

// Writes the bytes to a temporary file in the target's folder, flushes it to disk and
// renames it over the target. On any failure the old file stays whole, the temporary is
// removed, false is returned and *error (when given) says why in the program's words.
// A path that is a symbolic link writes the file the link names, beside that file, and the
// link stays. A link anywhere in the path, in its folders as at its end, is followed only from
// a folder that nobody but the user can write (by its mode bits and its access-control list; a
// group's write permission counts as somebody else's) and whose folders above keep its place,
// so a link planted in a shared folder is refused; the folders are opened one at a time from
// the one before, and the write goes into the folder that was checked. A device, FIFO, socket or
// folder is never replaced, nor a file without the write permission of the user's class (owner,
// group or others), whoever the user is. A replaced file of the user's own keeps its permission
// bits and access list; a new file, or one another user owned, gets what the folder gives a new
// file (the umask's bits, or the folder's default access list). The temporary is never open to
// anybody else while it is written: it has no name until it is whole and has its final bits, or,
// where the file system cannot make such a file, it is made 0600 and gets its bits just before the
// rename. Nothing of the save waits on a lock. A file system that cannot set bits still takes the
// save: the file then keeps the temporary's 0600. Temporaries that killed saves to the same path
// left behind are removed first: only names the program made, checked by the code they carry.
bool write_atomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);
// write_atomic with the permission bits given, whether the file is new or replaced: a copy
// gets those of its original.
bool write_atomic_with_mode(const std::string& path, std::string_view bytes, unsigned mode,
                            std::string* error = nullptr);
// write_atomic_with_mode into a folder of the user's own only: the folder the file lands in
// (after any link) is owned by the user and nobody else may write in it. Elsewhere nothing is
// written and false is returned. For a copy kept apart from its original, such as a backup.
bool write_atomic_into_own_folder(const std::string& path, std::string_view bytes, unsigned mode,
                                  std::string* error = nullptr);

// write_atomic in two steps, so that several files can be made ready before any of them
// replaces its old file: prepare writes and flushes the temporary under every rule above;
// commit renames it over the target. A prepared write that is not committed removes its
// temporary. mode -1 keeps a replaced file's bits as write_atomic does, else the bits.
// own_folder_only writes only as write_atomic_into_own_folder does.
class PendingWrite {
  public:
    PendingWrite() = default;
    ~PendingWrite();
    PendingWrite(const PendingWrite&) = delete;
    PendingWrite& operator=(const PendingWrite&) = delete;
    bool prepare(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                 int mode = -1, bool own_folder_only = false);
    bool commit(std::string* error = nullptr);
    // Removes the temporary of a prepared write.
    void discard();

    // The permissions a file ends with: mode -1 leaves those it was made with; with set_list,
    // `list` (the "system.posix_acl_access" bytes, empty for none) replaces the access list.
    struct Permissions {
        int mode = -1;
        bool set_list = false;
        std::string list;
    };

  private:
    std::string path_, name_, temp_;  // temp_ and name_ are entries of the folder dir_
    int dir_ = -1, fd_ = -1;
    Permissions final_;  // what commit gives a named temporary
};

// Whether temporaries are first made without a name (the default). Off, every save takes the
// named way that file systems without unnamed files take; tests check both.
void use_unnamed_temporaries(bool use);

// Tests see each file as soon as a save has renamed it into place: the state a save killed at
// that moment would leave. Null removes the observer.
void set_write_observer(std::function<void(const std::string&)> observer);
// Tests act between a save's checks and its write, where another user could rename or replace
// a folder of the path: the observer gets the path that was checked. Null removes it.
void set_checked_observer(std::function<void(const std::string&)> observer);
// Tests look at the save's folder the moment its temporary has been made, before anything is
// written into it, as another user watching the folder would: the observer gets the path that
// was checked. Null removes it.
void set_temporary_observer(std::function<void(const std::string&)> observer);

enum class read_status { ok, missing, not_regular, too_large, failed, foreign_link };
// Reads a whole regular file of at most max_bytes. A device, FIFO or folder is not read
// (not_regular, without blocking), nor a file larger than the cap (too_large, refused
// before it is read). On anything but ok, out is empty.
read_status read_regular(const std::string& path, std::string& out, std::size_t max_bytes);
// Reads the first max_bytes of a regular file (all of it when it is shorter); what follows
// is never read. not_regular, missing and failed as read_regular.
read_status read_regular_prefix(const std::string& path, std::string& out, std::size_t max_bytes);
// read_regular for a file about to be copied: a symbolic link is followed only where
// write_atomic would follow it (foreign_link otherwise, nothing read), and mode gets the
// file's permission bits, so the copy can be made no more open than its original.
read_status read_regular_for_copy(const std::string& path, std::string& out, std::size_t max_bytes,
                                  unsigned& mode);
// Reads a whole regular file. Returns false when it cannot be opened or read, or is not a
// regular file.
bool read_all(const std::string& path, std::string& out);

// A folder only this user can write, ending in '/': `preferred` when it is such a folder,
// else "quendo-<uid>" in the temporary folder, made private when missing (a fresh
// "quendo-XXXXXX" when that name is taken by something else). Empty when none can be made.
std::string private_folder(const std::string& preferred);
// The system's temporary folder ($TMPDIR, else /tmp), ending in '/'.
std::string temporary_folder();

bool exists(const std::string& path);
// Renames a file or link (not what a link names) within one file system; true when done. The
// folders of both paths are reached by write_atomic's rule for links.
bool rename_entry(const std::string& from, const std::string& to);
// rename_entry into a folder of the user's own only, as write_atomic_into_own_folder writes.
bool rename_entry_into_own_folder(const std::string& from, const std::string& to);
bool is_directory(const std::string& path);
// A folder at the path, reached through a symbolic link only where write_atomic would follow
// it: a folder name another user planted as a link does not count.
bool is_directory_without_foreign_link(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool make_directories(const std::string& path);

// One entry of a folder. Folder and file follow a link to what it names.
struct FolderEntry {
    std::string name;
    bool is_folder = false;
    bool is_file = false;  // a regular file
    bool is_link = false;
};
// The entries of a folder ("." and ".." left out), in the order the file system gives them.
// False when the folder could not be read to its end; out then holds what was read before.
bool list_folder(const std::string& folder, std::vector<FolderEntry>& out);

}  // namespace quendo::files
