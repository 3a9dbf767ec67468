// The material generators: captures ordered by what they take and the even exchanges, each
// with its attacker rules and its five-move cap; over the corpus the mirror, no-mutation and
// validity properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "corpus_mirror.h"
#include "generator_soak.h"
#include "movegen/offence.h"
#include "movegen/offence_material.h"
#include "position/attack_maps.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/king_danger_state.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;
using test::placement;

// Sets the context as the offence hub would for the side to move (sente in the fixtures).
void set_context(int side) {
    assess_king_danger(side);
    fill_offence_context(side, game_phase());
}

// "from to priority" per candidate (and " tag" when asked), sorted; a promotion marks to with
// "+".
std::string listed(bool with_tag = false) {
    std::vector<std::string> items;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        items.push_back(std::to_string(e.from) + " " + std::to_string(target_of(e.to)) +
                        (promotes(e.to) ? "+" : "") + " " + std::to_string(e.priority) +
                        (with_tag ? " " + std::to_string(e.tag) : ""));
    }
    std::sort(items.begin(), items.end());
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

struct material_case {
    using placement_list = std::vector<placement>;
    const char* name;
    placement_list pieces;
    node_setup node;
    void (*gen)(int);
    const char* expected;
    bool with_tag = false;
    const char* hands = "-";
};

std::string run_case(const material_case& c) {
    const std::string sfen = test::sfen_of(c.pieces, c.hands);
    EXPECT_TRUE(test::set_target_node(sfen, c.node));
    set_context(sente);
    c.gen(sente);
    return listed(c.with_tag);
}

// Set 0 values: pawn 2, lance 12, knight 14, silver 18, gold 20, bishop 32, rook 39, tokin 12.
TEST(OffenceMaterial, CapturesByValue) {
    const material_case cases[] = {
        {"a tokin is taken by gold-or-lower pieces worth more; never by a pawn or a bishop",
         {{51, "k"}, {59, "K"}, {55, "+p"}, {56, "P"}, {54, "G"}, {64, "S"}, {67, "N"}, {77, "B"}},
         {.stage = 2},
         gen_captures_by_value,
         "54 55 24, 64 55 26, 67 55 30"},
        {"early and near the root a pawn is taken only by a lance or knight, both forms",
         {{51, "k"}, {59, "K"}, {53, "p"}, {57, "L"}, {65, "N"}, {64, "S"}, {43, "G"}},
         {.stage = 0, .ply = 0},
         gen_captures_by_value,
         "57 53 12, 57 53+ 12, 65 53 10, 65 53+ 10"},
        {"later a pawn defended once and attacked twice is won by the first attacker",
         {{51, "k"}, {59, "K"}, {53, "p"}, {52, "g"}, {57, "L"}, {65, "N"}},
         {.stage = 2, .ply = 0},
         gen_captures_by_value,
         "57 53 2, 57 53+ 3"},
        {"a pawn defended twice is left alone",
         {{51, "k"}, {59, "K"}, {53, "p"}, {52, "g"}, {42, "s"}, {57, "L"}, {65, "N"}},
         {.stage = 2, .ply = 0},
         gen_captures_by_value,
         ""},
        {"a rook: the pawn promotes only, the knight and silver both ways; five then stop",
         {{11, "k"}, {99, "K"}, {53, "r"}, {54, "P"}, {65, "N"}, {64, "S"}, {43, "G"}},
         {.stage = 2},
         gen_captures_by_value,
         "54 53+ 96, 64 53 80, 64 53+ 80, 65 53 84, 65 53+ 84"},
        {"a lance at depth 0 by pawn and silver",
         {{11, "k"}, {99, "K"}, {33, "l"}, {34, "P"}, {44, "S"}},
         {.stage = 2, .depth = 0},
         gen_captures_by_value,
         "34 33+ 42, 44 33 26, 44 33+ 26"},
        {"a lance at depth 3 by nothing above a knight",
         {{11, "k"}, {99, "K"}, {33, "l"}, {34, "P"}, {44, "S"}},
         {.stage = 2, .depth = 3},
         gen_captures_by_value,
         "34 33+ 42"},
        {"the king never takes; the lance's x-ray entry behind it adds nothing",
         {{11, "k"}, {59, "K"}, {58, "g"}, {55, "s"}, {56, "L"}, {57, "R"}},
         {.stage = 2},
         gen_captures_by_value,
         "56 55 44, 57 58 21"},
    };
    for (const material_case& c : cases) EXPECT_EQ(run_case(c), c.expected) << c.name;
}

TEST(OffenceMaterial, EvenExchanges) {
    const material_case cases[] = {
        {"rook for rook promotes",
         {{11, "k"}, {99, "K"}, {53, "r"}, {59, "R"}},
         {},
         gen_even_exchanges,
         "59 53+ 59"},
        {"a dragon never takes a rook",
         {{11, "k"}, {99, "K"}, {53, "r"}, {83, "+R"}},
         {},
         gen_even_exchanges,
         ""},
        {"silver for silver both ways; a gold does not take a silver",
         {{11, "k"}, {99, "K"}, {53, "s"}, {64, "S"}, {43, "G"}},
         {},
         gen_even_exchanges,
         "64 53 38, 64 53+ 38"},
        {"five captures, then stop",
         {{11, "k"},
          {99, "K"},
          {53, "r"},
          {59, "R"},
          {33, "b"},
          {66, "B"},
          {73, "s"},
          {84, "S"},
          {64, "S"},
          {25, "n"},
          {37, "N"}},
         {},
         gen_even_exchanges,
         "59 53+ 59, 64 73+ 38, 66 33+ 52, 84 73 38, 84 73+ 38"},
    };
    for (const material_case& c : cases) EXPECT_EQ(run_case(c), c.expected) << c.name;
}

TEST(OffenceMaterial, KingGuardsAndPinnedPieces) {
    const material_case cases[] = {
        {"golds and unpromoted silvers next to the king; sliders tagged; the king never takes a "
         "defended guard",
         {{51, "k"},
          {99, "K"},
          {52, "g"},
          {41, "s"},
          {61, "+s"},
          {59, "R"},
          {74, "+B"},
          {42, "P"},
          {62, "G"},
          {72, "G"}},
         {.stage = 3},
         gen_capture_king_guards,
         "42 41+ 11 0, 59 52+ 10 2, 62 52 10 0, 74 52 10 2",
         true},
        {"a pinned gold is taken by everything but its pinner, plain and promoted; a pinned pawn "
         "is not",
         {{51, "k"},
          {99, "K"},
          {53, "g"},
          {58, "R"},
          {64, "S"},
          {65, "N"},
          {42, "p"},
          {24, "B"},
          {43, "G"}},
         {.stage = 2},
         [](int) { gen_capture_pinned(); },
         "43 53 20, 64 53 20, 64 53+ 20, 65 53 20, 65 53+ 20"},
    };
    for (const material_case& c : cases) EXPECT_EQ(run_case(c), c.expected) << c.name;
}

TEST(OffenceMaterial, MajorPieceMobility) {
    const struct {
        const char* name;
        std::vector<material_case::placement_list::value_type> pieces;
        int expected;
    } cases[] = {
        {"a cornered bishop whose one capture is covered",
         {{51, "k"}, {59, "K"}, {11, "b"}, {22, "P"}, {32, "G"}},
         0},
        {"the same capture uncovered", {{51, "k"}, {59, "K"}, {11, "b"}, {22, "P"}}, 1},
        {"a square defended twice is not controlled by a bishop first",
         {{51, "k"}, {59, "K"}, {11, "b"}, {21, "g"}, {66, "B"}},
         2},
    };
    for (const auto& c : cases) {
        run_case({c.name, c.pieces, {.stage = 2}, [](int) {}, ""});
        EXPECT_EQ(major_piece_mobility(sente, 11), c.expected) << c.name;
    }
}

TEST(OffenceMaterial, TrapMajorPieces) {
    const material_case cases[] = {
        {"a free bishop is left alone",
         {{51, "k"}, {59, "K"}, {11, "b"}, {99, "L"}},
         {.stage = 2},
         gen_trap_major_pieces,
         ""},
        // The pawn must promote on 21: 50 with the tokin's gain of 10, less 7 for the bishop's
        // diagonal it opens down to a promotion on 99; the gold's step to 21 scores 50 and
        // gives nothing away: less 45 each.
        {"a cornered bishop is attacked",
         {{51, "k"}, {59, "K"}, {11, "b"}, {22, "P"}, {32, "G"}},
         {.stage = 2},
         gen_trap_major_pieces,
         "22 21+ 8, 32 21 5"},
    };
    for (const material_case& c : cases) EXPECT_EQ(run_case(c), c.expected) << c.name;
}

TEST(OffenceMaterial, AttackKingGuards) {
    const material_case cases[] = {
        // Hands are 111 G, 112 S, 113 N, 114 L, 115 P. Only the knight drops on 33 and 53
        // and the lance drop on 43 (42 is passed over: the pawn backs 43 behind it) land
        // where gote does not reach, scoring 50; gold and silver drops next to the gold are
        // outnumbered, the pawn has its file's pawn on 44 and the rook is outnumbered.
        {"a gold beside the king",
         {{51, "k"}, {59, "K"}, {41, "g"}, {55, "R"}, {44, "P"}},
         {.stage = 2},
         gen_attack_king_guards,
         "113 33 7, 113 53 7, 114 43 7",
         false,
         "GSNLP"},
        // As above, and the silver does not guard 31 sideways: the gold drop there scores 50.
        {"a silver beside the king counts 2 less",
         {{51, "k"}, {59, "K"}, {41, "s"}, {55, "R"}, {44, "P"}},
         {.stage = 2},
         gen_attack_king_guards,
         "111 31 5, 113 33 5, 113 53 5, 114 43 5",
         false,
         "GSNLP"},
        {"a gold three squares away is not a guard",
         {{51, "k"}, {59, "K"}, {81, "g"}, {55, "R"}, {44, "P"}},
         {.stage = 2},
         gen_attack_king_guards,
         "",
         false,
         "GSNLP"},
    };
    for (const material_case& c : cases) EXPECT_EQ(run_case(c), c.expected) << c.name;
}

TEST(OffenceMaterial, TacticalMoves) {
    const material_case cases[] = {
        {"overload: the silver's only defender is attacked by a backed knight drop",
         {{91, "k"}, {59, "K"}, {43, "s"}, {42, "g"}, {44, "P"}, {55, "G"}},
         {.stage = 2},
         gen_tactical_moves,
         "111 54 4",
         false,
         "N"},
        // The knight drops on 47 and 67 score 50 with gote reaching neither: 50 + gold 20 - 50;
        // the lance drop on 58 stays on the rook's file.
        {"skewer: a silver in front of a gold on the rook's file draws attacks off the file",
         {{91, "k"}, {19, "K"}, {55, "s"}, {52, "g"}, {59, "R"}},
         {.stage = 2},
         gen_tactical_moves,
         "111 47 20, 111 67 20",
         false,
         "NL"},
    };
    for (const material_case& c : cases) EXPECT_EQ(run_case(c), c.expected) << c.name;
}

TEST(OffenceMaterial, SupportAttackers) {
    const auto support = [](int) { gen_support_attackers(); };
    const material_case cases[] = {
        {"a pawn dropped behind a silver chased along its file",
         {{91, "k"}, {19, "K"}, {47, "g"}, {56, "S"}, {51, "l"}},
         {.stage = 2},
         support,
         "111 57 2",
         false,
         "P"},
        // The silver taking the gold opens the rook's file to 51, where it promotes unopposed;
        // the pawn dropped on 52 covers 51 with the gain gold 20 - silver 18.
        {"no pawn behind when the chaser stands behind; the line the silver would open is "
         "answered instead",
         {{91, "k"}, {19, "K"}, {47, "g"}, {56, "S"}, {59, "r"}},
         {.stage = 2},
         support,
         "111 52 2",
         false,
         "P"},
        {"nothing when the enemy does not attack the silver",
         {{91, "k"}, {19, "K"}, {47, "g"}, {56, "S"}},
         {.stage = 2},
         support,
         "",
         false,
         "P"},
    };
    for (const material_case& c : cases) EXPECT_EQ(run_case(c), c.expected) << c.name;
}

// (from, to, priority) per candidate, squares mirrored when asked (a drop's from is 200 + kind),
// sorted; every move legal unless the side is in check. Empties the list.
using move_item = std::tuple<int, int, int>;
std::vector<move_item> take_moves(int side, bool mirrored, int& total) {
    const bool legal_only = !is_in_check(side);
    std::vector<move_item> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        EXPECT_TRUE(!legal_only || check_move(e.from, e.to, side) == move_legal)
            << int(e.from) << " " << int(e.to);
        const int to = target_of(e.to);
        // A drop is named by its kind: the two sides hold their pieces in different slots.
        const int from = is_board_square(e.from) ? (mirrored ? 110 - e.from : e.from)
                                                 : 200 + (cur_board[e.from] & 0x07);
        out.emplace_back(from, (mirrored ? 110 - to : to) | (promotes(e.to) ? promote_flag : 0),
                         e.priority);
    }
    total += list.count;
    std::sort(out.begin(), out.end());
    cur_movlist().count = 0;
    return out;
}

// The cut defence lines read the node's capture lists and gains: filled as the node would.
void cut_lines_at_node(int side) {
    capture_list_build(side, capture_list[0]);
    capture_list_build(opponent_of(side), capture_list[1]);
    update_exchange_flag();
    list_hanging_pieces(side);
    threat_max = 0;
    gen_cut_defence_lines();
}

TEST(OffenceMaterialCorpus, MirroredUnchangedAndLegal) {
    const auto root_context = [](int side) {
        search_depth = 0;
        set_context(side);
    };
    for (void (*gen)(int) : {gen_captures_by_value, gen_even_exchanges, gen_capture_king_guards,
                             +[](int) { gen_capture_pinned(); }, gen_trap_major_pieces,
                             gen_tactical_moves, cut_lines_at_node}) {
        EXPECT_GT(test::corpus_mirror_run(root_context, gen, take_moves), 0);
        if (HasFailure()) return;
    }
}

TEST(OffenceMaterialCorpus, RandomLines) {
    for (void (*gen)(int) : {gen_captures_by_value, gen_even_exchanges, gen_capture_king_guards,
                             +[](int) { gen_capture_pinned(); }, gen_trap_major_pieces,
                             gen_tactical_moves, cut_lines_at_node}) {
        test::soak_generator(
            [gen](int side) {
                search_depth = cur_ply;
                set_context(side);
                gen(side);
            },
            20261215u, 4, 2);
    }
}

}  // namespace
}  // namespace quendo
