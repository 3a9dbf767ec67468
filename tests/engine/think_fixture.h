// A think on a test position, set up as the drivers do it: the record world of the record
// tests with no book, the position written into ply 0, the engine's tables allocated and
// reset, no minimum think time, no evaluation noise and a clock that moves one millisecond per
// reading (so every budget counts clock readings and a run gives the same answer each time).
// Without a main time and with no per-move limit the level alone bounds the search.
#pragma once

#include <string>

#include "book/book_fixture.h"
#include "search/engine_flags.h"
#include "search/node_hash.h"
#include "search/node_search_run.h"
#include "search/node_state.h"
#include "search/think.h"
#include "search/think_rules.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "support/board_text.h"
#include "tsume/mate_result.h"

namespace quendo::test {

// What a think answered and left behind.
struct think_answer {
    int status = 0;
    move_pair move;
    int score = 0;
    int score_valid = 0;
    predicted_reply_t reply;
};

class ThinkFixture : public BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        think_delay = 0;
        think_time_upper_limit = 0;
        play_to_end = 1;
        com_level = {3, 3};
        tournament_clock = 0;
        think_main_hook = nullptr;
        backend.set_auto_advance_ms(1);
        node_search_tables(true);
        engine_reset();
    }
    void TearDown() override {
        think_main_hook = nullptr;
        think_delay = 1;
        think_time_upper_limit = 180;
        play_to_end = 1;
        com_level = {3, 3};
        user_abort = 0;
        tt_free();
        node_hash_free();
        mate_result_free();
        cur_ply = 0;
        refresh_cur_pointers();
        BookTest::TearDown();
    }

    // The SFEN position on ply 0 with an empty record before it.
    void position(const std::string& sfen) {
        kifu_clear();
        ASSERT_TRUE(set_sfen(sfen)) << sfen;
        kifu_current = kifu_start_node();
        book_engine_node = nullptr;
    }

    // A think for the side at `level` (both sides' setting), no main time, `seconds` per move
    // (0: the level alone bounds the search).
    think_answer run(int side, int level = 3, int mode = think_mode_hint, int seconds = 0) {
        com_level = {static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level)};
        think_answer a;
        a.status = think(side, 0, 0, seconds, a.move, mode);
        a.score = think_score;
        a.score_valid = think_score_valid;
        a.reply = predicted_reply;
        cur_ply = 0;
        refresh_cur_pointers();
        return a;
    }
};

}  // namespace quendo::test
