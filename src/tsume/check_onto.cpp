// Checks that land on one given square, for the interposition tests of the mate searches.
#include <cstdlib>

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "tsume/check_gen.h"

namespace quendo {

namespace {

// Away from the king these kinds cannot check from S, and promoting does not help, since their
// promoted forms also reach one square only. Knight and lance are left out because they can check
// from farther off.
bool one_step_kind(int code) {
    const int k = code & 15;
    return k == kind_pawn || k == kind_silver || k == kind_gold || k == kind_king ||
           (k >= kind_tokin && k <= kind_promoted_silver);
}

bool on_king_file_or_rank(int S, int K) {
    return S / 10 == K / 10 || S % 10 == K % 10;
}

// Squares are file * 10 + rank, so a diagonal steps by 9 or 11: 55 to 77 is 11 and 55 to 73 is 9.
bool on_king_diagonal(int S, int K) {
    const int st = std::abs(step_between(S, K));
    return st == 9 || st == 11;
}

// Whether the piece on `from` (side `side`) may stand as a candidate for a check onto S.
bool may_reach(int from, int S, bool near_king) {
    const int code = cur_board[from];
    const int k = code & 15;
    const int df = std::abs(from / 10 - S / 10), dr = std::abs(from % 10 - S % 10);
    if (!near_king && one_step_kind(code)) return false;
    // A coarse filter on file and rank distance that ignores direction and blockers; piece_attacks
    // settles those in the caller.
    if (k == kind_pawn) return df == 0 && dr <= 1;
    if (k == kind_lance) return df == 0;
    if (k == kind_knight) return df == 1;
    if (k == kind_bishop || k == kind_rook || k == kind_horse || k == kind_dragon) return true;
    return df <= 1 && dr <= 1;
}

}  // namespace

// The target must match with its promotion bit, so the plain and promoted forms of one move need a
// call each. A slider on 57 gives tag 57 + 128 = 185.
bool movlist_mark_double(int from, int to, int slider) {
    movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == from && list.entry[i].to == to) {
            list.entry[i].tag = static_cast<std::uint8_t>(slider | 0x80);
            return true;
        }
    return false;
}

void oute_to_square(int S, int side) {
    refresh_cur_pointers();
    build_pin_lists();
    const int K = cur_piece_list[opponent_king_slot(side)];
    if (!is_board_square(K) || !is_board_square(S)) return;
    // An own piece on S rules out every move there, while a defender's piece stays allowed and
    // makes the move a capture.
    if (is_piece(cur_board[S]) && owner_of(cur_board[S]) == side) return;
    const bool near_king = distance_table[S][K] <= 1;
    const pin_list_t& own_pins = pin_list[side_index(side)];
    const std::uint8_t king_code = cur_board[K];
    for (int slot = near_king ? 1 : 19; slot <= 38; ++slot) {
        const int from = cur_piece_list[slot];
        if (!is_board_square(from) || from == S) continue;
        const int code = cur_board[from];
        if (owner_of(code) != side || !may_reach(from, S, near_king)) continue;
        // The king is lifted: a ray onto S may pass through its square.
        cur_board[K] = empty_code;
        // The result is kept so that the king's code is back on the board before any path leaves
        // this iteration.
        const bool reaches = piece_attacks(from, S) != 0;
        cur_board[K] = king_code;
        if (!reaches) continue;
        if (pinned_off_line(own_pins, from, S)) continue;
        const int k = code & 15;
        const int status = promotion_status_nodrop(from, S, code);
        // Without promotion only the plain form can check, so geometry alone rejects some pieces
        // before the ray scan. Where promotion is possible the test would be wrong: a pawn
        // promoted beside the king checks along the rank, off the king's file.
        if (status == promo_never) {
            bool plain_ok = true;
            if (k == kind_pawn || k == kind_lance) plain_ok = S / 10 == K / 10;
            if (k == kind_rook) plain_ok = on_king_file_or_rank(S, K);
            if (k == kind_bishop) plain_ok = on_king_diagonal(S, K);
            if (!plain_ok) continue;
        }
        int base = -1;
        // Worked out at most once per piece and only if a check is found; -1 means not yet
        // computed. A slider going from 55 to 53 against a king on 51 keeps its step and gets 250;
        // otherwise it is the captured piece's value plus 50, or just 50 on an empty square.
        const auto priority = [&] {
            if (base < 0)
                base = step_between(from, S) == step_between(S, K)
                           ? 250
                           : (cur_board[S] ? piece_values.value[cur_board[S] & 15] : 0) + 50;
            return base;
        };
        // The piece leaves its square, so it cannot block its own line to the king.
        cur_board[from] = empty_code;
        // Both forms are tested apart, so one move can be listed twice, once or not at all.
        const bool promoted_checks =
            status != promo_never && piece_code_attacks(promote_code(code), S, K);
        const bool plain_checks = status != promo_must && piece_code_attacks(code, S, K);
        // The square must be refilled before the next slot, whose rays may cross it.
        cur_board[from] = static_cast<std::uint8_t>(code);
        if (promoted_checks)
            movlist_add_tagged(from, S | promote_flag,
                               priority() + piece_values.promo_gain[code & 15], 0);
        if (plain_checks) movlist_add_tagged(from, S, priority(), 0);
    }
    // Discovered checks onto S are marked when the direct pass already listed the move.
    for (int slot = 19; slot <= 38; ++slot) {
        // The slots left are read as three groups: 19 to 22 for lances, 35 and 36 for diagonal
        // sliders, 37 and 38 for sliders along ranks and files.
        if (slot >= 23 && slot <= 34) continue;
        const int sl = cur_piece_list[slot];
        if (!is_board_square(sl)) continue;
        const int scode = cur_board[sl];
        if (owner_of(scode) != side) continue;
        const int sk = scode & 15;
        const int st = step_between(sl, K);
        if (slot <= 22) {
            // The kind is tested because a promoted lance has lost its ray, and the step's sign
            // because a lance only attacks forward.
            if (sk != kind_lance || st != (side ? -1 : 1)) continue;
        } else if (slot <= 36) {
            if (std::abs(st) != 9 && std::abs(st) != 11) continue;
        } else if (std::abs(st) != 1 && std::abs(st) != 10) {
            continue;
        }
        // The walk starts next to the slider and stops at the first piece, which must be the
        // side's own to uncover anything.
        int blocker = sl + st;
        while (blocker != K && cur_board[blocker] == empty_code) blocker += st;
        if (blocker == K || owner_of(cur_board[blocker]) != side || !is_piece(cur_board[blocker]))
            continue;
        int s = blocker + st;
        while (s != K && cur_board[s] == empty_code) s += st;
        // A second piece before the king keeps the line shut even after the blocker leaves.
        if (s != K) continue;
        const int mv = step_between(blocker, S);
        // Moving along the line uncovers nothing: with a rook on 57, a blocker on 55 and the king
        // on 51, going to 53 still blocks.
        if (mv == st || mv == -st) continue;
        if (is_king(cur_board[blocker]) && is_attacked(S, opponent_of(side))) continue;
        movlist_mark_double(blocker, S, sl);
        movlist_mark_double(blocker, S | promote_flag, sl);
    }
}

}  // namespace quendo
