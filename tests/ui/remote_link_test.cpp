// The links over real transports: the TCP/IP link against a scripted peer on 127.0.0.1 in
// both roles, byte for byte, and the serial link over a pseudo-terminal pair made by socat.
// Every peer and every wait of the program (stopped by the message pump) gives up once the
// other side has done nothing for a while, so no test can hang, and none is cut off because
// a loaded machine makes the work slow.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/links.h"
#include "platform/qt/qt_links.h"
#include "play/engine_link.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "play/net/net_link.h"
#include "play/net/net_protocol.h"
#include "play/remote_link.h"
#include "play/serial/serial_link.h"
#include "position/board_tables.h"
#include "position/setup.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "record/players.h"
#include "search/engine_flags.h"
#include "settings/env_file.h"
#include "settings/settings.h"
#include "support/paths.h"

namespace quendo::test {
namespace {

using namespace std::string_literals;
using clock_type = std::chrono::steady_clock;

// The program's waits are stopped once it has gone this long without taking anything in, so
// a test whose peer falls silent ends. The time counts from the program's last step, not from
// the start: a slow machine working through a long burst of messages is never cut off.
clock_type::duration idle_limit;
std::atomic<clock_type::time_point> wait_deadline;
void stop_after_deadline(void*) {
    if (clock_type::now() > wait_deadline.load()) user_abort = 1;
}
void stop_after_idle(clock_type::duration limit) {
    idle_limit = limit;
    wait_deadline = clock_type::now() + limit;
}
// The links show every message and line they take, and every wait they begin, in the status
// bar: each such text is a step.
void note_step(const std::string&) {
    wait_deadline = clock_type::now() + idle_limit;
}
// Whether the program took a step within the idle limit: a peer whose wait for it ran out
// waits on while it does, however slowly the machine lets it go.
bool program_at_work() {
    return clock_type::now() <= wait_deadline.load();
}
bool timed_out() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

void set_timeouts(int fd) {
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// A peer on the loopback address run by a script on its own thread. It reads NUL-ended
// messages (each one it read is kept) and writes raw bytes.
class ScriptedPeer {
  public:
    ~ScriptedPeer() {
        join();
        if (fd_ >= 0) ::close(fd_);
        if (listen_fd_ >= 0) ::close(listen_fd_);
    }
    // Listens on 127.0.0.1 at a free port; the script starts with the accepted connection.
    int listen_then(std::function<void(ScriptedPeer&)> script) {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_fd_, 1);
        socklen_t len = sizeof a;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
        thread_ = std::thread([this, script] {
            set_timeouts(listen_fd_);
            fd_ = ::accept(listen_fd_, nullptr, nullptr);
            if (fd_ < 0) return;
            set_timeouts(fd_);
            script(*this);
        });
        return ntohs(a.sin_port);
    }
    // Connects to 127.0.0.1:port once the program listens, then runs the script.
    void connect_then(int port, std::function<void(ScriptedPeer&)> script) {
        thread_ = std::thread([this, port, script] {
            for (int tries = 0; tries < 250; ++tries) {
                fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(static_cast<std::uint16_t>(port));
                if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) break;
                ::close(fd_);
                fd_ = -1;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (fd_ < 0) return;
            set_timeouts(fd_);
            script(*this);
        });
    }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    // The next message without its NUL ("" when the connection ended, or when nothing came
    // while the program did nothing either).
    std::string read() {
        std::string m;
        char c;
        for (;;) {
            const ssize_t n = ::recv(fd_, &c, 1, 0);
            if (n < 0 && timed_out() && program_at_work()) continue;
            if (n != 1) return "";
            if (c == '\0') {
                received.push_back(m);
                return m;
            }
            m += c;
        }
    }
    // Writes all the bytes: a long burst may wait for a slow program to read, and a send cut
    // short at its time limit would leave half a message on the line.
    void send(const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n < 0 && timed_out() && program_at_work()) continue;
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }
    void hang_up() { ::shutdown(fd_, SHUT_RDWR); }

    std::vector<std::string> received;

  private:
    int fd_ = -1;
    int listen_fd_ = -1;
    std::thread thread_;
};

class RemoteLink : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        init_board_tables();
        settings::restore_default_settings();
        kifu_alloc_pool_sized(5000);
        kifu_clear();
        kifu_clear_header();
        teai = 0;
        setup_new_game(0);
        kifu_current = kifu_start_node();
        cur_move_no = 0;
        cur_ply = 0;
        refresh_cur_pointers();
        save_at_game_end = 0;
        time_control = {};
        game_links = {};
        game_view = {};
        app_mode = shell_mode::normal;
        busy_state = busy_kind::idle;
        user_abort = 0;
        record_name.clear();
        record_file_path.clear();
        player_names = {"花子", "太郎"};
        install_remote_links();
        platform::set_link_transports(&transports);
        net_link_view.ask_address = [](std::string& address) {
            address = "127.0.0.1";
            return true;
        };
        stop_after_idle(std::chrono::seconds(15));
        backend.set_status_observer(note_step);
        backend.set_pump_hook(stop_after_deadline, nullptr);
    }
    void TearDown() override {
        backend.set_pump_hook(nullptr, nullptr);
        backend.set_status_observer(nullptr);
        net_close_link();
        serial_close();
        platform::set_link_transports(nullptr);
        net_link_view = {};
        game_links = {};
        shell_hooks.net_send_message = {};
        net_port = 12000;
        stop_clock();
        BackendFixture::TearDown();
    }
    static void move(int from, int to) {
        ASSERT_EQ(app_mode, shell_mode::game) << from << "-" << to;
        app_mode = shell_mode::game_piece_held;
        game_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
        play_human_move();
    }
    bool said(const std::string& text) const {
        const auto m = backend.messages();
        return std::find(m.begin(), m.end(), text) != m.end();
    }
    static int result_code() {
        const kifu_node* n = kifu_current ? kifu_current->child : nullptr;
        return n && n->is_result() ? n->to : -1;
    }

    platform::QtLinkTransports transports;
};

// The listener's side of the opening exchange: protocol, acknowledgement and name.
void answer_handshake(ScriptedPeer& p) {
    p.read();
    p.send("$PROTOCOL:BRISEL,V1\n\0"s);
    p.read();
    p.send("OK\n\0"s);
    p.read();
    p.send("$NAME:peer@box\0"s);
}

TEST_F(RemoteLink, ConnectingSideAgainstAScriptedListener) {
    player_type = {0, 3};
    ScriptedPeer peer;
    net_port = peer.listen_then([](ScriptedPeer& p) {
        answer_handshake(p);
        p.read();  // +7776FU
        // The answer arrives in two pieces.
        p.send("-33");
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        p.send("34FU\n\0"s);
        p.read();  // +2726FU
        p.send("EE\0"s);
        p.read();  // the same move again
        p.send("%TORYO\n\0"s);
    });
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(player_names[0], "Net:peer@box");
    move(77, 76);
    EXPECT_EQ(ply_board[0][34], kind_pawn);
    move(27, 26);
    peer.join();
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(result_code(), kifu_resign);
    const auto host = transports.host_name();
    const std::vector<std::string> expected = {
        "$PROTOCOL:BRISEL,V1\n",
        "$TEAI:0\n",
        codec::to_cp932("$NAME:太郎@") + net_host_name_text(host.value_or(""), host.has_value()),
        "+7776FU\n",
        "+2726FU\n",
        "+2726FU\n"};
    EXPECT_EQ(peer.received, expected);
}

TEST_F(RemoteLink, ListeningSideAgainstAScriptedCallerThatHangsUp) {
    player_type = {3, 0};
    net_port = free_port();
    ScriptedPeer peer;
    peer.connect_then(net_port, [](ScriptedPeer& p) {
        p.send("$PROTOCOL:BRISEL,V1\n\0"s);
        p.read();
        p.send("$TEAI:0\n\0"s);
        p.read();  // OK
        p.send("$NAME:caller@box\0"s);
        p.read();  // the listener's name
        // A chat line and the first move in one piece.
        p.send("*(Net)hi\n\0+7776FU\n\0"s);
        p.read();  // -3334FU
        p.hang_up();
    });
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    EXPECT_EQ(player_names[1], "Net:caller@box");
    EXPECT_EQ(ply_board[0][76], sente | kind_pawn);
    move(33, 34);
    peer.join();
    EXPECT_TRUE(said("TCP/IPからの受信エラーです。対局を中止します。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(result_code(), kifu_interrupt);
    ASSERT_GE(peer.received.size(), 4u);
    EXPECT_EQ(peer.received[0], "$PROTOCOL:BRISEL,V1\n");
    EXPECT_EQ(peer.received[1], "OK\n");
    EXPECT_EQ(peer.received[2].rfind(codec::to_cp932("$NAME:花子@"), 0), 0u);
    EXPECT_EQ(peer.received[3], "-3334FU\n");
    ASSERT_NE(kifu_comment_at(0), nullptr);
    EXPECT_EQ(*kifu_comment_at(0), "(Net)hi\n");
}

TEST_F(RemoteLink, StoppingTheListenerEndsTheStartCleanly) {
    player_type = {3, 0};
    net_port = free_port();
    stop_after_idle(std::chrono::milliseconds(300));
    continue_game();
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(busy_state, busy_kind::idle);
    EXPECT_EQ(backend.last_status(), "対局を中止します。");
    // The port is free again: a second listener can take it.
    EXPECT_NE(transports.listen(net_port), nullptr);
}

// Copies of one message, each with its NUL.
std::string repeated(const std::string& message, int times) {
    std::string bytes;
    for (int i = 0; i < times; ++i) bytes += message + '\0';
    return bytes;
}

TEST_F(RemoteLink, AFloodOfResendRequestsIsAnsweredOncePerMove) {
    player_type = {0, 3};
    ScriptedPeer peer;
    net_port = peer.listen_then([](ScriptedPeer& p) {
        answer_handshake(p);
        p.read();  // +7776FU
        // Thousands of resend requests and the answer, without reading in between.
        p.send(repeated("EE", 20000) + "-3334FU\n\0"s);
        for (std::string m = p.read(); !m.empty() && m != "+2726FU\n"; m = p.read()) {
        }
        p.send(repeated("EE", 20000) + "%TORYO\n\0"s);
        while (!p.read().empty()) {
        }
    });
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    move(77, 76);
    EXPECT_EQ(ply_board[0][34], kind_pawn);
    move(27, 26);
    peer.join();
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(result_code(), kifu_resign);
    const std::vector<std::string> moves(peer.received.begin() + 3, peer.received.end());
    EXPECT_EQ(moves,
              (std::vector<std::string>{"+7776FU\n", "+7776FU\n", "+2726FU\n", "+2726FU\n"}));
}

// Counts the pumps that come while a burst of chat lines is only partly read, and gives the
// stop command at the hundredth: the window is served while the burst is read.
struct BurstWatch {
    std::size_t burst_bytes = 0;
    int pumps_inside = 0;
    static void on_pump(void* arg) {
        auto& w = *static_cast<BurstWatch*>(arg);
        stop_after_deadline(nullptr);
        const std::string* comment = kifu_comment_at(1);
        if (!comment || comment->empty() || comment->size() >= w.burst_bytes) return;
        if (++w.pumps_inside == 100) user_abort = 1;
    }
};

TEST_F(RemoteLink, TheWindowIsServedAndTheStopHeardWhileABurstIsRead) {
    player_type = {0, 3};
    constexpr int burst = 5000;
    ScriptedPeer peer;
    net_port = peer.listen_then([](ScriptedPeer& p) {
        answer_handshake(p);
        p.read();  // +7776FU
        p.send(repeated("*x\n", burst) + "-3334FU\n\0"s);
        while (!p.read().empty()) {
        }
    });
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    BurstWatch watch{burst * 2};
    backend.set_pump_hook(BurstWatch::on_pump, &watch);
    move(77, 76);
    peer.join();
    EXPECT_EQ(watch.pumps_inside, 100);
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(result_code(), kifu_interrupt);
    EXPECT_EQ(ply_board[0][34], 0);  // the move behind the burst was never taken
    ASSERT_NE(kifu_comment_at(1), nullptr);
    EXPECT_LT(kifu_comment_at(1)->size(), watch.burst_bytes);
}

// A pseudo-terminal pair: the program opens one end as its port, the test the other.
class PtyPair {
  public:
    explicit PtyPair(const std::string& dir) : a_(dir + "a"), b_(dir + "b") {
        // Spawned, not forked: this process runs threads, and a forked copy of it may only
        // exec; the arguments are made before the child starts.
        std::string program = "socat";
        std::string left = "pty,raw,echo=0,link=" + a_;
        std::string right = "pty,raw,echo=0,link=" + b_;
        char* argv[] = {program.data(), left.data(), right.data(), nullptr};
        if (::posix_spawnp(&pid_, "socat", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
        for (int i = 0; i < 200 && !(files::exists(a_) && files::exists(b_)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~PtyPair() {
        if (fd_ >= 0) ::close(fd_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return files::exists(a_) && files::exists(b_); }
    const std::string& program_end() const { return a_; }
    // The test's end, raw, reads time out after 10 s.
    bool open_test_end() {
        fd_ = ::open(b_.c_str(), O_RDWR | O_NOCTTY);
        if (fd_ < 0) return false;
        termios t{};
        ::tcgetattr(fd_, &t);
        ::cfmakeraw(&t);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 100;
        ::tcsetattr(fd_, TCSANOW, &t);
        return true;
    }
    std::string read_line() {
        std::string line;
        char c;
        while (::read(fd_, &c, 1) == 1) {
            line += c;
            if (c == '\n') break;
        }
        return line;
    }
    void write(const std::string& bytes) {
        [[maybe_unused]] auto n = ::write(fd_, bytes.data(), bytes.size());
    }

  private:
    std::string a_, b_;
    pid_t pid_ = -1;
    int fd_ = -1;
};

class SerialPty : public RemoteLink {
  protected:
    void SetUp() override {
        RemoteLink::SetUp();
        dir = make_temp_dir();
        player_type = {0, 2};
        serial_settings.port = 2;
    }
    void TearDown() override {
        platform::serial_device_paths[2] = "/dev/ttyS2";
        RemoteLink::TearDown();
    }
    std::string dir;
};

TEST_F(SerialPty, ProtocolZeroLinesOverAPseudoTerminal) {
    PtyPair pty(dir);
    ASSERT_TRUE(pty.ready()) << "socat made no pseudo terminals";
    ASSERT_TRUE(pty.open_test_end());
    platform::serial_device_paths[2] = pty.program_end();
    serial_settings.protocol = 0;
    std::vector<std::string> lines;
    std::thread peer([&] {
        lines.push_back(pty.read_line());
        pty.write("3433 x\r\n");
        lines.push_back(pty.read_line());
        pty.write("76\x82\x60\r\n");  // a byte of a two-byte character
    });
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    move(77, 76);
    EXPECT_EQ(ply_board[0][34], kind_pawn);
    move(27, 26);
    peer.join();
    EXPECT_EQ(lines, (std::vector<std::string>{"7677 [\r\n", "2627 Q\r\n"}));
    EXPECT_TRUE(said("通信回線からの受信エラーです。対局を中止します。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
}

TEST_F(SerialPty, ProtocolTwoAndPortsThatCannotBeSet) {
    PtyPair pty(dir);
    ASSERT_TRUE(pty.ready()) << "socat made no pseudo terminals";
    ASSERT_TRUE(pty.open_test_end());
    platform::serial_device_paths[2] = pty.program_end();
    serial_settings.protocol = 2;
    std::vector<std::string> lines;
    std::thread peer([&] {
        lines.push_back(pty.read_line());
        pty.write("-3334FU\n");
        lines.push_back(pty.read_line());
        pty.write(std::string(60, '7'));
    });
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    move(77, 76);
    move(27, 26);
    peer.join();
    EXPECT_EQ(lines, (std::vector<std::string>{"+7776FU\n", "+2726FU\n"}));
    EXPECT_TRUE(said("通信回線からの受信エラーです。対局を中止します。"));

    // One and a half stop bits are not offered by this system's serial driver.
    backend.clear();
    app_mode = shell_mode::normal;
    serial_settings.stop_bits = 1;
    continue_game();
    EXPECT_TRUE(said("通信回線がオープンできません。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(busy_state, busy_kind::idle);
}

// The person's move that cannot be written to the line is not kept: the peer never had it.
TEST_F(SerialPty, AMoveThatCannotBeWrittenEndsTheGameWithoutIt) {
    PtyPair pty(dir);
    ASSERT_TRUE(pty.ready()) << "socat made no pseudo terminals";
    ASSERT_TRUE(pty.open_test_end());
    platform::serial_device_paths[2] = pty.program_end();
    serial_settings.protocol = 2;
    const int program_end = ::open(pty.program_end().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(program_end, 0);
    std::string first;
    std::thread peer([&] {
        first = pty.read_line();
        pty.write("-3334FU\n");
    });
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    move(77, 76);
    peer.join();
    EXPECT_EQ(first, "+7776FU\n");
    ASSERT_EQ(ply_board[0][34], kind_pawn);
    // The line stops taking the program's output, as when the peer's side is gone.
    ::tcflow(program_end, TCOOFF);
    move(27, 26);
    ::tcflow(program_end, TCOON);
    ::close(program_end);
    EXPECT_TRUE(said("通信回線への送信エラーです。対局を中止します。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(kifu_length_moves(), 2);
    EXPECT_EQ(result_code(), kifu_interrupt);
    EXPECT_EQ(ply_board[0][27], sente | kind_pawn);
    EXPECT_EQ(ply_board[0][26], 0);
}

// Counts the pumps after the test's end stopped the program's output.
std::atomic<bool> output_stopped{false};
std::atomic<int> pumps_while_stopped{0};
void count_stopped_pumps(void*) {
    stop_after_deadline(nullptr);
    if (output_stopped) ++pumps_while_stopped;
}

TEST_F(SerialPty, ResendRequestsOncePerMoveAndAWriteThatHangsEndsTheGame) {
    PtyPair pty(dir);
    ASSERT_TRUE(pty.ready()) << "socat made no pseudo terminals";
    ASSERT_TRUE(pty.open_test_end());
    platform::serial_device_paths[2] = pty.program_end();
    serial_settings.protocol = 2;
    output_stopped = false;
    pumps_while_stopped = 0;
    backend.set_pump_hook(count_stopped_pumps, nullptr);
    // The test holds the program's end too, to stop its output later.
    const int program_end = ::open(pty.program_end().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(program_end, 0);
    std::vector<std::string> lines;
    std::thread peer([&] {
        lines.push_back(pty.read_line());
        std::string flood;
        for (int i = 0; i < 2000; ++i) flood += "EE\n";
        pty.write(flood + "-3334FU\n");
        // Everything the program writes up to its next move.
        for (std::string line = pty.read_line(); !line.empty(); line = pty.read_line()) {
            lines.push_back(line);
            if (line == "+2726FU\n") break;
        }
        // The program's output stops, as when the peer reads nothing, and it is asked again.
        ::tcflow(program_end, TCOOFF);
        output_stopped = true;
        pty.write("EE\n");
    });
    continue_game();
    ASSERT_EQ(app_mode, shell_mode::game);
    move(77, 76);
    EXPECT_EQ(ply_board[0][34], kind_pawn);
    move(27, 26);
    peer.join();
    ::tcflow(program_end, TCOON);
    ::close(program_end);
    EXPECT_EQ(lines, (std::vector<std::string>{"+7776FU\n", "+7776FU\n", "+2726FU\n"}));
    EXPECT_TRUE(said("通信回線からの受信エラーです。対局を中止します。"));
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_EQ(result_code(), kifu_interrupt);
    // The write that waited for the stopped line kept the window served.
    EXPECT_GE(pumps_while_stopped, 20);
}

}  // namespace
}  // namespace quendo::test
