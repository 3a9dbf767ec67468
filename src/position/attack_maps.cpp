#include "position/attack_maps.h"

#include <bit>
#include <cstring>

#include "position/attack_map_origin.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/position_stack.h"
#include "position/step_table.h"

namespace quendo {

attack_map_set attack_map;
pin_list_t pin_list[2];

namespace {

int abs_step(int step) {
    return step < 0 ? -step : step;
}

enum class Maps { both, full, free };

// How each kind moves along a line step given from gote's side (-11..11, index step + 11):
// not at all, one step, or sliding, by the first of its steps that matches. The slide walk
// asks this of every own piece it meets, so it is a table rather than a search of the steps.
enum : std::uint8_t { line_none, line_steps, line_slides };
struct line_move_table {
    std::uint8_t how[16][23] = {};
};
const line_move_table line_moves = [] {
    line_move_table table;
    for (int kind = 0; kind < 16; ++kind)
        for (int j = piece_step_count[kind] - 1; j >= 0; --j) {
            const int step = piece_steps[kind][j];
            if (step < -11 || step > 11) continue;
            table.how[kind][step + 11] = piece_slides[kind][j] ? line_slides : line_steps;
        }
    return table;
}();

// The move of the piece code along the step e as its side sees it (e is a board step).
int line_move_of(int code, int e) {
    const int step = is_sente_piece(code) ? -e : e;
    return line_moves.how[code & 0x0F][step + 11];
}

// Writes the attacks of one build. The pin steps of both kings' pinned pieces are looked up
// in a per-square table filled at the start of the build (a square holds one piece, so one
// table serves both sides).
template <Maps maps>
class MapBuilder {
  public:
    explicit MapBuilder(const std::uint8_t* board) : board_(board) {
        std::memset(pin_step_, 0, sizeof pin_step_);
        for (const pin_list_t& pins : pin_list)
            for (int i = 0; i < pins.count; ++i)
                pin_step_[pins.entry[i].square] = static_cast<std::uint8_t>(pins.entry[i].step);
        for (int s = 0; s < 100; ++s) {
            if constexpr (maps != Maps::free) attack_map.full.cell[s][0].count = 0;
            if constexpr (maps != Maps::free) attack_map.full.cell[s][1].count = 0;
            if constexpr (maps != Maps::full) attack_map.free.cell[s][0].count = 0;
            if constexpr (maps != Maps::full) attack_map.free.cell[s][1].count = 0;
        }
    }

    // The attacks of the piece on p (any kind; kings use their eight steps).
    void piece(int p) {
        const int code = board_[p];
        const int side = owner_of(code);
        const int index = side_index(side);
        const int kind = code & 0x0F;
        for (int i = 0; i < piece_step_count[kind]; ++i) {
            const int step = signed_step(code, i);
            if (!piece_slides[kind][i]) {
                const int t = step_from(p, step);
                if (board_[t] != wall_code) add(p, t, index, true);
                continue;
            }
            slide(p, step, side, index);
        }
    }

  private:
    // Records attacker a on t for the side; returns false when a is pinned off its line, in
    // which case the free map got nothing.
    bool add(int a, int t, int index, bool free_on) {
        if constexpr (maps != Maps::free) push(attack_map.full.cell[t][index], a);
        if constexpr (maps == Maps::full) return true;
        if (!free_on) return true;
        const int pin = pin_step_[a];
        if (pin != 0 && abs_step(step_between(a, t)) != pin) return false;
        push(attack_map.free.cell[t][index], a);
        return true;
    }

    static void push(attack_cell& cell, int a) {
        if (cell.count < attack_list_capacity)
            cell.from[cell.count++] = static_cast<std::uint8_t>(a);
    }

    // A sliding direction: every square reached gets an attack recorded under the nearest own
    // piece in front (h). An own piece that steps the same way passes the line on: a slider
    // carries it further, a stepping piece adds the one square beyond itself.
    void slide(int p, int e, int side, int index) {
        bool free_on = true;
        int h = p;
        for (int t = p + e; t > 10 && board_[t] != wall_code; t += e) {
            if (!add(h, t, index, free_on)) free_on = false;
            const int there = board_[t];
            if (there == empty_code) continue;
            if (!is_side_piece(there, side) || is_king(there)) return;
            const int how = line_move_of(there, e);
            if (how == line_none) return;
            if (how == line_slides) {
                h = t;
                continue;
            }
            const int beyond = t + e;
            if (board_[beyond] != wall_code && beyond > 10) add(t, beyond, index, free_on);
            return;
        }
    }

    const std::uint8_t* board_;
    std::uint8_t pin_step_[100];
};

// The walks of the full-map build from each square, by side and kind: the cells its
// single steps attack and the step of each slide, steps that leave the board (or knight jumps
// that wrap round its edge) left out. A cell is named by its number in the flattened table,
// square * 2 + side index. One piece's walk appends to any cell at most once (its steps and
// rays never meet the same square twice), so taking its single steps before its slides leaves
// every list as the kind's step order would. A slide starts one step from the piece (no slide
// is a knight jump, so that square is the one step_from gives); without a stored first square
// an entry fits in 16 bytes, and aligned to them it never spans two cache lines.
struct alignas(16) map_walk {
    std::uint8_t steps = 0;
    std::uint8_t slides = 0;
    std::int8_t slide_step[4] = {};
    std::uint8_t step_cell[8] = {};
};
static_assert(sizeof(map_walk) == 16);
// By square, then by the piece code's side bit and kind as one row number (side index * 16 +
// kind), so that an entry's place is two shifts of the square and the code.
struct map_walk_table {
    map_walk walk[100][32];
};
constexpr int map_walk_row(int code) {
    return (code & sente_bit) >> 3 | (code & 0x0F);
}
static_assert(map_walk_row(sente_bit | 0x0F) == 31 && map_walk_row(0x0F) == 15);
const map_walk_table map_walks = [] {
    map_walk_table table;
    for (int index = 0; index < 2; ++index)
        for (int kind = 0; kind < 16; ++kind)
            for (int s = 0; s < 100; ++s) {
                if (!is_board_square(s)) continue;
                map_walk& w = table.walk[s][index * 16 + kind];
                for (int i = 0; i < piece_step_count[kind]; ++i) {
                    const int step = index ? -piece_steps[kind][i] : piece_steps[kind][i];
                    const int t = step_from(s, step);
                    if (!is_board_square(t)) continue;
                    if (piece_slides[kind][i]) {
                        w.slide_step[w.slides++] = static_cast<std::int8_t>(step);
                    } else {
                        w.step_cell[w.steps++] = static_cast<std::uint8_t>(t * 2 + index);
                    }
                }
            }
    return table;
}();

inline void push_attack(attack_cell& cell, int a) {
    const int n = cell.count;
    if (n < attack_list_capacity) {
        cell.from[n] = static_cast<std::uint8_t>(a);
        cell.count = static_cast<std::uint8_t>(n + 1);
    }
}

// The full map, and with with_free the free map too, entry for entry as MapBuilder writes
// them: the pieces in slot order, the same x-rays, the same pin tests. Every build of both
// maps and every build of the full map alone comes here, so it has its own walk over a
// per-square table, with each piece's side and kind read once.
template <bool with_free>
void walk_maps(const std::uint8_t* board, const std::uint8_t* list) {
    static_assert(sizeof(attack_map.full.cell) == 200 * sizeof(attack_cell));
    std::memset(static_cast<void*>(&attack_map.full), 0, sizeof attack_map.full);
    attack_cell* const cells = &attack_map.full.cell[0][0];
    attack_cell* const free_cells = &attack_map.free.cell[0][0];
    // The pin step of each square's pinned piece (0 when not pinned), both kings' pins.
    std::uint8_t pin_step[100];
    if constexpr (with_free) {
        std::memset(static_cast<void*>(&attack_map.free), 0, sizeof attack_map.free);
        std::memset(pin_step, 0, sizeof pin_step);
        for (const pin_list_t& pins : pin_list)
            for (int i = 0; i < pins.count; ++i)
                pin_step[pins.entry[i].square] = static_cast<std::uint8_t>(pins.entry[i].step);
    }
    // The free map gets a's attack on t unless a is pinned and t is off its pin line.
    const auto free_allows = [&pin_step](int a, int t) {
        const int pin = pin_step[a];
        return pin == 0 || abs_step(step_between(a, t)) == pin;
    };
    for (int slot = 1; slot <= 40; ++slot) {
        const int p = list_squares.square[list[slot]];
        const int code = board[p];
        if (!is_piece(code)) continue;
        const int index = side_index(owner_of(code));
        const map_walk& w = map_walks.walk[p][map_walk_row(code)];
        for (int k = 0; k < w.steps; ++k) {
            const int c = w.step_cell[k];
            push_attack(cells[c], p);
            if constexpr (with_free)
                if (free_allows(p, c / 2)) push_attack(free_cells[c], p);
        }
        for (int k = 0; k < w.slides; ++k) {
            const int e = w.slide_step[k];
            int t = p + e;
            // As MapBuilder::slide: attacks go under the nearest own piece in front (h); once
            // one is refused to the free map, the rest of the line is too.
            int h = p;
            bool free_on = true;
            for (;;) {
                push_attack(cells[t * 2 + index], h);
                if constexpr (with_free) {
                    if (free_on) {
                        if (free_allows(h, t))
                            push_attack(free_cells[t * 2 + index], h);
                        else
                            free_on = false;
                    }
                }
                const int there = board[t];
                if (there != empty_code) {
                    if (owner_of(there) != owner_of(code) || is_king(there)) break;
                    const int how = line_move_of(there, e);
                    if (how == line_none) break;
                    if (how == line_steps) {
                        const int beyond = t + e;
                        if (board[beyond] != wall_code) {
                            push_attack(cells[beyond * 2 + index], t);
                            if constexpr (with_free)
                                if (free_on && free_allows(t, beyond))
                                    push_attack(free_cells[beyond * 2 + index], t);
                        }
                        break;
                    }
                    h = t;
                }
                t += e;
                if (board[t] == wall_code) break;
            }
        }
    }
}

// The board squares and piece list the maps were last built from by build_attack_maps. The
// search asks for the maps of one position many times over (the move selection, the leaf
// rules and the evaluation of a node, and again after a scratch ply above it was given back),
// and the maps depend only on these bytes, so a build on the same bytes keeps the maps it
// finds. The piece list counts too: it sets the order of the attackers in each list.
struct map_origin {
    bool valid = false;
    std::uint8_t board[100];
    std::uint8_t list[piece_slots];
    // The pin lists of that build: they too depend only on the board and the kings' squares.
    pin_list_t pins[2];
};
map_origin origin;

// The stamp of the maps as they stand, and the last stamp given.
std::uint64_t map_stamp = 0;
std::uint64_t stamps_given = 0;

void take_new_stamp() {
    map_stamp = ++stamps_given;
}

bool origin_matches(const std::uint8_t* board, const std::uint8_t* list) {
    return origin.valid && std::memcmp(origin.board, board, sizeof origin.board) == 0 &&
           std::memcmp(origin.list, list, sizeof origin.list) == 0;
}

// Every piece of slots 1-40 on the board, in slot order: the order of the attackers in each
// list.
template <Maps maps>
void walk_pieces(const std::uint8_t* board, const std::uint8_t* list) {
    if constexpr (maps == Maps::full) {
        walk_maps<false>(board, list);
    } else if constexpr (maps == Maps::both) {
        walk_maps<true>(board, list);
    } else {
        MapBuilder<maps> builder(board);
        for (int slot = 1; slot <= 40; ++slot) {
            const int p = list[slot];
            if (is_board_square(p) && is_piece(board[p])) builder.piece(p);
        }
    }
}

template <Maps maps>
void build() {
    refresh_cur_pointers();
    const std::uint8_t* board = cur_board;
    const std::uint8_t* list = cur_piece_list;
    if constexpr (maps == Maps::both) {
        // The pin lists are put back every time: callers may have rescanned them for another
        // king square in between.
        if (origin_matches(board, list)) {
            std::memcpy(pin_list, origin.pins, sizeof origin.pins);
            return;
        }
    }
    build_pin_lists();
    take_new_stamp();
    if constexpr (maps == Maps::both) {
        std::memcpy(origin.board, board, sizeof origin.board);
        std::memcpy(origin.list, list, sizeof origin.list);
        std::memcpy(origin.pins, pin_list, sizeof origin.pins);
        origin.valid = true;
    } else {
        // A build of one map leaves the other describing an older position.
        origin.valid = false;
    }
    // With no piece pinned to either king the free map is the full map, entry for entry and in
    // the same order, so one map is walked and copied into the other.
    if constexpr (maps == Maps::both) {
        if (pin_list[0].count == 0 && pin_list[1].count == 0) {
            walk_pieces<Maps::full>(board, list);
            std::memcpy(&attack_map.free, &attack_map.full, sizeof attack_map.free);
            return;
        }
    }
    walk_pieces<maps>(board, list);
}

}  // namespace

void build_attack_maps() {
    build<Maps::both>();
}
void forget_attack_map_origin() {
    origin.valid = false;
}
std::uint64_t attack_map_stamp() {
    return map_stamp;
}
void set_attack_map_stamp(std::uint64_t stamp) {
    map_stamp = stamp;
}
void attack_maps_written() {
    origin.valid = false;
    take_new_stamp();
}
void build_attack_map_raw() {
    build<Maps::full>();
}
void build_attack_map_free() {
    build<Maps::free>();
}

namespace {

// By the king's side index and a piece code, what the code is to the pin scan: bit i set when
// it is an enemy piece that pins along king_scan_steps[i] (rook and dragon on the straight
// lines, bishop and horse on the diagonals, a lance only from straight ahead of the king), and
// own_piece when it is a piece of the king's side. One table read answers the side and kind
// tests of each square the scan stops on.
inline constexpr int own_piece = 1 << 8;
struct pin_role_table {
    std::uint16_t role[2][256] = {};
};
constexpr pin_role_table pin_roles = [] {
    pin_role_table t;
    for (int index = 0; index < 2; ++index) {
        const int side = side_of_index(index);
        for (int code = 0; code < 256; ++code) {
            if (is_side_piece(code, side)) t.role[index][code] = own_piece;
            if (!is_enemy_piece(code, side)) continue;
            const int kind = code & 0x0F;
            for (int i = 0; i < 8; ++i) {
                const bool pins = i % 2 == 0 ? kind == kind_rook || kind == kind_dragon ||
                                                   (kind == kind_lance && i == (side ? 2 : 6))
                                             : kind == kind_bishop || kind == kind_horse;
                if (pins) t.role[index][code] |= static_cast<std::uint16_t>(1 << i);
            }
        }
    }
    return t;
}();

// The pin scan along the lines of king_scan_steps whose bits are set in `lines`, in that
// order.
void scan_pin_lines(const std::uint8_t* board, const std::uint16_t* role, int king, unsigned lines,
                    pin_list_t& out) {
    for (; lines != 0; lines &= lines - 1) {
        const int i = std::countr_zero(lines);
        const int step = king_scan_steps[i];
        int s = king + step;
        while (board[s] == empty_code) s += step;
        if (!(role[board[s]] & own_piece)) continue;
        int f = s + step;
        while (board[f] == empty_code) f += step;
        if (!(role[board[f]] >> i & 1) || out.count >= 7) continue;
        out.entry[out.count++] = pin_entry{s, abs_step(step), f};
    }
}

// By the offset of a square from the king (-99..99, index offset + 99), the bits of the lines
// of king_scan_steps that pass through it when the board's edges are ignored: one to eight
// steps along a line. A piece on a line from the king always has its line's bit here; an
// offset that wraps round an edge may have a bit too, which only adds a line to walk. The
// table is 199 bytes, where the step table's row would be 128 scattered over 12.8 KB.
struct line_bit_table {
    std::uint8_t bits[199] = {};
};
// Filled at start-up from king_scan_steps, which is constant-initialized.
const line_bit_table line_bits = [] {
    line_bit_table t;
    for (int i = 0; i < 8; ++i)
        for (int k = 1; k <= 8; ++k)
            t.bits[k * king_scan_steps[i] + 99] |= static_cast<std::uint8_t>(1 << i);
    return t;
}();

// The piece list slots of the pieces that can pin: lances (slots 19-22), bishops (35-36) and
// rooks (37-38), promoted or not; the other kinds never slide, and every kind keeps to its
// own slots.
inline constexpr int pinner_slots[8] = {19, 20, 21, 22, 35, 36, 37, 38};

}  // namespace

void scan_pins_on(const std::uint8_t* board, int side, int king, pin_list_t& out) {
    out.count = 0;
    if (!is_board_square(king)) return;
    scan_pin_lines(board, pin_roles.role[side ? 1 : 0], king, 0xFF, out);
}

// A line can hold a pin only where an enemy piece that pins along it stands on it, and such a
// piece is a lance, bishop or rook in its slot. Most lines from a king have none, so the
// slots are read first (without a branch each) and only the lines they name are walked: the
// same pins in the same order as the scan of all eight lines.
void scan_pins_listed(const std::uint8_t* board, const std::uint8_t* list, int side, int king,
                      pin_list_t& out) {
    out.count = 0;
    if (!is_board_square(king)) return;
    const std::uint16_t* role = pin_roles.role[side ? 1 : 0];
    const std::uint8_t* line_to = line_bits.bits + 99 - king;
    unsigned lines = 0;
    for (const int slot : pinner_slots) {
        const int square = list_squares.square[list[slot]];
        lines |= role[board[square]] & line_to[square];
    }
    scan_pin_lines(board, role, king, lines, out);
}

void scan_pins(int side, int king_square) {
    refresh_cur_pointers();
    scan_pins_listed(cur_board, cur_piece_list, side, king_square, pin_list[side_index(side)]);
}

void build_pin_list(int flag) {
    refresh_cur_pointers();
    const int side = flag ? sente : gote;
    const int king = cur_piece_list[king_slot(flag)];
    const bool present = is_board_square(king) && cur_board[king] == make_piece(side, kind_king);
    if (present)
        scan_pins(side, king);
    else
        pin_list[side_index(side)].count = 0;
}

void build_pin_lists() {
    build_pin_list(1);
    build_pin_list(0);
}

bool pinned_off_line(const pin_list_t& pins, int square, int to) {
    const pin_entry* pin = pins.find(square);
    return pin && abs_step(step_between(square, target_of(to))) != pin->step;
}

}  // namespace quendo
