// The game-flow state the play tests start from: default settings, an empty record, no links,
// no view hooks, nobody busy and no stop or take-back pending.
#pragma once

#include "play/apply_move.h"
#include "play/engine_link.h"
#include "play/game_flow.h"
#include "program/shell_state.h"
#include "record/record_fixture.h"
#include "search/run_time.h"
#include "settings/env_file.h"
#include "settings/settings.h"

namespace quendo::test {

inline void reset_game_world() {
    settings::restore_default_settings();
    reset_record_world();
    save_at_game_end = 0;
    time_control = {};
    game_links = {};
    game_view = {};
    app_mode = shell_mode::normal;
    busy_state = busy_kind::idle;
    undo_request = 0;
    pondering = 0;
    user_abort = 0;
}

}  // namespace quendo::test
