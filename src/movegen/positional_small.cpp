// The positional hub's small generators: pawn drops that block or take the centre, steps of
// promoted minor pieces, lance lifts, pawn support, and the early edge-pawn push.
#include "movegen/attack_moves.h"
#include "movegen/board_patterns.h"
#include "movegen/positional.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {
namespace {

// The side the context serves.
int context_side() {
    // A nonzero movegen_side_colour stands for sente, so the context generators take their side
    // from here and their attack-map index from movegen_side_index; the two must describe the same
    // player.
    return movegen_side_colour ? sente : gote;
}

int own_count(int square) {
    return attack_map.free.count(square, movegen_side_index);
}

int enemy_count(int square) {
    return attack_map.free.count(square, movegen_enemy_index);
}

// Whether one of the first `count` free attackers of the square held by the side index is
// the piece `code`, optionally standing off the file `file`.
bool attacked_by(int square, int index, int code, int skip_file) {
    // The count bounds the loop because entries past it are stale. Board files run from 1 to 9, so
    // a skip_file of 0 excludes nothing.
    const int n = attack_map.free.count(square, index);
    for (int i = 0; i < n; ++i) {
        const int a = attack_map.free.attacker(square, index, i);
        if (is_board_square(a) && cur_board[a] == code && file_of(a) != skip_file) return true;
    }
    return false;
}

}  // namespace

// Pushes the edge pawn on the side's own king's wing when both edge pawns have already advanced.
// Every path returns the current list length, so a caller learns of an added move only by
// comparing it with the length before.
int gen_edge_pawn_push(int side) {
    refresh_cur_pointers();
    side = side ? sente : gote;
    if (best_gain >= 18) return cur_movlist().count;
    const int king = cur_piece_list[king_slot(side)];
    if (!is_board_square(king) || cur_board[king] != make_piece(side, kind_king))
        return cur_movlist().count;
    const int king_file = file_of(king);
    // Kings on files 4 to 6 have no edge of their own and get no push.
    const int file = king_file >= 7 ? 9 : king_file <= 3 ? 1 : 0;
    if (file == 0) return cur_movlist().count;
    // The files are absolute: each side pushes its own pawn onto rank 5 of the same file.
    const int own_rank = side ? 6 : 4;
    const int enemy_rank = side ? 3 : 7;
    // For sente with the king on 28 the file is 1: a pawn on 16, an enemy pawn on 13 and an empty
    // 15 give 16-15. For gote the same file needs pawns on 14 and 17.
    const int from = make_square(file, own_rank);
    if (cur_board[from] == make_piece(side, kind_pawn) &&
        cur_board[make_square(file, enemy_rank)] == make_piece(opponent_of(side), kind_pawn) &&
        cur_board[make_square(file, 5)] == empty_code)
        movlist_add(from, make_square(file, 5), 5);
    return cur_movlist().count;
}

// Walks the enemy's unpromoted pawns and drops a pawn directly in front of each, provided the side
// has one in hand and the square is contested by a single enemy piece.
void gen_pawn_drop_block() {
    refresh_cur_pointers();
    const int side = context_side();
    const int own = movegen_side_index;
    if (hand_count(own, kind_pawn) == 0) return;
    const int from = hand_slot(own, kind_pawn);
    const int enemy_pawn = make_piece(opponent_of(side), kind_pawn);
    // An enemy pawn steps toward the side: down the board for gote's pawns.
    const int toward_side = side ? 1 : -1;
    for (int slot = 1; slot <= 18; ++slot) {
        const int p = cur_piece_list[slot];
        if (!is_board_square(p) || cur_board[p] != enemy_pawn) continue;
        // For sente, a gote pawn on 34 gives the drop square 35.
        const int t = p + toward_side;
        if (!is_board_square(t) || cur_board[t] != empty_code) continue;
        // At least one own piece must guard the square, so that a capture of the dropped pawn can
        // be answered.
        if (enemy_count(t) != 1 || own_count(t) == 0) continue;
        // A second unpromoted pawn on the same file is illegal in shogi, so the file is tested
        // before the drop.
        if (has_pawn_in_file(t, side) || !can_place_piece(kind_pawn, t, side)) continue;
        if (drop_between_pawn_and_rook(side, from, t)) continue;
        movlist_add(from, t, 2);
    }
}

// Brings promoted small pieces back toward the enemy king: one step backward, or one step sideways
// toward the king's file, the latter with the higher priority.
void gen_promoted_piece_steps() {
    refresh_cur_pointers();
    const int side = context_side();
    const int enemy_king = cur_piece_list[opponent_king_slot(side)];
    if (!is_board_square(enemy_king)) return;
    const int back = side ? 1 : -1;
    const int king_rank = rank_of(enemy_king);
    const int king_file = file_of(enemy_king);
    for (int slot = 1; slot <= 30; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || !is_side_piece(cur_board[s], side)) continue;
        const int kind = kind_of(cur_board[s]);
        if (kind < kind_tokin || kind > kind_promoted_silver) continue;
        // Drops pieces left more than four ranks behind the king. With a gote king on rank 7, a
        // sente piece on rank 3 still qualifies and one on rank 2 does not.
        if (side ? rank_of(s) < king_rank - 4 : rank_of(s) > king_rank + 4) continue;
        const int b = s + back;
        if (is_board_square(b) &&
            (cur_board[b] == empty_code || is_enemy_piece(cur_board[b], side)) &&
            own_count(b) > enemy_count(b))
            movlist_add(s, b, 3);
        if (file_of(s) == king_file) continue;
        // Adding 10 raises the file by one: a piece on 42 with the king on file 6 steps to 52. On
        // the king's own file only the backward step above applies.
        const int t = s + (king_file > file_of(s) ? 10 : -10);
        if (is_board_square(t) && !is_side_piece(cur_board[t], side) &&
            own_count(t) > enemy_count(t))
            movlist_add(s, t, 5);
    }
}

void gen_pawn_drop_centre() {
    refresh_cur_pointers();
    const int side = context_side();
    const int own = movegen_side_index;
    if (game_stage > 2 || hand_count(own, kind_pawn) == 0) return;
    const int from = hand_slot(own, kind_pawn);
    for (int file = 2; file <= 8; ++file)
        for (int view_rank : {5, 6}) {
            // The square is built from the side's viewpoint and side_view turns it into the real
            // one, so both players get the same pattern.
            const int s = side_view(side, make_square(file, view_rank));
            if (cur_board[s] != empty_code || has_pawn_in_file(s, side)) continue;
            // Without an own attacker the first entry of the list is stale: no rook then.
            if (own_count(s) > 0) {
                const int a = attack_map.free.first(s, own);
                if (is_board_square(a) && kind_of(cur_board[a]) == kind_rook) continue;
            }
            // Giving checkmate with a dropped pawn is illegal in shogi.
            if (is_pawn_drop_mate(from, s)) continue;
            // A guarded drop on rank 5 gets 3; an unguarded one, or any on the side's sixth rank,
            // gets 1.
            movlist_add_replace(from, s, rank_of(s) == 5 && own_count(s) > 0 ? 3 : 1);
        }
}

// Lifts a lance by one or two squares so that an own rook on another file can come in behind it.
// An enemy bishop in hand rules out every lift.
void gen_lance_lift() {
    refresh_cur_pointers();
    const int side = context_side();
    const int other = opponent_of(side);
    if (hand_count(movegen_enemy_index, kind_bishop) != 0) return;
    const int enemy_king = cur_piece_list[opponent_king_slot(side)];
    // File 0 marks a missing king and fails the 1 to 5 test below, so a lance on file 1 then stays
    // put.
    const int enemy_king_file =
        is_board_square(enemy_king) ? file_of(side_view(side, enemy_king)) : 0;
    const int own_lance = make_piece(side, kind_lance);
    const int own_rook = make_piece(side, kind_rook);
    const int own_pawn = make_piece(side, kind_pawn);
    const int enemy_pawn = make_piece(other, kind_pawn);
    const int enemy_bishop = make_piece(other, kind_bishop);
    const int bishop_eye = side_view(side, 86);
    // Square 86 is the diagonal neighbour of 97, and the result only bars lifts that end on 97. It
    // does not depend on the lance, so it is worked out once.
    const bool bishop_on_86 = attacked_by(bishop_eye, movegen_enemy_index, enemy_bishop, 0);
    for (int slot = 19; slot <= 22; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || cur_board[s] != own_lance) continue;
        const int sv = side_view(side, s);
        if (rank_of(sv) < 8) continue;
        const int file = file_of(sv);
        if (file == 1 && !(enemy_king_file >= 1 && enemy_king_file <= 5)) continue;
        const int ev = sv - 1;
        const int fv = sv - 2;
        const int e = side_view(side, ev);
        const int f = side_view(side, fv);
        // This also covers the two-square lift, since the lance has to pass over the first square.
        if (cur_board[e] != empty_code || enemy_count(e) != 0) continue;
        const auto pawns = [&](int own_rank, int enemy_rank) {
            return view_holds(side, make_square(file, own_rank), own_pawn) &&
                   view_holds(side, make_square(file, enemy_rank), enemy_pawn);
        };
        if (pawns(7, 3) || pawns(6, 3) || pawns(7, 4)) continue;
        const int file_abs = file_of(s);
        if (attacked_by(s, movegen_side_index, own_rook, file_abs)) {
            if (ev == 97 && bishop_on_86) continue;
            movlist_add(s, e, 1);
        }
        if (fv == 97 && bishop_on_86) continue;
        // Here the rook must bear on the skipped square: with a lance on 19 and a rook on 28, the
        // lift to 17 lets the rook follow to 18.
        if (cur_board[f] == empty_code && enemy_count(f) == 0 &&
            attacked_by(e, movegen_side_index, own_rook, file_abs))
            movlist_add(s, f, 1);
    }
}

// Finds own pawns on the fifth rank that no own piece guards and adds silver or gold moves taken
// from the attack-move generator's list for that square.
void gen_pawn_support() {
    refresh_cur_pointers();
    const int side = context_side();
    const int own_pawn = make_piece(side, kind_pawn);
    for (int file = 2; file <= 8; ++file) {
        const int s = side_view(side, make_square(file, 5));
        if (cur_board[s] != own_pawn || own_count(s) != 0) continue;
        gen_attack_moves(s, side, 0);
        // The adders do not touch the attack-move list, but a copy keeps the loop independent
        // of whoever refills it.
        const attack_move_list_t moves = attack_move_list;
        refresh_cur_pointers();
        for (int i = 0; i < moves.count; ++i) {
            const attack_move_entry& m = moves.entry[i];
            if (m.score < 50) continue;
            const int piece = cur_board[m.from];
            if (!is_side_piece(piece, side)) continue;
            const int kind = kind_of(piece);
            // Only unpromoted silvers and golds pass, because kind_of keeps promoted kinds apart.
            if (kind != kind_silver && kind != kind_gold) continue;
            movlist_add(m.from, m.to, 3);
        }
    }
}

}  // namespace quendo
