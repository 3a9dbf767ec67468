// The mate command's answer for every result of the solver, as a table: which box, which
// text, and whether the status bar, the beep or a voice go with it.
#include <gtest/gtest.h>

#include "tsume/mate_messages.h"

namespace quendo {
namespace {

using Box = MateMessage::Box;

// Rows fill this aggregate by position, and status and beep are neighbouring bools: swapping them
// still compiles, so keep the member order and the rows in step.
struct Case {
    const char* name;
    MateOutcome in;
    Box box;
    // Compared as a whole, including any line break inside the text.
    const char* text;
    bool status;
    bool beep;
    // Empty where no voice goes with the message.
    const char* voice;
};

// The defaults describe sente mating the opponent's king in an even game, so a row passes only
// what differs.
MateOutcome outcome(int result, bool own = true, bool sente = true, bool handicap = false) {
    MateOutcome o;
    o.result = result;
    o.for_side_to_move = own;
    o.sente_to_move = sente;
    o.handicap = handicap;
    // The two times differ so that the text reveals which one was used: 75 gives 1:15, 130 gives
    // 2:10. Only the row for a mate missed through lack of memory expects the latter.
    o.seconds = 75;
    o.wall_seconds = 130;
    o.first_move = "▲１二金打";
    return o;
}

TEST(MateMessages, EveryResultAsTable) {
    // Result 3 after 4 moves already played gives "3手（計7手）", since 4 + 3 = 7. The total needs
    // has_author as well, so the copy without it expects the plain "3手".
    MateOutcome later = outcome(3);
    later.cur_move_no = 4;
    later.has_author = true;
    MateOutcome later_no_author = later;
    later_no_author.has_author = false;
    // For -2 and -3 the second argument of outcome picks whose king is meant; for -2 the side and
    // the handicap then pick its name, 先手/後手 or 下手/上手. Results 0 and -6 share one text, while -8
    // adds the time.
    const Case cases[] = {
        {"no king, sente attacks", outcome(-2), Box::error, "相手玉（後手玉）がありません。", false,
         false, ""},
        {"no king, sente attacks, handicap", outcome(-2, true, true, true), Box::error,
         "相手玉（上手玉）がありません。", false, false, ""},
        {"no king, gote attacks", outcome(-2, true, false), Box::error,
         "相手玉（先手玉）がありません。\n後手玉を詰ます場合は、先手番にして下さい。", false, false,
         ""},
        {"no king, gote attacks, handicap", outcome(-2, true, false, true), Box::error,
         "相手玉（下手玉）がありません。", false, false, ""},
        {"own king missing, sente", outcome(-2, false, true), Box::error, "先手玉がありません。",
         false, false, ""},
        {"own king missing, gote, handicap", outcome(-2, false, false, true), Box::error,
         "上手玉がありません。", false, false, ""},
        {"defender in check", outcome(-3), Box::error, "相手玉が王手です。", false, false, ""},
        {"own king: in check", outcome(-3, false), Box::error, "王手です。", false, false, ""},
        {"memory", outcome(-4), Box::error, "メモリが足りません。", false, false, ""},
        {"no search thread", outcome(-9), Box::error, "探索用のスレッドを作成できませんでした。",
         false, false, ""},
        {"stopped", outcome(-1), Box::none, "中断されました。", true, true, ""},
        {"no line", outcome(-7), Box::error, "解が得られませんでした。", false, false, ""},
        {"no mate within limits", outcome(0), Box::info, "詰みませんでした。", false, false,
         "fuzumi"},
        {"time limit", outcome(-6), Box::info, "詰みませんでした。", false, false, "fuzumi"},
        {"memory short of a mate", outcome(-5), Box::warning, "メモリ不足で詰みませんでした。2:10",
         false, false, ""},
        {"proven no mate", outcome(-8), Box::info, "不詰です。1:15", false, false, "fuzumi"},
        {"mate for the side to move", outcome(3), Box::info, "3手で詰みました(▲１二金打、1:15)。",
         true, false, "tumi"},
        {"mate of a problem played on", later, Box::info,
         "3手（計7手）で詰みました(▲１二金打、1:15)。", true, false, "tumi"},
        {"a game played on has no total", later_no_author, Box::info,
         "3手で詰みました(▲１二金打、1:15)。", true, false, "tumi"},
        {"mate of one's own king", outcome(5, false), Box::info, "5手で詰みます(▲１二金打、1:15)。",
         true, false, "tumi"},
    };
    for (const Case& c : cases) {
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
        // name tells which row failed.
        const MateMessage m = mate_result_message(c.in);
        EXPECT_EQ(m.box, c.box) << c.name;
        EXPECT_EQ(m.text, c.text) << c.name;
        EXPECT_EQ(m.status, c.status) << c.name;
        EXPECT_EQ(m.beep, c.beep) << c.name;
        EXPECT_EQ(m.voice, c.voice) << c.name;
    }
}

TEST(MateMessages, NoMateComment) {
    // 75 seconds are written as 1:15, as in the table; the version is part of the expected text.
    EXPECT_EQ(no_mate_comment(75), "Quendo V7.00 不詰 1:15");
}

TEST(MateMessages, DialogNumbers) {
    // "常に" wants an odd ply limit, "作意に対して" an even addition.
    EXPECT_EQ(yozume_limit_error(1, 3, 15), "");
    // The first argument selects the rule: 1 refuses even numbers, 0 refuses odd ones. An empty
    // string means the input is accepted.
    EXPECT_EQ(yozume_limit_error(1, 4, 14), "偶数の手数は設定できません。");
    EXPECT_EQ(yozume_limit_error(0, 4, 14), "");
    EXPECT_EQ(yozume_limit_error(0, 3, 15), "奇数の手数は設定できません。");
    EXPECT_EQ(batch_minutes_from_text("30"), 30);
    // Leading digits count and the text after them is ignored; input without a leading number, or
    // with a negative one, gives 0.
    EXPECT_EQ(batch_minutes_from_text("12分"), 12);
    EXPECT_EQ(batch_minutes_from_text("なし"), 0);
    EXPECT_EQ(batch_minutes_from_text("abc"), 0);
    EXPECT_EQ(batch_minutes_from_text("-5"), 0);
}

TEST(MateMessages, AlternativeMateCheckEndings) {
    EXPECT_EQ(yozume_result_message(0, 0, 0, 0, 0, true, false).text,
              "余詰、非限定等は見つかりませんでした。");
    // The last four numbers are the counts in the order of the text, and zeros are printed too
    // once one of them is nonzero.
    EXPECT_EQ(yozume_result_message(2, 2, 1, 0, 3, true, false).text,
              "余詰：2、非限定：1、手順前後：0、迂回：3　検出しました。\n");
    const MateMessage stopped = yozume_result_message(-1, 0, 0, 0, 0, true, false);
    EXPECT_EQ(stopped.box, Box::none);
    EXPECT_TRUE(stopped.status);
    EXPECT_EQ(stopped.text, "中断されました。");
    // A stopped check still reports what it had found; with all counts zero, as above, only the
    // stop itself is told.
    EXPECT_EQ(yozume_result_message(-1, 1, 0, 0, 0, true, false).text,
              "中断されました。余詰：1、非限定：0、手順前後：0、迂回：0");
    // The two flags are sente attacking and handicap, so gote attacking in a handicap game lacks
    // the 下手 king.
    EXPECT_EQ(yozume_result_message(-2, 0, 0, 0, 0, false, true).text,
              "相手玉（下手玉）がありません。");
    const MateMessage no_thread = yozume_result_message(-9, 0, 0, 0, 0, true, false);
    EXPECT_EQ(no_thread.box, Box::error);
    EXPECT_EQ(no_thread.text, "探索用のスレッドを作成できませんでした。");
    // Here -5 has another meaning than in mate_result_message, where it is the memory warning, so
    // the codes of the two functions can't be merged.
    EXPECT_TRUE(yozume_result_message(-5, 0, 0, 0, 0, true, false).text.empty())
        << "a line that is no solution ends silently";
}

}  // namespace
}  // namespace quendo
