// quendo-cli checks and solve: the mate solver on the position at the end of a record's
// main line (any record or board-diagram file the program reads), the side to move attacking.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "command.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "real_clock.h"
#include "record/record_files.h"
#include "record_file.h"
#include "search/engine_flags.h"
#include "settings/settings.h"
#include "solution_text.h"
#include "tsume/check_order.h"
#include "tsume/tsume_solve.h"
#include "tsume/tsume_state.h"

namespace quendo::cli {
namespace {

// Indexed by piece kind for output, with promoted kinds 8 above their base. The table in
// position_setup.cpp has the same order, and the two must agree for printed moves to be readable
// again as input.
const char* const csa_kinds[16] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                   "OU", "TO", "NY", "NK", "NG", "",   "UM", "RY"};

bool parse_number(const std::string& text, long low, long high, long& value) {
    try {
        std::size_t used = 0;
        const long v = std::stol(text, &used);
        // stol stops at the first character it cannot use, so comparing used with the length
        // refuses "12x". Empty text and numbers too large for long throw and end in the handler;
        // value changes only on success.
        if (used != text.size() || v < low || v > high) return false;
        value = v;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool number_option(const Args& args, const std::string& name, long low, long high, long& value,
                   std::string& error) {
    const std::string text = option_value(args, name, "");
    // An absent option leaves value alone, so whatever the caller put there serves as the default.
    if (text.empty()) return true;
    if (parse_number(text, low, high, value)) return true;
    error = name + " needs a number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
}

// Reads the file and steps to the end of its main line.
bool set_up(const std::string& path, std::string& error) {
    // Builds a two-word argument list so that the --file code can be used for a plain path.
    return set_up_from_record_file({"--file", path}, error);
}

int run_checks(const Args& args) {
    const Args rest = positional(args, {"--mode"});
    if (rest.size() != 1) return fail("usage: checks FILE [--mode N]");
    std::string error;
    long mode = 0;
    if (!number_option(args, "--mode", 0, 4, mode, error)) return fail(error);
    if (!set_up(rest[0], error)) return fail(error);
    const int attacker = teban;
    // The checks are aimed at the defender's king, so there must be one on the board. A nonzero
    // attacker is sente, and the message then names gote's king as the missing one.
    if (!is_board_square(cur_piece_list[opponent_king_slot(attacker)]))
        return fail(attacker ? "後手玉がありません。" : "先手玉がありません。");
    // Held at 0 for the counting, the attack map and the generation, and set to 1 again
    // afterwards; a return added in between would have to restore it.
    normal_play = 0;
    // Stepping through the record in set_up calls neither of these two, so the hands and the
    // attack map are built here for the position reached.
    count_hands();
    build_attack_map_raw();
    const int n = oute_gen_ordered(attacker, static_cast<int>(mode));
    normal_play = 1;
    // Fetched after the generator has run; n only tells whether there is anything to print, while
    // the list's own count bounds the loop.
    const movlist_t& list = cur_movlist();
    for (int i = 0; n > 0 && i < list.count; ++i)
        std::printf("%d %d %d %d\n", list.entry[i].from, list.entry[i].to, list.entry[i].priority,
                    list.entry[i].tag);
    return 0;
}

int run_solve(const Args& args) {
    const Args rest = positional(args, {"--method", "--time-ms", "--max-plies", "--write"});
    if (rest.size() != 1)
        return fail("usage: solve FILE [--method N] [--time-ms T] [--max-plies N] [--write OUT]");
    std::string error;
    // These starting values are the defaults: the method comes from the current setting, and the
    // ply limit is the largest the option allows.
    long method = tsume_method, time_ms = 0, max_plies = 1599;
    // The tests stop at the first bad option, so error describes that one.
    if (!number_option(args, "--method", 0, 3, method, error) ||
        !number_option(args, "--time-ms", 0, 86400000, time_ms, error) ||
        !number_option(args, "--max-plies", 1, 1599, max_plies, error))
        return fail(error);
    const std::string out = option_value(args, "--write", "");
    if (!out.empty()) {
        const std::string ext = file_extension(out);
        // Checked before the solver starts, so that a long search is not lost to a name that
        // cannot be written.
        if (ext != "kif" && ext != "ki2") return fail("--write needs a .kif or .ki2 file");
    }
    if (!set_up(rest[0], error)) return fail(error);
    tsume_method = static_cast<int>(method);
    // Started after the file has been read, so that reading does not use up the time limit, and
    // before the solver, whose limit could not expire on a clock that stands still.
    use_real_clock();
    const int attacker = teban;
    int seconds = 0;
    const int result =
        tsume_solve(attacker, static_cast<int>(max_plies), static_cast<int>(time_ms), &seconds);
    // The dash stands for no mate, so the output line has the same three fields in either case.
    std::string first = "-";
    std::string line;
    if (result > 0) {
        line = solution_csa(attacker);
        // For a mate in one there is no comma; find then gives npos and substr returns the whole
        // line.
        first = line.substr(0, line.find(','));
    }
    // A positive result doubles as the length: 3 prints "result=3 len=3", while 0 or a negative
    // result prints len=0.
    std::printf("result=%d len=%d first=%s\n", result, result > 0 ? result : 0, first.c_str());
    std::printf("line=%s\n", line.c_str());
    // A proof whose line the re-solves refuted is no mate: the reason goes to the error stream.
    if (result <= 0 && tsume_solve_error)
        std::fprintf(stderr, "求解エラーがありました。解は正しくないと思われます。\n");
    // OUT is written only for a mate; without one an existing file of that name is left alone.
    if (!out.empty() && result > 0 && kifu_write_any(out) != 0)
        return fail("棋譜保存エラー(" + out + ")");
    return result > 0 ? 0 : 1;
}

}  // namespace

QUENDO_CLI_COMMAND(
    "checks",
    "  checks FILE [--mode N]\n"
    "      the checks of the side to move at the end of FILE's main line as the mate\n"
    "      searches order them (mode 0 all, 1 mate-in-one filter, 2 three-ply filter,\n"
    "      4 full generation): one 'from to priority tag' line each, in order",
    run_checks);
QUENDO_CLI_COMMAND(
    "solve",
    "  solve FILE [--method N] [--time-ms T] [--max-plies N] [--write OUT.kif]\n"
    "      solves the mate problem at the end of FILE's main line (the side to move\n"
    "      attacks): 'result=R len=L first=MOVE' and 'line=M1,M2,...' in CSA move\n"
    "      text; exit status 0 for a verified mate, 1 otherwise. --write saves the record\n"
    "      with the solution, its comment and bookmark, as the program writes it",
    run_solve);

// Reads the global tsume_solution, so it has to be called after a solve that found a mate and
// before the next one. The line ends at the first entry whose from is 0, or at tsume_max_ply.
std::string solution_csa(int attacker) {
    std::string out;
    int side = attacker;
    for (int i = 0; i < tsume_max_ply && tsume_solution[i].from; ++i) {
        const tsume_solution_move& m = tsume_solution[i];
        const bool drop = is_drop_from(m.from);
        // The low four bits are the kind. A promoting move adds 8 to name the piece as it stands
        // afterwards, so a pawn (1) becomes 9, TO. A drop is left out, as it cannot promote.
        int code = m.piece & 15;
        if (!drop && promotes(m.to)) code |= 8;
        char text[16];
        // A sente pawn from 24 with to 151 (23 | 0x80) prints "+2423TO". For a drop, from holds a
        // hand slot, so CSA's 00 is printed instead.
        std::snprintf(text, sizeof text, "%c%02d%02d%s", side ? '+' : '-', drop ? 0 : m.from,
                      target_of(m.to), csa_kinds[code]);
        if (!out.empty()) out += ",";
        out += text;
        // Flips between 0 and 0x80, so attacker must be one of these two side codes for the signs
        // to alternate.
        side ^= 0x80;
    }
    return out;
}

}  // namespace quendo::cli
