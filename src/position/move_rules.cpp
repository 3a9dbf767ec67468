#include "position/move_rules.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/legal_moves.h"
#include "position/position_stack.h"
#include "position/step_table.h"

namespace quendo {

namespace {

int last_rank(int side) {
    return side ? 1 : 9;
}

// The square of the side's king, or 0 when it is not on the board.
int king_square_in(const rules_position& pos, int side) {
    const int k = pos.list[king_slot(side)];
    return is_board_square(k) && pos.board[k] == make_piece(side, kind_king) ? k : 0;
}

bool own_king_attacked(const rules_position& pos, int king, int side) {
    const int other = opponent_of(side);
    if (!pos.list_king_attackers) return is_attacked_on(pos.board, king, other);
    sq_list found;
    return attackers_of_on(pos.board, pos.list, king, other, 1, found) > 0;
}

}  // namespace

int promotion_status(int from, int to, int piece) {
    if (is_drop_from(from) || promotes(to)) return promo_never;
    return promotion_status_nodrop(from, to, piece);
}

int promotion_status_side(int from, int to, int side) {
    refresh_cur_pointers();
    if (from < 0 || from > 99) return promo_never;
    return promotion_status(from, to, (cur_board[from] & 0x0F) | (side ? sente : gote));
}

int promotion_status_at(int from, int to) {
    refresh_cur_pointers();
    if (from < 0 || from > 99) return promo_never;
    return promotion_status(from, to, cur_board[from]);
}

int can_stand_on(int piece, int square, int side) {
    if (!is_board_square(square)) return 0;
    const int kind = piece & 0x0F;
    const int rank = rank_of(square);
    if (kind == kind_pawn || kind == kind_lance) return rank != last_rank(side) ? 1 : 0;
    if (kind == kind_knight) return (side ? rank > 2 : rank < 8) ? 1 : 0;
    return 1;
}

bool has_pawn_in_file_on(const std::uint8_t* board, int square, int side) {
    if (!is_board_square(square)) return false;
    const int pawn = make_piece(side ? sente : gote, kind_pawn);
    const int base = file_of(square) * 10;
    for (int rank = 1; rank <= 9; ++rank)
        if (board[base + rank] == pawn) return true;
    return false;
}

int has_pawn_in_file(int square, int side) {
    refresh_cur_pointers();
    return has_pawn_in_file_on(cur_board, square, side) ? 1 : 0;
}

int can_place_piece(int piece, int square, int side) {
    if (!can_stand_on(piece, square, side)) return 0;
    if ((piece & 0x0F) == kind_pawn && has_pawn_in_file(square, side)) return 0;
    return 1;
}

void build_pin_lists_in(const rules_position& pos) {
    for (int side : {sente, gote})
        scan_pins_on(pos.board, side, king_square_in(pos, side), pos.pins[side_index(side)]);
}

// Dropping the pawn on `to` mates when it checks the king in front of it, no other piece of
// the king's side can take it (a piece pinned to the king only along its pin line), and the
// king has no safe square, taking the pawn included. The king's squares are judged with the
// king still standing: in a legal position no slider of the dropping side runs through it.
bool is_pawn_drop_mate_in(const rules_position& pos, int from, int to) {
    if (from < first_hand_slot || from >= pos.hand_end || from >= hand_slot_limit) return false;
    if (!is_board_square(to)) return false;
    std::uint8_t* board = pos.board;
    const int pawn = board[from];
    if (!is_piece(pawn) || kind_of(pawn) != kind_pawn) return false;
    const int side = owner_of(pawn);
    const int other = opponent_of(side);
    const int front = side ? to - 1 : to + 1;
    if (board[front] != make_piece(other, kind_king)) return false;

    sq_list takers;
    attackers_of_on(board, pos.list, to, other, 10, takers);
    const pin_list_t& pins = pos.pins[side_index(other)];
    for (int i = 0; i < takers.count; ++i) {
        const int a = takers.square[i];
        if (is_king(board[a])) break;
        if (!pinned_off_line(pins, a, to)) return false;
    }

    const int saved = board[to];
    board[to] = static_cast<std::uint8_t>(pawn);
    sq_list escapes;
    move_targets_on(board, front, other, escapes);
    bool mate = true;
    for (int i = 0; i < escapes.count && mate; ++i)
        if (!is_attacked_on(board, escapes.square[i], side)) mate = false;
    board[to] = static_cast<std::uint8_t>(saved);
    return mate;
}

int is_pawn_drop_mate(int from, int to) {
    refresh_cur_pointers();
    const rules_position pos{cur_board, cur_piece_list, hand_end[cur_ply], pin_list, false};
    return is_pawn_drop_mate_in(pos, from, to) ? 1 : 0;
}

// The tests run in a fixed order and the first that fails names the reason, so that a move
// that is both unreachable and wrongly marked for promotion reports the promotion, and a
// double pawn is reported before pawn-drop mate.
int check_move_in(const rules_position& pos, int from, int to, int side) {
    side = side ? sente : gote;
    std::uint8_t* board = pos.board;
    if (from < 11) return move_no_source;
    // A hand index is checked before its byte is read: bytes at or above the hand end are
    // stale, and anything past the last hand slot lies outside the ply.
    if (from >= first_hand_slot && (from >= pos.hand_end || from >= hand_slot_limit))
        return move_bad_hand_index;
    const int piece = board[from];
    if (piece == empty_code) return move_source_empty;
    if (!is_side_piece(piece, side)) return move_not_own_piece;
    const bool drop = is_drop_from(from);
    if (to < 0 || to > 0xFF) return move_off_board;
    const bool promote = promotes(to);
    if (promote) {
        if (drop) return move_bad_promotion;
        to = target_of(to);
    }
    if (!is_board_square(to)) return move_off_board;
    if (is_side_piece(board[to], side)) return move_onto_own_piece;

    if (drop) {
        if (board[to] != empty_code) return move_drop_occupied;
        if (!can_stand_on(piece, to, side)) return move_dead_drop;
        if (kind_of(piece) == kind_pawn) {
            if (has_pawn_in_file_on(board, to, side)) return move_double_pawn;
            build_pin_lists_in(pos);
            if (is_pawn_drop_mate_in(pos, from, to)) return move_pawn_drop_mate;
        }
    } else {
        const int status = promotion_status(from, to, piece);
        if (status == promo_never && promote) return move_bad_promotion;
        if (status == promo_must && !promote) return move_missing_promotion;
        // A knight jump from the last rank would wrap round the board edge by index.
        if (kind_of(piece) == kind_knight) {
            const int a = rank_of(from), b = rank_of(to);
            if ((a == 1 && b == 9) || (a == 9 && b == 1)) return move_unreachable;
        }
        sq_list targets;
        move_targets_on(board, from, side, targets);
        if (!targets.contains(to)) return move_unreachable;
    }

    const int king = king_square_in(pos, side);
    if (king == 0) return move_legal;  // no own king (mate problems): nothing to expose
    const std::uint8_t saved_from = board[from];
    const std::uint8_t saved_to = board[to];
    board[from] = empty_code;
    board[to] = static_cast<std::uint8_t>(piece);
    const bool attacked = own_king_attacked(pos, from == king ? to : king, side);
    board[from] = saved_from;
    board[to] = saved_to;
    return attacked ? move_leaves_check : move_legal;
}

int check_move(int from, int to, int side) {
    refresh_cur_pointers();
    const rules_position pos{cur_board, cur_piece_list, hand_end[cur_ply], pin_list, false};
    return check_move_in(pos, from, to, side);
}

void gather_move_walk_facts(int side, move_walk_facts& facts) {
    refresh_cur_pointers();
    side = side ? sente : gote;
    facts.side = side;
    std::fill(std::begin(facts.opens_line), std::end(facts.opens_line), false);
    const rules_position pos{cur_board, cur_piece_list, hand_end[cur_ply], pin_list, false};
    facts.king = king_square_in(pos, side);
    facts.in_check = false;
    if (facts.king == 0) return;
    facts.in_check = is_attacked_on(cur_board, facts.king, opponent_of(side));
    // The eight lines a slider can attack along; the board's wall bytes end every walk.
    for (int step : {1, -1, 10, -10, 9, -9, 11, -11}) {
        int s = facts.king + step;
        while (cur_board[s] == empty_code) s += step;
        if (is_side_piece(cur_board[s], side)) facts.opens_line[s] = true;
    }
}

namespace {

// check_move's last test: whether the side's king is attacked once the piece stands on `to`
// (from emptied).
bool leaves_king_attacked(const move_walk_facts& facts, int from, int to, int piece) {
    std::uint8_t* board = cur_board;
    const std::uint8_t saved_from = board[from];
    const std::uint8_t saved_to = board[to];
    board[from] = empty_code;
    board[to] = static_cast<std::uint8_t>(piece);
    const bool attacked =
        is_attacked_on(board, from == facts.king ? to : facts.king, opponent_of(facts.side));
    board[from] = saved_from;
    board[to] = saved_to;
    return attacked;
}

}  // namespace

void check_target_move(const move_walk_facts& facts, int from, int to, int (&codes)[2]) {
    refresh_cur_pointers();
    const int piece = cur_board[from];
    if (is_side_piece(cur_board[to], facts.side)) {
        codes[0] = codes[1] = move_onto_own_piece;
        return;
    }
    // The tests in check_move's order; the target came from the piece's own target list.
    const int status = promotion_status(from, to, piece);
    int shared = move_legal;
    if (kind_of(piece) == kind_knight) {
        const int a = rank_of(from), b = rank_of(to);
        if ((a == 1 && b == 9) || (a == 9 && b == 1)) shared = move_unreachable;
    }
    if (shared == move_legal && facts.king != 0 &&
        (facts.in_check || from == facts.king || facts.opens_line[from]) &&
        leaves_king_attacked(facts, from, to, piece))
        shared = move_leaves_check;
    codes[0] = status == promo_must ? move_missing_promotion : shared;
    codes[1] = status == promo_never ? move_bad_promotion : shared;
}

int check_drop_move(const move_walk_facts& facts, int slot, int to) {
    refresh_cur_pointers();
    const int piece = cur_board[slot];
    if (!can_stand_on(piece, to, facts.side)) return move_dead_drop;
    if (kind_of(piece) == kind_pawn) {
        if (has_pawn_in_file_on(cur_board, to, facts.side)) return move_double_pawn;
        // Only a pawn that checks the king can mate: the full test, pin lists and all.
        const int front = facts.side ? to - 1 : to + 1;
        if (cur_board[front] == make_piece(opponent_of(facts.side), kind_king))
            return check_move(slot, to, facts.side);
    }
    if (facts.in_check && leaves_king_attacked(facts, slot, to, piece)) return move_leaves_check;
    return move_legal;
}

int is_in_check(int side) {
    refresh_cur_pointers();
    side = side ? sente : gote;
    const int king = cur_piece_list[king_slot(side)];
    if (!is_board_square(king) || cur_board[king] != make_piece(side, kind_king)) return 0;
    return list_attackers(king, opponent_of(side), 1) > 0 ? 1 : 0;
}

int is_checkmated(int side) {
    if (!is_in_check(side)) return 0;
    return has_legal_move(side) ? 0 : 1;
}

int count_kings() {
    refresh_cur_pointers();
    return (is_board_square(cur_piece_list[sente_king_slot]) ? 1 : 0) +
           (is_board_square(cur_piece_list[gote_king_slot]) ? 1 : 0);
}

}  // namespace quendo
