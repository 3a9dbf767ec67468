// A person plays the computer at the default settings, where the computer ponders on the
// person's time: the mouse events reach the real view as the window system delivers them.
// While the predicted reply stands on the game board the person sees, lifts and moves the
// pieces of their own position, the panel, the record window and the comment show that
// position, and the status bar does not show the pondering search. A ponder hit plays the
// pondered answer; a miss stops the search and plays the person's move.
//
// The engine's search is scripted: on the UI thread it answers the computer's moves with the
// reply it expects; on the pondering worker it reports what it reads, as a search does, and
// holds until the test lets it answer (polling its stop flag meanwhile).
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/commands.h"
#include "app/comment_window.h"
#include "app/main_view.h"
#include "app/new_game_dialog.h"
#include "play/apply_move.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/ponder.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "record/kifu_tree.h"
#include "search/pv_table.h"
#include "search/run_time.h"
#include "search/think.h"
#include "search/thinking_text.h"
#include "shell/board_geometry.h"
#include "shell/board_mouse.h"
#include "shell/command_ids.h"
#include "shell/info_panel_text.h"
#include "shell/record_window_lines.h"
#include "support/board_text.h"
#include "ui/ui_fixture.h"

namespace quendo::test {
namespace {

void run_function(void* f) {
    (*static_cast<std::function<void()>*>(f))();
}

// The line a search leaves behind: its move and the reply it expects (none when from is 0).
void leave_line(move_pair move, move_pair reply) {
    clear_pv_table();
    if (reply.from) store_pv_move(1, reply.from, reply.to, ply_board[0][reply.from], true);
    store_pv_move(0, move.from, move.to, ply_board[0][move.from], false);
}

class PonderByMouse : public ShellTest {
  protected:
    // A move of the computer's own turn and the reply it then expects.
    struct turn {
        move_pair move;
        move_pair expects;
    };

    void SetUp() override {
        ShellTest::SetUp();
        start();
        view = app::main_view();
        ASSERT_NE(view, nullptr);
        // The person's save question at the end is not part of this game.
        save_at_game_end = 0;
        think_main_hook = [this](int, int, move_pair& m) {
            return current_stop_consumer() == stop_consumer::ponder ? worker_search(m)
                                                                    : computer_search(m);
        };
    }
    void TearDown() override {
        released = 1 << 20;
        backend.set_pump_hook(nullptr, nullptr);
        if (shell_hooks.stop_pondering) shell_hooks.stop_pondering();
        think_main_hook = nullptr;
        ShellTest::TearDown();
    }

    int computer_search(move_pair& m) {
        if (next_turn >= turns.size()) {
            m = {1, kifu_resign};
            return think_resigns;
        }
        const turn t = turns[next_turn++];
        leave_line(t.move, t.expects);
        m = t.move;
        return think_move;
    }

    // The pondering worker: it reports its reading at once and answers when the test has
    // released its run (the n-th pondering).
    int worker_search(move_pair& m) {
        const int run = ++runs;
        show_reading_move(answer.move.from, answer.move.to);
        show_best_line(answer.move.from, answer.move.to, 0);
        reported = run;
        while (released < run) {
            if (poll_stop_requested()) {
                m = {0, 1};
                return think_interrupted;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        show_reading_move(answer.move.from, answer.move.to);
        leave_line(answer.move, answer.expects);
        m = answer.move;
        return think_move;
    }

    void wait_until_reported(int run) {
        for (int i = 0; i < 5000 && reported < run; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(reported.load(), run) << "the pondering worker did not start";
    }

    static QPoint centre(view_point p) { return {p.x + cell_w / 2, p.y + cell_h / 2}; }
    static QPoint square(int sq) { return centre(square_image_pos(sq)); }
    void click(QPoint at) { QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at); }
    void click_move(int from, int to) {
        click(square(from));
        click(square(to));
    }

    // Status texts shown since event index `from`.
    std::vector<std::string> status_since(std::size_t from) const {
        std::vector<std::string> out;
        const auto events = backend.events();
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].type == platform::RecordedEvent::Type::status_text)
                out.push_back(events[i].text);
        return out;
    }

    // What the person sees of the game: the panel's move number and side to move, the
    // record window's lines, current line and title, and the comment's move.
    struct seen_t {
        std::string move_number, side_to_move, record_title;
        int record_lines = 0, record_current = 0, comment_move = 0;
        bool operator==(const seen_t&) const = default;
        friend void PrintTo(const seen_t& s, std::ostream* os) {
            *os << "{" << s.move_number << "|" << s.side_to_move << "|" << s.record_title << "|"
                << s.record_lines << "|" << s.record_current << "|" << s.comment_move << "}";
        }
    };
    static seen_t seen() {
        return {panel_move_number_line(), panel_side_to_move_line(), record_window_title(),
                record_line_count(),      record_current_line(),     app::comment_move_number()};
    }
    static seen_t expected(int moves) {
        // The person is sente (下手 in a handicap game): to move after an even number of moves.
        const bool person = moves % 2 == 0;
        const std::string side =
            teai ? (person ? "下手番" : "上手番") : (person ? "先手番" : "後手番");
        char number[32];
        std::snprintf(number, sizeof number, "手　数：%3d ", moves);
        return {number, side, "棋譜 " + std::to_string(moves) + "手", moves, moves, moves};
    }

    // Both kings on their home squares, a row of pawns each, a gold in the person's hand; the
    // person (sente) to move.
    static void set_up_position() {
        ASSERT_TRUE(set_sfen("4k4/9/ppppppppp/9/9/9/PPPPPPPPP/9/4K4 b G 1"));
        kifu_clear();
        commit_edited_position(teban);
    }

    static std::vector<std::vector<int>> record_moves() {
        std::vector<std::vector<int>> out;
        for (const kifu_node* n = kifu_start_node()->child; n; n = n->child)
            out.push_back({n->from, n->to});
        return out;
    }

    QWidget* view = nullptr;
    std::vector<turn> turns;
    std::size_t next_turn = 0;
    turn answer;  // the worker's answer and the reply it expects after it
    std::atomic<int> runs{0};
    std::atomic<int> reported{0};
    std::atomic<int> released{0};
    std::function<void()> pump_action;
};

TEST_F(PonderByMouse, AGameWithAHitAndAMiss) {
    set_up_position();
    ASSERT_EQ(ponder_enabled, 1) << "pondering is on by default";
    turns = {{{33, 34}, {27, 26}}, {{53, 54}, {}}};
    answer = {{43, 44}, {26, 25}};
    ASSERT_TRUE(app::RunContinueGame(nullptr, true));
    ASSERT_EQ(app_mode, shell_mode::game);

    // The person's first move; the computer answers and ponders on 27-26.
    click_move(77, 76);
    ASSERT_EQ(cur_move_no, 3) << "the predicted reply stands on the game board";
    ASSERT_EQ(pondering.load(), 1);
    std::size_t events_before = backend.events().size();
    wait_until_reported(1);
    // The person sees and uses the position before the predicted reply.
    EXPECT_EQ(seen(), expected(2));
    EXPECT_EQ(shown_side_to_move(), sente);
    EXPECT_EQ(shown_board()[27], make_piece(sente, kind_pawn));
    EXPECT_EQ(shown_board()[26], 0);
    for (const std::string& text : status_since(events_before))
        EXPECT_EQ(text.find("を読んでいます"), std::string::npos) << text;
    EXPECT_EQ(backend.last_status(), "あなたの手番です。");

    // The hit, while the worker still searches: the move shows at once as the person's, the
    // search goes on for the computer (its reading shows again), then its answer is played.
    seen_t during_wait;
    bool waited = false;
    const std::size_t events_at_hit = backend.events().size();
    pump_action = [&] {
        if (waited) return;
        waited = true;
        during_wait = seen();
        events_before = backend.events().size();
        released = 1;
    };
    backend.set_pump_hook(run_function, &pump_action);
    click_move(27, 26);
    backend.set_pump_hook(nullptr, nullptr);
    ASSERT_TRUE(waited) << "the hit did not wait for the search";
    EXPECT_EQ(during_wait, expected(3));
    bool reading_shown = false;
    for (const std::string& text : status_since(events_before))
        if (text.find("を読んでいます....") != std::string::npos) reading_shown = true;
    EXPECT_TRUE(reading_shown);
    const auto hit_texts = status_since(events_at_hit);
    EXPECT_NE(std::find(hit_texts.begin(), hit_texts.end(), "コンピュータが思考中です...."),
              hit_texts.end());
    EXPECT_EQ(record_moves(),
              (std::vector<std::vector<int>>{{77, 76}, {33, 34}, {27, 26}, {43, 44}, {26, 25}}));

    // The worker ponders again on 26-25. A right click shows where the person's pawn may go
    // without disturbing the position the person moves on.
    ASSERT_EQ(pondering.load(), 1);
    wait_until_reported(2);
    EXPECT_EQ(seen(), expected(4));
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, square(57));
    EXPECT_EQ(move_hint_targets, std::vector<int>{56});
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, square(57));
    EXPECT_EQ(shown_board()[26], make_piece(sente, kind_pawn));
    EXPECT_EQ(shown_board()[25], 0);

    // The miss: the gold dropped from the person's stand. The search is stopped, the
    // prediction leaves board and record, and the computer answers the real move.
    click(centre(stand_cell_pos(sente, kind_gold)));
    click(square(48));
    EXPECT_EQ(pondering.load(), 0);
    EXPECT_EQ(app_mode, shell_mode::game);
    const auto moves = record_moves();
    ASSERT_EQ(moves.size(), 6u);
    EXPECT_EQ(kifu_node_at(5)->to, 48);
    EXPECT_TRUE(kifu_node_at(5)->is_drop());
    EXPECT_EQ(moves[5], (std::vector<int>{53, 54}));
    EXPECT_EQ(ply_board[0][48], make_piece(sente, kind_gold));
    EXPECT_EQ(ply_board[0][25], 0);
    EXPECT_EQ(seen(), expected(6));

    app::run_command(cmd::resign);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(record_moves().back()[1], kifu_resign);
}

// While the computer ponders, the clock that runs is the person's: under byo-yomi it calls
// the person's seconds and counts the last ten, and the person loses on time. The game ends
// at the person's position, the prediction taken back.
TEST_F(PonderByMouse, ThePersonsByoyomiRunsWhileTheComputerPonders) {
    set_up_position();
    time_control = {0, 30, 0};
    turns = {{{33, 34}, {27, 26}}};
    answer = {{43, 44}, {}};
    ASSERT_TRUE(app::RunContinueGame(nullptr, true));
    click_move(77, 76);
    ASSERT_EQ(pondering.load(), 1);
    wait_until_reported(1);
    const std::size_t events_before = backend.events().size();
    for (int second = 1; second <= 30; ++second) {
        backend.advance_ms(1000);
        backend.fire_timer(game_timer_id);
    }
    std::vector<std::string> heard;
    const auto events = backend.events();
    for (std::size_t i = events_before; i < events.size(); ++i)
        if (events[i].type == platform::RecordedEvent::Type::sound)
            heard.push_back(std::filesystem::path(events[i].text).stem().string());
    const std::vector<std::string> expected{"C10SEC", "C20SEC", "C1", "C2", "C3",  "C4",  "C5",
                                            "C6",     "C7",     "C8", "C9", "C10", "KIRE"};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(pondering.load(), 0);
    EXPECT_EQ(record_moves(),
              (std::vector<std::vector<int>>{{77, 76}, {33, 34}, {0, kifu_time_loss}}));
    time_control = {};
}

}  // namespace
}  // namespace quendo::test
