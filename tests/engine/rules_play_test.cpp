// The play rules on worked positions: each rule's plans (code, score, move and extras) for
// sente and, on the mirrored board, for gote; the node-state gates; king-less boards; and over
// the corpus that no rule changes what it reads, that every plan moves a piece the side holds,
// and that gote's plans are sente's mirrored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_play.h"
#include "plans/target_generators.h"
#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "search/piece_values.h"
#include "support/board_text.h"

namespace quendo {
namespace {

// Drops as the plans show them: 100 + the kind instead of the hand slot, so that a position
// and its mirror (whose hands fill other slots) compare equal.
constexpr int pawn_drop = 101;
constexpr int lance_drop = 102;
constexpr int rook_drop = 107;

// One plan: code score from to extra_square extra_value.
struct plan_line {
    int code, score, from, to, extra_square = 0, extra_value = 0;
    bool operator==(const plan_line&) const = default;
    bool operator<(const plan_line& o) const {
        return std::tie(code, score, from, to, extra_square, extra_value) <
               std::tie(o.code, o.score, o.from, o.to, o.extra_square, o.extra_value);
    }
};
std::ostream& operator<<(std::ostream& os, const plan_line& p) {
    return os << p.code << ' ' << p.score << ' ' << p.from << ' ' << p.to << ' ' << p.extra_square
              << ' ' << p.extra_value;
}
using plans = std::vector<plan_line>;

struct node {
    int stage = 0;
    int depth = 0;
};

int mirror_of(int square) {
    return square ? 110 - square : 0;
}
// The plan of the mirrored position; the extras of code 48 are squares too.
plan_line mirrored(const plan_line& p) {
    const bool squares = p.code == 48;
    return {p.code,
            p.score,
            p.from > 99 ? p.from : mirror_of(p.from),
            mirror_of(p.to & 0x7F) | (p.to & 0x80),
            squares ? mirror_of(p.extra_square) : p.extra_square,
            squares ? mirror_of(p.extra_value) : p.extra_value};
}
plans mirrored(const plans& in) {
    plans out;
    for (const plan_line& p : in) out.push_back(mirrored(p));
    return out;
}
plans sorted(plans p) {
    std::sort(p.begin(), p.end());
    return p;
}

class RulesPlay : public testing::Test {
  protected:
    void SetUp() override { select_piece_values(0); }
    void TearDown() override { set_node({}); }

    static void set_node(const node& n) {
        game_stage = static_cast<std::uint8_t>(n.stage);
        search_depth = n.depth;
        search_level = 3;
    }

    // The plans the rule adds for the side on the position under the node state.
    static plans run(const std::string& sfen, int side, const std::function<void()>& rule,
                     const node& n = {}) {
        EXPECT_TRUE(test::set_sfen(sfen)) << sfen;
        cur_ply = 0;
        refresh_cur_pointers();
        build_attack_maps();
        set_node(n);
        plan_setup_side(side);
        rule();
        plans out;
        for (int i = 0; i < plan_list.count; ++i) {
            const plan_entry& e = plan_list.entry[i];
            const int from = e.from > 99 ? 100 + unpromoted_kind(cur_board[e.from]) : e.from;
            out.push_back({e.reason, e.score, from, e.to, e.extra_square, e.extra_value});
        }
        return out;
    }

    struct fixture {
        const char* what;
        std::string sfen;
        plans expected;
        node state = {};
    };
    // Each case for sente in the exact order, then mirrored for gote as a set (both sides walk
    // the piece list and the king steps in the same order, so gote's order differs).
    static void check(const std::vector<fixture>& cases, const std::function<void()>& rule) {
        for (const fixture& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(run(c.sfen, sente, rule, c.state), c.expected) << c.sfen;
            EXPECT_EQ(sorted(run(test::mirror_sfen(c.sfen), gote, rule, c.state)),
                      sorted(mirrored(c.expected)))
                << "mirrored " << c.sfen;
        }
    }
};

using test::sfen_of;

// ---- plan_promoted_approach -----------------------------------------------------------------

// Gote's king on 51 throughout; the strong pieces are silvers, which do not cover the squares
// the sente pieces step to.
TEST_F(RulesPlay, PromotedApproach) {
    check(
        {
            // Back from 31 to 32 beside the silver on 42; sideways to 41 the king covers it.
            {"tokin on rank 1 steps back",
             sfen_of({{99, "K"}, {51, "k"}, {31, "+P"}, {42, "s"}}),
             {{198, 20, 31, 32}}},
            {"on the king's file only the step back",
             sfen_of({{99, "K"}, {54, "k"}, {51, "+P"}, {62, "s"}}),
             {{198, 20, 51, 52}}},
            // To 43 next to the silver on 44; the diagonal 42 is the king's as much as ours.
            {"sideways towards the king's file",
             sfen_of({{99, "K"}, {51, "k"}, {33, "+P"}, {44, "s"}}),
             {{198, 20, 33, 43}}},
            {"diagonally forward",
             sfen_of({{99, "K"}, {71, "k"}, {33, "+N"}, {52, "s"}}),
             {{198, 20, 33, 42}}},
            {"from file 3 towards a lower king file nothing",
             sfen_of({{99, "K"}, {11, "k"}, {33, "+L"}, {22, "s"}, {21, "s"}}),
             {}},
            {"pawn steps up beside a silver, promoting",
             sfen_of({{99, "K"}, {51, "k"}, {34, "P"}, {43, "s"}}),
             {{198, 20, 34, 33 | 0x80}}},
            {"pawn on rank 5 stays", sfen_of({{99, "K"}, {51, "k"}, {35, "P"}, {44, "s"}}), {}},
            {"a pawn beside is no strong piece",
             sfen_of({{99, "K"}, {51, "k"}, {34, "P"}, {43, "p"}}),
             {}},
            {"more than five files from the king",
             sfen_of({{99, "K"}, {91, "k"}, {31, "+P"}, {42, "s"}}),
             {}},
            {"no enemy king",
             sfen_of({{99, "K"}, {31, "+P"}, {42, "s"}, {34, "P"}, {43, "s"}}),
             {}},
        },
        plan_promoted_approach);
}

// ---- plan_lance_rook_file_drop --------------------------------------------------------------

// The lance on 45 covers 42 behind gote's king on 51 from the next file; the squares behind
// the lance are walked down the file until the next one is occupied or covered.
TEST_F(RulesPlay, LanceRookFileDrop) {
    check(
        {
            {"empty file to the edge: drop on the last square",
             sfen_of({{99, "K"}, {51, "k"}, {45, "L"}}, "L"),
             {{47, 50, lance_drop, 49}}},
            // 48 holds a pawn; the rook on 27 reaches 47 along the rank.
            {"occupied square ends the walk, rook joins",
             sfen_of({{99, "K"}, {51, "k"}, {45, "L"}, {48, "P"}, {27, "R"}}, "LR"),
             {{47, 50, 27, 47}, {47, 50, lance_drop, 47}, {47, 50, rook_drop, 47}}},
            // The bishop on 66 covers 48.
            {"covered square ends the walk",
             sfen_of({{19, "K"}, {51, "k"}, {45, "L"}, {66, "b"}}, "R"),
             {{47, 50, rook_drop, 47}}},
            {"a rook on the next file",
             sfen_of({{99, "K"}, {51, "k"}, {44, "R"}}, "L"),
             {{47, 50, lance_drop, 49}}},
            {"nothing in hand, no rook to join", sfen_of({{99, "K"}, {51, "k"}, {45, "L"}}), {}},
            // The gold on 32 also covers 42: the king is not its first attacker, and two
            // attackers against one qualify early only while gote's hand is empty.
            {"two enemy guards, gote's hand empty",
             sfen_of({{99, "K"}, {51, "k"}, {45, "L"}, {32, "g"}}, "L"),
             {{47, 50, lance_drop, 49}}},
            {"two enemy guards, gote holds a pawn",
             sfen_of({{99, "K"}, {51, "k"}, {45, "L"}, {32, "g"}}, "Lp"),
             {}},
            {"lance straight below the square",
             sfen_of({{99, "K"}, {51, "k"}, {43, "L"}}, "L"),
             {{47, 50, lance_drop, 49}}},
            {"enemy pawn in front of the lance",
             sfen_of({{99, "K"}, {51, "k"}, {43, "L"}, {42, "p"}}, "L"),
             {}},
            {"two files from the king", sfen_of({{99, "K"}, {61, "k"}, {45, "L"}}, "L"), {}},
            {"no enemy king", sfen_of({{99, "K"}, {45, "L"}}, "L"), {}},
        },
        plan_lance_rook_file_drop);
}

// ---- plan_bishop_lines ----------------------------------------------------------------------

// Sente's bishop on 77 looks up the diagonal 66-55-44-33-22-11; gote's piece on 44 can be hit
// by a pawn on 45.
TEST_F(RulesPlay, BishopLines) {
    check(
        {
            // Behind the rook 33, 22 and 11 are empty and uncovered: dragon value 13 + half
            // the bishop's promotion gain, capped at 10; the extras are the last and first.
            {"through uncovered squares to the edge",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}, {46, "P"}}),
             {{48, 10, 46, 45, 11, 33}}},
            {"pawn drop when none stands behind",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}}, "P"),
             {{48, 10, pawn_drop, 45, 11, 33}}},
            // The silver on 22 covers 33 and is guarded by nobody: half its base value 8 plus
            // half the promotion gain 7.
            {"enemy piece behind",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}, {46, "P"}, {22, "s"}}),
             {{48, 7, 46, 45, 22, 0}}},
            {"own piece behind",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}, {46, "P"}, {22, "S"}}),
             {}},
            // The gold on 44 could step to 55 where the bishop takes it unguarded.
            {"gold that cannot step back",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "g"}, {46, "P"}}),
             {{48, 10, 46, 45, 11, 33}}},
            // With the silver on 64 guarding 55 it steps back without loss.
            {"gold that steps back safely",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "g"}, {46, "P"}, {64, "s"}}),
             {}},
            {"own piece first", sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {55, "S"}}, "P"), {}},
            {"no pawn to use", sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}}), {}},
            {"pawn in the file already",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}, {48, "P"}}, "P"),
             {}},
        },
        plan_bishop_lines);
}

// An enemy pawn first on the diagonal is looked through only near the root, or in the opening
// a little deeper.
TEST_F(RulesPlay, BishopLinesPawnDepth) {
    const std::string pawn = sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "p"}}, "P");
    const plans hit = {{48, 10, pawn_drop, 45, 11, 33}};
    check({{"depth 2", pawn, hit, {.stage = 2, .depth = 2}},
           {"depth 3 in the middle game", pawn, {}, {.stage = 2, .depth = 3}},
           {"depth 4 in the opening", pawn, hit, {.stage = 1, .depth = 4}},
           {"depth 5 in the opening", pawn, {}, {.stage = 1, .depth = 5}}},
          plan_bishop_lines);
}

// ---- plan_clear_pawn_path -------------------------------------------------------------------

// Sente's pawn on 34 waits behind its own piece on 33.
TEST_F(RulesPlay, ClearPawnPath) {
    check(
        {
            // The silver takes the pawn on 42 with and without promotion: a tokin's gain 10.
            {"silver takes out of the way",
             sfen_of({{99, "K"}, {91, "k"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             {{58, 10, 33, 42 | 0x80}, {58, 10, 33, 42}}},
            // 33 is two squares below the king on 31: + 10.
            {"near the enemy king",
             sfen_of({{99, "K"}, {31, "k"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             {{58, 20, 33, 42 | 0x80}, {58, 20, 33, 42}}},
            // Gote's knight on 41 covers 33 once, the pawn guards it once: knight mode, the
            // knight only takes a knight.
            {"knight takes a knight",
             sfen_of({{99, "K"}, {91, "k"}, {34, "P"}, {33, "N"}, {41, "n"}}),
             {{58, 10, 33, 41 | 0x80}}},
            // The gold takes a bishop, a piece numerically above it: + 32 - 20. The knight
            // on 45 makes 33 twice guarded against the bishop's one.
            {"gold takes a higher piece",
             sfen_of({{99, "K"}, {91, "k"}, {34, "P"}, {33, "G"}, {45, "N"}, {42, "b"}}),
             {{58, 22, 33, 42}}},
            // Two guards against the bishop on 42 and the silver on 22: equal mode keeps
            // only captures; the bishop is above the silver (+ 32 - 18).
            {"equal mode captures only",
             sfen_of({{99, "K"}, {91, "k"}, {34, "P"}, {33, "S"}, {45, "N"}, {42, "b"}, {22, "s"}}),
             {{58, 10, 33, 22 | 0x80},
              {58, 10, 33, 22},
              {58, 24, 33, 42 | 0x80},
              {58, 24, 33, 42}}},
            // One guard each and the enemy's is the king on 23: the path may still clear.
            {"the king alone covers the square",
             sfen_of({{99, "K"}, {23, "k"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             {{58, 10, 33, 42 | 0x80}, {58, 10, 33, 42}}},
            {"a gold alone covers the square",
             sfen_of({{99, "K"}, {91, "k"}, {23, "g"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             {}},
            {"pawn on rank 5",
             sfen_of({{99, "K"}, {91, "k"}, {35, "P"}, {34, "S"}, {43, "p"}}),
             {}},
            {"endgame, nothing around the square",
             sfen_of({{99, "K"}, {91, "k"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             {},
             {.stage = 3}},
            {"endgame next to the king",
             sfen_of({{99, "K"}, {31, "k"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             {{58, 20, 33, 42 | 0x80}, {58, 20, 33, 42}},
             {.stage = 3}},
            {"no enemy king",
             sfen_of({{99, "K"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             {{58, 10, 33, 42 | 0x80}, {58, 10, 33, 42}}},
        },
        plan_clear_pawn_path);
}

// ---- Through the detectors ------------------------------------------------------------------

// The full order runs all four rules; the mid order runs the bishop lines. Only this family's
// codes are read: other families' rules run in the same orders.
TEST_F(RulesPlay, RowsOfTheOrders) {
    static constexpr int play_codes[] = {47, 48, 58, 198};
    const auto plans_of = [](const std::string& sfen, int (*detect)(int, int)) {
        EXPECT_TRUE(test::set_sfen(sfen));
        build_attack_maps();
        detect(sente, 0);
        plans out;
        for (int i = 0; i < plan_list.count; ++i)
            if (std::ranges::find(play_codes, int(plan_list.entry[i].reason)) !=
                std::end(play_codes))
                out.push_back({plan_list.entry[i].reason, plan_list.entry[i].score,
                               plan_list.entry[i].from, plan_list.entry[i].to});
        return sorted(out);
    };
    const auto full = [](int side, int quick) { return plan_detect(side, quick, 0); };
    const std::string bishop = sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}, {46, "P"}});
    EXPECT_EQ(plans_of(bishop, plan_detect_mid), (plans{{48, 10, 46, 45}}));
    EXPECT_EQ(plans_of(bishop, full), (plans{{48, 10, 46, 45}}));
    EXPECT_EQ(plans_of(sfen_of({{99, "K"}, {51, "k"}, {31, "+P"}, {42, "s"}}), full),
              (plans{{198, 20, 31, 32}}));
    EXPECT_EQ(plans_of(sfen_of({{99, "K"}, {91, "k"}, {34, "P"}, {33, "S"}, {42, "p"}}), full),
              (plans{{58, 10, 33, 42}, {58, 10, 33, 42 | 0x80}}));
}

// ---- Corpus ---------------------------------------------------------------------------------

// Over the corpus, for both sides and two node states: no rule changes what it reads, every
// plan moves a piece of the side from the board or its hand onto a board square, and the
// mirrored position gives gote the mirrored plans.
TEST_F(RulesPlay, CorpusProperties) {
    const struct {
        const char* name;
        void (*rule)();
    } rules[] = {
        {"plan_clear_pawn_path", plan_clear_pawn_path},
        {"plan_promoted_approach", plan_promoted_approach},
        {"plan_bishop_lines", plan_bishop_lines},
        {"plan_lance_rook_file_drop", plan_lance_rook_file_drop},
    };
    const node states[] = {{}, {.stage = 3, .depth = 3}};
    std::map<int, int> fired;
    for (const std::string& sfen : test::read_corpus()) {
        const std::string mirror = test::mirror_sfen(sfen);
        for (int side : {sente, gote}) {
            for (const node& n : states) {
                for (const auto& r : rules) {
                    SCOPED_TRACE(testing::Message() << r.name << " side " << side << " stage "
                                                    << n.stage << " " << sfen);
                    EXPECT_TRUE(test::set_sfen(sfen));
                    build_attack_maps();
                    set_node(n);
                    plan_setup_side(side);
                    const test::state_snapshot before = test::state_snapshot::take();
                    r.rule();
                    EXPECT_TRUE(before == test::state_snapshot::take());
                    plans got;
                    for (int i = 0; i < plan_list.count; ++i) {
                        const plan_entry& e = plan_list.entry[i];
                        const int code = cur_board[e.from];
                        EXPECT_TRUE(is_piece(code) && owner_of(code) == side) << int(e.from);
                        EXPECT_TRUE(is_board_square(e.from) ||
                                    (e.from >= first_hand_slot && e.from < hand_end[0]));
                        EXPECT_TRUE(is_board_square(e.to & 0x7F));
                        const int from = e.from > 99 ? 100 + unpromoted_kind(code) : e.from;
                        got.push_back(
                            {e.reason, e.score, from, e.to, e.extra_square, e.extra_value});
                        ++fired[e.reason];
                    }
                    EXPECT_EQ(sorted(run(mirror, opponent_of(side), r.rule, n)),
                              sorted(mirrored(got)));
                }
            }
        }
    }
    std::string codes;
    for (const auto& [code, count] : fired)
        codes += std::to_string(code) + ":" + std::to_string(count) + " ";
    RecordProperty("codes", codes);
}

// Positions without one king or both: every rule runs and the king-keyed ones add nothing.
TEST_F(RulesPlay, KinglessBoards) {
    const std::string boards[] = {
        sfen_of({{45, "L"}, {34, "P"}, {33, "S"}, {42, "p"}, {31, "+P"}, {77, "B"}, {44, "r"}},
                "LRP"),
        sfen_of({{51, "k"}, {45, "L"}, {34, "P"}, {33, "+P"}, {43, "s"}}, "L"),
    };
    for (const std::string& sfen : boards) {
        for (int side : {sente, gote}) {
            SCOPED_TRACE(testing::Message() << sfen << " side " << side);
            EXPECT_TRUE(test::set_sfen(sfen));
            build_attack_maps();
            plan_setup_side(side);
            const test::state_snapshot before = test::state_snapshot::take();
            plan_clear_pawn_path();
            plan_bishop_lines();
            EXPECT_TRUE(before == test::state_snapshot::take());
            if (target::king_square(plan_context.enemy_colour) != 0) continue;
            plan_list.count = 0;
            plan_promoted_approach();
            plan_lance_rook_file_drop();
            EXPECT_EQ(plan_list.count, 0);
        }
    }
}

}  // namespace
}  // namespace quendo
