#include "search/opening_first_move.h"

#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "search/node_state.h"

namespace quendo {

int opening_pattern_by_ply[ply_count];

// Squares are sente's; the even slot of each pair is read mirrored. Row 35-36 of setup 0 is
// empty: both bishops have been exchanged into the hands.
const opening_setup_t opening_setups[opening_setup_count] = {
    {{
         {17, 16},
         {97, 96},
         {27, 26, 25},
         {87},
         {37, 36},
         {76},
         {47, 46},
         {67, 66},
         {57},
         {19},
         {99},
         {29, 37},
         {89},
         {39, 38, 48, 47, 56},
         {79, 88, 68, 78, 77},
         {49, 58},
         {69, 88, 78},
         {},
         {28},
         {59, 68, 69, 79, 88},
     },
     false},
    {{
         {17, 16},     {97},     {27, 26, 25}, {87},         {37, 36},
         {76},         {47},     {67, 66},     {57, 56},     {19},
         {99},         {29},     {89},         {39, 38, 48}, {79, 88, 68, 78, 77},
         {49, 58, 67}, {69, 78}, {88, 79},     {28},         {59, 68, 69, 79, 88},
     },
     true},
};

namespace {

int piece_at(int square) {
    return cur_board[square];
}
bool holds(int square, int side, int kind) {
    return piece_at(square) == make_piece(side, kind);
}

// The piece of the slot stands where the row allows: on one of its squares (mirrored for
// gote's slot) and owned by the side that held the slot at the start, or in hand when the row
// is empty.
bool slot_matches(int slot, const std::uint8_t* row, bool mirrored) {
    const int where = cur_piece_list[slot];
    if (row[0] == 0) return is_hand_slot(where);
    if (!is_board_square(where)) return false;
    const int side = mirrored ? gote : sente;
    if (owner_of(piece_at(where)) != side) return false;
    for (int i = 0; i < opening_setup_width && row[i] != 0; ++i)
        if (where == (mirrored ? mirror_square(row[i]) : row[i])) return true;
    return false;
}

bool setup_matches(const opening_setup_t& setup) {
    if (setup.rooks_home && !(holds(28, sente, kind_rook) && holds(82, gote, kind_rook)))
        return false;
    for (int pair = 0; pair < opening_setup_rows; ++pair) {
        const std::uint8_t* row = setup.row[pair];
        if (!slot_matches(2 * pair + 1, row, false) || !slot_matches(2 * pair + 2, row, true))
            return false;
    }
    return true;
}

int set_fixed_move(int from, int to) {
    cur_move.from = static_cast<std::uint8_t>(from);
    cur_move.to = static_cast<std::uint8_t>(to);
    return 1;
}

// The side's pawn on `from` pushes one square when the destination holds none of its own
// pieces (the push is then a legal pawn step).
bool pawn_can_push(int side, int from, int to) {
    return holds(from, side, kind_pawn) &&
           !(is_piece(piece_at(to)) && owner_of(piece_at(to)) == side);
}

// The first answer of the game: the second player's pawn opening its bishop's diagonal
// (gote's 33-34 in an even game, sente's 77-76 against a handicap). -1 when it does not apply.
int first_answer(int side) {
    if (teai == teai_even) {
        if (side == gote && holds(33, gote, kind_pawn) && piece_at(34) == empty_code)
            return set_fixed_move(33, 34);
    } else if (side == sente && holds(77, sente, kind_pawn) && piece_at(76) == empty_code) {
        return set_fixed_move(77, 76);
    }
    return -1;
}

// Against a pawn on the bishop's head (gote's pawn on 85, sente's on 25): a silver to the
// square in front of the bishop's diagonal, from the first of the listed squares holding one.
int silver_defence(int side) {
    const bool own_sente = side == sente;
    const int pawn_square = own_sente ? 85 : 25;
    const int target = own_sente ? 77 : 33;
    const int enemy = opponent_of(side);
    if (!holds(pawn_square, enemy, kind_pawn) || piece_at(target) != empty_code) return -1;
    const int sources[3] = {68, 88, 78};
    for (int source : sources) {
        const int from = own_sente ? source : mirror_square(source);
        if (holds(from, side, kind_silver)) return set_fixed_move(from, target);
    }
    return -1;
}

// The edge pawn push answering the enemy's edge pawn already on its fourth rank.
int edge_pawn_push(int side) {
    struct push {
        int from, to, enemy_pawn;
    };
    const push sente_pushes[2] = {{97, 96, 94}, {17, 16, 14}};
    const push gote_pushes[2] = {{13, 14, 16}, {93, 94, 96}};
    const push* pushes = side == sente ? sente_pushes : gote_pushes;
    for (int i = 0; i < 2; ++i) {
        const push& p = pushes[i];
        if (pawn_can_push(side, p.from, p.to) && holds(p.enemy_pawn, opponent_of(side), kind_pawn))
            return set_fixed_move(p.from, p.to);
    }
    return 0;
}

}  // namespace

int opening_pattern_match() {
    refresh_cur_pointers();
    if (teai != teai_even) return -1;
    for (int s = 0; s < opening_setup_count; ++s)
        if (setup_matches(opening_setups[s])) return s;
    return -1;
}

void opening_pattern_reset() {
    fixed_opening_style = -1;
}

int opening_first_move(int side) {
    refresh_cur_pointers();
    if (cur_ply < 0 || cur_ply >= ply_count) return -1;
    // Every way out below that does not reach the match leaves this ply without a pattern, so
    // a child ply never reads a pattern left by an earlier node.
    opening_pattern_by_ply[cur_ply] = -1;
    const int n = cur_move_no;
    if (n == 1 && custom_start_flag == 0) {
        if (first_answer(side) == 1) return 1;
        if (teai != teai_even) return -1;
    }
    if (teai != teai_even || cur_ply > 2 || n > 40) return -1;
    if (cur_ply > 0 && opening_pattern_by_ply[cur_ply - 1] < 0) return -1;

    const int pattern = opening_pattern_match();
    fixed_opening_style = pattern;
    opening_pattern_by_ply[cur_ply] = pattern;
    if (pattern < 0) return -1;

    if (silver_defence(side) == 1) return 1;
    if (pattern == 1) return 0;
    if (holds(79, sente, kind_silver) || holds(31, gote, kind_silver) || cur_ply == 1) return 0;
    return edge_pawn_push(side);
}

}  // namespace quendo
