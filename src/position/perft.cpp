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
            if (verify_) {
                check_key();
                check_unmake(before, from, to, piece, captured);
            }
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
    // Unmaking the move in place (on a scratch copy one ply up) must give back the parent's
    // position: the same squares, the same pieces in hand (their slots may differ), and a
    // piece list and slot board that agree with the board.
    void check_unmake(const ply_image& parent, int from, int to, int piece, int captured) {
        if (cur_ply >= max_ply || !out_.fault.empty()) return;
        const int child = cur_ply;
        copy_ply(child, child + 1);
        cur_ply = child + 1;
        refresh_cur_pointers();
        const int result = unmake_move(from, to, piece, captured);
        const char* what = nullptr;
        int in_hand[256] = {};
        if (result != 0) what = "unmake_move reported a missing captured piece";
        for (int s = 11; s <= 99 && !what; ++s)
            if (cur_board[s] != parent.board[s]) what = "unmake_move left a different board";
        for (int i = first_hand_slot; i < parent.end; ++i) ++in_hand[parent.board[i]];
        for (int i = first_hand_slot; i < hand_end[cur_ply]; ++i) --in_hand[cur_board[i]];
        for (int code = 1; code < 256 && !what; ++code)
            if (in_hand[code] != 0) what = "unmake_move left different hands";
        for (int slot = 1; slot < piece_slots && !what; ++slot) {
            const int at = cur_piece_list[slot];
            if (at != 0 && (!is_piece(cur_board[at]) || cur_slot_board[at] != slot))
                what = "unmake_move left the piece list out of step with the board";
        }
        if (what && out_.fault.empty()) out_.fault = what;
        cur_ply = child;
        refresh_cur_pointers();
    }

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
