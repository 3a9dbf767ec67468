// Sets of board squares for the fork ratings' quick bounds: which squares a stepping piece
// could reach from a square, and where the enemy's pieces stand, each as one bit per index, so
// that "fewer than two rated targets" is a test of two words.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "position/attack_primitives.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {

// A set of board squares, one bit per index 0..99.
struct fork_square_set {
    std::uint64_t low = 0;   // indexes 0..63
    std::uint64_t high = 0;  // indexes 64..99, from bit 0
};

inline constexpr fork_square_set with_square(fork_square_set set, int s) {
    if (s < 64)
        set.low |= std::uint64_t{1} << s;
    else
        set.high |= std::uint64_t{1} << (s - 64);
    return set;
}

inline constexpr fork_square_set operator|(fork_square_set a, fork_square_set b) {
    return {a.low | b.low, a.high | b.high};
}

// Whether the two sets share at least two squares (without a population count, which this
// build's target has no instruction for).
inline bool share_two(fork_square_set a, fork_square_set b) {
    const std::uint64_t low = a.low & b.low, high = a.high & b.high;
    return (low & (low - 1)) != 0 || (high & (high - 1)) != 0 || (low != 0 && high != 0);
}

// The squares a stepping piece can reach from each board square: the eight around it (a
// superset of every step of a pawn, silver, gold, king or promoted minor piece), and a
// knight's two jumps for each side index (sente's forward is towards rank 1). Only board
// squares are set.
struct fork_reach_table {
    fork_square_set around[100];
    fork_square_set knight[2][100];
    fork_square_set zone[2];
};
inline constexpr fork_reach_table fork_reach = [] {
    fork_reach_table t;
    auto on_board = [](int file, int rank) {
        return file >= 1 && file <= 9 && rank >= 1 && rank <= 9;
    };
    for (int file = 1; file <= 9; ++file)
        for (int rank = 1; rank <= 9; ++rank) {
            const int s = make_square(file, rank);
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr)
                    if ((df || dr) && on_board(file + df, rank + dr))
                        t.around[s] = with_square(t.around[s], make_square(file + df, rank + dr));
            for (int index = 0; index < 2; ++index) {
                const int dr = index ? -2 : 2;
                for (int df : {-1, 1})
                    if (on_board(file + df, rank + dr))
                        t.knight[index][s] =
                            with_square(t.knight[index][s], make_square(file + df, rank + dr));
                if (in_promotion_zone(side_of_index(index), s))
                    t.zone[index] = with_square(t.zone[index], s);
            }
        }
    return t;
}();

inline bool share_one(fork_square_set a, fork_square_set b) {
    return ((a.low & b.low) | (a.high & b.high)) != 0;
}

// The piece codes whose kind moves along lines (lance, bishop, rook, horse, dragon), and the
// empty code, as bits by kind.
inline constexpr unsigned line_or_empty_kinds = 1u << 0 | 1u << kind_lance | 1u << kind_bishop |
                                                1u << kind_rook | 1u << kind_horse |
                                                1u << kind_dragon;

// The code of the piece on `from` when the fork bounds can judge its try to `to` by its
// reachable squares: a stepping piece, not promoting, going to a board square. 0 when the
// bound must let the try through to the rating (a piece that moves along lines needs the
// blockers on its lines, which the square sets do not see).
inline int fork_stepper(int from, int to) {
    if (promotes(to) || !is_board_square(to)) return 0;
    const int piece = cur_board[from];
    if (piece == wall_code || ((line_or_empty_kinds >> kind_of(piece)) & 1u)) return 0;
    return piece;
}

// The squares the stepping piece of the side index reaches from `sq`, as the bounds count
// them.
inline const fork_square_set& fork_stepper_reach(int piece, int side_index, int sq) {
    return kind_of(piece) == kind_knight ? fork_reach.knight[side_index][sq]
                                         : fork_reach.around[sq];
}

// An unpromoted pawn, knight or silver: taking with it may promote.
inline bool stepper_may_promote(int piece) {
    const int kind = kind_of(piece);
    return !(piece & promoted_bit) &&
           (kind == kind_pawn || kind == kind_knight || kind == kind_silver);
}

// The fork bound of a move that cannot promote by a stepping piece of the side index to the
// board square `to`, from the enemy pieces: for a gold, the king or a promoted pawn, lance,
// knight or silver, two of them among the squares around `to`; for an unpromoted knight or
// silver moving with neither square in the zone, two among its reachable squares, with the
// zone's squares counted from stage 2 down (`stage`), where the rating counts a square on
// which taking would promote.
inline bool gold_step_rates_two(int to, const fork_square_set& enemies) {
    return share_two(fork_reach.around[to], enemies);
}
inline bool minor_step_rates_two(int kind, int side_index, int to, const fork_square_set& enemies,
                                 int stage) {
    fork_square_set rated = enemies;
    if (stage <= 2) rated = rated | fork_reach.zone[side_index];
    return share_two(
        kind == kind_knight ? fork_reach.knight[side_index][to] : fork_reach.around[to], rated);
}

// By side index and code: enemy_piece for a piece of the other side, and enemy_major_or_king
// as well for its king, bishop, rook, horse or dragon.
enum : std::uint8_t { enemy_piece = 1, enemy_major_or_king = 2 };
struct enemy_code_table {
    std::uint8_t of[2][256] = {};
};
inline constexpr enemy_code_table enemy_codes = [] {
    enemy_code_table t;
    for (int index = 0; index < 2; ++index)
        for (int code = 0; code < 256; ++code) {
            if (!is_piece(code) || owner_of(code) == side_of_index(index)) continue;
            const int kind = kind_of(code);
            const bool serious = kind == kind_king || kind == kind_bishop || kind == kind_rook ||
                                 kind == kind_horse || kind == kind_dragon;
            t.of[index][code] = serious ? enemy_piece | enemy_major_or_king : enemy_piece;
        }
    return t;
}();

// The board squares, as a set.
inline constexpr fork_square_set board_square_set = [] {
    fork_square_set set;
    for (int s = 11; s <= 99; ++s)
        if (is_board_square(s)) set = with_square(set, s);
    return set;
}();

// The squares of cur_board holding a piece of the side opposite the side index, eight board
// bytes at a time: a byte of the other side's pieces is 0x01..0x7F for sente's index (gote's
// codes) and 0x80..0xFE for gote's (sente's codes, the wall 0xFF left out); the high bit of
// each byte says so, and one multiplication gathers the eight bits.
inline fork_square_set enemy_piece_squares(int side_index) {
    constexpr std::uint64_t high = 0x8080808080808080u, low7 = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint8_t* board = cur_board;
    auto bits_at = [&](int base) -> std::uint64_t {
        std::uint64_t x;
        std::memcpy(&x, board + base, sizeof x);
        const auto nonzero = [](std::uint64_t v) { return (((v & low7) + low7) | v) & high; };
        const std::uint64_t m = side_index ? nonzero(x) & ~x & high : x & nonzero(~x) & high;
        return ((m >> 7) * 0x0102040810204080u) >> 56;
    };
    fork_square_set set;
    for (int base = 8; base < 64; base += 8) set.low |= bits_at(base) << base;
    for (int base = 64; base < 104; base += 8) set.high |= bits_at(base) << (base - 64);
    set.low &= board_square_set.low;
    set.high &= board_square_set.high;
    return set;
}

// The squares of cur_board holding a piece whose enemy_codes entry for the side index has the
// bit.
inline fork_square_set enemy_squares(int side_index, std::uint8_t bit) {
    if constexpr (std::endian::native == std::endian::little)
        if (bit == enemy_piece) return enemy_piece_squares(side_index);
    const std::uint8_t* of = enemy_codes.of[side_index];
    fork_square_set set;
    // The indexes between the ranks are walls, and the reach sets never hold them anyway.
    for (int s = 11; s < 64; ++s) set.low |= std::uint64_t{(of[cur_board[s]] & bit) != 0} << s;
    for (int s = 64; s <= 99; ++s)
        set.high |= std::uint64_t{(of[cur_board[s]] & bit) != 0} << (s - 64);
    return set;
}

// By side index and board index: 1 for a square of the side's promotion zone.
struct promotion_zone_table {
    std::uint8_t of[2][100] = {};
};
inline constexpr promotion_zone_table promotion_zone_squares = [] {
    promotion_zone_table t;
    for (int index = 0; index < 2; ++index)
        for (int s = 11; s <= 99; ++s)
            t.of[index][s] = is_board_square(s) && in_promotion_zone(side_of_index(index), s);
    return t;
}();

// By side index and board index: how an empty square counts towards the fork ratings' two
// rated targets when only the side's zone is rated, when every square is, and when none is.
struct rated_empty_table {
    std::uint8_t zone[2][100] = {};
    std::uint8_t every[100] = {};
    std::uint8_t none[100] = {};
};
inline constexpr rated_empty_table rated_empty = [] {
    rated_empty_table t;
    for (int s = 0; s < 100; ++s) {
        t.every[s] = 1;
        for (int index = 0; index < 2; ++index)
            t.zone[index][s] = promotion_zone_squares.of[index][s];
    }
    return t;
}();

// By line and board index: the other board squares of the line through the square, both
// ways. The lines are indexed 0 (step 1, the file), 1 (step 9), 2 (step 10, the rank) and 3
// (step 11).
struct fork_line_table {
    fork_square_set along[4][100];
};
inline constexpr fork_line_table fork_lines = [] {
    fork_line_table t;
    constexpr int steps[4] = {1, 9, 10, 11};
    for (int s = 11; s <= 99; ++s) {
        if (!is_board_square(s)) continue;
        for (int line = 0; line < 4; ++line)
            for (int way : {-1, 1})
                for (int u = s + way * steps[line]; is_board_square(u); u += way * steps[line])
                    t.along[line][s] = with_square(t.along[line][s], u);
    }
    return t;
}();

// A superset of the squares a piece that moves along lines (lance, bishop, rook, horse or
// dragon) standing on the board square `to` lists as targets: its lines whole, both ways, and
// for a horse or dragon the squares around it.
inline fork_square_set slider_reach_superset(int kind, int to) {
    // The diagonal kinds take lines 1 and 3, the others 0 and 2 (a lance needs only its file,
    // but its rank does no harm to a superset).
    const int diagonal = kind == kind_bishop || kind == kind_horse;
    fork_square_set set = fork_lines.along[diagonal][to] | fork_lines.along[diagonal + 2][to];
    if (kind == kind_horse || kind == kind_dragon) set = set | fork_reach.around[to];
    return set;
}

// A dragon or a horse lists at most 20 targets (16 along its four lines, 4 single steps), so
// no slider's list ever reaches the capacity and the count of its rated targets does not
// depend on the order its lines are walked in.
static_assert(sq_list_capacity >= 20);

// What the fork ratings count before they rate, for a piece of the side index standing on
// the board square `to`: its targets as move_targets lists them (empty squares and enemy
// pieces along its steps and lines), or with `line` not 0 only those along that line both
// ways. An enemy piece is rated; an empty square when `zone_rated` and it is in the side's
// zone, or any with `all_rated`. True when two are rated (with `need_serious`, and one of
// them is an enemy king or major piece): the walk needs no list. Each line is walked to its
// first piece by one loop whose only test is the empty square; what the squares add is read
// from tables, and the count is looked at once per line.
inline bool fork_targets_rate_two(int side_index, int piece, int to, int line, bool zone_rated,
                                  bool all_rated, bool need_serious) {
    const std::uint8_t* rated_if_empty = all_rated    ? rated_empty.every
                                         : zone_rated ? rated_empty.zone[side_index]
                                                      : rated_empty.none;
    const std::uint8_t* enemy = enemy_codes.of[side_index];
    const std::uint8_t* board = cur_board;
    int rated = 0;
    unsigned serious = need_serious ? 0u : 1u;
    // One step (0 for a single square) from t on, up to and with the first piece: an enemy
    // piece there is rated (empty and wall codes read 0 in the enemy table).
    auto walk = [&](int t, int step) {
        int code = board[t];
        while (code == empty_code) {
            rated += rated_if_empty[t];
            if (step == 0) break;
            t += step;
            code = board[t];
        }
        const unsigned of = enemy[code];
        rated += static_cast<int>(of & enemy_piece);
        serious |= static_cast<unsigned>((of & enemy_major_or_king) != 0);
        return rated >= 2 && serious != 0;
    };
    if (line != 0) return walk(to - line, -line) || walk(to + line, line);
    const square_walk& w = walk_starts.walk[side_index][kind_of(piece)][to];
    for (int k = 0; k < w.count; ++k)
        if (walk(w.first[k], w.slide[k])) return true;
    return false;
}

}  // namespace quendo
