/*
 * Rebuilds a mating line by recursing over positions found in the solution table: kai_extract
 * prepares the shared state and starts at the attacker's node, kai_extract_attack plays one stored
 * move, and kai_extract_defence tries a list of replies and calls back for the attacker. Results
 * travel upwards in three places that belong together: the return value ranks the line, cur_move
 * holds the node's move and pv_table the moves below it. The shared ex must be filled before the
 * recursion starts, since the leaf score and the pruning read it.
 */
#include "tsume/kai_extract.h"

#include <cstring>

#include <cstdlib>

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "search/pv_table.h"
#include "tsume/checker_captures.h"
#include "tsume/defence_gen.h"
#include "tsume/path_keys.h"
#include "tsume/table_alloc.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {

bool kai_memo_enabled = true;

namespace {

// ---- The extraction's memo: one visit per position, hand and ply -------------------------

struct kai_memo_entry {
    std::uint32_t key;
    hand_word hand;
    std::uint16_t value;  // 0 = free
    // Part of the test for a visit: the same position and hand stored at another ply does not
    // count as visited.
    std::uint16_t ply;
};
constexpr std::uint32_t kai_memo_size = 32768;
// Null while the memo is off or could not be had; memo_has then answers false and memo_store does
// nothing.
kai_memo_entry* kai_memo = nullptr;
int kai_memo_users = 0;
// The memo's memory, kept between extractions and zeroed when taken again.
table_block kai_memo_block;

void take_memo() {
    bool fresh = false;
    kai_memo = static_cast<kai_memo_entry*>(
        tsume_table_acquire(kai_memo_block, sizeof(kai_memo_entry) * kai_memo_size, fresh));
    // Entries left by an earlier extraction would pass for visits of this one, and value 0 is what
    // marks an entry free.
    if (kai_memo && !fresh) std::memset(kai_memo, 0, sizeof(kai_memo_entry) * kai_memo_size);
}

// Offers up to nine entries to visit, from home downwards in steps of two, and returns the one it
// accepts. The step keeps the parity of home, which encodes the side, so the two sides cannot meet
// in one entry. From home 5 it tries 5, 3 and 1, then gives up.
template <typename Visit>
kai_memo_entry* memo_walk(std::uint32_t home, Visit visit) {
    std::uint32_t i = home;
    for (int step = 0;; ++step) {
        if (visit(&kai_memo[i])) return &kai_memo[i];
        if (step == 8 || i < 2) return nullptr;
        i -= 2;
    }
}

std::uint32_t memo_home(int side) {
    return kai_bucket_of(tsume_current_key(), side != 0);
}

bool memo_has(int side, int ply) {
    if (!kai_memo) return false;
    const table_key key = tsume_current_key();
    const hand_word hand = tsume_hand_of(side);
    bool found = false;
    memo_walk(memo_home(side), [&](kai_memo_entry* e) {
        // A free entry ends the walk with found still false: memo_store would have used it before
        // going further down.
        if (e->value == 0) return true;
        if (e->key == key.stored && e->hand == hand) {
            found = e->ply == ply;
            return true;
        }
        return false;
    });
    return found;
}

void memo_store(int side, int value, int ply) {
    if (!kai_memo) return;
    const table_key key = tsume_current_key();
    const hand_word hand = tsume_hand_of(side);
    // Takes the entry of the same position and hand, whatever its ply, or a free one. When the
    // nine tried belong to others, the visit goes unrecorded.
    kai_memo_entry* e = memo_walk(memo_home(side), [&](kai_memo_entry* x) {
        return x->value == 0 || (x->key == key.stored && x->hand == hand);
    });
    if (!e) return;
    e->key = key.stored;
    e->hand = hand;
    // A value of 0 would make the entry look free, so it is stored as 1.
    e->value = static_cast<std::uint16_t>(value ? value : 1);
    e->ply = static_cast<std::uint16_t>(ply);
}

// ---- Extraction state -----------------------------------------------------------------

struct extraction {
    int attacker = 0;
    int defender = 0;
    int own_king = 0;
    // The ply of the deepest leaf reached so far; kai_extract_attack cuts lines that must end
    // before it.
    int deepest = 0;
    int deepest_hand = 0;
    int root = 0;
} ex;

// Orders leaves for the defender, who wants the smallest value: a later ply lowers the upper part,
// and the low byte settles equal lengths. From ply 1 on the largest value is 1599 * 256 + 255 =
// 409599, one below kai_no_line.
int leaf_value(int p) {
    return (1600 - p) * 256 + kai_extract_leaf();
}

// The checker of the check that led to cur_ply: after a drop its square; after a board move
// the attacker's pieces attacking the king are counted (0 when there are two).
int find_checker(int defender, int& count) {
    refresh_cur_pointers();
    const int K = cur_piece_list[king_slot(defender)];
    const tsume_line_entry& last = tsume_line[cur_ply - 1];
    // A dropped piece uncovers no line, so it is the sole checker and needs no attack scan.
    if (is_drop_from(last.from)) {
        count = 1;
        return target_of(last.to);
    }
    sq_list checkers;
    attackers_of(K, opponent_of(defender), 2, checkers);
    count = checkers.count;
    return checkers.count == 1 ? checkers.square[0] : 0;
}

// Compares from and to exactly, so the promoting and the plain form of a move are separate
// entries. A full list drops the move silently.
void append(int from, int to, int priority) {
    movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == from && list.entry[i].to == to) return;
    if (list.full()) return;
    list.entry[list.count++] = movlist_entry{static_cast<std::uint8_t>(from),
                                             static_cast<std::uint8_t>(to),
                                             static_cast<std::uint8_t>(priority),
                                             0,
                                             0,
                                             0};
}

}  // namespace

int kai_extract_leaf() {
    refresh_cur_pointers();
    const int a = side_index(ex.attacker);
    int on_board = 0;
    for (int slot = 1; slot <= 40; ++slot) {
        const int s = cur_piece_list[slot];
        if (is_board_square(s) && owner_of(cur_board[s]) == ex.attacker) ++on_board;
    }
    // Two pieces in hand and five on the board give 37. The cap at 255 keeps the sum inside the
    // low byte of leaf_value, where a carry would falsify the ply.
    const int e = 16 * hand_total(a) + on_board;
    return e > 255 ? 255 : e;
}

// Looks past the checker c, away from the king, for a piece of the same side that slides along the
// same line and so backs the checker up once it advances. Empty squares between the two are
// skipped; an enemy piece or the board's edge answers false.
bool kai_line_blocks(int c, int step) {
    refresh_cur_pointers();
    const int code = cur_board[c];
    const int side = owner_of(code);
    int s = c + step;
    while (is_board_square(s) && cur_board[s] == empty_code) s += step;
    if (!is_board_square(s)) return false;
    const int behind = cur_board[s];
    if (owner_of(behind) != side) return false;
    const int kc = code & 15, kb = behind & 15;
    if (kc == kind_lance) return kb == kind_lance || kb == kind_rook || kb == kind_dragon;
    if (kc == kind_rook || kc == kind_dragon) {
        if (kb == kind_rook || kb == kind_dragon) return true;
        // A lance moves in one direction only, so behind a rook it counts just when it faces the
        // king.
        return kb == kind_lance && step == (side ? 1 : -1);
    }
    if (kc == kind_bishop || kc == kind_horse) return kb == kind_bishop || kb == kind_horse;
    return false;
}

int kai_defence_gen(int D, bool keep) {
    refresh_cur_pointers();
    movlist_t& list = cur_movlist();
    if (!keep) list.count = 0;
    const int K = cur_piece_list[king_slot(D)];
    int checkers = 0;
    const int C = find_checker(D, checkers);
    const int kept = list.count;
    // King steps, appended without duplicates of what the solution table listed.
    movlist_t saved = list;
    // The generators write into the list of cur_ply, so it is emptied for them; afterwards the
    // saved entries return to the front and the new ones are merged through append.
    list.count = 0;
    tsume_king_escapes(K, D, C);
    if (checkers == 1 && C) {
        build_pin_lists();
        movlist_add_captures_of(K, D, C);
    }
    const movlist_t generated = list;
    list = saved;
    list.count = static_cast<std::uint8_t>(kept);
    for (int i = 0; i < generated.count; ++i)
        append(generated.entry[i].from, generated.entry[i].to, generated.entry[i].priority);
    if (checkers != 1 || !C) return list.count;
    const int step = step_between(K, C);
    if (step == no_step || std::abs(step) == 8 || std::abs(step) == 12) return list.count;
    const int S = K + step;
    // A checker next to the king leaves no square to interpose on. Otherwise only S, the square
    // beside the king, is considered, not those further out.
    if (S == C || cur_board[S] != empty_code) return list.count;
    sq_list own;
    // The king can be among these attackers, since S adjoins it. Three or more count as enough
    // support for a drop; with exactly two, the piece in entry 1 must not be pinned.
    const int f = attackers_of(S, D, 3, own);
    if (kai_hash_has_marker9_to(D, S)) return list.count;
    bool drops = f >= 3;
    if (f == 2) {
        build_pin_lists();
        drops = pin_list[side_index(D)].find(own.square[1]) == nullptr;
    }
    // Without that support a drop still makes sense if the checker alone covers S, because the
    // king can then retake. A second attacker of S, or a slider behind the checker, rules this
    // out.
    if (!drops) {
        sq_list theirs;
        const int n = attackers_of(S, opponent_of(D), 2, theirs);
        if (n > 1 || kai_line_blocks(C, step)) return list.count;
    }
    const int d = side_index(D);
    for (int kind = 1; kind <= 7; ++kind) {
        if (!hand_count(d, kind) || !can_place_piece(kind, S, D)) continue;
        const int slot = hand_slot(d, kind);
        if (kind == kind_pawn) {
            build_pin_lists();
            // Mating by a pawn drop is illegal in shogi, so such a drop is no defence.
            if (is_pawn_drop_mate(slot, S)) continue;
        }
        append(slot, S, 50);
    }
    if (f >= 3) {
        sq_list movers;
        attackers_of(S, D, 10, movers);
        build_attack_map_raw();
        for (int i = 0; i < movers.count; ++i)
            if (!is_king(cur_board[movers.square[i]])) movlist_add_promo(movers.square[i], S, 5);
    }
    return list.count;
}

// Tests whether the drop at entry index merely prolongs a known mate: it plays the drop, takes one
// such piece from the attacker's hand and asks both tables for a mate that lands on the drop's
// square. Returns 2 for the mate hash, 1 for the solution table, 0 for neither.
int kai_drop_shortcut(int index, int bound) {
    refresh_cur_pointers();
    const movlist_entry e = cur_movlist().entry[index];
    const int kind = cur_board[e.from] & 7;
    const int s = target_of(e.to);
    tsume_line[cur_ply] = {e.from, e.to, cur_board[e.from], 0, 0};
    const int a = side_index(ex.attacker);
    // The tally is unsigned, so taking a piece from an empty count would wrap round.
    if (!hand_count(a, kind)) return 0;
    const int piece = cur_board[e.from];
    push_move(e.from, e.to, piece, 0);
    // As if the attacker had taken the piece and given it back: its hand holds one fewer.
    hand_tally[a][2 * kind] = static_cast<std::uint8_t>(hand_tally[a][2 * kind] - 1);
    hand_tally[a][0] = static_cast<std::uint8_t>(hand_tally[a][0] - 1);
    const kai_node* n = kai_hash_lookup(ex.attacker);
    const mate_hash_entry* m = mate_hash_probe(ex.attacker, bound + 2);
    // The drop and its capture add two plies, hence bound + 2: with a bound of 3, a mate in up to
    // 5 qualifies.
    const bool hash_mate = m && m->result > 0 && m->result <= bound + 2 && target_of(m->to) == s;
    const bool kai_mate = n && n->value <= bound + 2 && target_of(n->to) == s;
    hand_tally[a][2 * kind] = static_cast<std::uint8_t>(hand_tally[a][2 * kind] + 1);
    hand_tally[a][0] = static_cast<std::uint8_t>(hand_tally[a][0] + 1);
    pop_move(e.from, e.to, piece, 0);
    return hash_mate ? 2 : kai_mate ? 1 : 0;
}

int kai_extract_attack(int A) {
    const int p = cur_ply;
    pv_table[p][0] = {};
    // Attacker nodes lie two plies apart, so this polls at every second one along a line: from
    // root ply 1, at plies 1, 5 and 9.
    if ((p & 2) == 0 && (tsume_poll_abort() || tsume_deadline_passed())) return -2;
    if (path_is_repetition(A)) return kai_no_line;
    // Entered after the repetition test, so that deeper nodes can recognise a return to this
    // position.
    path_push_key(A);
    const kai_node* n = kai_hash_lookup(A);
    if (!n) {
        cur_move = {};
        return kai_no_line;
    }
    const int d = n->value;
    // The mate would fall at ply p + d. With the deepest leaf at ply 9, a mate in 3 from ply 4
    // ends at 7 and cannot be the defender's longest.
    if (p + d < ex.deepest) return kai_no_line;
    // At equal length the defender gains only by leaving the attacker less; with the hand part
    // already 0, long lines are cut here too.
    if (d >= 100 && p + d == ex.deepest && ex.deepest_hand == 0) return kai_no_line;
    const int from = move_from_of_table(A, n->from);
    const int to = n->to;
    refresh_cur_pointers();
    if (from < 11 || (is_drop_from(from) && !cur_board[from])) return kai_no_line;
    // The record was matched by key and hand alone, so its move must prove legal here before it is
    // played.
    if (check_move(from, to, A) != move_legal) return kai_no_line;
    const int piece = cur_board[from];
    const int captured = cur_board[target_of(to)];
    // Must be written before the push: find_checker reads this entry from the next ply to learn
    // how the check was given.
    tsume_line[p] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                     static_cast<std::uint8_t>(piece), static_cast<std::uint8_t>(captured), 3};
    if (memo_has(A, p)) return kai_no_line;
    push_move(from, to, piece, captured);
    const int value = kai_extract_defence(opponent_of(A), d);
    pop_move(from, to, piece, captured);
    // A stop request passes up unchanged, after the pop, and leaves no memo entry.
    if (value < 0) return value;
    store_pv_move(p, from, to, piece);
    memo_store(A, (value / 256 + p) & 0xFFFF, p);
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    return value;
}

// Here d is the mate distance the attacker's node read from the table, so 1 means the check just
// played ends the line. An empty defence list is a leaf as well, whatever d says.
int kai_extract_defence(int D, int d) {
    const int p = cur_ply;
    pv_table[p][0] = {};
    if (path_is_repetition(D)) return kai_no_line;
    path_push_key(D);
    const auto leaf = [&] {
        cur_move = {};
        const int v = leaf_value(p);
        if (p > ex.deepest) {
            ex.deepest = p;
            ex.deepest_hand = (v & 255) / 16;
        }
        return v;
    };
    if (d == 1) return leaf();
    refresh_cur_pointers();
    const int K = cur_piece_list[king_slot(D)];
    int checkers = 0;
    const int C = find_checker(D, checkers);
    bool keep = false;
    if (checkers == 1 && C) {
        const int step = step_between(K, C);
        const int S = (step == no_step) ? 0 : K + step;
        // Stored defences are loaded only when a single checker leaves the square next to the king
        // empty; otherwise kai_defence_gen starts from an empty list.
        if (S && is_board_square(S) && cur_board[S] == empty_code) keep = kai_hash_defences(D) > 0;
    }
    kai_defence_gen(D, keep);
    movlist_t& list_ref = cur_movlist();
    if (list_ref.count == 0) return leaf();
    const movlist_t list = list_ref;

    int best = kai_no_line;
    move_pair best_move{};
    int bound = 1599;
    int useless_square = 0;
    int shortcut_square = 0;
    struct answered {
        int from, to;
    } captured_answers[128];
    int answered_count = 0;
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry e = list.entry[i];
        const bool drop = is_drop_from(e.from);
        const int t = target_of(e.to);
        if (drop && t == useless_square) continue;
        bool skip = false;
        // Once the attacker has answered a move by capturing on its target square, the same piece
        // going there in its other form, promoted or not, is passed over.
        for (int j = 0; j < answered_count; ++j)
            skip = skip ||
                   (captured_answers[j].from == e.from && target_of(captured_answers[j].to) == t);
        if (skip) continue;
        // The first entry is searched even if it is a drop, so the shortcut applies from the
        // second on.
        if (drop && i > 0) {
            if (t == shortcut_square) continue;
            // The list of cur_ply is the one being walked: the shortcut reads entry i.
            list_ref = list;
            if (kai_drop_shortcut(i, bound)) {
                shortcut_square = t;
                continue;
            }
        }
        refresh_cur_pointers();
        const int piece = cur_board[e.from];
        const int captured = cur_board[t];
        tsume_line[p] = {e.from, e.to, static_cast<std::uint8_t>(piece),
                         static_cast<std::uint8_t>(captured), 0};
        push_move(e.from, e.to, piece, captured);
        const int value = kai_extract_attack(opponent_of(D));
        pop_move(e.from, e.to, piece, captured);
        if (value < 0) return value;
        const move_pair reply = cur_move;
        // Smaller means a later mate. The strict comparison keeps the earlier entry among equals.
        if (value < best) {
            store_pv_move(p, e.from, e.to, piece);
            best = value;
            best_move = {e.from, e.to};
            if (i + 1 < list.count && !drop) bound = 1599 - value / 256 - p;
        }
        if (!useless_square && drop && value != kai_no_line) {
            // The length of the attacker's mate after this drop. At ply 4 with the leaf at ply 6,
            // value / 256 is 1594 and m is 1599 - 1594 - 4 = 1.
            const int m = 1599 - value / 256 - p;
            const bool lands = target_of(reply.to) == t;
            const int kind = piece & 7;
            if (m == 1 && lands) useless_square = t;
            if (m == 1 && !ex.own_king && is_drop_from(reply.from) && distance_table[t][K] == 1)
                useless_square = t;
            if (m == 3 && lands && (kind == kind_pawn || hand_count(side_index(D), kind) > 0))
                useless_square = t;
        }
        if (target_of(reply.to) == t && answered_count < 128)
            captured_answers[answered_count++] = {e.from, e.to};
    }
    cur_move = best_move;
    return best;
}

int kai_extract(int A, int length) {
    (void)length;
    const int root = cur_ply;
    tsume_root_ply = root;
    ex.root = root;
    ex.attacker = A;
    ex.defender = opponent_of(A);
    refresh_cur_pointers();
    ex.own_king = cur_piece_list[king_slot(A)];
    if (!is_board_square(ex.own_king)) ex.own_king = 0;
    ex.deepest = 0;
    ex.deepest_hand = 0;
    compute_hash();
    clear_pv_table();
    count_hands();
    // The first running extraction takes the memo and the last one lets go of the pointer, so a
    // nested call shares it instead of wiping it.
    if (kai_memo_users++ == 0 && kai_memo_enabled) {
        take_memo();
        if (!kai_memo) tsume_notice_error("メモリ不足です。");
    }
    int value = 0;
    try {
        value = kai_extract_attack(A);
    } catch (...) {
        // The count must fall on this way out too, or the next extraction would not take the memo.
        if (--kai_memo_users == 0) kai_memo = nullptr;
        throw;
    }
    if (--kai_memo_users == 0) kai_memo = nullptr;
    cur_ply = root;
    refresh_cur_pointers();
    if (value < 0) return value;
    int n = 0;
    // A zero from square ends the line, here and in the copy, whose closing entry is cleared.
    for (; n < tsume_max_ply && pv_table[root][n].from; ++n)
        tsume_solution[n] = {pv_table[root][n].from, pv_table[root][n].to, pv_table[root][n].piece};
    tsume_solution[n] = {};
    if (n > 0) cur_move = {pv_table[root][0].from, pv_table[root][0].to};
    return n;
}

}  // namespace quendo
