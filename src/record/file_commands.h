// The file commands of records: open (records, board files, mate problems, the next or
// previous file of the folder), save as in every writable format, overwrite, the save
// questions and a new record. They pick the reader or writer by the file's extension or the
// chosen filter, report failures in the program's words through the platform layer, and
// keep the current file's path, name and folder.
#pragma once

#include <string>

#include "platform/platform.h"

namespace quendo {

// Shown as the record's name while it has no file.
inline constexpr const char* new_record_name = "(新規棋譜)";
// The record's name while it is the line of the opening book (from book editing).
inline constexpr const char* book_record_name = "(定跡)";

// The current record file: its full path, its file name, and the name the title shows (the
// file name without extension for kif, ki2 and bod files, else the whole file name).
extern std::string record_file_path;
extern std::string record_file_name;
extern std::string record_name;
// Set when the current file was read only in part (a syntax error or a full record pool
// stopped the reading): overwriting it would cut off the rest of the file, so "上書き保存"
// asks for a name instead.
extern bool record_read_partly;
// The filter last chosen in Open, Open mate problem and Save as (0: none yet).
extern int open_filter_index;
extern int tsume_filter_index;
extern int save_filter_index;

void set_current_file_name(const std::string& path);
// 0 kif, 1 ki2, 2 bod by the extension of record_file_name; -1 otherwise.
int current_file_type();

// Clears the record and the position to the even start: a new record without a file.
void new_record();

// Reads a record or board file (File > Open, the command line, the recent files): 0, or -1
// when a message was shown.
int load_record_file(const std::string& path);
// File > Open: 1 read, 0 cancelled, -1 failure.
int open_record_or_book();
// A path from the recent-file list: a book file goes to the opening book, anything else is
// read as a record.
void open_recent_file(const std::string& path);
// File > 詰将棋を開く; short_list limits the filters to board files.
int open_mate_problem(bool short_list);
// The next (direction 0) or previous (1) file of the current one's kind in its folder:
// 1 found (path set), 0 none.
int find_sibling_file(int direction, std::string& path);
void open_next_file();
void open_prev_file();

// The folder a new book's save dialog opens in: the folder of the handicap's standard book,
// unless that lies in the program's folder (which may not be the user's to write); then the
// user's data folder.
std::string new_book_folder();

// File > Save as and File > 上書き保存: true when something was written. In book editing
// (with the book's hooks set) Save as offers the book's filter too, chosen at first.
bool save_record_as();
// Where Save as writes a chosen name: the filter the user picked decides the format (its
// index from 1; the chooser's 0 when it cannot tell, and then a known extension decides, or
// else the filter it opened with). The KIF, KI2 and English record filters keep a name whose
// extension is kif, ki2 or gam (x.ki2 chosen with the KIF filter gets KIF); CSA and the board
// formats keep only their own extension (x.csa with the KIF filter becomes x.csa.kif, x.kif
// with CSA x.kif.csa, x.bod with the English board filter x.bod.txt); otherwise the filter's
// extension is added. With book true the list is that of book editing, where the book's
// filter is the fifth: it keeps any extension beginning with q and otherwise adds ".qj2".
struct SaveAsTarget {
    int filter = 0;
    std::string path;
};
SaveAsTarget save_as_target(const std::string& chosen_path, int chosen_filter, int opened_with,
                            bool book = false);
bool save_record_overwrite();
// The save question before the record is replaced: yes (then Save as), no or cancel.
platform::Answer ask_save_record();
// The save question that writes at once to the record folder under the record's name.
platform::Answer ask_save_record_direct();

// The writers behind the save commands: the on-load bookmark is moved to the current node
// first when the record opens at it. 0 written, 1 not (the old file stays whole).
int save_kif_file(const std::string& path);
int save_ki2_file(const std::string& path);
int save_csa_file(const std::string& path);
// The CSA text of the main line (UTF-8, LF line ends).
std::string kifu_csa_text();

// Lets the user choose a folder, starting at the given one: 0 and the folder (with its
// trailing '/') on OK, -1 on cancel (the text unchanged).
int select_folder(std::string& folder);

// Installs the file commands into the shell's hooks and the title.
void install_file_command_hooks();

}  // namespace quendo
