// Attacking potential, big-piece ownership, bishop and rook activity and rook placement.
#include "eval/eval_activity.h"

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {

int hand_attack_count[2] = {};
int rook_behind_pawn = 0;

namespace {

// The piece code of a piece-list slot of cur_ply (board or hand), 0 when it is in the box.
int slot_code(int slot) {
    // A list entry is either a board square or a hand slot, and cur_board is indexed by both, so
    // one read serves pieces on the board and in hand. Other values are rejected before the read.
    const int index = cur_piece_list[slot];
    if (!is_board_square(index) && !is_hand_slot(index)) return 0;
    const int code = cur_board[index];
    return is_piece(code) ? code : 0;
}

// Ranks 7-9 are sente's camp, 1-3 gote's.
bool in_camp(int side, int square) {
    const int r = rank_of(square);
    return side ? r >= 7 : r <= 3;
}

// The square of the side's king, 0 when it is not on the board.
int king_square(int side) {
    const int sq = cur_piece_list[king_slot(side)];
    return is_board_square(sq) ? sq : 0;
}

bool king_in_own_camp(int side) {
    const int sq = king_square(side);
    return sq != 0 && in_camp(side, sq);
}

// Opening classes that favour a rook on its starting file.
bool static_rook_senkei() {
    return current_senkei == senkei_static_open || current_senkei == senkei_yagura ||
           current_senkei == senkei_yagura_bishop_in_hand || current_senkei == senkei_bishop_home;
}

// Classes at or past senkei_code_count count as belonging to neither side, which also keeps the
// table read within its bounds.
int senkei_side() {
    return current_senkei < senkei_code_count ? senkei_side_class[current_senkei] : 0;
}

// True when the node was reached by two null moves in a row.
bool after_two_null_moves() {
    // A zero destination marks a null move. The ply test comes first, so the two earlier moves are
    // looked up only when enough plies lie behind the node.
    return cur_ply > 2 && opponent_last_move(cur_ply).to == 0 &&
           side_previous_move(cur_ply).to == 0;
}

int non_pawn_in_hand(int index) {
    return hand_total(index) - hand_count(index, kind_pawn);
}

bool is_big_code(int code) {
    const int k = code & 0x0F;
    return k == kind_bishop || k == kind_rook || k == kind_horse || k == kind_dragon;
}

// 0..3 for both sides: the penalty tables of low mobility.
constexpr int bishop_penalty_late[4] = {20, 15, 10, 5};
constexpr int bishop_penalty_early[4] = {8, 6, 4, 0};
constexpr int rook_penalty[4] = {24, 16, 10, 4};

// The activity of the bishop or rook on the board square sq, for its owner; the side is the
// evaluated side (the opening-class exemption of the bishop penalty is its own).
int big_piece_score(int sq, int side) {
    const int code = cur_board[sq];
    const int owner = owner_of(code);
    const int enemy = opponent_of(owner);
    const int own_index = side_index(owner);
    const int enemy_index = side_index(enemy);
    const bool rook = unpromoted_kind(code) == kind_rook;
    const bool early = node_phase <= 1;

    // rook_placement has to run before the penalty below, because it sets rook_behind_pawn for
    // this very rook. A bishop skips it and never reads the flag.
    int score = rook ? rook_placement(sq, owner) : 0;
    sq_list targets;
    move_targets(sq, owner, targets);
    int m = targets.count;
    const attack_table& free = attack_map.free;
    for (int i = 0; i < targets.count; ++i) {
        const int t = targets.square[i];
        const int victim = cur_board[t];
        if (!is_enemy_piece(victim, owner)) continue;
        const int own_count = free.count(t, own_index);
        const int enemy_count = free.count(t, enemy_index);
        if ((victim & 0x0F) == kind_pawn && enemy_count < 2) {
            if (!in_camp(enemy, sq) && promotion_status_at(sq, t) != 0) score += 5;
            continue;
        }
        // The cap at 15 keeps one valuable target from swamping the mobility points. With v at 15,
        // a late bishop gets 15, or 7 when the enemy outnumbers the attack; an early one gets 7 or
        // 3. A rook gets 15, or 22 late when it is not outnumbered.
        const int v = base_value[victim & 0x0F] < 15 ? base_value[victim & 0x0F] : 15;
        if (!rook) {
            if (!early)
                score += enemy_count <= own_count ? v : v / 2;
            else
                score += own_count < enemy_count ? v / 4 : v / 2;
        } else {
            score += early || own_count < enemy_count ? v : 3 * v / 2;
        }
    }
    // Mobility starts as the number of target squares and loses those the enemy controls. A square
    // holding a big piece still counts, as does one the enemy does not attack.
    for (int i = 0; i < targets.count; ++i) {
        const int t = targets.square[i];
        if (is_big_code(cur_board[t]) || free.count(t, enemy_index) == 0) continue;
        const int first = free.first(t, enemy_index);
        // When the enemy's first attacker is itself a bishop or rook, promoted or not, the square
        // survives if the owner attacks it at least twice. With any other first attacker it is
        // lost.
        if (!is_big_code(cur_board[first]) || free.count(t, own_index) < 2) --m;
    }
    score += m;

    int penalty = 0;
    if (!rook) {
        // Each target takes away at most one point, so m never falls below 0 and is a valid index
        // into the four-entry tables here.
        if (m < 4) {
            if (!early) {
                penalty = bishop_penalty_late[m];
            } else {
                // Class side 1 goes with sente and 2 with gote. The exemption reaches only the
                // evaluated side's own bishop, so the same position can score differently when
                // seen from the other side.
                const bool exempt = owner == side && ((senkei_side() == 1 && side == sente) ||
                                                      (senkei_side() == 2 && side == gote));
                penalty = exempt ? 0 : bishop_penalty_early[m];
            }
            // A late bishop with one free square inside the enemy camp pays 15 + 4 = 19, while a
            // horse with the same mobility pays 15 / 2 = 7.
            if (!is_promoted(code) && m < 2 && in_camp(enemy, sq)) penalty += 4;
            if (is_promoted(code)) penalty /= 2;
        }
    } else if (m < 4) {
        penalty = rook_penalty[m];
        // The factors multiply: an early rook with no free square behind its own pawn costs 24 * 4
        // = 96, and 192 when teai is at least teai_two_pieces.
        if (rook_behind_pawn) penalty *= early ? 4 : 2;
        if (teai >= teai_two_pieces) penalty *= 2;
    }
    return score - penalty;
}

// Twice the base value of every piece pinned to the king of the side index.
int pinned_cost(int index) {
    int sum = 0;
    const pin_list_t& pins = pin_list[index];
    for (int i = 0; i < pins.count && i < 7; ++i) {
        const int sq = pins.entry[i].square;
        if (is_board_square(sq) && is_piece(cur_board[sq]))
            sum += 2 * base_value[cur_board[sq] & 0x0F];
    }
    return sum;
}

}  // namespace

int rook_placement(int sq, int c) {
    refresh_cur_pointers();
    // Cleared ahead of every early return, so a flag left by the previously scored rook cannot
    // raise the penalty of this one.
    rook_behind_pawn = 0;
    if (!is_board_square(sq)) return 0;
    const int enemy = opponent_of(c);
    if (in_camp(enemy, sq)) {
        // A rook in the enemy camp is worth something only while the enemy king is still there
        // too. The top score is 25 + 20 = 45, in phases 0 and 1 with a class that favours the
        // static rook.
        if (!king_in_own_camp(enemy)) return 0;
        if (node_phase == 3) return 15;
        return (static_rook_senkei() ? 25 : 15) + (node_phase <= 1 ? 20 : 0);
    }
    if (node_phase == 3) return 0;

    // Toward the own back rank: rank 1 for gote, rank 9 for sente.
    const int back_step = c ? 1 : -1;
    const int own_pawn = make_piece(c, kind_pawn);
    const int own_lance = make_piece(c, kind_lance);
    int result = 0;
    int s = sq + back_step;
    while (is_board_square(s) && cur_board[s] == empty_code) s += back_step;
    if (is_board_square(s)) {
        if (cur_board[s] == own_pawn) {
            rook_behind_pawn = 1;
            return static_rook_senkei() ? -25 : -10;
        }
        // Unlike the pawn, a lance does not end the scoring: the -10 is carried on and the
        // open-file points below can outweigh it.
        if (cur_board[s] == own_lance) result = -10;
    }

    const int file = file_of(sq);
    const int enemy_pawn = make_piece(enemy, kind_pawn);
    bool enemy_pawn_on_file = false;
    // The whole file is scanned even after an enemy pawn turns up, since an own pawn further along
    // still cancels the open-file points.
    for (int r = 1; r <= 9; ++r) {
        const int code = cur_board[make_square(file, r)];
        if (code == own_pawn) return result;
        if (code == enemy_pawn) enemy_pawn_on_file = true;
    }
    // With game_stage 0 and a class that belongs to a side, an open file gives 10 + 8 = 18, or 21
    // when the enemy has no pawn on it either.
    result += game_stage == 0 ? 10 : 5;
    result += senkei_side() != 0 ? 8 : 5;
    if (enemy_pawn_on_file) return result;
    return result + 3;
}

// Bishops and rooks count twice, once among the non-pawns and once by themselves. A hand of a
// rook, a gold and two pawns with an attack force of 1 gives 2 + 1 + 1 = 4. eval_attack_force must
// already hold this node's values.
void count_hand_attacks() {
    for (int index = 0; index < 2; ++index)
        hand_attack_count[index] = non_pawn_in_hand(index) + eval_attack_force[index] +
                                   hand_count(index, kind_bishop) + hand_count(index, kind_rook);
}

int big_piece_ownership(int side, int M) {
    refresh_cur_pointers();
    if (teai != teai_even && teai != teai_lance) return 0;
    count_hand_attacks();
    // Everything down to the return is reckoned for sente, and the sign is turned once at the end
    // for gote.
    const int m = side ? M : -M;  // sente's point of view
    const int ag = hand_attack_count[0];
    const int as = hand_attack_count[1];
    const int ag_class = ag == 0 ? 0 : ag <= 2 ? 1 : 2;

    // The hand comparison comes first, and the phase 3 material points apply only when none of its
    // patterns match. Counts of 0 for sente and 3 for gote give -30; 2 against 3 gives -15.
    int score = 0;
    if (as == 0 && ag_class == 2)
        score = -30;
    else if (as >= 1 && as <= 2 && ag_class == 2)
        score = -15;
    else if (as >= 3 && ag_class == 0)
        score = 30;
    else if (as >= 3 && ag_class == 1)
        score = 15;
    else if (node_phase == 3) {
        // The two tests mirror each other in whole numbers: a lead of 200 or more counts while the
        // side behind has an attack count of at most 4.
        if (m >= 200 && ag <= 4)
            score = 100;
        else if (m < -199 && as < 5)
            score = -100;
    }

    const int sk = king_square(sente);
    const int gk = king_square(gote);
    // Sente's king has left its camp toward the side away from gote's corner king, and the
    // reverse.
    const bool sente_hunts = sk != 0 && rank_of(sk) < 7 &&
                             ((gk == 11 && file_of(sk) >= 4) || (gk == 91 && file_of(sk) <= 6));
    const bool gote_hunts = gk != 0 && rank_of(gk) > 3 &&
                            ((sk == 19 && file_of(gk) >= 4) || (sk == 99 && file_of(gk) <= 6));
    // Sente's count alone decides: 3 or 4 can earn sente points, 0 or 1 can earn them for gote,
    // and an even split adds nothing.
    switch (count_big_pieces(sente)) {
        case 4:
            // Owning all four big pieces pays less as gote's attack count grows. At m = 500 a
            // count of 2 gives 1300 and a count of 3 gives 200; from 4 on only the king hunt can
            // add points.
            if (ag < 3)
                score += m >= 500 ? 1300 : 300;
            else if (ag == 3)
                score += 200;
            if (sente_hunts) score += 100;
            break;
        case 3:
            if (sente_hunts) score += 50;
            break;
        case 0:
            if (as < 3)
                score -= m < -499 ? 1300 : 300;
            else if (as == 3)
                score -= 200;
            if (gote_hunts) score -= 100;
            break;
        case 1:
            if (gote_hunts) score -= 50;
            break;
        default:
            break;
    }
    return side ? score : -score;
}

int attack_potential(int side, int M) {
    refresh_cur_pointers();
    if (after_two_null_moves()) return 0;
    const int own = side_index(side);
    const int other = side_index(opponent_of(side));

    int score = 0;
    if (node_phase == 0) {
        score = 2;
    } else if (node_phase == 1) {
        score = 5;
    } else {
        score = non_pawn_in_hand(own) > 0 ? 10 : 5;
        // Phase 3 doubles only the hand points: a non-pawn in hand with three golds and silvers
        // gives (10 + 5) * 2 = 30. The ownership score is added after the doubling and so keeps
        // its own scale.
        if (node_phase == 3) {
            if (hand_count(own, kind_silver) + hand_count(own, kind_gold) > 2) score += 5;
            score *= 2;
        }
        score += big_piece_ownership(side, M);
    }

    const bool rook_in_hand = hand_count(own, kind_rook) > 0;
    const bool bishop_in_hand = hand_count(own, kind_bishop) > 0;
    if (rook_in_hand)
        score += 10;
    else if (bishop_in_hand)
        score += hand_count(other, kind_bishop) == 0 ? 5 : 2;
    // A side at least 300 behind gets extra credit for a big piece in hand.
    if ((rook_in_hand || bishop_in_hand) && M < -299) score += 10;

    if (teai == teai_even || teai == teai_lance) {
        if (M >= 300) {
            if (hand_count(other, kind_rook) + hand_count(other, kind_bishop) > 0) score -= 10;
            // A material lead is worth more when the opponent has little to attack with. Bishops
            // and rooks count once here, unlike in hand_attack_count. With M = 800, a count of 1
            // adds 200, a count of 2 adds 100 and a higher one nothing.
            const int e = non_pawn_in_hand(other) + eval_attack_force[other];
            if (M < 700)
                score += e < 2 ? 100 : e == 2 ? 50 : 0;
            else
                score += e < 2 ? 200 : e == 2 ? 100 : 0;
        } else if (M <= -300) {
            // The mirror case: a side that is behind loses points when its own attacking means are
            // few.
            const int f = non_pawn_in_hand(own) + eval_attack_force[own];
            if (M <= -700)
                score -= f < 2 ? 200 : f == 2 ? 100 : 0;
            else
                score -= f < 2 ? 100 : f == 2 ? 50 : 0;
        }
    }
    return score;
}

int big_piece_activity(int side) {
    refresh_cur_pointers();
    int sum[2] = {};
    // These four slots are the bishops and rooks, and a piece keeps its slot when it changes
    // owner, so the owner is read from the piece code. One in hand has no mobility to measure and
    // scores a flat 20.
    for (int slot = 35; slot <= 38; ++slot) {
        const int code = slot_code(slot);
        if (!code) continue;
        const int index = side_index(owner_of(code));
        const int where = cur_piece_list[slot];
        if (is_hand_slot(where))
            sum[index] += 20;
        else
            sum[index] += big_piece_score(where, side);
    }
    const int own = side_index(side);
    const int other = side_index(opponent_of(side));
    return sum[own] - sum[other] - pinned_cost(own) + pinned_cost(other);
}

}  // namespace quendo
