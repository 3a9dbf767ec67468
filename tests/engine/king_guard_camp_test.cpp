// The king guard's rules for the camp, the major pieces, advanced enemy pawns and the endgame
// neighbours, each on a small position; and over the corpus, which of them fire.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "movegen/king_guard.h"
#include "plans/castle_plans.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;
using test::set_target_node;
using test::sorted_candidates;

// The king guard's context for the side, as the hub sets it, on an empty list; no castle plan
// unless the case names one.
bool set_guard_node(const std::string& sfen, node_setup n, int side, int plan = -1) {
    if (!set_target_node(sfen, n)) return false;
    best_gain = 0;
    guard_trace_on = false;
    castle_plan_index[0] = castle_plan_index[1] = -1;
    active_castle_plan[0] = active_castle_plan[1] = active_castle_plan_t{};
    castle_plan_index[side_index(side)] = plan;
    gen_king_guard(side);
    cur_movlist().count = 0;
    return true;
}

// The expected list, sorted, with a capital kind letter (P, L, N, S, G) standing for the hand
// slot of the guarded side's piece of that kind and "+t" for the promoting target t.
std::string expand(const std::string& text) {
    const std::string kinds = " PLNSG";
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        std::istringstream fields(item);
        std::string from, to, priority;
        fields >> from >> to >> priority;
        if (kinds.find(from[0]) != std::string::npos)
            from = std::to_string(
                hand_slot(guard_context.guard_index, static_cast<int>(kinds.find(from[0]))));
        if (to[0] == '+') to = std::to_string(std::stoi(to.substr(1)) | 0x80);
        items.push_back(from + " " + to + " " + priority);
    }
    std::sort(items.begin(), items.end());
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

struct king_guard_camp_case {
    const char* name;
    const char* position;
    int side;
    node_setup node;
    const char* expected;  // sorted, in expand's notation
    int plan = -1;
    int gain = 0;
};

void run_cases(void (*rule)(), std::initializer_list<king_guard_camp_case> cases) {
    for (const king_guard_camp_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_guard_node(c.position, c.node, c.side, c.plan));
        best_gain = c.gain;
        rule();
        EXPECT_EQ(sorted_candidates(), expand(c.expected));
    }
}

TEST(KingGuardCamp, CampAgainstBishopDrop) {
    // Without the silver on 39 nothing of sente holds 28: a silver dropped on 39, or the gold
    // on 49 stepping to 38 or 39, covers it against a bishop drop.
    const char* hole = "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKG1NL b Sb 1";
    // The same with the king on 98: in stage 2 the silver drop lands too far from it.
    const char* king_far = "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/KB7/LNSG1G1NL b Sb 1";
    run_cases(guard_camp_against_bishop_drop,
              {
                  {"hole on 28", hole, sente, {}, "S 39 4, 49 38 4, 49 39 4"},
                  {"stage 2, king near", hole, sente, {.stage = 2}, "S 39 4, 49 38 4, 49 39 4"},
                  {"stage 2, king far", king_far, sente, {.stage = 2}, "49 38 4, 49 39 4"},
                  {"stage 3", hole, sente, {.stage = 3}, ""},
                  {"no bishop in the enemy's hand",
                   "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKG1NL b S 1",
                   sente,
                   {},
                   ""},
              });
}

TEST(KingGuardCamp, RookSortie) {
    // The rook on 28 walks up to 26, which the gold on 35 holds, and goes beyond it to every
    // square up to the pawn on 21 that the enemy leaves alone: 24, and 23 promoting (25 is
    // the gold's, 22 the pawn's).
    const char* position = "4k2p1/9/9/9/6g2/9/9/7R1/4K4 b - 1";
    run_cases(guard_rook_sortie,
              {
                  {"past the gold's square", position, sente, {}, "28 24 3, 28 +23 3"},
                  {"gote, the mirror",
                   "4k4/1r7/9/9/2G6/9/9/9/1P2K4 w - 1",
                   gote,
                   {},
                   "82 86 3, 82 +87 3"},
                  {"own piece before any attacked square",
                   "4k2p1/9/9/9/6g2/9/7S1/7R1/4K4 b - 1",
                   sente,
                   {},
                   ""},
                  {"rook on its second rank", "4k4/7R1/9/9/6g2/9/9/9/4K4 b - 1", sente, {}, ""},
              });
}

TEST(KingGuardCamp, MajorPieceMoves) {
    // Bishop on 88 with the pawn on 77, the lance on 99 and the silver on 79 around it: 97 is
    // its only free square. Of the pieces it defends, the lance takes the first three moves,
    // then the pawn and the silver one each.
    const char* guarded = "4k4/9/9/9/9/9/2P6/1B7/L1S1K4 b - 1";
    // 99 is the only free square; the pawns on 77 and 97 and the silver stay around it.
    const char* corner_free = "4k4/9/9/9/9/9/P1P6/1B7/2S1K4 b - 1";
    run_cases(
        guard_major_piece_moves,
        {
            {"one free square",
             guarded,
             sente,
             {},
             "88 97 5, 99 98 30, 99 97 30, 99 96 30, 77 76 30, 79 78 30"},
            {"two free squares: left alone", "4k4/9/9/9/9/9/2P6/1B7/L3K4 b - 1", sente, {}, ""},
            {"corner free without a plan",
             corner_free,
             sente,
             {},
             "88 99 5, 97 96 30, 77 76 30, 79 78 30, 79 68 30"},
            {"plan 13 keeps the bishop off 99",
             corner_free,
             sente,
             {},
             "97 96 30, 77 76 30, 79 78 30, 79 68 30",
             13},
            {"yagura: the lance on 99 stays",
             guarded,
             sente,
             {},
             "88 97 5, 77 76 30, 79 78 30, 79 68 30",
             2},
            {"stage 1 plan 3: the lance stays",
             guarded,
             sente,
             {.stage = 1},
             "88 97 5, 77 76 30, 79 78 30, 79 68 30",
             3},
            {"gote, the mirror",
             "4k1s1l/7b1/6p2/9/9/9/9/9/4K4 w - 1",
             gote,
             {},
             "22 13 5, 11 12 30, 11 13 30, 11 14 30, 33 34 30, 31 32 30"},
            // The bishop's one free square is the knight on 77; the rook may not go to 89,
            // which the knight holds as often as the side, and goes to 78 at 30 less its threat
            // value there; after three moves each piece gets one.
            {"a boxed bishop guarding a rook",
             "4k4/9/9/9/9/9/P1n6/1B7/L1R1K4 b - 1",
             sente,
             {},
             "88 77 5, 99 98 30, 97 96 30, 79 78 28"},
            // The gold behind the rook may only go back along the rook's file: it stays.
            {"a boxed rook with a gold behind it",
             "4k4/9/9/9/7P1/6PRP/6SGS/9/4K4 b - 1",
             sente,
             {},
             "36 35 30, 16 15 30"},
        });
}

TEST(KingGuardCamp, EdgePawnFronts) {
    // The gote pawn on 16 moves to 17 next: a knight dropped on 29 meets it, a pawn on 18
    // stops it.
    run_cases(
        guard_edge_pawn_fronts,
        {
            {"pawn on rank 6", "4k4/9/9/9/9/8p/9/9/4K4 b NP 1", sente, {}, "N 29 3, P 18 5"},
            {"gote, the mirror", "4k4/9/9/P8/9/9/9/9/4K4 w np 1", gote, {}, "N 81 3, P 92 5"},
            {"pawn on rank 5: only the pawn", "4k4/9/9/9/8p/9/9/9/4K4 b NP 1", sente, {}, "P 17 5"},
            {"a pawn in the file", "4k4/9/9/9/9/8p/9/9/4K3P b NP 1", sente, {}, "N 29 3"},
            // The lance and the gold hold 17 as often as the pawn and the knight hit it: 8.
            {"front square held evenly twice",
             "4k4/9/9/9/7n1/8p/9/7G1/4K3L b NP 1",
             sente,
             {},
             "N 29 3, P 18 8"},
            // 17 held once against once with the silver behind it: the knight on 29 comes
            // for the pawn and again as a safe cover of 17.
            {"a silver behind the front square",
             "4k4/9/9/9/9/8p/9/8S/4K4 b N 1",
             sente,
             {},
             "N 29 6"},
            {"stage 3 with something at stake",
             "4k4/9/9/9/9/8p/9/9/4K4 b NP 1",
             sente,
             {.stage = 3},
             "",
             -1,
             5},
        });
}

TEST(KingGuardCamp, EndgameNeighbours) {
    // The gote gold on 47 hits the neighbours 48 and 58 of the king on 59: gold drops that
    // hold them, three per square (49 serves both).
    const char* position = "4k4/9/9/9/9/9/5g3/9/4K4 b G 1";
    run_cases(guard_endgame_neighbours,
              {
                  {"gold near the king",
                   position,
                   sente,
                   {.stage = 3},
                   "G 39 15, G 48 15, G 49 30, G 58 15, G 69 15"},
                  {"stage 2", position, sente, {.stage = 2}, ""},
                  {"depth 2", position, sente, {.stage = 3, .depth = 2}, ""},
              });
}

TEST(KingGuardCamp, AttackedNearGuard) {
    // The rook on 55 hits the gold on 58, held only by the king.
    run_cases(
        guard_attacked_near_guard,
        {
            {"rook on the gold", "4k4/9/9/9/4r4/9/9/4G4/4K4 b PL 1", sente, {}, "P 57 5, L 57 5"},
            {"with a gold in hand",
             "4k4/9/9/9/4r4/9/9/4G4/4K4 b PLG 1",
             sente,
             {},
             "P 57 5, L 57 5, G 48 5, G 49 5, G 69 5"},
            {"held twice", "4k4/9/9/9/4r4/9/9/4G4/3SK4 b PL 1", sente, {}, ""},
            {"ply 1", "4k4/9/9/9/4r4/9/9/4G4/4K4 b PL 1", sente, {.ply = 1}, ""},
            {"a pawn attacks first", "4k4/9/9/9/4r4/9/4p4/4G4/4K4 b PL 1", sente, {}, ""},
        });
}

TEST(KingGuardCamp, CornerExitDrop) {
    run_cases(
        guard_corner_exit_drop,
        {
            {"sente 99", "4k4/9/9/9/9/9/9/9/K8 b PSG 1", sente, {}, "P 89 10, S 89 10, G 89 10"},
            {"gote 11", "8k/9/9/9/9/9/9/9/4K4 w psg 1", gote, {}, "P 21 10, S 21 10, G 21 10"},
            {"a pawn in the file", "4k4/9/9/9/9/9/1P7/9/K8 b PSG 1", sente, {}, "S 89 10, G 89 10"},
            {"exit taken", "4k4/9/9/9/9/9/9/9/KN7 b PSG 1", sente, {}, ""},
            {"not in the corner", "4k4/9/9/9/9/9/9/K8/9 b PSG 1", sente, {}, ""},
            {"ply 1", "4k4/9/9/9/9/9/9/9/K8 b PSG 1", sente, {.ply = 1}, ""},
        });
}

TEST(KingGuardCamp, SilverEscapeFromGold) {
    // The gold on 56 hits the silver on 57, which the king holds: the silver goes where no
    // pawn-to-gold attacker hits first (46 and 66 are the gold's).
    const char* position = "4k4/9/9/9/9/4g4/4S4/3K5/9 b - 1";
    run_cases(guard_silver_escape_from_gold,
              {
                  {"gold hits the silver", position, sente, {}, "57 48 5, 57 56 5"},
                  {"ply 2", position, sente, {.ply = 2}, ""},
                  {"silver not defended", "4k4/9/9/9/9/4g4/4S4/9/4K4 b - 1", sente, {}, ""},
              });
}

// Each rule alone over the corpus, as the hub runs it at the root with nothing at stake. The
// rules that answer ordinary game positions must add candidates there; a king in its corner
// with pieces in hand and a silver chased by a gold do not occur in the corpus, and those two
// rules are shown by their fixtures above.
TEST(KingGuardCampCorpus, RulesFireOnGamePositions) {
    const struct {
        const char* name;
        void (*rule)();
        bool on_corpus;
    } rules[] = {{"guard_camp_against_bishop_drop", guard_camp_against_bishop_drop, true},
                 {"guard_rook_sortie", guard_rook_sortie, true},
                 {"guard_major_piece_moves", guard_major_piece_moves, true},
                 {"guard_edge_pawn_fronts", guard_edge_pawn_fronts, true},
                 {"guard_endgame_neighbours", guard_endgame_neighbours, true},
                 {"guard_attacked_near_guard", guard_attacked_near_guard, true},
                 {"guard_corner_exit_drop", guard_corner_exit_drop, false},
                 {"guard_silver_escape_from_gold", guard_silver_escape_from_gold, false}};
    std::map<std::string, int> fired;
    for (const std::string& sfen : test::read_corpus()) {
        ASSERT_TRUE(test::set_sfen(sfen));
        const int side = teban;
        const int stage = game_phase();
        if (is_in_check(side)) continue;
        for (const auto& r : rules) {
            ASSERT_TRUE(set_guard_node(sfen, {.stage = stage}, side));
            r.rule();
            fired[r.name] += cur_movlist().count;
        }
    }
    for (const auto& r : rules)
        if (r.on_corpus) {
            EXPECT_GT(fired[r.name], 0) << r.name;
        }
}

}  // namespace
}  // namespace quendo
