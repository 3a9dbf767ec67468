/*
 * Builds and narrows the move list of the root position before it is searched, and answers a few
 * yes-or-no questions about single root moves. The list comes from threat evasions filtered by
 * mate searches, from the ordinary selection, or from that selection merged with the brinkmate
 * search's candidates. The builders work on globals shared with the node search, so each switches
 * to ply 0 and leaves a scope object to restore the ply, even when a stop is thrown. A mate
 * search's -1 becomes a search_stop exception, while 0 means no mate was found. Attack maps and
 * hand counts have to describe ply 0 when the tests read them, hence the repeated rebuilding.
 */
#include "search/root_tests.h"

#include <algorithm>
#include <cstdint>

#include "eval/evaluate.h"
#include "movegen/defence.h"
#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/types.h"
#include "position/zobrist.h"
#include "search/attack_lookahead.h"
#include "search/engine_flags.h"
#include "search/move_estimate.h"
#include "search/node_cache.h"
#include "search/node_leaf.h"
#include "search/node_ply_scope.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/pv_table.h"
#include "search/run_time.h"
#include "search/search_guard.h"
#include "search/think_deadline.h"
#include "settings/settings.h"
#include "tsume/brinkmate_search.h"
#include "tsume/long_hash.h"
#include "tsume/long_search.h"
#include "tsume/mate_result.h"
#include "tsume/quick_search.h"

namespace quendo {

int evasion_filter_ran = 0;
// When set, it replaces both mate searches in opponent_mate_after, and its return value is read as
// the mate length.
evasion_probe_fn evasion_probe_hook = nullptr;

namespace {

// Puts the engine's mate flag back as it was found, on every exit.
struct mate_flag_scope {
    // Taken before the constructor body raises the flag, so nested scopes work: the inner one puts
    // back 1, the outer one the original value.
    std::uint8_t saved = mate_result_store_on;
    mate_flag_scope() { mate_result_store_on = 1; }
    ~mate_flag_scope() { mate_result_store_on = saved; }
    mate_flag_scope(const mate_flag_scope&) = delete;
    mate_flag_scope& operator=(const mate_flag_scope&) = delete;
};

// Puts cur_ply and its pointers back on every exit, a stop included.
struct ply_restore {
    int saved = cur_ply;
    ~ply_restore() {
        cur_ply = saved;
        refresh_cur_pointers();
    }
};

// Off-board squares read as wall_code, so callers can pass any index without a range check of
// their own.
int code_at(int square) {
    return is_board_square(square) ? cur_board[square] : wall_code;
}

bool holds_side_piece(int square, int side) {
    const int c = code_at(square);
    return is_piece(c) && owner_of(c) == side;
}

// Returns 0 when the piece list and the board disagree or the king is absent; callers must treat 0
// as no king, not as a square.
int king_square_of(int side) {
    const int k = cur_piece_list[king_slot(side)];
    return is_board_square(k) && cur_board[k] == make_piece(side, kind_king) ? k : 0;
}

// The 99 for an off-board argument exceeds every distance limit used below, so such a pair counts
// as far apart.
int steps_between(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 99;
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

// Reads the full attack map, which must already match the current position; without a king the
// answer is false.
bool side_in_check(int side) {
    const int k = king_square_of(side);
    return k != 0 && attack_map.full.count(k, 1 - side_index(side)) > 0;
}

bool is_big_slider(int kind) {
    return kind == kind_bishop || kind == kind_rook || kind == kind_horse || kind == kind_dragon;
}

// The opponent's mate searches after a trial move on ply 1: the quick search first when a
// threat length is known, then the long search at the root.
int opponent_mate_after(int opp, int plies, int quick_plies, int budget_ms) {
    if (evasion_probe_hook != nullptr)
        return evasion_probe_hook(opp, plies, quick_plies, budget_ms);
    int mate = 0;
    if (quick_plies > 0) {
        // The quick search gets ten plies beyond the known threat, at most 25: a threat of 7 gives
        // 17, one of 19 gives 25. Finding nothing here proves little, so the long search still
        // follows.
        mate = tsume_quick_search(opp, quick_skip1, std::min(quick_plies + 10, 25), budget_ms);
        if (mate == -1) throw search_stop{-1};
    }
    if (mate <= 0) mate = mate_search_root(opp, 0, plies, budget_ms);
    return mate;
}

bool on_square_list(const std::uint8_t* squares, int count, int square) {
    return std::find(squares, squares + count, square) != squares + count;
}

}  // namespace

// Short time limits are tested before the level, so they override it: level 6 with 30 seconds
// gives 9 plies even against an 11-ply threat, which would get 11 without a limit. Zero seconds
// means no limit and falls through to the level rules.
int threat_defence_plies(int level, int seconds, int threat_plies) {
    if (level <= 1 || (seconds >= 1 && seconds <= 10)) return 3;
    if (seconds >= 11 && seconds <= 60) return 9;
    if (level > 5 && threat_plies >= 11) return 11;
    if (level > 4) return 9;
    if (level == 4) return 7;
    return 5;
}

// A limit of 1 to 10 seconds forces 3 plies whatever the level; otherwise a danger above 1 buys
// two more plies from level 4 up, except in the 11 to 20 second case at level 6 and above.
int brinkmate_root_plies(int level, int seconds, int danger) {
    if (seconds >= 1 && seconds <= 10) return 3;
    if (seconds >= 11 && seconds <= 20 && level >= 6) return 5;
    if (level >= 5) return danger > 1 ? 9 : 7;
    if (level == 4) return danger > 1 ? 5 : 3;
    return 3;
}

// A budget of 0 or less means unlimited, so under a deadline it becomes the time left. With 200 ms
// left, 500 becomes 200 and 0 becomes 200. The cap never drops below 1, since 0 would read as no
// limit again, and 1 << 30 keeps the narrowing to int in range.
int root_budget_cap(int budget_ms) {
    if (!think_deadline_applies()) return budget_ms;
    const std::int64_t left = think_time_left_ms();
    const int cap = left < 1 ? 1 : static_cast<int>(std::min<std::int64_t>(left, 1 << 30));
    return budget_ms <= 0 ? cap : std::min(budget_ms, cap);
}

// Returns the mate length, or 0 for no mate. The hash is allocated on first use, and a failed
// allocation also gives 0, so callers cannot tell it from a search that found nothing.
int mate_search_root(int side, int maps_built, int ply_limit, int budget_ms) {
    ply_restore restore;
    mate_flag_scope flag;
    if (tsume_long_hash == nullptr && tsume_long_hash_alloc() != 0) return 0;
    const int r = tsume_long_search(side, maps_built, root_budget_cap(budget_ms), ply_limit);
    if (r == -1) throw search_stop{-1};
    return r > 0 ? r : 0;
}

int is_futile_check(int side, int from, int to) {
    ply0_scope at_root;
    const int target = target_of(to);
    const int opp = opponent_of(side);
    const int king = king_square_of(opp);
    if (king == 0 || !is_board_square(target)) return 0;
    const bool drop = is_drop_from(from);
    int mover = code_at(from);
    if (drop) mover = is_hand_slot(from) ? cur_board[from] : wall_code;
    if (!is_piece(mover) || owner_of(mover) != side) return 0;
    if (promotes(to)) mover = promote_code(mover);

    // The check is read on the board with the mover lifted from its square.
    const int captured = cur_board[target];
    // Nothing between here and the restoring lines may return early, or the board would keep the
    // trial move.
    int saved_from = 0;
    if (!drop) {
        saved_from = cur_board[from];
        cur_board[from] = empty_code;
    }
    cur_board[target] = static_cast<std::uint8_t>(mover);
    // Only a check given by the moved piece itself counts; one discovered by its departure gives
    // 0.
    const int checks = piece_attacks(target, king);
    cur_board[target] = static_cast<std::uint8_t>(captured);
    if (!drop) cur_board[from] = static_cast<std::uint8_t>(saved_from);
    if (!checks) return 0;

    // The maps predate the move, so a piece moving from the board is itself counted among the
    // attackers of its target. Support of 1 therefore means nobody backs it, while for a drop the
    // same situation reads 0.
    const int own = side_index(side);
    if (attack_map.free.count(target, 1 - own) == 0) return 0;
    const int support = attack_map.free.count(target, own);
    if (drop) return support == 0 ? 1 : 0;
    if (support > 1) return 0;
    if (captured == empty_code) return 1;
    const int taken = kind_of(captured);
    const bool cheap = taken == kind_pawn || taken == kind_lance || taken == kind_knight;
    // A capture normally justifies the check, but a bishop or rook, promoted or not, that takes an
    // unpromoted pawn, lance or knight and can be retaken still counts as futile.
    return is_big_slider(kind_of(mover)) && cheap ? 1 : 0;
}

// Plays each root move on ply 1 and removes it when the opponent then has a mate. Returns 1 only
// if every move lost and the one with the longest mate was put back as the sole entry.
int evasion_mate_filter(int side, int plies, int quick_plies) {
    evasion_filter_ran = 1;
    ply_restore restore;
    cur_ply = 0;
    refresh_cur_pointers();
    movlist_t& list = movlist[0];
    const int count = list.count;
    if (count == 0) return 0;
    // Fixed from the initial count, so removals do not raise it: 4 moves get 500 ms per search, 20
    // get 300, and 50 get 100.
    int budget = count <= 5 ? 500 : count < 32 ? 300 : 5000 / count;
    const int search_plies = count <= 5 ? plies + 2 : plies;
    const int opp = opponent_of(side);

    std::uint8_t failed[movlist_capacity];
    int failed_count = 0;
    int longest = 0;
    movlist_entry longest_move{};
    node_ply_scope scope;
    mate_flag_scope flag;
    for (int i = 0; i < list.count;) {
        // Out of time: the moves not yet tried stay, as nothing is known against them.
        if (think_out_of_time()) break;
        // Copied rather than referenced, because a removal below changes the slot. The index
        // advances only for a kept move, as a removal brings an untried entry into the same place.
        const movlist_entry e = list.entry[i];
        const int to = target_of(e.to);
        const bool drop = is_drop_from(e.from);
        const int kind = unpromoted_kind(cur_board[e.from]);
        const int captured = drop ? empty_code : cur_board[to];
        // A pawn dropped here was already answered by a mate starting with a move to this same
        // square, so other drops there are discarded unsearched. Knights and bishops are still
        // tried. The saving depends on the pawn drop coming earlier in the list.
        if (drop && kind != kind_knight && kind != kind_bishop &&
            on_square_list(failed, failed_count, to)) {
            movlist_remove(i);
            continue;
        }
        cur_move = {e.from, e.to};
        write_line(e.from, e.to, 0);
        ++cur_ply;
        copy_parent_ply();
        make_current_move();
        const int mate =
            opponent_mate_after(opp, search_plies, quick_plies, root_budget_cap(budget));
        cur_ply = 0;
        refresh_cur_pointers();
        // After a found mate cur_move no longer holds the own move but the mate's first move,
        // which the pawn-drop test below needs.
        const move_pair reply = cur_move;
        unhash_move(e.from, e.to, captured);
        if (mate <= 0) {
            ++i;
            continue;
        }
        if (mate > longest) {
            longest = mate;
            longest_move = e;
        }
        if (drop && kind == kind_pawn && target_of(reply.to) == to &&
            !on_square_list(failed, failed_count, to))
            failed[failed_count++] = static_cast<std::uint8_t>(to);
        movlist_remove(i);
    }
    if (list.count > 0 || longest == 0) return 0;
    // Unless play_to_end is set, a longest mate under 5 plies leaves the list empty and returns 0;
    // the caller then has no evasion from this filter.
    if (!play_to_end && longest < 5) return 0;
    list.count = 1;
    list.entry[0] = longest_move;
    return 1;
}

void threat_defence_list(int side, int threat_plies, int seconds) {
    ply_restore restore;
    cur_ply = 0;
    refresh_cur_pointers();
    root_threat_mode = 1;
    threat_length = threat_plies;
    search_depth = 0;
    if (gen_defence(side) > 0) {
        const int plies = threat_defence_plies(search_level, seconds, threat_plies);
        evasion_mate_filter(side, plies, threat_plies);
    }
    // The filter's searches worked on positions after trial moves, so ply 0's maps and hands are
    // rebuilt before checks are generated. Those checks come after the filter and are not tested
    // by it.
    build_attack_maps();
    count_hands();
    gen_check_candidates(side, 0);
}

int root_select_list(int side, const saved_checks_t& saved, int node_type) {
    ply_restore restore;
    cur_ply = 0;
    refresh_cur_pointers();
    build_attack_maps();
    count_hands();
    {
        node_cache_t own_cache;
        node_cache_t opp_cache;
        const int own = evaluate(side, 1, own_cache, -score_inf, score_inf);
        const int theirs = evaluate(opponent_of(side), 1, opp_cache, -score_inf, score_inf);
        // Each evaluation is from its own side's view, so equal and opposite scores cancel; the
        // sum shows only what both sides count in their favour. It is set just for the selection
        // below and cleared on both exits, exception included.
        root_eval_sum = own + theirs;
    }
    node_cache_t cache;
    build_attack_maps();
    count_hands();
    int result = 0;
    try {
        result = select_node_moves(node_type, side, cache);
    } catch (...) {
        root_eval_sum = 0;
        throw;
    }
    // The sum belongs to the root's selection alone; every other node reads 0.
    root_eval_sum = 0;
    cur_ply = 0;
    refresh_cur_pointers();
    build_attack_maps();
    count_hands();
    // Added after the selection, which refills the list and would lose them.
    for (int i = 0; i < saved.count && i < saved_checks_t::capacity; ++i)
        movlist_add_tagged(saved.move[i].from, saved.move[i].to, 100, tag_check);
    return result;
}

int root_normal_list(think_state_t& think, int side, const saved_checks_t& saved, int node_type,
                     int seconds) {
    const int result = root_select_list(side, saved, node_type);
    ply_restore restore;
    cur_ply = 0;
    refresh_cur_pointers();
    // With a limit, seconds / 10 is at least 1 here (45 gives 4), so 0 reaches the call only when
    // there is no limit.
    if ((seconds == 0 || seconds > 10) && !side_in_check(side) && !think_out_of_time())
        tseme(think, opponent_of(side), seconds / 10);
    return result;
}

// Returns 2 when the brinkmate search succeeds, with the move in cur_move and the principal
// variation; 1 when its candidates were merged into a normal selection; 0 when the level is below
// 2 or no candidates remain, in which case no selection has been made.
int brinkmate_root(think_state_t& think, int side, int level_value, int danger, int seconds,
                   const saved_checks_t& saved) {
    (void)level_value;
    if (search_level < 2) return 0;
    ply_restore restore;
    cur_ply = 0;
    refresh_cur_pointers();
    const int plies = brinkmate_root_plies(search_level, seconds, danger);
    // The brinkmate search leaves its attacking candidates in ply 0's list.
    movlist[0].count = 0;

    // Capped by what the think's limit leaves (none without a limit).
    const int r = hissi_search(side, 1, plies, root_budget_cap(0));
    cur_ply = 0;
    refresh_cur_pointers();
    if (r == -1) throw search_stop{-1};
    if (r > 0) {
        const move_pair m = cur_move;
        const int piece = is_drop_from(m.from) || is_board_square(m.from) ? cur_board[m.from] : 0;
        store_pv_move(0, m.from, m.to, piece, true);
        cur_move = m;
        return 2;
    }
    // The candidates the brinkmate search left: copied, since the selection refills the list.
    const movlist_t candidates = movlist[0];
    if (candidates.count == 0) return 0;

    root_select_list(side, saved, 0);
    cur_ply = 0;
    refresh_cur_pointers();
    for (int i = 0; i < candidates.count; ++i) {
        const movlist_entry& e = candidates.entry[i];
        // Up to three candidates are all taken; from four on, only those with a priority above
        // 100.
        if (candidates.count <= 3 || e.priority > 100)
            movlist_add_tagged(e.from, e.to, e.priority, tag_brinkmate);
    }
    movlist_sort();
    if ((seconds == 0 || seconds > 10) && threat_length == 0 && !side_in_check(side) &&
        !think_out_of_time())
        tseme(think, opponent_of(side), seconds / 10);
    return 1;
}

// A cheap screen that returns 1 whenever a threat cannot be ruled out. It returns 0 only after a
// quiet move by a short-range piece, more than five steps from the king, that opened no line.
int threat_possible(int side) {
    ply0_scope at_root;
    if (cur_move_no < 2) return 1;
    const int mark = chosen_move_tag_at(cur_move_no);
    if ((mark & 0x80) != 0 || (mark & 0x7F) == tag_check) return 1;
    const search_line_entry& last = opponent_last_move(0);
    if (last.to == 0) return 1;
    const int opp = opponent_of(side);
    const int kind = unpromoted_kind(last.piece);
    if (kind == kind_lance || kind == kind_bishop || kind == kind_rook) return 1;
    const int to = target_of(last.to);
    const int king = king_square_of(side);
    if (king != 0 && steps_between(to, king) <= 5) return 1;
    if (last.captured != 0) return 1;
    if (is_drop_from(last.from) || !is_board_square(last.from)) return 0;

    // The vacated square on a line of one of the opponent's long-range pieces.
    const int vacated = last.from;
    // Squares are file * 10 + rank. Pieces standing in between are not examined, so a blocked line
    // also counts and the answer leans towards 1. A sente lance on 99 matches a vacated 97, since
    // the rank difference is -2.
    for (int s = 11; s <= 99; ++s) {
        if (!is_board_square(s) || s == vacated || !holds_side_piece(s, opp)) continue;
        const int k = kind_of(cur_board[s]);
        const int df = file_of(vacated) - file_of(s);
        const int dr = rank_of(vacated) - rank_of(s);
        const bool same_file = df == 0;
        const bool same_rank = dr == 0;
        const bool diagonal = df != 0 && (df == dr || df == -dr);
        if (k == kind_lance && same_file && sign(dr) == (opp == sente ? -1 : 1)) return 1;
        if ((k == kind_bishop || k == kind_horse) && diagonal) return 1;
        if ((k == kind_rook || k == kind_dragon) && (same_file || same_rank)) return 1;
    }
    return 0;
}

int safe_capture_move(int side, int from, int to) {
    ply0_scope at_root;
    const int target = target_of(to);
    if (!is_board_square(target) || !holds_side_piece(from, side)) return 0;
    const int victim = code_at(target);
    if (!is_piece(victim) || owner_of(victim) == side) return 0;
    const int own = side_index(side);
    const int theirs = 1 - own;
    const int vk = kind_of(victim);
    const int vbase = unpromoted_kind(victim);
    const bool big_victim =
        vbase == kind_silver || vbase == kind_gold || vbase == kind_bishop || vbase == kind_rook;
    bool considered = big_victim;
    if (!considered &&
        (vk == kind_tokin || vk == kind_promoted_lance || vk == kind_promoted_knight)) {
        const int king = king_square_of(side);
        // These small promoted pieces matter only within two steps of the own king, and only when
        // the capturing piece is the square's single own attacker.
        considered = king != 0 && steps_between(target, king) <= 2 &&
                     attack_map.free.count(target, own) == 1;
    }
    if (!considered) return 0;

    const int mk = kind_of(cur_board[from]);
    // A pawn or tokin gives up so little for such a piece that defenders are not even counted.
    if (mk == kind_pawn || mk == kind_tokin) return 1;
    const bool cheap_mover = mk == kind_king || mk == kind_lance || mk == kind_knight ||
                             mk == kind_promoted_lance || mk == kind_promoted_knight;
    if (is_big_slider(vk) && cheap_mover) return 1;
    const int defenders = attack_map.free.count(target, theirs);
    if (defenders == 0) return 1;
    if (defenders != 1 || !is_king(code_at(attack_map.free.first(target, theirs)))) return 0;
    // With the king as the only defender, a second own attacker is enough, because the king may
    // not retake on a covered square.
    if (attack_map.free.count(target, own) >= 2) return 1;

    // The single attacker backed on its line, behind its origin, by a long-range piece.
    const int df = sign(file_of(from) - file_of(target));
    const int dr = sign(rank_of(from) - rank_of(target));
    const int fd = file_of(from) - file_of(target);
    const int rd = rank_of(from) - rank_of(target);
    const bool orthogonal = df == 0 || dr == 0;
    const bool diagonal = fd == rd || fd == -rd;
    if (!orthogonal && !diagonal) return 0;
    const int step = df * 10 + dr;
    // The capturing piece leaves its square, so a slider behind it then covers the target. For 55
    // takes 54 the step is +1 and the walk starts at 56: a rook on 58 with 56 and 57 empty gives
    // 1. The first piece met decides, and a knight's capture lies on no line and was rejected
    // above.
    for (int s = from + step; is_board_square(s); s += step) {
        const int c = cur_board[s];
        if (c == empty_code) continue;
        if (!is_piece(c) || owner_of(c) != side) return 0;
        const int k = kind_of(c);
        if (orthogonal) return k == kind_rook || k == kind_dragon ? 1 : 0;
        return k == kind_bishop || k == kind_horse ? 1 : 0;
    }
    return 0;
}

}  // namespace quendo
