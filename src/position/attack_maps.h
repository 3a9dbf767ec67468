// Attack maps and pin lists of the position of cur_ply.
//
// For every square and each side the attack maps list the squares of the pieces attacking
// it, in piece-list slot order with the kings last. The full map holds every attack; the free
// map leaves out the attacks of a piece pinned to its own king that would leave the pin line.
// A square behind an own piece that shares the line of an own slider carries the front
// piece's square once more (the slider's x-ray through it), so exchange counts see the
// slider as a second attacker.
//
// The maps and pin lists describe the position they were last built for; every user rebuilds
// them (or knows that its caller did) before reading.
#pragma once

#include <cstdint>

namespace quendo {

// No square can carry more than 18 attacks of one side: each piece's walk records a square at
// most once, and only the ten squares next to it or a knight's jump away plus the eight
// sliders (lances, bishops, rooks) can reach it. The builders check the limit anyway.
inline constexpr int attack_list_capacity = 18;

struct attack_cell {
    std::uint8_t count = 0;
    std::uint8_t from[attack_list_capacity] = {};
};
// cell[square][side index] for indexes 0..99 (side index 1 sente, 0 gote). Counts of squares
// are cleared at each build; the lists are not (the count says how many entries are valid).
struct attack_table {
    attack_cell cell[100][2];

    // Count and entries, 0 for an index outside 0..99 or an entry outside 0..count - 1 (one
    // unsigned comparison tests both ends, so the compiler sees the read stay in the list).
    int count(int square, int index) const {
        return square >= 0 && square < 100 ? cell[square][index].count : 0;
    }
    int attacker(int square, int index, int i) const {
        return static_cast<unsigned>(i) < static_cast<unsigned>(count(square, index))
                   ? cell[square][index].from[i]
                   : 0;
    }
    int first(int square, int index) const { return attacker(square, index, 0); }
};
struct attack_map_set {
    attack_table full;
    attack_table free;
};
extern attack_map_set attack_map;

// One pin: the pinned square, the absolute step of the line (1, 9, 10 or 11) and the pinner.
struct pin_entry {
    std::int32_t square = 0;
    std::int32_t step = 0;
    std::int32_t pinner = 0;
};
// At most five pins can exist (two rook lines, two bishop lines, one lance line).
struct pin_list_t {
    std::int32_t count = 0;
    pin_entry entry[7];

    // The pin of the piece on the square, or nullptr.
    const pin_entry* find(int square) const {
        for (int i = 0; i < count; ++i)
            if (entry[i].square == square) return &entry[i];
        return nullptr;
    }
};
// One list per king, indexed by side index (gote's first).
extern pin_list_t pin_list[2];

// The pin lists, then both maps: the pieces of slots 1-38 on the board, sente's king, gote's
// king.
void build_attack_maps();
// The full map only (no pin tests), and the free map only; both rebuild the pin lists first.
void build_attack_map_raw();
void build_attack_map_free();
// Both pin lists; a missing king gets count 0.
void build_pin_lists();
// One of them: flag non-zero for sente's king.
void build_pin_list(int flag);
// Fills the pin list of the side (side code) for its king on the square.
void scan_pins(int side, int king_square);
// The same scan on any board into the given list (the root snapshot keeps its own pair).
void scan_pins_on(const std::uint8_t* board, int side, int king_square, pin_list_t& out);
// The same pins from a board and its piece list (each lance, bishop and rook in its kind's
// slots, as the list of a game position has them), found by walking only the lines on which
// such a piece stands.
void scan_pins_listed(const std::uint8_t* board, const std::uint8_t* list, int side,
                      int king_square, pin_list_t& out);

// True when the list holds a pin of the piece on the square and the move to `to` (0x80
// ignored) leaves the pin line.
bool pinned_off_line(const pin_list_t& pins, int square, int to);

}  // namespace quendo
