/*
 * Converts the fields of engine-file entries between little-endian bytes and integers, and vets
 * stored hands and moves. A stored move first passes a range test that needs no position. It is
 * then resolved against cur_ply, where a dropped kind becomes a hand slot and check_move decides.
 */
#include "search/engine_files.h"

#include "position/move_rules.h"
#include "position/position_stack.h"

namespace quendo {

const char* engine_file_stem(int teai_code) {
    static const char* const stems[10] = {"HIRATE", "KYO",   "KAKU",    "HISYA",   "HIKYO",
                                          "NIMAI",  "YOMAI", "ROKUMAI", "HATIMAI", "JYUUMAI"};
    return teai_code >= 0 && teai_code < 10 ? stems[teai_code] : nullptr;
}

std::uint16_t read_u16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t read_u32(const unsigned char* bytes) {
    // Each byte is widened before its shift: as an int, a top byte of 0x80 or more shifted by 24
    // would reach the sign bit.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void write_u16(unsigned char* bytes, std::uint16_t value) {
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
}

void write_u32(unsigned char* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool packed_hand_in_range(const packed_hand& hand) {
    // Pawns 18, lances, knights, silvers and golds 4, bishops and rooks 2.
    constexpr int most[8] = {0, 18, 4, 4, 4, 4, 2, 2};
    for (int kind = 1; kind <= 7; ++kind)
        if (packed_count(hand, kind) > most[kind]) return false;
    return true;
}

bool stored_move_in_range(int from, int to) {
    if (!is_board_square(target_of(to))) return false;
    if (is_board_square(from)) return true;
    // A drop cannot promote, so a kind whose target carries 0x80 is refused.
    return from >= kind_pawn && from <= kind_rook && !promotes(to);
}

bool stored_move_for(int from, int to, int side, std::uint8_t& out_from, std::uint8_t& out_to) {
    if (!stored_move_in_range(from, to)) return false;
    refresh_cur_pointers();
    int origin = from;
    if (!is_board_square(from)) {
        origin = find_hand_slot(side, from);
        if (!is_hand_slot(origin)) return false;
    }
    if (check_move(origin, to, side) != move_legal) return false;
    // Written only after every test has passed; the target keeps its 0x80 promotion flag.
    out_from = static_cast<std::uint8_t>(origin);
    out_to = static_cast<std::uint8_t>(to);
    return true;
}

}  // namespace quendo
