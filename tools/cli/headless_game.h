// What a headless game between the game flow's players starts from: default settings, fresh
// board tables and engine, a record pool for max_moves, and no learning, book or book-hash
// file read or written, so that a game depends on its arguments alone.
#pragma once

#include "play/game_flow.h"
#include "play/new_game_rules.h"
#include "position/board_tables.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "settings/env_file.h"
#include "settings/settings.h"

namespace quendo::cli {

// False when the record pool cannot be had.
inline bool prepare_headless_game(int max_moves, int seconds) {
    settings::restore_default_settings();
    init_board_tables();
    max_record_length = max_moves + 1;
    if (kifu_pool.empty() && kifu_alloc_pool() != 0) return false;
    engine_init();
    learning_enabled = 0;
    book_choice = {0, 0};
    think_delay = 0;
    think_seconds = seconds;
    com_main_time = 0;
    save_at_game_end = 0;
    return true;
}

}  // namespace quendo::cli
