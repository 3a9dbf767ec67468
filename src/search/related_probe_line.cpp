#include "search/related_probe_line.h"

#include <algorithm>
#include <bit>

#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/types.h"
#include "search/related_probe.h"
#include "search/table_slot.h"
#include "tsume/path_keys.h"

namespace quendo {

namespace {

// One rank towards the opponent's camp for the side.
int forward_step(int side) {
    return side ? -1 : 1;
}

int mover_of(const search_line_entry& m) {
    return owner_of(m.piece);
}

}  // namespace

bool line_starts_at_target(int start_move, int target_move) {
    return related_line_move(start_move).from == target_of(related_line_move(target_move).to);
}

int line_square_in_front(int move_number) {
    const search_line_entry& m = related_line_move(move_number);
    const int square = target_of(m.to) + forward_step(mover_of(m));
    return is_board_square(square) ? square : 0;
}

bool line_knight_attacks(int move_number, int square) {
    const search_line_entry& m = related_line_move(move_number);
    const int t = target_of(m.to);
    const int ahead = 2 * forward_step(mover_of(m));
    for (int s : {t - 10 + ahead, t + 10 + ahead})
        if (is_board_square(s) && s == square) return true;
    return false;
}

int line_first_piece_in_front(int move_number) {
    const search_line_entry& m = related_line_move(move_number);
    const int step = forward_step(mover_of(m));
    if (move_number < 0 || move_number > max_ply) return 0;
    const std::uint8_t* board = ply_board[move_number];
    for (int s = target_of(m.to) + step; is_board_square(s); s += step)
        if (board[s] != empty_code) return s;
    return 0;
}

namespace {

// The related key of the whole line at each ply, kept between the probes: a node's probes
// (the leaf's and the selection's) each ask for the key of the same line with a few moves
// left out, and a child's line repeats its parent's moves. prefix[k] is search_root_key with
// moves 1..k applied and terms[k] the terms of move k alone, kept for k up to `valid` while
// the moves' key bytes (from, to, piece, taken) still match the copies in `moves`; a key only
// ever reads those bytes, so a line that still matches gives the same key as a fresh replay.
struct line_key_prefixes {
    std::uint64_t root_stamp = 0;
    zobrist_words root{};
    int valid = -1;
    std::uint32_t moves[ply_count + 1];
    zobrist_words terms[ply_count + 1];
    zobrist_words prefix[ply_count + 1];
};
line_key_prefixes line_keys;

std::uint32_t key_bytes(const search_line_entry& m) {
    return std::uint32_t{m.from} | std::uint32_t{m.to} << 8 | std::uint32_t{m.piece} << 16 |
           std::uint32_t{m.captured} << 24;
}

zobrist_words terms_of(const search_line_entry& m, int from) {
    return related_move_terms(from, m.to, m.piece, m.captured);
}

void xor_into(zobrist_words& key, const zobrist_words& terms) {
    key.stored ^= terms.stored;
    key.index ^= terms.index;
}

// search_root_key with moves 1..last of the line applied.
zobrist_words line_key_through(int last) {
    line_key_prefixes& c = line_keys;
    if (c.valid < 0 || c.root_stamp != search_root_stamp || !(c.root == search_root_key)) {
        c.root_stamp = search_root_stamp;
        c.root = search_root_key;
        c.prefix[0] = search_root_key;
        c.valid = 0;
    }
    // Move k of the node's line is search_line[k - 1] (k from 1 to cur_ply, all on the stack).
    const int kept = std::min(last, c.valid);
    int k = 1;
    while (k <= kept && c.moves[k] == key_bytes(search_line[k - 1])) ++k;
    if (k <= last) {
        for (; k <= last; ++k) {
            const search_line_entry& m = related_line_move(k);
            c.moves[k] = key_bytes(m);
            c.terms[k] = terms_of(m, m.from);
            c.prefix[k] = c.prefix[k - 1];
            xor_into(c.prefix[k], c.terms[k]);
        }
        // The keys past `last` were built on the prefixes just replaced.
        c.valid = last;
    }
    return c.prefix[last];
}

}  // namespace

// The key of the whole line with the terms of the left-out moves taken out again, and the
// moved move's terms exchanged for those from its other origin: xor-ing is order-free, so this
// is the key a replay that skips those moves would build.
void build_line_related_key(const related_line_shape& shape) {
    const int last = cur_ply;
    zobrist_words key = line_key_through(last);
    unsigned left_out = shape.left_out & ~1u;
    if (last < 31) left_out &= (2u << last) - 1;
    // Moves 1..last now match the kept copies, so their kept terms hold.
    for (unsigned bits = left_out; bits; bits &= bits - 1)
        xor_into(key, line_keys.terms[std::countr_zero(bits)]);
    const int moved = shape.moved_move;
    if (moved >= 1 && moved <= last && !(moved < 32 && (left_out >> moved & 1u))) {
        xor_into(key, line_keys.terms[moved]);
        xor_into(key,
                 terms_of(related_line_move(moved), related_line_move(shape.origin_move).from));
    }
    related_key = key;
}

void related_hand::undo(int kind) {
    if (kind >= kind_pawn && kind <= kind_rook && count[kind] > 0) --count[kind];
}

packed_hand related_hand::packed() const {
    packed_hand out{};
    auto pair = [&](int high, int low) {
        return static_cast<std::uint8_t>((count[high] & 0x0F) << 4 | (count[low] & 0x0F));
    };
    out[0] = pair(kind_rook, kind_bishop);
    out[1] = pair(kind_gold, kind_silver);
    out[2] = pair(kind_knight, kind_lance);
    out[3] = static_cast<std::uint8_t>(count[kind_pawn]);
    return out;
}

hand_word related_hand::word() const {
    // Each kind has its own bits of the word, which starts from zero: the fields are or-ed in
    // without clearing them first (the mate-result probes of the related moves pack a hand each).
    hand_word h = 0;
#pragma GCC unroll 7
    for (int kind = kind_pawn; kind <= kind_rook; ++kind)
        h |= (static_cast<hand_word>(count[kind]) & hand_word_mask(kind)) << hand_word_shift(kind);
    return h;
}

related_hand related_hand_recount(int side) {
    refresh_cur_pointers();
    related_hand hand;
    const int owner = side ? sente : gote;
    // Each slot adds its test's answer to its kind's count rather than branching on it: which
    // slots hold the side's pieces changes from call to call (count[0] is never read).
    for (int s = first_hand_slot; s < hand_end[cur_ply] && s < hand_slot_limit; ++s) {
        const int code = cur_board[s];
        hand.count[code & 7] +=
            static_cast<int>(is_piece(code)) & static_cast<int>(owner_of(code) == owner);
    }
    return hand;
}

const tt_entry* related_tt_probe(int side) {
    return tt_probe_related(side);
}

const mate_result_entry* related_mate_probe(int side, hand_word hand) {
    return mate_result_probe_related_at({related_key.stored, related_key.index}, side != gote,
                                        hand);
}

int related_stored_from(int side, int from, int to) {
    if (from <= 10 && target_of(to) > 10) return tsume_find_hand_slot(side, from);
    return from;
}

related_retry line_retry(int move_number) {
    if (move_number <= 0) return {};
    const search_line_entry& m = related_line_move(move_number);
    return {m.from, m.to};
}

int related_accept(int side, int from, int to, const related_retry& retry, move_pair& out) {
    refresh_cur_pointers();
    if (check_move(from, to, side) != move_legal) {
        if (!is_board_square(retry.from) || from != retry.from) return 0;
        from = target_of(retry.to);
        if (promotes(retry.to)) to = target_of(to);
        if (check_move(from, to, side) != move_legal) return 0;
    }
    out = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    return 1;
}

int related_tt_answer(int side, const tt_entry& entry, tt_pass_entry pass,
                      const related_retry& retry, move_pair& out) {
    if (entry.from == 0) return 0;
    if (pass == tt_pass_entry::offered && entry.from == 1 && entry.to == 0) {
        out = {entry.from, entry.to};
        return 1;
    }
    return related_accept(side, related_stored_from(side, entry.from, entry.to), entry.to, retry,
                          out);
}

int related_mate_answer(int side, const mate_result_entry& entry, const related_retry& retry,
                        move_pair& out) {
    return related_accept(side, related_stored_from(side, entry.from, entry.to), entry.to, retry,
                          out);
}

bool related_return_refused(int drop_from, int drop_to, int reply_from, int reply_to,
                            const move_pair& found) {
    if (!is_drop_from(drop_from)) return false;
    if (found.from != target_of(drop_to) || target_of(found.to) != reply_from) return false;
    refresh_cur_pointers();
    const int replier = target_of(reply_to);
    return piece_can_reach(cur_board[replier], replier, reply_from) != 0;
}

}  // namespace quendo
