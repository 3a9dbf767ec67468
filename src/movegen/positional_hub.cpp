// The positional hub and its root fill.
#include <array>
#include <string_view>
#include <vector>

#include "movegen/positional.h"
#include "movegen/positional_castle.h"
#include "movegen/positional_defenders.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {

bool positional_trace_on = false;
std::vector<positional_trace_entry> positional_trace;

namespace {

// Runs one generator of the hub, noting its name and the entries it added when tracing.
template <class Fn>
void run(std::string_view name, Fn&& generator) {
    if (!positional_trace_on) {
        generator();
        return;
    }
    const int before = movlist[cur_ply].count;
    generator();
    positional_trace.push_back({name, movlist[cur_ply].count - before});
}

}  // namespace

int gen_positional(int side) {
    refresh_cur_pointers();
    if (positional_trace_on) positional_trace.clear();
    set_movegen_context(side);
    run("gen_pawn_drop_block", [] { gen_pawn_drop_block(); });
    run("gen_promoted_piece_steps", [] { gen_promoted_piece_steps(); });
    run("gen_pawn_push", [side] { gen_pawn_push(side); });
    run("gen_king_castle_step", [side] { gen_king_castle_step(side); });
    run("gen_opening_strategy_moves", [side] { gen_opening_strategy_moves(side); });
    run("gen_silver_moves", [side] { gen_silver_moves(side); });
    run("gen_gold_moves", [side] { gen_gold_moves(side); });
    run("gen_bishop_moves", [side] { gen_bishop_moves(side); });
    run("gen_knight_moves", [side] { gen_knight_moves(side); });
    run("gen_rook_moves", [side] { gen_rook_moves(side); });
    run("gen_piece_defenders", [side] { gen_piece_defenders(side); });
    run("gen_pawn_drop_centre", [] { gen_pawn_drop_centre(); });
    run("gen_lance_lift", [] { gen_lance_lift(); });
    run("gen_pawn_support", [] { gen_pawn_support(); });
    refresh_cur_pointers();
    if (cur_ply == 0 && cur_movlist().count == 0)
        run("root_full_width", [side] { root_full_width(side); });
    return cur_movlist().count;
}

namespace {

// A bound on the candidates of one side: 40 piece-list slots with at most 20 targets each,
// with and without promotion, and 7 kinds of drop on at most 81 squares.
constexpr int fill_capacity = 40 * 20 * 2 + 7 * 81;

struct fill_move {
    std::uint8_t from;
    std::uint8_t to;
    std::uint8_t priority;
};

// The legal moves in the order they enter the list when it cannot take them all.
enum fill_group { group_capture, group_promotion, group_board, group_drop, group_count };

}  // namespace

int root_full_width(int side) {
    side = side ? sente : gote;
    refresh_cur_pointers();
    // The legality answers come from the rules' own move test, so the fill lists exactly the
    // legal moves: a king step along a checking line, a move that leaves a check standing
    // and a pawn-drop mate are left out even where the adders alone would take them.
    move_walk_facts facts;
    gather_move_walk_facts(side, facts);
    std::array<fill_move, fill_capacity> found[group_count];
    int count[group_count] = {};
    const auto keep = [&](fill_group g, int from, int to, int priority) {
        if (count[g] < fill_capacity)
            found[g][count[g]++] =
                fill_move{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                          static_cast<std::uint8_t>(priority)};
    };
    for (int slot = 1; slot <= 40; ++slot) {
        refresh_cur_pointers();
        const int from = cur_piece_list[slot];
        if (!is_board_square(from) || !is_side_piece(cur_board[from], side)) continue;
        sq_list targets;
        move_targets(from, side, targets);
        for (int i = 0; i < targets.count; ++i) {
            const int to = targets.square[i];
            int codes[2];
            check_target_move(facts, from, to, codes);
            refresh_cur_pointers();
            const bool capture = is_piece(cur_board[to]);
            if (codes[1] == move_legal)
                keep(capture ? group_capture : group_promotion, from, to | promote_flag, 1);
            if (codes[0] == move_legal) keep(capture ? group_capture : group_board, from, to, 0);
        }
    }
    const int index = side_index(side);
    for (int kind = kind_pawn; kind <= kind_rook; ++kind) {
        if (hand_count(index, kind) == 0) continue;
        const int slot = hand_slot(index, kind);
        for (int to = 11; to <= 99; ++to) {
            refresh_cur_pointers();
            if (!is_board_square(to) || cur_board[to] != empty_code) continue;
            if (!can_place_piece(kind, to, side)) continue;
            if (check_drop_move(facts, slot, to) == move_legal) keep(group_drop, slot, to, 0);
        }
    }
    int added = 0;
    movlist_t& list = cur_movlist();
    for (int g = 0; g < group_count; ++g)
        for (int i = 0; i < count[g] && !list.full(); ++i) {
            const int before = list.count;
            movlist_add(found[g][i].from, found[g][i].to, found[g][i].priority);
            added += list.count - before;
        }
    return added;
}

}  // namespace quendo
