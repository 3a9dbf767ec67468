// Shared set-up of the rules tests: positions written straight into ply 0 from SFEN text
// (slots assigned here, not by the setup code), and moves made on ply 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "search/piece_values.h"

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
    const char* letters = "PLNSGBRK";
    const bool sente_piece = c >= 'A' && c <= 'Z';
    const char upper = sente_piece ? c : static_cast<char>(c - 'a' + 'A');
    for (int k = 0; k < 8; ++k)
        if (letters[k] == upper) return (sente_piece ? 0x80 : 0) | (k + 1) | (promoted ? 8 : 0);
    return 0;
}

// Writes the SFEN position ("board side hands [number]") into ply 0 and makes it the current
// ply: board, hand slots (from 111 in the order of the hand text), piece list and slot board,
// teban, hand tallies and key. Returns false on text it cannot read.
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
            slot = is_sente_piece(code) ? 39 : 40;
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
    int rank = 1, file = 9;
    bool promoted = false;
    for (; i < sfen.size() && sfen[i] != ' '; ++i) {
        const char c = sfen[i];
        if (c == '/') {
            ++rank;
            file = 9;
        } else if (c >= '1' && c <= '9') {
            file -= c - '0';
        } else if (c == '+') {
            promoted = true;
        } else {
            const int code = sfen_code(c, promoted);
            promoted = false;
            if (!code || file < 1 || rank > 9) return false;
            board[file * 10 + rank] = static_cast<std::uint8_t>(code);
            if (!give_slot(code, file * 10 + rank)) return false;
            --file;
        }
    }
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
inline std::string sfen_of(std::initializer_list<placement> pieces, const std::string& hands = "",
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

// The lowest hand slot of ply 0 holding the kind for the side.
inline int hand_slot_of(int side, int kind) {
    cur_ply = 0;
    return find_hand_slot(side, kind);
}

// Restores the engine flags the rules read to their start-up values.
inline void reset_engine_flags() {
    normal_play = 1;
    engine_thinking = 0;
    sort_ties_reversed = 0;
    game_stage = 0;
    search_depth = 0;
    select_piece_values(0);
}

class RulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        init_rules_once();
        reset_engine_flags();
        cur_ply = 0;
        refresh_cur_pointers();
    }
};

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

// A position of a play-out: ply 0 as it stood, and its side to move.
struct playout_position {
    position_snapshot position;
    int side;
};

// Loads a play-out position into ply 0 and makes it current (tallies and key recounted).
inline void load_playout(const playout_position& p) {
    load_snapshot(p.position, 0);
    teban = p.side;
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
}

// Seeded random games from the even start: every position on the way (ply 0 after each move),
// moves chosen uniformly among the legal moves check_move accepts.
inline std::vector<playout_position> playout_positions(int games, int plies, std::uint32_t seed) {
    std::vector<playout_position> out;
    for (int g = 0; g < games; ++g) {
        play_rng rng(seed + static_cast<std::uint32_t>(g) * 7919u);
        set_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
        for (int ply = 0; ply < plies; ++ply) {
            playout_position here;
            save_position_snapshot(here.position);
            here.side = teban;
            out.push_back(here);
            std::vector<std::pair<int, int>> moves;
            for_each_candidate(teban, [&](int from, int to, int code) {
                if (code == move_legal) moves.emplace_back(from, to);
                return false;
            });
            if (moves.empty()) break;
            const auto [from, to] = moves[rng.below(static_cast<int>(moves.size()))];
            play_on_ply0(from, to);
        }
    }
    return out;
}

}  // namespace quendo::test
