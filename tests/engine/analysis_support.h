// Helpers of the analysis tests: the colour-mirrored position of an SFEN text, and a snapshot
// of everything a read-only service must leave as it found it.
#pragma once

#include <cctype>
#include <cstring>
#include <sstream>
#include <string>

#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/zobrist.h"

namespace quendo::test {

// The position turned half round with the colours exchanged: the sente piece on square s
// becomes a gote piece on 110 - s, the hands and the side to move change colour.
inline std::string mirror_sfen(const std::string& sfen) {
    std::istringstream in(sfen);
    std::string board, side, hands, number;
    in >> board >> side >> hands >> number;
    auto swap_case = [](char c) {
        if (std::isupper(static_cast<unsigned char>(c)))
            return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (std::islower(static_cast<unsigned char>(c)))
            return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return c;
    };
    // Rows become the rows from the bottom; in each row the tokens (a piece with its "+", or a
    // digit) are read from the right.
    std::string rows[9];
    int r = 0;
    for (char c : board) {
        if (c == '/')
            ++r;
        else if (r < 9)
            rows[r] += c;
    }
    std::string out;
    for (int i = 8; i >= 0; --i) {
        std::string row;
        const std::string& src = rows[i];
        for (std::size_t j = src.size(); j-- > 0;) {
            std::string token(1, swap_case(src[j]));
            if (j > 0 && src[j - 1] == '+') {
                token = "+" + token;
                --j;
            }
            row += token;
        }
        out += row;
        if (i) out += '/';
    }
    std::string mirrored_hands;
    for (char c : hands) mirrored_hands += swap_case(c);
    if (mirrored_hands == "-") mirrored_hands = "-";
    return out + " " + (side == "b" ? "w" : "b") + " " + mirrored_hands + " " +
           (number.empty() ? "1" : number);
}

inline constexpr int mirror_square(int square) {
    return 110 - square;
}

// Board, slot board, piece list, hand end of the current ply, the hand tallies, both attack
// maps, both pin lists, the key and cur_ply.
struct state_snapshot {
    int ply = 0;
    std::uint8_t board[board_bytes];
    std::uint8_t slots[board_bytes];
    std::uint8_t list[piece_slots];
    std::uint8_t end = 0;
    std::uint8_t tally[2][16];
    attack_map_set maps;
    pin_list_t pins[2];
    zobrist_words key;

    static state_snapshot take() {
        state_snapshot s;
        s.ply = cur_ply;
        std::memcpy(s.board, ply_board[cur_ply], board_bytes);
        std::memcpy(s.slots, slot_board[cur_ply], board_bytes);
        std::memcpy(s.list, piece_list[cur_ply], piece_slots);
        s.end = hand_end[cur_ply];
        std::memcpy(s.tally, hand_tally, sizeof hand_tally);
        std::memcpy(&s.maps, &attack_map, sizeof attack_map);
        std::memcpy(s.pins, pin_list, sizeof pin_list);
        s.key = zobrist_key;
        return s;
    }
    bool operator==(const state_snapshot& o) const {
        return ply == o.ply && !std::memcmp(board, o.board, sizeof board) &&
               !std::memcmp(slots, o.slots, sizeof slots) &&
               !std::memcmp(list, o.list, sizeof list) && end == o.end &&
               !std::memcmp(tally, o.tally, sizeof tally) &&
               !std::memcmp(&maps, &o.maps, sizeof maps) &&
               !std::memcmp(pins, o.pins, sizeof pins) && !std::memcmp(&key, &o.key, sizeof key);
    }
};

}  // namespace quendo::test
