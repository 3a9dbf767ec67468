/*
 * Turns from squares into table bytes and derives the search's root key from ply 0.
 */
#include "search/table_slot.h"

#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {

zobrist_words search_root_key;
std::uint64_t search_root_stamp = 0;

int table_from_byte(int from) {
    if (!is_drop_from(from)) return from;
    refresh_cur_pointers();
    return from < board_bytes ? cur_board[from] & 0x0F : 0;
}

void set_search_root_key() {
    const int ply = cur_ply;
    const zobrist_words key = zobrist_key;
    cur_ply = 0;
    refresh_cur_pointers();
    compute_hash();
    search_root_key = zobrist_key;
    ++search_root_stamp;
    // compute_hash leaves its result in zobrist_key, so the caller's key goes back only after the
    // copy.
    zobrist_key = key;
    cur_ply = ply;
    refresh_cur_pointers();
}

}  // namespace quendo
