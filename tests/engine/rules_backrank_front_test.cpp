// The back-rank rules around the square in front of the enemy king: each rule alone on small
// boards after the context the back-rank hub sets (the front square F = king + one rank toward
// the side, T2 one rank further), every case again for gote on the board turned half round,
// and the rules over the corpus. Capture scores read value set 0: pawn 2, lance 12, knight 14,
// silver 18, gold 20, king 200.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plan_rule_cases.h"
#include "plan_rule_corpus.h"
#include "plans/plan_list.h"
#include "plans/rules_backrank_front.h"
#include "position/position_stack.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using namespace test::plan_rule_cases;
using test::sfen_of;

// What the back-rank hub writes before it runs these rules.
void set_front() {
    plan_context.backrank_front_sq =
        static_cast<std::uint8_t>(plan_context.enemy_king_sq + plan_context.backward_step);
}
int front() {
    return plan_context.backrank_front_sq;
}
int two_in_front() {
    return plan_context.enemy_king_sq + 2 * plan_context.backward_step;
}

void guard_capture() {
    set_front();
    plan_backrank_guard_capture();
}
void silver_at_gold() {
    set_front();
    plan_backrank_silver_at_gold();
}
void lance_drop() {
    set_front();
    plan_backrank_lance_drop();
}
void knight_drop() {
    set_front();
    plan_backrank_knight_drop();
}
void take_defender() {
    set_front();
    plan_backrank_take_defender();
}
void drop_21() {
    set_front();
    plan_backrank_drop_21(two_in_front());
}
void gold_front_drops() {
    set_front();
    plan_backrank_gold_front_drops(front(), two_in_front());
}

// The board with more pieces; a later placement on a square replaces an earlier one.
std::string board(std::initializer_list<test::placement> base, const std::string& hands,
                  std::initializer_list<test::placement> more = {}) {
    std::vector<test::placement> pieces(base);
    pieces.insert(pieces.end(), more.begin(), more.end());
    return sfen_of(std::span<const test::placement>(pieces), hands);
}

// ---- Captures of silvers and golds -------------------------------------------------------------

TEST(RulesBackrankFront, CaptureSlots) {
    check_cases(
        plan_capture_golds,
        {
            // The pawn takes promoting only; the silver also stays a silver.
            {"pawn and silver", sfen_of({{59, "K"}, {51, "k"}, {33, "g"}, {34, "P"}, {44, "S"}}),
             "132 78 34 33+ 0 0, 132 62 44 33+ 0 0, 132 62 44 33 0 0"},
            // The rook on 29 reaches 23 only through the lance, under the lance's square:
            // one lance capture. The knight sits between the two entries of 25.
            {"rook behind the lance",
             sfen_of({{59, "K"}, {51, "k"}, {23, "g"}, {25, "L"}, {29, "R"}}),
             "132 68 25 23+ 0 0, 132 68 25 23 0 0"},
            {"rook behind the lance, a knight between",
             sfen_of({{59, "K"}, {51, "k"}, {23, "g"}, {25, "L"}, {29, "R"}, {35, "N"}}),
             "132 68 25 23+ 0 0, 132 68 25 23 0 0, 132 66 35 23+ 0 0, 132 66 35 23 0 0"},
            {"a silver is no gold", sfen_of({{59, "K"}, {51, "k"}, {33, "s"}, {34, "P"}}), ""},
            {"own gold", sfen_of({{59, "K"}, {51, "k"}, {33, "G"}, {34, "P"}}), ""},
        });
    check_cases(plan_capture_silvers,
                {
                    // The king may take an undefended silver (the score goes below 0 and is
                    // stored as 0), not a defended one.
                    {"king takes", sfen_of({{59, "K"}, {51, "k"}, {58, "s"}}), "132 0 59 58 0 0"},
                    {"defended", sfen_of({{59, "K"}, {51, "k"}, {58, "s"}, {57, "g"}}), ""},
                    {"a pawn takes", sfen_of({{59, "K"}, {51, "k"}, {54, "s"}, {55, "P"}}),
                     "132 74 55 54 0 0"},
                });
}

TEST(RulesBackrankFront, GuardCapture) {
    // F = 52 is empty, the pawn on 53 attacks it, the king alone guards it: the golds are
    // taken when no gold is in hand.
    const std::initializer_list<test::placement> front_open = {
        {59, "K"}, {51, "k"}, {53, "P"}, {33, "g"}, {44, "S"}};
    // The corner king on 11 with a lance on 12: the knight on 34 attacks 22, which only the
    // king guards. The pawn on 44 attacks the silver on 43, the silver on 74 the gold on 63.
    const std::initializer_list<test::placement> corner = {
        {59, "K"}, {11, "k"}, {12, "l"}, {34, "N"}, {43, "s"}, {44, "P"}, {63, "g"}, {74, "S"}};
    check_cases(
        guard_capture,
        {
            {"front open", board(front_open, ""), "132 62 44 33+ 0 0, 132 62 44 33 0 0"},
            {"a gold in hand", board(front_open, "G"), ""},
            // The silver on 61 guards 52 with the king.
            {"front guarded twice", board(front_open, "", {{61, "s"}}), ""},
            {"front not attacked", board(front_open, "", {{53, "p"}}), ""},
            {"corner: silvers then golds", board(corner, ""),
             "132 74 44 43+ 0 0, 132 62 74 63+ 0 0, 132 62 74 63 0 0"},
            {"corner with a silver in hand", board(corner, "S"),
             "132 62 74 63+ 0 0, 132 62 74 63 0 0"},
            {"corner with a gold in hand", board(corner, "G"), "132 74 44 43+ 0 0"},
            {"corner with no piece on 12", board(corner, "", {{12, "+L"}}), ""},
            // The gold on 32 guards 22 with the king.
            {"corner square guarded twice", board(corner, "", {{32, "g"}}), ""},
            // The other corner: the king on 91, the lance on 92, the knight on 74
            // attacks 82; the pawn on 64 attacks the silver on 63.
            {"corner 91",
             sfen_of({{59, "K"}, {91, "k"}, {92, "l"}, {74, "N"}, {63, "s"}, {64, "P"}}, "G"),
             "132 74 64 63+ 0 0"},
        });
}

// ---- The gold in front of the king ------------------------------------------------------------

TEST(RulesBackrankFront, SilverAtGold) {
    // The gold on 52 covers 43 and 63 once; the king alone covers 41 and 61, and the rook on
    // 49 attacks 41 but nothing attacks 61.
    const std::initializer_list<test::placement> gold = {
        {59, "K"}, {51, "k"}, {52, "g"}, {53, "P"}, {49, "R"}};
    check_cases(silver_at_gold,
                {
                    {"silver drops", board(gold, "GS"),
                     "120 50 S* 63 52 0, 120 50 S* 43 52 0, 120 50 S* 41 52 0"},
                    {"knight without a silver", board(gold, "GN"), "120 50 N* 64 52 0"},
                    // The pawn on 63 covers 64 and fills 63.
                    {"knight falls back to 44", board(gold, "GSN", {{63, "p"}}),
                     "120 50 S* 43 52 0, 120 50 S* 41 52 0, 120 50 N* 44 52 0"},
                    {"no gold in hand", board(gold, "SN"), ""},
                    {"a silver on the front square", board(gold, "GS", {{52, "s"}}), ""},
                    {"front not attacked", board(gold, "GS", {{53, "p"}}), ""},
                });
}

TEST(RulesBackrankFront, GoldFrontDrops) {
    // The gold on 52 is attacked once by the pawn and guarded once by the king; T2 + 10 = 63
    // is covered by the gold only.
    const std::initializer_list<test::placement> gold = {
        {59, "K"}, {51, "k"}, {52, "g"}, {53, "P"}};
    check_cases(
        gold_front_drops,
        {
            {"silver", board(gold, "GS"), "170 50 S* 63 52 0"},
            {"two golds", board(gold, "2G"), "170 50 G* 63 52 0"},
            {"three golds", board(gold, "3G"), ""},
            {"two golds and a silver", board(gold, "2GS"), "170 50 S* 63 52 0, 170 50 G* 63 52 0"},
            {"silver and bishop", board(gold, "GSB"), "170 50 S* 63 52 0, 170 50 B* 63 52 0"},
            {"63 occupied: 43", board(gold, "GS", {{63, "p"}}), "170 50 S* 43 52 0"},
            // The silver on 74 covers 63 a second time; 43 is not tried.
            {"63 covered twice", board(gold, "GS", {{74, "s"}}), ""},
            {"front guarded twice", board(gold, "GS", {{61, "s"}}), ""},
        });
}

// ---- Drops around the front square ------------------------------------------------------------

TEST(RulesBackrankFront, LanceAndKnightDrops) {
    check_cases(lance_drop,
                {
                    {"behind the silver on T2", sfen_of({{59, "K"}, {51, "k"}, {53, "S"}}, "LG"),
                     "112 50 L* 54 0 0"},
                    {"behind a tokin", sfen_of({{59, "K"}, {51, "k"}, {53, "+P"}}, "LG"),
                     "112 50 L* 54 0 0"},
                    {"a pawn on T2", sfen_of({{59, "K"}, {51, "k"}, {53, "P"}}, "LG"), ""},
                    {"no gold", sfen_of({{59, "K"}, {51, "k"}, {53, "S"}}, "LS"), ""},
                    // The knight on 62 covers 54.
                    {"54 covered", sfen_of({{59, "K"}, {51, "k"}, {53, "S"}, {62, "n"}}, "LG"), ""},
                });
    // The pawn on 53 attacks the front square 52, the king guards it.
    const std::initializer_list<test::placement> front = {{59, "K"}, {51, "k"}, {53, "P"}};
    check_cases(knight_drop,
                {
                    {"knight on 64", board(front, "NG"), "111 50 N* 64 52 0"},
                    // The silver on 73 covers 64.
                    {"knight on 44", board(front, "NG", {{73, "s"}}), "111 50 N* 44 52 0"},
                    // The gold on 62 and the silver on 41 guard 52 with the king: three
                    // against one.
                    {"front guarded three times", board(front, "NG", {{62, "g"}, {41, "s"}}), ""},
                    {"front guarded twice", board(front, "NG", {{62, "g"}}), "111 50 N* 64 52 0"},
                    {"no gold", board(front, "2N"), ""},
                    {"front not attacked", sfen_of({{59, "K"}, {51, "k"}}, "NG"), ""},
                });
}

TEST(RulesBackrankFront, TakeDefender) {
    // The gold on 62 and the king guard 52, which the pawn on 53 attacks: the silver on 73 and
    // the rook on 69 take the gold.
    const std::initializer_list<test::placement> shape = {{59, "K"}, {51, "k"}, {53, "P"},
                                                          {62, "g"}, {73, "S"}, {69, "R"}};
    check_cases(
        take_defender,
        {
            {"two captures", board(shape, "S"), "108 100 73 62+ 0 0, 108 100 69 62+ 0 0"},
            {"with a gold in hand", board(shape, "G"), "108 100 73 62+ 0 0, 108 100 69 62+ 0 0"},
            {"nothing in hand that counts", board(shape, "N"), ""},
            // The knight on 64 attacks 52 too.
            {"front attacked twice", board(shape, "S", {{64, "N"}}), ""},
            {"a dragon as the defender", board(shape, "S", {{62, "+r"}}),
             "108 100 73 62+ 0 0, 108 100 69 62+ 0 0"},
            {"front occupied", board(shape, "S", {{52, "p"}}), ""},
        });
}

TEST(RulesBackrankFront, Drop21) {
    // The silver on T2 = 53; the king's neighbours on 61 and 41.
    const std::initializer_list<test::placement> gold_high = {
        {59, "K"}, {51, "k"}, {53, "S"}, {61, "g"}, {41, "l"}};
    const std::initializer_list<test::placement> gold_low = {
        {59, "K"}, {51, "k"}, {53, "S"}, {41, "g"}, {61, "p"}};
    check_cases(
        drop_21,
        {
            {"silver two files up", board(gold_high, "GS"), "88 50 S* 72 0 0"},
            {"bishop", board(gold_high, "GB"), "88 50 B* 72 0 0"},
            {"two golds", board(gold_high, "2G"), "88 50 G* 72 0 0"},
            {"one gold", board(gold_high, "G"), ""},
            {"silver two files down", board(gold_low, "2S"), "88 50 S* 32 0 0"},
            {"a promoted piece on T2", board(gold_low, "2S", {{53, "+N"}}), "88 50 S* 32 0 0"},
            {"a gold on T2", board(gold_low, "2S", {{53, "G"}}), ""},
            {"lances on both sides", board(gold_low, "2S", {{41, "l"}}), ""},
            {"target occupied", board(gold_low, "2S", {{32, "P"}}), ""},
            // The silver on 23 covers 32 with the gold.
            {"target covered twice", board(gold_low, "2S", {{23, "s"}}), ""},
            // King on file 8: the target two files up would be off the board, the
            // other side works.
            {"file 8, gold up",
             sfen_of({{59, "K"}, {81, "k"}, {83, "S"}, {91, "g"}, {71, "l"}}, "2S"), ""},
            {"file 8, gold down",
             sfen_of({{59, "K"}, {81, "k"}, {83, "S"}, {71, "g"}, {91, "l"}}, "2S"),
             "88 50 S* 62 0 0"},
            {"file 9", sfen_of({{59, "K"}, {91, "k"}, {93, "S"}, {81, "g"}}, "2S"), ""},
        });
}

// ---- Bad input and the corpus ------------------------------------------------------------------

const std::vector<corpus_rule> all_rules = {
    {"plan_backrank_guard_capture", guard_capture},
    {"plan_backrank_silver_at_gold", silver_at_gold},
    {"plan_backrank_lance_drop", lance_drop},
    {"plan_backrank_knight_drop", knight_drop},
    {"plan_backrank_take_defender", take_defender},
    {"plan_backrank_drop_21", drop_21},
    {"plan_backrank_gold_front_drops", gold_front_drops},
    {"plan_capture_silvers", plan_capture_silvers},
    {"plan_capture_golds", plan_capture_golds},
};

TEST(RulesBackrankFront, MissingKings) {
    // Shapes for several rules at once, first without the side's king (a mate problem), then
    // without the enemy king: the rules keyed on the enemy king add nothing, and nothing reads
    // a square computed from a missing king.
    // The gold on 33 covers 43 with the gold on 52.
    const std::string no_own_king =
        sfen_of({{51, "k"}, {52, "g"}, {53, "P"}, {33, "g"}, {44, "S"}}, "GSN");
    check_cases(silver_at_gold,
                {{"no own king", no_own_king, "120 50 S* 63 52 0, 120 50 N* 64 52 0"}});
    // The captures walk the piece list and need no king.
    const std::string no_enemy_king = sfen_of({{59, "K"}, {52, "g"}, {53, "P"}, {63, "S"}}, "GSN");
    for (const corpus_rule& r : all_rules) {
        SCOPED_TRACE(r.name);
        check_cases(r.rule, {{"no enemy king", no_enemy_king,
                              r.rule == plan_capture_golds
                                  ? "132 78 53 52+ 0 0, 132 62 63 52+ 0 0, 132 62 63 52 0 0"
                                  : ""}});
    }
}

TEST(RulesBackrankFrontCorpus, NoChangeOwnMovesAndMirror) {
    std::set<int> reasons;
    check_corpus(all_rules, set_front, reasons);
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
}

}  // namespace
}  // namespace quendo
