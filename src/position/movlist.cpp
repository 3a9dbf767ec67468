#include "position/movlist.h"

#include <bit>
#include <cstring>

#include "position/attack_maps.h"
#include "position/list_modes.h"
#include "position/move_rules.h"
#include "position/position_stack.h"

namespace quendo {

movlist_t movlist[ply_count];

namespace {

int clamp_priority(int v) {
    return v < 0 ? 0 : v > 254 ? 254 : v;
}

std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(v);
}

bool is_pawn_bishop_or_rook(int code) {
    const int kind = kind_of(code);
    return kind == kind_pawn || kind == kind_bishop || kind == kind_rook;
}

// What every adder refuses before anything else: a target off the board, a board move whose
// from holds no piece, a drop from a hand slot that holds none (or from no hand slot at all).
// The piece found is the mover's by definition, so a stale candidate (its piece gone) and a
// made-up byte never reach a list. cur_board must be current. Inline: every adder runs it
// first, about 80 K times a search at game.kif level 5.
[[gnu::always_inline]] inline bool adder_refuses(int from, int to) {
    if (!is_board_square(target_of(to))) return true;
    if (!is_board_square(from) && !is_hand_slot(from)) return true;
    return !is_piece(cur_board[from]);
}

// The entry with this from and to, or none. The two bytes are compared as one 16-bit word, one
// branch an entry instead of two (the scan often meets the same from with another to). The
// adders call it only after adder_refuses, so from is below 256 and cannot spill into the to
// byte; a to above 255 matches no entry, as the byte-wise test never matched it either.
movlist_entry* find_entry(movlist_t& list, int from, int to) {
    static_assert(std::endian::native == std::endian::little);
    const unsigned key = static_cast<unsigned>(from) | static_cast<unsigned>(to) << 8;
    for (int i = 0; i < list.count; ++i) {
        std::uint16_t pair;
        std::memcpy(&pair, &list.entry[i].from, sizeof pair);
        if (pair == key) return &list.entry[i];
    }
    return nullptr;
}

// The replacing adders and their tagged forms share everything but the bytes they write.
struct replace_bytes {
    bool tagged;
    int tag;
    bool with_extra;
    int extra;
};

int add_replacing(int from, int to, int v, const replace_bytes& bytes) {
    refresh_cur_pointers();
    if (adder_refuses(from, to)) return 0;
    movlist_t& list = cur_movlist();
    if (!is_drop_from(from)) {
        const int piece = cur_board[from];
        if (move_exposes_king(from, to, piece)) return 0;
        // Where promotion is optional, a pawn, bishop or rook that stays unpromoted only gives
        // up power; in normal play such a move is not worth a candidate slot.
        if (normal_play && !promotes(to) && is_pawn_bishop_or_rook(piece) &&
            promotion_status_nodrop(from, to, piece) == promo_may)
            return 0;
    }
    if (movlist_entry* e = find_entry(list, from, to)) {
        e->priority = byte(clamp_priority(e->priority + v));
        if (bytes.tagged) e->tag = byte(bytes.tag);
        if (bytes.with_extra) e->extra = byte(bytes.extra);
        return 0;
    }
    const movlist_entry fresh{byte(from),
                              byte(to),
                              byte(clamp_priority(v)),
                              byte(bytes.tagged ? bytes.tag : 0),
                              byte(bytes.with_extra ? bytes.extra : 0),
                              0};
    if (list.full()) {
        int weakest = 0;
        for (int i = 1; i < list.count; ++i)
            if (list.entry[i].priority < list.entry[weakest].priority) weakest = i;
        if (v > list.entry[weakest].priority) list.entry[weakest] = fresh;
        return 1;
    }
    list.entry[list.count++] = fresh;
    return 0;
}

}  // namespace

namespace {

// move_exposes_king, inline for the adders.
[[gnu::always_inline]] inline bool exposes_king(int from, int to, int piece) {
    const int index = side_index(owner_of(piece));
    if (is_king(piece)) return attack_map.full.count(to, 1 - index) != 0;
    return pinned_off_line(pin_list[index], from, to);
}

}  // namespace

int move_exposes_king(int from, int to, int piece) {
    return exposes_king(from, to, piece) ? 1 : 0;
}

namespace {

// movlist_add after its refusals, for the adders that have already made them (the promoting
// adder asks them once for both forms of its move: the forms share from and target).
[[gnu::always_inline]] inline int add_unrefused(int from, int to, int v) {
    movlist_t& list = cur_movlist();
    const bool board_move = !is_drop_from(from);
    const int piece = board_move ? cur_board[from] : empty_code;
    if (board_move && exposes_king(from, to, piece)) return 0;
    if (v < 0) v = 0;
    // The mate solvers search a pawn, bishop or rook that declines to promote only last.
    if (!normal_play && board_move && !promotes(to) && v > 0 && is_pawn_bishop_or_rook(piece) &&
        promotion_status_nodrop(from, to, piece) != promo_never)
        v = 1;
    if (movlist_entry* e = find_entry(list, from, to)) {
        e->priority = byte(clamp_priority(e->priority + v));
        return 0;
    }
    if (list.full()) return 1;
    if (is_king(cur_board[target_of(to)])) return 0;
    list.entry[list.count++] =
        movlist_entry{byte(from), byte(to), byte(clamp_priority(v)), 0, 0, 0};
    return 0;
}

// What promotion_status answers for the move of an adder that did not refuse it: from holds a
// piece, so only a drop or a target already marked to promote is never a promotion.
[[gnu::always_inline]] inline int unrefused_promotion_status(int from, int to) {
    if (is_drop_from(from) || promotes(to)) return promo_never;
    return promotion_status_nodrop(from, to, cur_board[from]);
}

}  // namespace

int movlist_add(int from, int to, int v) {
    refresh_cur_pointers();
    if (adder_refuses(from, to)) return 0;
    return add_unrefused(from, to, v);
}

int movlist_add_promo(int from, int to, int v) {
    refresh_cur_pointers();
    if (adder_refuses(from, to)) return 0;
    const int status = unrefused_promotion_status(from, to);
    if (status != promo_never) {
        const int result = add_unrefused(from, to | promote_flag, v + 1);
        if (status == promo_must) return result;
    }
    return add_unrefused(from, to, v);
}

int movlist_add_replace(int from, int to, int v) {
    return add_replacing(from, to, v, {false, 0, false, 0});
}

int movlist_add_promo_replace(int from, int to, int v) {
    refresh_cur_pointers();
    if (adder_refuses(from, to)) return 0;
    const int status = unrefused_promotion_status(from, to);
    if (status != promo_never) {
        const int result = movlist_add_replace(from, to | promote_flag, v + 1);
        if (status == promo_must) return result;
    }
    return movlist_add_replace(from, to, v);
}

int movlist_add_tagged(int from, int to, int v, int tag) {
    return add_replacing(from, to, v, {true, tag, false, 0});
}

int movlist_add_tagged2(int from, int to, int v, int tag, int extra) {
    return add_replacing(from, to, v, {true, tag, true, extra});
}

void movlist_remove(int i) {
    movlist_t& list = cur_movlist();
    if (i < 0 || i >= list.count) return;
    --list.count;
    if (i != list.count) list.entry[i] = list.entry[list.count];
}

void movlist_to_front(int i) {
    movlist_t& list = cur_movlist();
    if (i <= 0 || i >= list.count) return;
    movlist_entry moved = list.entry[i];
    for (int j = i; j > 0; --j) list.entry[j] = list.entry[j - 1];
    moved.priority = 255;
    list.entry[0] = moved;
}

void movlist_to_back(int i) {
    movlist_t& list = cur_movlist();
    if (i < 0 || i >= list.count) return;
    const movlist_entry moved = list.entry[i];
    for (int j = i; j + 1 < list.count; ++j) list.entry[j] = list.entry[j + 1];
    list.entry[list.count - 1] = moved;
}

namespace {

// Whether the filter removes the entry: a pawn-drop mate, or a move that declines an optional
// promotion where that only gives up power. Knights, silvers and promoted pieces are kept (a
// knight or silver may be better unpromoted); a lance only short of the last two ranks. Drops
// and promoting moves have no promotion to decline, so only a board move that does not promote
// asks the inline promotion test (what promotion_status answers for such a move).
bool filtered_out(const movlist_entry& e, int side) {
    if (e.from >= board_bytes) return false;
    const int piece = cur_board[e.from];
    const int kind = kind_of(piece);
    if (kind == kind_knight || kind == kind_silver || (piece & promoted_bit)) return false;
    if (is_drop_from(e.from)) return kind == kind_pawn && is_pawn_drop_mate(e.from, e.to);
    if (promotes(e.to)) return false;
    if (kind == kind_lance) {
        const int rank = rank_of(target_of(e.to));
        if (side ? rank >= 3 : rank <= 7) return false;
    }
    return promotion_status_nodrop(e.from, e.to, piece) == promo_may;
}

}  // namespace

void movlist_filter_sort() {
    refresh_cur_pointers();
    movlist_t& list = cur_movlist();
    if ((normal_play || engine_thinking) && list.count > 0) {
        const int first =
            list.entry[0].from >= 11 || list.count < 2 ? list.entry[0].from : list.entry[1].from;
        const int side = first < board_bytes ? owner_of(cur_board[first]) : gote;
        int i = 0;
        while (i < list.count) {
            const movlist_entry& e = list.entry[i];
            if (e.to == 0 || !filtered_out(e, side)) {
                ++i;
                continue;
            }
            if (i == list.count - 1) {
                --list.count;
                break;
            }
            list.entry[i] = list.entry[list.count - 1];
            --list.count;
        }
    }
    movlist_sort();
}

namespace {

// An entry as the six low bytes of a word, and back: the sort moves whole entries through
// registers.
[[gnu::always_inline]] inline std::uint64_t entry_bits(const movlist_entry& e) {
    std::uint32_t low;
    std::uint16_t high;
    std::memcpy(&low, &e.from, sizeof low);
    std::memcpy(&high, &e.extra, sizeof high);
    return low | std::uint64_t{high} << 32;
}

[[gnu::always_inline]] inline void set_entry_bits(movlist_entry& e, std::uint64_t bits) {
    const auto low = static_cast<std::uint32_t>(bits);
    const auto high = static_cast<std::uint16_t>(bits >> 32);
    std::memcpy(&e.from, &low, sizeof low);
    std::memcpy(&e.extra, &high, sizeof high);
}

// For each slot from the first, every later slot with a higher priority (or an equal one when
// the ties are reversed) is exchanged with it. The search depends on the resulting order of
// equal priorities, so this is not a stable sort and must not become one. The entry that slot i
// holds during its pass is kept in a register and written back once after the pass: the same
// exchanges, without reloading the slot on every comparison.
//
// Whether a comparison exchanges depends on the priorities and is hard to foretell, so the
// exchange is done by selecting with a mask, not by branching: each later slot is written
// back every time, with its own entry or the one it takes from slot i. A different route to
// exactly the same exchanges.
//
// With ties kept, when slots 0..ordered-1 are already in order (no priority above the one
// before it), a pass over slot i < ordered cannot exchange anything with slots i+1..ordered-1:
// they are not above slot i's entry, an exchange only raises it, and the pass reaches them
// before any slot from `ordered` on. So each pass starts at slot `ordered` when that is later.
template <bool ties_reversed>
void exchange_sort(movlist_entry* e, int n, int ordered) {
    for (int i = 0; i + 1 < n; ++i) {
        std::uint64_t top = entry_bits(e[i]);
        std::uint64_t top_priority = e[i].priority;
        for (int j = i + 1 > ordered ? i + 1 : ordered; j < n; ++j) {
            const std::uint64_t entry = entry_bits(e[j]);
            const std::uint64_t priority = e[j].priority;
            const bool exchange =
                ties_reversed ? priority >= top_priority : priority > top_priority;
            const std::uint64_t take = -static_cast<std::uint64_t>(exchange);
            const std::uint64_t differ = (entry ^ top) & take;
            set_entry_bits(e[j], entry ^ differ);
            top ^= differ;
            top_priority ^= (priority ^ top_priority) & take;
        }
        set_entry_bits(e[i], top);
    }
}

}  // namespace

void movlist_sort() {
    movlist_t& list = cur_movlist();
    const int n = list.count;
    if (sort_ties_reversed != 0) {
        exchange_sort<true>(list.entry, n, 0);
        return;
    }
    // With ties kept, a list whose priorities never rise is left as it is by every pass; most
    // lists the search sorts are in that order, or are up to a few entries added at the end.
    int ordered = 1;
    while (ordered < n && list.entry[ordered].priority <= list.entry[ordered - 1].priority)
        ++ordered;
    if (ordered < n) exchange_sort<false>(list.entry, n, ordered);
}

}  // namespace quendo
