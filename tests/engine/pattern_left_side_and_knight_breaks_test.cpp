// Recognisers 15 to 21 of the built-in pattern sequences, each on a small board where it
// fires and on near misses that break one condition at a time. Every case runs for sente and
// again for gote on the board turned half round, which must give the same answer (recogniser
// 19 is gote's alone and reads the squares as they stand). Record 16's writes are read back
// sente-oriented from both runs. Through the sequence step, each recogniser's first move is
// proposed and the line it starts is followed step by step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "corpus_mirror.h"
#include "eval/pattern_recognisers.h"
#include "eval/pattern_sequences.h"
#include "pattern_fixture.h"
#include "plans/castle_plans.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo::test {
namespace {

using recogniser_fn = bool (*)();

// The node a case runs at: ply, game stage, best_gain, and the castle plan indexes by side
// index (gote, sente).
struct pattern_node {
    int ply = 0;
    int stage = 0;
    int gain = 0;
    int plan[2] = {-1, -1};
};

struct recogniser_case {
    const char* what;
    std::vector<placement> pieces;  // later entries overwrite earlier ones; "" empties a square
    std::string hands;
    bool fires;
    pattern_node n = {};
};

class pattern_left_side_and_knight_breaks : public ::testing::Test {
  protected:
    void SetUp() override { pattern_table_reset(); }
    void TearDown() override {
        castle_plan_index[0] = castle_plan_index[1] = -1;
        game_stage = 0;
        best_gain = 0;
        cur_ply = 0;
        refresh_cur_pointers();
        pattern_table_reset();
    }

    // Runs the recogniser for the side on the position as a node of n; the position must be
    // left as it was.
    static bool run(recogniser_fn fn, const std::string& sfen, int side, const pattern_node& n) {
        EXPECT_TRUE(set_target_node(sfen, node_setup{n.stage, n.ply}));
        best_gain = n.gain;
        castle_plan_index[0] = n.plan[0];
        castle_plan_index[1] = n.plan[1];
        const state_snapshot before = state_snapshot::take();
        bool fired = false;
        {
            pattern_side_scope scope(side);
            fired = fn();
        }
        EXPECT_TRUE(before == state_snapshot::take()) << "the recogniser changed the position";
        return fired;
    }

    // Each case for sente and for gote on the turned board.
    static void check(recogniser_fn fn, const std::vector<recogniser_case>& cases) {
        for (const recogniser_case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string sfen = sfen_of(c.pieces, c.hands);
            EXPECT_EQ(run(fn, sfen, sente, c.n), c.fires) << sfen;
            EXPECT_EQ(run(fn, mirror_sfen(sfen), gote, c.n), c.fires) << mirror_sfen(sfen);
        }
    }
};

std::vector<placement> with(std::vector<placement> base, std::initializer_list<placement> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// Gote's lance, knight and pawn at home on the ninth file, the sente rook and pawn in hand.
const std::vector<placement> edge_lance_board = {
    {91, "l"}, {81, "n"}, {82, "p"}, {41, "k"}, {59, "K"}};

TEST_F(pattern_left_side_and_knight_breaks, rook_drop_behind_an_edge_pawn) {
    const auto& b = edge_lance_board;
    check(pattern_recognise_15,
          {
              {"fires", b, "RP", true},
              {"at ply 4", b, "RP", true, {.ply = 4}},
              {"past ply 4", b, "RP", false, {.ply = 5}},
              {"best_gain 29", b, "RP", true, {.gain = 29}},
              {"best_gain 30", b, "RP", false, {.gain = 30}},
              {"stage 2", b, "RP", true, {.stage = 2}},
              {"stage 3", b, "RP", false, {.stage = 3}},
              {"no pawn in hand", b, "R", false},
              {"no rook in hand", b, "P", false},
              {"no knight on 81", with(b, {{81, ""}}), "RP", false},
              {"a gote pawn on 82 is needed", with(b, {{82, "s"}}), "RP", false},
              {"a lance on 91 is needed", with(b, {{91, "s"}}), "RP", false},
              {"92 occupied", with(b, {{92, "s"}}), "RP", false},
              {"92 guarded by more than the lance", with(b, {{83, "s"}}), "RP", false},
              {"81 guarded once", with(b, {{71, "g"}}), "RP", true},
              {"81 guarded twice", with(b, {{71, "g"}, {72, "s"}}), "RP", false},
              {"a sente pawn in the ninth file", with(b, {{97, "P"}}), "RP", false},
          });
}

// A king on 82 behind a silver on 72 and a gold on 71, a sente pawn on 62, the rook on the
// first rank and the bishop on the diagonal through 62 to 71.
const std::vector<placement> corner_gold_board = {{82, "k"}, {72, "s"}, {71, "g"}, {62, "P"},
                                                  {41, "R"}, {44, "B"}, {59, "K"}};

TEST_F(pattern_left_side_and_knight_breaks, rook_and_bishop_against_the_gold_on_71) {
    const auto& b = corner_gold_board;
    check(pattern_recognise_16,
          {
              {"fires", b, "", true},
              {"at ply 4", b, "", true, {.ply = 4}},
              {"past ply 4", b, "", false, {.ply = 5}},
              {"a lance on 62", with(b, {{62, "L"}}), "", true},
              {"a gold on 62", with(b, {{62, "G"}}), "", false},
              {"the king not on 82", with(b, {{82, ""}, {93, "k"}}), "", false},
              {"no silver on 72", with(b, {{72, "g"}}), "", false},
              {"the gold guarded twice", with(b, {{81, "g"}}), "", false},
              {"62 attacked twice", with(b, {{52, "g"}}), "", false},
              {"a dragon on the first rank", with(b, {{41, "+R"}}), "", true},
              {"the rook from the other side", with(b, {{41, ""}, {91, "R"}}), "", true},
              {"the rook's way blocked", with(b, {{51, "G"}}), "", false},
              {"the rook on another rank", with(b, {{41, ""}, {45, "R"}}), "", false},
              {"a horse next to 62 on the diagonal", with(b, {{44, ""}, {53, "+B"}}), "", true},
              {"a horse beside 62, off the diagonal", with(b, {{44, ""}, {52, "+B"}}), "", false},
              {"the bishop on the other diagonal", with(b, {{44, ""}, {84, "B"}}), "", false},
              {"the bishop blocked", with(b, {{53, "P"}}), "", false},
          });
}

// The squares record 16 holds for the rook's and the bishop's steps in both variations.
std::string record_16_steps() {
    std::string out;
    for (const auto& variation : pattern_table[16].variation) {
        for (int step : {0, 4}) {
            const pattern_step& s = variation[step];
            out += std::to_string(s.from) + "-" + std::to_string(s.to & 0x7F) +
                   ((s.to & 0x80) ? "+ " : " ");
        }
    }
    return out;
}

TEST_F(pattern_left_side_and_knight_breaks, record_16_takes_the_rook_and_bishop_squares) {
    struct write_case {
        const char* what;
        std::vector<placement> pieces;
        std::string steps;
    };
    const auto& b = corner_gold_board;
    const std::vector<write_case> cases = {
        {"rook 41, bishop 44", b, "41-71+ 44-71+ 41-71+ 44-71+ "},
        {"rook 91, bishop 26", with(b, {{41, ""}, {91, "R"}, {44, ""}, {26, "B"}}),
         "91-71+ 26-71+ 91-71+ 26-71+ "},
        {"a dragon and a horse do not promote again",
         with(b, {{41, ""}, {31, "+R"}, {44, ""}, {35, "+B"}}), "31-71 35-71 31-71 35-71 "},
    };
    for (const write_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sfen = sfen_of(c.pieces);
        for (int side : {sente, gote}) {
            pattern_table_reset();
            const pattern_record built_in = pattern_table[16];
            ASSERT_TRUE(
                run(pattern_recognise_16, side == sente ? sfen : mirror_sfen(sfen), side, {}));
            EXPECT_EQ(record_16_steps(), c.steps) << (side == sente ? "sente" : "gote");
            // Only the rook's and the bishop's steps change; the state stays as it was.
            for (int v = 0; v < 2; ++v)
                for (int step = 0; step < pattern_step_count; ++step) {
                    if (step == 0 || step == 4) continue;
                    EXPECT_EQ(pattern_table[16].variation[v][step].from,
                              built_in.variation[v][step].from);
                    EXPECT_EQ(pattern_table[16].variation[v][step].to,
                              built_in.variation[v][step].to);
                }
            EXPECT_EQ(pattern_table[16].active[0], built_in.active[0]);
            EXPECT_EQ(pattern_table[16].active[1], built_in.active[1]);
        }
    }
}

// A pawn exchange on the fourth file with the knight on 37 ready and a bishop bearing on 44.
const std::vector<placement> knight_break_board = {{37, "N"}, {46, "P"}, {44, "p"}, {53, "s"},
                                                   {88, "B"}, {51, "k"}, {59, "K"}};

TEST_F(pattern_left_side_and_knight_breaks, knight_follows_the_pawn_exchange_on_45) {
    const auto& b = knight_break_board;
    check(pattern_recognise_17, {
                                    {"fires", b, "", true},
                                    {"at ply 5", b, "", true, {.ply = 5}},
                                    {"past ply 5", b, "", false, {.ply = 6}},
                                    {"stage 3", b, "", false, {.stage = 3}},
                                    {"a gold on 53", with(b, {{53, "g"}}), "", true},
                                    {"a pawn on 53 and a gold guarding from 43",
                                     with(b, {{53, "p"}, {43, "g"}}), "", false},
                                    {"no knight on 37", with(b, {{37, "S"}}), "", false},
                                    {"no pawn on 46", with(b, {{46, ""}}), "", false},
                                    {"45 occupied", with(b, {{45, "G"}}), "", false},
                                    {"44 not attacked by the side", with(b, {{88, ""}}), "", false},
                                    {"44 defended twice", with(b, {{43, "g"}}), "", false},
                                });
}

// The fourth-file break with a bishop in hand, under castle plan 4.
const std::vector<placement> plan4_board = {{37, "N"}, {36, "P"}, {45, "p"}, {34, "p"},
                                            {33, "s"}, {51, "k"}, {59, "K"}};

TEST_F(pattern_left_side_and_knight_breaks, pawn_break_on_35_under_castle_plan_4) {
    const auto& b = plan4_board;
    const pattern_node sente_plan{.plan = {-1, 4}};
    const pattern_node gote_plan{.plan = {4, -1}};
    check(pattern_recognise_18,
          {
              {"sente's plan 4", b, "B", true, sente_plan},
              {"gote's plan 4", b, "B", true, gote_plan},
              {"neither plan 4", b, "B", false, {.plan = {3, 5}}},
              {"at ply 4", b, "B", true, {.ply = 4, .plan = {-1, 4}}},
              {"past ply 4", b, "B", false, {.ply = 5, .plan = {-1, 4}}},
              {"stage 3", b, "B", false, {.stage = 3, .plan = {-1, 4}}},
              {"no bishop in hand", b, "R", false, sente_plan},
              {"the opponent's bishop does not count", b, "b", false, sente_plan},
              {"35 occupied", with(b, {{35, "p"}}), "B", false, sente_plan},
              {"no gote pawn on 45", with(b, {{45, ""}}), "B", false, sente_plan},
              {"no gote pawn on 34", with(b, {{34, ""}}), "B", false, sente_plan},
              {"a gold on 33", with(b, {{33, "g"}}), "B", false, sente_plan},
              {"no knight on 37", with(b, {{37, ""}}), "B", false, sente_plan},
          });
}

// Gote's knight on 85 ready to jump to 97 against a king on 88, its bishop on 53 bearing on
// the silver on 86.
const std::vector<placement> gote_knight_board = {{93, "l"}, {92, "r"}, {95, "p"},
                                                  {85, "n"}, {86, "S"}, {88, "K"},
                                                  {46, "P"}, {53, "b"}, {41, "k"}};

TEST_F(pattern_left_side_and_knight_breaks, gote_knight_jump_against_a_king_on_88) {
    struct gote_case {
        const char* what;
        std::vector<placement> pieces;
        bool fires;
        int ply = 0;
    };
    const auto& b = gote_knight_board;
    const std::vector<gote_case> cases = {
        {"fires", b, true},
        {"at ply 4", b, true, 4},
        {"past ply 4", b, false, 5},
        {"the king on 79", with(b, {{88, ""}, {79, "K"}}), true},
        {"the king on 78", with(b, {{88, ""}, {78, "K"}}), false},
        {"46 empty", with(b, {{46, ""}}), false},
        {"a sente bishop on 46", with(b, {{46, "B"}}), false},
        {"a gote bishop on 46", with(b, {{46, "b"}}), true},
        {"the bishop blocked", with(b, {{75, "p"}}), false},
        {"a horse on 53 is not a bishop", with(b, {{53, "+b"}}), false},
        {"no lance on 93", with(b, {{93, ""}}), false},
        {"no rook on 92", with(b, {{92, "g"}}), false},
        {"no pawn on 95", with(b, {{95, ""}}), false},
        {"a gold on 86", with(b, {{86, "G"}}), false},
    };
    for (const gote_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sfen = sfen_of(c.pieces, "", gote);
        EXPECT_EQ(run(pattern_recognise_19, sfen, gote, {.ply = c.ply}), c.fires) << sfen;
        // Sente never runs this sequence, not even on the turned board.
        EXPECT_FALSE(run(pattern_recognise_19, mirror_sfen(sfen), sente, {.ply = c.ply}));
    }
}

// A king on 82 with the lance on 91 and a gote pawn advanced to 95, two pawns and a knight in
// hand.
const std::vector<placement> pawn_knight_drop_board = {{82, "k"}, {91, "l"}, {95, "p"}, {59, "K"}};

TEST_F(pattern_left_side_and_knight_breaks, pawn_and_knight_drops_against_a_king_on_82) {
    const auto& b = pawn_knight_drop_board;
    check(pattern_recognise_20_21,
          {
              {"fires", b, "2PN", true},
              {"at ply 2", b, "2PN", true, {.ply = 2}},
              {"past ply 2", b, "2PN", false, {.ply = 3}},
              {"one pawn in hand", b, "PN", false},
              {"no knight in hand", b, "3P", false},
              {"the king on 72", with(b, {{82, ""}, {72, "k"}}), "2PN", false},
              {"no lance on 91", with(b, {{91, ""}}), "2PN", false},
              {"no gote pawn on 95", with(b, {{95, ""}}), "2PN", false},
              {"a sente pawn in the ninth file", with(b, {{97, "P"}}), "2PN", false},
              {"93 occupied", with(b, {{93, "g"}}), "2PN", false},
              {"86 occupied", with(b, {{86, "S"}}), "2PN", false},
              {"94 attacked twice", with(b, {{83, "s"}}), "2PN", false},
              {"a gote pawn on 85", with(b, {{85, "p"}}), "2PN", false},
          });
}

// Over the corpus and its turned copy, each recogniser answers the same for a side as for the
// other side on the turned board (19 never for sente), and leaves the position as it was.
TEST_F(pattern_left_side_and_knight_breaks, corpus_turned_board_gives_the_same_answers) {
    const recogniser_fn mirrored[] = {pattern_recognise_15, pattern_recognise_16,
                                      pattern_recognise_17, pattern_recognise_18,
                                      pattern_recognise_20_21};
    auto answers = [&](const std::string& sfen, int side) {
        std::vector<bool> out;
        EXPECT_TRUE(set_sfen(sfen));
        corpus_root_node();
        best_gain = 0;
        castle_plan_index[0] = 4;
        const state_snapshot before = state_snapshot::take();
        pattern_side_scope scope(side);
        for (recogniser_fn fn : mirrored) out.push_back(fn());
        out.push_back(pattern_recognise_19());
        EXPECT_TRUE(before == state_snapshot::take());
        return out;
    };
    for (const std::string& sfen : read_corpus()) {
        SCOPED_TRACE(sfen);
        for (int side : {sente, gote}) {
            const std::vector<bool> a = answers(sfen, side);
            std::vector<bool> b = answers(mirror_sfen(sfen), opponent_of(side));
            EXPECT_FALSE(side == gote ? b.back() : a.back()) << "19 fired for sente";
            b.back() = a.back();
            EXPECT_EQ(a, b);
        }
        if (HasFailure()) break;
    }
}

// One step of a line in the table's terms (a drop as its kind) and the priority it is
// proposed with at its node: 50 per record proposing it, 0 when nothing proposes it (the
// opponent's reply from a second variation is not expected).
struct line_step {
    int from;
    int to;
    int priority = 50;
};

struct sequence_case {
    int number;        // the tag of the first move; 20 and 21 fire together and 21 tags last
    std::string text;  // sente runs the sequence on it
    std::vector<line_step> line;
    int first_priority = 50;
    bool gote_only = false;
    int plan[2] = {-1, -1};
};

constexpr int P = kind_pawn;
constexpr int N = kind_knight;
constexpr int R = kind_rook;
constexpr int up = 0x80;

std::vector<sequence_case> sequence_cases() {
    const std::string rook_behind = sfen_of(edge_lance_board, "RP");
    const std::string gold_71 = sfen_of(corner_gold_board);
    const std::string knight_45 = sfen_of(knight_break_board);
    const std::string plan_4 = sfen_of(plan4_board, "B");
    const std::string gote_knight = mirror_sfen(sfen_of(gote_knight_board, "", gote));
    const std::string drops = sfen_of(pawn_knight_drop_board, "2PN");
    return {
        {15, rook_behind, {{P, 92}, {91, 92}, {R, 91}}},
        {16, gold_71, {{41, 71 | up}, {82, 71}, {62, 61 | up}, {71, 81}, {44, 71 | up}}},
        {16, gold_71, {{41, 71 | up}, {82, 71}, {62, 61 | up}, {71, 82, 0}, {44, 71 | up}}},
        {17, knight_45, {{46, 45}, {44, 45}, {37, 45}}},
        {18, plan_4, {{36, 35}, {33, 44}}, 50, false, {-1, 4}},
        {18, plan_4, {{36, 35}, {34, 35, 0}, {37, 45}}, 50, false, {4, -1}},
        {19, gote_knight, {{25, 13 | up}, {24, 13}, {15, 14}}, 50, true},
        {21, drops, {{P, 93}, {91, 93, 100}, {P, 94}, {93, 94}, {N, 86}}, 100},
        {21, drops, {{P, 93}, {91, 93, 100}, {N, 86}}, 100},
    };
}

TEST_F(pattern_left_side_and_knight_breaks,
       sequence_step_proposes_the_first_move_and_follows_the_line) {
    for (const sequence_case& c : sequence_cases()) {
        for (const pattern_view_of& v : pattern_views) {
            SCOPED_TRACE(testing::Message() << "sequence " << c.number << " " << v);
            pattern_table_reset();
            castle_plan_index[0] = c.plan[0];
            castle_plan_index[1] = c.plan[1];
            ASSERT_TRUE(set_pattern_node(v.sfen(c.text)));
            const line_step& first = c.line.front();
            const auto proposed = find_candidate(run_pattern_step(v), first.from, first.to);
            if (c.gote_only && !v.mirrored) {
                EXPECT_FALSE(proposed) << "sente runs a gote-only sequence";
                EXPECT_FALSE(pattern_active(c.number, v.side()));
                continue;
            }
            ASSERT_TRUE(proposed);
            EXPECT_EQ(*proposed, (pattern_candidate{first.from, first.to, c.first_priority,
                                                    tag_pattern_first + c.number}));
            EXPECT_TRUE(pattern_active(c.number, v.side()));
            for (std::size_t k = 1; k < c.line.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "step " << k);
                play_pattern_move(v, c.line[k - 1].from, c.line[k - 1].to);
                const line_step& next = c.line[k];
                const auto step = find_candidate(run_pattern_step(v), next.from, next.to);
                if (next.priority == 0) {
                    EXPECT_FALSE(step);
                    continue;
                }
                ASSERT_TRUE(step);
                EXPECT_EQ(*step,
                          (pattern_candidate{next.from, next.to, next.priority, tag_pattern_step}));
            }
        }
    }
}

}  // namespace
}  // namespace quendo::test
