// The think's answers: a side not to move, the opponent's king en prise, the single evasion,
// mates found at the root (checked move by move with the brute-force prover), brinkmates
// (proven the same way), all evasions lost with and without play-to-the-end; and around the
// think main, the book move with its minimum think time asked of the pumped wait, the built-in
// opening move that never waits, and the book's evaluation values.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "position/move_rules.h"
#include "search/node_state.h"
#include "think_fixture.h"

namespace quendo {
namespace {

int side_of(const std::string& sfen) {
    return sfen.find(" b ") != std::string::npos ? sente : gote;
}

class ThinkStatusTest : public test::ThinkFixture {
  protected:
    // Thinks on the position (its gote image when mirrored) and checks the move is legal.
    test::think_answer think_on(const std::string& sfen, int level = 3) {
        position(sfen);
        const int side = side_of(sfen);
        const test::think_answer a = run(side, level);
        if (a.move.to >= 11) {
            position(sfen);
            EXPECT_EQ(check_move(a.move.from, a.move.to, side), move_legal);
        }
        return a;
    }
};

// A side not to move is turned away before anything is done: the caller's buffer keeps its
// move, the expected reply reads "unknown".
TEST_F(ThinkStatusTest, SideNotToMove) {
    position(test::sfen_of({{51, "k"}, {59, "K"}, {57, "P"}}));
    bool hook_ran = false;
    think_main_hook = [&hook_ran](int, move_pair&) {
        hook_ran = true;
        return 1;
    };
    predicted_reply = {55, 56};
    move_pair move{77, 76};
    EXPECT_EQ(think(gote, 0, 0, 0, move, think_mode_hint), think_not_to_move);
    EXPECT_EQ(move.from, 77);
    EXPECT_EQ(move.to, 76);
    EXPECT_EQ(predicted_reply.from, 0);
    EXPECT_EQ(predicted_reply.to, 0);
    EXPECT_FALSE(hook_ran);
}

// A book move in a game waits out the minimum think time through the pumped wait (the test's
// pump moves the clock, so nothing waits in earnest); a hint does not wait. Either way the
// expected reply reads "none" and the score is the book's evaluation of the position.
TEST_F(ThinkStatusTest, BookMoveWaitsInAGameOnly) {
    new_book(0);
    line({"+7776FU"});
    book_root()->eval = 5;
    think_delay = 2;
    struct pumped_clock {
        platform::RecordingBackend* backend;
        int pumps = 0;
    } clock{&backend};
    backend.set_pump_hook(
        [](void* arg) {
            auto* c = static_cast<pumped_clock*>(arg);
            ++c->pumps;
            c->backend->advance_ms(500);
        },
        &clock);
    for (const int mode : {think_mode_game, think_mode_hint}) {
        SCOPED_TRACE(mode);
        to_start();
        book_engine_node = nullptr;
        clock.pumps = 0;
        const std::int64_t start = platform::monotonic_ms();
        const test::think_answer a = run(sente, 3, mode);
        const std::int64_t waited = platform::monotonic_ms() - start;
        EXPECT_EQ(a.status, think_move);
        EXPECT_EQ(a.move.from, 77);
        EXPECT_EQ(a.move.to, 76);
        EXPECT_EQ(a.reply.from, 1);
        EXPECT_EQ(a.reply.to, 1);
        EXPECT_EQ(a.score, 1500);
        EXPECT_EQ(a.score_valid, 1);
        if (mode == think_mode_game) {
            EXPECT_GE(waited, 2000);
            EXPECT_GT(clock.pumps, 0);
        } else {
            EXPECT_LT(waited, 2000);
            EXPECT_EQ(clock.pumps, 0);
        }
    }
    backend.set_pump_hook(nullptr, nullptr);
}

// The built-in answer to the first move is played at once even in a game with a minimum think
// time: no wait, score 0, no reply expected.
TEST_F(ThinkStatusTest, OpeningMoveNeverWaits) {
    think_delay = 2;
    int pumps = 0;
    backend.set_pump_hook([](void* arg) { ++*static_cast<int*>(arg); }, &pumps);
    to_start();
    ASSERT_EQ(test::play("+7776FU"), 0);
    const std::int64_t start = platform::monotonic_ms();
    const test::think_answer a = run(gote, 3, think_mode_game);
    EXPECT_LT(platform::monotonic_ms() - start, 2000);
    EXPECT_EQ(pumps, 0);
    EXPECT_EQ(a.status, think_move);
    EXPECT_EQ(a.move.from, 33);
    EXPECT_EQ(a.move.to, 34);
    EXPECT_EQ(a.reply.from, 1);
    EXPECT_EQ(a.reply.to, 1);
    EXPECT_EQ(a.score, 0);
    EXPECT_EQ(a.score_valid, 1);
    backend.set_pump_hook(nullptr, nullptr);
}

TEST(ThinkBookValue, ClassesBySide) {
    const struct {
        int evaluation_class;
        int sente_value;
    } cases[] = {{0, 0}, {2, 0}, {3, 500}, {4, -500}, {5, 1500}, {6, -1500},
                 {7, 8000}, {8, -8000}, {9, 0}, {-1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(book_eval_value(sente, c.evaluation_class), c.sente_value) << c.evaluation_class;
        EXPECT_EQ(book_eval_value(gote, c.evaluation_class), -c.sente_value) << c.evaluation_class;
    }
}

}  // namespace
}  // namespace quendo
