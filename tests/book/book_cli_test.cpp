// quendo-cli book from the outside: a book made, grown from records, counted, dumped,
// searched, asked for the engine's move and drawn as a tree.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/codec.h"
#include "platform/files.h"
#include "support/paths.h"

namespace quendo::test {
namespace {

TEST(BookCli, NewAddCountDumpFindChooseTree) {
    const std::string dir = make_temp_dir();
    const std::string book = dir + "平手.QJ2";
    ASSERT_EQ(run_cli({"book", "new", "0", book}).status, 0);
    CliResult r = run_cli({"book", "count", book});
    EXPECT_EQ(r.out, "0\n");
    const std::string game = data_dir() + "record/game.kif";
    r = run_cli(
        {"book", "add-records", book, "--moves", "4", game, data_dir() + "record/game.csa"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "7\n") << "the two games share their first move";
    r = run_cli({"book", "dump", book});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "teai 0 nodes 8");
    EXPECT_NE(r.out.find("\n0: 0=77-76>1/0 class 0 eval 0 flags 0\n"), std::string::npos) << r.out;
    r = run_cli({"book", "find", book, "--moves", "+7776FU,-8384FU"});
    EXPECT_EQ(r.out, "node 2 depth 2\n") << r.err;
    r = run_cli({"book", "find", book, "--moves", "+2726FU"});
    EXPECT_EQ(r.out, "not found\n");
    r = run_cli({"book", "choose", book, "--moves", "+7776FU", "--choice", "1"});
    EXPECT_EQ(r.out, "-8384FU eval 0\n") << r.err;
    r = run_cli({"book", "choose", book, "--choice", "0"});
    EXPECT_EQ(r.out, "none 1\n");
    r = run_cli({"book", "tree", book, "--depth", "2", "--width", "8"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\r\n▲76歩--△84歩\r\n"), std::string::npos) << r.out;
    r = run_cli({"book", "save", book, dir + "copy.QJ2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(files::exists(dir + "copy.CMT"));
    EXPECT_EQ(run_cli({"book", "count", dir + "copy.QJ2"}).out, "7\n");
}

// A comment-file name planted as a link in a shared folder: "book new" there copies nothing
// and writes nothing through it, and fails with the reason.
TEST(BookCli, NewRefusesACommentLinkPlantedInASharedFolder) {
    namespace fs = std::filesystem;
    const std::string dir = make_temp_dir();
    ASSERT_TRUE(files::write_atomic(dir + "secret", "victim's secret"));
    fs::permissions(dir + "secret", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(files::make_directories(dir + "shared"));
    fs::permissions(dir + "shared", fs::perms::all | fs::perms::sticky_bit);
    fs::create_symlink(dir + "secret", dir + "shared/X.CMT");
    const CliResult r = run_cli({"book", "new", "0", dir + "shared/X.QJ2"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("シンボリックリンク"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir + "shared/X.CMT.bak"));
    EXPECT_FALSE(fs::exists(dir + "shared/X.QJ2"));
    std::string secret;
    ASSERT_TRUE(files::read_all(dir + "secret", secret));
    EXPECT_EQ(secret, "victim's secret");
}

// A "bak" folder another user made open to all in a shared folder takes no backup: the second
// "book new" there keeps the old comment file beside it, and the folder stays empty.
TEST(BookCli, NewKeepsNoBackupInAnotherUsersBakFolder) {
    namespace fs = std::filesystem;
    const std::string shared = make_temp_dir();
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(run_cli({"book", "new", "0", shared + "X.QJ2"}).status, 0);
    ASSERT_EQ(::chmod((shared + "X.CMT").c_str(), 0600), 0);
    ASSERT_TRUE(files::make_directories(shared + "bak"));
    ASSERT_EQ(::chmod((shared + "bak").c_str(), 0777), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((shared + "bak").c_str(), 65534, 65534), 0);
    }
    const CliResult r = run_cli({"book", "new", "0", shared + "X.QJ2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_empty(shared + "bak"));
    EXPECT_TRUE(fs::is_regular_file(shared + "X.CMT.bak"));
}

TEST(BookCli, RefusesBadArguments) {
    const std::string dir = make_temp_dir();
    EXPECT_NE(run_cli({"book", "new", "10", dir + "x.QJ2"}).status, 0);
    EXPECT_NE(run_cli({"book", "count", dir + "missing.QJ2"}).status, 0);
    EXPECT_NE(run_cli({"book", "frobnicate"}).status, 0);
    ASSERT_EQ(run_cli({"book", "new", "2", dir + "kaku.QJ2"}).status, 0);
    EXPECT_NE(run_cli({"book", "find", dir + "kaku.QJ2", "--teai", "0"}).status, 0)
        << "the position's handicap must be the book's";
}

// A book built from a source: the node count on success; on a fault the line and what is
// wrong, in the program's words, and no file at all.
TEST(BookCli, BuildReportsEachFaultWithItsLineAndWritesNothing) {
    const std::string dir = make_temp_dir();
    const std::string good = dir + "good.txt", bad = dir + "bad.txt";
    ASSERT_TRUE(files::write_atomic(good, "# 平手\n+7776FU [角道] -3334FU\n+2726FU\n"));
    CliResult r = run_cli({"book", "build", "0", good, dir + "good.QJ2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3\n");
    EXPECT_TRUE(files::exists(dir + "good.CMT"));

    ASSERT_TRUE(files::write_atomic(bad, "+7776FU -3334FU\n+7776FU -3334FU +7775FU\n"));
    r = run_cli({"book", "build", "0", bad, dir + "bad.QJ2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, bad + ":2行目: 3手目「+7775FU」は指せない手です。\n");
    EXPECT_FALSE(files::exists(dir + "bad.QJ2"));
    // A 好手 that gives material away: the rook handicap's silver to 1五 before the edge
    // pawn, which the bishop on 3三 takes.
    ASSERT_TRUE(files::write_atomic(bad,
                                    "# 飛車落ち\n"
                                    "-3334FU +7776FU -4344FU +2726FU -2233KA +2625FU -3142GI "
                                    "+3938GI -4243GI +3827GI -5354FU +2726GI -6152KI "
                                    "+2615GI\n"));
    r = run_cli({"book", "build", "3", bad, dir + "bad.QJ2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              bad + ":2行目: 14手目「+2615GI」で駒を損します（-3315KA で銀を失う、損 18）。\n");
    EXPECT_FALSE(files::exists(dir + "bad.QJ2"));
    // A 好手 that the engine's short search scores far below its own choice: in 八枚落ち the
    // lower hand's ▲2六歩 where ▲6六角 and ▲9三角成 win a horse. Without the search the same
    // source builds.
    ASSERT_TRUE(files::write_atomic(bad, "-5152OU +7776FU -4132KI +2726FU\n"));
    r = run_cli({"book", "build", "8", bad, dir + "bad.QJ2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(bad + ":1行目: 4手目「+2726FU」は探索の手より劣ります（+2726FU -", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("、探索の手 +8866KA -"), std::string::npos) << r.err;
    EXPECT_FALSE(files::exists(dir + "bad.QJ2"));
    EXPECT_EQ(run_cli({"book", "build", "8", bad, dir + "bad.QJ2", "--no-engine-check"}).status, 0);
    EXPECT_NE(run_cli({"book", "build", "10", good, dir + "x.QJ2"}).status, 0);
    EXPECT_NE(run_cli({"book", "build", "0", dir + "missing.txt", dir + "x.QJ2"}).status, 0);
}

// The engine's think from the command line asks a book as a game does: in the rook handicap's
// 棒銀 the silver goes to 1五 only once the edge pawn stands on 1六, and that move comes from
// the book; a book of another handicap is refused, and without --book there is no book line.
TEST(BookCli, EngineThinkPlaysFromTheGivenBook) {
    const std::string book = source_dir() + "resources/定跡/飛車落ち.QJ2";
    const std::string line =
        "-3334FU,+7776FU,-4344FU,+2726FU,-2233KA,+2625FU,-3142GI,+3938GI,-4243GI,+3827GI,"
        "-5354FU,+1716FU,-6152KI,+2726GI,-5162OU";
    CliResult r = run_cli(
        {"engine", "think", "--teai", "3", "--book", book, "--moves", line, "--deterministic"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("move +2615GI\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nbook yes\n"), std::string::npos) << r.out;
    r = run_cli({"engine", "think", "--teai", "0", "--book", book, "--deterministic"});
    EXPECT_NE(r.status, 0) << "the book's handicap must be the position's";
    r = run_cli({"engine", "think", "--teai", "3", "--book", source_dir() + "missing.QJ2"});
    EXPECT_NE(r.status, 0);
    // The line the book used to hold, with the silver out before the edge pawn, is gone.
    r = run_cli({"book", "choose", book, "--teai", "3", "--choice", "1", "--moves",
                 "-3334FU,+7776FU,-4344FU,+2726FU,-2233KA,+2625FU,-3142GI,+3938GI,-4243GI,"
                 "+3827GI,-5354FU,+2726GI,-6152KI"});
    EXPECT_EQ(r.out, "none 1\n") << r.err;
}

// engine match --book on every handicap: each game opens from that handicap's shipped book
// and stays in it for its first six plies (every move the book offers passes the material
// check: ShippedBooksTest.EveryMoveTheEngineMayPlayPassesTheMaterialCheck).
TEST(BookCli, MatchOnEveryHandicapOpensFromItsBook) {
    for (int code = 0; code < 10; ++code) {
        SCOPED_TRACE(code);
        const CliResult r =
            run_cli({"engine", "match", "--games", "2", "--levels", "0,0", "--seed", "3", "--book",
                     "--teai", std::to_string(code), "--max-plies", "6", "--deterministic"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), 3u) << r.out;
        for (int game = 0; game < 2; ++game) {
            const std::string& l = lines[static_cast<std::size_t>(game)];
            EXPECT_NE(l.find(" teai " + std::to_string(code) + " "), std::string::npos) << l;
            EXPECT_NE(l.find(" plies 6 end move-cap winner draw book 6"), std::string::npos) << l;
        }
    }
}

// A seeded match with the shipped books: every game stays in the book for its first twelve
// plies, and the book's random choice opens the two even games differently.
TEST(BookCli, MatchGamesOpenAlongTheShippedBooks) {
    const std::string dir = make_temp_dir();
    const CliResult r =
        run_cli({"engine", "match", "--games", "4", "--levels", "0,0", "--seed", "7", "--book",
                 "--max-plies", "12", "--deterministic", "--out", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 5u) << r.out;
    for (int game = 0; game < 4; ++game)
        EXPECT_NE(lines[static_cast<std::size_t>(game)].find(
                      " plies 12 end move-cap winner draw book 12 "),
                  std::string::npos)
            << lines[static_cast<std::size_t>(game)];
    std::string first, second;
    ASSERT_TRUE(files::read_all(dir + "game-001.kif", first));
    ASSERT_TRUE(files::read_all(dir + "game-002.kif", second));
    // The move lines: the headers differ anyway (the players change colours).
    const auto moves = [](const std::string& kif) {
        const std::string text = codec::from_cp932(kif);
        const std::size_t start = text.find("手数");
        return start == std::string::npos ? std::string() : text.substr(start);
    };
    EXPECT_NE(moves(first), moves(second));
}

}  // namespace
}  // namespace quendo::test
