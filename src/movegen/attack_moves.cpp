#include "movegen/attack_moves.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "movegen/material_tests.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "search/engine_flags.h"

namespace quendo {

attack_move_list_t attack_move_list;
int pawn_drop_mate_refusals = 0;

namespace {

int V(int code) {
    return piece_values.value[code & 0x0F];
}
int G(int code) {
    return piece_values.promo_gain[code & 0x0F];
}
bool is_diagonal(int step) {
    return step == 9 || step == -9 || step == 11 || step == -11;
}
bool is_orthogonal(int step) {
    return step == 1 || step == -1 || step == 10 || step == -10;
}

// Which pieces are near enough to a target to be asked for their moves, by the file and
// rank distances: a pawn within one file and two ranks, a lance within one file, a knight
// within two files, any other piece within two files and two ranks (bishops and rooks are
// always asked). Of those, a piece is asked only when some move of its kind, followed by a
// move of its kind or of its promoted kind, could go from its square to the target on an
// open board: a piece without such a path has no move from which it would attack the target,
// so asking it would add nothing. near[side index][target][from] holds one bit per class, and
// near_any for every square other than the target, so a call reads one row for all its
// pieces; every other byte value a piece list can hold (the piece box, hand slots) reads 0.
constexpr std::uint8_t near_pawn = 1, near_lance = 2, near_knight = 4, near_silver = 8,
                       near_gold = 16, near_king = 32, near_other = 64, near_any = 128;
constexpr int near_class_count = 6;  // pawn to king, the classes with a path test
constexpr int near_bit(int kind) {
    return kind == kind_pawn                                ? near_pawn
           : kind == kind_lance                             ? near_lance
           : kind == kind_knight                            ? near_knight
           : kind == kind_silver                            ? near_silver
           : kind == kind_gold || (kind >= 9 && kind <= 13) ? near_gold
           : kind == kind_king                              ? near_king
                                                            : near_other;
}
struct near_classes {
    std::uint8_t near[2][100][256] = {};
};

// The (file, rank) offsets of a kind's moves for a side on an open board: each step, and
// each multiple of a sliding step up to eight squares.
struct offset_list {
    int count = 0;
    std::int8_t file[64] = {};
    std::int8_t rank[64] = {};
};
offset_list kind_offsets(int kind, int index) {
    offset_list out;
    for (int i = 0; i < piece_step_count[kind]; ++i) {
        const int step = index ? -piece_steps[kind][i] : piece_steps[kind][i];
        // A step is file * 10 + rank with the rank part in -2..2.
        const int file = (step + 105) / 10 - 10;
        const int rank = step - 10 * file;
        const int reach = piece_slides[kind][i] ? 8 : 1;
        for (int k = 1; k <= reach; ++k) {
            out.file[out.count] = static_cast<std::int8_t>(k * file);
            out.rank[out.count] = static_cast<std::int8_t>(k * rank);
            ++out.count;
        }
    }
    return out;
}

const near_classes near_table = [] {
    // path[index][class][file + 8][rank + 8]: whether a move of the class and then a move of
    // the class or of its promoted kind add up to the offset from the piece to the target.
    static bool path[2][near_class_count][17][17] = {};
    constexpr int class_kinds[near_class_count][6] = {
        {kind_pawn}, {kind_lance}, {kind_knight}, {kind_silver}, {kind_gold, 9, 10, 11, 12, 13},
        {kind_king}};
    for (int index = 0; index < 2; ++index)
        for (int c = 0; c < near_class_count; ++c)
            for (int kind : class_kinds[c]) {
                if (kind == 0) continue;
                const offset_list moves = kind_offsets(kind, index);
                for (int placed : {kind, kind <= kind_silver ? kind | promoted_bit : kind}) {
                    const offset_list attacks = kind_offsets(placed, index);
                    for (int m = 0; m < moves.count; ++m)
                        for (int a = 0; a < attacks.count; ++a) {
                            const int file = moves.file[m] + attacks.file[a];
                            const int rank = moves.rank[m] + attacks.rank[a];
                            if (file >= -8 && file <= 8 && rank >= -8 && rank <= 8)
                                path[index][c][file + 8][rank + 8] = true;
                        }
                }
            }
    near_classes t;
    for (int index = 0; index < 2; ++index)
        for (int b = 0; b < 100; ++b)
            for (int a = 0; a < 100; ++a) {
                if (!is_board_square(a) || !is_board_square(b) || a == b) continue;
                const int fd = a / 10 > b / 10 ? a / 10 - b / 10 : b / 10 - a / 10;
                const int rd = a % 10 > b % 10 ? a % 10 - b % 10 : b % 10 - a % 10;
                const bool(&to_target)[near_class_count][17][17] = path[index];
                const int file = b / 10 - a / 10 + 8, rank = b % 10 - a % 10 + 8;
                const auto has_path = [&](int c) { return to_target[c][file][rank]; };
                int bits = near_any;
                if (fd <= 1 && rd <= 2 && has_path(0)) bits |= near_pawn;
                if (fd <= 1 && has_path(1)) bits |= near_lance;
                if (fd <= 2 && has_path(2)) bits |= near_knight;
                if (fd <= 2 && rd <= 2) {
                    if (has_path(3)) bits |= near_silver;
                    if (has_path(4)) bits |= near_gold;
                    if (has_path(5)) bits |= near_king;
                    bits |= near_other;
                }
                t.near[index][b][a] = static_cast<std::uint8_t>(bits);
            }
    return t;
}();
// By side index and board byte: the nearness class of a piece of that side, near_any for a
// bishop or rook slot (which holds only its kind, promoted or not), and 0 for anything that is
// not the side's piece (empty squares, walls, the other side's pieces).
struct mover_class_table {
    std::uint8_t of[2][2][256] = {};  // [major slot][side index][code]
};
constexpr mover_class_table mover_classes = [] {
    mover_class_table t;
    for (int index = 0; index < 2; ++index)
        for (int code = 0; code < 256; ++code) {
            if (!is_side_piece(code, side_of_index(index))) continue;
            t.of[0][index][code] = static_cast<std::uint8_t>(near_bit(kind_of(code)));
            t.of[1][index][code] = near_any;
        }
    return t;
}();

// What a move walk of a side meets on a board byte, as one table read: an empty square (the
// walk goes on), an enemy piece (the walk ends on it) or an own piece or wall (it ends before).
enum : std::uint8_t { meets_empty, meets_piece, meets_stop };
struct walk_meet_table {
    std::uint8_t of[2][256] = {};
};
constexpr walk_meet_table walk_meets = [] {
    walk_meet_table t;
    for (int index = 0; index < 2; ++index)
        for (int code = 0; code < 256; ++code)
            t.of[index][code] = code == empty_code                          ? meets_empty
                                : code == wall_code                         ? meets_stop
                                : is_side_piece(code, side_of_index(index)) ? meets_stop
                                                                            : meets_piece;
    return t;
}();

// How each piece code reaches a square target - square away, for differences -12..12 (index
// difference + 12): bit 0 when one of its steps is the difference, bit 1 when one of its
// sliding steps is. Steps are distinct within a kind, so at most one step matches either test.
constexpr std::uint8_t has_step = 1, slides_step = 2;
constexpr int reach_span = 12;
struct reach_table {
    std::uint8_t how[256][2 * reach_span + 1] = {};
};
const reach_table reaches = [] {
    reach_table t;
    for (int code = 0; code < 256; ++code) {
        if (!is_piece(code)) continue;
        const int kind = kind_of(code);
        for (int i = 0; i < piece_step_count[kind]; ++i) {
            const int step = is_sente_piece(code) ? -piece_steps[kind][i] : piece_steps[kind][i];
            std::uint8_t& how = t.how[code][step + reach_span];
            how = static_cast<std::uint8_t>(how | has_step |
                                            (piece_slides[kind][i] ? slides_step : 0));
        }
    }
    return t;
}();

// The file and rank differences of a square `offset` index steps from a square on rank `rank`,
// when that square is on the board: its rank difference is the one in 1 - rank .. 9 - rank with
// the offset's last digit, so the target's rank and the offset name the pair of differences.
// False when no board square lies that far away.
constexpr int offset_bias = 99;  // a row index is the offset plus this; offsets go -99 .. 99
constexpr int offset_row = 256;
constexpr bool split_offset(int rank, int offset, int& files, int& ranks) {
    for (int r = 1 - rank; r <= 9 - rank; ++r)
        if ((offset - r) % 10 == 0) {
            files = (offset - r) / 10;
            ranks = r;
            return files >= -8 && files <= 8 && offset != 0;
        }
    return false;
}

// Where a square lies from a target, as one small number: for a unit step of a line from the
// target to the square, the step's place in aim_steps (8 more when the square is not next to
// the target); for a knight jump, 16 plus its place in aim_jumps; off_lines for every other
// square (the target itself, and every offset at which no board square lies).
// aim_cells.of[target's rank][square - target + offset_bias]: the cells of a target depend only
// on where the squares lie from it, and 2.5 KB stay in the first-level cache where the 12.8 KB
// of rows by target square missed it about once a call. A wall square past the first or last
// file may read a cell: the walks never weigh a wall, so its cell is never used. The cells
// index rows of 32 bytes, so a kind's row is one cache line.
constexpr int aim_steps[8] = {1, -1, 9, -9, 10, -10, 11, -11};
constexpr int aim_jumps[4] = {8, -8, 12, -12};
constexpr int far_cell = 8, jump_cell = 16, off_lines = 20, aim_cell_count = 32;
struct alignas(64) aim_cell_table {
    std::uint8_t of[10][offset_row] = {};
};
// The aim cell of a square fd files and rd ranks from the target (both in -8..8, not both 0).
constexpr std::uint8_t aim_cell_at(int fd, int rd) {
    const int afd = fd < 0 ? -fd : fd, ard = rd < 0 ? -rd : rd;
    if (afd == 1 && ard == 2) {
        for (int j = 0; j < 4; ++j)
            if (aim_jumps[j] == 10 * fd + rd) return static_cast<std::uint8_t>(jump_cell + j);
        return off_lines;
    }
    if (fd != 0 && rd != 0 && afd != ard) return off_lines;
    const int step = 10 * ((fd > 0) - (fd < 0)) + ((rd > 0) - (rd < 0));
    for (int s = 0; s < 8; ++s)
        if (aim_steps[s] == step)
            return static_cast<std::uint8_t>(s + (afd > 1 || ard > 1 ? far_cell : 0));
    return off_lines;
}
const aim_cell_table aim_cells = [] {
    aim_cell_table t;
    for (int rank = 1; rank <= 9; ++rank)
        for (int i = 0; i < offset_row; ++i) {
            int fd = 0, rd = 0;
            t.of[rank][i] =
                split_offset(rank, i - offset_bias, fd, rd) ? aim_cell_at(fd, rd) : off_lines;
        }
    return t;
}();
// The row of aim_cells of a target on the rank, indexed by square.
const std::uint8_t* aim_cells_of(int target, int rank) {
    return aim_cells.of[rank] + offset_bias - target;
}
// By side, kind and a square's aim cell: bit 0 when the side's piece of that kind or its
// promoted kind, standing on the square, could attack the target on an open board (by one of
// its steps from a neighbouring square or by a knight jump, or along one of its sliding steps
// from further), bit 1 when the piece itself could, bit 2 when its promoted kind could. It
// only sifts out squares from which a move adds nothing, or a piece that cannot already attack
// the target; the exact tests still decide. A walk's 0-or-1 test anded with it reads bit 0.
// Bit 3 (set only with bit 0) marks a square next to the target or a knight jump from it: a
// step or jump needs no walk, so there bits 1 and 2 are the exact answers.
constexpr std::uint8_t aim_own = 2, aim_promoted = 4, aim_exact = 8;
struct alignas(64) piece_aim_table {
    std::uint8_t of[2][16][aim_cell_count] = {};
};
const piece_aim_table piece_aims = [] {
    piece_aim_table t;
    for (int index = 0; index < 2; ++index)
        for (int kind = 1; kind < 16; ++kind) {
            const int code = make_piece(side_of_index(index), kind);
            if (!is_piece(code)) continue;
            // The line from the square to the target is the negated step towards it.
            const auto how = [&](int step, int bits) {
                const int own = reaches.how[code][-step + reach_span] & bits;
                const int promoted = can_promote_kind(kind)
                                         ? reaches.how[promote_code(code)][-step + reach_span]
                                         : 0;
                return static_cast<std::uint8_t>(((own | (promoted & bits)) != 0) |
                                                 (own != 0) << 1 | ((promoted & bits) != 0) << 2);
            };
            const auto exact = [](std::uint8_t aim) {
                return static_cast<std::uint8_t>(aim != 0 ? aim | aim_exact : 0);
            };
            for (int i = 0; i < 8; ++i) {
                t.of[index][kind][i] = exact(how(aim_steps[i], has_step | slides_step));
                t.of[index][kind][i + far_cell] = how(aim_steps[i], slides_step);
            }
            for (int j = 0; j < 4; ++j)
                t.of[index][kind][jump_cell + j] = exact(how(aim_jumps[j], has_step));
        }
    return t;
}();

// Which squares of a sliding piece's rays it could aim at the target from, by kind and where
// the piece stands from the target, for gote: byte j of a row for the kind's step j (in the
// order of its steps, as the walks take them), bit k for the square k + 1 steps away (only bit 0
// for a single step of a horse or dragon), set when the square's entry of piece_aims has bit 0.
// A sente piece is a gote piece turned half a turn, steps and aims alike, so its row is the
// one of the opposite place: one table serves both sides. A ray is walked only up to its last
// such square and not at all without one: most rays of a bishop or rook far from the target
// cross none of the target's lines. Squares past the board may have bits too; the walk ends
// at the wall before them.
constexpr int slider_row_of_kind[16] = {-1, -1, 0, -1, -1, -1, 1, 2, -1, -1, -1, -1, -1, -1, 3, 4};
constexpr int ray_span = 17;                  // piece files and ranks from the target, -8..8
constexpr int ray_centre = 8 * ray_span + 8;  // the row index of the target's own place
struct alignas(64) ray_aim_table {
    std::uint64_t of[5][ray_span * ray_span] = {};
    std::int8_t step[2][16][8] = {};  // [side index][kind][j]: the step, negated for sente
};
const ray_aim_table ray_aims = [] {
    ray_aim_table t;
    // The cell of every (file, rank) difference, and the rows filled from the far end of each
    // step: the squares a step away from one cell are those of the next cell, one further.
    static std::uint8_t cell[ray_span][ray_span];
    for (int fd = -8; fd <= 8; ++fd)
        for (int rd = -8; rd <= 8; ++rd)
            cell[fd + 8][rd + 8] = fd == 0 && rd == 0 ? off_lines : aim_cell_at(fd, rd);
    for (int index = 0; index < 2; ++index)
        for (int kind = 0; kind < 16; ++kind)
            for (int j = 0; j < piece_step_count[kind]; ++j)
                t.step[index][kind][j] =
                    static_cast<std::int8_t>(index ? -piece_steps[kind][j] : piece_steps[kind][j]);
    constexpr int gote_index = 0;
    for (int kind = 0; kind < 16; ++kind) {
        const int row = slider_row_of_kind[kind];
        if (row < 0) continue;
        const std::uint8_t* aims = piece_aims.of[gote_index][kind];
        std::uint64_t* rows = t.of[row];
        const auto aimed = [&](int fd, int rd) -> std::uint64_t {
            if (fd < -8 || fd > 8 || rd < -8 || rd > 8) return 0;
            return aims[cell[fd + 8][rd + 8]] & 1;
        };
        for (int j = 0; j < piece_step_count[kind]; ++j) {
            const int step = t.step[gote_index][kind][j];
            const int sf = (step + 105) / 10 - 10, sr = step - 10 * sf;
            const bool slides = piece_slides[kind][j] != 0;
            // Taken so that the cell one step further is always filled first.
            for (int a = 0; a < ray_span; ++a)
                for (int b = 0; b < ray_span; ++b) {
                    const int pf = sf > 0 ? 8 - a : a - 8, pr = sr > 0 ? 8 - b : b - 8;
                    std::uint64_t bits = aimed(pf + sf, pr + sr);
                    const int nf = pf + sf, nr = pr + sr;
                    if (slides && nf >= -8 && nf <= 8 && nr >= -8 && nr <= 8)
                        bits |= (rows[(nf + 8) * ray_span + nr + 8] >> 8 * j << 1) & 0xFE;
                    rows[(pf + 8) * ray_span + pr + 8] |= bits << 8 * j;
                }
        }
    }
    return t;
}();
// By a board square: its file times ray_span plus its rank, so that two squares' difference
// names a cell of a ray_aims row.
constexpr struct ray_place_table {
    std::int16_t of[100] = {};
    constexpr ray_place_table() {
        for (int sq = 0; sq < 100; ++sq)
            of[sq] = static_cast<std::int16_t>(sq / 10 * ray_span + sq % 10);
    }
} ray_places;

// The generator's context, set at the start of every call.
struct attack_context {
    int target;
    int side;  // side code of the attacking side
    int si;    // its side index
    int oi;    // the opponent's index
    int other;
    int own_king;
    int file;
    int rank;
};

class Generator {
  public:
    explicit Generator(const attack_context& c)
        : c_(c),
          board_(cur_board),
          full_(attack_map.full),
          free_(attack_map.free),
          toward_(step_table[c.target]) {}

    // Each step returns false once the list is full: generation ends there.
    bool board_moves();
    bool drops();
    bool lance_openings();
    bool slider_openings(bool rooks_only);

  private:
    bool append(int from, int to, int score) { return attack_move_append(from, to, score) == 0; }
    int F(int square, int index) const { return free_.count(square, index); }

    int move_score(int from, int d, int mover_value) const;
    // One move of the piece on `from` to d: appends it (promoted first) when the piece
    // there attacks the target; false once the list is full. The walks that call it have
    // already left out every d from which neither the piece nor its promoted kind could
    // attack the target on an open board, and every d further than a step from the target
    // whose line to it is blocked; aim is d's entry of the piece's aim table, whose bits for
    // the piece and its promoted kind are then the exact answers.
    bool move_to(int from, int code, int kind, int d, int mover_value, int aim);
    int drop_score(int kind, int v) const;
    bool line_test(int kind, int a1) const;
    bool line_open(int square) const;
    // The moves of the side's piece on `from` near the target; false once the list is full.
    bool piece_moves(int from);
    bool open_line(int slider, int step);

    const attack_context& c_;
    std::uint8_t* board_;
    const attack_table& full_;
    const attack_table& free_;
    // The target's row of the step table. The step from a square to the target is the negated
    // step from the target to it, so one row serves every square asked about.
    const std::int8_t* toward_;
};

// Whether every square between the target and a board square on one of its lines, two or more
// steps away, is empty. From there a piece can reach the target only by sliding along that line
// (no step of any kind spans two squares of a line), so for a piece whose aim entry says it
// slides that way this is the exact attack test. The walk starts at the target, whose
// neighbours are the squares most often taken: a blocked line mostly ends at the first read.
bool Generator::line_open(int square) const {
    const int step = toward_[square];
    int s = c_.target + step;
    while (s != square && board_[s] == empty_code) s += step;
    return s == square;
}

// What a move onto d is likely to cost: around 50 for an even exchange, less when the mover
// is lost for a cheaper piece (the attacker lists run in slot order, cheapest kinds first).
int Generator::move_score(int from, int d, int m) const {
    const int captured = V(board_[d]);
    const int own = F(d, c_.si), opp = F(d, c_.oi);
    const int a1 = free_.first(d, c_.oi);
    const int k1 = V(board_[a1]);
    if (own > opp) {
        if (opp == 0) return captured + 50;
        return k1 < m ? captured + 50 + k1 - m : captured + 50;
    }
    if (own >= 2) {
        int backer = 0;
        for (int i = 0; i < own; ++i)
            if (free_.attacker(d, c_.si, i) != from) {
                backer = free_.attacker(d, c_.si, i);
                break;
            }
        if (backer == 0) return captured + 50 - m;
        return V(board_[backer]) + m > k1 ? captured + 50 - m : captured + 50;
    }
    if (opp == 1) {
        // The recapturing piece would release one of our pinned defenders of d.
        if (full_.count(d, c_.si) > 1) {
            const pin_list_t& pins = pin_list[c_.si];
            for (int i = 0; i < pins.count; ++i)
                if (pins.entry[i].pinner == a1 &&
                    (pins.entry[i].square == full_.attacker(d, c_.si, 0) ||
                     pins.entry[i].square == full_.attacker(d, c_.si, 1)))
                    return captured + 50;
        }
        // A king that recaptures steps off the piece behind it.
        if (is_king(board_[a1])) {
            const int q = 2 * a1 - d;
            if (is_board_square(q) && is_side_piece(board_[q], c_.other) && F(q, c_.oi) == 1 &&
                F(q, c_.si) != 0) {
                const int traded = captured + 50 + V(board_[q]) - m;
                return traded < captured + 50 ? traded : captured + 50;
            }
        }
    }
    return captured + 50 - m;
}

// One bit for each byte of the word that is not 0, byte i giving bit i: the top bit of each
// byte is set when any of its bits is, and a multiply gathers the eight top bits into the
// word's top byte (the partial products land on distinct bits, so nothing carries into it).
constexpr std::uint64_t nonzero_bytes(std::uint64_t x) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t tops = (((x & low7) + low7) | x) & ~low7;
    return (tops >> 7) * 0x0102040810204080ull >> 56;
}
static_assert(nonzero_bytes(0) == 0 && nonzero_bytes(0x8000000000000001ull) == 0x81 &&
              nonzero_bytes(0x0102040810204080ull) == 0xFF &&
              nonzero_bytes(0x0000FF0000400000ull) == 0x24);

bool Generator::board_moves() {
    const std::uint8_t* list = cur_piece_list;
    const std::uint8_t* near = near_table.near[c_.si][c_.target];
    const std::uint8_t* classes = mover_classes.of[0][c_.si];
    const std::uint8_t* majors = mover_classes.of[1][c_.si];
    // One table read each for the square's nearness and the piece's class: the first is 0 off
    // the board and on the target, the second for anything but the side's piece. A list byte
    // past the board (a hand slot, or 0 for the piece box) reads the class of that index's
    // byte, which the 0 of its nearness makes harmless; every such index lies inside the
    // ply's board row, as the 38 hand slots end below its last byte.
    static_assert(first_hand_slot + 38 <= board_bytes);
    const auto asked_bits = [&](int from, const std::uint8_t* cls) -> std::uint8_t {
        return near[from] & cls[board_[from]];
    };
    // Which slots to ask is gathered first without a branch, one byte a slot, and the asked
    // slots are then taken in slot order: whether a slot is asked cannot be guessed ahead, and
    // nothing the walks do changes the board or the piece list. The bytes become one bit a
    // slot eight at a time, which costs less than a test, shift and merge for each slot.
    std::uint8_t asked[48] = {};
    // The first loop runs as two passes of seventeen slots: its count, compare and jump were
    // three of a slot's eight instructions. Written out in full it missed the instruction
    // cache more often than it saved.
#pragma GCC unroll 17
    for (int slot = 1; slot <= 34; ++slot) asked[slot] = asked_bits(list[slot], classes);
#pragma GCC unroll 4
    for (int slot = 35; slot <= 38; ++slot) asked[slot] = asked_bits(list[slot], majors);
    for (int slot = 39; slot <= 40; ++slot) asked[slot] = asked_bits(list[slot], classes);
    std::uint64_t slots = 0;
    for (int i = 0; i < 48; i += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, asked + i, sizeof bytes);
        slots |= nonzero_bytes(bytes) << i;
    }
    for (; slots != 0; slots &= slots - 1)
        if (!piece_moves(list[std::countr_zero(slots)])) return false;
    return true;
}

// Kinds whose every move is a single step (none slides): pawns, knights, silvers, golds,
// kings and the promoted minor pieces.
constexpr bool steps_only(int kind) {
    constexpr unsigned sliders = 1u << kind_lance | 1u << kind_bishop | 1u << kind_rook |
                                 1u << kind_horse | 1u << kind_dragon;
    return (sliders >> kind & 1) == 0;
}

bool Generator::piece_moves(int from) {
    const int code = board_[from];
    const int kind = kind_of(code);
    const std::uint8_t* aims = piece_aims.of[c_.si][kind];
    const std::uint8_t* cells = aim_cells_of(c_.target, c_.rank);
    // A piece that already attacks the target adds nothing. Most pieces asked stand where
    // they could not, which one table read tells.
    const int aim_here = aims[cells[from]];
    if ((aim_here & aim_own) != 0 && ((aim_here & aim_exact) != 0 || line_open(from))) return true;
    const int mover_value = V(unpromoted_kind(code));
    const std::uint8_t* meets = walk_meets.of[c_.si];
    const square_walk& walk = walk_starts.walk[c_.si][kind][from];
    if (steps_only(kind)) {
        // Most steps of a stepping piece land where it could not attack the target or on an
        // own piece. Those are sifted out for all eight entries at once without a branch (an
        // entry past the count reads square 0, a valid index, and its bit is dropped); the
        // steps left are taken in step order.
        unsigned steps = 0;
        for (int i = 0; i < 8; ++i) {
            const int d = walk.first[i];
            steps |= static_cast<unsigned>((meets[board_[d]] != meets_stop) & aims[cells[d]]) << i;
        }
        steps &= (1u << walk.count) - 1;
        for (; steps != 0; steps &= steps - 1) {
            const int d = walk.first[std::countr_zero(steps)];
            if (!move_to(from, code, kind, d, mover_value, aims[cells[d]])) return false;
        }
        return true;
    }
    // The piece's moves in step order, each ray up to the first piece. A ray's squares from
    // which the piece could not attack the target are marked out as the ray is walked, one bit a
    // square (ray i owns bits 8i to 8i + 7: no ray has more than eight squares), and the squares
    // left on all the rays are then weighed in one pass, ray by ray and nearest first: a pass per
    // ray would take a branch that cannot be guessed on whether the ray has any square left. A
    // single step of a horse or dragon is marked the same way as a ray of one square.
    // Only the rays with a square the piece could aim from are walked, each only as far as its
    // last such square (its byte of the piece's ray row): a square beyond it adds nothing. The
    // bits keep the step order, so the weighing below takes the rays in the walks' order.
    const int apart = ray_places.of[from] - ray_places.of[c_.target];
    std::uint64_t rays =
        ray_aims.of[slider_row_of_kind[kind]][ray_centre + (c_.si ? -apart : apart)];
    const std::int8_t* steps = ray_aims.step[c_.si][kind];
    std::uint64_t on_lines = 0;
    while (rays != 0) {
        const int first_bit = std::countr_zero(rays) & ~7;
        unsigned aimed = static_cast<unsigned>(rays >> first_bit) & 0xFF;
        rays &= ~(std::uint64_t{0xFF} << first_bit);
        const int step = steps[first_bit >> 3];
        int d = from + step;
        for (int bit = first_bit; aimed != 0; ++bit, d += step, aimed >>= 1) {
            const int met = meets[board_[d]];
            on_lines |= static_cast<std::uint64_t>((met != meets_stop) & aimed) << bit;
            if (met != meets_empty) break;
        }
    }
    // A square further than a step from the target is weighed only when its line to the
    // target is open; the one walk answers for the piece and its promoted kind alike.
    for (; on_lines != 0; on_lines &= on_lines - 1) {
        const int bit = std::countr_zero(on_lines);
        const int d = from + steps[bit >> 3] * ((bit & 7) + 1);
        const int aim = aims[cells[d]];
        if ((aim & aim_exact) == 0 && !line_open(d)) continue;
        if (!move_to(from, code, kind, d, mover_value, aim)) return false;
    }
    return true;
}

bool Generator::move_to(int from, int code, int kind, int d, int mover_value, int aim) {
    if (kind == kind_king && full_.count(d, c_.oi) != 0) return true;
    const int status = promotion_status_nodrop(from, d, code);
    int score = -1000;
    for (int promoted = 1; promoted >= 0; --promoted) {
        if (promoted && status == promo_never) continue;
        if (!promoted && status == promo_must) continue;
        // The aim says whether the piece placed attacks the target from d.
        if ((aim & (promoted ? aim_promoted : aim_own)) == 0) continue;
        if (score == -1000) score = move_score(from, d, mover_value);
        const bool ok =
            promoted ? append(from, d | promote_flag, score < 50 ? score + 1 : score + G(code))
                     : append(from, d, score);
        if (!ok) return false;
    }
    return true;
}

// The exchange on a drop square is worth entering when the dropped piece is backed along the
// line of the opponent's first attacker there.
bool Generator::line_test(int kind, int a1) const {
    const int a = free_.first(a1, c_.si);
    const int d = step_between(a1, a);
    // When the target itself is the first attacker there is no direction from one to the
    // other; the step table answers -1 for a square and itself, which would pass the test
    // for gote alone.
    const int t = a1 == c_.target ? no_step : step_between(c_.target, a1);
    const int attacker = kind_of(board_[a1]);
    const int backer = kind_of(board_[a]);
    if (attacker == kind_lance)
        return kind <= kind_knight && (backer == kind_rook || backer == kind_dragon) &&
               (d == 1 || d == -1);
    if (attacker == kind_silver || attacker == kind_gold || is_promoted(board_[a1])) {
        if ((backer == kind_bishop || backer == kind_horse) && is_diagonal(d) && t == d)
            return true;
        if ((backer == kind_rook || backer == kind_dragon) && is_orthogonal(d) && t == d)
            return true;
        return backer == kind_lance && d == (c_.side ? 1 : -1);
    }
    return false;
}

int Generator::drop_score(int kind, int v) const {
    const int m = V(kind);
    const int opp = F(v, c_.oi), own = F(v, c_.si);
    const int own_full = full_.count(v, c_.si);
    const int a1 = free_.first(v, c_.oi);
    const int k1 = V(board_[a1]);
    auto exchange = [&] {
        if (m <= k1) return 50;
        if (opp == 1 && threat_value(a1, v) > m) return 50;
        return 50 + k1 - m;
    };
    int n;
    if (opp == 0) {
        n = 50;
    } else if ((opp <= own) || (opp == 1 && own == 0 && own_full >= 1)) {
        n = exchange();
    } else if (opp == own + 1 && F(a1, c_.si) != 0 && line_test(kind, a1)) {
        n = exchange();
    } else if (own == 0) {
        n = 50 - m;
    } else {
        // Outnumbered: estimate the exchange with the second attackers of both sides.
        const int p1 = free_.first(v, c_.si);
        n = 50 - m;
        if (50 + k1 - V(board_[p1]) - m > n) n = 50 + k1 - V(board_[p1]) - m;
        if (own >= 2) {
            int s2 = free_.attacker(v, c_.si, 1);
            if (s2 == p1) s2 = free_.first(p1, c_.si);
            int t2 = free_.attacker(v, c_.oi, 1);
            if (t2 == a1) t2 = free_.first(a1, c_.oi);
            if (s2 != 0 && t2 != 0 && V(board_[s2]) < V(board_[t2]))
                n += V(board_[t2]) - V(board_[s2]);
        }
        if (n > 50) n = 50;
    }
    if (kind == kind_rook) n += (c_.side ? rank_of(v) <= 3 : rank_of(v) >= 7) ? 5 : -1;
    if ((kind == kind_silver || kind == kind_gold) && c_.own_king != 0 &&
        distance_table[v][c_.own_king] <= 2)
        n += 1;
    return n;
}

bool Generator::drops() {
    if (hand_total(c_.si) == 0) return true;
    // The kinds in hand, one bit each at bit 2 * kind of the tally's 16 bytes (the counts),
    // taken from pawn to rook as before without a test of each kind's count.
    std::uint64_t low, high;
    std::memcpy(&low, hand_tally[c_.si], sizeof low);
    std::memcpy(&high, hand_tally[c_.si] + 8, sizeof high);
    constexpr unsigned count_bytes = 0x5554;  // bytes 2, 4, .., 14
    for (unsigned in_hand = (nonzero_bytes(low) | nonzero_bytes(high) << 8) & count_bytes;
         in_hand != 0; in_hand &= in_hand - 1) {
        const int kind = std::countr_zero(in_hand) >> 1;
        const int slot = hand_slot(c_.si, kind);
        if (kind == kind_knight && (c_.side ? c_.rank > 7 : c_.rank < 3)) continue;
        for (int i = 0; i < piece_step_count[kind]; ++i) {
            const int raw = piece_steps[kind][i];
            const int step = c_.side ? -raw : raw;
            const bool slides = piece_slides[kind][i] != 0;
            int v = c_.target - step;
            if (!is_board_square(v)) continue;
            for (; board_[v] == empty_code; v -= step) {
                if (kind == kind_pawn) {
                    if (has_pawn_in_file(v, c_.side)) break;
                    if (is_pawn_drop_mate(slot, v)) {
                        ++pawn_drop_mate_refusals;
                        break;
                    }
                }
                if (kind == kind_lance && normal_play) {
                    // A lance goes as far back as it safely can: while the square behind is
                    // free, unattacked and not merely covered by the own king, try further.
                    const int w = c_.side ? v + 1 : v - 1;
                    const int guards = F(w, c_.si);
                    if (board_[w] == empty_code && F(w, c_.oi) == 0 &&
                        (guards == 0 || !is_king(board_[free_.attacker(w, c_.si, guards - 1)])))
                        continue;
                }
                if (kind == kind_lance && rank_of(v) == (c_.side ? 2 : 8) &&
                    hand_count(c_.si, kind_pawn) > 0 && !has_pawn_in_file(v, c_.side))
                    continue;  // a pawn would do there
                if (!append(slot, v, drop_score(kind, v))) return false;
                if (!slides) break;
            }
        }
    }
    return true;
}

// The side's own piece B standing between a slider and the target opens the line by moving
// off it; B scores by what it meets where it goes.
bool Generator::open_line(int slider, int step) {
    int b = slider + step;
    while (b != c_.target && board_[b] == empty_code) b += step;
    if (b == c_.target) return true;
    const int blocker = board_[b];
    if (!is_side_piece(blocker, c_.side)) return true;
    const int sk = kind_of(board_[slider]);
    const int bk = kind_of(blocker);
    if (sk == kind_lance && (bk == kind_lance || bk == kind_rook || bk == kind_dragon)) return true;
    if ((sk == kind_bishop || sk == kind_horse) && (bk == kind_bishop || bk == kind_horse))
        return true;
    if ((sk == kind_rook || sk == kind_dragon) && (bk == kind_rook || bk == kind_dragon))
        return true;
    for (int q = b + step; q != c_.target; q += step)
        if (board_[q] != empty_code) return true;  // also ends at a wall
    sq_list moves;
    move_targets(b, c_.side, moves);
    const int mb = V(blocker);
    for (int i = 0; i < moves.count; ++i) {
        const int e = moves.square[i];
        const int dir = step_between(b, e);
        if (dir == step || dir == -step) continue;
        if (is_king(blocker) && full_.count(e, c_.oi) != 0) continue;
        const int captured = V(board_[e]);
        int g;
        if (is_king(board_[c_.target])) {
            g = captured + 50;
        } else {
            const int own = F(e, c_.si), opp = F(e, c_.oi);
            const int a1 = V(board_[free_.first(e, c_.oi)]);
            if (own <= opp)
                g = captured + 50 - mb;
            else if (opp == 0)
                g = captured + 50;
            else if (a1 < mb)
                g = captured + 50 + a1 - mb;
            else
                g = captured + 50;
        }
        const int status = promotion_status_nodrop(b, e, blocker);
        if (status < promo_must && !append(b, e, g)) return false;
        if (status >= promo_may && !append(b, e | promote_flag, g + G(blocker))) return false;
    }
    return true;
}

bool Generator::lance_openings() {
    for (int slot = 19; slot <= 22; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || board_[s] != make_piece(c_.side, kind_lance)) continue;
        if (file_of(s) != c_.file) continue;
        if (!open_line(s, c_.side ? -1 : 1)) return false;
    }
    return true;
}

bool Generator::slider_openings(bool rooks_only) {
    for (int slot = rooks_only ? 37 : 35; slot <= 38; ++slot) {
        const int s = cur_piece_list[slot];
        if (!is_board_square(s) || !is_side_piece(board_[s], c_.side)) continue;
        const int t = step_between(s, c_.target);
        if (slot <= 36) {
            if (!is_diagonal(t)) continue;
        } else {
            if (file_of(s) != c_.file && rank_of(s) != c_.rank) continue;
            if (!is_orthogonal(t)) continue;
        }
        if (!open_line(s, t)) return false;
    }
    return true;
}

}  // namespace

int attack_move_append(int from, int to, int score) {
    if (attack_move_list.count >= attack_move_capacity) return 1;
    if (score < 1) score = 1;
    if (score > 255) score = 255;
    attack_move_entry& e = attack_move_list.entry[attack_move_list.count++];
    e.from = static_cast<std::uint8_t>(from);
    e.to = static_cast<std::uint8_t>(to);
    e.score = static_cast<std::uint8_t>(score);
    return 0;
}

// Each later entry with a strictly higher score is exchanged with the entry at the position.
// Whether a comparison exchanges depends on the scores and is hard to foretell, so an entry is
// moved as one word and the exchange is done by selecting with a mask, not by branching: the
// entry at the position is kept in a register for its pass, and each later slot is written
// back every time, with its own entry or the one it takes. The mask leaves every slot's spare
// byte where it is.
void sort_attack_moves() {
    static_assert(sizeof(attack_move_entry) == 4 && std::endian::native == std::endian::little);
    constexpr std::uint32_t moved_bytes = 0x00FFFFFF;  // from, to and score
    attack_move_entry* e = attack_move_list.entry;
    const int n = attack_move_list.count;
    for (int i = 0; i + 1 < n; ++i) {
        std::uint32_t top;
        std::memcpy(&top, &e[i].from, sizeof top);
        std::uint32_t top_score = e[i].score;
        for (int j = i + 1; j < n; ++j) {
            std::uint32_t entry;
            std::memcpy(&entry, &e[j].from, sizeof entry);
            const std::uint32_t score = e[j].score;
            const std::uint32_t take = -static_cast<std::uint32_t>(score > top_score);
            const std::uint32_t differ = (entry ^ top) & take & moved_bytes;
            entry ^= differ;
            std::memcpy(&e[j].from, &entry, sizeof entry);
            top ^= differ;
            top_score ^= (score ^ top_score) & take;
        }
        std::memcpy(&e[i].from, &top, sizeof top);
    }
}

int gen_attack_moves(int square, int side, int mode) {
    attack_move_list.count = 0;
    refresh_cur_pointers();
    if (square < 0 || square > 99 || cur_board[square] == wall_code) return 0;
    side = side ? sente : gote;
    const int own_king = cur_piece_list[king_slot(side)];
    const attack_context context{square,
                                 side,
                                 side_index(side),
                                 1 - side_index(side),
                                 opponent_of(side),
                                 is_board_square(own_king) ? own_king : 0,
                                 file_of(square),
                                 rank_of(square)};
    Generator gen(context);
    const bool moves_and_drops = mode != 5;
    const bool lances = mode != 3 && mode != 5;
    const bool sliders = mode != 3 && mode != 4;
    bool open = true;
    if (moves_and_drops) open = gen.board_moves() && gen.drops();
    if (open && lances) open = gen.lance_openings();
    if (open && sliders) gen.slider_openings(mode == 5);
    return attack_move_list.count;
}

}  // namespace quendo
