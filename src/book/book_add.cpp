/*
 * Adds moves from game records or from another book file to the open book by stepping the book
 * editor along them, so each move takes the editor's own path. book_add_run is the entry: it sets
 * the run's flags and counters, then hands over to a folder walk, a single record or a merge.
 * Records are read into the program's current record and replayed from the start; a merged book is
 * loaded aside and walked depth first. The loops pump messages as they go and test book_add_stop,
 * so a run can end early with the moves added so far kept.
 */
#include "book/book_add.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <vector>

#include "book/book_bookmarks.h"
#include "book/book_comments.h"
#include "book/book_editor.h"
#include "book/book_file.h"
#include "book/book_graph.h"
#include "book/book_store.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "play/apply_move.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "record/kif_reader.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/record_state.h"
#include "settings/settings.h"

namespace quendo {

book_add_options_t book_add_options;
int book_add_moves_added = 0;
// Besides counting, this decides how report speaks: at zero a refusal is a message box, above zero
// a line in the status bar.
int book_add_records_added = 0;

namespace {

constexpr int kMaxRecordMoves = 2000;

// A dot before the last slash belongs to a folder name: "a.b/c" gives an empty text, "a/X.KIF"
// gives "kif".
std::string lower_extension(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The path of a folder's entry: the folder, a slash unless it ends in one, and the name.
std::string path_in(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// A refusal of one record: a message box before the first record of the run was added,
// afterwards the status bar with a beep, so that a batch is not interrupted.
void report(const std::string& text) {
    if (book_add_records_added == 0) {
        platform::show_error(text, "エラー");
    } else {
        platform::play_warning_beep();
        platform::set_status_text(text);
    }
}

// Undoes a refused record. The book's teai goes back first, because reading the record may have
// replaced it and the new start position is set up from it.
void back_to_book_start(int book_teai) {
    teai = book_teai;
    kifu_clear();
    setup_new_game(teai);
    cur_ply = 0;
    refresh_cur_pointers();
    book_edit_go_start();
}

// An empty needle counts as not contained, so callers test for empty text themselves before adding
// it.
bool contains(const std::string& haystack, const std::string& needle) {
    return !needle.empty() && haystack.find(needle) != std::string::npos;
}

// The book being merged: its nodes, comments and bookmarks.
struct merge_source {
    std::vector<book_node> nodes;
    // Indexed like nodes, or wholly empty when no comment file was accepted.
    std::vector<std::string> comments;
    // Each pair is a source node index and the bookmark's name.
    std::vector<std::pair<int, std::string>> bookmarks;
    std::string name;
};

// Fills the comments and bookmarks of a source whose nodes are already loaded, since their number
// bounds both the file size and the indexes. A comment file that cannot be read is passed over
// without a message, and the merge goes on without it. A file that names no digest is accepted.
void read_merge_comments(merge_source& src, const std::string& book_path, std::uint64_t digest) {
    std::string bytes;
    const std::string comment_path = book_comment_file_name(book_path);
    if (files::read_regular(comment_path, bytes, book_comment_file_limit(src.nodes.size())) !=
        files::read_status::ok)
        return;
    const std::string text = codec::from_cp932(bytes);
    // Comments saved with another state of the book would land on the wrong positions.
    if (const auto named = book_comment_pair_digest(text); named && *named != digest) {
        platform::show_error("定跡コメントファイル'" + comment_path +
                             "'は、この定跡ファイルと対になっていないため、読み込めません。");
        return;
    }
    src.comments.assign(src.nodes.size(), std::string());
    // The node that the following '*' lines belong to. It is -1 until a '$' line names one, and a
    // '$' line without digits sets it back to -1, so the text after it is skipped.
    long long current = -1;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 2) continue;
        // Reads the digits after the line's first character: "$12" gives 12, "$x" gives -1.
        // Reading stops once the value reaches 0x7FFFFFFF, so a long run of digits cannot
        // overflow; such a value then fails the range tests.
        auto index = [&]() -> long long {
            std::size_t i = 1;
            long long v = 0;
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) &&
                   v < 0x7FFFFFFF)
                v = v * 10 + (line[i++] - '0');
            return i == 1 ? -1 : v;
        };
        if (line[0] == '$') {
            current = index();
        } else if (line[0] == '&') {
            const long long k = index();
            const std::size_t q = line.find('"');
            if (k < 0 || k >= static_cast<long long>(src.nodes.size()) || q == std::string::npos ||
                src.bookmarks.size() >= book_bookmark_max)
                continue;
            std::string name = line.substr(q + 1);
            // Without a closing quote the rest of the line is the name.
            if (const std::size_t q2 = name.find('"'); q2 != std::string::npos) name.resize(q2);
            src.bookmarks.push_back({static_cast<int>(k), name});
        } else if (line[0] == '*' && current >= 0 &&
                   current < static_cast<long long>(src.nodes.size())) {
            std::string& c = src.comments[static_cast<std::size_t>(current)];
            // The '*' counted in line.size() makes up for the newline that is added. A line that
            // would pass the limit is dropped whole, while a later, shorter one may still fit.
            if (codec::to_cp932(c).size() + line.size() <= book_comment_max_bytes)
                c += line.substr(1) + "\n";
        }
    }
}

// Returns 0 with src filled, or -1 after telling the user. The source must have the same teai as
// the open book. The digest is taken from the very bytes that were parsed, so the comment file is
// matched to this state of the book.
int merge_open(merge_source& src, const std::string& path) {
    std::string bytes;
    book_file_header header;
    if (!book_file_bytes(path, bytes) || !book_parse(bytes, header, src.nodes)) {
        platform::play_warning_beep();
        platform::show_error("定跡ファイル'" + path + "'が読めません。");
        return -1;
    }
    if (header.teai != teai) {
        platform::show_error("このファイルは、手合割が違います。", "エラー");
        return -1;
    }
    src.name = path;
    read_merge_comments(src, path, book_pair_digest(bytes));
    return 0;
}

// The node behind entry i, or null when the entry holds no move or its link leads outside the
// source. Index 0 is refused too, so the walk never returns to its root through a link.
const book_node* src_child(const merge_source& src, const book_node& n, int i) {
    if (!book_is_move_to(n.moves[i].to)) return nullptr;
    const int c = book_link_child(n.links[i]);
    if (c <= 0 || c >= static_cast<int>(src.nodes.size())) return nullptr;
    return &src.nodes[static_cast<std::size_t>(c)];
}

// Copies the source node's comment and bookmark to the editor's node.
void take_node_extras(const merge_source& src, int index) {
    // The two books number their nodes separately: index is the source's, here is the editor's.
    // What the open book has wins: a bookmark is kept, and a comment already containing the text
    // is not extended, so merging the same book twice does not double it.
    const int here = book_index_of(book_editor_node);
    if (index < static_cast<int>(src.comments.size())) {
        const std::string& c = src.comments[static_cast<std::size_t>(index)];
        if (!c.empty() && !contains(book_comment_of(here), c)) book_comment_add(here, c);
    }
    if (!book_bookmark_name_of_index(here))
        for (const auto& [k, name] : src.bookmarks)
            if (k == index) {
                book_bookmark_set(here, name);
                break;
            }
}

// The walk over the source book from its node 0, stepping the editor along each move and
// back; each source node is visited once (the source may hold cycles and transpositions).
void merge_walk(const merge_source& src) {
    std::vector<std::uint8_t> seen(src.nodes.size(), 0);
    // One level of the walk: the source node, the next of its entries to try, and the editor's
    // node for the same position.
    struct frame {
        int index;
        int next = 0;
        book_node* editor;
    };
    std::vector<frame> stack;
    seen[0] = 1;
    take_node_extras(src, 0);
    stack.push_back({0, 0, book_editor_node});
    const int total = static_cast<int>(src.nodes.size());
    while (!stack.empty() && !book_add_stop) {
        frame& f = stack.back();
        if (f.next >= book_entries) {
            stack.pop_back();
            if (stack.empty()) break;
            // Back to the parent's position.
            book_edit_move(take_back_one << 8, sound_none);
            // The take-back restores the board; the node is set from the frame, so the walk goes
            // on from the one it recorded for the parent.
            book_editor_node = stack.back().editor;
            continue;
        }
        const book_node& n = src.nodes[static_cast<std::size_t>(f.index)];
        // Advanced before the tests below, so each continue goes on to the next entry instead of
        // trying this one again.
        const int i = f.next++;
        const book_node* child = src_child(src, n, i);
        if (!child) continue;
        const int child_index = book_link_child(n.links[i]);
        if (seen[static_cast<std::size_t>(child_index)]) continue;
        const int from = book_move_from(teban, n.moves[i]);
        const int to = n.moves[i].to;
        cur_ply = 0;
        refresh_cur_pointers();
        if (check_move(from, to, teban) != move_legal) continue;
        if (book_edit_move(move_word(from, to), sound_none, book_link_mark(n.links[i]),
                           child->eval < book_eval_count ? child->eval : 0,
                           book_class_of(*child)) != 0)
            continue;
        // Marked only after the step succeeded, so a child refused here can still be reached
        // through another parent.
        seen[static_cast<std::size_t>(child_index)] = 1;
        ++book_add_moves_added;
        platform::set_status_text("追加中... " + std::to_string(book_add_moves_added) + " / " +
                                  std::to_string(total) + " " + src.name);
        platform::pump_one_message();
        take_node_extras(src, child_index);
        stack.push_back({child_index, 0, book_editor_node});
    }
    // A stop leaves the editor inside the walk: back to where it began.
    while (stack.size() > 1) {
        stack.pop_back();
        book_edit_move(take_back_one << 8, sound_none);
        book_editor_node = stack.back().editor;
    }
}

}  // namespace

// Returns 0 when the record was taken, -1 when the file was not found, and another value when it
// was refused; book_add_folder relies on -1 meaning only a missing file. Each refusal first puts
// the editor back to the book's start.
int book_add_record(const std::string& path, int moves, bool comments) {
    const int book_teai = teai;
    const int rotation = rotated_board;
    const auto players = player_type;
    book_edit_go_to_move(0);
    const int r = kifu_read_file(path);
    // Restored before any return, so reading a record does not change who plays or how the board
    // is turned.
    player_type = players;
    rotated_board = rotation;
    if (r == -1) {
        back_to_book_start(book_teai);
        platform::show_error("ファイルが見つかりません。(" + path + ")", "エラー");
        return -1;
    }
    if (r != 0) {
        // A record read only in part adds nothing: its rest is unknown.
        back_to_book_start(book_teai);
        report("棋譜読み込みエラー(" + path + ")");
        return r == -2 ? 1 : r;
    }
    if (teai != book_teai) {
        back_to_book_start(book_teai);
        report("この棋譜ファイルは、手合割が違います。(" + path + ")");
        return 1;
    }
    if (custom_start_flag) {
        back_to_book_start(book_teai);
        report("この棋譜ファイルは、初期配置から開始してないので、追加できません。(" + path + ")");
        return 1;
    }
    // The record's comments are copied aside: each step puts the book comment into the
    // record comment of its move.
    const int length = std::min({moves, kifu_length(), kMaxRecordMoves});
    std::vector<std::string> saved(static_cast<std::size_t>(length) + 1);
    if (comments)
        for (int i = 0; i < length; ++i)
            if (const std::string* c = kifu_comment_at(i)) saved[static_cast<std::size_t>(i)] = *c;
    cur_ply = 0;
    refresh_cur_pointers();
    book_edit_go_start();
    // Pass i handles the comment of the position before move i, then the move itself. With a
    // length of 40, the comments of positions 0 to 39 are taken and that after move 40 is not.
    for (int i = 1; i <= length && !book_add_stop; ++i) {
        const std::string& c = saved[static_cast<std::size_t>(i - 1)];
        if (comments && !c.empty()) {
            // Puts the record's own text back if stepping replaced it, then gives the same text to
            // the book node, each only where it is not there yet.
            const std::string* own = kifu_comment_at(i - 1);
            if (!own || !contains(*own, c)) kifu_add_comment(i - 1, c);
            if (!contains(book_comment_of(book_index_of(book_editor_node)), c))
                book_comment_add_current(c);
        }
        const kifu_node* next = kifu_current ? kifu_current->child : nullptr;
        if (!next || next->is_result() || !book_is_move_to(next->to)) break;
        int from = next->from;
        // A drop keeps its piece in the low three bits of from; the move check and the editor need
        // the slot in the mover's hand instead.
        if (next->is_drop()) from = find_hand_slot(teban, next->from & 0x07);
        cur_ply = 0;
        refresh_cur_pointers();
        // A move that is not legal, or that the editor refuses, ends this record only: the moves
        // before it stay in the book and the record still counts as added.
        if (check_move(from, next->to, teban) != move_legal) break;
        if (book_edit_move(move_word(from, next->to), sound_none) != 0) break;
        ++book_add_moves_added;
        platform::set_status_text("追加中... " + std::to_string(book_add_moves_added) +
                                  "手 棋譜数：" + std::to_string(book_add_records_added) + "  " +
                                  path);
        platform::pump_one_message();
    }
    ++book_add_records_added;
    // Cuts off the moves that were not stepped through, so the record shown ends where the book
    // was extended to.
    kifu_truncate_after(cur_move_no);
    return 0;
}

// Returns the number of files handled, refused records included. Files that could not be found are
// left out.
int book_add_folder(const std::string& folder, int format, bool subfolders, int moves,
                    bool comments) {
    int files_done = 0;
    std::set<std::string> walked;
    std::vector<std::string> pending{folder};
    // Depth first, each folder's entries in name order; a folder reached again through a
    // link is not walked twice.
    while (!pending.empty() && !book_add_stop) {
        const std::string dir = pending.back();
        pending.pop_back();
        const std::string real = files::canonical_path(dir);
        if (real.empty() || !walked.insert(real).second) continue;
        std::vector<files::FolderEntry> entries;
        files::list_folder(dir, entries);
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        std::vector<std::string> subs;
        for (const auto& e : entries) {
            if (book_add_stop) break;
            const std::string path = path_in(dir, e.name);
            if (e.is_folder) {
                if (subfolders) subs.push_back(path);
                continue;
            }
            if (!e.is_file) continue;
            const std::string ext = lower_extension(e.name);
            // Format 0 takes only "kif" files, 1 only "ki2" files, and any other value both.
            const bool wanted = (ext == "kif" && format != 1) || (ext == "ki2" && format != 0);
            if (!wanted) continue;
            if (book_add_record(path, moves, comments) != -1) {
                ++files_done;
                if (files_done % 10 == 0) {
                    platform::set_status_text("棋譜追加中...  " + std::to_string(files_done));
                    platform::pump_one_message();
                }
            }
        }
        // Pushed in reverse so that the first name is walked first.
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) pending.push_back(*it);
    }
    if (book_add_stop) {
        // Cleared here after the beep, so the request does not carry over into a later run.
        book_add_stop = 0;
        platform::play_warning_beep();
    }
    return files_done;
}

// The source is opened and checked before the editor moves, so a failure leaves the editor where
// it was. kifu_branching is on for the walk alone and gets its former value back.
int book_merge_file(const std::string& path) {
    merge_source src;
    if (merge_open(src, path) != 0) return -1;
    book_edit_go_to_move(0);
    book_edit_go_start();
    const int branching = kifu_branching;
    kifu_branching = 1;
    merge_walk(src);
    kifu_branching = branching;
    return 0;
}

// The extension decides the kind: "kif" and "ki2" are records, anything else is tried as a book. A
// book's teai is checked before the running flag is set, so the early returns leave no flag
// behind.
int book_add_run(const book_add_options_t& options, bool priority) {
    book_add_options = options;
    std::string ext;
    if (!options.folder) {
        ext = lower_extension(options.path);
        if (ext != "kif" && ext != "ki2") {
            const int code = book_read_teai(options.path);
            if (code < 0) return -1;
            if (code != teai) {
                platform::show_error("このファイルは、手合割が違います。", "エラー");
                return -1;
            }
        }
    }
    book_add_running = 1;
    book_add_priority = priority ? 1 : 0;
    book_add_moves_added = 0;
    book_add_records_added = 0;
    int r = 0;
    if (options.folder) {
        // The count is not used: r stays 0, so a folder run always ends with the closing message.
        book_add_folder(options.path, options.format, options.subfolders, options.moves,
                        options.comments);
    } else if (ext == "kif" || ext == "ki2") {
        r = book_add_record(options.path, options.moves, options.comments);
    } else {
        r = book_merge_file(options.path);
    }
    // Reached on each path once the flags are set, failures included, so the next run starts with
    // them cleared.
    book_add_stop = 0;
    book_add_priority = 0;
    book_add_running = 0;
    if (r == 0) platform::set_status_text("定跡を追加しました。");
    return r;
}

}  // namespace quendo
