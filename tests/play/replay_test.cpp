// Record replay: runs timed by the replay timer, their stops and pauses, the jumps, and the
// control dialog's rules.
#include "play/replay.h"

#include <gtest/gtest.h>

#include "play/replay_dialog_rules.h"
#include "play/sound.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/kifu_step.h"
#include "record/record_fixture.h"

namespace quendo::test {
namespace {

// The recorded line that the tests replay, sente and gote in turn. kLength must stay equal to the
// number of its entries.
const char* const kLine[] = {"+7776FU", "-3334FU", "+2726FU", "-8384FU", "+2625FU", "-8485FU"};
constexpr int kLength = 6;

// What the pump hook does while a run waits: it fires the replay timer on every other pump
// and notes the move number at each tick; it may ask for a stop at a move number.
struct Driver {
    platform::RecordingBackend* backend = nullptr;
    int pumps = 0;
    // When false the timer is never fired, so a timed run waits after its first move until it is
    // stopped.
    bool tick = true;
    // Move number at which the stop is asked for, once; -1 matches no move number.
    int stop_at = -1;
    // 1 ends the run and 2 pauses it. Used only when the stop does not come from the dialog.
    int stop_kind = 1;
    bool dialog = false;
    std::vector<int> moves_at_ticks;
    int interval = 0;
};
// The hook is installed with a null context, so it finds its state here. Whoever resets it must
// set backend again before the next run.
Driver driver;

void drive(void*) {
    Driver& d = driver;
    ++d.pumps;
    // Checked before the timer is fired, so a stop wins over a tick due in the same pump and the
    // run does not get one move further.
    if (cur_move_no == d.stop_at) {
        if (d.dialog)
            replay_dialog_stop = 1;
        else
            replay_stop_request = d.stop_kind;
        // Asked for once only. A run resumed at the same move number would otherwise be stopped
        // again straight away.
        d.stop_at = -1;
    }
    // Firing on every second pump leaves pumps without a tick in between, so a run that moved on
    // at each pump would show up in moves_at_ticks.
    if (d.tick && d.pumps % 2 == 0 && d.backend->timer_running(1)) {
        d.moves_at_ticks.push_back(cur_move_no);
        d.interval = d.backend->timer_interval(1);
        d.backend->fire_timer(1);
    }
}

// Records the six moves, returns to the start and sets every replay option a run reads to a known
// value, since these are globals that a test before may have changed.
class Replay : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        for (const char* m : kLine) ASSERT_EQ(play(m), 0) << m;
        kifu_go_to_start();
        app_mode = shell_mode::normal;
        busy_state = busy_kind::idle;
        replay_running = replay_stop_request = replay_paused = 0;
        replay_dialog_stop = replay_dialog_timer = 0;
        // In tenths of a second: 5 sets the timer to 500 ms.
        replay_interval = 5;
        comment_display = 3;
        comment_stop = 2;
        branch_stop = 1;
        comment_wait_ms = 0;
        replay_reading_voice = 0;
        piece_sound_kind = 0;
        replay_hooks = {};
        shell_hooks.animate_move = nullptr;
        driver = Driver{};
        driver.backend = &backend;
        backend.set_pump_hook(drive, nullptr);
    }
    void TearDown() override {
        backend.set_pump_hook(nullptr, nullptr);
        RecordTest::TearDown();
    }
};

TEST_F(Replay, TimedRunStepsOnEachTickAndEndsAtTheLinesEnd) {
    // The resignation has to hang behind move 6, so the position goes to the end first and then
    // back to the start.
    replay_goto(kLength);
    ASSERT_EQ(play_result(kifu_resign), 0);
    kifu_go_to_start();
    replay_forward(true);
    EXPECT_EQ(cur_move_no, kLength);  // the resignation is not played
    // One move before each tick: the move number at tick k is k + 1.
    ASSERT_EQ(driver.moves_at_ticks.size(), static_cast<std::size_t>(kLength));
    for (int k = 0; k < kLength; ++k) EXPECT_EQ(driver.moves_at_ticks[k], k + 1) << k;
    EXPECT_EQ(driver.interval, 500);
    EXPECT_FALSE(backend.timer_running(1));
    EXPECT_EQ(replay_running, 0);

    // The backward run uses the same timer and has to stop it too when it reaches move 0.
    replay_backward(true);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_FALSE(backend.timer_running(1));
}

TEST_F(Replay, NoTickNoSecondMoveAndAStopEndsTheRun) {
    // The first move comes without waiting for a tick; the second needs one. Without ticks the run
    // stays at move 1, where the stop finds it.
    driver.tick = false;
    driver.stop_at = 1;
    replay_forward(true);
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(replay_running, 0);
    EXPECT_EQ(replay_paused, 0);

    driver = Driver{};
    driver.backend = &backend;
    driver.stop_at = 3;
    // Goes on from move 1, where the first run ended, up to the stop at 3.
    replay_forward(true);
    EXPECT_EQ(cur_move_no, 3);
    EXPECT_FALSE(backend.timer_running(1));

    // Untimed runs go straight through without the timer.
    replay_forward(false);
    EXPECT_EQ(cur_move_no, kLength);
    // The untimed run must not add ticks, so the last one noted still belongs to the run that
    // ended at move 3.
    EXPECT_TRUE(driver.moves_at_ticks.empty() || driver.moves_at_ticks.back() <= 3);
}

TEST_F(Replay, PauseShowsItsTextAndSpaceResumes) {
    driver.stop_at = 2;
    driver.stop_kind = 2;
    replay_forward(true);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(replay_paused, 1);
    EXPECT_EQ(backend.last_status(), replay_pause_text);
    // Resumes the run and returns when it is over: the rest of the moves, 3 to 6, are played
    // inside this call.
    replay_space_released();
    EXPECT_EQ(replay_paused, 0);
    EXPECT_EQ(cur_move_no, kLength);
}

TEST_F(Replay, TimedRunPausesBeforeABranchPoint) {
    // A variation to move 3: the run stops at move 2 and Space goes on past it.
    replay_goto(2);
    // Played at move 2, this becomes a second child there. The original third move stays the main
    // one, so the resumed run still reaches move 6.
    ASSERT_EQ(play("+6766FU"), 0);
    kifu_go_to_start();
    replay_forward(true);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(replay_paused, 1);
    replay_space_released();
    EXPECT_EQ(cur_move_no, kLength);
    // Shift held: no pause.
    replay_hooks.shift_held = [] { return true; };
    kifu_go_to_start();
    replay_forward(true);
    EXPECT_EQ(cur_move_no, kLength);
}

TEST_F(Replay, PauseRules) {
    // One row of the decision: the two settings (0 nothing, 1 stop, 2 wait), whether Shift is
    // held, whether the move has a comment or a branch, and the pause expected with its waiting
    // time.
    struct Case {
        int comment_rule, branch_rule;
        bool shift, comment, branch;
        ReplayPause expected;
    };
    comment_wait_ms = 2000;
    branch_wait_ms = 3000;
    // Shift cancels the pause. With both a comment and a branch, the branch setting decides: stop
    // at the branch beats waiting 2000 ms for the comment, and a wait at both takes the 3000 ms of
    // the branch. With the branch set to 0 and the comment to 0 the run goes on.
    const Case cases[] = {
        {2, 1, false, true, false, {2, 2000}}, {2, 1, true, true, false, {0, 0}},
        {2, 1, false, false, true, {1, 0}},    {2, 1, false, true, true, {1, 0}},
        {2, 2, false, true, true, {2, 3000}},  {0, 2, false, true, true, {2, 3000}},
        {0, 0, false, true, true, {0, 0}},     {1, 0, false, true, false, {1, 0}},
        {2, 2, false, false, false, {0, 0}},
    };
    for (const Case& c : cases) {
        comment_stop = c.comment_rule;
        branch_stop = c.branch_rule;
        EXPECT_EQ(replay_pause_rule(c.shift, c.comment, c.branch), c.expected)
            << c.comment_rule << c.branch_rule << c.shift << c.comment << c.branch;
    }
}

TEST_F(Replay, SpeedKeysAndSoundArgument) {
    std::vector<int> seen;
    // Feeds each result back in: 70 goes to 60 and 50 in steps of ten, then to 49 and 48 in steps
    // of one.
    for (int v = 70; seen.size() < 4;) seen.push_back(v = replay_faster(v));
    EXPECT_EQ(seen, (std::vector<int>{60, 50, 49, 48}));
    EXPECT_EQ(replay_faster(1), 1);
    // The step changes at 50 in this direction too: 49 goes up by one, 50 by ten. 245 stays, as
    // another ten would go too far.
    EXPECT_EQ(replay_slower(49), 50);
    EXPECT_EQ(replay_slower(50), 60);
    EXPECT_EQ(replay_slower(245), 245);
    EXPECT_EQ(replay_sound_argument(true, 2), 1);
    EXPECT_EQ(replay_sound_argument(true, 4), 2);
    EXPECT_EQ(replay_sound_argument(false, 50), 0);
    EXPECT_EQ(replay_speed_text(5), "再現速度： 0.5 秒／手");
}

TEST_F(Replay, JumpsLandOnBoardMoves) {
    replay_goto(kLength);
    ASSERT_EQ(play_result(kifu_resign), 0);
    kifu_go_to_start();
    // Too large a number is cut to the last board move, 6, and not to the resignation behind it. A
    // negative one is passed back as -1, which the jump answers with a beep.
    EXPECT_EQ(replay_jump_target(100), kLength);
    EXPECT_EQ(replay_jump_target(-1), -1);
    replay_jump_to_move_number(100);
    EXPECT_EQ(cur_move_no, kLength);
    replay_jump_to_move_number(-3);
    EXPECT_EQ(backend.beep_count(), 1);
    replay_goto(2);
    EXPECT_EQ(cur_move_no, 2);
    replay_go_to_last_move();  // the final result move too
    EXPECT_EQ(cur_move_no, kLength + 1);
    replay_go_to_start();
    EXPECT_EQ(cur_move_no, 0);
}

TEST_F(Replay, StartAndCloseOfReplayMode) {
    replay_start();
    EXPECT_EQ(app_mode, shell_mode::replay);
    // Set by hand to stand for a run in progress; closing must leave both the mode and the run
    // alone.
    replay_running = 1;
    EXPECT_EQ(replay_close(), 1);  // refused during a run, with the beep
    EXPECT_EQ(app_mode, shell_mode::replay);
    EXPECT_EQ(backend.beep_count(), 1);
    replay_running = 0;
    EXPECT_EQ(replay_close(), 0);
    EXPECT_EQ(app_mode, shell_mode::normal);
    // An empty record asks for a file; nothing read leaves mode 4.
    kifu_clear();
    // After clearing, the current node and the move number have to be set to the start again by
    // hand, as the record behind them is gone.
    kifu_current = kifu_start_node();
    cur_move_no = 0;
    replay_start();
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(backend.last_status(), "指し手がありません。");
}

TEST_F(Replay, DialogRunHoldsTheTimerAndStopsOnItsStopButton) {
    driver.dialog = true;
    driver.stop_at = 4;
    // The dialog has its own stop flag, raised by the hook at move 4, and the timer must be
    // released just as in a run without the dialog.
    replay_dialog_do(replay_button_action(ReplayButton::next_run, false, false));
    EXPECT_EQ(cur_move_no, 4);
    EXPECT_EQ(replay_dialog_timer, 0);
    EXPECT_FALSE(backend.timer_running(1));
    // With Shift this is the jump to the start, so no ticks are needed to get from 4 to 0.
    replay_dialog_do(replay_button_action(ReplayButton::back_run, true, false));
    EXPECT_EQ(cur_move_no, 0);
    replay_dialog_do(replay_button_action(ReplayButton::next, false, false));
    EXPECT_EQ(cur_move_no, 1);
}

TEST(ReplayDialogRules, SpeedBarPlaceAndButtons) {
    // The bar runs against the interval: interval = 100 - position, so 5 stands at 95. Position
    // 100 would give 0 and is raised to 1.
    EXPECT_EQ(replay_interval_of_bar(100), 1);
    EXPECT_EQ(replay_interval_of_bar(0), 100);
    EXPECT_EQ(replay_bar_position(5), 95);
    EXPECT_EQ(replay_bar_position(200), 0);  // a slower speed set elsewhere: the left end
    // Paging is held within 0 to 100 at both ends, a line is one step, and the last argument
    // counts for the thumb only.
    EXPECT_EQ(replay_bar_scrolled(95, ReplayScroll::page_right, 0), 100);
    EXPECT_EQ(replay_bar_scrolled(3, ReplayScroll::page_left, 0), 0);
    EXPECT_EQ(replay_bar_scrolled(50, ReplayScroll::line_left, 0), 49);
    EXPECT_EQ(replay_bar_scrolled(50, ReplayScroll::thumb, 70), 70);
    EXPECT_EQ(replay_bar_scrolled(50, ReplayScroll::other, 70), 50);

    EXPECT_EQ(replay_dialog_place(10, 40, 1, 1920, 1080), (ReplayDialogPlace{10, 40}));
    // With 2 as the third argument both coordinates move by 40: 10, 40 becomes 50, 80. A place
    // outside the screen, as in the next check, falls back to 10, 10.
    EXPECT_EQ(replay_dialog_place(10, 40, 2, 1920, 1080), (ReplayDialogPlace{50, 80}));
    EXPECT_EQ(replay_dialog_place(1920, 1100, 1, 1920, 1080), (ReplayDialogPlace{10, 10}));

    using B = ReplayButton;
    using A = ReplayAction;
    struct Case {
        B button;
        bool shift, busy;
        A action;
    };
    // Shift turns a step into an untimed run and a run into a jump to that end. While busy, a move
    // button does nothing and only stop still works.
    const Case cases[] = {
        {B::next, false, false, A::step_forward},
        {B::next, true, false, A::untimed_forward},
        {B::next_run, false, false, A::run_forward},
        {B::next_run, true, false, A::to_end},
        {B::back, false, false, A::step_back},
        {B::back, true, false, A::untimed_backward},
        {B::back_run, false, false, A::run_backward},
        {B::back_run, true, false, A::to_start},
        {B::next, false, true, A::none},
        {B::stop, false, true, A::stop},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replay_button_action(c.button, c.shift, c.busy), c.action)
            << static_cast<int>(c.button) << c.shift << c.busy;
    B b{};
    EXPECT_TRUE(replay_button_of_key('Z', b));
    EXPECT_EQ(b, B::stop);
    // A key without a button returns false, so the caller must look at the result before using the
    // button.
    EXPECT_FALSE(replay_button_of_key('X', b));
}

}  // namespace
}  // namespace quendo::test
