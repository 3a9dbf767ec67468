/*
 * Searches the root as if it were the opponent's turn, at a reduced level, and turns the line
 * found into extra root candidates for the side to play. tseme drives it: tseme_movlist leaves the
 * line in pv_table, tseme_answers collects guards, blocks and escapes against its first and third
 * moves, and the legal ones are appended to movlist[0]. The helpers share cur_board, cur_movlist
 * and attack_map, so hands and attack maps must be rebuilt when the ply changes. Guard objects
 * restore the search state on exit.
 */
#include "search/attack_lookahead.h"

#include <algorithm>
#include <cstdlib>

#include "eval/evaluate.h"
#include "movegen/attack_moves.h"
#include "movegen/board_patterns.h"
#include "movegen/material_tests.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "search/engine_flags.h"
#include "search/node_cache.h"
#include "search/node_hash.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_search_run.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/pv_table.h"
#include "search/run_time.h"
#include "search/search_guard.h"
#include "search/table_slot.h"
#include "search/tt.h"

namespace quendo {

// Set by tseme before it calls tseme_answers, because add_piece_escapes reads it even while the
// line's third move is being answered.
move_pair tseme_first_move;

namespace {

// Puts the root list back when it goes, unless the caller committed the list it built.
struct root_list_guard {
    movlist_t saved = movlist[0];
    bool keep = false;
    ~root_list_guard() {
        if (!keep) movlist[0] = saved;
    }
};

// Puts node_side and the search line entries the answers write back.
struct line_guard {
    int side = node_side;
    search_line_entry line0 = search_line[0];
    search_line_entry line1 = search_line[1];
    ~line_guard() {
        node_side = side;
        search_line[0] = line0;
        search_line[1] = line1;
    }
};

// Frees the node hash on every exit when the look-ahead allocated it itself (a table the think
// already set up stays).
struct node_hash_guard {
    bool owned = false;
    node_hash_guard() {
        if (!node_hash_allocated()) {
            node_hash_alloc();
            owned = node_hash_allocated();
        }
    }
    ~node_hash_guard() {
        if (owned) node_hash_free();
    }
};

// Opponent moves whose best reply went straight back to their square: not searched again.
struct went_back_table {
    static constexpr int capacity = 8;
    int count = 0;
    move_pair move[capacity];
    bool contains(int from, int to) const {
        for (int i = 0; i < count; ++i)
            if (move[i].from == from && move[i].to == to) return true;
        return false;
    }
    void add(int from, int to) {
        if (count < capacity && !contains(from, to))
            move[count++] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    }
};
went_back_table went_back;

bool is_big_piece(int code) {
    const int k = kind_of(code);
    return k == kind_bishop || k == kind_rook || k == kind_horse || k == kind_dragon;
}

int chebyshev(int a, int b) {
    return std::max(std::abs(file_of(a) - file_of(b)), std::abs(rank_of(a) - rank_of(b)));
}

// The square one step toward the opponent from the side's piece.
int square_in_front(int side, int square) {
    return side == sente ? square - 1 : square + 1;
}

int list_contains(const movlist_t& list, int from, int to) {
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == from && list.entry[i].to == to) return 1;
    return 0;
}

// A line move of the side as a move of the root position: a drop takes the root's hand slot of
// the same kind; (0, 0) when the root hand holds none.
move_pair at_root(int side, const pv_move& m) {
    // A drop deep in the line may use a piece won on the way. When the root hand lacks that kind,
    // add_at_root turns the empty pair away by its from of 0.
    if (!is_drop_from(m.from)) return {m.from, m.to};
    const int slot = find_hand_slot(side, unpromoted_kind(m.piece));
    if (!is_hand_slot(slot)) return {};
    return {static_cast<std::uint8_t>(slot), m.to};
}

// Adds the move at the root with the priority when it is legal there; 1 when the list grew.
int add_at_root(int side, int from, int to, int priority) {
    if (from == 0 || check_move(from, to, side) != move_legal) return 0;
    movlist_t& list = cur_movlist();
    const int before = list.count;
    movlist_add(from, to, priority);
    return list.count != before ? 1 : 0;
}

}  // namespace

// Tells whether a move takes back the last move into the root: after 28 to 38 without a capture,
// 38 to 28 gives 1. If the last move captured, or the target is occupied, the old position would
// not return, and the result is 0.
int undoes_last_move(int from, int to) {
    const search_line_entry& last = move_into(0);
    if (!is_board_square(from) || last.from == 0 || !is_board_square(target_of(to))) return 0;
    if (cur_board[target_of(to)] != empty_code || last.captured != empty_code) return 0;
    return last.from == target_of(to) && target_of(last.to) == from ? 1 : 0;
}

int has_safe_move(int side, int square) {
    if (!is_board_square(square) || !is_side_piece(cur_board[square], side)) return 0;
    sq_list targets;
    move_targets(square, side, targets);
    for (int i = 0; i < targets.count; ++i) {
        const int t = targets.square[i];
        if (is_safe_move(square, t) && threat_value(square, t) == 0) return 1;
    }
    return 0;
}

// Adds the side's moves and drops that reach the square, as guards or recaptures, and returns how
// many entries the list gained. The square may be empty or hold a piece of either side. Candidates
// that are refused or already listed do not count toward max_moves.
int add_square_guards(int square, int side, int priority, int max_moves) {
    if (!is_board_square(square) || max_moves <= 0) return 0;
    const int opp = opponent_of(side);
    const int si = side_index(side);
    const int piece = cur_board[square];
    bool no_pawn_or_lance = false;
    if (is_side_piece(piece, side)) {
        const int k = kind_of(piece);
        const bool guarded_kind = k == kind_silver || k == kind_gold || k == kind_bishop ||
                                  k == kind_rook || is_promoted(piece);
        const int front = square_in_front(side, square);
        // A pawn right in front can take the more valuable piece, and cover by a pawn drop or a
        // lance would win back only a pawn. Such guards are left out while the piece has a safe
        // move, unless the side bears on the pawn's square at least twice.
        if (guarded_kind && is_board_square(front) &&
            cur_board[front] == make_piece(opp, kind_pawn) &&
            attack_map.full.count(front, si) < 2 && has_safe_move(side, square))
            no_pawn_or_lance = true;
    }
    gen_attack_moves(square, side, 0);
    const attack_move_list_t moves = attack_move_list;
    const int own_king = cur_piece_list[king_slot(side)];
    const int opp_king = cur_piece_list[king_slot(opp)];
    movlist_t& list = cur_movlist();
    int added = 0;
    for (int i = 0; i < moves.count && added < max_moves; ++i) {
        const int from = moves.entry[i].from;
        const int to = moves.entry[i].to;
        const int t = target_of(to);
        const int mover = cur_board[from];
        const int k = unpromoted_kind(mover);
        const bool drop = is_drop_from(from);
        if (no_pawn_or_lance &&
            ((drop && k == kind_pawn) || (!drop && kind_of(mover) == kind_lance)))
            continue;
        if (is_king(cur_board[t])) continue;
        if (!drop && yagura_edge_pawn_push_unsafe(side, from)) continue;
        // From stage 2 a silver or gold drop must be within three squares of a king. On 55 with
        // kings on 99 and 11 both distances are 4, so it is skipped; with one king on 88 the
        // distance is 3 and it stays.
        if (drop && game_stage >= 2 && (k == kind_silver || k == kind_gold)) {
            const bool far_own = !is_board_square(own_king) || chebyshev(t, own_king) >= 4;
            const bool far_opp = !is_board_square(opp_king) || chebyshev(t, opp_king) >= 4;
            if (far_own && far_opp) continue;
        }
        if (threat_value(from, to) != 0) continue;
        if (!is_safe_move(from, to)) continue;
        const int before = list.count;
        movlist_add(from, to, priority);
        if (list.count != before) ++added;
    }
    return added;
}

// Adds at most one drop that blocks a slider's line. The walk starts next to the slider and takes
// the first square that the side covers and may drop on, trying cheaper kinds first. A move that
// is itself a drop has no line to block and gives 0.
int add_interposition(int side, int from, int to, int piece) {
    if (!is_board_square(from) || !is_board_square(target_of(to)) || !is_slider_code(piece))
        return 0;
    const int t = target_of(to);
    const int df = file_of(t) - file_of(from);
    const int dr = rank_of(t) - rank_of(from);
    if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)) return 0;
    const int step = (df > 0) - (df < 0);
    const int rstep = (dr > 0) - (dr < 0);
    // Squares count files in tens and ranks in ones: from 55 to 22 both differences are -3, so the
    // step is -11 and the walk visits 44 and 33.
    const int dir = step * 10 + rstep;
    if (dir == 0) return 0;
    const int si = side_index(side);
    for (int s = from + dir; s != t; s += dir) {
        // An occupied square means the line is blocked already and ends the attempt; an uncovered
        // one is passed over, as a piece dropped there would have no support.
        if (!is_board_square(s) || cur_board[s] != empty_code) return 0;
        if (attack_map.full.count(s, si) == 0) continue;
        for (int kind : {kind_pawn, kind_lance, kind_knight, kind_silver, kind_gold}) {
            if (hand_count(si, kind) == 0) continue;
            const int code = make_piece(side, kind);
            if (!can_place_piece(code, s, side)) continue;
            const int slot = hand_slot(si, kind);
            if (kind == kind_pawn && is_pawn_drop_mate(slot, s)) continue;
            movlist_t& list = cur_movlist();
            const int before = list.count;
            movlist_add(slot, s, 5);
            return list.count != before ? 1 : 0;
        }
    }
    return 0;
}

// Adds up to five moves of the attacked piece for its owner. value is the piece's worth, set
// against threat_value of each target: with value 12, a threat of 5 gives priority 7, while a
// threat of 13 is skipped because moving would lose more than the piece is worth.
int add_piece_escapes(int square, int value, int from) {
    (void)from;  // the opponent's move; its drop square is read from tseme_first_move
    if (!is_board_square(square) || !is_piece(cur_board[square])) return 0;
    const int piece = cur_board[square];
    const int side = owner_of(piece);
    const int si = side_index(side);
    const bool first_is_drop = is_drop_from(tseme_first_move.from);
    sq_list targets;
    move_targets(square, side, targets);
    movlist_t& list = cur_movlist();
    int added = 0;
    for (int i = 0; i < targets.count && added < 5; ++i) {
        const int t = targets.square[i];
        // Answers are meant for the root, where the dropped piece is not on the board yet, so
        // taking it is no answer there.
        if (first_is_drop && target_of(tseme_first_move.to) == t) continue;
        if (kind_of(piece) == kind_lance && kind_of(cur_board[t]) == kind_lance &&
            attack_map.full.count(t, si) <= 1)
            continue;
        if (!is_safe_move(square, t)) continue;
        if (is_king(cur_board[t])) continue;
        const int d = threat_value(square, t);
        if (value - d < 0) continue;
        const int before = list.count;
        movlist_add_promo(square, t, std::min(value - d, 254));
        if (list.count != before) ++added;
    }
    return added;
}

// Fills the current ply's list with the side's answers to an opposing move that is not played yet,
// and returns the count. from may be a hand slot, since cur_board holds those pieces too, and to
// may carry a promotion mark, which target_of strips. Cover and blocks for the target come first,
// then escapes and blocks for up to two loose pieces; a nonzero big_exchange leaves out that
// second part.
int tseme_answers(int side, int from, int to, int big_exchange) {
    if (side != sente && side != gote) return 0;
    if (from == 0 || (!is_board_square(from) && !is_hand_slot(from))) return 0;
    const int T = target_of(to);
    if (!is_board_square(T)) return 0;
    count_hands();
    build_attack_maps();
    const int king = cur_piece_list[king_slot(side)];
    const int mover = cur_board[from];
    movlist_t& list = cur_movlist();

    add_square_guards(T, side, 30, 5);
    add_interposition(side, from, T, mover);
    if (is_drop_from(from)) add_safe_drop(side, T, 5);

    if (is_piece(mover) && big_exchange == 0) {
        // The moved piece imagined on its target: which undefended pieces of the side it hits.
        const int placed = promotes(to) ? promote_code(mover) : mover;
        const std::uint8_t saved_to = cur_board[T];
        const std::uint8_t saved_from = is_board_square(from) ? cur_board[from] : 0;
        // The mover must leave its old square before its reach is taken, or it could block its own
        // lines. attack_map is not rebuilt, so the defenders counted below are those before the
        // move.
        if (is_board_square(from)) cur_board[from] = empty_code;
        cur_board[T] = static_cast<std::uint8_t>(placed);
        const bool hits_king = is_board_square(king) && piece_attacks(T, king);
        sq_list hit;
        if (!hits_king) piece_control(T, hit);
        cur_board[T] = saved_to;
        if (is_board_square(from)) cur_board[from] = saved_from;

        // Keeps the two most valuable undefended pieces, best first. Values 5, 9 and 7 in turn
        // leave 9 and 7: the 9 pushes the 5 into second place and the 7 replaces it.
        int best[2] = {0, 0};
        if (!hits_king) {
            const int si = side_index(side);
            for (int i = 0; i < hit.count; ++i) {
                const int s = hit.square[i];
                if (s == from || !is_side_piece(cur_board[s], side) || is_king(cur_board[s]))
                    continue;
                if (attack_map.full.count(s, si) != 0) continue;
                const int v = capture_value[cur_board[s] & 0x0F];
                if (best[0] == 0 || v > capture_value[cur_board[best[0]] & 0x0F]) {
                    best[1] = best[0];
                    best[0] = s;
                } else if (best[1] == 0 || v > capture_value[cur_board[best[1]] & 0x0F]) {
                    best[1] = s;
                }
            }
        }
        for (int s : best) {
            if (s == 0) continue;
            add_piece_escapes(s, capture_value[cur_board[s] & 0x0F], from);
            add_interposition(side, T, s, placed);
        }
    }
    movlist_filter_sort();
    return list.count;
}

// Tries opp's moves on the root board and returns 1 when one scores above the static value less
// 200: with a static value of 150 a move needs at least -49. Running out of time keeps the best
// move found so far.
int tseme_movlist(think_state_t& think, int opp, int seconds) {
    const std::uint32_t start = tick_count();
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    build_attack_maps();
    search_depth = 0;
    node_cache_t cache;
    const int e = evaluate(opp, 0, cache, -score_inf, score_inf);
    build_attack_maps();
    node_side = opp;
    cur_movlist().count = 0;
    const int n = select_node_moves(node_type_lookahead, opp, cache);
    refresh_cur_pointers();
    if (n <= 0) return 0;
    movlist_t list = cur_movlist();
    if (list.count > tseme_candidate_limit) list.count = tseme_candidate_limit;

    node_hash_guard hash;
    const int alpha = e - 200;
    int best = alpha;
    move_pair best_move;
    clear_pv_table();
    went_back = {};
    node_refutations refutations;
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& m = list.entry[i];
        if (went_back.contains(m.from, m.to)) continue;
        if (check_move(m.from, m.to, opp) != move_legal) continue;
        if (undoes_last_move(m.from, m.to)) continue;
        cur_move = {m.from, m.to};
        node_side = opp;
        search_depth = 0;
        const std::uint32_t nodes_before = node_count;
        int v = 0;
        const int r =
            search_one_move(think, std::max(alpha, best), score_inf, &v, refutations, m.tag);
        // The side, depth and ply go back to the root before the loop can be left, because the
        // code after it works on ply 0.
        node_side = opp;
        search_depth = 0;
        cur_ply = 0;
        refresh_cur_pointers();
        // A search cut short by the time means nothing: the look-ahead ends with what it had.
        if (think.time_up) break;
        if (r == search_one_rejected) continue;
        // cur_move was set to the move itself, whose target matches by definition, so it is taken
        // for a reply only when more than one node was searched.
        if (node_count - nodes_before > 1 && cur_move.from != 0 &&
            target_of(cur_move.to) == target_of(m.to))
            went_back.add(m.from, m.to);
        if (v > best) {
            best = v;
            best_move = {m.from, m.to};
        }
        if (v >= score_inf) break;
        // With seconds at 5 the loop ends after the first move that finishes with 4 whole seconds
        // gone. Zero or less sets no such limit.
        if (seconds > 0 && static_cast<int>((tick_count() - start) / 1000) >= seconds - 1) break;
    }
    count_hands();
    build_attack_maps();
    if (best <= e - 200 || best_move.from == 0) return 0;
    tt_store(opp, best, table_from_byte(best_move.from), best_move.to,
             best < score_inf ? tt_exact : tt_lower, 0);
    return 1;
}

// Appends answers to the opponent's threat to the root list and returns 1 when it grew. movlist[0]
// must already hold the root candidates. Nothing is done below level 4, with a fixed opening
// style, in check, or when either best gain is 20 or more.
int tseme(think_state_t& think, int opp, int seconds) {
    if (search_level < 4 || fixed_opening_style != -1 || own_best_gain >= 20 || opp_best_gain >= 20)
        return 0;
    if (opp != sente && opp != gote) return 0;
    const int side = opponent_of(opp);
    // The think never asks in check; the answers below are no evasions, so refuse it here too.
    {
        ply0_scope root_ply;
        build_attack_maps();
        if (is_in_check(side)) return 0;
    }
    search_state_guard state;  // cur_ply, level, width, look-ahead flag, table flags
    line_guard line;
    root_list_guard root;
    cur_ply = 0;
    refresh_cur_pointers();
    const int level = search_level;
    const int width = search_width;
    // Two levels lower and at most 3: level 4 searches at 2, level 6 at 3. The width has to match
    // the new level.
    search_level = std::min(level - 2, 3);
    search_width = level_search_width[search_level];
    tseme_active = 1;
    const int r = tseme_movlist(think, opp, seconds);
    tseme_active = 0;
    search_level = level;
    search_width = width;
    cur_ply = 0;
    refresh_cur_pointers();
    if (r == 0) return 0;

    // m[0] and m[2] are the opponent's moves, m[1] and m[3] the side's replies. Entries past the
    // end of the line stay zero, so a from of 0 means there is no such move.
    pv_move m[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (pv_table[0][i].from == 0) break;
        m[i] = pv_table[0][i];
    }
    // A line that starts with a pass has no first move to answer.
    if (!is_board_square(m[0].from) && !is_hand_slot(m[0].from)) return 0;
    movlist_t& list = movlist[0];
    list.count = 0;
    tseme_first_move = {m[0].from, m[0].to};
    tseme_answers(side, m[0].from, m[0].to, 0);
    count_hands();
    build_attack_maps();

    // When the line has the side simply take the dropped piece, only the answers to the drop
    // itself are used.
    const bool drop_recaptured =
        is_drop_from(m[0].from) && m[1].from != 0 && target_of(m[1].to) == target_of(m[0].to);
    if (!drop_recaptured) {
        // A reply elsewhere may also be played before the threat, so it is tried at the root. One
        // on the threat's own square is a recapture and has nothing to take yet.
        if (m[1].from != 0 && target_of(m[1].to) != target_of(m[0].to)) {
            const move_pair r2 = at_root(side, m[1]);
            add_at_root(side, r2.from, r2.to, 100);
        }
        if (m[1].from != 0 && m[2].from != 0 && has_ply_headroom(0, 3)) {
            // The line's third move, answered on ply 2 after its first two.
            const int p1 = cur_board[m[0].from];
            const int c1 = cur_board[target_of(m[0].to)];
            push_move(m[0].from, m[0].to, p1, c1);
            search_line[0] = {m[0].from, m[0].to, static_cast<std::uint8_t>(p1),
                              static_cast<std::uint8_t>(c1)};
            const bool pass2 = m[1].from == pv_pass.from && m[1].to == pv_pass.to;
            const int p2 = pass2 ? 0 : cur_board[m[1].from];
            const int c2 = pass2 ? 0 : cur_board[target_of(m[1].to)];
            push_move(m[1].from, m[1].to, p2, c2);
            search_line[1] = {m[1].from, m[1].to, static_cast<std::uint8_t>(p2),
                              static_cast<std::uint8_t>(c2)};
            movlist[2].count = 0;
            const int p3 = cur_board[m[2].from];
            const int c3 = cur_board[target_of(m[2].to)];
            // Set when two big pieces are exchanged and the side retakes on the same square. The
            // mover is then gone, so what it would hit next does not matter.
            const int big = is_big_piece(p3) && is_big_piece(c3) && m[3].from != 0 &&
                                    target_of(m[3].to) == target_of(m[2].to)
                                ? 1
                                : 0;
            tseme_answers(side, m[2].from, m[2].to, big);
            // The answers as line moves (a drop keeps its kind for the root's hand slot).
            pv_move answers[movlist_capacity];
            int answer_priority[movlist_capacity];
            const movlist_t& deep = movlist[2];
            for (int i = 0; i < deep.count; ++i) {
                answers[i] = {deep.entry[i].from, deep.entry[i].to, cur_board[deep.entry[i].from]};
                answer_priority[i] = deep.entry[i].priority;
            }
            const int answer_count = deep.count;
            // The moves come off in reverse order with the codes they were pushed with. Hands and
            // attack maps are then rebuilt, because add_at_root tests each answer on the root
            // position.
            pop_move(m[1].from, m[1].to, p2, c2);
            pop_move(m[0].from, m[0].to, p1, c1);
            cur_ply = 0;
            refresh_cur_pointers();
            count_hands();
            build_attack_maps();
            for (int i = 0; i < answer_count; ++i) {
                const move_pair a = at_root(side, answers[i]);
                add_at_root(side, a.from, a.to, answer_priority[i]);
            }
        }
        if (m[3].from != 0) {
            const move_pair r4 = at_root(side, m[3]);
            if (r4.from != 0 &&
                (is_drop_from(r4.from) || !yagura_edge_pawn_push_unsafe(side, r4.from)))
                add_at_root(side, r4.from, r4.to, 100);
        }
    }

    if (list.count == 0) return 0;
    const movlist_t found = list;
    list = root.saved;
    const int before = list.count;
    // The saved candidates keep their places and priorities. New ones follow in the order of found
    // until tseme_root_list_limit is reached, and a move already listed is not given a new
    // priority.
    for (int i = 0; i < found.count && list.count < tseme_root_list_limit; ++i) {
        const movlist_entry& e = found.entry[i];
        if (list_contains(list, e.from, e.to)) continue;
        // Every root candidate is a legal move.
        if (check_move(e.from, e.to, side) != move_legal) continue;
        list.entry[list.count++] = e;
    }
    root.keep = true;
    return list.count > before ? 1 : 0;
}

}  // namespace quendo
