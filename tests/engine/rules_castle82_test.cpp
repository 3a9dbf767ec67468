// The rules of the castle on 82 (and on 22): each rule alone on small boards, the group's hub
// in its full and quick forms, every case again for gote on the board turned half round, and
// the rules over the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plan_rule_cases.h"
#include "plan_rule_corpus.h"
#include "plans/plan_list.h"
#include "plans/rules_castle82.h"
#include "position/attack_primitives.h"
#include "position/position_stack.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using namespace test::plan_rule_cases;
using test::sfen_of;

// The castle on 82 with a pawn on 51. The rook on 59 attacks 51 up the file, the rook on 65
// backs 61 alone, the bishop on 35 sees 71 over 62. The silver on 72 and the gold on 61 each
// cover one square in front (63 and 62); the king covers 91.
std::string castle(const std::string& hands, std::initializer_list<test::placement> more = {}) {
    std::vector<test::placement> pieces = {{19, "K"}, {82, "k"}, {72, "s"}, {61, "g"},
                                           {51, "p"}, {59, "R"}, {65, "R"}, {35, "B"}};
    pieces.insert(pieces.end(), more.begin(), more.end());
    return sfen_of(std::span<const test::placement>(pieces), hands);
}

void hub_full() {
    plan_rank2_castle_hub(0);
}
void hub_quick() {
    plan_rank2_castle_hub(1);
}
void bishop_takes() {
    plan_castle_bishop_takes(0);
}

TEST(RulesCastle82, HubFullAndQuick) {
    // Full: the gold drop on 62 (one silver only), the rook's capture, the silver on 71, both
    // lance drops. Quick: the capture alone.
    const std::string all = castle("GSL");
    check_cases(hub_full, {{"full", all,
                            "57 50 G* 62 0 0, 41 100 59 51+ 0 0, 76 30 S* 71 0 0, "
                            "78 50 L* 63 0 0, 141 50 L* 62 0 0"}});
    check_cases(hub_quick, {{"quick", all, "41 100 59 51+ 0 0"}});
    // Without the silver on 72 the castle is not there: nothing, not even the capture.
    const std::string no_silver = sfen_of(
        {{19, "K"}, {82, "k"}, {61, "g"}, {51, "p"}, {59, "R"}, {65, "R"}, {35, "B"}}, "GSL");
    check_cases(hub_full, {{"no silver on 72", no_silver, ""}});
    // The king on 22 with the silver on 32 and the gold on 41: the rook on 45 backs 41, the
    // bishop on 75 sees 31, the rook on 59 takes on 51. Only the first two rules run.
    const std::string on22 = sfen_of(
        {{19, "K"}, {22, "k"}, {32, "s"}, {41, "g"}, {51, "p"}, {59, "R"}, {45, "R"}, {75, "B"}},
        "GSL");
    // The same shape with the king stepped to 83 is no castle of this group.
    const std::string on83 = sfen_of(
        {{19, "K"}, {83, "k"}, {72, "s"}, {61, "g"}, {51, "p"}, {59, "R"}, {65, "R"}, {35, "B"}},
        "GSL");
    check_cases(hub_full, {{"king on 22", on22, "57 50 G* 42 0 0, 41 100 59 51+ 0 0"},
                           {"king on 83", on83, ""}});
    check_cases(hub_quick, {{"king on 22, quick", on22, "41 100 59 51+ 0 0"}});
}

TEST(RulesCastle82, SilverGold62) {
    check_cases(
        plan_castle_silver_gold_62,
        {
            {"one silver: the gold only", castle("GS"), "57 50 G* 62 0 0"},
            {"two silvers", castle("2S"), "57 50 S* 62 0 0"},
            {"silver and bishop with a gold", castle("GSB"), "57 50 S* 62 0 0, 57 50 G* 62 0 0"},
            {"a gold alone", castle("G"), ""},
            // The knight on 73 is the first attacker of 61, the rook the second.
            {"rook second of two", castle("GS", {{73, "N"}}), "57 50 G* 62 0 0"},
            // A silver on 52 attacks 61 before the rook, and a third attacker spoils
            // the second-of-two test as well.
            {"rook third", castle("GS", {{73, "N"}, {52, "S"}}), ""},
            // The gold on 71 instead of 61: the rook still has to reach 61.
            {"gold on 71", sfen_of({{19, "K"}, {82, "k"}, {72, "s"}, {71, "g"}, {65, "R"}}, "GS"),
             "57 50 G* 62 0 0"},
        });
}

TEST(RulesCastle82, BishopTakes) {
    check_cases(
        bishop_takes,
        {
            {"the rook takes, promoting", castle("GS"), "41 100 59 51+ 0 0"},
            {"a dragon takes as it is",
             sfen_of({{19, "K"}, {82, "k"}, {72, "s"}, {61, "g"}, {51, "p"}, {59, "+R"}, {35, "B"}},
                     "GB"),
             "41 100 59 51 0 0"},
            // The bishop on 95 comes before the rook in the attacker list of 51.
            {"a bishop is the first attacker", castle("GS", {{95, "B"}}), ""},
            {"no gold in hand", castle("SB"), ""},
            {"71 not backed by the bishop",
             sfen_of({{19, "K"}, {82, "k"}, {72, "s"}, {61, "g"}, {51, "p"}, {59, "R"}}, "GS"), ""},
            {"51 empty",
             sfen_of({{19, "K"}, {82, "k"}, {72, "s"}, {61, "g"}, {59, "R"}, {35, "B"}}, "GS"), ""},
        });
}

TEST(RulesCastle82, KnightDrop75) {
    // The rook on 41 runs along the back rank and backs 61, which the silver on 72 covers
    // once; the knight on 75 would attack the gold on 63.
    auto shape = [](const std::string& hands, std::initializer_list<test::placement> more = {}) {
        std::vector<test::placement> pieces = {{19, "K"}, {82, "k"}, {72, "s"},
                                               {63, "g"}, {73, "p"}, {41, "R"}};
        pieces.insert(pieces.end(), more.begin(), more.end());
        return sfen_of(std::span<const test::placement>(pieces), hands);
    };
    check_cases(plan_castle_knight_drop_75,
                {
                    {"knight drop", shape("NG"), "74 50 N* 75 0 0"},
                    {"with a lance", shape("NL"), "74 50 N* 75 0 0"},
                    {"a knight alone", shape("N"), ""},
                    // A later placement on the same square replaces the pawn.
                    {"a knight on 73", shape("NS", {{73, "n"}}), "74 50 N* 75 0 0"},
                    {"75 covered by a silver on 84", shape("NG", {{84, "s"}}), ""},
                    {"61 covered twice", shape("NG", {{52, "s"}}), ""},
                });
}

TEST(RulesCastle82, Drop63) {
    // The gold on 62 and the silver on 72 cover 63; the pawn on 64 attacks it; the rook on 41
    // backs 61 alone.
    auto shape = [](const std::string& hands, std::initializer_list<test::placement> more = {}) {
        std::vector<test::placement> pieces = {{19, "K"}, {82, "k"}, {72, "s"},
                                               {62, "g"}, {64, "P"}, {41, "R"}};
        pieces.insert(pieces.end(), more.begin(), more.end());
        return sfen_of(std::span<const test::placement>(pieces), hands);
    };
    // Here the rook on 66 backs the gold's own square 62; the knight on 75 attacks 63.
    const std::string rook_on_62 =
        sfen_of({{19, "K"}, {82, "k"}, {72, "s"}, {62, "g"}, {75, "N"}, {66, "R"}}, "S");
    const std::string covered_three_times =
        sfen_of({{19, "K"}, {82, "k"}, {72, "s"}, {62, "g"}, {51, "n"}, {75, "N"}, {66, "R"}}, "S");
    check_cases(plan_castle_drop_63,
                {
                    {"a lance goes alone", shape("LS"), "75 50 L* 63 0 0"},
                    {"silver and gold", shape("SG"), "75 40 S* 63 0 0, 75 40 G* 63 0 0"},
                    {"a bishop is no use", shape("B"), ""},
                    {"63 occupied", shape("L", {{63, "p"}}), ""},
                    {"62 backed by the rook", rook_on_62, "75 40 S* 63 0 0"},
                    {"63 covered three times", covered_three_times, ""},
                });
}

TEST(RulesCastle82, SilverBishop71) {
    // The rook on 65 backs 61, the bishop on 35 sees 71.
    auto shape = [](const std::string& hands, std::initializer_list<test::placement> more = {}) {
        std::vector<test::placement> pieces = {{19, "K"}, {82, "k"}, {72, "s"},
                                               {61, "g"}, {65, "R"}, {35, "B"}};
        pieces.insert(pieces.end(), more.begin(), more.end());
        return sfen_of(std::span<const test::placement>(pieces), hands);
    };
    check_cases(plan_castle_silver_bishop_71,
                {
                    {"silver and bishop", shape("SB"), "76 30 S* 71 0 0, 76 30 B* 71 0 0"},
                    {"bishop only", shape("B"), "76 30 B* 71 0 0"},
                    {"gold only", shape("G"), ""},
                    // The silver on 52 comes before the rook in the attacker list of 61.
                    {"a silver first on 61", shape("S", {{52, "S"}}), ""},
                    {"71 occupied", shape("S", {{71, "n"}}), ""},
                    {"no bishop behind 71",
                     sfen_of({{19, "K"}, {82, "k"}, {72, "s"}, {61, "g"}, {65, "R"}}, "S"), ""},
                });
}

TEST(RulesCastle82, LanceDrops) {
    check_cases(plan_castle_lance_drop_63, {
                                               {"lance to 63", castle("LG"), "78 50 L* 63 0 0"},
                                               {"a lance alone", castle("L"), ""},
                                               {"61 attacked twice", castle("LG", {{73, "N"}}), ""},
                                               // The silver on 53 covers 62 a second time.
                                               {"62 covered twice", castle("LG", {{53, "s"}}), ""},
                                           });
    check_cases(plan_castle_lance_drop_62, {
                                               {"lance to 62", castle("LS"), "141 50 L* 62 0 0"},
                                               {"with a bishop", castle("LB"), "141 50 L* 62 0 0"},
                                               {"a gold is no use", castle("LG"), ""},
                                               {"a lance on 91", castle("LS", {{91, "l"}}), ""},
                                               // The gold on 92 covers 91 with the king.
                                               {"91 covered twice", castle("LS", {{92, "g"}}), ""},
                                           });
}

// ---- Bad input and the corpus ------------------------------------------------------------------

const std::vector<corpus_rule> castle82_rules = {
    {"hub", hub_full},
    {"hub quick", hub_quick},
    {"plan_castle_silver_gold_62", plan_castle_silver_gold_62},
    {"plan_castle_bishop_takes", bishop_takes},
    {"plan_castle_knight_drop_75", plan_castle_knight_drop_75},
    {"plan_castle_drop_63", plan_castle_drop_63},
    {"plan_castle_silver_bishop_71", plan_castle_silver_bishop_71},
    {"plan_castle_lance_drop_63", plan_castle_lance_drop_63},
    {"plan_castle_lance_drop_62", plan_castle_lance_drop_62},
};

TEST(RulesCastle82, MissingKings) {
    // A mate problem has no attacker king; an edited board may lack the other one.
    const std::vector<std::string> boards = {
        sfen_of({{82, "k"}, {72, "s"}, {61, "g"}, {51, "p"}, {59, "R"}, {65, "R"}, {35, "B"}},
                "GSL"),
        sfen_of({{19, "K"}, {72, "s"}, {61, "g"}, {51, "p"}, {59, "R"}, {65, "R"}, {35, "B"}},
                "GSL"),
    };
    // Without its own king the side still sees the castle; without the enemy king nothing.
    const char* expected[] = {
        "57 50 G* 62 0 0, 41 100 59 51+ 0 0, 76 30 S* 71 0 0, 78 50 L* 63 0 0, "
        "141 50 L* 62 0 0",
        ""};
    for (std::size_t i = 0; i < boards.size(); ++i)
        check_cases(hub_full, {{"missing king", boards[i], expected[i]}});
}

TEST(RulesCastle82Corpus, NoChangeOwnMovesAndMirror) {
    std::set<int> reasons;
    check_corpus(castle82_rules, nullptr, reasons);
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
}

}  // namespace
}  // namespace quendo
