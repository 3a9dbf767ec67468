/*
 * Compares whole frame titles with the text expected for a given state. A table covers the modes,
 * busy states and clocks, each row being turned into a TitleState by one helper; the tests after
 * it start from a default state and set just the fields they are about.
 */
#include "program/window_title.h"

#include <gtest/gtest.h>

namespace quendo {
namespace {

struct Row {
    const char* what;
    int mode, busy, solve, clock;
    bool named;
    const char* expected;
};

// The book fields and the 45 seconds are set for every row, so a row whose title lacks them shows
// that they stay out in that state. An unnamed row leaves the record fields at their defaults.
TitleState state(const Row& r) {
    TitleState s;
    // The rows give the modes by their numbers.
    s.app_mode = static_cast<shell_mode>(r.mode);
    s.busy_state = static_cast<busy_kind>(r.busy);
    s.solve_state = static_cast<solve_kind>(r.solve);
    s.tournament_clock = r.clock;
    s.think_seconds = 45;
    if (r.named) {
        s.record_name = "対局";
        s.record_file_name = "対局.kif";
        s.record_modified = true;
    }
    s.book_path = "/home/pat/定跡/平手.qj2";
    s.book_modified = 1;
    return s;
}

TEST(WindowTitle, EachRowOfTheTableWithAndWithoutARecordName) {
    // The rows also fix which state wins: solving beats the game mode, the game beats thinking,
    // and thinking beats editing. An idle title shows the clock only without a record name. Replay
    // and match keep the " - " when the name is empty, while preview drops it. Book titles use the
    // file name from the book's path in place of the record's.
    const Row rows[] = {
        {"solving", 4, 1, 1, 0, true, "対局.kif * - Quendo（詰将棋解答中）"},
        {"solving", 0, 0, 1, 0, false, "Quendo（詰将棋解答中）"},
        {"alt-mate check", 4, 1, 2, 0, true, "対局.kif * - Quendo（余詰検査中）"},
        {"alt-mate check", 4, 1, 2, 0, false, "Quendo（余詰検査中）"},
        {"thinking", 4, 1, 0, 0, true, "対局.kif * - Quendo（思考中）"},
        {"thinking", 4, 1, 0, 0, false, "Quendo（思考中）"},
        {"analysing", 4, 2, 0, 0, true, "対局.kif * - Quendo（棋譜解析中）"},
        {"analysing", 4, 2, 0, 0, false, "Quendo（棋譜解析中）"},
        {"idle", 4, 0, 0, 0, true, "対局.kif * - Quendo"},
        {"idle", 4, 0, 0, 0, false, "Quendo"},
        {"idle 25 min", 4, 0, 0, 1, false, "Quendo（25分切れ負け）"},
        {"idle 30 min", 4, 0, 0, 2, false, "Quendo（30分切れ負け）"},
        {"idle byo-yomi", 4, 0, 0, 3, false, "Quendo（秒読み：45秒）"},
        {"idle other clock", 4, 0, 0, 7, false, "Quendo"},
        {"idle clock, named", 4, 0, 0, 1, true, "対局.kif * - Quendo"},
        {"replay", 5, 0, 0, 0, true, "対局.kif * - Quendo（再現中）"},
        {"replay", 5, 0, 0, 0, false, " - Quendo（再現中）"},
        {"game", 0, 0, 0, 0, true, "対局.kif * - Quendo（対局中）"},
        {"game held", 1, 1, 0, 0, true, "対局.kif * - Quendo（対局中）"},
        {"game 25", 0, 0, 0, 1, true, "対局.kif * - Quendo（25分切れ負け対局中）"},
        {"game 30", 1, 0, 0, 2, true, "対局.kif * - Quendo（30分切れ負け対局中）"},
        {"game byo", 0, 0, 0, 3, true, "対局.kif * - Quendo（30分切れ負け対局中）"},
        {"match", 11, 0, 0, 0, true, "対局.kif * - Quendo（詰将棋対戦中）"},
        {"match held", 12, 0, 0, 0, false, " - Quendo（詰将棋対戦中）"},
        {"preview", 8, 0, 0, 0, true, "対局.kif * - Quendo（プレビュー）"},
        {"preview", 8, 0, 0, 0, false, "Quendo（プレビュー）"},
        {"editing", 2, 0, 0, 0, true, "Quendo（盤面編集中）"},
        {"editing held", 3, 0, 0, 0, false, "Quendo（盤面編集中）"},
        {"editing busy", 2, 1, 0, 0, true, "Quendo（思考中）"},
        {"book", 9, 0, 0, 0, true, "平手.qj2 * - Quendo（定跡編集中）"},
        {"book held", 10, 0, 0, 0, false, "平手.qj2 * - Quendo（定跡編集中）"},
    };
    for (const Row& r : rows) EXPECT_EQ(frame_title(state(r)), r.expected) << r.what;
}

TEST(WindowTitle, ByoyomiFormReportsASettingErrorWhenTheComputerHasMainTime) {
    TitleState s;
    s.tournament_clock = 3;
    // The table's rows leave this field at its default and get the seconds; 10 here turns them
    // into the error text.
    s.com_main_time = 10;
    EXPECT_EQ(frame_title(s), "Quendo（秒読み：***設定エラー）");
}

TEST(WindowTitle, NamedEnvironmentShowsInTheProductName) {
    TitleState s;
    s.env_named = true;
    s.env_name = "foo";
    // The environment's name belongs to the product name, so it comes last whether or not a record
    // is named.
    EXPECT_EQ(frame_title(s), "Quendo 設定：foo");
    s.record_name = "a";
    s.record_file_name = "a.kif";
    EXPECT_EQ(frame_title(s), "a.kif - Quendo 設定：foo");
}

TEST(WindowTitle, NewRecordAndNewBookNeverShowTheModifiedMark) {
    TitleState s;
    s.record_name = "(新規棋譜)";
    s.record_file_name = "(新規棋譜)";
    s.record_modified = true;
    EXPECT_EQ(frame_title(s), "(新規棋譜) - Quendo");
    s.app_mode = shell_mode::book_editing;
    s.book_path = "(新規定跡)";
    // A count of 1 marked a named book in the table, so here it is the placeholder name that
    // suppresses the mark.
    s.book_modified = 3;
    EXPECT_EQ(frame_title(s), "(新規定跡) - Quendo（定跡編集中）");
    // With a real name the mark depends on the count alone, and 0 gives none.
    s.book_modified = 0;
    s.book_path = "平手.qj2";
    EXPECT_EQ(frame_title(s), "平手.qj2 - Quendo（定跡編集中）");
}

}  // namespace
}  // namespace quendo
