// Two copies of the program in their test mode play a whole game against each other over
// 127.0.0.1: one listens (its remote opponent moves first), the other calls. Each plays its
// person's moves from a list; both autosave files must then hold the same moves and result.
#include <unistd.h>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "platform/codec.h"
#include "platform/files.h"
#include "support/child_process.h"
#include "support/paths.h"

namespace quendo::test {
namespace {

// A home of its own for one copy, with a settings file naming the players.
std::string make_home(int sente_type, int gote_type) {
    const std::string home = make_temp_dir();
    for (const char* sub : {"config/VELMORA/Quendo7", "runtime", "home"})
        files::make_directories(home + sub);
    QFile::setPermissions(QString::fromStdString(home + "runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    std::string env;
    files::read_all(data_dir() + "settings/default.env", env);
    std::istringstream in(codec::from_cp932(env));
    std::string out, line;
    const std::pair<std::string, std::string> changes[] = {
        {"先手 ", std::to_string(sente_type)},
        {"後手 ", std::to_string(gote_type)},
        {"対局棋譜自動保存", "1"},
        {"対局終了棋譜保存", "0"},
        {"オープニング ", "0"},
        // Silent: each spoken move would hold the game for its clip's length.
        {"音声オフ ", "1"},
    };
    while (std::getline(in, line)) {
        for (const auto& [key, value] : changes) {
            if (line.rfind(key, 0) == 0) {
                const std::size_t colon = line.find(':');
                line = line.substr(0, colon + 1) + " " + value;
            }
        }
        out += line + "\n";
    }
    files::write_atomic(home + "config/VELMORA/Quendo7/QUENDO7D.env", codec::to_cp932(out));
    return home;
}

// Whether a socket listens on the port (read from the kernel's table, without connecting,
// since a probe would be taken for the peer).
bool listening_on(int port) {
    std::string table;
    if (!files::read_all("/proc/net/tcp", table)) return false;
    char local[40];
    std::snprintf(local, sizeof local, ":%04X 00000000:0000 0A", port);
    return table.find(local) != std::string::npos;
}

ChildProcess start_copy(const std::string& home, const std::string& peer,
                        const std::string& moves) {
    return ChildProcess(
        {QUENDO_APP_PATH, "--headless-test", "--test-game", peer, moves},
        {"XDG_CONFIG_HOME=" + home + "config", "XDG_RUNTIME_DIR=" + home + "runtime",
         "HOME=" + home + "home", "QT_QPA_PLATFORM=offscreen"});
}

// The move lines of a KIF record: number and move, without the times.
std::vector<std::string> moves_of(const std::string& path) {
    std::string bytes;
    if (!files::read_all(path, bytes)) return {};
    std::istringstream in(codec::from_cp932(bytes));
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int number = 0;
        std::string move;
        if (line.empty() || line[0] != ' ' || !(fields >> number >> move)) continue;
        out.push_back(std::to_string(number) + " " + move);
    }
    return out;
}

// A copy ended by itself with status 0 and printed no sanitizer report: a copy that crashed
// or reported an error after its autosave leaves the same record as one that ended well.
testing::AssertionResult ended_cleanly(const ChildProcess& copy, const char* which) {
    const std::string err = copy.err();
    if (copy.status() != 0)
        return testing::AssertionFailure()
               << which << " ended with status " << copy.status() << ":\n"
               << err;
    if (err.find("Sanitizer:") != std::string::npos ||
        err.find("runtime error:") != std::string::npos)
        return testing::AssertionFailure() << which << " printed a sanitizer report:\n" << err;
    return testing::AssertionSuccess();
}

TEST(TwoCopies, PlayAGameOverLoopbackToItsEnd) {
    const std::string caller = make_home(0, 3);    // a person as sente calls the listener
    const std::string listener = make_home(3, 0);  // a person as gote waits for the call
    const std::string peer = "127.0.0.1:" + std::to_string(free_port());
    ChildProcess waiting = start_copy(listener, peer, "3334,8384");
    ASSERT_TRUE(waiting.started());
    const int port = std::stoi(peer.substr(peer.find(':') + 1));
    for (int i = 0; i < 500 && !listening_on(port); ++i) QThread::msleep(20);
    ChildProcess calling = start_copy(caller, peer, "7776,2726,resign");
    ASSERT_TRUE(calling.started());
    const bool both = calling.wait(60000) && waiting.wait(60000);
    calling.kill();
    waiting.kill();
    ASSERT_TRUE(both) << calling.err() << waiting.err();
    EXPECT_TRUE(ended_cleanly(calling, "the calling copy"));
    EXPECT_TRUE(ended_cleanly(waiting, "the waiting copy"));
    const auto sente_moves = moves_of(caller + "config/VELMORA/Quendo7/autosave.kif");
    const auto gote_moves = moves_of(listener + "config/VELMORA/Quendo7/autosave.kif");
    const std::vector<std::string> expected = {"1 ７六歩(77)", "2 ３四歩(33)", "3 ２六歩(27)",
                                               "4 ８四歩(83)", "5 投了"};
    EXPECT_EQ(sente_moves, expected);
    EXPECT_EQ(gote_moves, expected);
}

}  // namespace
}  // namespace quendo::test
