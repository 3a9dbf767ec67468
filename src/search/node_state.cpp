#include "search/node_state.h"

#include <cstring>

#include "movegen/move_history.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"

namespace quendo {

const std::uint8_t full_width_depth[search_level_count] = {0, 0, 1, 2, 2, 3, 3, 4};
const std::uint8_t rule_depth_table[search_level_count] = {1, 1, 2, 3, 4, 5, 6, 7};
int random_mode = 0;
int tseme_active = 0;

search_line_entry game_line_before_root[game_line_depth];

void fill_game_line_before_root() {
    for (int k = 0; k < game_line_depth; ++k) {
        const history_entry m = record_move(cur_move_no - k);
        search_line_entry& e = game_line_before_root[k];
        e = {};
        if (!m.exists) continue;
        e.from = static_cast<std::uint8_t>(m.from);
        e.to = static_cast<std::uint8_t>(m.to);
        e.piece = static_cast<std::uint8_t>(m.piece);
        e.captured = static_cast<std::uint8_t>(m.captured);
    }
}

capture_list_t capture_list[2];
int own_best_gain = 0;
int opp_best_gain = 0;
int best_gain = 0;
int threat_max = 0;
int exchange_rich = 0;
int recapture_square = 0;
std::uint8_t side_is_sente = 1;
std::uint8_t opp_index = 0;
int mutual_gain = 0;
int threat_length = 0;
int root_threat_mode = 0;
king_danger_state_t king_danger_state;
std::uint8_t king_danger_code[2] = {};
int move_value_gives_check = 0;
int move_value_best_target = 0;

std::uint8_t current_senkei = 0;
int fixed_opening_style = -1;

namespace {

// The owner of whatever stands on a board square or a hand slot of cur_ply, or -1 for empty
// squares, walls and indexes outside the board and the hand.
int owner_at(int index) {
    if (!is_board_square(index) && !is_hand_slot(index)) return -1;
    const int code = cur_board[index];
    return is_piece(code) ? owner_of(code) : -1;
}

}  // namespace

// 1 for the codes of one family of openings, 2 for their counterparts, 0 for the rest.
const std::uint8_t senkei_side_class[senkei_code_count] = {
    0, 0, 0, 0, 2, 0, 0, 1, 0, 2,  // 0..9
    1, 0, 0, 2, 1, 0, 2, 1, 0, 2,  // 10..19
    1, 2, 1, 2, 1, 0, 0, 0, 0, 2,  // 20..29
    1, 0, 0, 0, 0, 2, 0, 0, 2, 1,  // 30..39
    0, 0, 2, 1, 2, 1, 0, 2, 1, 0,  // 40..49
};

int rule_depth_limit() {
    const int level = search_level < 0 ? 0 : search_level >= search_level_count ? 7 : search_level;
    return rule_depth_table[level] + (game_stage <= 1 ? 1 : 0);
}

int last_move_to() {
    return target_of(move_into(cur_ply).to);
}

namespace {

// What one piece-list entry adds to game_phase's count of advanced and promoted force, read
// from tables so that the walk over the 38 piece slots takes no branch per piece.
struct phase_weights_t {
    // By board byte, three counts packed in one word. Bits 0-7, anywhere on the board: a
    // dragon 2, every other promoted piece 1. Bits 8-15, only inside the owner's promotion zone
    // for an unpromoted piece other than a pawn: a rook 2, any other piece (king included) 1.
    // Bits 16-23, likewise for a pawn: 1 (the camp's pawns, counted apart).
    std::uint32_t weight[256] = {};
    // By owner and piece-list entry, at (code & 0x80) * 2 + entry: all three counts inside
    // that side's promotion zone, the first alone on the rest of the board, none for a hand
    // slot, the piece box or any other index, so that a piece in hand never counts.
    std::uint32_t mask[512] = {};
};

constexpr phase_weights_t phase_weights = [] {
    phase_weights_t t;
    for (int code = 0; code < 256; ++code) {
        if (!is_piece(code)) continue;
        const int kind = kind_of(code);
        if (is_promoted(code))
            t.weight[code] = kind == kind_dragon ? 2 : 1;
        else if (kind == kind_pawn)
            t.weight[code] = 1u << 16;
        else
            t.weight[code] = (kind == kind_rook ? 2u : 1u) << 8;
    }
    for (int square = 0; square < 100; ++square) {
        if (!is_board_square(square)) continue;
        t.mask[square] = in_promotion_zone(gote, square) ? 0xFFFFFFu : 0xFFu;
        t.mask[256 + square] = in_promotion_zone(sente, square) ? 0xFFFFFFu : 0xFFu;
    }
    return t;
}();

// The last game_phase answer with everything it was worked out from: the ply's board bytes
// (the hand slots among them), its hand end and its piece list. The evaluation and the node's
// move generators ask for the phase of the same position one after the other (about a third
// of the calls), and comparing those bytes costs far less than the walk.
struct phase_memo_t {
    bool valid = false;
    std::uint8_t hand_end = 0;
    std::uint8_t board[board_bytes] = {};
    std::uint8_t list[piece_slots] = {};
    int phase = 0;
};
phase_memo_t phase_memo;

static_assert(board_bytes > 0x7F, "the phase walk reads the board at an entry's low seven bits");

int phase_of_current_ply() {
    std::uint32_t sum = 0;
    const std::uint8_t* const list = cur_piece_list;
    const std::uint8_t* const board = cur_board;
    // The board byte is read for every entry; the mask, indexed by the entry itself, drops
    // whatever does not stand on the board, so an entry past the board squares may read any
    // byte of the ply's board: its low seven bits keep the read inside it. Two slots a pass:
    // the walk runs at every node that builds the evaluation's cells and again in the offence
    // generator, and its loop counter cost a fifth of it; unrolled whole, its 2 KB of code
    // missed the instruction cache more than the counter cost.
#pragma GCC unroll 2
    for (int slot = 1; slot <= 38; ++slot) {
        const unsigned index = list[slot];
        const unsigned code = board[index & 0x7Fu];
        sum += phase_weights.weight[code] & phase_weights.mask[(code & 0x80u) * 2u + index];
    }
    const int camp_pawns = static_cast<int>(sum >> 16);
    const int n = static_cast<int>((sum & 0xFF) + ((sum >> 8) & 0xFF)) + camp_pawns / 2;

    const int s = side_index(sente), g = side_index(gote);
    const int hand_pawns = hand_count(s, kind_pawn) + hand_count(g, kind_pawn);
    const int sente_others = hand_total(s) - hand_count(s, kind_pawn);
    const int gote_others = hand_total(g) - hand_count(g, kind_pawn);
    const int c = hand_pawns / 3 + sente_others + gote_others;

    // The exchange of bishops with one pawn taken on each side is already a middle game.
    if (n == 0 && hand_pawns == 2 && sente_others == 1 && hand_count(s, kind_bishop) == 1 &&
        gote_others >= 1 && hand_count(g, kind_bishop) >= 1)
        return 2;
    if (n + c > 6) return 3;
    if (n + c > 2) return 2;
    if (n >= 2) return 2;
    if (hand_total(s) == 0 && hand_total(g) == 0) return 0;
    if (hand_pawns >= 5) return 2;
    if (sente_others == 0 && gote_others == 0) return 1;
    if (hand_count(s, kind_rook) > 0 || hand_count(g, kind_rook) > 0) return 2;
    return 1;
}

}  // namespace

int game_phase() {
    refresh_cur_pointers();
    // Recounted on every call: callers read the tallies of cur_ply after it.
    count_hands();
    const std::uint8_t end = hand_end[cur_ply];
    // The piece list first: every move changes it, so a new position is told by 41 bytes.
    if (phase_memo.valid && phase_memo.hand_end == end &&
        std::memcmp(phase_memo.list, cur_piece_list, piece_slots) == 0 &&
        std::memcmp(phase_memo.board, cur_board, board_bytes) == 0)
        return phase_memo.phase;
    const int phase = phase_of_current_ply();
    phase_memo.valid = true;
    phase_memo.hand_end = end;
    std::memcpy(phase_memo.board, cur_board, board_bytes);
    std::memcpy(phase_memo.list, cur_piece_list, piece_slots);
    phase_memo.phase = phase;
    return phase;
}

int count_big_pieces(int side) {
    refresh_cur_pointers();
    int n = 0;
    for (int slot = 35; slot <= 38; ++slot)
        if (owner_at(cur_piece_list[slot]) == side) ++n;
    return n;
}

int is_sente_piece_at(int square) {
    refresh_cur_pointers();
    return is_board_square(square) && owner_at(square) == sente ? 1 : 0;
}

int is_gote_piece_at(int square) {
    refresh_cur_pointers();
    return is_board_square(square) && owner_at(square) == gote ? 1 : 0;
}

}  // namespace quendo
