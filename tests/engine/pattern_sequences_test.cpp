// The built-in pattern sequences: the table and its reset, recognisers 1-7 on crafted
// positions and their mirror images, and the sequence step (following a line, the opponent's
// expected reply, illegal steps, the 12-ply bound, deactivation, pattern_in_progress).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "eval/pattern_sequences.h"
#include "pattern_fixture.h"
#include "position/position_stack.h"
#include "search/node_state.h"

namespace quendo::test {
namespace {

// Checks the pattern table directly, then drives the sequence step over small hand-made positions.
// A typical run resets the process-wide table, sets up a node, lets a recogniser activate a record
// or activates one by hand, plays moves, and looks for the expected candidate in the list the step
// returns. The order matters, because activation remembers the ply and game move current at that
// moment and later steps are judged against them. Squares are written from sente's side, and a
// view translates them so the same expectations also serve the mirrored run.
constexpr int P = kind_pawn;

// The pattern table is process-wide, and a sequence left active would make later tests'
// searches follow it: every test that fires a recogniser or steps a sequence puts the
// built-in table back when it ends.
class PatternRecognisers : public ::testing::Test {
  protected:
    // GoogleTest runs this even after a failed ASSERT has returned from the test body early, so a
    // half-played sequence does not leak into the next test.
    void TearDown() override { pattern_table_reset(); }
};
// Separate only to group the stepping tests; it relies on the inherited teardown for the table
// reset.
class PatternSequenceStep : public PatternRecognisers {};

// Compares chosen entries with literals, then dirties a record and checks that a second reset
// restores its step and clears its activation.
TEST(PatternTable, HoldsTheBuiltInStepsAndResetPutsThemBack) {
    pattern_table_reset();
    const pattern_record& r1 = pattern_table[1];
    // Each pair is from and to. A drop has the piece kind in place of the from square, so {P, 92}
    // drops a pawn on 92. The pair {0, 0} ends the line, which makes this nine steps and a
    // terminator.
    const int expected1[][2] = {{96, 95}, {94, 95}, {P, 92},  {91, 92},          {P, 93},
                                {92, 93}, {P, 94},  {93, 94}, {kind_knight, 86}, {0, 0}};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(r1.variation[0][k].from, expected1[k][0]) << k;
        EXPECT_EQ(r1.variation[0][k].to, expected1[k][1]) << k;
    }
    // A zero first step marks the second variation as empty, so record 1 has a single line.
    EXPECT_EQ(r1.variation[1][0].from, 0);
    // The second variations: 16 differs in the fourth step, 18 is longer than its first.
    EXPECT_EQ(pattern_table[16].variation[0][3].to, 81);
    EXPECT_EQ(pattern_table[16].variation[1][3].to, 82);
    // The 0x80 bit is a flag carried on top of the square, which occupies the low seven bits. The
    // stored value is 71 + 128 = 199, so a comparison with plain 71 would fail.
    EXPECT_EQ(pattern_table[16].variation[1][4].to, 71 | 0x80);
    EXPECT_EQ(pattern_table[18].variation[1][2].from, 37);
    EXPECT_EQ(pattern_table[18].variation[1][2].to, 45);
    EXPECT_EQ(pattern_table[8].variation[0][8].to, 33 | 0x80);
    // Every record has a first move; the longest runs 11 steps.
    for (int n = 1; n <= pattern_count; ++n) {
        EXPECT_NE(pattern_table[n].variation[0][0].to, 0) << n;
        // With the last slot zero, a walk along a built-in first variation meets a terminator
        // inside the array.
        EXPECT_EQ(pattern_table[n].variation[0][pattern_step_count - 1].to, 0) << n;
    }

    // Dirties three separate things, a step, the active flag and the start ply, so a reset that
    // restored just the moves or just the activation would be caught.
    pattern_table[10].variation[0][6] = {37, 17};
    pattern_table[10].active[1] = 1;
    pattern_table[10].start_ply[1] = 3;
    pattern_table_reset();
    EXPECT_EQ(pattern_table[10].variation[0][6].from, 28);
    EXPECT_EQ(pattern_table[10].variation[0][6].to, 18);
    EXPECT_EQ(pattern_table[10].active[1], 0);
    EXPECT_EQ(pattern_table[10].start_ply[1], 0);
}

// A position where recogniser n fires for sente, the same with one condition broken, and the
// deepest ply the recogniser accepts.
struct recogniser_case {
    // Also the index into pattern_table, which counts from 1.
    int number;
    // The shape is expected to fail at ply_limit + 1.
    int ply_limit;
    std::string hit;
    std::string miss;
    // Names the condition that miss breaks; used as the failure message.
    const char* broken;
};

// Other tests pick entries by position, [2] for recogniser 3, [3] for 4 and [5] for 6, so new
// cases belong at the end. Returned by value, so callers must copy what they keep from the
// temporary.
std::vector<recogniser_case> recogniser_cases() {
    // Upper-case letters are sente's pieces and lower-case gote's, on the board and in hand. Case
    // 1 needs three pawns in hand because its line drops one each on 92, 93 and 94; its miss holds
    // two. That miss is exactly the hit of case 2.
    return {
        {1, 1, sfen_of({{82, "k"}, {91, "l"}, {94, "p"}, {96, "P"}, {59, "K"}}, "N3P"),
         sfen_of({{82, "k"}, {91, "l"}, {94, "p"}, {96, "P"}, {59, "K"}}, "N2P"),
         "two pawns in hand"},
        {2, 1, sfen_of({{82, "k"}, {91, "l"}, {94, "p"}, {96, "P"}, {59, "K"}}, "N2P"),
         sfen_of({{82, "k"}, {91, "l"}, {94, "p"}, {83, "s"}, {96, "P"}, {59, "K"}}, "N2P"),
         "94 defended twice"},
        {3, 1,
         sfen_of({{32, "k"}, {11, "l"}, {19, "L"}, {14, "p"}, {23, "p"}, {16, "P"}, {59, "K"}},
                 "R2P"),
         sfen_of({{32, "k"},
                  {22, "g"},
                  {11, "l"},
                  {19, "L"},
                  {14, "p"},
                  {23, "p"},
                  {16, "P"},
                  {59, "K"}},
                 "R2P"),
         "22 occupied"},
        {4, 1,
         sfen_of({{82, "k"},
                  {72, "s"},
                  {61, "g"},
                  {91, "l"},
                  {94, "p"},
                  {96, "P"},
                  {11, "R"},
                  {59, "K"}},
                 "SLP"),
         sfen_of({{82, "k"},
                  {72, "s"},
                  {61, "g"},
                  {91, "l"},
                  {94, "p"},
                  {96, "P"},
                  {66, "R"},
                  {59, "K"}},
                 "SLP"),
         "the rook attacks 61 along the file"},
        {5, 2,
         sfen_of({{31, "k"},
                  {26, "S"},
                  {14, "p"},
                  {16, "P"},
                  {11, "l"},
                  {19, "L"},
                  {28, "R"},
                  {59, "K"}}),
         sfen_of({{31, "k"},
                  {26, "S"},
                  {14, "p"},
                  {16, "P"},
                  {11, "l"},
                  {19, "L"},
                  {28, "R"},
                  {59, "K"}},
                 "b"),
         "a bishop in gote's hand"},
        {6, 1,
         sfen_of({{41, "k"},
                  {26, "S"},
                  {36, "P"},
                  {25, "P"},
                  {34, "p"},
                  {23, "p"},
                  {28, "R"},
                  {59, "K"}}),
         sfen_of({{41, "k"},
                  {32, "g"},
                  {12, "s"},
                  {26, "S"},
                  {36, "P"},
                  {25, "P"},
                  {34, "p"},
                  {23, "p"},
                  {28, "R"},
                  {59, "K"}}),
         "23 defended twice"},
        {7, 1,
         sfen_of({{41, "k"},
                  {66, "S"},
                  {56, "P"},
                  {65, "P"},
                  {54, "p"},
                  {63, "p"},
                  {68, "R"},
                  {49, "K"}}),
         sfen_of({{41, "k"},
                  {66, "S"},
                  {56, "P"},
                  {65, "P"},
                  {54, "p"},
                  {63, "p"},
                  {86, "R"},
                  {49, "K"}}),
         "the rook attacks 66 along the rank"},
    };
}

// Runs three nodes per case and view: the shape within its ply limit, the shape one ply too deep,
// and the near miss.
TEST_F(PatternRecognisers, FireOnTheirShapeForEitherSideAndNotOnANearMiss) {
    for (const recogniser_case& c : recogniser_cases()) {
        for (const pattern_view_of& v : pattern_views) {
            SCOPED_TRACE(testing::Message() << "recogniser " << c.number << " " << v);
            // Both values are even, which keeps the view's own side to move.
            const int ply = c.ply_limit == 2 ? 2 : 0;  // 5 alone: 10 stops at ply 1

            pattern_table_reset();
            ASSERT_TRUE(set_pattern_node(v.sfen(c.hit), {ply}));
            EXPECT_TRUE(recognise_alone(v, c.number));
            expect_first_step(v, c.number, run_pattern_step(v));

            // The run above left the record active; without a reset the next checks would start
            // from that state.
            pattern_table_reset();
            // A limit of 1 is tried at ply 2 and a limit of 2 at ply 3, the first ply that must be
            // refused.
            ASSERT_TRUE(set_pattern_node(v.sfen(c.hit), {c.ply_limit + 1}));
            EXPECT_FALSE(recognise_alone(v, c.number)) << "past the ply limit";

            pattern_table_reset();
            ASSERT_TRUE(set_pattern_node(v.sfen(c.miss), {ply}));
            EXPECT_FALSE(recognise_alone(v, c.number)) << c.broken;
            // The returned list is ignored because another recogniser may rightly fire here: the
            // miss of case 1 is a hit for recogniser 2. What counts is that this record stays
            // inactive.
            run_pattern_step(v);
            EXPECT_FALSE(pattern_active(c.number, v.side())) << c.broken;
        }
    }
}

TEST_F(PatternRecognisers, FileOneEdgeAttackNeedsQuietEarlyPosition) {
    const std::string hit = recogniser_cases()[2].hit;
    struct gate {
        int stage;
        int gain;
        bool fires;
    };
    // The first row sits on both edges, stage 2 and gain 29, and still fires. Each other row
    // breaks one bound by one step while the other value is 0, so a failure shows which bound
    // moved.
    for (const gate g : {gate{2, 29, true}, gate{3, 0, false}, gate{0, 30, false}}) {
        for (const pattern_view_of& v : pattern_views) {
            SCOPED_TRACE(testing::Message() << v << " stage " << g.stage << " gain " << g.gain);
            ASSERT_TRUE(set_pattern_node(v.sfen(hit), {0, g.stage, g.gain}));
            EXPECT_EQ(recognise_alone(v, 3), g.fires);
        }
    }
}

// Recogniser 6's shape with a line of play through its whole sequence.
std::string silver_break_position() {
    return recogniser_cases()[5].hit;
}

// Lets the recogniser start the record at ply 0, then alternates between running the step and
// playing the move it should have proposed, until the line's terminator.
TEST_F(PatternSequenceStep, FollowingTheLineProposesEachNextStepForTheSideToMove) {
    // 6: board moves and the opponent's pawn drop; 4: the side's lance and pawn drops.
    struct line_case {
        int number;
        std::string position;
        int length;
    };
    const line_case cases[] = {{6, silver_break_position(), 7}, {4, recogniser_cases()[3].hit, 6}};
    for (const line_case& lc : cases) {
        for (const pattern_view_of& v : pattern_views) {
            SCOPED_TRACE(testing::Message() << "record " << lc.number << " " << v);
            pattern_table_reset();
            ASSERT_TRUE(set_pattern_node(v.sfen(lc.position)));
            // Read from the live table, so the test follows the built-in line without a second
            // copy of it.
            const pattern_step* steps = pattern_table[lc.number].variation[0];
            int k = 0;
            for (; k < pattern_step_count && steps[k].to; ++k) {
                SCOPED_TRACE(testing::Message() << "step " << k);
                // The ply doubles as the step index because the record starts at ply 0 and each
                // played move goes one ply deeper.
                ASSERT_EQ(cur_ply, k);
                const auto list = run_pattern_step(v);
                std::optional<pattern_candidate> c =
                    find_candidate(list, steps[k].from, steps[k].to);
                ASSERT_TRUE(c);
                EXPECT_EQ(c->priority, 50);
                // The first move's tag identifies its recogniser, for example tag_pattern_first +
                // 6; later steps share one tag that does not name the record.
                EXPECT_EQ(c->tag, k == 0 ? tag_pattern_first + lc.number : tag_pattern_step);
                // At k = 0 the record is at its own start ply, and at odd k the side to move is
                // the opponent, who has no record here. That leaves k = 2, 4 and 6 to answer 1.
                EXPECT_EQ(pattern_in_progress(v.side_at(k)), k > 0 && !(k & 1) ? 1 : 0);
                play_pattern_move(v, steps[k].from, steps[k].to);
            }
            // Guards the loop itself: a line cut short in the table would otherwise end it early
            // and pass.
            EXPECT_EQ(k, lc.length);
            // The sequence has ended: nothing more from it, and it is still the same record.
            for (const pattern_candidate& c : run_pattern_step(v))
                EXPECT_NE(c.tag, tag_pattern_step);
            EXPECT_TRUE(pattern_active(lc.number, v.side()));
            // A restart would have stored the present ply, 7 for record 6 or 6 for record 4,
            // instead of 0.
            EXPECT_EQ(pattern_table[lc.number].start_ply[side_index(v.side())], 0);
        }
    }
}

// A next step that cannot legally be played is skipped for this node without ending the sequence.
TEST_F(PatternSequenceStep, IllegalNextStepIsLeftOutAndTheRecordStaysActive) {
    // The silver on 26 is pinned against the king on 37 by the bishop on 15: it may not
    // retake on 35.
    const std::string pinned = sfen_of({{41, "k"},
                                        {15, "b"},
                                        {26, "S"},
                                        {36, "P"},
                                        {25, "P"},
                                        {34, "p"},
                                        {23, "p"},
                                        {28, "R"},
                                        {37, "K"}});
    for (const pattern_view_of& v : pattern_views) {
        SCOPED_TRACE(testing::Message() << v);
        pattern_table_reset();
        ASSERT_TRUE(set_pattern_node(v.sfen(pinned)));
        // This run also activates record 6, which the checks after the two moves depend on.
        ASSERT_TRUE(find_candidate(run_pattern_step(v), 36, 35));
        play_pattern_move(v, 36, 35);
        play_pattern_move(v, 34, 35);
        const auto list = run_pattern_step(v);
        EXPECT_FALSE(find_candidate(list, 26, 35));
        EXPECT_TRUE(pattern_active(6, v.side()));
        EXPECT_EQ(pattern_in_progress(v.side()), 1);
    }
}

TEST_F(PatternSequenceStep, LineLeavingTheSequenceProposesNothingAndEndsItRightAfterTheStart) {
    for (const pattern_view_of& v : pattern_views) {
        SCOPED_TRACE(testing::Message() << v);
        pattern_table_reset();
        ASSERT_TRUE(set_pattern_node(v.sfen(silver_break_position())));
        run_pattern_step(v);
        play_pattern_move(v, 36, 35);
        // The line expects 34x35 here, so the king move leaves it at the second step.
        play_pattern_move(v, 41, 42);  // gote does not take
        const auto list = run_pattern_step(v);
        EXPECT_FALSE(find_candidate(list, 26, 35));
        EXPECT_FALSE(pattern_active(6, v.side())) << "left at ply 2 of a start at ply 0";
    }
    // From a later start the record stays: only the search returning above it ends it.
    for (const pattern_view_of& v : pattern_views) {
        SCOPED_TRACE(testing::Message() << v << " started at ply 2");
        pattern_table_reset();
        // Recogniser 6 does not accept ply 2, hence the activation by hand. After two moves the
        // node is at ply 4, and the same departure that ended the record above leaves it active.
        ASSERT_TRUE(set_pattern_node(v.sfen(silver_break_position()), {2}));
        pattern_activate(6, v.side());
        play_pattern_move(v, 36, 35);
        play_pattern_move(v, 41, 42);
        EXPECT_FALSE(find_candidate(run_pattern_step(v), 26, 35));
        EXPECT_TRUE(pattern_active(6, v.side()));
    }
}

// The position allows both replies, 33 to 44 and 34x35, so the missing proposal of 34x35 comes
// from the choice of variation and not from legality.
TEST_F(PatternSequenceStep, SecondVariationIsFollowedWhenTheLineTakesIt) {
    // Record 18's first variation expects 33x44 after 36x35, its second 34x35 and then the
    // knight's jump to 45.
    const std::string position =
        sfen_of({{51, "k"}, {33, "s"}, {34, "p"}, {45, "p"}, {36, "P"}, {37, "N"}, {59, "K"}});
    for (const pattern_view_of& v : pattern_views) {
        SCOPED_TRACE(testing::Message() << v);
        pattern_table_reset();
        ASSERT_TRUE(set_pattern_node(v.sfen(position)));
        pattern_activate(18, v.side());
        play_pattern_move(v, 36, 35);
        // The opponent's expected reply comes from the first variation only.
        const auto reply = run_pattern_step(v);
        std::optional<pattern_candidate> c = find_candidate(reply, 33, 44);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->tag, tag_pattern_step);
        EXPECT_FALSE(find_candidate(reply, 34, 35));
        // Although never proposed, this reply is recognised once played, and the third step is
        // then taken from the second variation.
        play_pattern_move(v, 34, 35);
        c = find_candidate(run_pattern_step(v), 37, 45);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->tag, tag_pattern_step);
        EXPECT_EQ(c->priority, 50);
    }
}

TEST_F(PatternSequenceStep, NothingIsProposedTwelvePliesAfterTheStart) {
    // A made-up record of twelve steps: the rook and the gote king shuffle back and forth.
    const std::string position = sfen_of({{41, "k"}, {28, "R"}, {59, "K"}});
    // Four moves bring both pieces home, so twelve steps are three full rounds and the position at
    // ply 12 equals the one at ply 0.
    const pattern_step shuffle[4] = {{28, 27}, {41, 42}, {27, 28}, {42, 41}};
    for (const pattern_view_of& v : pattern_views) {
        SCOPED_TRACE(testing::Message() << v);
        pattern_table_reset();
        pattern_record& r = pattern_table[21];
        // Fills every slot, leaving no terminator: the ply bound alone has to stop the sequence.
        for (int k = 0; k < pattern_step_count; ++k) r.variation[0][k] = shuffle[k % 4];
        ASSERT_TRUE(set_pattern_node(v.sfen(position)));
        pattern_activate(21, v.side());
        for (int k = 0; k < pattern_step_count; ++k) {
            // Running the step at the start ply would end the hand-activated record, so following
            // begins one ply later.
            if (k > 0) {
                SCOPED_TRACE(testing::Message() << "ply " << k);
                std::optional<pattern_candidate> c =
                    find_candidate(run_pattern_step(v), shuffle[k % 4].from, shuffle[k % 4].to);
                ASSERT_TRUE(c);
                EXPECT_EQ(c->tag, tag_pattern_step);
            }
            play_pattern_move(v, shuffle[k % 4].from, shuffle[k % 4].to);
        }
        ASSERT_EQ(cur_ply, pattern_step_count);
        // 28 to 27 is playable again here, as 12 % 4 is 0, so its absence shows the bound at work
        // and not an illegal move.
        EXPECT_FALSE(find_candidate(run_pattern_step(v), 28, 27));
        // The bound silences the record without deactivating it, and pattern_in_progress applies
        // the same limit.
        EXPECT_TRUE(pattern_active(21, v.side()));
        EXPECT_EQ(pattern_in_progress(v.side()), 0);
    }
    pattern_table_reset();
}

TEST_F(PatternSequenceStep, RecordEndsWhenTheSearchReturnsToItsStartOrTheGameMoves) {
    struct when {
        // Ply at which the record is activated.
        int start_ply;
        // Ply at which the step is then run; a value above start_ply is reached by playing the
        // line's first two moves.
        int run_ply;
        int move_shift;  // game moves since the start (negative: taken back)
        bool stays;
    };
    // In order: back at the start ply, above the start, one game move later, one taken back, and
    // the control where nothing changed and the record must survive.
    const when cases[] = {
        {2, 2, 0, false}, {2, 0, 0, false}, {0, 2, 1, false}, {0, 2, -1, false}, {0, 2, 0, true},
    };
    const std::string position = silver_break_position();
    for (const pattern_view_of& v : pattern_views) {
        for (const when& w : cases) {
            SCOPED_TRACE(testing::Message() << v << " start " << w.start_ply << " run " << w.run_ply
                                            << " moves " << w.move_shift);
            pattern_table_reset();
            ASSERT_TRUE(set_pattern_node(v.sfen(position), {w.start_ply}));
            // Must be set before activation, which stores it as start_move; the shift below then
            // makes the current number 11, 9 or still 10.
            cur_move_no = 10;
            pattern_activate(6, v.side());
            if (w.run_ply > w.start_ply) {
                play_pattern_move(v, 36, 35);
                play_pattern_move(v, 34, 35);
            } else {
                // Moves to the node by hand: the current-node pointers have to follow cur_ply
                // before the attack maps are built for that node.
                cur_ply = w.run_ply;
                refresh_cur_pointers();
                build_attack_maps();
            }
            cur_move_no += w.move_shift;
            const auto list = run_pattern_step(v);
            // Ended, or started afresh by its recogniser at this node.
            const pattern_record& r = pattern_table[6];
            const int si = side_index(v.side());
            // The active flag alone would not do. At ply 0 recogniser 6 can fire again and leave
            // the record active with start ply 0 instead of 2, so the start ply and start move
            // identify the original activation.
            EXPECT_EQ(r.active[si] && r.start_ply[si] == w.start_ply && r.start_move[si] == 10,
                      w.stays);
            EXPECT_EQ(find_candidate(list, 26, 35).has_value(), w.stays);
        }
    }
    pattern_table_reset();
}

TEST_F(PatternSequenceStep, InProgressOnlyForTheSideAboveItsStart) {
    const std::string position = silver_break_position();
    pattern_table_reset();
    ASSERT_TRUE(set_pattern_node(position));
    EXPECT_EQ(pattern_in_progress(sente), 0);
    pattern_activate(6, sente);
    EXPECT_EQ(pattern_in_progress(sente), 0) << "at its own start ply";
    play_pattern_move(pattern_views[0], 36, 35);
    EXPECT_EQ(pattern_in_progress(sente), 1);
    // Activation is kept per side, so sente's record says nothing about gote.
    EXPECT_EQ(pattern_in_progress(gote), 0);
    // The query just compares move numbers and does not end the record: once the number is put
    // back, it answers 1 again.
    ++cur_move_no;
    EXPECT_EQ(pattern_in_progress(sente), 0) << "the game moved on";
    --cur_move_no;
    // Neither number belongs to the running record 6, and neither call may disturb it.
    pattern_activate(0, sente);
    pattern_activate(22, sente);
    EXPECT_EQ(pattern_in_progress(sente), 1);
    pattern_table_reset();
    EXPECT_EQ(pattern_in_progress(sente), 0);
}

}  // namespace
}  // namespace quendo::test
