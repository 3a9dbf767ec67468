#include "position/attack_primitives.h"

#include <bit>
#include <initializer_list>

#include "position/board_tables.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/walk_meets.h"

namespace quendo {

sq_list attacker_list;
sq_list target_list;

// Filled at start-up from piece_steps and piece_slides, which are constant-initialized.
const walk_start_table walk_starts = [] {
    walk_start_table table;
    for (int index = 0; index < 2; ++index)
        for (int kind = 0; kind < 16; ++kind)
            for (int s = 0; s < 100; ++s) {
                if (!is_board_square(s)) continue;
                square_walk& w = table.walk[index][kind][s];
                for (int i = 0; i < piece_step_count[kind]; ++i) {
                    const int step = index ? -piece_steps[kind][i] : piece_steps[kind][i];
                    const int t = step_from(s, step);
                    if (!is_board_square(t)) continue;
                    w.first[w.count] = static_cast<std::uint8_t>(t);
                    w.slide[w.count] = static_cast<std::int8_t>(piece_slides[kind][i] ? step : 0);
                    ++w.count;
                }
            }
    return table;
}();

namespace {

// Kind sets of the attack scan, by piece code low nibble: which kinds step onto a square from
// each neighbouring position. Seen from the attacker: "forward" is the way its pawns move.
constexpr std::uint16_t kinds(std::initializer_list<int> list) {
    std::uint16_t mask = 0;
    for (int k : list) mask = static_cast<std::uint16_t>(mask | 1u << k);
    return mask;
}
constexpr std::uint16_t promoted_kinds = kinds({9, 10, 11, 12, 13, 14, 15});
// Straight forward onto the square: everything but bishops and knights.
constexpr std::uint16_t steps_forward = kinds({1, 2, 4, 5, 7, 8}) | promoted_kinds;
// A forward diagonal.
constexpr std::uint16_t steps_forward_diagonal = kinds({4, 5, 6, 8}) | promoted_kinds;
// Sideways or straight back.
constexpr std::uint16_t steps_side_or_back = kinds({5, 7, 8}) | promoted_kinds;
// A backward diagonal.
constexpr std::uint16_t steps_back_diagonal = kinds({4, 6, 8, 14, 15});
constexpr std::uint16_t slides_file_forward = kinds({2, 7, 15});  // lance, rook, dragon
constexpr std::uint16_t slides_orthogonal = kinds({7, 15});
constexpr std::uint16_t slides_diagonal = kinds({6, 14});

// The first square past s along the step that is not empty: a piece, or the wall that ends
// the line.
inline int first_occupied(const std::uint8_t* board, int s, int step) {
    int t = s + step;
    while (board[t] == empty_code) t += step;
    return t;
}

inline bool is_sliding_step(int code, int i) {
    return piece_slides[code & 0x0F][i] != 0;
}

// How each kind reaches the square d = target - square away, for d in -12..12 (index d + 12),
// by side index: bit 0 when one of its steps is d, bit 1 when one of its sliding steps is d.
// Steps are distinct within a kind, so at most one step matches either test.
enum : std::uint8_t { has_step = 1, slides_step = 2 };
struct reach_table {
    std::uint8_t how[2][16][25] = {};
};
constexpr int reach_span = 12;
const reach_table reaches = [] {
    reach_table table;
    for (int index = 0; index < 2; ++index)
        for (int kind = 0; kind < 16; ++kind)
            for (int i = 0; i < piece_step_count[kind]; ++i) {
                const int step = index ? -piece_steps[kind][i] : piece_steps[kind][i];
                std::uint8_t& how = table.how[index][kind][step + reach_span];
                how = static_cast<std::uint8_t>(how | has_step |
                                                (piece_slides[kind][i] ? slides_step : 0));
            }
    return table;
}();

// Which kinds may reach a square d = target - from away at all, for d in -99..99 (index
// d + 99), by side index: bit k set when d is one of kind k's steps or a whole number of one of
// its sliding steps. Every answer of code_reaches lies inside these sets, so a scan over many
// pieces skips the others with one table read before asking it. No reach is longer than 88;
// the span goes to 99 so that a scan may look up a target against index 0 as well.
constexpr int reach_mask_span = 99;
struct reach_mask_table {
    std::uint16_t kinds[2][2 * reach_mask_span + 1] = {};
};
const reach_mask_table reach_masks = [] {
    reach_mask_table table;
    for (int index = 0; index < 2; ++index)
        for (int kind = 0; kind < 16; ++kind)
            for (int i = 0; i < piece_step_count[kind]; ++i) {
                const int step = index ? -piece_steps[kind][i] : piece_steps[kind][i];
                const int reach = piece_slides[kind][i] ? 8 : 1;
                for (int n = 1; n <= reach; ++n) {
                    std::uint16_t& bits = table.kinds[index][n * step + reach_mask_span];
                    bits = static_cast<std::uint16_t>(bits | 1u << kind);
                }
            }
    return table;
}();

// For each side index and piece code, the bit of the code's kind when it is a piece of that
// side, else 0 (empty, wall, the other side's pieces): one read answers both the side test and
// the kind lookup of the attacker scan.
struct side_kind_table {
    std::uint16_t bit[2][256] = {};
};
constexpr side_kind_table side_kinds = [] {
    side_kind_table table;
    for (int index = 0; index < 2; ++index)
        for (int code = 0; code < 256; ++code)
            if (is_side_piece(code, side_of_index(index)))
                table.bit[index][code] = static_cast<std::uint16_t>(1u << (code & 0x0F));
    return table;
}();

// code_attacks_on past its guards. A step that lands on the target hits it, unless it is a
// knight jump wrapping round the board's edge (which the step table pairs up all the same);
// a farther target needs a sliding step along the line and empty squares up to it.
inline bool code_reaches(const std::uint8_t* board, int code, int from, int target) {
    const int line = step_between(from, target);
    if (line == no_step) return false;
    const std::uint8_t* how = reaches.how[is_sente_piece(code) ? 1 : 0][code & 0x0F] + reach_span;
    const int d = target - from;
    if (d >= -reach_span && d <= reach_span && (how[d] & has_step))
        return !is_knight_step(d) || step_from(from, d) == target;
    if (line < -reach_span || line > reach_span || !(how[line] & slides_step)) return false;
    int s = from + line;
    while (s != target && board[s] == empty_code) s += line;
    return s == target;
}

// The walk behind move_targets_on and piece_control_on: each step in turn, a sliding one on
// over empty squares until the row says stop or a piece is reached. The count is kept in a
// local so that the square stores do not force it back to memory on every step.
//
// Every square met is stored at the next free place and counted only when the walk records
// it, so each square costs one branch (does the walk end here) instead of three that go
// either way; a single step is a slide that never goes on past its first square. Squares past
// the capacity are counted but not stored, and the count is cut to the capacity at the end,
// which keeps the first squares as a walk that stops storing there would.
int walk_targets(const std::uint8_t* board, const square_walk& w, const std::uint8_t* meets,
                 sq_list& out) {
    std::uint8_t* squares = out.square;
    int n = 0;
    for (int k = 0; k < w.count; ++k) {
        int t = w.first[k];
        const int step = w.slide[k];
        const int goes_on = step != 0 ? walk_goes_on : 0;
        for (;; t += step) {
            const int m = meets[board[t]];
            if (n < sq_list_capacity) [[likely]]
                squares[n] = static_cast<std::uint8_t>(t);
            n += m & walk_records;
            if ((m & goes_on) == 0) break;
        }
    }
    if (n > sq_list_capacity) [[unlikely]]
        n = sq_list_capacity;
    out.count = static_cast<std::uint8_t>(n);
    return n;
}

// walk_targets for a kind without a sliding step: each step looks at one square, so there is no
// ray to follow and no test of whether the walk goes on. At most eight squares, well inside the
// list's capacity.
int step_targets(const std::uint8_t* board, const square_walk& w, const std::uint8_t* meets,
                 sq_list& out) {
    static_assert(sq_list_capacity >= 8);
    std::uint8_t* squares = out.square;
    int n = 0;
    for (int k = 0; k < w.count; ++k) {
        const int t = w.first[k];
        squares[n] = static_cast<std::uint8_t>(t);
        n += meets[board[t]] & walk_records;
    }
    out.count = static_cast<std::uint8_t>(n);
    return n;
}

// The kinds with a sliding step (lance, bishop, rook, horse, dragon), by piece code low nibble.
inline constexpr unsigned sliding_kinds = 1u << 2 | 1u << 6 | 1u << 7 | 1u << 14 | 1u << 15;

// The targets of the piece code on its square by the walk it takes: the kinds that never slide
// take the shorter one, which visits the same squares in the same order.
int code_targets(const std::uint8_t* board, int code, const square_walk& w,
                 const std::uint8_t* meets, sq_list& out) {
    return sliding_kinds >> (code & 0x0F) & 1 ? walk_targets(board, w, meets, out)
                                              : step_targets(board, w, meets, out);
}

// The piece in `slot` of the list when it is one of the side's and reaches t, else 0. The tests
// are folded into one mask (a slot off the board reads index 0, a wall, which no kind set
// holds) so that the slot walks have a single, mostly untaken branch instead of three that go
// either way.
inline int slot_reaching(const std::uint8_t* board, const std::uint8_t* list, int slot, int t,
                         const std::uint16_t* may_reach, const std::uint16_t* own_kind) {
    const int square = list_squares.square[list[slot]];
    const int code = board[square];
    if ((may_reach[-square] & own_kind[code]) == 0) return 0;
    return code_reaches(board, code, square, t) ? square : 0;
}

// The side's king (side given as sente or gote), when it stands next to t and reaches it.
inline bool king_reaches(const std::uint8_t* board, const std::uint8_t* list, int t, int side) {
    const int king = list[king_slot(side)];
    return is_board_square(king) && king != t && is_side_piece(board[king], side) &&
           distance_table[king][t] == 1 && code_reaches(board, board[king], king, t);
}

}  // namespace

// The attacker's own forward direction is m (+1 gote, -1 sente); every offset below is the
// gote offset times m. Adjacent squares and knight jumps are tested before any slide.
bool is_attacked_on(const std::uint8_t* board, int s, int side) {
    if (!is_board_square(s)) return false;
    side = side ? sente : gote;
    const int m = side ? -1 : 1;
    // The eight neighbours and the two knight squares, each a table read of "the kind's bit
    // when the side's piece stands there" masked by the kinds that step onto s from there,
    // folded into one test: which neighbour attacks, if any, is anyone's guess, so the reads
    // are not branched on one by one.
    const std::uint16_t* own_kind = side_kinds.bit[side_index(side)];
    unsigned near = own_kind[board[s - m]] & steps_forward;
    near |= (own_kind[board[s - 11 * m]] | own_kind[board[s + 9 * m]]) & steps_forward_diagonal;
    near |= (own_kind[board[s - 10 * m]] | own_kind[board[s + 10 * m]] | own_kind[board[s + m]]) &
            steps_side_or_back;
    near |= (own_kind[board[s - 9 * m]] | own_kind[board[s + 11 * m]]) & steps_back_diagonal;
    // A knight lands two ranks ahead of where it stands, so it never attacks the first two
    // ranks in front of it; for those the jump squares are replaced by index 0 (a wall),
    // which also keeps both reads on the board's index range.
    const int rank = rank_of(s);
    const bool jumps = side ? rank <= 7 : rank >= 3;
    const int jump_from_a = jumps ? s - 12 * m : 0;
    const int jump_from_b = jumps ? s + 8 * m : 0;
    near |= (own_kind[board[jump_from_a]] | own_kind[board[jump_from_b]]) & kinds({3});
    if (near != 0) return true;
    // Along each line the first piece met attacks s when it slides that way. A slider next to s
    // also steps onto it and was found above, so each line is walked from its first square
    // without asking first whether that square is empty, and the eight answers are folded into
    // one test as the neighbours' are: which line holds the attacker is as hard to foretell.
    unsigned far = own_kind[board[first_occupied(board, s, -m)]] & slides_file_forward;
    far |= (own_kind[board[first_occupied(board, s, m)]] |
            own_kind[board[first_occupied(board, s, -10)]] |
            own_kind[board[first_occupied(board, s, 10)]]) &
           slides_orthogonal;
    far |= (own_kind[board[first_occupied(board, s, -11)]] |
            own_kind[board[first_occupied(board, s, 9)]] |
            own_kind[board[first_occupied(board, s, -9)]] |
            own_kind[board[first_occupied(board, s, 11)]]) &
           slides_diagonal;
    return far != 0;
}

bool code_attacks_on(const std::uint8_t* board, int code, int from, int target) {
    if (!is_board_square(from) || !is_board_square(target) || !is_piece(code) || from == target)
        return false;
    // Most pieces asked about cannot reach the target from where they stand at all.
    const int index = is_sente_piece(code) ? 1 : 0;
    if (!(reach_masks.kinds[index][target - from + reach_mask_span] >> (code & 0x0F) & 1))
        return false;
    return code_reaches(board, code, from, target);
}

int attackers_of_on(const std::uint8_t* board, const std::uint8_t* list, int t, int side, int limit,
                    sq_list& out) {
    out.clear();
    if (limit > sq_list_capacity) limit = sq_list_capacity;
    if (limit <= 0 || !is_board_square(t)) return 0;
    side = side ? sente : gote;
    // The kinds that may reach t from each square; a square and itself reaches nothing.
    const std::uint16_t* may_reach = reach_masks.kinds[side_index(side)] + reach_mask_span + t;
    const std::uint16_t* own_kind = side_kinds.bit[side_index(side)];
    // Most slots hold no piece of the side that could reach t at all.
    for (int slot = 1; slot <= 38; ++slot) {
        if (const int a = slot_reaching(board, list, slot, t, may_reach, own_kind)) {
            out.push(a);
            if (out.count >= limit) return out.count;
        }
    }
    if (king_reaches(board, list, t, side)) out.push(list[king_slot(side)]);
    return out.count;
}

int next_attacker_on(const std::uint8_t* board, const std::uint8_t* list, int t, int side,
                     int& slot) {
    if (!is_board_square(t)) return 0;
    side = side ? sente : gote;
    const std::uint16_t* may_reach = reach_masks.kinds[side_index(side)] + reach_mask_span + t;
    const std::uint16_t* own_kind = side_kinds.bit[side_index(side)];
    while (slot < 38)
        if (const int a = slot_reaching(board, list, ++slot, t, may_reach, own_kind)) return a;
    if (slot != 38) return 0;
    slot = 39;
    return king_reaches(board, list, t, side) ? list[king_slot(side)] : 0;
}

namespace {

// For each side index and offset d = target - square in -12..12 (index d + 12), the kinds with
// a step of d: a piece of such a kind on the square one step away attacks the target.
struct step_kind_table {
    std::uint16_t kinds[2][2 * reach_span + 1] = {};
};
const step_kind_table step_kinds = [] {
    step_kind_table table;
    for (int index = 0; index < 2; ++index)
        for (int d = -reach_span; d <= reach_span; ++d)
            for (int kind = 0; kind < 16; ++kind)
                if (reaches.how[index][kind][d + reach_span] & has_step)
                    table.kinds[index][d + reach_span] =
                        static_cast<std::uint16_t>(table.kinds[index][d + reach_span] | 1u << kind);
    return table;
}();

// attacker_slots_on by the walk of attackers_of_on over every slot.
std::uint64_t attacker_slots_by_list(const std::uint8_t* board, const std::uint8_t* list, int t,
                                     int side) {
    const std::uint16_t* may_reach = reach_masks.kinds[side_index(side)] + reach_mask_span + t;
    const std::uint16_t* own_kind = side_kinds.bit[side_index(side)];
    std::uint64_t set = 0;
    for (int slot = 1; slot <= 38; ++slot)
        if (slot_reaching(board, list, slot, t, may_reach, own_kind))
            set |= std::uint64_t{1} << slot;
    if (king_reaches(board, list, t, side)) set |= std::uint64_t{1} << king_slot(side);
    return set;
}

}  // namespace

stepping_attacker_slots stepping_attacker_slots_on(const std::uint8_t* board,
                                                   const std::uint8_t* list,
                                                   const std::uint8_t* slots, int t, int side) {
    if (!is_board_square(t)) return {0, true};
    side = side ? sente : gote;
    const int index = side_index(side);
    const std::uint16_t* own_kind = side_kinds.bit[index];
    const std::uint16_t* stepping = step_kinds.kinds[index] + reach_span;
    // The squares a stepping attacker may stand on: the eight round the target, then the two
    // a knight of the side jumps from, which are where the other side's knight would jump to
    // from the target (the walk table leaves out those off the board or round its edge).
    constexpr int round[8] = {-10, -11, -1, 9, 10, 11, 1, -9};
    int near[10];
    for (int i = 0; i < 8; ++i) near[i] = t + round[i];
    const square_walk& jumps = walk_starts.walk[1 - index][kind_knight][t];
    const int n = 8 + jumps.count;
    for (int k = 0; k < jumps.count; ++k) near[8 + k] = jumps.first[k];
    // Which of them hold a piece of the side that steps onto the target, as one mask: whether
    // a neighbour attacks is anyone's guess, so it is computed rather than branched on.
    unsigned hits = 0;
    for (int i = 0; i < n; ++i)
        hits |= static_cast<unsigned>((own_kind[board[near[i]]] & stepping[t - near[i]]) != 0) << i;
    const int own_king_slot = king_slot(side);
    std::uint64_t set = 0;
    for (; hits != 0; hits &= hits - 1) {
        const int s = near[std::countr_zero(hits)];
        const int slot = slots[s];
        const bool named = slot < piece_slots && list[slot] == s &&
                           ((slot >= 1 && slot <= 38) || slot == own_king_slot);
        if (!named) [[unlikely]]
            return {attacker_slots_by_list(board, list, t, side), true};
        set |= std::uint64_t{1} << slot;
    }
    return {set, false};
}

std::uint64_t sliding_attacker_slots_on(const std::uint8_t* board, const std::uint8_t* list, int t,
                                        int side, int first, int last) {
    if (!is_board_square(t)) return 0;
    const int index = side ? 1 : 0;
    const std::uint16_t* own_kind = side_kinds.bit[index];
    const std::uint16_t* may_reach = reach_masks.kinds[index] + reach_mask_span + t;
    std::uint64_t set = 0;
    for (int slot = first; slot <= last; ++slot) {
        const int square = list_squares.square[list[slot]];
        const int code = board[square];
        if ((may_reach[-square] & own_kind[code]) == 0) continue;
        if (code_reaches(board, code, square, t)) set |= std::uint64_t{1} << slot;
    }
    return set;
}

std::uint64_t attacker_slots_on(const std::uint8_t* board, const std::uint8_t* list,
                                const std::uint8_t* slots, int t, int side) {
    const stepping_attacker_slots near = stepping_attacker_slots_on(board, list, slots, t, side);
    if (near.whole) return near.set;
    // From afar only the lances (slots 19-22), bishops and rooks (35-38) attack.
    return near.set | sliding_attacker_slots_on(board, list, t, side, 19, 22) |
           sliding_attacker_slots_on(board, list, t, side, 35, 38);
}

int move_targets_on(const std::uint8_t* board, int s, int side, sq_list& out) {
    out.clear();
    if (!is_board_square(s)) return 0;
    const int code = board[s];
    if (!is_piece(code)) return 0;
    const int index = side ? 1 : 0;
    return code_targets(board, code, walk_starts.walk[index][code & 0x0F][s], walk_meets.of[index],
                        out);
}

int piece_control_on(const std::uint8_t* board, int s, sq_list& out) {
    out.clear();
    if (!is_board_square(s)) return 0;
    const int code = board[s];
    if (!is_piece(code)) return 0;
    const square_walk& w = walk_starts.walk[is_sente_piece(code) ? 1 : 0][code & 0x0F][s];
    return code_targets(board, code, w, walk_meets.of[walk_control_row], out);
}

int is_attacked(int square, int side) {
    refresh_cur_pointers();
    return is_attacked_on(cur_board, square, side) ? 1 : 0;
}

int is_attacked_by_sente(int square) {
    return is_attacked(square, sente);
}

int attackers_of(int square, int side, int limit, sq_list& out) {
    refresh_cur_pointers();
    return attackers_of_on(cur_board, cur_piece_list, square, side, limit, out);
}

int attackers_of_sente(int square, int limit, sq_list& out) {
    return attackers_of(square, sente, limit, out);
}

int list_attackers(int square, int side, int limit) {
    return attackers_of(square, side, limit, attacker_list);
}

int move_targets(int square, int side, sq_list& out) {
    refresh_cur_pointers();
    return move_targets_on(cur_board, square, side, out);
}

int move_targets_sente(int square, sq_list& out) {
    return move_targets(square, sente, out);
}

int piece_targets(int square, sq_list& out) {
    refresh_cur_pointers();
    const int code = is_board_square(square) ? cur_board[square] : empty_code;
    return move_targets_on(cur_board, square, owner_of(code), out);
}

int list_move_targets(int square, int side) {
    return move_targets(square, side, target_list);
}

int list_piece_targets(int square) {
    return piece_targets(square, target_list);
}

int piece_control(int square, sq_list& out) {
    refresh_cur_pointers();
    return piece_control_on(cur_board, square, out);
}

int piece_attacks(int square, int target) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    return code_attacks_on(cur_board, cur_board[square], square, target) ? 1 : 0;
}

int piece_code_attacks(int code, int square, int target) {
    refresh_cur_pointers();
    return code_attacks_on(cur_board, code, square, target) ? 1 : 0;
}

bool slider_reaches_on(const std::uint8_t* board, int code, int square, int target) {
    if (!is_board_square(square) || !is_board_square(target) || square == target) return false;
    const int line = step_between(square, target);
    if (line == no_step || is_knight_step(line)) return false;
    const int base = code & 0x07;
    const int sign = is_sente_piece(code) ? -1 : 1;
    for (int i = 0; i < piece_step_count[base]; ++i) {
        if (!piece_slides[base][i] || sign * piece_steps[base][i] != line) continue;
        int s = square + line;
        while (s != target && board[s] == empty_code) s += line;
        return s == target;
    }
    return false;
}

int slider_reaches(int code, int square, int target) {
    refresh_cur_pointers();
    return slider_reaches_on(cur_board, code, square, target) ? 1 : 0;
}

int rank_path_clear(int square, int target) {
    refresh_cur_pointers();
    if (!is_board_square(square) || !is_board_square(target) || rank_of(square) != rank_of(target))
        return 0;
    const int step = target > square ? 10 : -10;
    for (int s = square + step; s != target; s += step)
        if (cur_board[s] != empty_code) return 0;
    return 1;
}

namespace {

int ray(int square, int side, int step, sq_list& out) {
    refresh_cur_pointers();
    out.clear();
    if (!is_board_square(square)) return 0;
    side = side ? sente : gote;
    for (int dir : {-step, step}) {
        int s = square + dir;
        while (cur_board[s] == empty_code) {
            out.push(s);
            s += dir;
        }
        if (is_enemy_piece(cur_board[s], side)) out.push(s);
    }
    return out.count;
}

}  // namespace

int ray_horizontal(int square, int side, sq_list& out) {
    return ray(square, side, 10, out);
}
int ray_vertical(int square, int side, sq_list& out) {
    return ray(square, side, 1, out);
}
int ray_diagonal_11(int square, int side, sq_list& out) {
    return ray(square, side, 11, out);
}
int ray_diagonal_9(int square, int side, sq_list& out) {
    return ray(square, side, 9, out);
}

int piece_can_reach(int code, int from, int to) {
    from &= 0x7F;
    to &= 0x7F;
    if (!is_board_square(from) || !is_board_square(to) || from == to || !is_piece(code)) return 0;
    const int line = step_between(from, to);
    if (line == no_step) return 0;
    const int kind = code & 0x0F;
    const bool adjacent = from + line == to;
    // The step table pairs a knight on its last rank with the square its jump would wrap
    // round to: no jump, as in every walk.
    if (adjacent && step_from(from, line) != to) return 0;
    for (int i = 0; i < piece_step_count[kind]; ++i) {
        if (signed_step(code, i) != line) continue;
        if (adjacent || is_sliding_step(code, i)) return 1;
    }
    return 0;
}

int piece_can_reach_clear(int code, int from, int to) {
    if (!piece_can_reach(code, from, to)) return 0;
    refresh_cur_pointers();
    from &= 0x7F;
    to &= 0x7F;
    const int line = step_between(from, to);
    if (from + line == to) return 1;
    for (int s = from + line; s != to; s += line)
        if (cur_board[s] != empty_code) return 0;
    return 1;
}

}  // namespace quendo
