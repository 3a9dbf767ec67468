// quendo-cli book: the opening book from the command line: new books, adding the first moves
// of records, counting, dumping and saving books, the position searches, the engine's book
// move and the tree diagram's text.
#include <cstdio>
#include <string>

#include "book/book_engine.h"
#include "book/book_file.h"
#include "book/book_graph.h"
#include "book/book_load.h"
#include "book/book_record_line.h"
#include "book/book_search.h"
#include "book/book_source.h"
#include "book/book_store.h"
#include "book/book_tree_text.h"
#include "command.h"
#include "engine_think.h"
#include "platform/files.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "position/board_tables.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "position_setup.h"
#include "record/file_commands_stamps.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/record_files.h"
#include "settings/settings.h"

namespace quendo::cli {

namespace {

// Tables, record pool and record link are set up on the first call; later calls return at the
// flag. open_book calls this itself, while the commands that make or read a book without it (new,
// build, dump, choose) must call it before they touch the book.
void init_tables() {
    static bool ready = false;
    if (ready) return;
    init_board_tables();
    kifu_alloc_pool();
    kifu_install_record_link();
    ready = true;
}

// Takes plain decimal digits, so a sign, a blank or an empty text fails. The limit of nine digits
// keeps the sum within a 32-bit int (at most 999999999) before the range is tested. On failure out
// keeps its old value, so a default held there survives.
bool parse_int(const std::string& text, int low, int high, int& out) {
    if (text.empty() || text.size() > 9) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return false;
    out = v;
    return true;
}

// Loads the book for editing and reference (with its comments).
bool open_book(const std::string& path, std::string& error) {
    init_tables();
    if (book_open_edit(path) != 0) {
        error = "定跡ファイル'" + path + "'が読めません。";
        return false;
    }
    // Set after the open has succeeded, so a failed open leaves the earlier path in place.
    book_edit_path = path;
    return true;
}

// The position options after loading a book: the book's handicap unless --teai is given.
bool set_up_book_position(const Args& args, std::string& error) {
    // Loading the book has left its handicap in teai; it is kept here because setting up the
    // position below may write teai again. A book must therefore be loaded before this is called.
    const int book_teai = teai;
    const std::string given = option_value(args, "--teai", "");
    // The comparison is of texts, not numbers: for a book of handicap 2, "--teai 2" passes and
    // "--teai 02" is refused.
    if (!given.empty() && given != std::to_string(book_teai)) {
        error = "the position's handicap differs from the book's";
        return false;
    }
    // The caller's arguments stay as they are; the book's handicap is added to a copy, so that
    // set_up_position lays out the book's start even when the user named none.
    Args with = args;
    if (given.empty()) {
        with.push_back("--teai");
        with.push_back(std::to_string(book_teai));
    }
    if (!set_up_position(with, error)) return false;
    teai = book_teai;
    return true;
}

// Indexed by the low four bits of a piece kind. A promoted form stands eight places after its
// plain one: FU at 1 and TO at 9, HI at 7 and RY at 15. Gold (5) and king (8) have no promoted
// form, which leaves 13 and 0 empty.
const char* const csa_kinds[16] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                   "OU", "TO", "NY", "NK", "NG", "",   "UM", "RY"};

// CSA text of a move of the side on ply 0, before it is made.
std::string csa_move(int side, int from, int to) {
    // The kind comes from the board or hand slot the piece still stands on, so calling this after
    // the move is made would read the wrong piece.
    const int piece = ply_board[0][from];
    int kind = kind_of(piece);
    // The value in to holds the promotion as well as the target square; promotes and target_of
    // take them apart. The text names the kind after the move, so a pawn that promotes is written
    // TO, not FU.
    if (promotes(to)) kind |= promoted_bit;
    // CSA writes a drop with origin 00: a pawn dropped by sente on 55 gives "+0055FU", while one
    // moved from 77 to 76 gives "+7776FU".
    const int origin = is_hand_slot(from) ? 0 : from;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d%02d%s", side == sente ? '+' : '-', origin, target_of(to),
                  csa_kinds[kind & 15]);
    return buf;
}

int run_new(const Args& args) {
    const Args rest = positional(args, {});
    int code = 0;
    if (rest.size() != 2 || !parse_int(rest[0], 0, 9, code))
        return fail("usage: book new TEAI OUT (TEAI 0-9)");
    init_tables();
    if (book_new(code) != 0) return fail("メモリ不足です。");
    const int r = book_save(rest[1]);
    book_close();
    return r == 0 ? 0 : 1;
}

// A book built from its text source: every line's moves checked by the rules, the moves the
// engine may play vetted for material (book_vet.h), and registered with their marks, names,
// comments, classes and evaluations. A source with any fault gives no book: each fault is
// reported with its line and the old file stays.
int run_build(const Args& args) {
    const Args rest = positional(args, {});
    int code = 0;
    if (rest.size() != 3 || !parse_int(rest[0], 0, 9, code))
        return fail("usage: book build TEAI SOURCE OUT [--no-engine-check] (TEAI 0-9)");
    std::string text;
    // The source is read before a book is made, so an unreadable one ends the command with nothing
    // to close.
    if (!files::read_all(rest[1], text)) return fail("'" + rest[1] + "'が読めません。");
    init_tables();
    if (book_new(code) != 0) return fail("メモリ不足です。");
    // The engine's check searches with the clock that moves one millisecond per reading, so
    // that its budgets count readings and the build repeats exactly.
    const bool engine = !has_flag(args, "--no-engine-check");
    if (engine) use_driver_clock(true);
    const std::vector<std::string> errors = book_build_from_source(text, true, engine);
    // Switched back before the errors are looked at, so the failing and the successful way out
    // both leave the ordinary clock in use.
    if (engine) use_driver_clock(false);
    // With errors the book is closed without book_save, which is what keeps an existing OUT file
    // unchanged.
    if (!errors.empty()) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "%s:%s\n", rest[1].c_str(), e.c_str());
        book_close();
        return 1;
    }
    const int r = book_save(rest[2]);
    // The count has to be taken before book_close, and it is printed even when the save failed;
    // the exit code alone tells of that.
    std::printf("%d\n", book_count_nodes());
    book_close();
    return r == 0 ? 0 : 1;
}

int run_add_records(const Args& args) {
    const Args rest = positional(args, {"--moves"});
    int moves = 0;
    // The size is tested first, so rest[0] and at least one record exist below. Without --moves
    // the first 32 moves are taken.
    if (rest.size() < 2 || !parse_int(option_value(args, "--moves", "32"), 0, 100000, moves))
        return fail("usage: book add-records BOOK --moves N FILE...");
    std::string error;
    if (!open_book(rest[0], error)) return fail(error);
    // Reading a record overwrites teai with the record's handicap, so the book's own is kept for
    // the comparison in the loop.
    const int book_teai = teai;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        // A record that cannot be read, or that starts from another handicap or a custom position,
        // is reported and skipped. The rest are still added, and the exit code depends on the save
        // alone.
        const int r = kifu_read_any(rest[i]);
        if (r != 0) {
            std::fprintf(stderr, "%s\n", kifu_read_message(r, rest[i]).c_str());
        } else if (teai != book_teai || custom_start_flag) {
            std::fprintf(stderr, "%s: not from the book's start position\n", rest[i].c_str());
        } else {
            book_regist_record_line(moves);
        }
        // Done after skipped records too, so that teai is the book's handicap again when the book
        // is saved over its own file.
        teai = book_teai;
    }
    const int r = book_save(rest[0]);
    std::printf("%d\n", book_count_nodes());
    book_close();
    return r == 0 ? 0 : 1;
}

int run_count(const Args& args) {
    const Args rest = positional(args, {});
    if (rest.size() != 1) return fail("usage: book count BOOK");
    std::string error;
    if (!open_book(rest[0], error)) return fail(error);
    std::printf("%d\n", book_count_nodes());
    book_close();
    return 0;
}

int run_dump(const Args& args) {
    const Args rest = positional(args, {});
    if (rest.size() != 1) return fail("usage: book dump BOOK");
    init_tables();
    // Loaded as for play, not through open_book, which is why it is let go with book_release_play
    // and not book_close.
    if (book_read(book_for_play_silent, rest[0]) != 0)
        return fail("定跡ファイル'" + rest[0] + "'が読めません。");
    std::printf("teai %d nodes %d\n", teai, book_store.file_count);
    for (int k = 0; k < book_store.file_count; ++k) {
        const book_node& n = book_store.nodes[static_cast<std::size_t>(k)];
        std::string line = std::to_string(k) + ":";
        for (int e = 0; e < book_entries; ++e) {
            const book_move& m = n.moves[e];
            // An entry is left out only when move and link are both zero; a zero move that still
            // has a link is printed. Entry 0 from 77 to 76, with child 5 and mark 1, reads
            // "0=77-76>5/1".
            if (m.from == 0 && m.to == 0 && n.links[e] == 0) continue;
            line += " " + std::to_string(e) + "=" + std::to_string(m.from) + "-" +
                    std::to_string(m.to) + ">" + std::to_string(book_link_child(n.links[e])) + "/" +
                    std::to_string(book_link_mark(n.links[e]));
        }
        line += " class " + std::to_string(n.klass) + " eval " + std::to_string(n.eval) +
                " flags " + std::to_string(n.flags);
        std::printf("%s\n", line.c_str());
    }
    book_release_play();
    return 0;
}

int run_save(const Args& args) {
    const Args rest = positional(args, {});
    if (rest.size() != 2) return fail("usage: book save BOOK OUT");
    std::string error;
    if (!open_book(rest[0], error)) return fail(error);
    const int r = book_save(rest[1]);
    book_close();
    return r == 0 ? 0 : 1;
}

int run_find(const Args& args) {
    const Args rest = positional(args, position_options);
    if (rest.size() != 1) return fail("usage: book find BOOK [position] [--tolerant|--mirror]");
    std::string error;
    // The book comes first because the position takes its handicap from it.
    if (!open_book(rest[0], error)) return fail(error);
    if (!set_up_book_position(args, error)) return fail(error);
    int options = 0;
    // The edge-pawn tolerance is two bits, one for file 1 and one for file 9; this option sets
    // both, and --mirror can be combined with it.
    if (has_flag(args, "--tolerant")) options |= book_flag_file1 | book_flag_file9;
    if (has_flag(args, "--mirror")) options |= book_search_mirror;
    const book_search_result r = book_search_position(teban, options);
    // A position that is not in the book is an answer, not an error: "not found" is printed and
    // the exit code is still 0.
    if (r.node < 0) {
        std::printf("not found\n");
    } else {
        // The path counts the starting node too, so a path of one node is depth 0.
        std::printf("node %d%s depth %d\n", r.node, r.mirrored ? " mirrored" : "",
                    static_cast<int>(r.path.size()) - 1);
    }
    book_close();
    return 0;
}

int run_choose(const Args& args) {
    // Options that take a value must be listed here, or positional would count the value as
    // another file name and the size test would fail.
    Args valued = position_options;
    valued.push_back("--choice");
    valued.push_back("--seconds");
    const Args rest = positional(args, valued);
    int choice = 0;
    // The empty default fails in parse_int, which makes --choice compulsory.
    if (rest.size() != 1 || !parse_int(option_value(args, "--choice", ""), 0, 15, choice))
        return fail("usage: book choose BOOK [position] --choice C [--seconds S]");
    init_tables();
    if (book_read(book_for_play_silent, rest[0]) != 0)
        return fail("定跡ファイル'" + rest[0] + "'が読めません。");
    book_store.ref_count = 1;
    std::string error;
    if (!set_up_book_position(args, error)) return fail(error);
    // A node kept from the load can only fit the start position, so it is dropped once moves have
    // been played.
    if (cur_move_no > 0) book_engine_node = nullptr;
    book_choice = {choice, choice};
    int random = 0;
    const std::string seconds = option_value(args, "--seconds", "");
    if (!seconds.empty()) {
        int s = 0;
        if (!parse_int(seconds, 0, 59, s)) return fail("--seconds takes 0-59");
        // The base is a whole number of minutes, so the seconds of the clock become exactly s: 7
        // gives 1800000007, which reads as :07. The clock can be set only on the recording
        // backend; with another one the cast gives null and the time stays as it is.
        if (auto* rec = dynamic_cast<platform::RecordingBackend*>(&platform::backend()))
            rec->set_wall_clock(static_cast<std::time_t>(1800000000 / 60 * 60 + s));
        random = 1;
    }
    move_pair move;
    // Without --seconds random is still 0 here. The move is read only when the result is 0; other
    // results are printed after "none", also with exit code 0.
    const int r = book_computer(teban, random, move, 0);
    if (r == 0)
        std::printf("%s eval %d\n", csa_move(teban, move.from, move.to).c_str(), book_engine_eval);
    else
        std::printf("none %d\n", r);
    book_release_play();
    return 0;
}

int run_tree(const Args& args) {
    Args valued = position_options;
    valued.push_back("--depth");
    valued.push_back("--width");
    const Args rest = positional(args, valued);
    book_tree_options_t options;
    if (rest.size() != 1 || !parse_int(option_value(args, "--depth", "8"), 0, 100, options.depth))
        return fail("usage: book tree BOOK [position] --depth D [--zen] [--width W]");
    options.format = has_flag(args, "--zen") ? 0 : 1;
    // The starting width is the default of the chosen format. It goes through parse_int as text
    // when --width is absent, and the result is written back to the same format's field, leaving
    // the other width alone.
    int width = options.format == 0 ? options.zen_width : options.han_width;
    if (!parse_int(option_value(args, "--width", std::to_string(width)), 1, 20, width))
        return fail("--width takes 1-20");
    (options.format == 0 ? options.zen_width : options.han_width) = width;
    std::string error;
    if (!open_book(rest[0], error)) return fail(error);
    if (!set_up_book_position(args, error)) return fail(error);
    stamp_date_time();
    // With no moves played the root is the node; otherwise the position is looked up, and null
    // means the book does not hold it.
    book_node* node = cur_move_no == 0 ? book_root() : book_search_engine(0);
    if (!node) return fail("the position is not in the book");
    std::string message;
    const std::string text = book_tree_text(node, options, &message);
    // Written by length and not as a format string, so percent signs in book comments come out
    // unchanged.
    std::fwrite(text.data(), 1, text.size(), stdout);
    book_close();
    // Tested after the text is out and the book is closed: a message makes the command fail,
    // though the text has already been printed.
    if (!message.empty()) return fail(message);
    return 0;
}

}  // namespace

QUENDO_CLI_COMMAND("book",
                   "  book new TEAI OUT | build TEAI SOURCE OUT [--no-engine-check] |\n"
                   "       add-records BOOK --moves N FILE... | count BOOK |\n"
                   "       dump BOOK | save BOOK OUT |\n"
                   "       find BOOK [position] [--tolerant|--mirror] |\n"
                   "       choose BOOK [position] --choice C [--seconds S] |\n"
                   "       tree BOOK [position] --depth D [--zen] [--width W]\n"
                   "      the opening book: a new empty book of a handicap; a book made from\n"
                   "      its text source (one opening line a line, every move checked by the\n"
                   "      rules, and every 好手 vetted by captures and exchanges for material\n"
                   "      given away or a free capture left, then compared with the engine's\n"
                   "      own short search unless --no-engine-check; a fault is reported with\n"
                   "      its line and nothing is written); the first N\n"
                   "      moves of records added; the registered positions; one line per node\n"
                   "      (index, entry=from-to>child/mark, class, evaluation, flags); saved\n"
                   "      again (with its comment file); the node of a position ([position] as\n"
                   "      for perft: --teai, --file, --moves; --tolerant allows the edge pawns,\n"
                   "      --mirror the turned-round position); the engine's book move for book\n"
                   "      choice C (random pick by the clock's seconds S); the tree diagram's text",
                   [](const Args& args) -> int {
                       if (args.empty()) return fail("usage: book SUBCOMMAND ... (see --help)");
                       const std::string sub = args[0];
                       // The subcommand's name is cut off, so in each run_ function rest[0] is its
                       // first own operand. The test for empty arguments above must stay before
                       // this and args[0].
                       const Args rest(args.begin() + 1, args.end());
                       if (sub == "new") return run_new(rest);
                       if (sub == "build") return run_build(rest);
                       if (sub == "add-records") return run_add_records(rest);
                       if (sub == "count") return run_count(rest);
                       if (sub == "dump") return run_dump(rest);
                       if (sub == "save") return run_save(rest);
                       if (sub == "find") return run_find(rest);
                       if (sub == "choose") return run_choose(rest);
                       if (sub == "tree") return run_tree(rest);
                       return fail("unknown book subcommand '" + sub + "'");
                   });

}  // namespace quendo::cli
