#include "position/perft.h"

#include <cstring>

#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/position_stack.h"
#include "position/zobrist.h"

namespace quendo {

namespace {

// What a node's ply looks like before its moves are tried; the occupied indexes of the slot
// board are compared, its other entries may be stale by design.
struct ply_image {
    std::uint8_t board[board_bytes];
    std::uint8_t slots[board_bytes];
    std::uint8_t list[piece_slots];
    std::uint8_t end;
    std::uint8_t tally[2][16];
    zobrist_words key;

    void take() {
        std::memcpy(board, cur_board, board_bytes);
        std::memcpy(slots, cur_slot_board, board_bytes);
        std::memcpy(list, cur_piece_list, piece_slots);
        end = hand_end[cur_ply];
        std::memcpy(tally, hand_tally, sizeof tally);
        key = zobrist_key;
    }
    // Totals and counts must agree; a slot index only while its kind is in hand (it is not
    // maintained once the count reaches 0).
    bool same_tally() const {
        for (int side = 0; side < 2; ++side) {
            if (tally[side][0] != hand_tally[side][0]) return false;
            for (int kind = 1; kind <= 7; ++kind) {
                if (tally[side][2 * kind] != hand_tally[side][2 * kind]) return false;
                if (tally[side][2 * kind] != 0 &&
                    tally[side][2 * kind + 1] != hand_tally[side][2 * kind + 1])
                    return false;
            }
        }
        return true;
    }
    // The first difference from the current ply, or nullptr.
    const char* differs() const {
        if (end != hand_end[cur_ply]) return "hand end";
        for (int i = 11; i < end; ++i) {
            if (board[i] != cur_board[i]) return "board";
            if (is_piece(board[i]) && slots[i] != cur_slot_board[i]) return "slot board";
        }
        if (std::memcmp(list, cur_piece_list, piece_slots) != 0) return "piece list";
        if (!same_tally()) return "hand tally";
        if (!(key == zobrist_key)) return "position key";
        return nullptr;
    }
};

class Walker {
  public:
    Walker(int depth, bool verify, perft_result& out) : depth_(depth), verify_(verify), out_(out) {}

    void node(int side, int level) {
        ply_image before;
        if (verify_) before.take();
        const bool leaf = level + 1 == depth_;
        for_each_candidate(side, [&](int from, int to, int code) {
            if (code != move_legal) return false;
            ++out_.counts[level];
            if (leaf && !verify_) return false;
            const int piece = cur_board[from];
            const int captured = cur_board[target_of(to)];
            push_move(from, to, piece, captured);
            if (verify_) check_key();
            if (!leaf) node(opponent_of(side), level + 1);
            pop_move(from, to, piece, captured);
            if (verify_) {
                if (const char* what = before.differs(); what && out_.fault.empty())
                    out_.fault = std::string("taking back a move changed the ") + what;
            }
            return !out_.fault.empty();
        });
    }

  private:
    void check_key() {
        const zobrist_words incremental = zobrist_key;
        compute_hash();
        if (!(incremental == zobrist_key) && out_.fault.empty())
            out_.fault = "the incremental position key differs from compute_hash";
        zobrist_key = incremental;
    }

    int depth_;
    bool verify_;
    perft_result& out_;
};

}  // namespace

perft_result perft(int depth, int side, bool verify) {
    perft_result result;
    if (depth > max_ply - cur_ply) depth = max_ply - cur_ply;
    if (depth <= 0) return result;
    result.counts.assign(depth, 0);
    refresh_cur_pointers();
    count_hands();
    compute_hash();
    Walker(depth, verify, result).node(side ? sente : gote, 0);
    return result;
}

}  // namespace quendo
