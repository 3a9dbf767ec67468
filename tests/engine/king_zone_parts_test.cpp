// The parts of the king-zone attack, each called alone on small positions with its exact
// candidate list; then every part over the position corpus: each fires somewhere, leaves the
// position as it found it and proposes only legal moves, and the mirrored position gives the
// mirrored candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "movegen/attack_moves.h"
#include "movegen/king_zone_attack.h"
#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "slot_numbering.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;
using test::node_setup;
using test::placement;
using test::set_target_node;
using test::sfen_of;

// The king-zone target of the side, as gen_king_zone_attack sets it, with the side's checks
// saved as its check step lists them.
void set_zone_target(int side) {
    king_zone_target.attacker_index = static_cast<std::uint8_t>(side_index(side));
    king_zone_target.defender_index = static_cast<std::uint8_t>(1 - side_index(side));
    const int king = cur_piece_list[opponent_king_slot(side)];
    king_zone_target.defended_king_sq = static_cast<std::uint8_t>(is_board_square(king) ? king : 0);
    saved_check_moves.count = 0;
    if (is_board_square(king)) {
        gen_attack_moves(king, side, 0);
        for (int i = 0; i < attack_move_list.count; ++i) {
            saved_check_moves.move[i][0] = attack_move_list.entry[i].from;
            saved_check_moves.move[i][1] = attack_move_list.entry[i].to;
        }
        saved_check_moves.count = attack_move_list.count;
    }
    check_moves_saved = 1;
    king_zone_table.count = 0;
}

// The expected list with "P", "L", "N", "S", "G", "B" and "R" standing for the attacker's hand
// slots of those kinds.
std::string king_zone_parts_with_drops(std::string text) {
    const struct {
        char letter;
        int kind;
    } names[] = {{'P', kind_pawn}, {'L', kind_lance},  {'N', kind_knight}, {'S', kind_silver},
                 {'G', kind_gold}, {'B', kind_bishop}, {'R', kind_rook}};
    for (const auto& n : names)
        for (std::size_t at = text.find(n.letter); at != std::string::npos;
             at = text.find(n.letter))
            text.replace(at, 1, std::to_string(hand_slot(king_zone_target.attacker_index, n.kind)));
    return text;
}

using part_fn = std::function<void(int side)>;

struct part_case {
    const char* name;
    std::string position;
    const char* expected;
    int side = sente;
    node_setup node = {};
};

void run_cases(const part_fn& part, std::initializer_list<part_case> cases) {
    for (const part_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_target_node(c.position, c.node));
        set_zone_target(c.side);
        const test::state_snapshot before = test::state_snapshot::take();
        part(c.side);
        EXPECT_TRUE(before == test::state_snapshot::take());
        EXPECT_EQ(candidates_text(), king_zone_parts_with_drops(c.expected));
    }
}

int zone_king() {
    return king_zone_target.defended_king_sq;
}

// The parts with the arguments gen_king_zone_attack passes (the corner king's centre is the
// king itself in these positions).
const std::vector<std::pair<const char*, part_fn>>& all_parts() {
    static const std::vector<std::pair<const char*, part_fn>> parts = {
        {"file_attack", [](int s) { kzone_file_attack(s, zone_king()); }},
        {"stack_lines", [](int s) { kzone_stack_lines(s, zone_king()); }},
        {"cut_slider_guard", [](int s) { kzone_cut_slider_guard(s, zone_king()); }},
        {"knight_approach", [](int s) { kzone_knight_approach(s); }},
        {"clear_knight_squares", [](int s) { kzone_clear_knight_squares(s); }},
        {"back_rank_attack", [](int s) { kzone_back_rank_attack(s); }},
        {"capture_guards", [](int s) { kzone_capture_guards(s); }},
    };
    return parts;
}

TEST(KingZoneParts, FileAttack) {
    const part_fn part = [](int s) { kzone_file_attack(s, zone_king()); };
    // The pawn on 53 hits 52 in front of the king, backed by the lance on 57: the walk starts
    // from the lance. Behind it the king on 59 closes the file (a lance drop on 58 when one is
    // held, and then no walk forward); in front the rook on 85 comes across to 55.
    const std::string backed = sfen_of({{51, "k"}, {53, "P"}, {57, "L"}, {85, "R"}, {59, "K"}});
    const std::string backed_lance =
        sfen_of({{51, "k"}, {53, "P"}, {57, "L"}, {85, "R"}, {59, "K"}}, "L");
    run_cases(part,
              {
                  {"rook across in front", backed, "85 55 50"},
                  {"lance drop behind", backed_lance, "L 58 50"},
                  {"gote", test::mirror_sfen(backed), "25 55 50", gote},
                  {"gote lance drop", test::mirror_sfen(backed_lance), "L 52 50", gote},
                  // The rook on 49 hits 42 up its file: lance drops on 48 (the rook behind)
                  // and on 43 (the silver watches 44), none beyond the third rank.
                  {"walk toward the king",
                   sfen_of({{51, "k"}, {53, "s"}, {49, "R"}, {19, "K"}}, "L"), "L 48 50, L 43 50"},
                  // The silvers on 47 and 67 watch 56 twice: the rook on 86 still comes to 56,
                  // the walk stops there and the rook on 85 is not asked.
                  {"square watched twice",
                   sfen_of({{51, "k"},
                            {53, "P"},
                            {57, "L"},
                            {86, "R"},
                            {85, "R"},
                            {47, "s"},
                            {67, "s"},
                            {59, "K"}}),
                   "86 56 50"},
                  {"open square",
                   sfen_of({{51, "k"}, {53, "P"}, {57, "L"}, {86, "R"}, {85, "R"}, {59, "K"}}),
                   "86 56 50, 85 55 50"},
                  // A lance right behind an enemy pawn next to the king is passed over; a gold
                  // in its place walks.
                  {"lance behind a pawn",
                   sfen_of({{51, "k"}, {52, "p"}, {53, "L"}, {85, "R"}, {59, "K"}}), ""},
                  {"gold behind a pawn",
                   sfen_of({{51, "k"}, {52, "p"}, {53, "G"}, {85, "R"}, {59, "K"}}, "L"),
                   "85 55 50, L 58 50"},
                  {"knights do not qualify",
                   sfen_of({{51, "k"}, {63, "N"}, {85, "R"}, {69, "K"}}, "L"), ""},
              });
}

TEST(KingZoneParts, StackLinesAndStepOffLine) {
    const part_fn part = [](int s) { kzone_stack_lines(s, zone_king()); };
    // The rook on 58 hits the gold on 52: behind it 59 is the last square of the file, for a
    // rook drop or the other rook along the back rank.
    run_cases(
        part,
        {
            {"rook drop behind", sfen_of({{51, "k"}, {52, "g"}, {58, "R"}, {19, "K"}}, "R"),
             "R 59 50"},
            {"second rook behind", sfen_of({{51, "k"}, {52, "g"}, {58, "R"}, {89, "R"}, {19, "K"}}),
             "89 59 50"},
            // The file behind the rook is watched by the gote silver on 68 (59): the
            // walk stops before it.
            {"watched line", sfen_of({{51, "k"}, {52, "g"}, {58, "R"}, {68, "s"}, {19, "K"}}, "R"),
             ""},
            // The silver on 58 stands between the rook on 57 and the rook behind it on
            // 59: it steps off the file.
            {"step off the line",
             sfen_of({{51, "k"}, {52, "g"}, {57, "R"}, {58, "S"}, {59, "R"}, {19, "K"}}),
             "58 47 50, 58 67 50, 58 69 50, 58 49 50"},
            // The bishop on 84 hits the gold on 62: 95 ends the diagonal.
            {"bishop drop behind", sfen_of({{51, "k"}, {62, "g"}, {84, "B"}, {19, "K"}}, "B"),
             "B 95 50"},
            {"gote",
             test::mirror_sfen(sfen_of({{51, "k"}, {52, "g"}, {58, "R"}, {89, "R"}, {19, "K"}})),
             "21 51 50", gote},
        });
    // A king between the rook and the line leaves only for squares the defender does not
    // reach: the lance on 41 holds file 4.
    const std::string king_between =
        sfen_of({{51, "k"}, {52, "g"}, {41, "l"}, {57, "R"}, {58, "K"}, {59, "R"}});
    run_cases([](int s) { kzone_step_off_line(s, 58, 57, 1); },
              {
                  {"king steps off", king_between, "58 69 50, 58 68 50, 58 67 50"},
                  {"not the side's piece",
                   sfen_of({{51, "k"}, {52, "g"}, {57, "R"}, {58, "s"}, {59, "R"}, {19, "K"}}), ""},
              });
}

TEST(KingZoneParts, CutSliderGuard) {
    const part_fn part = [](int s) { kzone_cut_slider_guard(s, zone_king()); };
    // The rook on 82 guards 62 next to the king on 52 along the second rank; the gold on 73
    // covers 72 between them.
    const char* rank_two_cases[][2] = {{"PLN", "P 72 10"}, {"LN", "L 72 10"}, {"N", ""}, {"S", ""}};
    for (const auto& [hands, expected] : rank_two_cases)
        run_cases(part, {{hands, sfen_of({{52, "k"}, {82, "r"}, {73, "G"}, {19, "K"}}, hands),
                          expected}});
    run_cases(
        part,
        {
            // The rook on 55 guards 52 in front of the king down the file: no lance
            // dropped below the king on its file (check), the pawn drops freely.
            {"file guard", sfen_of({{51, "k"}, {55, "r"}, {64, "G"}, {19, "K"}}, "PLN"),
             "P 53 10, N 53 10, P 54 10, N 54 10"},
            // The bishop on 74 guards 52 through 63: a knight there checks, so only
            // deeper than the root.
            {"knight check at the root",
             sfen_of({{51, "k"}, {74, "b"}, {64, "G"}, {19, "K"}}, "PLN"), "P 63 20, L 63 20"},
            {"knight check deeper",
             sfen_of({{51, "k"}, {74, "b"}, {64, "G"}, {19, "K"}}, "PLN"),
             "P 63 20, L 63 20, N 63 20",
             sente,
             {.ply = 1}},
            {"gote", test::mirror_sfen(sfen_of({{52, "k"}, {82, "r"}, {73, "G"}, {19, "K"}}, "LN")),
             "L 38 10", gote},
        });
}

TEST(KingZoneParts, KnightApproach) {
    const part_fn part = [](int s) { kzone_knight_approach(s); };
    run_cases(
        part,
        {
            {"three drops", sfen_of({{51, "k"}, {19, "K"}}, "N"), "N 55 10, N 35 10, N 75 10"},
            {"king too high", sfen_of({{56, "k"}, {19, "K"}}, "N"), ""},
            {"knight on the board", sfen_of({{51, "k"}, {67, "N"}, {19, "K"}}),
             "67 55 10, 67 75 10"},
            // 55 is held by the gote pawn on 54: only a knight attacking it makes it
            // worth going there.
            {"pawn-held square with a knight",
             sfen_of({{51, "k"}, {54, "p"}, {67, "N"}, {19, "K"}}), "67 55 10, 67 75 10"},
            {"pawn-held square without", sfen_of({{51, "k"}, {54, "p"}, {56, "G"}, {19, "K"}}, "N"),
             "N 35 10, N 75 10"},
            {"outnumbered", sfen_of({{51, "k"}, {54, "g"}, {19, "K"}}, "N"), "N 35 10, N 75 10"},
            // Kings on the edge files: the squares two files out would leave the board
            // (for gote attacking sente's king on 99 one of them is index 115, a hand slot).
            {"sente against a king on 11", sfen_of({{11, "k"}, {99, "K"}}, "N"),
             "N 15 10, N 35 10"},
            {"gote against a king on 99", sfen_of({{99, "K"}, {11, "k"}}, "n", gote),
             "N 95 10, N 75 10", gote},
            {"gote against a king on 19", sfen_of({{19, "K"}, {91, "k"}}, "n", gote),
             "N 15 10, N 35 10", gote},
            {"gote king too low", sfen_of({{54, "K"}, {91, "k"}}, "n", gote), "", gote},
        });
}

TEST(KingZoneParts, ClearKnightSquares) {
    const part_fn part = [](int s) { kzone_clear_knight_squares(s); };
    run_cases(
        part,
        {
            // The silver on 63 stands where a knight would check from: it makes room
            // (two moves at most) when a knight is to hand.
            {"silver makes room", sfen_of({{51, "k"}, {63, "S"}, {43, "G"}, {19, "K"}}, "N"),
             "63 200 11, 63 72 10, 63 202 11, 63 74 10, 43 32 10, 43 53 10"},
            {"no knight", sfen_of({{51, "k"}, {63, "S"}, {19, "K"}}), ""},
            {"knight behind it", sfen_of({{51, "k"}, {63, "S"}, {75, "N"}, {19, "K"}}),
             "63 200 11, 63 72 10, 63 202 11, 63 74 10"},
            {"defended square", sfen_of({{51, "k"}, {63, "S"}, {62, "g"}, {19, "K"}}, "N"), ""},
            {"edge king", sfen_of({{11, "k"}, {23, "S"}, {99, "K"}}, "N"),
             "23 160 11, 23 32 10, 23 162 11, 23 34 10"},
            {"gote", test::mirror_sfen(sfen_of({{51, "k"}, {63, "S"}, {43, "G"}, {19, "K"}}, "N")),
             "47 166 11, 47 38 10, 47 164 11, 47 36 10, 67 78 10, 67 57 10", gote},
        });
}

TEST(KingZoneParts, BackRankAttack) {
    const part_fn part = [](int s) { kzone_back_rank_attack(s); };
    run_cases(
        part,
        {
            {"drops and a rook",
             sfen_of({{51, "k"}, {41, "g"}, {53, "s"}, {54, "P"}, {49, "R"}, {19, "K"}}, "NPL"),
             "49 171 18, N 45 8, N 65 8"},
            {"at most three", sfen_of({{51, "k"}, {19, "K"}}, "GSNL"), "N 45 8, N 65 8, S 54 8"},
            // Rook drops only for 53, the square on the king's file: along rank 3 (on file 5
            // they would check), the first three in the generator's order, at 55 - 42.
            {"rook drops for the king's file", sfen_of({{51, "k"}, {19, "K"}}, "R"),
             "R 43 13, R 33 13, R 23 13"},
            // The pawn on 52 watches 53: no rook drop at all.
            {"king's file square watched", sfen_of({{51, "k"}, {52, "p"}, {19, "K"}}, "R"), ""},
            {"not on the back rank", sfen_of({{52, "k"}, {19, "K"}}, "GSNL"), ""},
            {"gote",
             test::mirror_sfen(sfen_of(
                 {{51, "k"}, {41, "g"}, {53, "s"}, {54, "P"}, {49, "R"}, {19, "K"}}, "NPL")),
             "61 195 18, N 65 8, N 45 8", gote},
        });
}

TEST(KingZoneParts, CaptureGuards) {
    const part_fn part = [](int s) { kzone_capture_guards(s); };
    run_cases(
        part,
        {
            // The rook's capture of the gold on 41 would check: only the silver falls.
            {"checks left out",
             sfen_of({{51, "k"}, {41, "g"}, {53, "s"}, {54, "P"}, {49, "R"}, {19, "K"}}),
             "54 181 18"},
            {"king takes a loose guard", sfen_of({{51, "k"}, {58, "g"}, {59, "K"}}), "59 58 20"},
            {"king leaves a held guard", sfen_of({{51, "k"}, {53, "l"}, {58, "g"}, {59, "K"}}), ""},
            {"rook and bishop",
             sfen_of({{51, "k"}, {55, "r"}, {77, "b"}, {59, "R"}, {99, "B"}, {19, "K"}}),
             "99 77 32"},
            {"gote",
             test::mirror_sfen(
                 sfen_of({{51, "k"}, {41, "g"}, {53, "s"}, {54, "P"}, {49, "R"}, {19, "K"}})),
             "56 185 18", gote},
        });
}

// A position without the attacked king (a mate problem, an edited board): the parts keyed on
// that king add nothing; the guard capture, which never reads it, still takes the loose gold.
TEST(KingZoneParts, NoEnemyKing) {
    for (const auto& [name, part] : all_parts()) {
        const bool guards = std::string(name) == "capture_guards";
        run_cases(part, {{name, sfen_of({{41, "g"}, {49, "R"}, {19, "K"}}, "PLNSGB"),
                          guards ? "49 169 20" : ""}});
    }
}

// Every part over the corpus and random lines from it: nothing of the position changes and
// every candidate is legal for the side to move. Line stacking and the knight-square clearing
// find nothing to do in these castled middle games (their fixtures above show them firing);
// every other part proposes something.
class KingZonePartsSoak : public ::testing::TestWithParam<int> {};

TEST_P(KingZonePartsSoak, LeavesThePositionAndProposesLegalMovesOnly) {
    const auto& [name, part] = all_parts()[static_cast<std::size_t>(GetParam())];
    const int total = test::soak_generator(
        [&part](int side) {
            set_zone_target(side);
            part(side);
        },
        20, 3);
    const std::string quiet[] = {"stack_lines", "clear_knight_squares"};
    if (std::find(std::begin(quiet), std::end(quiet), name) == std::end(quiet)) {
        EXPECT_GT(total, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, KingZonePartsSoak, ::testing::Range(0, 7),
                         [](const ::testing::TestParamInfo<int>& instance) {
                             return std::string(
                                 all_parts()[static_cast<std::size_t>(instance.param)].first);
                         });

using candidate = std::tuple<int, int, int>;  // from (a drop: 200 + kind), to, priority

std::vector<candidate> part_candidates(const part_fn& part, bool mirrored) {
    cur_ply = 0;
    refresh_cur_pointers();
    test::number_pieces_from_side(teban);
    select_piece_values(0);
    game_stage = static_cast<std::uint8_t>(game_phase());
    build_attack_maps();
    set_zone_target(teban);
    cur_movlist().count = 0;
    part(teban);
    std::vector<candidate> out;
    const movlist_t& list = cur_movlist();
    const auto sq = [mirrored](int s) { return mirrored ? 110 - s : s; };
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        const int from = is_board_square(e.from) ? sq(e.from) : 200 + kind_of(cur_board[e.from]);
        out.emplace_back(from, sq(target_of(e.to)) | (e.to & promote_flag), e.priority);
    }
    cur_movlist().count = 0;
    std::sort(out.begin(), out.end());
    return out;
}

// The mirror image, with the pieces numbered from the side to move so that both images visit
// pieces and attacker lists alike, gives the mirrored candidates.
TEST(KingZonePartsCorpus, MirroredPositionsGiveMirroredCandidates) {
    for (const auto& [name, part] : all_parts()) {
        SCOPED_TRACE(name);
        int compared = 0;
        for (const std::string& sfen : test::read_corpus()) {
            SCOPED_TRACE(sfen);
            ASSERT_TRUE(test::set_sfen(sfen));
            if (is_in_check(teban)) continue;
            const auto a = part_candidates(part, false);
            ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
            const auto b = part_candidates(part, true);
            EXPECT_EQ(a, b);
            compared += !a.empty();
        }
        if (std::string(name) != "stack_lines" && std::string(name) != "clear_knight_squares") {
            EXPECT_GT(compared, 0);
        }
    }
}

}  // namespace
}  // namespace quendo
