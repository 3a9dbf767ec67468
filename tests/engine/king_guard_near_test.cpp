// The king-guard rules near the king and along the lines into it, each on small positions
// with its exact candidate list, and how often each one fires over the position corpus.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "analysis_support.h"
#include "generator_soak.h"
#include "movegen/king_guard.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;
using test::node_setup;
using test::set_target_node;

// The king guard's context for the side, as the hub sets it, on an empty list.
bool set_guard_node(const std::string& sfen, node_setup n, int side = sente) {
    if (!set_target_node(sfen, n)) return false;
    best_gain = 0;
    recapture_square = 0;
    search_level = 0;
    guard_trace_on = false;
    gen_king_guard(side);
    cur_movlist().count = 0;
    return true;
}

// The expected list with "P", "L", "N", "S" and "G" standing for the guarded side's hand slots of
// those kinds.
std::string with_drops(std::string text) {
    const struct {
        char letter;
        int kind;
    } names[] = {{'P', kind_pawn},
                 {'L', kind_lance},
                 {'N', kind_knight},
                 {'S', kind_silver},
                 {'G', kind_gold}};
    for (const auto& n : names)
        for (std::size_t at = text.find(n.letter); at != std::string::npos;
             at = text.find(n.letter))
            text.replace(at, 1, std::to_string(hand_slot(guard_context.guard_index, n.kind)));
    return text;
}

struct king_guard_near_case {
    const char* name;
    const char* position;
    node_setup node;
    const char* expected;
    int side = sente;
    int gain = 0;
};

void run_cases(void (*rule)(), std::initializer_list<king_guard_near_case> cases) {
    for (const king_guard_near_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_guard_node(c.position, c.node, c.side));
        best_gain = c.gain;
        rule();
        EXPECT_EQ(candidates_text(), with_drops(c.expected));
    }
}

TEST(KingGuardNear, PileOnForkedTarget) {
    // The gold on 45 could take the loose pawn on 44, but it alone holds the knight on 35
    // against the gold on 25: the silver and a pawn add guards to 35, at the smaller value of
    // the pawn and the gold (the pawn's 2).
    const char* forked = "4k4/9/9/5p3/5GNg1/9/6S2/9/4K4 b P 1";
    run_cases(guard_pile_on_forked_target,
              {
                  {"guards for the second duty", forked, {}, "37 46 2, P 36 2"},
                  {"a quarter of the swing still below the pawn",
                   forked,
                   {},
                   "37 46 2, P 36 2",
                   sente,
                   11},
                  {"more at stake elsewhere", forked, {}, "", sente, 12},
                  // Without the knight the gold defends nothing and takes freely.
                  {"no second duty", "4k4/9/9/5p3/5G1g1/9/6S2/9/4K4 b P 1", {}, ""},
              });
}

TEST(KingGuardNear, KnightAndFront) {
    // King on 59 with a pawn in hand. An enemy knight in hand makes 47 and 67 the squares to
    // cover (three moves each at ply 0; the king's step to 58 covers both), and the pawn
    // drop in front on 58 shuts the file.
    const char* bare = "4k4/9/9/9/9/9/9/9/4K4 b Pn 1";
    // The tokin on 57 hits the neighbours 48, 58 and 68; drops onto them follow only while
    // the enemy holds more than pawns.
    const char* tokin = "4k4/9/9/9/9/9/4+p4/9/4K4 b Pp 1";
    const char* tokin_gold = "4k4/9/9/9/9/9/4+p4/9/4K4 b Ppg 1";
    run_cases(guard_knight_and_front,
              {
                  {"knight-check squares",
                   bare,
                   {},
                   "59 58 20, 59 48 10, P 48 10, 59 68 10, P 68 10, P 58 5"},
                  {"deeper than the level allows", bare, {.depth = 2}, ""},
                  {"gote mirror",
                   "4k4/9/9/9/9/9/9/9/4K4 w pN 1",
                   {},
                   "51 42 10, 51 52 20, P 42 10, 51 62 10, P 62 10, P 52 5",
                   gote},
                  // A knight on the board already aiming at 47: only that square.
                  {"knight on the board",
                   "4k4/9/9/9/6n2/9/9/9/4K4 b P 1",
                   {},
                   "59 58 10, 59 48 10, P 48 10, P 58 5"},
                  {"enemy holds only pawns", tokin, {}, "P 58 5"},
                  {"enemy holds a gold", tokin_gold, {}, "P 58 5, P 49 30, P 69 30"},
                  // Lances and knights beside a cramped king: 58 is held by the king alone
                  // against the tokin, so pawn, lance and knight drops close it.
                  {"cramped king",
                   "4k4/9/9/9/9/9/4+p4/3L1L3/3NKN3 b PLNg 1",
                   {},
                   "P 58 5, L 58 5, N 58 5"},
                  // A king on its far rank: the knight squares would wrap to other files.
                  {"entered king", "K8/9/9/9/9/9/9/9/8k b Pn 1", {}, ""},
                  {"gote king on its first rank",
                   "8k/9/9/9/9/9/9/9/K8 w pN 1",
                   {},
                   "11 12 10, 11 22 10, P 22 10, P 12 5",
                   gote},
              });
}

TEST(KingGuardNear, BlockAttackLines) {
    // The rook on 42 runs down file 4 onto the neighbours 48 and 49: a pawn on each square of
    // the line the side attacks (48 is on both lines, so it gets twice 3).
    const char* rook = "4k4/5r3/9/9/9/9/9/9/4K4 b P 1";
    run_cases(
        guard_block_attack_lines,
        {
            {"pawn drops", rook, {}, "P 49 3, P 48 6"},
            {"stage 2", rook, {.stage = 2}, "P 49 8, P 48 16"},
            {"a gold when no pawn is held", "4k4/5r3/9/9/9/9/9/9/4K4 b G 1", {}, "G 49 3, G 48 6"},
            {"ply 1 with little fire around the king", rook, {.ply = 1}, ""},
            {"stage 3 at ply 3", rook, {.stage = 3, .ply = 3}, ""},
            // The pawn on 67 hits 68 backed by the rook on 63: the line runs from the pawn to
            // the rook, and a silver blocks where the gold on 76 covers. Against a lance only
            // a lance or a knight would do.
            {"a pawn's backing rook", "4k4/9/3r5/9/9/2G6/3p5/9/4K4 b S 1", {}, "S 66 3, S 65 3"},
            {"a pawn's backing lance", "4k4/9/3l5/9/9/2G6/3p5/9/4K4 b S 1", {}, ""},
            // The bishop's diagonal into 97 crosses the edge file: only 86 is blocked.
            {"diagonal on the edge file", "4k4/9/9/9/2b6/9/1G7/K8/9 b P 1", {}, "P 86 3"},
            // The rook hits the own pawn on 58 in front of the king: a lance blocks on 57, but
            // that pawn does not step up the rook's file.
            {"no pawn step into a rook's file", "4k4/9/9/9/4r4/9/9/4P4/4K4 b L 1", {}, "L 57 3"},
        });
}

TEST(KingGuardNear, RookFileEntry) {
    // The rook on 52 comes down file 5 onto the own gold on 57 with the own rook behind:
    // a pawn between them keeps the file shut. Behind a bishop standing right before the own
    // rook the pawn goes beyond the rook. Behind an enemy silver, the own rook takes the
    // first square of the file the enemy does not reach.
    run_cases(guard_rook_file_entry,
              {
                  {"pawn between", "8k/4r4/9/9/9/9/4G4/9/3KR4 b P 1", {}, "P 58 10"},
                  {"pawn beyond the rook", "8k/4r4/9/9/9/9/4B4/4R4/3K5 b P 1", {}, "P 59 10"},
                  // A bishop with an empty square before the rook: one drop, never both.
                  {"one move in all", "8k/4r4/9/9/9/4B4/9/4R4/3K5 b P 1", {}, "P 57 10"},
                  {"only at ply 0", "8k/4r4/9/9/9/9/4G4/9/3KR4 b P 1", {.ply = 1}, ""},
                  {"rook takes the file", "8k/4r4/9/9/4s4/9/2R6/9/3K5 b - 1", {}, "77 57 20"},
                  {"a pawn on the file", "8k/4r4/9/9/4p4/9/2R6/9/3K5 b - 1", {}, ""},
              });
}

TEST(KingGuardNear, CoverAttackedNeighbours) {
    // The tokin on 57 hits 48, 58 and 68 as often as the king holds them: the pawn drops
    // that guard them, with 5; a rook on the rank raises it to 10.
    const char* tokin = "4k4/9/9/9/9/9/4+p4/9/4K4 b P 1";
    run_cases(guard_cover_attacked_neighbours,
              {
                  {"tokin", tokin, {}, "P 49 5, P 69 5"},
                  {"rook", "4k4/9/9/9/9/9/9/r8/2G1K4 b P 1", {}, "P 49 10, 79 68 10, 79 69 10"},
                  {"ply 1", tokin, {.ply = 1}, ""},
                  {"swing above 35", tokin, {}, "", sente, 36},
              });
    // A bishop or rook to take back first: no covers.
    ASSERT_TRUE(set_guard_node(tokin, {}));
    recapture_square = 77;
    guard_cover_attacked_neighbours();
    recapture_square = 0;
    EXPECT_EQ(candidates_text(), "");
}

TEST(KingGuardNear, SliderInterpositions) {
    // The bishop on 33 aims down the long diagonal at the gold on 66: pawns block on 55 and
    // 44 with 5; 55, held by the gold, is also a square of the bishop's reach the pawn may
    // take first (2 more). The squares towards the corner 11 are skipped (nothing behind).
    const char* gold = "4k4/9/6b2/9/9/3G5/9/9/K8 b P 1";
    run_cases(
        guard_slider_interpositions,
        {
            {"blocks before the gold", gold, {}, "P 55 7, P 44 5"},
            {"silver further back", "4k4/9/6b2/9/9/9/2S6/9/K8 b P 1", {}, "P 66 7, P 55 5, P 44 5"},
            // A pawn on 56 makes the side the stronger on 55: it steps in, as a square of the
            // bishop's reach (2) and as the block before the gold (5); no pawn drop in its file.
            {"pawn steps in", "4k4/9/6b2/9/9/3GP4/9/9/K8 b P 1", {}, "56 55 7, P 44 5"},
            {"swing 16 at ply 0", gold, {}, "", sente, 16},
            {"ply 1, depth 1, swing 10", gold, {.ply = 1, .depth = 1}, "P 55 7, P 44 5", sente, 10},
            {"ply 1, depth 1, swing 11", gold, {.ply = 1, .depth = 1}, "", sente, 11},
            {"depth 2 in the opening", gold, {.ply = 1, .depth = 2}, "P 55 7, P 44 5", sente, 5},
            {"depth 2 in the middle game", gold, {.stage = 2, .ply = 1, .depth = 2}, "", sente, 5},
        });
}

// Each rule alone after the hub has set the context, at the root of every corpus position
// (depth 0 and 2, the game stage as counted): how many candidates each one adds. The rules
// that never meet their situation in play-outs are pinned by the fixtures above only.
TEST(KingGuardNear, RulesFireOverTheCorpus) {
    const struct {
        std::string_view name;
        void (*rule)();
        bool fires_in_corpus;
    } rules[] = {
        {"guard_pile_on_forked_target", guard_pile_on_forked_target, true},
        {"guard_knight_and_front", guard_knight_and_front, true},
        {"guard_block_attack_lines", guard_block_attack_lines, true},
        {"guard_rook_file_entry", guard_rook_file_entry, false},
        {"guard_cover_attacked_neighbours", guard_cover_attacked_neighbours, true},
        {"guard_slider_interpositions", guard_slider_interpositions, true},
    };
    int fired[std::size(rules)] = {};
    for (const std::string& sfen : test::read_corpus()) {
        for (int depth : {0, 2}) {
            ASSERT_TRUE(set_target_node(sfen, {.depth = depth}));
            game_stage = static_cast<std::uint8_t>(game_phase());
            const int side = teban;
            if (is_in_check(side)) continue;
            best_gain = 0;
            recapture_square = 0;
            gen_king_guard(side);
            for (std::size_t i = 0; i < std::size(rules); ++i) {
                cur_movlist().count = 0;
                rules[i].rule();
                fired[i] += cur_movlist().count;
            }
            cur_movlist().count = 0;
        }
    }
    for (std::size_t i = 0; i < std::size(rules); ++i) {
        SCOPED_TRACE(rules[i].name);
        EXPECT_EQ(fired[i] > 0, rules[i].fires_in_corpus) << fired[i];
    }
}

// The whole guard on positions a few random plies above the corpus positions, where the
// rules gated on ply and depth run: nothing of the position changes and every candidate is a
// legal move of the side to move.
TEST(KingGuardNear, SoakOnRandomLines) {
    test::play_rng rng(19);
    int candidates = 0;
    const std::vector<std::string> corpus = test::read_corpus();
    for (std::size_t n = 0; n < corpus.size(); ++n) {
        SCOPED_TRACE(corpus[n]);
        ASSERT_TRUE(test::set_sfen(corpus[n]));
        const int plies = 1 + rng.below(3);
        for (int step = 0; step < plies; ++step) {
            const int side = (cur_ply & 1) ? opponent_of(teban) : teban;
            if (!test::push_random_legal_move(side, rng)) break;
            const int mover = opponent_of(side);
            game_stage = static_cast<std::uint8_t>(game_phase());
            search_depth = step;
            best_gain = rng.below(25);
            recapture_square = 0;
            build_attack_maps();
            cur_movlist().count = 0;
            if (is_in_check(mover)) continue;
            const test::state_snapshot before = test::state_snapshot::take();
            gen_king_guard(mover);
            EXPECT_TRUE(before == test::state_snapshot::take());
            const movlist_t& list = cur_movlist();
            for (int i = 0; i < list.count; ++i)
                EXPECT_EQ(check_move(list.entry[i].from, list.entry[i].to, mover), move_legal)
                    << "ply " << cur_ply << ": " << int(list.entry[i].from) << " "
                    << int(list.entry[i].to);
            candidates += list.count;
            cur_movlist().count = 0;
        }
        cur_ply = 0;
        refresh_cur_pointers();
        count_hands();
    }
    EXPECT_GT(candidates, 0);
}

// Run alone without the guarded king on the board (context king square 0), no rule reads
// around square 0 or adds anything, even with enemy sliders and pieces in hand about.
TEST(KingGuardNear, NoKingNoMoves) {
    ASSERT_TRUE(set_guard_node("4k4/4r4/6b2/9/4s4/9/2R6/9/9 b PLNSGn 1", {}));
    EXPECT_EQ(guard_context.guard_king_sq, 0);
    for (void (*rule)() :
         {guard_knight_and_front, guard_block_attack_lines, guard_cover_attacked_neighbours}) {
        rule();
        EXPECT_EQ(candidates_text(), "");
    }
}

}  // namespace
}  // namespace quendo
