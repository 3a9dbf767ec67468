#include "tsume/checker_captures.h"

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"

namespace quendo {

namespace {

void append(int from, int to, int priority) {
    movlist_t& list = cur_movlist();
    if (list.full()) return;
    list.entry[list.count++] =
        movlist_entry{static_cast<std::uint8_t>(from),
                      static_cast<std::uint8_t>(to),
                      static_cast<std::uint8_t>(priority > 254 ? 254 : priority),
                      0,
                      0,
                      0};
}

// True when a piece of side D other than its king on K may take on c. One look outward from c,
// with the king lifted (which only opens lines, so it never hides a taker), is much cheaper
// than the walk over the piece list, and most checkers stand where only the king could take.
bool others_may_take(int K, int D, int c) {
    const bool lift = is_board_square(K) && cur_board[K] == (D | kind_king);
    if (lift) cur_board[K] = empty_code;
    const bool attacked = is_attacked_on(cur_board, c, D);
    if (lift) cur_board[K] = static_cast<std::uint8_t>(D | kind_king);
    return attacked;
}

}  // namespace

void movlist_add_captures_of(int K, int D, int c) {
    refresh_cur_pointers();
    if (!is_board_square(c)) return;
    D = D ? sente : gote;
    if (!others_may_take(K, D, c)) return;
    const int v = piece_values.value[cur_board[c] & 0x0F];
    sq_list takers;
    attackers_of(c, D, 10, takers);
    const pin_list_t& pins = pin_list[side_index(D)];
    for (int i = 0; i < takers.count; ++i) {
        const int from = takers.square[i];
        const int piece = cur_board[from];
        // A pinned piece never takes: a checker cannot stand on the line of a pin.
        if (is_king(piece) || pins.find(from)) continue;
        const int status = promotion_status(from, c, piece);
        if (status != promo_never) append(from, c | promote_flag, 51 + v);
        if (status != promo_must) append(from, c, 50 + v);
    }
}

}  // namespace quendo
