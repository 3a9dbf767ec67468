// The attack proposers against a king castled by an edge file, and the lance proposers: each
// alone on small positions, the follow-up drop on a played line, and the corpus mirror run.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "movegen/attack_proposals.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "proposal_fixture.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo {
namespace {

// cur_ply's list as "from to priority", a drop's from written as the kind dropped (P or L),
// since hand slot numbers depend on the order of the position text.
std::string listed() {
    const movlist_t& list = cur_movlist();
    std::string out;
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        std::string from = std::to_string(e.from);
        if (is_hand_slot(e.from)) from = kind_of(cur_board[e.from]) == kind_pawn ? "P" : "L";
        out +=
            (i ? ", " : "") + from + " " + std::to_string(e.to) + " " + std::to_string(e.priority);
    }
    return out;
}

std::string run_case(const test::proposal_case& c) {
    test::proposed(c.proposer, c.sfen, c.ply, c.stage);
    return listed();
}

// The entries of a list, sorted (equal scores may come in another order in the mirror image),
// with every square s turned to 110 - s when mirrored (a promotion keeps its mark).
std::vector<std::string> items_of(const std::string& text, bool mirror) {
    std::vector<std::string> items;
    std::istringstream in(text);
    std::string from, to, priority;
    const auto turn = [mirror](int s) { return mirror ? (110 - (s & 0x7F)) | (s & 0x80) : s; };
    while (in >> from >> to >> priority) {
        if (priority.back() == ',') priority.pop_back();
        if (from != "P" && from != "L") from = std::to_string(turn(std::stoi(from)));
        items.push_back(from + " " + std::to_string(turn(std::stoi(to))) + " " + priority);
    }
    std::sort(items.begin(), items.end());
    return items;
}

TEST(EdgeProposals, Fixtures) {
    const test::proposal_case cases[] = {
        // The edge pawn thrust: 16 meets the enemy's pawn on 14 under a king on 22.
        {"thrust on file 1", prop_edge_pawn_thrust, "9/7k1/9/8p/9/8P/9/9/4K4 b NP 1", "16 15 3"},
        {"thrust on file 9", prop_edge_pawn_thrust, "9/1k7/9/p8/9/P8/9/9/4K4 b NP 1", "96 95 3"},
        {"thrust: the king is not on 22", prop_edge_pawn_thrust, "9/6k2/9/8p/9/8P/9/9/4K4 b NP 1",
         ""},
        {"thrust: 15 is taken", prop_edge_pawn_thrust, "9/7k1/9/8p/8N/8P/9/9/4K4 b NP 1", ""},

        // The silver takes the edge pawn only while the side attacks it more often.
        {"silver takes the loose edge pawn", prop_silver_takes_edge_pawn,
         "9/7k1/9/9/8p/7S1/9/9/4K4 b - 1", "26 15 3"},
        {"silver: one attacker against the lance's one", prop_silver_takes_edge_pawn,
         "8l/7k1/9/9/8p/7S1/9/9/4K4 b - 1", ""},
        {"silver: the pawn on 16 makes it two against one", prop_silver_takes_edge_pawn,
         "8l/7k1/9/9/8p/7SP/9/9/4K4 b - 1", "26 15 3"},
        {"silver on file 9", prop_silver_takes_edge_pawn, "9/1k7/9/9/p8/1S7/9/9/4K4 b - 1",
         "86 95 3"},

        // Both drops of the file are listed, though only one can be played.
        {"both edge drops", prop_edge_pawn_drop, "9/7k1/9/9/9/9/9/9/4K4 b NP 1", "P 14 5, P 13 5"},
        {"edge drop: 14 is taken", prop_edge_pawn_drop, "9/7k1/9/8p/9/9/9/9/4K4 b NP 1", "P 13 5"},
        {"edge drop: the side has a pawn on file 1", prop_edge_pawn_drop,
         "9/7k1/9/9/9/9/8P/9/4K4 b NP 1", ""},

        // The pawn below the enemy's second-file pawn; 32 is one of the king squares.
        {"drop at the pawn, king on 32", prop_pawn_drop_at_edge_pawn,
         "9/6k2/9/7p1/9/9/9/9/4K4 b P 1", "P 25 5"},
        {"drop at the pawn, king on 91", prop_pawn_drop_at_edge_pawn,
         "k8/9/9/1p7/9/9/9/9/4K4 b P 1", "P 85 5"},
        {"drop at the pawn: the side's pawn on file 2", prop_pawn_drop_at_edge_pawn,
         "9/6k2/9/7p1/9/9/7P1/9/4K4 b P 1", ""},
        {"drop at the pawn: king on 42", prop_pawn_drop_at_edge_pawn,
         "9/5k3/9/7p1/9/9/9/9/4K4 b P 1", ""},

        // The lance goes as far down as the empty squares below 23 reach: 24 to 26 here.
        {"lance below the pawn, king on 32", prop_lance_drop_at_edge_pawn,
         "9/6k2/7p1/9/9/9/7P1/9/4K4 b L 1", "L 26 10"},
        {"lance: the bishop on 48 covers 26", prop_lance_drop_at_edge_pawn,
         "9/6k2/7p1/9/9/9/7P1/5b3/4K4 b L 1", ""},
        {"lance: 24 is taken", prop_lance_drop_at_edge_pawn, "9/6k2/7p1/7n1/9/9/7P1/9/4K4 b L 1",
         ""},
        // Nothing below the pawn on file 8: the lance reaches the back rank, 89.
        {"lance on file 8 for king on 72", prop_lance_drop_at_edge_pawn,
         "9/2k6/1p7/9/9/9/9/9/4K4 b L 1", "L 89 10"},

        // A second lance behind the one on 17 that attacks the pawn below the king on 11.
        {"double lance behind", prop_double_edge_lance, "8k/9/8p/9/9/9/8L/9/4K4 b L 1", "L 18 10"},
        {"double lance between, 18 taken", prop_double_edge_lance, "8k/9/8p/9/9/9/8L/8S/4K4 b L 1",
         "L 16 10"},
        {"double lance: a promoted lance", prop_double_edge_lance, "8k/9/8p/9/9/9/8+L/9/4K4 b L 1",
         ""},
        {"double lance: king on 14", prop_double_edge_lance, "9/9/9/8k/8p/9/8L/9/4K4 b L 1", ""},

        // The rook comes to attack the square in front of the enemy lance (the pawn on 95 is
        // the only attacker of 94 so far, the lance its only defender): promoting on 83 (the
        // dragon's diagonal step, scored higher) or beside it on 84.
        {"lance front square", prop_lance_front_square, "4k4/9/l8/9/P8/9/9/9/1R2K4 b - 1",
         "89 211 10, 89 84 10"},
        // The gold drops on 85 and 84 pass the tests too but come after the rook's two.
        {"lance front: two moves at most", prop_lance_front_square,
         "4k4/9/l8/9/P8/9/9/9/1R2K4 b G 1", "89 211 10, 89 84 10"},
        {"lance front: the lance on rank 2", prop_lance_front_square,
         "4k4/l8/9/P8/9/9/9/9/1R2K4 b - 1", ""},
        {"lance front: the gold also defends 94", prop_lance_front_square,
         "4k4/9/lg7/9/P8/9/9/9/1R2K4 b - 1", ""},
    };
    for (const test::proposal_case& c : cases) {
        EXPECT_EQ(run_case(c), c.expected) << c.what;
        // Gote's image of the position proposes the mirrored moves.
        const std::string image = test::mirror_sfen(c.sfen);
        EXPECT_EQ(items_of(run_case({c.what, c.proposer, image.c_str(), ""}), false),
                  items_of(c.expected, true))
            << c.what << " (mirrored)";
    }
}

// A line played from ply 0 to ply 2: the side's move, then the enemy's reply, each recorded in
// the search line; the proposer then runs at ply 2.
struct line_move {
    int from, to;
};
std::string after_line(void (*proposer)(), const char* sfen, line_move first, line_move reply) {
    EXPECT_TRUE(test::set_target_node(sfen));
    std::fill(std::begin(search_line), std::end(search_line), search_line_entry{});
    for (const line_move m : {first, reply}) {
        search_line_entry& e = search_line[cur_ply];
        e.from = static_cast<std::uint8_t>(m.from);
        e.to = static_cast<std::uint8_t>(m.to);
        e.piece = cur_board[m.from];
        e.captured = cur_board[m.to];
        push_move(m.from, m.to, e.piece, e.captured);
    }
    build_attack_maps();
    cur_movlist().count = 0;
    search_level = 4;
    best_gain = own_best_gain = opp_best_gain = 0;
    fill_proposal_context(teban);
    proposer();
    return listed();
}

TEST(EdgeProposals, FollowupOnlyAfterThrustAndPawnRecapture) {
    struct row {
        const char* what;
        const char* sfen;
        line_move first, reply;
        const char* expected;
    };
    const row rows[] = {
        {"thrust and recapture: drop on 13",
         "9/7k1/9/8p/9/8P/9/9/4K4 b P 1",
         {16, 15},
         {14, 15},
         "P 13 5"},
        {"file 9", "9/1k7/9/p8/9/P8/9/9/4K4 b P 1", {96, 95}, {94, 95}, "P 93 5"},
        {"gote on file 1", "4k4/9/9/8p/9/8P/9/7K1/9 w p 1", {14, 15}, {16, 15}, "P 17 5"},
        // The lance on 11 takes, not the edge pawn.
        {"recapture by the lance", "8l/7k1/9/9/9/8P/9/9/4K4 b P 1", {16, 15}, {11, 15}, ""},
        // The reply starts on 14, but from a silver.
        {"recapture by a silver from 14", "9/7k1/9/8s/9/8P/9/9/4K4 b P 1", {16, 15}, {14, 15}, ""},
        {"12 is taken", "9/7kn/9/8p/9/8P/9/9/4K4 b P 1", {16, 15}, {14, 15}, ""},
        // The moves match, but the side's first move was not the thrust from 16.
        {"another first move", "9/7k1/9/8p/9/8P/9/9/4K4 b P 1", {59, 58}, {14, 15}, ""},
    };
    for (const row& r : rows)
        EXPECT_EQ(after_line(prop_edge_attack_followup, r.sfen, r.first, r.reply), r.expected)
            << r.what;
    // At ply 0 there is no line to read, even with the shape on the board.
    EXPECT_EQ(run_case({"ply 0", prop_edge_attack_followup, "9/7k1/9/9/8p/9/9/9/4K4 b PP 1", ""}),
              "");
}

// Every rule here mirrors: gote's image proposes the mirrored moves.
TEST(EdgeProposalsCorpus, MirroredAndUnchanged) {
    const int total = test::corpus_mirror_proposals(
        {prop_edge_attack_followup, prop_edge_pawn_drop, prop_lance_drop_at_edge_pawn,
         prop_pawn_drop_at_edge_pawn, prop_silver_takes_edge_pawn, prop_edge_pawn_thrust,
         prop_double_edge_lance, prop_lance_front_square});
    EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace quendo
