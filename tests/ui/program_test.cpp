// The program itself in its test mode: two copies at once, and what the profile holds
// after they end.
#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/child_process.h"
#include "support/paths.h"

namespace quendo::test {
namespace {

// Each test launches the built program as a child process in a fresh temporary home, then checks
// the key and value lines it dumps and the files it leaves there. One helper covers a whole life,
// from launch to clean exit, and hands back the parsed dump; the lower one returns a child still
// running, so that a second copy can overlap it. Launches within one test share that home, so what
// one writes at exit is there for the next.
class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        home = make_temp_dir();
        for (const char* sub : {"config", "runtime", "home"}) files::make_directories(home + sub);
        // Qt expects the XDG runtime directory to be private to its owner (mode 0700) and warns
        // about other permissions.
        QFile::setPermissions(QString::fromStdString(home + "runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The program in its test mode with a home of its own.
    ChildProcess start(const std::vector<std::string>& args) {
        std::vector<std::string> command{QUENDO_APP_PATH, "--headless-test", "--dump-state"};
        command.insert(command.end(), args.begin(), args.end());
        return ChildProcess(
            command, {"XDG_CONFIG_HOME=" + home + "config", "XDG_RUNTIME_DIR=" + home + "runtime",
                      "HOME=" + home + "home"});
    }
    // The dump's lines as key -> value.
    static std::map<std::string, std::string> parse(const std::string& text) {
        const QByteArray out = QByteArray::fromStdString(text);
        std::map<std::string, std::string> m;
        for (const QByteArray& line : out.split('\n')) {
            int colon = line.indexOf(": ");
            // Splits at the first ": ", so a value may hold more of them; a line without one, or
            // starting with one, is dropped. A repeated key gathers its values: "a: 1" and "a: 2"
            // give "1|2". The count sees the map before operator[] adds the key, because C++17
            // evaluates the right side of += first.
            if (colon > 0)
                m[line.left(colon).toStdString()] +=
                    (m.count(line.left(colon).toStdString()) ? "|" : "") +
                    line.mid(colon + 2).toStdString();
        }
        return m;
    }
    std::map<std::string, std::string> run(const std::vector<std::string>& args) {
        ChildProcess p = start(args);
        // EXPECT, not ASSERT: gtest's fatal checks need a function returning void, and this one
        // returns the map.
        EXPECT_TRUE(p.wait(60000));
        EXPECT_EQ(p.status(), 0) << p.err();
        return parse(p.out());
    }
    std::string profile() {
        std::string text;
        files::read_all(home + "config/VELMORA/Quendo7/Quendo7.ini", text);
        return text;
    }
    std::string home;
};

TEST_F(Program, SecondCopyGetsInstanceTwoAndStoresThePlaceWithoutItsShift) {
    const std::string go_on = home + "second-done";
    ChildProcess first = start({"--hold-file", go_on});
    ASSERT_TRUE(first.started());
    // The first copy must have its number before the second starts, or the two could come out
    // swapped.
    ASSERT_TRUE(first.wait_for_output("main_window:", 30000)) << first.err();
    auto one = parse(first.out());
    ASSERT_EQ(one["instance"], "1");

    auto two = run({});
    EXPECT_EQ(two["instance"], "2");
    EXPECT_EQ(two["app_mode"], "4");
    EXPECT_EQ(two["title"], "Quendo");
    int l1, t1, r1, b1, l2, t2, r2, b2;
    ASSERT_EQ(std::sscanf(one["main_window"].c_str(), "%d %d %d %d", &l1, &t1, &r1, &b1), 4);
    ASSERT_EQ(std::sscanf(two["main_window"].c_str(), "%d %d %d %d", &l2, &t2, &r2, &b2), 4);
    // A first window at 5 20 635 466 puts the second's left edge at 25 and its top at 40, with the
    // width still 630.
    EXPECT_EQ(l2, l1 + 20);
    EXPECT_EQ(t2, t1 + 20);
    EXPECT_EQ(r2 - l2, r1 - l1);

    // Creating the file lets the held copy go on to its exit, so this comes only after the second
    // copy has ended.
    ASSERT_TRUE(files::write_atomic(go_on, ""));
    ASSERT_TRUE(first.wait(60000));
    EXPECT_EQ(first.status(), 0);
    char expected[64];
    // Edges are padded to four digits: 5 20 635 466 is looked for as "Rect=0005 0020 0635 0466".
    std::snprintf(expected, sizeof expected, "Rect=%04d %04d %04d %04d", l1, t1, r1, b1);
    EXPECT_NE(profile().find(expected), std::string::npos) << profile();

    // Both numbers are free again.
    EXPECT_EQ(run({})["instance"], "1");
}

TEST_F(Program, FoldersAndTheMissingNamedEnvironmentFile) {
    auto state = run({"/Efoo", "/cd"});
    EXPECT_EQ(state["settings_folder"], home + "config/VELMORA/Quendo7/");
    EXPECT_EQ(state["record_folder"], home + "home/Documents/Quendo/");
    EXPECT_TRUE(files::is_directory(home + "home/Documents/Quendo/"));
    // In CD mode the file is not even looked for.
    EXPECT_EQ(state.count("message"), 0u);
    // Relies on the CD mode run above having left no foo.env behind.
    state = run({"/Efoo"});
    EXPECT_EQ(state["message"],
              "環境ファイル(" + home +
                  "config/VELMORA/Quendo7/foo.env)が存在しませんので、標準設定で起動します。");
    EXPECT_EQ(state["title"], "Quendo 設定：foo");
    EXPECT_EQ(state["settings_loaded"], "0");
    // Written at exit, read at the next start.
    EXPECT_TRUE(files::exists(home + "config/VELMORA/Quendo7/foo.env"));
    state = run({"/Efoo"});
    EXPECT_EQ(state["settings_loaded"], "1");
    // count() tells a missing key from an empty value; operator[] would insert the key.
    EXPECT_EQ(state.count("message"), 0u);
}

TEST_F(Program, CommandLineReachesTheStartUp) {
    auto state = run({"/home/pat/a.kif", "+25"});
    EXPECT_EQ(state["command_line"], "file=/home/pat/a.kif goto=25 do=open,goto action");
    // A file on the command line: no splash, no opening screen.
    EXPECT_EQ(state.count("dialog"), 0u);
    state = run({});
    EXPECT_EQ(state["dialog"], "splash|Quendo");
}

}  // namespace
}  // namespace quendo::test
