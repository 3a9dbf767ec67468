// Growing the edited book from game records, folders of records and other books. Runs in
// book editing: every move goes through the editor (book_edit_move), so the record, the
// board and the node stay in step.
#pragma once

#include <string>

namespace quendo {

// The add dialog's values kept between uses.
struct book_add_options_t {
    int moves = 32;         // 棋譜を追加する手数 (0..1600)
    bool comments = false;  // 棋譜のコメントを追加する
    bool folder = false;    // フォルダ指定
    bool subfolders = false;
    int format = 0;  // 0 KIF, 1 KI2, 2 KIF,KI2
    std::string path;
    std::string last_folder;
};
extern book_add_options_t book_add_options;

// The counters of one add run.
extern int book_add_moves_added;
extern int book_add_records_added;

// Adds the first moves of one record: 0 added, -1 file not found, 1 refused (another
// handicap, a start position other than the standard one, a record read only in part), or
// the reader's code of a syntax error. A refused record adds nothing.
int book_add_record(const std::string& path, int moves, bool comments);
// Adds every record of the format in the folder, in name order, and of its subfolders when
// asked (each real folder once, so a link back up ends): the number of files processed.
int book_add_folder(const std::string& folder, int format, bool subfolders, int moves,
                    bool comments);
// Merges another book file of the same handicap (moves, marks, evaluations, classes,
// comments, bookmarks): 0, or -1 when it cannot be read (reported).
int book_merge_file(const std::string& path);
// The whole add command after the dialog: the extension of a file decides record or book.
// 0 done, else the failure (reported).
int book_add_run(const book_add_options_t& options, bool priority);

}  // namespace quendo
