// quendo-cli engine think: one think of the engine on the driver's position, with its status,
// move, score, best line, node count and time. Deterministic thinks over a fixed set of
// positions are part of the search signature (quendo-cli bench).
#include "engine_think.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "book/book_engine.h"
#include "book/book_file.h"
#include "book/book_load.h"
#include "engine_subcommand.h"
#include "eval/pattern_sequences.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "play/apply_move.h"
#include "position/board_tables.h"
#include "position/game_position.h"
#include "position/position_stack.h"
#include "position/root_snapshot.h"
#include "position/setup.h"
#include "position_setup.h"
#include "real_clock.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "search/engine_flags.h"
#include "search/node_hash.h"
#include "search/node_search_run.h"
#include "search/run_time.h"
#include "search/think.h"
#include "search/think_deadline.h"
#include "search/think_rules.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "tsume/mate_result.h"

namespace quendo::cli {

namespace {

// Set by use_driver_clock alone. clock_ms and driver_think read it to choose between the backend's
// counted clock and real time, so the mode must be chosen before a think starts.
bool deterministic_clock = false;

// Null when the running backend is of another type. The callers test for that and then leave out
// clock control, status clearing and tracing.
platform::RecordingBackend* recording_backend() {
    return dynamic_cast<platform::RecordingBackend*>(&platform::backend());
}

std::int64_t clock_ms() {
    if (deterministic_clock) {
        // A reading of its own would move the deterministic clock: ask it only through the
        // backend's own reading, which the think's count already includes.
        return platform::monotonic_ms();
    }
    using namespace std::chrono;
    // steady_clock cannot be set back, so the difference of two readings is not disturbed by a
    // change of the system time.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ensure_record() {
    init_board_tables();
    // The pool is allocated only while there is no start node, so the drivers can call this before
    // each game.
    if (!kifu_start_node()) kifu_alloc_pool();
}

}  // namespace

// Writes value only on success. An absent option counts as success and leaves value alone, so the
// caller's initial value is the fallback; run_think starts level at -1 to tell "not given" from
// level 0.
bool int_option(const Args& args, const std::string& name, int low, int high, int& value,
                std::string& error) {
    const std::string text = option_value(args, name, "");
    if (text.empty()) return true;
    const bool negative = text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    // The digit limit comes first in the chain, so std::stoi sees at most six digits and cannot
    // overflow an int. The sign is put back before the range test: "-5" becomes digits "5" and is
    // compared as -5, while "--level 8" fails with "--level takes 0-7".
    if (digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789") != std::string::npos ||
        (negative ? -std::stoi(digits) : std::stoi(digits)) < low ||
        (negative ? -std::stoi(digits) : std::stoi(digits)) > high) {
        error = name + " takes " + std::to_string(low) + "-" + std::to_string(high);
        return false;
    }
    value = negative ? -std::stoi(digits) : std::stoi(digits);
    return true;
}

// The order matters: the record must exist before it is cleared, and the root snapshot comes last
// so that it is taken with the start position on ply 0 and the pointers refreshed.
void start_driver_game(int handicap) {
    ensure_record();
    teai = handicap;
    kifu_clear();
    setup_new_game(handicap);
    kifu_current = kifu_start_node();
    cur_move_no = 0;
    cur_ply = 0;
    refresh_cur_pointers();
    take_root_snapshot();
}

void play_game_move(const move_pair& move, int seconds) {
    apply_move(apply_provisional, move, sound_none);
    // Read after apply_move, so the time goes to the node that is current once the move has been
    // applied. Result moves (to of 10 or less) and result nodes get none. The field has 16 bits,
    // so 70000 seconds is stored as 65535 instead of wrapping round to 4464.
    if (move.to >= 11 && kifu_current && !kifu_current->is_result())
        kifu_current->seconds = static_cast<std::uint16_t>(std::clamp(seconds, 0, 65535));
    cur_ply = 0;
    refresh_cur_pointers();
}

bool set_up_game_position(const Args& args, std::string& error) {
    // The moves go into the record as a game's do, so that the think reads them as the
    // game's last moves; the rest is the position subcommands' own set-up.
    ensure_record();
    kifu_clear();
    Args without_moves;
    // Takes out --moves together with its value, which the extra ++i skips. The moves are played
    // at the end through play_game_move instead, which puts them into the record.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--moves") {
            ++i;
            continue;
        }
        without_moves.push_back(args[i]);
    }
    if (!set_up_position(without_moves, error)) return false;
    // Without a file the record starts at its first node with move number 0 and the handicap comes
    // from --teai. With a file these three are left as set_up_position left them.
    if (option_value(args, "--file", "").empty()) {
        teai = std::stoi(option_value(args, "--teai", "0"));
        kifu_current = kifu_start_node();
        cur_move_no = 0;
    }
    cur_ply = 0;
    refresh_cur_pointers();
    // Taken before the moves of --moves are played, so the snapshot is of the position they start
    // from.
    take_root_snapshot();
    // The callback accepts each parsed move, so a false result comes from play_move_list itself.
    // No seconds are passed, so the moves are recorded with a time of 0.
    return play_move_list(option_value(args, "--moves", ""), error, [](const parsed_move& m) {
        play_game_move({static_cast<std::uint8_t>(m.from), static_cast<std::uint8_t>(m.to)});
        return true;
    });
}

void use_driver_clock(bool deterministic) {
    deterministic_clock = deterministic;
    platform::RecordingBackend* recording = recording_backend();
    // On another backend only the flag changes, and clock_ms still follows it.
    if (!recording) return;
    if (deterministic) {
        // The hook is removed before the clock is set, so that pumping messages runs no hook that
        // could disturb the count. The clock then moves only by the 1 ms step per reading.
        recording->set_pump_hook(nullptr, nullptr);
        recording->set_monotonic_ms(0);
        recording->set_auto_advance_ms(1);
    } else {
        // The step per reading is switched off first, otherwise readings would add to the real
        // time after a deterministic run.
        recording->set_auto_advance_ms(0);
        use_real_clock();
    }
}

// Call it before driver_think and pair it with release_driver_engine. A level outside 0 to 7, such
// as run_think's default of -1, keeps the levels already in com_level.
void prepare_driver_engine(int level) {
    think_delay = 0;
    ponder_enabled = 0;
    learning_enabled = 0;  // a driver's games teach the learning file nothing
    player_type = {player_computer, player_computer};
    if (level >= 0 && level <= 7)
        com_level = {static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level)};
    engine_reset();
    node_search_tables(true);
    pattern_table_reset();
}

void release_driver_engine() {
    tt_free();
    node_hash_free();
    mate_result_free();
}

// Copies the answer, score and best line out of the engine's globals into the result, so the
// caller may free the engine's tables afterwards and still print it.
driver_think_result driver_think(int side, const driver_think_args& args) {
    driver_think_result r;
    cur_ply = 0;
    refresh_cur_pointers();
    // For a caller that runs several thinks after one prepare_driver_engine: without clearing,
    // what an earlier think left in the tables could change the next one's node count or move.
    if (args.clear_tables) {
        node_search_tables(true);
        pattern_table_reset();
    }
    if (platform::RecordingBackend* recording = recording_backend()) {
        // Starting each think at 0 gives equal thinks equal clock readings, whatever ran before
        // them.
        if (deterministic_clock)
            recording->set_monotonic_ms(0);
        else
            platform::pump_one_message();  // brings the real clock up to date
        recording->clear();                // the status texts of earlier thinks
    }
    // node_count runs on from one think to the next, so the think's own nodes are the difference.
    const std::uint32_t nodes_before = node_count;
    const std::int64_t start = clock_ms();
    begin_stoppable_work();
    move_pair move{};
    r.status = think(side, args.random_mode, args.main_minutes, args.seconds, move, args.mode);
    // The end time is read directly after the think, before any other work. On the deterministic
    // clock this reading counts too: 500 readings inside the think give 501.
    r.ms = clock_ms() - start;
    r.nodes = node_count - nodes_before;
    // The piece lookup below needs ply 0, and callers go on from there, so the ply and its
    // pointers are set back whatever ply the think ended on.
    cur_ply = 0;
    refresh_cur_pointers();
    r.move = move;
    // The bound keeps the lookup inside the ply's board array. A from beyond it, or a status below
    // 1, leaves piece at 0.
    if (r.status >= 1 && move.from < board_bytes) r.piece = ply_board[0][move.from];
    r.score = think_score;
    r.score_valid = think_score_valid;
    // The line ends at the first entry whose from is 0, or after 64 moves when the row has no such
    // entry.
    for (int i = 0; i < 64 && pv_table[0][i].from != 0; ++i) r.line.push_back(pv_table[0][i]);
    return r;
}

std::string csa_text(int from, int to, int piece) {
    // A pass is coded as from 1, to 0, and is caught here because it has no squares to write as a
    // CSA move.
    if (from == 1 && to == 0) return "pass";
    // csa_move_text takes a record node, so a temporary one is filled with the move. It is local
    // and does not enter the record.
    kifu_node node;
    node.from = static_cast<std::uint8_t>(from);
    node.to = static_cast<std::uint8_t>(to);
    node.piece = static_cast<std::uint8_t>(piece);
    return csa_move_text(&node);
}

// The two special statuses are tested before the move, whose squares mean nothing then. After
// them, a to below 11 is no board move and gives "none", so a pass reads "none" here but "pass" in
// line_text.
std::string think_move_text(const driver_think_result& r) {
    if (r.status == think_interrupted) return "%CHUDAN";
    if (r.status == think_resigns) return "%TORYO";
    if (r.status < 1 || r.move.to < 11) return "none";
    return csa_text(r.move.from, r.move.to, r.piece);
}

std::string line_text(const std::vector<pv_move>& line) {
    std::string out;
    for (const pv_move& m : line) out += (out.empty() ? "" : " ") + csa_text(m.from, m.to, m.piece);
    return out;
}

namespace {

const char* think_step_name(think_step step) {
    // There is no default case, so a compiler can warn when a new step lacks a name. A value
    // outside the enumeration falls through to "?".
    switch (step) {
        case think_step::none:
            return "none";
        case think_step::book:
            return "book";
        case think_step::root_mate:
            return "root-mate";
        case think_step::threat:
            return "threat";
        case think_step::evasions:
            return "evasions";
        case think_step::brinkmate:
            return "brinkmate";
        case think_step::root_list:
            return "root-list";
        case think_step::iterations:
            return "iterations";
        case think_step::expected_line:
            return "expected-line";
        case think_step::final_search:
            return "final-search";
        case think_step::safety:
            return "safety";
        case think_step::finish:
            return "finish";
    }
    return "?";
}

// Each status text of the think (the root move being read, each new best line with its score)
// with the step of the think and the search level it was set at.
void print_trace(const std::string& text) {
    // An empty text carries nothing to trace, so it prints no line.
    if (text.empty()) return;
    std::printf("trace %s level %d %s\n", think_step_name(current_think_step), search_level,
                text.c_str());
}

int run_think(const Args& args) {
    // positional must know which options take a value; otherwise the 3 of "--level 3" would count
    // as a stray argument and be refused.
    std::vector<std::string> valued = position_options;
    for (const char* o : {"--level", "--seconds", "--main-time", "--byoyomi", "--side", "--book"})
        valued.push_back(o);
    if (!positional(args, valued).empty()) return fail("engine think takes only options");
    std::string error;
    // The two -1 values mean "not given". For byoyomi this matters because 0 is a valid choice:
    // "--main-time 10 --byoyomi 0" is main time with no byo-yomi.
    int level = -1, seconds = 0, main_minutes = 0, byoyomi = -1;
    if (!int_option(args, "--level", 0, 7, level, error) ||
        !int_option(args, "--seconds", 0, 86400, seconds, error) ||
        !int_option(args, "--main-time", 0, 6000, main_minutes, error) ||
        !int_option(args, "--byoyomi", 0, 3600, byoyomi, error))
        return fail(error);
    if (byoyomi >= 0 && !option_value(args, "--seconds", "").empty())
        return fail("--byoyomi and --seconds both set the seconds per move: give one");
    if (byoyomi >= 0 && main_minutes == 0) return fail("--byoyomi needs --main-time");
    // The think has one field for seconds: the limit per move on its own, or the byo-yomi when
    // there is main time. That is why the two options exclude each other.
    if (byoyomi >= 0) seconds = byoyomi;
    const bool deterministic = has_flag(args, "--deterministic");
    const bool random = has_flag(args, "--random");
    if (deterministic && random) return fail("--random and --deterministic exclude each other");
    if (!set_up_game_position(args, error)) return fail(error);
    // The side to move is known only after the set-up has played the moves. --side overrides it
    // for the think without changing the position.
    int side = teban;
    const std::string side_text = option_value(args, "--side", "");
    if (side_text == "b")
        side = sente;
    else if (side_text == "w")
        side = gote;
    else if (!side_text.empty())
        return fail("--side takes b or w");

    // The book as a game loads it for the engine: the position's handicap must be the book's,
    // and a position past the start is found in it by a search.
    const std::string book = option_value(args, "--book", "");
    if (!book.empty()) {
        // The handicap is read from the file before loading, and the comparison needs teai as the
        // set-up left it. The table is indexed by handicap, so the path goes into the slot of this
        // position's handicap.
        const int book_teai = book_read_teai(book);
        if (book_teai < 0) return fail("定跡ファイル'" + book + "'が読めません。");
        if (book_teai != teai) return fail("the book's handicap differs from the position's");
        book_file_table[static_cast<std::size_t>(teai)] = book;
        if (book_load_play(book_for_play_silent) != 0)
            return fail("定跡ファイル'" + book + "'が読めません。");
    }

    // The fail returns all lie above this line, so none of them has to free the engine's tables or
    // a loaded book.
    use_driver_clock(deterministic);
    prepare_driver_engine(level);
    const bool trace = has_flag(args, "--trace");
    platform::RecordingBackend* recording = recording_backend();
    // Tracing works through the recording backend's observer, so on another backend --trace prints
    // nothing. The display settings are changed only for a trace.
    if (trace && recording) {
        thinking_display = 2;
        evaluation_display = 1;
        recording->set_status_observer(print_trace);
    }
    driver_think_args think_args;
    think_args.seconds = seconds;
    think_args.main_minutes = main_minutes;
    // 3 sets both low bits, which --random uses for book and search randomness together.
    // clear_tables stays false because prepare_driver_engine has just cleared the tables.
    think_args.random_mode = random ? 3 : 0;
    // The book sets its evaluation code only when it gives the move.
    book_engine_eval = -1;
    const driver_think_result r = driver_think(side, think_args);
    // The three conditions together mean a book was given, the think answered with a move, and the
    // evaluation code changed from the -1 set above. A resignation therefore prints "book no".
    const bool from_book = !book.empty() && r.status == think_move && book_engine_eval >= 0;
    // The observer is taken off before the clean-up, so the trace covers the think alone.
    if (recording) recording->set_status_observer(nullptr);
    release_driver_engine();
    if (!book.empty()) book_release_play();

    // Everything printed from here comes from the copied result, since the tables are already
    // freed. A resignation or an interrupted think also returns 0: the status line tells them
    // apart, not the exit code.
    std::printf("status %d\n", r.status);
    std::printf("move %s\n", think_move_text(r).c_str());
    std::printf("score %d valid %d\n", r.score, r.score_valid);
    std::printf("line %s\n", line_text(r.line).c_str());
    std::printf("nodes %u\n", r.nodes);
    // The cast matches %lld, because std::int64_t is plain long on some platforms.
    std::printf("ms %lld\n", static_cast<long long>(r.ms));
    if (!book.empty()) std::printf("book %s\n", from_book ? "yes" : "no");
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "think",
    "  engine think [--teai N | --file FILE] [--moves M1,...] [--side b|w] [--level L]\n"
    "               [--seconds S | --main-time T --byoyomi B] [--random] [--deterministic]\n"
    "               [--book FILE] [--trace]\n"
    "      one think of the engine for the side to move (or --side) at level L (default:\n"
    "      the settings' levels), S seconds per move (思考制限) or T minutes of main time\n"
    "      with B seconds of byo-yomi. Prints 'status N', 'move +7776FU' (%TORYO for a\n"
    "      resignation, %CHUDAN for a stop, none), 'score N valid V', 'line M ...', 'nodes N'\n"
    "      and 'ms N'. --random: book and search randomness; --deterministic: none, and a\n"
    "      clock that moves 1 ms per reading (ms then counts readings); else the real clock.\n"
    "      --book FILE: the engine first asks that opening book (of the position's handicap)\n"
    "      with the settings' book choices, as in a game, and 'book yes' or 'book no' says\n"
    "      whether the move came from it; without --book no book is used\n"
    "      --trace first prints 'trace STEP level L TEXT' for each status text the think sets\n"
    "      (the root move being read, each new best line with its score), with the think's\n"
    "      step and search level at that moment",
    run_think);

}  // namespace quendo::cli
