#include "eval/pattern_sequences.h"

#include <array>

#include "eval/pattern_recognisers.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {

pattern_record pattern_table[pattern_count + 1];

namespace {

// Drop kinds as the table writes them (from 1..10 is the kind dropped).
constexpr std::uint8_t P = kind_pawn;
constexpr std::uint8_t L = kind_lance;
constexpr std::uint8_t N = kind_knight;
constexpr std::uint8_t S = kind_silver;
constexpr std::uint8_t R = kind_rook;
constexpr std::uint8_t promoting = 0x80;

using variation_t = std::array<pattern_step, pattern_step_count>;

struct builtin_sequence {
    variation_t first{};
    variation_t second{};
};

// The manoeuvres, sente-oriented; steps alternate between the side running the sequence (even
// steps) and its opponent's expected replies (odd steps). Record 9's last step takes the
// square of the side's attacking rook from its recogniser (0 until then); records 9, 10 and
// 16 are rewritten by their recognisers as the comments of those say.
const builtin_sequence builtin[pattern_count + 1] = {
    {},
    // 1: an edge attack on file 9 with three pawn drops and a knight drop.
    {{{{96, 95}, {94, 95}, {P, 92}, {91, 92}, {P, 93}, {92, 93}, {P, 94}, {93, 94}, {N, 86}}}},
    // 2: the shorter edge attack of 1.
    {{{{96, 95}, {94, 95}, {P, 93}, {91, 93}, {P, 94}, {93, 94}, {N, 86}}}},
    // 3: the edge attack on file 1 ending in a rook drop.
    {{{{16, 15}, {14, 15}, {P, 13}, {11, 13}, {P, 14}, {13, 14}, {R, 12}}}},
    // 4: the edge pawn exchange, a lance drop against the gold, a pawn drop on the edge.
    {{{{96, 95}, {94, 95}, {L, 62}, {61, 71}, {P, 92}, {91, 92}}}},
    // 5: the file-1 break with the silver and the lance, then silver and lance drops.
    {{{{16, 15}, {14, 15}, {26, 15}, {11, 15}, {19, 15}, {P, 12}, {28, 18}, {S, 11}, {L, 19}}}},
    // 6: the silver break on file 3.
    {{{{36, 35}, {34, 35}, {26, 35}, {P, 34}, {25, 24}, {23, 24}, {35, 24}}}},
    // 7: the silver break on file 5.
    {{{{56, 55}, {54, 55}, {66, 55}, {P, 54}, {65, 64}, {63, 64}, {55, 64}}}},
    // 8: the pawn sacrifices on 24 and 45 opening the bishop's diagonal.
    {{{{25, 24},
       {23, 24},
       {45, 44},
       {43, 44},
       {P, 45},
       {44, 45},
       {37, 45},
       {42, 45},
       {88, 33 | promoting},
       {21, 33},
       {28, 24}}}},
    // 9: pawn drops on file 1 and a silver (or bishop) drop against the knight.
    {{{{P, 12},
       {11, 12},
       {P, 13},
       {12, 13},
       {S, 12},
       {32, 22},
       {12, 21 | promoting},
       {22, 21},
       {0, 23 | promoting}}}},
    // 10: the file-1 break of 5 without the drops.
    {{{{16, 15}, {14, 15}, {26, 15}, {11, 15}, {19, 15}, {P, 12}, {28, 18}}}},
    // 11: the pawn exchange on 34 against silver and bishop.
    {{{{35, 34}, {43, 34}, {28, 38}}}},
    // 12: the edge exchange on file 1 and a rook drop.
    {{{{16, 15}, {14, 15}, {19, 15}, {11, 15}, {R, 12}}}},
    // 13: the silver exchange on 35 and the silver drop on 32.
    {{{{46, 35}, {24, 35}, {68, 35}, {23, 24}, {P, 33}, {32, 23}, {S, 32}}}},
    // 14: as 13 with the gote silver coming from 34.
    {{{{46, 35}, {34, 35}, {68, 35}, {23, 24}, {P, 33}, {32, 23}, {S, 32}}}},
    // 15: the edge pawn drop and a rook drop behind it.
    {{{{P, 92}, {91, 92}, {R, 91}}}},
    // 16: the back-rank break against the gold on 71 (the second variation: the king steps
    // back to 82 in place of 81).
    {{{{41, 71}, {82, 71}, {62, 61 | promoting}, {71, 81}, {44, 71 | promoting}}},
     {{{41, 71}, {82, 71}, {62, 61 | promoting}, {71, 82}, {44, 71 | promoting}}}},
    // 17: the knight jump after the pawn exchange on 45.
    {{{{46, 45}, {44, 45}, {37, 45}}}},
    // 18: the pawn push on 35 (the second variation: gote takes it).
    {{{{36, 35}, {33, 44}}}, {{{36, 35}, {34, 35}, {37, 45}}}},
    // 19: the promoting jump onto 13 on the edge.
    {{{{25, 13 | promoting}, {24, 13}, {15, 14}}}},
    // 20: pawn drops on the edge and a knight drop.
    {{{{P, 93}, {91, 93}, {P, 94}, {93, 94}, {N, 86}}}},
    // 21: one pawn drop and a knight drop.
    {{{{P, 93}, {91, 93}, {N, 86}}}},
};

constexpr int deactivated = 0;

bool step_empty(const pattern_step& s) {
    return s.from == 0 && s.to == 0;
}

// A step as the side sees it: squares mirrored for gote, promotion kept; the drop kind stays.
pattern_step oriented(pattern_step s, bool sente_view) {
    if (sente_view) return s;
    pattern_step out = s;
    if (s.from > 10) out.from = static_cast<std::uint8_t>(110 - s.from);
    out.to = static_cast<std::uint8_t>((110 - target_of(s.to)) | (s.to & promoting));
    return out;
}

// The hand slot of cur_ply holding a piece of the kind for the side, 0 when it holds none.
int hand_slot_of(int side, int kind) {
    if (kind < kind_pawn || kind > kind_rook) return 0;
    const int code = make_piece(side ? sente : gote, kind);
    for (int s = first_hand_slot; s < hand_end[cur_ply] && s < hand_slot_limit; ++s)
        if (cur_board[s] == code) return s;
    return 0;
}

// The search-line move made at ply p matches the oriented step: a drop step any drop of that
// kind onto its square, a board step the same from and to.
bool line_matches_step(int p, pattern_step s) {
    const search_line_entry& e = move_at(p);
    if (s.from <= 10) {
        return is_drop_from(e.from) && unpromoted_kind(e.piece) == s.from && e.to == s.to;
    }
    return e.from == s.from && e.to == s.to;
}

// The search line from the start ply up to cur_ply - 1 follows the variation.
bool line_follows(const pattern_step* variation, int start_ply, bool sente_view) {
    for (int p = start_ply; p < cur_ply; ++p) {
        const pattern_step s = variation[p - start_ply];
        if (step_empty(s) || !line_matches_step(p, oriented(s, sente_view))) return false;
    }
    return true;
}

// Adds the step for the side to move (the drop from its hand slot of the kind) when the move
// is legal there.
void propose_step(pattern_step s, int side, int tag) {
    int from = s.from;
    if (from <= 10) {
        from = hand_slot_of(side, from);
        if (!from) return;
    }
    if (check_move(from, s.to, side) != move_legal) return;
    movlist_add_tagged(from, s.to, 50, tag);
}

void deactivate(pattern_record& r, int index) {
    r.active[index] = deactivated;
}

// Step 1 of the sequence step: follows the side's own active sequence. Returns true when the
// record must be recognised afresh.
bool follow_own(pattern_record& r, int side) {
    const int si = side_index(side);
    const int n = cur_ply;
    if (r.start_ply[si] >= n || cur_move_no != r.start_move[si]) {
        deactivate(r, si);
        return true;
    }
    const int index = n - r.start_ply[si];
    if (index >= pattern_step_count) return false;
    const bool sente_view = side != 0;
    for (const auto& variation : r.variation) {
        if (!line_follows(variation, r.start_ply[si], sente_view)) continue;
        // The first variation the line follows decides, even when it has ended here.
        if (!step_empty(variation[index]))
            propose_step(oriented(variation[index], sente_view), side, tag_pattern_step);
        return false;
    }
    if (n == 2 && r.start_ply[si] == 0) {
        deactivate(r, si);
        return true;
    }
    return false;
}

// Step 3: the opponent's active sequence, answered with its expected reply.
void answer_opponent(const pattern_record& r, int side) {
    const int oi = side_index(side) ^ 1;
    if (!r.active[oi] || r.start_ply[oi] >= cur_ply || cur_move_no != r.start_move[oi]) return;
    const int index = cur_ply - r.start_ply[oi];
    if (index >= pattern_step_count || step_empty(r.variation[0][index])) return;
    const bool sente_view = oi != 0;
    if (!line_follows(r.variation[0], r.start_ply[oi], sente_view)) return;
    propose_step(oriented(r.variation[0][index], sente_view), side, tag_pattern_step);
}

}  // namespace

void pattern_table_reset() {
    for (int i = 0; i <= pattern_count; ++i) {
        pattern_record& r = pattern_table[i];
        r = pattern_record{};
        for (int k = 0; k < pattern_step_count; ++k) {
            r.variation[0][k] = builtin[i].first[k];
            r.variation[1][k] = builtin[i].second[k];
        }
    }
}

// The table holds the built-in steps from the start.
namespace {
[[maybe_unused]] const bool table_ready = (pattern_table_reset(), true);
}

int pattern_sequence_moves(int side) {
    side = side ? sente : gote;
    const int si = side_index(side);
    const bool sente_view = side != 0;
    pattern_side_scope scope(side);
    for (int i = 1; i <= pattern_count; ++i) {
        pattern_record& r = pattern_table[i];
        bool recognise = true;
        if (r.active[si]) recognise = follow_own(r, side);
        if (recognise && pattern_recognise(i)) {
            pattern_activate(i, side);
            propose_step(oriented(r.variation[0][0], sente_view), side, tag_pattern_first + i);
        }
        answer_opponent(r, side);
    }
    return 0;
}

void pattern_activate(int number, int side) {
    if (number < 1 || number > pattern_count) return;
    const int si = side_index(side);
    pattern_record& r = pattern_table[number];
    r.active[si] = 1;
    r.start_move[si] = cur_move_no;
    r.start_ply[si] = cur_ply;
}

int pattern_in_progress(int side) {
    const int si = side_index(side);
    for (int i = 1; i <= pattern_count; ++i) {
        const pattern_record& r = pattern_table[i];
        if (!r.active[si] || r.start_ply[si] >= cur_ply || r.start_move[si] != cur_move_no)
            continue;
        const int index = cur_ply - r.start_ply[si];
        if (index >= pattern_step_count) continue;
        if (!step_empty(r.variation[0][index]) || !step_empty(r.variation[1][index])) return 1;
    }
    return 0;
}

bool pattern_recognise(int number) {
    switch (number) {
        case 1:
            return pattern_recognise_1();
        case 2:
            return pattern_recognise_2();
        case 3:
            return pattern_recognise_3();
        case 4:
            return pattern_recognise_4();
        case 5:
            return pattern_recognise_5();
        case 6:
            return pattern_recognise_6();
        case 7:
            return pattern_recognise_7();
        case 8:
            return pattern_recognise_8();
        case 9:
            return pattern_recognise_9();
        case 10:
            return pattern_recognise_10();
        case 11:
            return pattern_recognise_11();
        case 12:
            return pattern_recognise_12();
        case 13:
            return pattern_recognise_13();
        case 14:
            return pattern_recognise_14();
        case 15:
            return pattern_recognise_15();
        case 16:
            return pattern_recognise_16();
        case 17:
            return pattern_recognise_17();
        case 18:
            return pattern_recognise_18();
        case 19:
            return pattern_recognise_19();
        case 20:
        case 21:
            return pattern_recognise_20_21();
        default:
            return false;
    }
}

}  // namespace quendo
