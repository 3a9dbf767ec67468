// The evaluation's tactical terms: the capture-and-threat score by node kind (full width,
// tactical, deeper), whether the opponent's threat stands, and the undefended-piece costs.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "eval/eval_tactics.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "slot_numbering.h"
#include "support/board_text.h"

namespace quendo {
namespace {

constexpr int inf = 32000;

struct node_kind {
    int depth = 0;
    int width = 6;
    int nostore = 0;
    int phase = 0;
};

// The position on ply 0 with the node state and the evaluation cells of a sente evaluation.
void set_node(const std::string& sfen, const node_kind& k, int side = sente) {
    ASSERT_TRUE(test::set_sfen(sfen)) << sfen;
    game_stage = 0;
    search_level = 0;
    search_depth = k.depth;
    search_width = k.width;
    score_inf = inf;
    select_piece_values(0);
    count_hands();
    build_attack_maps();
    set_eval_cells(side);
    node_phase = k.phase;
}

// Replaces a node buffer with the given entries (attacker, target, net).
struct entry_spec {
    int attacker;
    int target;
    int net;
};
void fill_list(capture_list_t& list, std::initializer_list<entry_spec> entries) {
    list.count = 0;
    for (const entry_spec& e : entries) {
        capture_entry& c = list.entry[list.count++];
        c.attacker = static_cast<std::uint8_t>(e.attacker);
        c.target = static_cast<std::uint8_t>(e.target);
        c.net = static_cast<std::int16_t>(e.net);
        c.gross = c.net;
    }
}

// Sente king 59, gote king 51; the gote pawn on 54 pushes to 55 with both gote golds guarding
// 56: the push stands unless sente may drop a pawn on 56.
const std::string push_stands = "4k4/9/9/4p4/3g1g3/9/9/9/4K4 b - 1";
const std::string push_stopped = "4k4/9/9/4p4/3g1g3/9/9/9/4K4 b P 1";

struct tactical_case {
    const char* name;
    const std::string* position;
    node_kind kind;
    std::initializer_list<entry_spec> own;
    std::initializer_list<entry_spec> opp;
    int opp_plans;  // the node cache's opponent plan score (-1: not detected)
    int expected;
};

TEST(EvalTactics, TacticalBalanceByNodeKind) {
    const node_kind full{0, 6, 0, 0};
    const node_kind full_late{0, 6, 0, 2};
    // Level 0 adds one tactical ply past the width; the threshold at depth 6 is 21.
    const node_kind tactical{6, 6, 0, 0};
    // Deeper nodes and the root's estimates; the threshold at depth 0 is 2, at depth 8 21.
    const node_kind quiet{0, 6, 1, 0};
    const node_kind deep{8, 6, 0, 0};
    const std::string* s = &push_stands;
    const std::string* p = &push_stopped;
    const tactical_case cases[] = {
        // Full width: the opponent's threats weigh 3/4 (the side can win something too) or 7/8,
        // two targets adding up.
        {"full: own gain, 3/4 of the threat", s, full, {{77, 76, 5}}, {{54, 55, 8}}, -1, -162},
        {"full: two targets add", s, full, {}, {{54, 55, 8}, {33, 34, 4}}, -1, -270},
        {"full: one target twice", s, full, {}, {{54, 55, 8}, {33, 55, 4}}, -1, -189},
        {"full: no threat, half the opponent's plan", s, full, {}, {}, 10, -135},
        {"full: no threat in phase 2", s, full_late, {}, {}, 10, 0},
        // Tactical nodes: T = 21.
        {"tactical: small own gain", s, tactical, {{77, 76, 5}}, {}, -1, 101},
        {"tactical: own gain past T", s, tactical, {{77, 76, 30}}, {}, -1, 1215},
        {"tactical: nothing either way", s, tactical, {}, {}, -1, 0},
        {"tactical: threat past T", s, tactical, {{77, 76, 30}}, {{54, 55, 25}}, -1, -506},
        {"tactical: own gain past T beats a threat",
         s,
         tactical,
         {{77, 76, 25}},
         {{54, 55, 8}},
         -1,
         900},
        {"tactical: small threat, big gain", s, tactical, {{77, 76, 10}}, {{54, 55, 2}}, -1, 216},
        {"tactical: half the own gain", s, tactical, {{77, 76, 5}}, {{54, 55, 8}}, -1, 67},
        {"tactical: own gain 1 is none; the push stands",
         s,
         tactical,
         {{77, 76, 1}},
         {{54, 55, 8}},
         -1,
         -216},
        {"tactical: stopped push, a quarter of it", p, tactical, {}, {{54, 55, 8}}, -1, -27},
        {"tactical: stopped push, the second threat",
         p,
         tactical,
         {},
         {{54, 55, 8}, {33, 34, 6}},
         -1,
         -81},
        // Deeper: own gain 10 against threats.
        {"quiet: no threat", s, quiet, {{77, 76, 10}}, {}, -1, 270},
        {"quiet: smaller threat", s, quiet, {{77, 76, 10}}, {{54, 55, 8}}, -1, 162},
        {"quiet: equal threat", s, quiet, {{77, 76, 10}}, {{54, 55, 10}}, -1, 135},
        {"quiet: the attacker taken back",
         s,
         quiet,
         {{77, 76, 10}, {66, 54, 7}},
         {{54, 55, 8}},
         -1,
         189},
        {"quiet: equal threat, attacker taken",
         s,
         quiet,
         {{77, 76, 10}, {66, 54, 7}},
         {{54, 55, 10}},
         -1,
         189},
        // Threats larger than the gain.
        {"quiet: the threat hits the own attacker",
         s,
         quiet,
         {{77, 76, 5}},
         {{33, 77, 12}},
         -1,
         135},
        {"quiet: the threat hits the second attacker",
         s,
         quiet,
         {{77, 76, 5}, {68, 67, 3}},
         {{33, 68, 12}},
         -1,
         81},
        {"quiet: larger threat, attacker taken",
         s,
         quiet,
         {{77, 76, 5}, {66, 54, 4}},
         {{54, 55, 12}, {33, 34, 3}},
         -1,
         108},
        {"quiet: two targets, the push stands",
         s,
         quiet,
         {{77, 76, 5}},
         {{54, 55, 12}, {33, 34, 4}},
         -1,
         -189},
        {"quiet: two targets, stopped, several own",
         p,
         quiet,
         {{77, 76, 5}, {68, 67, 3}},
         {{54, 55, 12}, {33, 34, 4}},
         -1,
         0},
        {"quiet: two targets, stopped, one own",
         p,
         quiet,
         {{77, 76, 5}},
         {{54, 55, 12}, {33, 55, 6}, {33, 34, 4}},
         -1,
         -54},
        {"quiet: one target, stopped", p, quiet, {{77, 76, 5}}, {{54, 55, 12}, {33, 55, 4}}, -1, 0},
        // The own capture from 56 takes the gold on 65, the first gote piece guarding 56.
        {"quiet: one target, stopped, the guard taken",
         p,
         quiet,
         {{56, 65, 5}},
         {{54, 55, 12}, {33, 55, 4}},
         -1,
         135},
        // No own gain.
        {"quiet: nothing either way", s, quiet, {}, {}, -1, 0},
        {"deep: threat past T", s, deep, {}, {{54, 55, 25}}, -1, -506},
        {"quiet: one threat that stands", s, quiet, {}, {{54, 55, 25}}, -1, -675},
        {"quiet: one threat stopped", p, quiet, {}, {{54, 55, 25}}, -1, -84},
        {"quiet: several, the first stands", s, quiet, {}, {{54, 55, 25}, {33, 34, 6}}, -1, -675},
        {"quiet: several stopped, two targets", p, quiet, {}, {{54, 55, 25}, {33, 34, 6}}, -1, -54},
        {"quiet: several stopped, one target", p, quiet, {}, {{54, 55, 25}, {33, 55, 6}}, -1, 0},
    };
    for (const tactical_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_node(*c.position, c.kind);
        fill_list(capture_list[0], c.own);
        fill_list(capture_list[1], c.opp);
        node_cache_t cache;
        cache.set_own_captures(0);
        cache.set_opp_captures(0);
        cache.set_opp_plans_best(c.opp_plans);
        EXPECT_EQ(tactical_balance(c.kind.nostore, sente, 27, cache), c.expected);
        EXPECT_EQ(eval_opp_best_net, c.opp.size() ? c.opp.begin()->net : 0);
    }
}

TEST(EvalTactics, KingAttackedAndNullMoves) {
    // The gote gold on 18, guarded by the pawn on 17, mates the king on 19; unguarded, the
    // king takes it.
    const std::string mated = "4k4/9/9/9/9/9/8p/8g/8K b - 1";
    const std::string escapes = "4k4/9/9/9/9/9/9/8g/8K b - 1";
    struct king_case {
        const char* name;
        const std::string* position;
        node_kind kind;
        bool lost;
    };
    const king_case cases[] = {
        {"full width: attacked is lost", &escapes, {0, 6, 0, 0}, true},
        {"tactical: attacked is lost", &escapes, {6, 6, 0, 0}, true},
        {"deeper: no escape", &mated, {0, 6, 1, 0}, true},
        {"deeper: the king takes the checker", &escapes, {0, 6, 1, 0}, false},
    };
    for (const king_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_node(*c.position, c.kind);
        node_cache_t cache;
        const int v = tactical_balance(c.kind.nostore, sente, 27, cache);
        if (c.lost)
            EXPECT_EQ(v, -inf);
        else
            EXPECT_GT(v, -inf);
    }

    // Two null moves into a node past ply 2 make the term 0, however large the threat.
    set_node(push_stands, {0, 6, 1, 0});
    copy_ply(0, 3);
    cur_ply = 3;
    refresh_cur_pointers();
    fill_list(capture_list[0], {});
    fill_list(capture_list[1], {{54, 55, 25}});
    node_cache_t cache;
    cache.set_own_captures(0);
    cache.set_opp_captures(0);
    search_line[1] = {1, 0};
    search_line[2] = {1, 0};
    EXPECT_EQ(tactical_balance(1, sente, 27, cache), 0);
    search_line[1] = {59, 58};
    EXPECT_EQ(tactical_balance(1, sente, 27, cache), -675);
    search_line[1] = search_line[2] = {};
    cur_ply = 0;
    refresh_cur_pointers();
}

TEST(EvalTactics, BuildsTheListsTheCacheLacks) {
    // The sente rook can take the undefended gote silver; the gote bishop on 95 the rook.
    const std::string sfen = "4k4/9/9/9/b3s4/9/9/9/4R1G1K b - 1";
    set_node(sfen, {0, 6, 1, 0});
    capture_list_t own, opp;
    capture_list_build(sente, own);
    capture_list_build(gote, opp);
    fill_list(capture_list[0], {});
    fill_list(capture_list[1], {});
    node_cache_t cache;
    tactical_balance(1, sente, 27, cache);
    ASSERT_GT(own.count, 0);
    EXPECT_EQ(capture_list[0].count, own.count);
    EXPECT_EQ(capture_list[1].count, opp.count);
    EXPECT_EQ(eval_own_best_net, own.entry[0].net);
    EXPECT_EQ(eval_opp_best_net, opp.count ? opp.entry[0].net : 0);
}

TEST(EvalTactics, ThreatStands) {
    struct stand_case {
        const char* name;
        std::string position;
        int from;
        int to;
        int opp_best;
        int expected;
    };
    const stand_case cases[] = {
        {"a push the opponent guards more", push_stands, 54, 55, 8, 1},
        {"a pawn drop stops the push", push_stopped, 54, 55, 8, 0},
        // With a sente pawn already on file 5 (on 58, short of 56) the drop is illegal.
        {"no drop with a pawn on the file", "4k4/9/9/4p4/3g1g3/9/9/4P4/4K4 b P 1", 54, 55, 8, 1},
        {"a push sente guards enough", "4k4/9/9/4p4/3g1g3/9/9/4R4/4K4 b - 1", 54, 55, 8, 0},
        // The rook on 91 is shut in by its own golds on 81 and 92: the silver on 82 wins it.
        {"a shut-in rook", "RG2k4/Gs7/9/9/9/9/9/9/4K4 b - 1", 82, 91, 8, 1},
        {"a rook that steps away", "R3k4/1s7/9/9/9/9/9/9/4K4 b - 1", 82, 91, 8, 0},
        {"a target worth no more than the attacker", "4k4/9/9/4r4/4P4/9/9/9/4K4 b - 1", 54, 55, 8,
         0},
        {"an empty target reached by a non-pawn", "4k4/9/9/4g4/9/9/9/9/4K4 b - 1", 54, 55, 8, 0},
    };
    for (const stand_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_node(c.position, {});
        eval_opp_best_net = c.opp_best;
        EXPECT_EQ(threat_stands(c.from, c.to), c.expected);
    }
}

TEST(EvalTactics, LoosePieceBalance) {
    struct loose_case {
        const char* name;
        const char* position;
        int phase;
        int expected;  // for sente; gote gets the negation
    };
    const loose_case cases[] = {
        {"kings only", "4k4/9/9/9/9/9/9/9/4K4 b - 1", 0, 0},
        {"silver near its king", "4k4/9/9/9/9/9/6S2/9/4K4 b - 1", 0, -5},
        {"silver far from its king", "4k4/9/9/9/6S2/9/9/9/4K4 b - 1", 0, -3},
        {"king on its castle square", "4k4/9/9/9/9/9/6S2/4K4/9 b - 1", 0, -3},
        {"pawn in its own half, pawn beyond", "4k4/9/9/9/6P2/9/7P1/9/4K4 b - 1", 0, -3},
        {"gold defended by the rook", "4k4/9/9/9/9/9/6G2/6R2/4K4 b - 1", 0, -2},
        // The knight's head 28 is empty and unguarded: 3, or 8 when the gote rook attacks it;
        // the knight itself and the gote rook are undefended.
        {"knight with an empty head", "4k4/9/9/9/9/9/9/9/4K2N1 b - 1", 0, -4},
        {"knight with an attacked head", "4k2r1/9/9/9/9/9/9/9/4K2N1 b - 1", 0, -8},
        // Late phases count silvers and golds only.
        {"late: pawns and knights left out", "4k2r1/9/9/9/6P2/9/6S2/9/4K3N b - 1", 2, -5},
        {"gote's loose gold counts for sente", "4k4/9/6g2/9/9/9/9/9/4K4 b - 1", 0, 5},
    };
    for (const loose_case& c : cases) {
        SCOPED_TRACE(c.name);
        node_kind k;
        k.phase = c.phase;
        set_node(c.position, k);
        EXPECT_EQ(loose_piece_balance(sente), c.expected);
        EXPECT_EQ(loose_piece_balance(gote), -c.expected);
    }
}

// The capture lists as (attacker, target, net) in list order, squares mirrored when asked.
std::vector<std::tuple<int, int, int>> lists_text(bool mirrored) {
    std::vector<std::tuple<int, int, int>> out;
    for (const capture_list_t& list : capture_list) {
        out.emplace_back(-1, -1, list.count);
        for (int i = 0; i < list.count; ++i) {
            const capture_entry& e = list.entry[i];
            const auto sq = [mirrored](int q) { return mirrored ? 110 - q : q; };
            out.emplace_back(sq(e.attacker), sq(e.target), e.net);
        }
    }
    return out;
}

// Sente's terms on a corpus position equal gote's on the mirrored one, and no term changes the
// position, the maps or the hands. The capture lists keep equal gains in the order of their
// target squares (11 to 99), which the mirror image reverses; the tactical term reads the
// second entries, so it is compared where both images list the same entries in the same order.
TEST(EvalTactics, MirrorAndNoMutationOverCorpus) {
    const std::vector<std::string> corpus = test::read_corpus();
    ASSERT_FALSE(corpus.empty());
    struct values {
        int term[2];
        std::vector<std::tuple<int, int, int>> lists[2];
        int loose;
        int loose_late;
    };
    auto terms = [](const std::string& sfen, int side, bool mirrored) {
        values v{};
        for (int pass = 0; pass < 2; ++pass) {
            const node_kind k = pass ? node_kind{0, 6, 1, 0} : node_kind{0, 6, 0, 0};
            set_node(sfen, k, side);
            // Pieces are visited in slot order, which a position text assigns in its reading
            // order: number them from the side for both images.
            test::number_pieces_from_side(side);
            const test::state_snapshot before = test::state_snapshot::take();
            node_cache_t cache;
            v.term[pass] = tactical_balance(k.nostore, side, 27, cache);
            v.lists[pass] = lists_text(mirrored);
            EXPECT_TRUE(before == test::state_snapshot::take()) << sfen;
            EXPECT_GE(v.term[pass], -inf);
            EXPECT_LT(v.term[pass], inf);
        }
        v.loose = loose_piece_balance(side);
        node_phase = 2;
        v.loose_late = loose_piece_balance(side);
        return v;
    };
    int compared = 0;
    for (const std::string& sfen : corpus) {
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        const int side = teban;
        const values a = terms(sfen, side, false);
        const values b = terms(test::mirror_sfen(sfen), opponent_of(side), true);
        for (int pass = 0; pass < 2; ++pass) {
            if (a.lists[pass] != b.lists[pass]) continue;
            EXPECT_EQ(a.term[pass], b.term[pass]) << "pass " << pass;
            ++compared;
        }
        EXPECT_EQ(a.loose, b.loose);
        EXPECT_EQ(a.loose_late, b.loose_late);
    }
    // Most positions have no tie that the mirror reorders.
    EXPECT_GT(compared, static_cast<int>(corpus.size()));
}

TEST(EvalTactics, DepthGainThreshold) {
    search_level = 5;
    game_stage = 2;
    EXPECT_EQ(depth_gain_threshold(0), 7);
    EXPECT_EQ(depth_gain_threshold(7), 22);
    EXPECT_EQ(depth_gain_threshold(30), 25);  // depths past 8 read the last column
    search_level = 0;
    game_stage = 0;
    EXPECT_EQ(depth_gain_threshold(1), 12);
}

}  // namespace
}  // namespace quendo
