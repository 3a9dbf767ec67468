// Positions as compact board text for every test: SFEN ("board side hands number", upper case
// sente, "+" promoted, the number naming the next move) written straight into ply 0 (slots
// assigned here, not by the setup code), the same text read back from any ply, and the
// position corpus of tests/data/engine/corpus.txt.
//
// The corpus holds one position per line in that text; "#" starts a comment (the rest of the
// line), blank lines are skipped. Its positions come from the main lines of our own record
// files and from seeded random legal play (tests/engine/corpus_generator_test.cpp).
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/sfen_board.h"
#include "position/types.h"
#include "position/zobrist.h"
#include "support/paths.h"

namespace quendo::test {

inline void init_rules_once() {
    static bool done = false;
    if (!done) {
        init_board_tables();
        done = true;
    }
}

// The piece code of an SFEN letter (upper case sente), 0 when unknown.
inline int sfen_code(char c, bool promoted) {
    return sfen_piece_code(c, promoted);
}

// Writes the SFEN position ("board side hands [number]") into ply 0 and makes it the current
// ply: board, hand slots (from 111 in the order of the hand text), piece list and slot board,
// teban, cur_move_no (the number minus 1), hand tallies and key. Returns false on text it
// cannot read.
inline bool set_sfen(const std::string& sfen) {
    init_rules_once();
    std::uint8_t* board = ply_board[0];
    std::memset(board, 0, board_bytes);
    for (int s = 0; s <= 10; ++s) board[s] = wall_code;
    for (int s = 100; s <= 110; ++s) board[s] = wall_code;
    for (int f = 2; f <= 9; ++f) board[f * 10] = wall_code;
    std::memset(slot_board[0], 0, board_bytes);
    std::memset(piece_list[0], 0, piece_slots);
    int next_slot[9] = {0, 1, 19, 23, 27, 31, 35, 37, 39};
    const int last_slot[9] = {0, 18, 22, 26, 30, 34, 36, 38, 40};
    auto give_slot = [&](int code, int index) {
        const int kind = unpromoted_kind(code);
        int slot;
        if (kind == kind_king) {
            slot = king_slot(is_sente_piece(code));
            if (piece_list[0][slot]) return false;
        } else {
            if (next_slot[kind] > last_slot[kind]) return false;
            slot = next_slot[kind]++;
        }
        piece_list[0][slot] = static_cast<std::uint8_t>(index);
        slot_board[0][index] = static_cast<std::uint8_t>(slot);
        return true;
    };
    std::size_t i = 0;
    const bool placed = read_sfen_board(sfen, i, [&](int square, int code) {
        board[square] = static_cast<std::uint8_t>(code);
        return give_slot(code, square);
    });
    if (!placed) return false;
    if (++i >= sfen.size()) return false;
    teban = sfen[i] == 'b' ? sente : gote;
    i += 2;
    int hand = first_hand_slot;
    int count = 0;
    for (; i < sfen.size() && sfen[i] != ' '; ++i) {
        const char c = sfen[i];
        if (c == '-') continue;
        if (c >= '0' && c <= '9') {
            count = count * 10 + (c - '0');
            continue;
        }
        const int code = sfen_code(c, false);
        if (!code) return false;
        for (int n = 0; n < (count ? count : 1); ++n) {
            if (hand >= hand_slot_limit) return false;
            board[hand] = static_cast<std::uint8_t>(code);
            if (!give_slot(code, hand)) return false;
            ++hand;
        }
        count = 0;
    }
    hand_end[0] = static_cast<std::uint8_t>(hand);
    // The move number names the next move: the position is after cur_move_no moves.
    int number = 0;
    for (++i; i < sfen.size() && sfen[i] >= '0' && sfen[i] <= '9'; ++i)
        number = number * 10 + (sfen[i] - '0');
    cur_move_no = number > 1 ? number - 1 : 0;
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
    return true;
}

// A piece on a square in SFEN letters ("K" sente king, "+r" gote dragon).
struct placement {
    int square;
    const char* piece;
};

// The SFEN text of the pieces, hands ("-" or SFEN hand text) and side to move.
inline std::string sfen_of(std::span<const placement> pieces, const std::string& hands = "",
                           int side = sente) {
    std::string cells[10][10];
    for (const placement& p : pieces) cells[p.square / 10][p.square % 10] = p.piece;
    std::string text;
    for (int rank = 1; rank <= 9; ++rank) {
        int gap = 0;
        for (int file = 9; file >= 1; --file) {
            if (cells[file][rank].empty()) {
                ++gap;
                continue;
            }
            if (gap) text += std::to_string(gap);
            gap = 0;
            text += cells[file][rank];
        }
        if (gap) text += std::to_string(gap);
        if (rank < 9) text += '/';
    }
    return text + (side ? " b " : " w ") + (hands.empty() ? "-" : hands) + " 1";
}
inline std::string sfen_of(std::initializer_list<placement> pieces, const std::string& hands = "",
                           int side = sente) {
    return sfen_of(std::span<const placement>(pieces.begin(), pieces.size()), hands, side);
}

inline bool set_position(std::initializer_list<placement> pieces, const std::string& hands = "",
                         int side = sente) {
    return set_sfen(sfen_of(pieces, hands, side));
}

// Makes a move on ply 0 (board, tallies, key, teban) without checking it.
inline void play_on_ply0(int from, int to) {
    cur_ply = 0;
    refresh_cur_pointers();
    const int piece = cur_board[from];
    const int captured = cur_board[to & 0x7F];
    make_move(move_word(from, to));
    hand_tally_make(from, piece, captured);
    teban = opponent_of(teban);
}

// A deterministic generator for play-outs (the same on every machine).
struct play_rng {
    std::uint32_t state;
    explicit play_rng(std::uint32_t seed) : state(seed) {}
    std::uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int n) {
        return n > 0 ? static_cast<int>(next() % static_cast<std::uint32_t>(n)) : 0;
    }
};

// The SFEN text of the position of a ply of the stack (side to move by the ply's parity from
// teban, number cur_move_no + ply + 1). Hands list rook, bishop, gold, silver, knight, lance,
// pawn, sente's first.
inline std::string board_text_of_ply(int ply) {
    const std::uint8_t* board = ply_board[ply];
    const char* letters = ".PLNSGBRK";
    std::string text;
    for (int rank = 1; rank <= 9; ++rank) {
        int gap = 0;
        for (int file = 9; file >= 1; --file) {
            const int code = board[file * 10 + rank];
            if (!is_piece(code)) {
                ++gap;
                continue;
            }
            if (gap) text += std::to_string(gap);
            gap = 0;
            if (is_promoted(code)) text += '+';
            const char letter = letters[unpromoted_kind(code)];
            text += is_sente_piece(code) ? letter : static_cast<char>(letter - 'A' + 'a');
        }
        if (gap) text += std::to_string(gap);
        if (rank < 9) text += '/';
    }
    const int side = (ply & 1) ? opponent_of(teban) : teban;
    text += side ? " b " : " w ";
    int count[2][8] = {};
    for (int s = first_hand_slot; s < hand_end[ply] && s < hand_slot_limit; ++s)
        if (is_piece(board[s]))
            ++count[is_sente_piece(board[s]) ? 1 : 0][unpromoted_kind(board[s]) & 7];
    std::string hands;
    for (int index : {1, 0})
        for (int kind : {7, 6, 5, 4, 3, 2, 1}) {
            const int n = count[index][kind];
            if (!n) continue;
            if (n > 1) hands += std::to_string(n);
            const char letter = letters[kind];
            hands += index ? letter : static_cast<char>(letter - 'A' + 'a');
        }
    text += hands.empty() ? "-" : hands;
    return text + " " + std::to_string(cur_move_no + ply + 1);
}

inline std::string corpus_path() {
    return data_dir() + "engine/corpus.txt";
}

// The positions of a corpus file (comments and blank lines left out).
inline std::vector<std::string> read_corpus(const std::string& path = corpus_path()) {
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

// The positions of the mate problems of the solver's tests (lines "plies move position"): the
// defender's king alone on the board, the attacker's in the piece box.
inline std::vector<std::string> read_mate_problem_positions() {
    std::vector<std::string> out;
    std::ifstream in(data_dir() + "tsume/problems.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string plies, move, board, side, hands, number;
        fields >> plies >> move >> board >> side >> hands >> number;
        out.push_back(board + " " + side + " " + hands + " " + number);
    }
    return out;
}

}  // namespace quendo::test
