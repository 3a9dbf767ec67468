// A person plays the computer by mouse in the running program: the illegal moves are refused
// with their messages, the promotion question is asked only where there is a choice, the
// computer answers each move, and take-back while it thinks takes back the person's move.
// The engine's search answers from a script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <algorithm>
#include <functional>
#include <vector>

#include "app/commands.h"
#include "app/main_view.h"
#include "app/new_game_dialog.h"
#include "play/engine_link.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "program/window_title.h"
#include "record/kifu_tree.h"
#include "search/think.h"
#include "search/tt.h"
#include "shell/board_geometry.h"
#include "shell/command_ids.h"
#include "support/board_text.h"
#include "support/scoped_globals.h"
#include "ui/ui_fixture.h"

namespace quendo::test {
namespace {

using platform::Answer;

class ComputerGame : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start();
        view = app::main_view();
        ASSERT_NE(view, nullptr);
        save_at_game_end = 0;
        think_delay = 0;
        book_choice = {0, 0};
        think_main_hook = [this](int, int, move_pair& m) {
            if (next < during.size() && during[next]) during[next]();
            if (next >= replies.size()) {
                m = {};
                return 0;
            }
            m = replies[next++];
            return m.to == 1 ? -1 : 1;
        };
    }
    void TearDown() override {
        think_main_hook = nullptr;
        ShellTest::TearDown();
    }

    void send(QEvent::Type type, view_point p) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p.x, p.y), view->mapToGlobal(QPointF(p.x, p.y)), Qt::LeftButton,
                      held, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    }
    void click(view_point p) {
        send(QEvent::MouseButtonPress, p);
        send(QEvent::MouseButtonRelease, p);
    }
    static view_point centre(view_point p) { return {p.x + cell_w / 2, p.y + cell_h / 2}; }
    void click_move(int from, int to) {
        click(centre(square_image_pos(from)));
        click(centre(square_image_pos(to)));
    }
    void drop(int kind, int to) {
        click(centre(stand_cell_pos(sente, kind)));
        click(centre(square_image_pos(to)));
    }

    QWidget* view = nullptr;
    std::vector<move_pair> replies;
    std::vector<std::function<void()>> during;
    std::size_t next = 0;
};

TEST_F(ComputerGame, MovesByMouseAgainstTheComputer) {
    // Gote's king in the corner; a pawn dropped on 12 would mate it (the knight guards 12, the
    // gold 21 and 22); sente's own pawn stands on file 5.
    ASSERT_TRUE(set_sfen("8k/6G2/p8/7N1/2L6/9/4P4/9/K8 b P 1"));
    kifu_clear();
    commit_edited_position(teban);
    player_type = {0, 1};
    rule_check = 1;
    notation_style = 2;
    replies = {{93, 94}, {0, 1}};
    ASSERT_TRUE(app::RunContinueGame(nullptr, true));
    ASSERT_EQ(app_mode, shell_mode::game)
        << (backend.messages().empty() ? backend.last_status() : backend.messages().back());
    EXPECT_NE(tt, nullptr) << "the engine's tables are taken for the game";

    struct Refused {
        std::function<void()> move;
        const char* status;
    };
    const Refused refused[] = {
        {[this] { drop(kind_pawn, 54); }, "二歩です。"},
        {[this] { drop(kind_pawn, 12); }, "打歩詰です。"},
        {[this] { click_move(75, 85); }, "動きが正しくありません。"},
    };
    for (const Refused& r : refused) {
        r.move();
        EXPECT_EQ(backend.last_status(), r.status);
        EXPECT_EQ(cur_move_no, 0);
        EXPECT_EQ(app_mode, shell_mode::game);
    }

    // Into the zone with a choice: the question; the computer answers the move.
    backend.script_answers({Answer::yes});
    click_move(75, 73);
    ASSERT_FALSE(backend.messages().empty());
    EXPECT_EQ(backend.messages().back(), "▲７三香：成りますか？");
    EXPECT_EQ(ply_board[0][73], 0x80 | kind_promoted_lance);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(ply_board[0][94], kind_pawn);
    EXPECT_EQ(teban, sente);

    // Take-back while the computer thinks: its search stops and the person's move goes back.
    during = {{}, [] { app::run_command(cmd::take_back); }};
    click_move(99, 98);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(teban, sente);
    EXPECT_EQ(ply_board[0][99], 0x80 | kind_king);
    EXPECT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(busy_state, busy_kind::idle);

    app::run_command(cmd::resign);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(tt, nullptr);
}

// 新規対局 with the computer as sente, through the real think at level 1 on the stepping
// clock: the computer makes the first move and the person's turn begins.
TEST_F(ComputerGame, NewGameWithTheComputerMovingFirst) {
    think_main_hook = nullptr;
    backend.set_auto_advance_ms(1);
    player_type = {1, 0};
    com_level = {0, 0};
    think_seconds = 1;
    backend.script_dialogs({1});
    app::run_command(cmd::new_game);
    ASSERT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(teban, gote);
    EXPECT_EQ(busy_state, busy_kind::idle);
    EXPECT_EQ(backend.last_status(), "あなたの手番です。");
    app::run_command(cmd::interrupt);
    EXPECT_EQ(tt, nullptr);
}

// The window title carries "（対局中）" while a game runs and loses it at every end of the
// game: each result command, the computer's resignation, the person checkmated (mate
// detection is on by default), the clock's loss on time and the remote side's resignation.
TEST_F(ComputerGame, EveryEndOfAGameTakesTheGameMarkOffTheTitle) {
    const char* const even = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
    // Gote's gold 27 to 18, guarded by the pawn on 17, mates sente's king in the corner.
    const char* const mate_next = "k8/9/9/9/9/9/P6gp/9/8K b - 1";
    const auto title = [this] { return application->frame()->windowTitle().toStdString(); };
    const auto in_game_title = [&] { return title().find("（対局中）") != std::string::npos; };
    const auto begin = [&](const char* sfen, std::vector<move_pair> script) {
        ASSERT_TRUE(set_sfen(sfen));
        kifu_clear();
        commit_edited_position(teban);
        replies = std::move(script);
        next = 0;
        ASSERT_TRUE(app::RunContinueGame(nullptr, true));
        ASSERT_EQ(app_mode, shell_mode::game);
        EXPECT_TRUE(in_game_title()) << title();
    };
    const auto said = [this](const char* text) {
        const auto m = backend.messages();
        return std::find(m.begin(), m.end(), text) != m.end();
    };
    const auto ended = [&](const std::string& how) {
        EXPECT_EQ(app_mode, shell_mode::normal) << how;
        EXPECT_FALSE(in_game_title()) << how << ": " << title();
        EXPECT_EQ(title(), frame_title(current_title_state())) << how;
    };
    // The results a person declares: four against the computer, the rest between two people.
    struct Declared {
        int command;
        const char* name;
        bool both_human;
    };
    const Declared commands[] = {
        {cmd::resign, "投了", false},      {cmd::interrupt, "中断", false},
        {cmd::jishogi, "持将棋", false},   {cmd::sennichite, "千日手", false},
        {cmd::foul_win, "反則勝ち", true}, {cmd::mated, "詰み", true},
        {cmd::no_mate, "不詰", true},      {cmd::time_loss, "切れ負け", true},
    };
    for (const Declared& d : commands) {
        player_type = {0, static_cast<std::uint8_t>(d.both_human ? 0 : 1)};
        begin(even, {});
        app::run_command(d.command);
        ended(d.name);
    }
    player_type = {0, 1};

    begin(mate_next, {});  // no move from the search: the computer resigns
    click_move(97, 96);
    EXPECT_TRUE(said("負けました。"));
    ended("the computer resigns");

    begin(mate_next, {{27, 18}});
    click_move(97, 96);
    EXPECT_TRUE(said("詰みです。"));
    ended("the person is checkmated");

    // The clock: 10 seconds of byo-yomi and no main time run out while the person thinks.
    time_control = {0, 10, 0};
    begin(even, {});
    for (int second = 0; second <= 11 && app_mode == shell_mode::game; ++second) {
        backend.advance_ms(1000);
        backend.fire_timer(game_timer_id);
    }
    ended("loss on time");
    time_control = {};

    // A remote side on the serial line resigns after the person's move.
    ScopedGlobals keep(game_links);
    player_type = {0, 2};
    game_links.open_remote_link = [] { return true; };
    game_links.close_remote_link = [] {};
    game_links.send_to_peer = [](int, int, int) { return true; };
    game_links.receive_remote_move = [](move_pair& m) {
        m = {0, static_cast<std::uint8_t>(kifu_resign)};
        return 1;
    };
    begin(even, {});
    click_move(77, 76);
    ended("the remote side resigns");
}

}  // namespace
}  // namespace quendo::test
