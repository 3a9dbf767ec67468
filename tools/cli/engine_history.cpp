// quendo-cli engine history: which move-history predicates hold for the legal moves of the
// side to move at the game position, from the record's last moves (--file, then --moves, which
// are recorded as played).
#include <cstdio>
#include <string>

#include "command.h"
#include "engine_subcommand.h"
#include "movegen/move_history.h"
#include "position/game_position.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/zobrist.h"
#include "position_setup.h"
#include "record/kifu_tree.h"

namespace quendo::cli {
namespace {

// The arguments without the --moves pair.
Args without_moves(const Args& args) {
    Args out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--moves") {
            ++i;
            continue;
        }
        out.push_back(args[i]);
    }
    return out;
}

// Plays the moves of the list on ply 0 and records each one after the current record node.
bool play_and_record(const std::string& list, std::string& error) {
    return play_move_list(list, error, [&error](const parsed_move& move) {
        if (kifu_add_move(0, move.from, move.to, 0) != 0) {
            error = "the record is full";
            return false;
        }
        const int piece = cur_board[move.from];
        const int captured = cur_board[target_of(move.to)];
        advance_game_position(move.from, move.to);
        hand_tally_make(move.from, piece, captured);
        return true;
    });
}

int run_history(const Args& args) {
    if (!positional(args, position_options).empty())
        return fail("engine history takes only options");
    std::string error;
    const std::string moves = option_value(args, "--moves", "");
    if (kifu_pool.empty() && kifu_alloc_pool() != 0) return fail("no memory for the record");
    if (!set_up_position(without_moves(args), error)) return fail(error);
    if (option_value(args, "--file", "").empty()) kifu_clear();
    if (!play_and_record(moves, error)) return fail(error);
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
    std::printf("move %d recaptured_twice %d\n", cur_move_no, hist_drop_recaptured_twice());
    for_each_candidate(teban, [](int from, int to, int code) {
        if (code != move_legal) return false;
        const struct {
            const char* name;
            int holds;
        } tests[] = {
            {"futile_root", hist_futile_root_move(from, to)},
            {"wasted", hist_wasted_move(from, to)},
            {"redrop", hist_redrop_after_capture(from, to)},
            {"drop_cycle", hist_futile_drop_cycle(from, to)},
        };
        for (const auto& t : tests)
            if (t.holds) std::printf("%d %d %s\n", from, to, t.name);
        return false;
    });
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "history",
    "  engine history [--teai N | --file FILE] [--moves M1,...]\n"
    "      prints the move number and the square of a drop traded twice (0 none), then one\n"
    "      line 'from to name' for every legal move of the side to move that a history\n"
    "      predicate rejects (futile_root, wasted, redrop, drop_cycle)",
    run_history);

}  // namespace quendo::cli
