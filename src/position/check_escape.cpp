#include "position/check_escape.h"

#include <bit>
#include <cstdint>

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/tsume_line.h"

namespace quendo {

check_escape_state escape_state;

namespace {

// Interposition tests nest once per renewed check. Each level either loses a defending piece
// or brings an attacker closer to the king, so real positions stay shallow; the bound only
// keeps a pathological position from exhausting the stack (the square then counts as
// refuted).
constexpr int max_nesting = 40;
int nesting = 0;

struct nest_guard {
    bool ok;
    nest_guard() : ok(nesting < max_nesting) { ++nesting; }
    ~nest_guard() { --nesting; }
};

thread_local escape_clock_check clock_check = nullptr;
thread_local unsigned captures_since_clock = 0;

// The clock is asked once every this many simulated captures: a clock read costs more than
// the capture's own test.
constexpr unsigned captures_per_clock_read = 32;

void ask_clock() {
    if (clock_check && ++captures_since_clock % captures_per_clock_read == 0) clock_check();
}

// Runs `undo` when the scope ends, however it ends.
template <typename Undo>
struct undo_on_exit {
    Undo undo;
    ~undo_on_exit() { undo(); }
};
template <typename Undo>
undo_on_exit(Undo) -> undo_on_exit<Undo>;

// Saves the working state and restores it when a nested test is done.
struct state_guard {
    check_escape_state saved = escape_state;
    ~state_guard() { escape_state = saved; }
};

int king_square_of(int side) {
    refresh_cur_pointers();
    const int k = cur_piece_list[king_slot(side)];
    return is_board_square(k) && cur_board[k] == make_piece(side, kind_king) ? k : 0;
}

void set_cur_move(int from, int to) {
    cur_move.from = static_cast<std::uint8_t>(from);
    cur_move.to = static_cast<std::uint8_t>(to);
}

// A board move left as the escape: a pawn, lance or knight that lands where it could never
// move again must promote, so the move carries the mark; anything else stays unmarked. The
// mover stands on the board and the square it goes to is unmarked, so the inline form without
// the drop and mark tests answers.
void set_board_escape(int from, int to) {
    const int forced = promotion_status_nodrop(from, to, cur_board[from]) == promo_must;
    set_cur_move(from, forced ? to | promote_flag : to);
}

bool pinned_to(int index, int square, int to) {
    return pinned_off_line(pin_list[index], square, to);
}

// A line from the king to the checker along which something could be put between them.
int line_step(int king, int checker) {
    const int step = step_between(king, checker);
    return step == no_step || is_knight_step(step) ? 0 : step;
}

bool is_drop_move(int from) {
    return is_drop_from(from);
}

enum class verdict { harmless, harmless_but_recheck, good_now, refuted };

// The board move of the lone interposer n to p, answered by x capturing it there (promoted
// when `promote`). Harmless when the defender is then not in check, or can step away, take
// the new checker or interpose against it; the answers by a king step or an interposition
// ask for the non-promoting capture to be examined too.
verdict move_capture_verdict(int side, int n, int x, int p, bool promote) {
    const int other = opponent_of(side);
    std::uint8_t* board = cur_board;
    std::uint8_t* list = cur_piece_list;
    std::uint8_t* slots = cur_slot_board;
    const int x_code = board[x];
    const int n_code = board[n];
    const int x_slot = slots[x];
    // n's slot, when the slot board names it (0 otherwise: nothing to take out).
    const int n_slot = slots[n] >= 1 && slots[n] <= 40 && list[slots[n]] == n ? slots[n] : 0;
    const int saved_slot_p = slots[p];
    board[p] = static_cast<std::uint8_t>(promote ? promote_code(x_code) : x_code);
    board[n] = empty_code;
    board[x] = empty_code;
    list[x_slot] = static_cast<std::uint8_t>(p);
    slots[p] = static_cast<std::uint8_t>(x_slot);
    // The captured interposer leaves the piece list too: a nested test that puts a piece on
    // its old square must not find it listed there a second time under n's slot.
    if (n_slot) list[n_slot] = 0;
    const undo_on_exit put_back{[&] {
        refresh_cur_pointers();
        board[p] = empty_code;
        board[n] = static_cast<std::uint8_t>(n_code);
        board[x] = static_cast<std::uint8_t>(x_code);
        list[x_slot] = static_cast<std::uint8_t>(x);
        if (n_slot) list[n_slot] = static_cast<std::uint8_t>(n);
        slots[p] = static_cast<std::uint8_t>(saved_slot_p);
        build_pin_lists();
    }};
    build_pin_lists();
    ask_clock();

    verdict result = verdict::refuted;
    sq_list checkers;
    if (attackers_of(escape_state.king, other, 1, checkers) == 0) {
        result = verdict::harmless;
    } else {
        state_guard keep;
        escape_state.checker = checkers.square[0];
        if (king_step_escape(0))
            result = verdict::harmless_but_recheck;
        else if (can_capture_checker(side))
            result = verdict::harmless;
        else if (can_interpose_move(side))
            result = verdict::harmless_but_recheck;
    }
    return result;
}

// x captures a piece dropped on p (promoted when `promote`). The pin lists are not rebuilt
// for the simulated position; the piece list follows x so that the attacker lists see it.
verdict drop_capture_verdict(int side, int x, int p, bool promote) {
    const int other = opponent_of(side);
    std::uint8_t* board = cur_board;
    std::uint8_t* list = cur_piece_list;
    std::uint8_t* slots = cur_slot_board;
    const int x_code = board[x];
    const int x_slot = slots[x];
    const int saved_slot_p = slots[p];
    board[p] = static_cast<std::uint8_t>(promote ? promote_code(x_code) : x_code);
    board[x] = empty_code;
    list[x_slot] = static_cast<std::uint8_t>(p);
    slots[p] = static_cast<std::uint8_t>(x_slot);
    const undo_on_exit put_back{[&] {
        refresh_cur_pointers();
        board[p] = empty_code;
        board[x] = static_cast<std::uint8_t>(x_code);
        list[x_slot] = static_cast<std::uint8_t>(x);
        slots[p] = static_cast<std::uint8_t>(saved_slot_p);
    }};
    ask_clock();

    verdict result = verdict::refuted;
    sq_list checkers;
    const int count = attackers_of(escape_state.king, other, 2, checkers);
    if (count == 0) {
        result = verdict::harmless_but_recheck;
    } else {
        bool taken = false;
        if (count == 1) {
            const int c2 = checkers.square[0];
            sq_list takers;
            attackers_of(c2, side, 10, takers);
            for (int i = 0; i < takers.count && !taken; ++i) {
                const int t = takers.square[i];
                if (is_king(board[t]))
                    taken = !is_attacked(c2, other);
                else
                    taken = !pin_list[side_index(side)].find(t);
            }
        }
        if (taken) {
            result = verdict::harmless;
        } else if (king_step_escape(0)) {
            result = verdict::harmless_but_recheck;
        } else if (count == 1) {
            // Against two checkers nothing can be put in between: only a king step helps.
            state_guard keep;
            escape_state.checker = checkers.square[0];
            const int step = line_step(escape_state.king, escape_state.checker);
            if (step != 0 && can_interpose_drop(side, step)) result = verdict::good_now;
        }
    }
    return result;
}

// The checker and whether it is a double check, from the move line or the board.
bool find_checker(int side, int king, int& checker, bool& double_check, bool& capture_test) {
    const int other = opponent_of(side);
    double_check = false;
    capture_test = true;
    const bool counted = cur_ply == 0 || tsume_line[cur_ply - 1].check == 3;
    if (counted) {
        sq_list found;
        const int n = attackers_of(king, other, 2, found);
        if (n == 0) return false;
        checker = found.square[0];
        double_check = n >= 2;
        return true;
    }
    const tsume_line_entry& last = tsume_line[cur_ply - 1];
    const bool drop = is_drop_move(last.from);
    if (drop || last.check == 0) {
        checker = target_of(last.to);
    } else if (last.check & 0x80) {
        checker = target_of(last.to);
        double_check = true;
    } else {
        checker = last.check;
    }
    // A check given by a drop deeper in a solve is taken as one that cannot be captured.
    capture_test = cur_ply == tsume_root_ply + 1 || !drop || last.check != 0;
    return true;
}

bool set_up_state(int side, bool& double_check, bool& capture_test) {
    side = side ? sente : gote;
    const int king = king_square_of(side);
    if (king == 0) return false;
    escape_state.king = king;
    escape_state.index = side_index(side);
    escape_state.other_index = 1 - escape_state.index;
    escape_state.checking_side = opponent_of(side);
    int checker = 0;
    if (!find_checker(side, king, checker, double_check, capture_test)) return false;
    escape_state.checker = checker;
    return true;
}

}  // namespace

escape_clock_scope::escape_clock_scope(escape_clock_check check) : saved_(clock_check) {
    clock_check = check;
}

escape_clock_scope::~escape_clock_scope() {
    clock_check = saved_;
}

void restart_escape_clock_count() {
    captures_since_clock = 0;
}

int king_step_escape(int leave_out) {
    refresh_cur_pointers();
    std::uint8_t* board = cur_board;
    const int king = escape_state.king;
    const int side = side_of_index(escape_state.index);
    const int other = escape_state.checking_side;
    const int king_code = board[king];
    board[king] = empty_code;
    int found = 0;
    for (int step : king_scan_steps) {
        const int t = king + step;
        const int there = board[t];
        if (t == leave_out || there == wall_code || is_side_piece(there, side)) continue;
        board[t] = static_cast<std::uint8_t>(king_code);
        const bool attacked = is_attacked(t, other);
        board[t] = static_cast<std::uint8_t>(there);
        if (!attacked) {
            set_cur_move(king, t);
            found = 1;
            break;
        }
    }
    board[king] = static_cast<std::uint8_t>(king_code);
    return found;
}

int can_capture_checker(int side) {
    side = side ? sente : gote;
    const int checker = escape_state.checker;
    // The takers are the first ten attackers of the checker in slot order, the king last; the
    // first that may take ends the test. The pin lists are built once there is a taker at all.
    constexpr int taker_limit = 10;
    constexpr std::uint64_t below_lances = (std::uint64_t{1} << 19) - 1;
    constexpr std::uint64_t below_majors = (std::uint64_t{1} << 35) - 1;
    refresh_cur_pointers();
    const std::uint8_t* board = cur_board;
    const std::uint8_t* list = cur_piece_list;
    // The takers next to the checker or a knight's jump away come first; the lances (slots
    // 19-22) and the bishops and rooks (35-38) that reach it from afar are added only when the
    // walk comes to their slots, and a pawn, silver or gold that may take usually ends it
    // before the bishops and rooks. The walk visits the same slots in the same order as over
    // the whole set.
    const stepping_attacker_slots near =
        stepping_attacker_slots_on(board, list, cur_slot_board, checker, side);
    std::uint64_t takers = near.set;
    bool lances_added = near.whole, majors_added = near.whole;
    // Adds a group of far attackers once no taker before its slots is left.
    const auto add_far_takers = [&] {
        if (!lances_added && (takers & below_lances) == 0) {
            takers |= sliding_attacker_slots_on(board, list, checker, side, 19, 22);
            lances_added = true;
        }
        if (!majors_added && (takers & below_majors) == 0) {
            takers |= sliding_attacker_slots_on(board, list, checker, side, 35, 38);
            majors_added = true;
        }
    };
    add_far_takers();
    if (takers == 0) return 0;
    build_pin_lists();
    for (int n = 1;; ++n) {
        const int a = list[std::countr_zero(takers)];
        if (is_king(board[a])) {
            if (list_attackers(checker, opponent_of(side), 1) == 0) {
                set_cur_move(a, checker);
                return 1;
            }
        } else if (!pin_list[side_index(side)].find(a)) {
            // A pinned piece is never used, whatever its line.
            set_board_escape(a, checker);
            return 1;
        }
        takers &= takers - 1;
        if (n == taker_limit) return 0;
        add_far_takers();
        if (takers == 0) return 0;
    }
}

int can_interpose_move(int side) {
    nest_guard depth;
    if (!depth.ok) return 0;
    side = side ? sente : gote;
    const int other = opponent_of(side);
    const int king = escape_state.king;
    const int checker = escape_state.checker;
    const int step = line_step(king, checker);
    if (step == 0) return 0;
    refresh_cur_pointers();
    int p = king + step;
    for (; p != checker && cur_board[p] == empty_code; p += step) {
        sq_list movers;
        attackers_of(p, side, 10, movers);
        int first = 0, unpinned = 0;
        for (int i = 0; i < movers.count; ++i) {
            const int a = movers.square[i];
            if (is_king(cur_board[a])) break;
            if (pin_list[side_index(side)].find(a)) continue;
            if (++unpinned == 1) first = a;
        }
        if (unpinned == 0) continue;
        // Two interposers: whichever is taken, the other can come again.
        if (unpinned >= 2) {
            set_board_escape(first, p);
            return 1;
        }
        sq_list capturers;
        attackers_of(p, other, 10, capturers);
        bool refuted = false;
        for (int i = 0; i < capturers.count && !refuted; ++i) {
            const int x = capturers.square[i];
            if (is_king(cur_board[x]) || pinned_to(side_index(other), x, p)) continue;
            const int status = promotion_status_nodrop(x, p, cur_board[x]);
            verdict v = move_capture_verdict(side, first, x, p, status != promo_never);
            if (v == verdict::harmless_but_recheck && status == promo_may)
                v = move_capture_verdict(side, first, x, p, false);
            refuted = v == verdict::refuted;
        }
        if (!refuted) {
            set_board_escape(first, p);
            return 1;
        }
    }
    return can_interpose_drop(side, step);
}

int can_interpose_drop(int side, int step) {
    nest_guard depth;
    if (!depth.ok) return 0;
    side = side ? sente : gote;
    const int index = side_index(side);
    const int other = opponent_of(side);
    if (hand_total(index) == 0) return 0;
    const int king = escape_state.king;
    const int checker = escape_state.checker;
    if (step == 0 || step == no_step || is_knight_step(step)) return 0;
    refresh_cur_pointers();
    for (int p = king + step; p != checker && cur_board[p] == empty_code; p += step) {
        sq_list capturers;
        attackers_of(p, other, 10, capturers);
        bool refuted = false;
        for (int i = 0; i < capturers.count && !refuted; ++i) {
            const int x = capturers.square[i];
            if (is_king(cur_board[x]) || pinned_to(side_index(other), x, p)) continue;
            const int status = promotion_status_at(x, p);
            verdict v = drop_capture_verdict(side, x, p, status != promo_never);
            if (v == verdict::harmless_but_recheck && status == promo_may)
                v = drop_capture_verdict(side, x, p, false);
            if (v == verdict::good_now) break;
            refuted = v == verdict::refuted;
        }
        if (refuted) continue;
        for (int kind = kind_rook; kind >= kind_pawn; --kind) {
            if (hand_count(index, kind) == 0) continue;
            if (!can_place_piece(make_piece(side, kind), p, side)) continue;
            set_cur_move(hand_slot(index, kind), p);
            return 1;
        }
    }
    return 0;
}

int can_escape_check(int side) {
    side = side ? sente : gote;
    bool double_check = false, capture_test = true;
    if (!set_up_state(side, double_check, capture_test)) {
        // No king, or nothing attacks it: there is no check to escape from.
        set_cur_move(0, 0);
        return 1;
    }
    if (double_check) return king_step_escape(0);
    if (capture_test && can_capture_checker(side)) return 1;
    if (king_step_escape(escape_state.checker)) return 1;
    build_pin_lists();
    return can_interpose_move(side);
}

int can_escape_by_interposing(int side) {
    side = side ? sente : gote;
    bool double_check = false, capture_test = true;
    if (!set_up_state(side, double_check, capture_test) || double_check) return 0;
    build_pin_lists();
    return can_interpose_move(side);
}

int king_has_escape(int king, int side) {
    refresh_cur_pointers();
    side = side ? sente : gote;
    if (!is_board_square(king)) return 0;
    std::uint8_t* board = cur_board;
    const int other = opponent_of(side);
    const int king_code = board[king];
    board[king] = empty_code;
    int found = 0;
    for (int step : king_scan_steps) {
        const int t = king + step;
        const int there = board[t];
        if (there != empty_code && !is_enemy_piece(there, side)) continue;
        board[t] = static_cast<std::uint8_t>(king_code);
        const bool attacked = list_attackers(t, other, 1) > 0;
        board[t] = static_cast<std::uint8_t>(there);
        if (!attacked) {
            found = 1;
            break;
        }
    }
    board[king] = static_cast<std::uint8_t>(king_code);
    return found;
}

}  // namespace quendo
