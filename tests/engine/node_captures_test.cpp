// The node's own captures and its answers to the opponent's captures: exact lists on small
// positions set up as the node selection leaves them (both capture lists built, the gains
// published), the target limits by ply, the exchange-only node types, threat_max, and over the
// corpus that nothing but the list changes and every candidate is a legal move.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "analysis_support.h"
#include "corpus_mirror.h"
#include "plans/target_generators.h"
#include "search/capture_list.h"
#include "search/node_captures.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;
using test::node_setup;
using test::set_target_node;

// The node values as the selection sets them before its capture generators: both lists
// built, the best gains, the mutual gain and the published side.
void prepare_node(int side) {
    side_is_sente = side ? 1 : 0;
    opp_index = side ? 0 : 1;
    capture_list_build(side, capture_list[0]);
    capture_list_build(opponent_of(side), capture_list[1]);
    update_exchange_flag();
    const capture_list_t& own = capture_list[0];
    const capture_list_t& opp = capture_list[1];
    mutual_gain = own.count && opp.count && own.entry[0].target == opp.entry[0].attacker
                      ? own_best_gain + opp_best_gain
                      : 0;
    threat_max = 0;
    cur_movlist().count = 0;
}

// A node of the position with no moves on the search line or before the root.
bool node_captures_set_node(const std::string& sfen, node_setup n = {}, int level = 4) {
    for (search_line_entry& e : search_line) e = {};
    for (search_line_entry& e : game_line_before_root) e = {};
    search_level = level;
    if (!set_target_node(sfen, n)) return false;
    prepare_node(n.ply % 2 ? opponent_of(teban) : teban);
    return true;
}

// "from to priority" per candidate in list order, with " t<tag>" for a tagged one.
std::string list_text() {
    const movlist_t& list = cur_movlist();
    std::string out;
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        if (i) out += ", ";
        out +=
            std::to_string(e.from) + " " + std::to_string(e.to) + " " + std::to_string(e.priority);
        if (e.tag) out += " t" + std::to_string(e.tag);
    }
    return out;
}

TEST(NodeCaptures, AddByEstimateScalesTheBaseByTheEstimate) {
    struct estimate_case {
        const char* name;
        const char* position;
        int from, to, estimate;
        const char* expected;
    };
    const estimate_case cases[] = {
        {"no threat: the base", "4k4/9/9/9/9/9/9/9/K3R4 b - 1", 59, 58, 0, "59 58 10"},
        // The bishop dropped on 44 attacks the rook on 22: base + 2e.
        {"a small threat: base + 2e", "4k2r1/9/9/9/9/9/9/9/K8 b B 1", 111, 44, 14, "111 44 38"},
        // The knight on 43 forks the king on 51 and the rook on 31.
        {"a fork worth 100 or more: 255", "4k1r2/9/9/9/4N4/9/9/9/K8 b - 1", 55, 43, 166,
         "55 43 255"},
    };
    for (const estimate_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(node_captures_set_node(c.position));
        EXPECT_EQ(estimate_move_value(c.from, c.to, sente), c.estimate);
        add_by_estimate(sente, c.from, c.to, 10);
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

// Six sente pieces each attacked by a gote pawn that the piece can take back: seven own
// captures and six threats.
const char* const six_threats = "4k4/9/p1p1p1p1p/G1G1G1G1S/9/1p7/1S7/9/4K4 b - 1";

TEST(NodeCaptures, OwnCapturesExactLists) {
    struct capture_case {
        const char* name;
        const char* position;
        node_setup node;
        const char* expected;
    };
    const capture_case cases[] = {
        // Unguarded: the estimate joins the value, priority 4v (capped). The silver is also the
        // opponent's best attacker (it threatens the rook): a mutual gain of 30 or more tags
        // the first entry.
        {"a rook takes a free silver that threatens it",
         "4k4/9/9/4s4/4R4/9/9/9/K8 b - 1",
         {},
         "55 54 254 t5"},
        {"a free bishop taken: tagged", "4k4/9/9/4b4/4R4/9/9/9/K8 b - 1", {}, "55 54 254 t5"},
        // Guarded: priority from the estimate of the move, untagged even for a rook.
        {"a pawn takes a guarded rook", "4k4/9/4g4/4r4/4P4/9/9/9/K8 b - 1", {}, "55 54 254"},
        // Promotions onto empty squares enter promoting only.
        {"silver promotions", "4k4/9/9/5S3/9/9/9/9/K8 b - 1", {}, "44 181 12, 44 171 4, 44 161 4"},
        // The lance promotes on 12 rather than running on to 11.
        {"a lance stops short of the last rank",
         "4k4/9/9/9/8L/9/9/9/K8 b - 1",
         {},
         "15 140 4, 15 141 4"},
        // Six entries at depth 4 or less (the seventh, 14 to 23, is left out); the silver's
        // optional promotion adds the plain capture too.
        {"six entries near the root",
         six_threats,
         {},
         "54 53 16, 14 141 37, 14 13 36, 34 33 8, 74 73 8, 87 86 8, 94 93 8"},
        {"four entries deeper",
         six_threats,
         {.depth = 5},
         "54 53 16, 14 141 37, 14 13 36, 34 33 8, 74 73 8"},
        // Late in the game a deep node keeps only captures above a rook's promotion gain.
        {"deep small captures in the last stage", six_threats, {.stage = 3, .depth = 5}, ""},
    };
    for (const capture_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(node_captures_set_node(c.position, c.node));
        gen_captures(sente, target::king_square(gote));
        EXPECT_EQ(list_text(), c.expected);
    }
}

TEST(NodeCaptures, AnswersFiveTargetsAtTheRootAndFourElsewhere) {
    // Exchange answers only (type 1): each handled target takes its attacker back, so the list
    // shows which targets were handled, in threat order.
    ASSERT_TRUE(node_captures_set_node(six_threats));
    answer_opponent_captures(sente, 1);
    EXPECT_EQ(candidates_text(), "87 86 240, 54 53 176, 74 73 176, 34 33 176, 94 93 176");

    // The same board one ply deeper, sente to move there.
    std::string deeper = six_threats;
    deeper[deeper.find(" b ") + 1] = 'w';
    ASSERT_TRUE(node_captures_set_node(deeper, {.ply = 1}));
    answer_opponent_captures(sente, 1);
    EXPECT_EQ(candidates_text(), "87 86 240, 54 53 176, 74 73 176, 34 33 176");
}

TEST(NodeCaptures, AnswersByNodeTypeAndThreatMax) {
    struct answer_case {
        const char* name;
        const char* position;
        int type;
        const char* expected;
        int threat_max;
    };
    const answer_case cases[] = {
        // No threat: nothing, and a stale threat_max is cleared.
        {"no opponent capture", "4k4/9/9/5S3/9/9/9/9/K8 b - 1", 0, "", 0},
        // The gold on 58 escapes with 4V = 132: a full answer raises threat_max to the net.
        {"a rook threat met", "4k4/9/9/9/4r4/9/9/4G4/K8 b - 1", 0,
         "58 47 132, 58 67 132, 58 68 132, 58 48 132, 58 57 52", 33},
        {"exchanges only: nothing to take", "4k4/9/9/9/4r4/9/9/4G4/K8 b - 1", 1, "", 0},
        {"type 2 as type 1", "4k4/9/9/9/4r4/9/9/4G4/K8 b - 1", 2, "", 0},
        // The bishop's threat on the gold gets escapes below 4V = 80: answered, not met.
        {"a bishop threat answered below its size", "4k4/9/9/2b6/9/4G4/9/9/K8 b - 1", 0,
         "56 55 66, 56 45 66, 56 66 66, 56 57 66, 56 46 66, 56 65 4", 0},
        // The silver threatens the rook, which takes it back cleanly.
        {"the threatened piece takes its attacker", "4k4/9/9/4s4/4R4/9/9/9/K8 b - 1", 1,
         "55 54 254", 39},
    };
    for (const answer_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(node_captures_set_node(c.position));
        threat_max = 7;
        answer_opponent_captures(sente, c.type);
        EXPECT_EQ(candidates_text(), c.expected);
        EXPECT_EQ(threat_max, c.threat_max);
    }
}

TEST(NodeCaptures, AnswerRulesByDepth) {
    struct depth_case {
        const char* name;
        const char* position;
        int depth;
        bool own_captures_first;  // as the node runs them before its answers
        const char* expected;
        int threat_max;
    };
    // The gote silver on 44 threatens the sente silver on 55, which can take it.
    const char* const silver_threat = "4k4/9/9/5s3/4S4/9/9/9/8K b - 1";
    // The gote rook on 57 threatens to promote on a row of empty squares in every direction.
    const char* const rook_in_camp = "4k4/9/9/9/9/9/4r4/9/K8 b - 1";
    const depth_case cases[] = {
        // From depth 4 a lone attacker that the side can take is simply taken (4V = 72,
        // merged into the own capture) and the threat gets no other answer.
        {"a lone attacker taken deep", silver_threat, 4, true, "55 44 254", 0},
        {"the same threat answered in full above depth 4", silver_threat, 3, true,
         "55 44 254, 55 54 72, 55 64 72, 55 66 72, 55 46 72", 18},
        // The short cut needs a candidate list that already holds moves: the exchange takes
        // the silver and the escapes follow.
        {"an empty list: answered in full", silver_threat, 4, false,
         "55 44 254, 55 54 72, 55 64 72, 55 66 72, 55 46 72", 18},
        // Four or more such threats: halved at the root (4 * 16 / 2 = 32 for the king's
        // guards of 97), skipped from depth 1.
        {"many promotion threats halved at the root", rook_in_camp, 0, false, "99 98 32, 99 88 32",
         16},
        {"many promotion threats skipped deeper", rook_in_camp, 1, false, "", 0},
    };
    for (const depth_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(node_captures_set_node(c.position, {.depth = c.depth}));
        if (c.own_captures_first) gen_captures(sente, target::king_square(gote));
        answer_opponent_captures(sente, 0);
        EXPECT_EQ(candidates_text(), c.expected);
        EXPECT_EQ(threat_max, c.threat_max);
    }
}

// cur_ply's list as "from to priority", board squares mirrored back when asked.
std::string list_seen_from_sente(bool mirrored) {
    const auto sq = [mirrored](int s) { return mirrored && is_board_square(s) ? 110 - s : s; };
    const movlist_t& list = cur_movlist();
    std::string out;
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        if (i) out += ", ";
        out += std::to_string(sq(e.from)) + " " +
               std::to_string(sq(target_of(e.to)) | (e.to & 0x80)) + " " +
               std::to_string(e.priority);
    }
    return out;
}

TEST(NodeCaptures, SmallLateThreatsBehindTheKingGoUnanswered) {
    struct late_case {
        const char* name;
        const char* position;
        int stage;
        const char* expected;
    };
    // The first threat is the gote pawn on 13 against the silver on 14; the second, worth 2, a
    // gote gold or silver against a pawn behind the sente king on 55. Exchange answers only.
    const late_case cases[] = {
        {"early: answered", "4k4/9/8p/8S/4K4/9/4g4/4P4/9 b - 1", 0,
         "14 141 161, 14 13 160, 58 57 176"},
        {"late, three ranks behind the king: skipped", "4k4/9/8p/8S/4K4/9/4g4/4P4/9 b - 1", 3,
         "14 141 161, 14 13 160"},
        {"late, four ranks behind: skipped", "4k4/9/8p/8S/4K4/9/9/4g4/4P4 b - 1", 3,
         "14 141 161, 14 13 160"},
        {"late, two ranks behind and near: the pawn or the king takes the silver",
         "4k4/9/8p/8S/4K4/4s4/4P4/9/9 b - 1", 3, "14 141 161, 14 13 160, 57 56 254, 55 56 254"},
    };
    for (const late_case& c : cases) {
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (mirrored ? " (gote)" : ""));
            ASSERT_TRUE(node_captures_set_node(
                mirrored ? test::mirror_sfen(c.position) : c.position, {.stage = c.stage}));
            answer_opponent_captures(teban, 1);
            EXPECT_EQ(list_seen_from_sente(mirrored), c.expected);
        }
    }
}

// Over the corpus, at the root and one ply deeper at a few depths: both generators change
// nothing but cur_ply's list, and every candidate is a legal move.
TEST(NodeCaptures, CorpusKeepsThePositionAndListsLegalMoves) {
    const std::vector<std::string> corpus = test::read_corpus();
    ASSERT_FALSE(corpus.empty());
    int total = 0;
    for (std::size_t n = 0; n < corpus.size(); n += 7) {
        for (const node_setup node : {node_setup{.ply = 0, .depth = 0, .width = 2},
                                      node_setup{.ply = 1, .depth = 3, .width = 2},
                                      node_setup{.ply = 1, .depth = 6, .width = 2}}) {
            SCOPED_TRACE(corpus[n] + " ply " + std::to_string(node.ply) + " depth " +
                         std::to_string(node.depth));
            ASSERT_TRUE(node_captures_set_node(corpus[n], node));
            game_stage = static_cast<std::uint8_t>(game_phase());
            const int side = node.ply % 2 ? opponent_of(teban) : teban;
            prepare_node(side);
            if (is_in_check(side)) continue;
            const test::state_snapshot before = test::state_snapshot::take();
            gen_captures(side, target::king_square(opponent_of(side)));
            answer_opponent_captures(side, 0);
            EXPECT_TRUE(before == test::state_snapshot::take());
            const movlist_t& list = cur_movlist();
            for (int i = 0; i < list.count; ++i)
                EXPECT_EQ(check_move(list.entry[i].from, list.entry[i].to, side), move_legal)
                    << int(list.entry[i].from) << " " << int(list.entry[i].to);
            total += list.count;
        }
    }
    EXPECT_GT(total, 0);
}

// The list as sorted (to, priority), squares mirrored when asked; every candidate must be
// legal.
std::vector<std::pair<int, int>> take_list(int side, bool mirrored) {
    const auto sq = [mirrored](int s) { return mirrored ? 110 - s : s; };
    std::vector<std::pair<int, int>> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        EXPECT_EQ(check_move(e.from, e.to, side), move_legal) << int(e.from) << " " << int(e.to);
        out.emplace_back(sq(target_of(e.to)) | (e.to & 0x80), e.priority);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool distinct_nets(const capture_list_t& list) {
    for (int i = 1; i < list.count; ++i)
        if (list.entry[i].net == list.entry[i - 1].net) return false;
    return true;
}

// The mirror image of every corpus position (the other side to move) gives the mirrored
// candidates and the same threat_max. Both generators walk their capture lists in order and
// count entries, and the lists keep equal net gains in square order, which the mirror image
// reverses: positions where either list has two equal net gains are not compared. The guard
// generator picks among equal defenders in piece-slot order, which the images assign
// differently, so candidates are compared by destination and priority.
TEST(NodeCaptures, MirrorImageGivesTheMirroredCandidates) {
    int compared = 0;
    const std::vector<std::string> corpus = test::read_corpus();
    for (std::size_t n = 0; n < corpus.size(); n += 3) {
        for (const int depth : {0, 3}) {
            SCOPED_TRACE(corpus[n] + " depth " + std::to_string(depth));
            std::vector<std::pair<int, int>> lists[2];
            int maxima[2] = {};
            bool comparable = true;
            for (const bool mirrored : {false, true}) {
                ASSERT_TRUE(
                    node_captures_set_node(mirrored ? test::mirror_sfen(corpus[n]) : corpus[n],
                                           {.depth = depth, .width = 2}));
                game_stage = static_cast<std::uint8_t>(game_phase());
                const int side = teban;
                if (is_in_check(side)) {
                    comparable = false;
                    break;
                }
                prepare_node(side);
                comparable =
                    comparable && distinct_nets(capture_list[0]) && distinct_nets(capture_list[1]);
                gen_captures(side, target::king_square(opponent_of(side)));
                answer_opponent_captures(side, 0);
                maxima[mirrored] = threat_max;
                lists[mirrored] = take_list(side, mirrored);
            }
            if (!comparable) continue;
            ++compared;
            EXPECT_EQ(lists[0], lists[1]);
            EXPECT_EQ(maxima[0], maxima[1]);
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace quendo
