// Games against a remote player through the real link code and game flow, with a scripted
// peer in place of the socket or port (fake_links.h): the handshake in both roles, moves,
// results and chat both ways, and every failure that must end the game cleanly.
#include <gtest/gtest.h>

#include "game_world.h"

#include <algorithm>

#include "platform/codec.h"
#include "play/apply_move.h"
#include "play/engine_link.h"
#include "play/fake_links.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "play/net/net_link.h"
#include "play/remote_link.h"
#include "play/serial/serial_link.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/record_fixture.h"
#include "search/engine_flags.h"
#include "settings/env_file.h"

namespace quendo::test {
namespace {

using namespace std::string_literals;

// Fixture that plays the whole game flow in one thread against a scripted peer. Whatever the peer
// has to say is queued beforehand or sent from its on_message handler, so a call such as
// continue_game() or move() returns only after the replies to it have been taken. Tests that play
// several games put a new FakePeer in transports, fetch the raw pointer again and reset the record
// and app_mode before the next continue_game().
class RemoteGame : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        reset_game_world();
        record_name.clear();
        player_names = {"花子", "太郎"};
        install_remote_links();
        platform::set_link_transports(&transports);
        net_last_address.clear();
        net_link_view.ask_address = [](std::string& address) {
            address = "127.0.0.1";
            return true;
        };
        peer = transports.peer.get();
    }
    void TearDown() override {
        // Both links are closed while the fake transports are still installed; only then are the
        // transports and callbacks taken away.
        net_close_link();
        serial_close();
        platform::set_link_transports(nullptr);
        net_link_view = {};
        // Some tests set think to a lambda holding references to their own locals. Those locals
        // are gone by the time TearDown runs, so the callback must not outlive the test.
        game_links = {};
        shell_hooks.net_send_message = {};
        stop_clock();
        BackendFixture::TearDown();
    }
    // Plays the person's move as if the piece had been picked up, with squares as two-digit
    // numbers (77 to 76). The ASSERT leaves only this helper, not the calling test, so a wrong
    // mode is reported here and the test goes on without the move.
    static void move(int from, int to) {
        ASSERT_EQ(app_mode, shell_mode::game) << from << "-" << to;
        app_mode = shell_mode::game_piece_held;
        game_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
        play_human_move();
    }
    // Looks through the messages shown since the last backend.clear(), which is why the tests with
    // several cases clear the backend before a negative or repeated check.
    bool said(const std::string& text) const {
        const auto m = backend.messages();
        return std::find(m.begin(), m.end(), text) != m.end();
    }
    // A result is a node of its own behind the last move, with its code in the "to" field. It is
    // therefore looked up as the child of the current node; -1 means the game has no result there.
    static int result_code() {
        const kifu_node* n = kifu_current ? kifu_current->child : nullptr;
        return n && n->is_result() ? n->to : -1;
    }
    // A listening peer that answers the connecting side's handshake with its handicap.
    void answer_handshake_as_listener(const std::string& teai_reply = "OK\n") {
        // The reply is captured by value because the handler runs long after this call has
        // returned. Comparing rfind(..., 0) with 0 tests for a prefix. With the default reply the
        // handicap is accepted; any other text is passed on as it stands.
        peer->on_message = [teai_reply, this](FakePeer& p, const std::string& m) {
            if (m.rfind("$PROTOCOL:", 0) == 0) p.send_message("$PROTOCOL:BRISEL,V1\n");
            if (m.rfind("$TEAI:", 0) == 0) p.send_message(teai_reply);
            if (m.rfind("$NAME:", 0) == 0) p.send_message(codec::to_cp932("$NAME:次郎@there"));
            // Read through "this" at each message, so a script may be assigned before or after the
            // handshake is installed. It also sees the handshake messages and has to match its own
            // lines exactly.
            if (then) then(p, m);
        };
    }
    // What the peer does after the handshake, message by message.
    std::function<void(FakePeer&, const std::string&)> then;

    FakeTransports transports;
    // Not owning: it points into transports.peer and has to be fetched again whenever that shared
    // pointer is replaced.
    FakePeer* peer = nullptr;
};

TEST_F(RemoteGame, ConnectingSidePlaysAGameOverTcp) {
    player_type = {0, 3};  // the person here is sente and moves first: this side calls
    // Counts the arrivals of +2726FU. The EE below makes this side send that line again, and
    // without the count the second arrival would bring another EE and a second copy of the script.
    int replies = 0;
    then = [&](FakePeer& p, const std::string& m) {
        if (m == "+7776FU\n") p.send_message("-3334FU\n");
        if (m == "+2726FU\n" && replies++ == 0) {
            // Asks for the move again, chats, then resigns.
            p.send_message("EE");
            p.send_message(codec::to_cp932("*(Net)よろしく\n"));
            p.send_message("#ignored");
            p.send_message("%TORYO\n");
        }
    };
    answer_handshake_as_listener();
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(transports.connected_to, std::vector<std::string>{"127.0.0.1:12000"});
    // Every message ends with a NUL, so the expected text needs the s suffix to keep the bytes
    // after the first one. The caller speaks first in each step: protocol, handicap, name.
    EXPECT_EQ(peer->written,
              "$PROTOCOL:BRISEL,V1\n\0$TEAI:0\n\0"s + codec::to_cp932("$NAME:太郎@here") + '\0');
    // player_names runs opposite to player_type: the person is entry 0 of player_type but sends
    // 太郎, entry 1, and the remote name lands in entry 0.
    EXPECT_EQ(player_names[0], "Net:次郎@there");
    EXPECT_EQ(backend.beep_count(), 1);  // the person is told that the link is up
    EXPECT_EQ(busy_state, busy_kind::idle);

    move(77, 76);
    // The peer's answer is already on the board when move() returns. A gote piece is the bare
    // kind; a sente piece also carries the sente bit.
    EXPECT_EQ(ply_board[0][34], kind_pawn);
    EXPECT_EQ(app_mode, shell_mode::game);
    // One call takes in the resend request, the chat, the ignored line and the resignation, in
    // that order, and so ends the game.
    move(27, 26);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(result_code(), kifu_resign);
    // +2726FU stands twice because EE was answered with the same line. Neither the chat nor the #
    // line drew an answer.
    const std::vector<std::string> expected = {"$PROTOCOL:BRISEL,V1\n",
                                               "$TEAI:0\n",
                                               codec::to_cp932("$NAME:太郎@here"),
                                               "+7776FU\n",
                                               "+2726FU\n",
                                               "+2726FU\n"};
    EXPECT_EQ(peer->messages, expected);
    ASSERT_NE(kifu_comment_at(3), nullptr);
    // The chat came after move 3 was played, so it becomes the comment of move 3. The # line left
    // nothing in it.
    EXPECT_EQ(*kifu_comment_at(3), "(Net)よろしく\n");
    EXPECT_EQ(net_link_up, 0);
}

TEST_F(RemoteGame, ListeningSideTakesCoalescedAndSplitMessages) {
    player_type = {3, 0};  // the remote side is sente and moves first: this side listens
    // Queued before the game starts, because on this side the peer opens the handshake and
    // continue_game() would otherwise find nothing to read.
    peer->send_message("$PROTOCOL:BRISEL,V1\n");
    peer->on_message = [](FakePeer& p, const std::string& m) {
        if (m.rfind("$PROTOCOL:", 0) == 0) p.send_message("$TEAI:0\n");
        if (m == "OK\n") p.send_message("$NAME:peer@box");
        // The remote side moves first, so its move follows directly on the name and is played
        // inside continue_game(), before the person gets the turn.
        if (m.rfind("$NAME:", 0) == 0) p.send_message("+7776FU\n");
        // A chat line and the move in one read.
        if (m == "-3334FU\n") p.send("*hi\n\0+8822UM\n\0"s);
        // A move split over two reads.
        if (m == "-3122GI\n") {
            p.send("+00");
            p.send("55KA\n\0"s);
        }
    };
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    // The listening side answers an equal handicap with OK instead of a handicap line of its own,
    // and sends its name only after the peer's.
    EXPECT_EQ(peer->written,
              "$PROTOCOL:BRISEL,V1\n\0OK\n\0"s + codec::to_cp932("$NAME:花子@here") + '\0');
    EXPECT_EQ(player_names[1], "Net:peer@box");
    // Other status texts follow the waiting text, so all events are searched rather than the last
    // one.
    const auto events = backend.events();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& e) {
        return e.text == "接続待機中... IPアドレス:'192.0.2.7'";
    }));
    move(33, 34);
    // The horse on 22 shows that the move behind the chat line in the same read was not lost. The
    // way was opened by 7776 and 3334, and the capture gives the peer the bishop it drops later.
    EXPECT_EQ(ply_board[0][22], sente | kind_horse);
    ASSERT_NE(kifu_comment_at(2), nullptr);
    // The chat line stood before the move in the read, so it belongs to move 2, not to the 8822
    // that follows it.
    EXPECT_EQ(*kifu_comment_at(2), "hi\n");
    // The silver takes the horse. The peer's answer is a drop, written with 00 as its origin, and
    // it is complete only after the second read.
    move(31, 22);
    EXPECT_EQ(ply_board[0][55], sente | kind_bishop);
    EXPECT_EQ(app_mode, shell_mode::game);
}

TEST_F(RemoteGame, ComputerAgainstARemotePlayerTakesTurnsToTheEnd) {
    player_type = {1, 3};
    // Moves the computer plays in turn. Once they are used up, think returns a resignation, which
    // travels as a move whose "to" is the result code.
    const std::vector<move_pair> moves = {{77, 76}, {27, 26}};
    std::size_t next = 0;
    game_links.think = [&](int, move_pair& m) {
        m = next < moves.size() ? moves[next++] : move_pair{1, kifu_resign};
    };
    then = [](FakePeer& p, const std::string& m) {
        if (m == "+7776FU\n") p.send_message("-3334FU\n");
        if (m == "+2726FU\n") p.send_message("-8384FU\n");
    };
    answer_handshake_as_listener();
    // Nobody has to act by hand here, so this one call runs the game from the handshake to the
    // resignation.
    continue_game();
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(busy_state, busy_kind::idle);
    EXPECT_EQ(result_code(), kifu_resign);
    // Two moves from each side: 7776, 3334, 2726, 8384. The resignation is a result node and does
    // not raise the count.
    EXPECT_EQ(cur_move_no, 4);
    EXPECT_EQ(peer->messages.back(), "%TORYO\n");
    EXPECT_TRUE(said("負けました。"));
}

TEST_F(RemoteGame, HandicapMismatchStopsBothRolesWithTheOtherSidesName) {
    // One opening that must fail: the role of this side, its own handicap, what the peer says
    // about the handicap, and the name the message must give for the peer's handicap.
    struct Case {
        bool listening;
        int own;
        std::string peer_says;
        const char* name;
    };
    // For the connecting side anything but OK is a refusal, even at equal handicaps: "what?" has
    // no number and is reported as 平手. Numbers outside the known handicaps, 42 and -7, come out as
    // その他.
    const Case cases[] = {
        {false, 0, "$TEAI:1\n", "香落ち"},  {false, 0, "what?\n", "平手"},
        {false, 0, "$TEAI:42\n", "その他"}, {true, 1, "$TEAI:0\n", "平手"},
        {true, 0, "$TEAI:-7\n", "その他"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peer_says);
        backend.clear();
        // Each failed opening closes its peer, so the next case needs a fresh one.
        transports.peer = std::make_shared<FakePeer>();
        peer = transports.peer.get();
        reset_record_world();
        teai = c.own;
        app_mode = shell_mode::normal;
        if (c.listening) {
            player_type = {3, 0};
            peer->send_message("$PROTOCOL:BRISEL,V1\n");
            peer->on_message = [&c](FakePeer& p, const std::string& m) {
                if (m.rfind("$PROTOCOL:", 0) == 0) p.send_message(c.peer_says);
            };
        } else {
            player_type = {0, 3};
            answer_handshake_as_listener(c.peer_says);
        }
        continue_game();
        EXPECT_TRUE(said("手合割が一致しませんので、中止します。（相手："s + c.name + "）"));
        EXPECT_EQ(app_mode, shell_mode::normal);
        EXPECT_EQ(busy_state, busy_kind::idle);
        EXPECT_EQ(backend.last_status(), "対局を中止します。");
        EXPECT_TRUE(peer->closed);
        // A listener that refuses sends its own handicap in place of OK: with own = 1 against
        // $TEAI:0 the last message is $TEAI:1, from which the caller can name the difference in
        // turn.
        if (c.listening) {
            EXPECT_EQ(peer->messages.back(), "$TEAI:" + std::to_string(c.own) + "\n");
        }
    }
}

TEST_F(RemoteGame, BadPeerInputEndsTheGameWithTheReceiveError) {
    // The first move of the peer in each case. The drop already holds its NUL, the short lines get
    // one when sent, and the megabyte goes out without any, so the reader must give up on its
    // length.
    const std::string cases[] = {
        "+7775FU\n"s,               // a pawn two squares
        "+0055KA\n\0"s,             // no bishop in hand
        std::string(1 << 20, 'x'),  // a megabyte without NUL
        "+9999FU\n"s,               // no piece there
        "",                         // the peer hangs up
    };
    for (const std::string& bad : cases) {
        SCOPED_TRACE(bad.substr(0, 10));
        backend.clear();
        transports.peer = std::make_shared<FakePeer>();
        peer = transports.peer.get();
        reset_record_world();
        app_mode = shell_mode::normal;
        // The peer is sente, so its bad line arrives as move 1, inside continue_game(), with no
        // move of this side before it.
        player_type = {3, 0};
        peer->send_message("$PROTOCOL:BRISEL,V1\n");
        peer->on_message = [&bad](FakePeer& p, const std::string& m) {
            if (m.rfind("$PROTOCOL:", 0) == 0) p.send_message("$TEAI:0\n");
            if (m == "OK\n") p.send_message("$NAME:x@y");
            // For the empty case nothing is sent, so the reader meets the end of the stream
            // instead of a move. The test for empty must also come first because back() may not be
            // called on an empty string.
            if (m.rfind("$NAME:", 0) == 0 && !bad.empty())
                p.send(bad.back() == '\0' || bad.size() > 100 ? bad : bad + '\0');
        };
        continue_game();
        EXPECT_TRUE(said("TCP/IPからの受信エラーです。対局を中止します。"));
        EXPECT_EQ(app_mode, shell_mode::normal);
        EXPECT_EQ(busy_state, busy_kind::idle);
        EXPECT_EQ(cur_move_no, 0);  // no interruption is recorded at move 0
    }
}

TEST_F(RemoteGame, EveryResultWordIsSent) {
    // The protocol words are fewer than the result codes: a game ended by repetition goes out as
    // %CHUDAN, the same word as an interruption.
    const std::pair<int, const char*> results[] = {
        {kifu_resign, "%TORYO\n"},       {kifu_interrupt, "%CHUDAN\n"},
        {kifu_jishogi, "%JISHOGI\n"},    {kifu_sennichite, "%CHUDAN\n"},
        {kifu_time_loss, "%KIREMAKE\n"},
    };
    for (auto [code, word] : results) {
        SCOPED_TRACE(word);
        transports.peer = std::make_shared<FakePeer>();
        peer = transports.peer.get();
        reset_record_world();
        app_mode = shell_mode::normal;
        player_type = {0, 3};
        answer_handshake_as_listener();
        continue_game();
        ASSERT_EQ(app_mode, shell_mode::game);
        // Ends the running game from this side. The word must be the last message, so nothing may
        // be sent after it.
        game_result_command(code);
        EXPECT_EQ(peer->messages.back(), word);
        EXPECT_EQ(app_mode, shell_mode::normal);
    }
    // 待った is sent, and the peer's 待った takes back two plies; the peer moves again.
    transports.peer = std::make_shared<FakePeer>();
    peer = transports.peer.get();
    reset_record_world();
    app_mode = shell_mode::normal;
    player_type = {0, 3};
    // Limits the take-back to the first +7776FU, so the same line arriving again could not start
    // another.
    int moves = 0;
    then = [&](FakePeer& p, const std::string& m) {
        if (m == "+7776FU\n" && moves++ == 0) {
            p.send_message("%MATTA\n");
            p.send_message("-3334FU\n");
        }
        if (m == "+2726FU\n") p.send_message("-8384FU\n");
    };
    answer_handshake_as_listener();
    continue_game();
    move(77, 76);
    EXPECT_EQ(cur_move_no, 2);
    move(27, 26);
    // After 2726 and the answer 8384 the count is 4; taking back removes one ply of each side and
    // leaves 2, with the person to move again.
    game_take_back_command();
    EXPECT_EQ(peer->messages.back(), "%MATTA\n");
    EXPECT_EQ(cur_move_no, 2);
}

TEST_F(RemoteGame, StoppingTheWaitInterruptsAndSendErrorsEndTheGame) {
    player_type = {0, 3};
    answer_handshake_as_listener();
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    // The peer never answers; the stop command comes through the message pump.
    peer->on_message = {};
    transports.peer->incoming.push_back({});  // keeps the stream open while empty
    // The hook runs whenever the waiting loop pumps messages, which is the only way in while
    // move() has control.
    backend.set_pump_hook([](void*) { user_abort = 1; }, nullptr);
    move(77, 76);
    // Removed before the next game, where it would raise user_abort again.
    backend.set_pump_hook(nullptr, nullptr);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(result_code(), kifu_interrupt);
    EXPECT_EQ(backend.last_status(), "中断されました。");
    // A wait stopped by the person must not look like a broken line: it gives the interruption in
    // the status only.
    EXPECT_FALSE(said("TCP/IPからの受信エラーです。対局を中止します。"));

    // A send that fails ends the game as interrupted with the send error.
    transports.peer = std::make_shared<FakePeer>();
    peer = transports.peer.get();
    reset_record_world();
    player_type = {0, 3};
    app_mode = shell_mode::normal;
    answer_handshake_as_listener();
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    // Set after the handshake, so the first write to fail is the move itself.
    peer->fail_writes = true;
    move(77, 76);
    EXPECT_TRUE(said("TCP/IPへの送信エラーです。対局を中止します。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    // The peer never had the move: it is neither on the board nor in the record.
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(kifu_length_moves(), 0);
    // The pawn is back on its square: the move was taken off the board again once the send had
    // failed.
    EXPECT_EQ(ply_board[0][77], sente | kind_pawn);

    // A resend that cannot be written ends the game as a lost line does, before the move
    // queued behind the request is taken.
    transports.peer = std::make_shared<FakePeer>();
    peer = transports.peer.get();
    reset_record_world();
    backend.clear();
    player_type = {0, 3};
    app_mode = shell_mode::normal;
    // Here the move itself gets through and only the repetition asked for by EE fails. That
    // happens while waiting for the peer, hence the receive error rather than the send error.
    then = [](FakePeer& p, const std::string& m) {
        if (m != "+7776FU\n") return;
        p.fail_writes = true;
        p.send_message("EE");
        p.send_message("-3334FU\n");
    };
    answer_handshake_as_listener();
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    move(77, 76);
    EXPECT_TRUE(said("TCP/IPからの受信エラーです。対局を中止します。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    // 34 is still empty although -3334FU was waiting in the queue.
    EXPECT_EQ(ply_board[0][34], 0);
}

TEST_F(RemoteGame, FailedOpeningsLeaveTheProgramUsable) {
    player_type = {0, 3};
    net_link_view.ask_address = [](std::string& address) {
        // The callback is handed the last address used as its proposal, and SetUp cleared that
        // one.
        EXPECT_EQ(address, "");
        address = "nowhere.invalid";
        return true;
    };
    continue_game();
    EXPECT_TRUE(said("IPアドレス(nowhere.invalid)が認識できません。"));
    // The address is remembered even though it could not be resolved, so it can be corrected at
    // the next try.
    EXPECT_EQ(net_last_address, "nowhere.invalid");
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(busy_state, busy_kind::idle);

    net_link_view.ask_address = {};  // cancelled
    continue_game();
    EXPECT_EQ(app_mode, shell_mode::normal);

    // With the remote side as sente this side has to listen, which the transports now refuse.
    player_type = {3, 0};
    transports.can_listen = false;
    continue_game();
    EXPECT_TRUE(said("TCP/IP が使用できません。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(busy_state, busy_kind::idle);
}

// The same fixture with the remote side on a serial port, player type 2. There is no handshake:
// the first thing written is a move or a result.
class SerialGame : public RemoteGame {
  protected:
    void SetUp() override {
        RemoteGame::SetUp();
        player_type = {0, 2};
        // serial_settings.port picks the entry of this table. The table is global, so TearDown
        // puts the usual path back for other tests.
        platform::serial_device_paths[1] = "/dev/fake1";
        serial_settings.port = 1;
    }
    void TearDown() override {
        platform::serial_device_paths[1] = "/dev/ttyS1";
        RemoteGame::TearDown();
    }
};

TEST_F(SerialGame, ProtocolZeroGameWithCheckCharacters) {
    serial_settings.protocol = 0;
    serial_settings.speed = 4;
    serial_settings.stop_bits = 2;
    // Protocol 0 writes the target square first: 77 to 76 is 7677, and the peer's 3433 means 33 to
    // 34. The handler gets a line without its line feed, so the carriage return is still there.
    peer->on_message = [](FakePeer& p, const std::string& m) {
        if (m == "7677 [\r") p.send("3433 x\r\n");
        // Both lines arrive in one read. The resend draws the same pair again, but the first MAKE
        // is read before the second EE, so 2627 is written twice and no more.
        if (m == "2627 Q\r") p.send("EE\r\nMAKE ^\r\n");
    };
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(transports.serial_device, "/dev/fake1");
    EXPECT_EQ(transports.serial_settings.baud, 9600);
    EXPECT_EQ(transports.serial_settings.stop_bits, 2);
    move(77, 76);
    EXPECT_EQ(ply_board[0][34], kind_pawn);
    move(27, 26);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(result_code(), kifu_resign);
    EXPECT_EQ(peer->written, "7677 [\r\n2627 Q\r\n2627 Q\r\n");
}

TEST_F(SerialGame, ProtocolTwoWinClaimAndOneLossOnTime) {
    serial_settings.protocol = 2;
    peer->on_message = [](FakePeer& p, const std::string& m) {
        // This line ends with CR LF and the next with LF alone; protocol 2 takes both.
        if (m == "+7776FU") p.send("-3334FU\r\n");
        if (m == "+2726FU") p.send("%KACHI\n");
    };
    continue_game();
    move(77, 76);
    move(27, 26);
    EXPECT_EQ(app_mode, shell_mode::normal);
    // A win claimed by the peer is not recorded as a loss here: the game ends as interrupted and a
    // comment keeps the claim.
    EXPECT_EQ(result_code(), kifu_interrupt);
    ASSERT_NE(kifu_comment_at(3), nullptr);
    EXPECT_EQ(*kifu_comment_at(3), "勝ちを受信\n");

    // The loss on time goes out once.
    transports.peer = std::make_shared<FakePeer>();
    peer = transports.peer.get();
    reset_record_world();
    player_type = {0, 2};
    app_mode = shell_mode::normal;
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    time_out();
    // The whole output of this game. A loss on time goes over the serial line as %CHUDAN, while
    // the TCP side has %KIREMAKE for it.
    EXPECT_EQ(peer->written, "%CHUDAN\n");
    EXPECT_EQ(app_mode, shell_mode::normal);
}

// The computer's move that cannot be written is withdrawn: the record ends with the moves
// the peer had, then the interruption.
TEST_F(SerialGame, AComputerMoveThatCannotBeWrittenIsNotKept) {
    player_type = {1, 2};
    serial_settings.protocol = 2;
    const std::vector<move_pair> moves = {{77, 76}, {27, 26}};
    std::size_t next = 0;
    game_links.think = [&](int, move_pair& m) {
        m = next < moves.size() ? moves[next++] : move_pair{1, kifu_resign};
    };
    peer->on_message = [](FakePeer& p, const std::string& m) {
        // The first move is written and answered, then the line goes dead, so the computer's
        // second move, 2726, is the one that fails.
        if (m != "+7776FU") return;
        p.send("-3334FU\n");
        p.fail_writes = true;
    };
    continue_game();
    EXPECT_TRUE(said("通信回線への送信エラーです。対局を中止します。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(peer->written, "+7776FU\n");
    EXPECT_EQ(cur_move_no, 2);
    // Counts the moves only; the interruption that follows them as a node is not included.
    EXPECT_EQ(kifu_length_moves(), 2);
    EXPECT_EQ(result_code(), kifu_interrupt);
    EXPECT_EQ(ply_board[0][27], sente | kind_pawn);
    EXPECT_EQ(ply_board[0][26], 0);
    EXPECT_EQ(backend.last_status(), "中断されました。");
}

TEST_F(SerialGame, BrokenLinesAndPortsEndTheGame) {
    const std::pair<int, std::string> cases[] = {
        {0, std::string(60, '7')},  // no line end within 50 bytes
        {0, "76\x82\x60\r\n"},      // a byte of a two-byte character
        {0, "3434 x\r\n"},          // a pawn moving nowhere
        {2, "+3435FU\n"},           // a pawn two squares: "入力エラー" first
        {2, ""},                    // the port is closed
    };
    for (const auto& [protocol, line] : cases) {
        SCOPED_TRACE(line);
        backend.clear();
        transports.peer = std::make_shared<FakePeer>();
        peer = transports.peer.get();
        reset_record_world();
        player_type = {0, 2};
        app_mode = shell_mode::normal;
        serial_settings.protocol = static_cast<std::uint8_t>(protocol);
        // Answers whatever arrives, so the bad line comes as the reply to the person's first move.
        // For the empty case it stays silent and the read finds the port closed.
        peer->on_message = [&line](FakePeer& p, const std::string&) {
            if (!line.empty()) p.send(line);
        };
        continue_game();
        move(77, 76);
        EXPECT_TRUE(said("通信回線からの受信エラーです。対局を中止します。"));
        if (protocol == 2 && !line.empty()) {
            EXPECT_TRUE(said("入力エラー:+3435FU"));
        }
        EXPECT_EQ(app_mode, shell_mode::normal);
        // Unlike a failure at move 0, move 1 is already on the board here, so the interruption is
        // recorded behind it.
        EXPECT_EQ(result_code(), kifu_interrupt);
    }

    // A port that cannot be opened: the message, and no game.
    backend.clear();
    reset_record_world();
    player_type = {0, 2};
    app_mode = shell_mode::normal;
    // With the fakes withdrawn the port cannot be opened.
    platform::set_link_transports(nullptr);
    continue_game();
    EXPECT_TRUE(said("通信回線がオープンできません。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(busy_state, busy_kind::idle);
}

}  // namespace
}  // namespace quendo::test
