// The defence answers along lines: backing up attackers, counter-attacks through the vacated
// origin, counter-checks, forks of an attacker with the enemy king and attack moves. Each case
// is set up as the defence generator leaves the node before it calls an answer, run for sente
// and on its mirror image for gote; over the corpus the answers leave the position untouched,
// propose legal moves only and give mirrored lists for mirrored positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "movegen/attack_moves.h"
#include "movegen/defence.h"
#include "position/attack_maps.h"
#include "position/board_tables.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;
using test::sfen_of;

// The node as the defence generator leaves it before its answers run: the position on the
// node's ply, hands recounted, maps built, an empty list, and the context of the side to move
// answering the opponent's move (from, to).
bool set_defence_node(const std::string& sfen, int from, int to, node_setup node = {}) {
    if (!test::set_target_node(sfen, node)) return false;
    defence_context.threat_from = static_cast<std::uint8_t>(from);
    defence_context.threat_to = static_cast<std::uint8_t>(to);
    defence_context.own_index = static_cast<std::uint8_t>(side_index(teban));
    defence_context.opponent_index = static_cast<std::uint8_t>(1 - side_index(teban));
    return true;
}

int enemy_king() {
    return cur_piece_list[opponent_king_slot(teban)];
}

int mirrored(int s) {
    return is_board_square(s) ? 110 - s : s;
}

// "R*54 50" for a drop, "21-22+ 50" for a promoting move; squares mirrored when asked.
std::string entry_text(const movlist_entry& e, bool mirror) {
    const int to = target_of(e.to);
    std::string out = is_hand_slot(e.from)
                          ? std::string(1, " PLNSGBR"[cur_board[e.from] & 0x07]) + "*"
                          : std::to_string(mirror ? mirrored(e.from) : e.from) + "-";
    out += std::to_string(mirror ? mirrored(to) : to);
    if (promotes(e.to)) out += "+";
    return out + " " + std::to_string(e.priority);
}

std::vector<std::string> entries(bool mirror) {
    std::vector<std::string> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) out.push_back(entry_text(list.entry[i], mirror));
    return out;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// An answer called on the node: side, the answered move and the enemy king's square.
using answer_call = std::function<void(int side, int from, int to, int king)>;

struct line_case {
    const char* name;
    std::string sfen;  // sente to move, defending
    int from;
    int to;
    std::string expected;  // the list in order
    node_setup node = {};
};

// Runs each case for sente, then on its mirror image for gote, which must give the same list
// with the squares mirrored; neither run may change the position.
void expect_answers(const answer_call& call, const line_case* begin, const line_case* end) {
    for (const line_case* c = begin; c != end; ++c) {
        SCOPED_TRACE(std::string(c->name) + " " + c->sfen);
        ASSERT_TRUE(set_defence_node(c->sfen, c->from, c->to, c->node));
        const test::state_snapshot before = test::state_snapshot::take();
        call(teban, c->from, c->to, enemy_king());
        EXPECT_TRUE(before == test::state_snapshot::take());
        std::vector<std::string> sente_list = entries(false);
        EXPECT_EQ(joined(sente_list), c->expected);

        ASSERT_TRUE(set_defence_node(test::mirror_sfen(c->sfen), mirrored(c->from), mirrored(c->to),
                                     c->node));
        call(teban, mirrored(c->from), mirrored(c->to), enemy_king());
        std::vector<std::string> gote_list = entries(true);
        std::sort(sente_list.begin(), sente_list.end());
        std::sort(gote_list.begin(), gote_list.end());
        EXPECT_EQ(gote_list, sente_list) << "gote's mirror image";
    }
}

TEST(DefenceLines, BackUpAttackers) {
    const answer_call call = [](int side, int, int to, int) { def_back_up_attackers(side, to); };
    // Sente's attackers of the silver on 55: the promoted knight on 46 and the silver on 66
    // (diagonal: bishops behind them), the golds on 54 (53 is occupied), 45 (rook) and 56
    // (rook, and the lance that points through 56 at 55); the knight on 67 jumps, so nothing
    // can stand behind it on a line.
    const std::string attackers = sfen_of({{11, "k"},
                                           {53, "P"},
                                           {54, "G"},
                                           {55, "s"},
                                           {45, "G"},
                                           {66, "S"},
                                           {56, "G"},
                                           {46, "+N"},
                                           {67, "N"},
                                           {99, "K"}},
                                          "RBL");
    const line_case cases[] = {
        {"lines of each attacker", attackers, 44, 55,
         "B*37 50, B*77 50, R*35 50, R*57 50, L*57 50"},
        {"nothing in hand", sfen_of({{11, "k"}, {55, "s"}, {56, "G"}, {99, "K"}}), 44, 55, ""},
        // The rook on 59 looks through the lance on 57: the map lists the lance a second time
        // for 56, and each entry proposes its drops, which the list merges.
        {"a slider behind the attacker lists it twice",
         sfen_of({{11, "k"}, {56, "p"}, {57, "L"}, {59, "R"}, {99, "K"}}, "RL"), 55, 56,
         "R*58 100, L*58 100"},
        {"an attacker on the last rank has the wall behind it",
         sfen_of({{11, "k"}, {58, "s"}, {59, "G"}, {99, "K"}}, "RL"), 57, 58, ""},
    };
    expect_answers(call, std::begin(cases), std::end(cases));
}

TEST(DefenceLines, AttackAlongOrigin) {
    const answer_call call = [](int side, int from, int to, int) {
        def_attack_along_origin(side, from, to);
    };
    // Gote's gold went back from 55 to 54. Behind the origin: on 56 sente has the lance and
    // the rook, gote nothing; on 57 the gote bishop is the first attacker (a rook may go
    // there); on 58 gote's first attacker is a gold (no rook). The lance on 59 ends the walk.
    const std::string file = sfen_of(
        {{11, "k"}, {54, "g"}, {35, "b"}, {86, "R"}, {68, "G"}, {48, "g"}, {99, "K"}, {59, "L"}},
        "RBL");
    // Gote's silver went back from 44 to 33. Sente's bishop on 88 sees 77, 66 and 55; 55 is
    // attacked by gote's pawn and knight, so it is left out.
    const std::string diagonal = sfen_of(
        {{91, "k"}, {33, "s"}, {54, "p"}, {43, "n"}, {67, "G"}, {88, "B"}, {19, "K"}}, "RBL");
    const line_case cases[] = {
        {"a file: lances, rooks and the pieces that attack the square", file, 55, 54,
         "L*56 50, R*56 50, 59-56 50, 86-56 50, L*57 50, R*57 50, 59-57 50, L*58 50, "
         "59-58 50"},
        // Gote's silver on 67 adds itself to 56 and 58: no rook where it is first, and on 58
        // the counts are equal, which allows the drop and no move.
        {"a cheap first attacker; equal counts",
         sfen_of({{11, "k"},
                  {54, "g"},
                  {35, "b"},
                  {86, "R"},
                  {68, "G"},
                  {48, "g"},
                  {67, "s"},
                  {99, "K"},
                  {59, "L"}},
                 "RBL"),
         55, 54, "L*56 50, 59-56 50, L*57 50, R*57 50, 59-57 50, L*58 50"},
        {"a diagonal: bishops only", diagonal, 44, 33, "B*66 50, 88-66 50, B*77 50, 88-77 50"},
        {"a knight's jump", file, 66, 54, ""},
        {"the square behind the origin occupied", diagonal, 77, 33, ""},
        {"a drop has no origin", file, 112, 54, ""},
        // The step table gives a square and itself a direction; a move onto its own origin
        // must not read as one along the file.
        {"a stale move onto its origin", file, 55, 55, ""},
    };
    expect_answers(call, std::begin(cases), std::end(cases));
}

TEST(DefenceLines, CounterCheckLine) {
    const answer_call call = [](int side, int from, int to, int king) {
        def_counter_check_line(from, to, side, king);
    };
    const line_case cases[] = {
        // Gote's silver left 53 for 62 and opened the file to its king on 51. The walk from 54
        // passes 55 and 57 (gote's silver on 66 covers them) and ends at the wall past 59; the
        // lance in hand does not keep the rook from any square.
        {"drops down the file to the wall",
         sfen_of({{51, "k"}, {62, "s"}, {66, "s"}, {99, "K"}}, "RL"), 53, 62,
         "L*54 50, R*54 50, L*56 50, R*56 50, L*58 50, R*58 50, L*59 50, R*59 50"},
        // Sente's silver on 54 stands in front of its rook on 58: each of its moves opens the
        // rook's line; into the promotion zone both forms are proposed.
        {"a discovered check by the piece in front of a rook",
         sfen_of({{51, "k"}, {62, "s"}, {54, "S"}, {58, "R"}, {99, "K"}}, "RL"), 53, 62,
         "54-53+ 50, 54-53 50, 54-43+ 50, 54-43 50, 54-63+ 50, 54-63 50, 54-65 50, 54-45 50"},
        // On the diagonal to 11 the horse on 43 is sente's first guard of the origin 33 and
        // stays; the horse on 45 goes to 44 or 55. Neither rook nor lance serves a diagonal.
        {"the origin's guard stays",
         sfen_of({{11, "k"}, {42, "s"}, {43, "+B"}, {45, "+B"}, {99, "K"}}, "RL"), 33, 42,
         "45-44 50, 45-55 50"},
        // Gote's gold on 34 covers 44; a bishop drops on 55; the gold on 66 in front of the
        // bishop on 88 moves off (or along) the line.
        {"a bishop drop and a discovered check on the diagonal",
         sfen_of({{11, "k"}, {34, "g"}, {66, "G"}, {88, "B"}, {19, "K"}}, "BL"), 33, 34,
         "B*55 50, 66-65 50, 66-55 50, 66-75 50, 66-76 50, 66-67 50, 66-56 50"},
        // The gold went straight forward from 53 to 54: the file from 53 to the king is the
        // line it came along, not a new one.
        {"the line the piece left along", sfen_of({{51, "k"}, {54, "g"}, {99, "K"}}, "RL"), 53, 54,
         ""},
        {"no open line", sfen_of({{51, "k"}, {52, "p"}, {62, "s"}, {99, "K"}}, "RL"), 53, 62, ""},
    };
    expect_answers(call, std::begin(cases), std::end(cases));

    // Without the enemy king on the board there is no line to open.
    ASSERT_TRUE(set_defence_node(sfen_of({{62, "s"}, {99, "K"}}, "RL"), 53, 62));
    def_counter_check_line(53, 62, sente, 0);
    EXPECT_EQ(cur_movlist().count, 0);
}

TEST(DefenceLines, ForkAttackerAndKing) {
    const answer_call call = [](int side, int, int to, int) {
        def_fork_attacker_and_king(to, 50, side);
    };
    // Gote's knight on 26 attacks 18 beside sente's king; gote's king is on 82. Forking
    // squares: 71 (next to the king: covered), 37 (bishop, also the bishop on 59 goes there),
    // 22 (rook; the rook on 21 goes there and promotes) and 86 (rook).
    const std::string knight =
        sfen_of({{82, "k"}, {26, "n"}, {29, "K"}, {59, "B"}, {21, "R"}}, "RB");
    const line_case cases[] = {
        {"bishop and rook squares", knight, 0, 18,
         "B*37 50, 59-37 50, R*22 50, 21-22+ 50, R*86 50"},
        {"a piece between the king and the square",
         sfen_of({{82, "k"}, {26, "n"}, {29, "K"}, {59, "B"}, {21, "R"}, {64, "p"}}, "RB"), 0, 18,
         "R*22 50, 21-22+ 50, R*86 50"},
        {"the side's own piece on the square",
         sfen_of({{82, "k"}, {26, "n"}, {29, "K"}, {59, "B"}, {21, "R"}, {22, "S"}}, "RB"), 0, 18,
         "B*37 50, 59-37 50, R*86 50"},
        {"an enemy piece on the square is taken",
         sfen_of({{82, "k"}, {26, "n"}, {29, "K"}, {59, "B"}, {21, "R"}, {22, "p"}}, "RB"), 0, 18,
         "B*37 50, 59-37 50, 21-22+ 50, R*86 50"},
        {"a square the opponent does not attack", knight, 0, 19, ""},
        // Gote's king in the corner 11 and its gold on 39: one diagonal crossing is 66, the
        // other falls off the board (file -2, rank 4); the rook squares are 31 and 19.
        {"a corner king: a crossing off the board",
         sfen_of({{11, "k"}, {39, "g"}, {28, "K"}}, "RB"), 0, 29, "B*66 50, R*31 50, R*19 50"},
        // Gote's gold on 56 stands on its king's file (52): between them 53 is covered by the
        // king and 55 by the gold, 54 takes a rook (dropped, or the rook from 94). The bishop
        // squares 74 and 34 see both; 52 and 56 themselves give nothing.
        {"on the king's file", sfen_of({{52, "k"}, {56, "g"}, {58, "K"}, {94, "R"}}, "RB"), 0, 57,
         "B*74 50, B*34 50, R*54 50, 94-54 50"},
    };
    expect_answers(call, std::begin(cases), std::end(cases));
}

TEST(DefenceLines, AttackSquareMoves) {
    const answer_call call = [](int side, int from, int to, int) {
        def_attack_square_moves(side, 55, from, to);
    };
    // Drops that attack gote's silver on 55. Gold drops on 65, 45 and 54 are free (score 50);
    // on 46, 56 and 66 the silver takes them (50 - 20 = 30, not above 30). The pawn drop on 56,
    // covered twice (the silver and the gold on 57), scores 50 - 2 = 48: in at the root, out
    // deeper, where a doubly covered square needs a score above 50 minus the mover's value.
    const std::string silver = sfen_of({{11, "k"}, {55, "s"}, {57, "g"}, {99, "K"}}, "GP");
    const line_case cases[] = {
        {"at the root", silver, 0, 0, "P*56 48, G*45 50, G*54 50, G*65 50"},
        {"deeper", silver, 0, 0, "G*45 50, G*54 50, G*65 50", {0, 2}},
        {"no drop where a board move landed", silver, 44, 45, "P*56 48, G*54 50, G*65 50"},
        {"a drop answered: the square may be dropped on", silver, 112, 45,
         "P*56 48, G*45 50, G*54 50, G*65 50"},
    };
    expect_answers(call, std::begin(cases), std::end(cases));
}

TEST(DefenceLines, OntoDroppedSquare) {
    const struct {
        int from, to, dest, expected;
    } cases[] = {
        {112, 55, 55, 1},         // a drop and a move onto its square
        {112, 55, 55 | 0x80, 1},  // the promotion bit is no other square
        {112, 55, 54, 0},
        {56, 55, 55, 0},  // a board move
        {0, 0, 0, 0},     // no move answered
    };
    for (const auto& c : cases)
        EXPECT_EQ(def_onto_dropped_square(c.from, c.to, c.dest), c.expected)
            << c.from << " " << c.to << " " << c.dest;
}

// ---- Corpus properties -------------------------------------------------------------------

// Every answer of this file for the side to move: against each of the opponent's board moves
// (threatened, its origin still occupied) and around the own king. The list is emptied after
// each call; what each call proposed is collected with the call's squares, mirrored when asked.
std::vector<std::string> run_all_answers(bool mirror, bool check_legal) {
    const int side = teban;
    const int king = cur_piece_list[king_slot(side)];
    const int ek = enemy_king();
    std::vector<std::string> out;
    const auto take = [&](const std::string& call) {
        const movlist_t& list = cur_movlist();
        for (int i = 0; i < list.count; ++i) {
            const movlist_entry& e = list.entry[i];
            if (check_legal) {
                EXPECT_EQ(check_move(e.from, e.to, side), move_legal)
                    << call << " " << int(e.from) << " " << int(e.to);
            }
            out.push_back(call + ": " + entry_text(e, mirror));
        }
        cur_movlist().count = 0;
    };
    const auto sq = [mirror](int s) { return std::to_string(mirror ? mirrored(s) : s); };
    const int enemy = opponent_of(side);
    for (int from = 11; from <= 99; ++from) {
        if (!is_board_square(from) || !is_side_piece(cur_board[from], enemy)) continue;
        sq_list targets;
        move_targets(from, enemy, targets);
        for (int j = 0; j < targets.count; ++j) {
            const int to = targets.square[j];
            const std::string move = sq(from) + "-" + sq(to);
            defence_context.threat_from = static_cast<std::uint8_t>(from);
            defence_context.threat_to = static_cast<std::uint8_t>(to);
            def_attack_along_origin(side, from, to);
            take("origin " + move);
            def_counter_check_line(from, to, side, ek);
            take("counter-check " + move);
            def_back_up_attackers(side, to);
            take("back-up " + move);
        }
    }
    defence_context.threat_from = defence_context.threat_to = 0;
    // Forks on every square the opponent attacks (the generator asks only beside the king,
    // where the corpus seldom has one); attack moves onto the king's neighbours.
    for (int v = 11; v <= 99; ++v) {
        if (!is_board_square(v)) continue;
        def_fork_attacker_and_king(v, 50, side);
        take("fork " + sq(v));
    }
    if (is_board_square(king)) {
        for (int d : king_scan_steps) {
            const int v = king + d;
            if (!is_board_square(v)) continue;
            def_attack_square_moves(side, v, 0, 0);
            take("attack " + sq(v));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DefenceLines, CorpusMirrorNoMutationLegal) {
    std::map<std::string, int> fired;
    int total = 0;
    int index = 0;
    for (const std::string& sfen : test::read_corpus()) {
        if (index++ % 3 != 0) continue;
        SCOPED_TRACE(sfen);
        std::vector<std::string> lists[2];
        for (int m = 0; m < 2; ++m) {
            ASSERT_TRUE(set_defence_node(m ? test::mirror_sfen(sfen) : sfen, 0, 0));
            game_stage = static_cast<std::uint8_t>(game_phase());
            const test::state_snapshot before = test::state_snapshot::take();
            lists[m] = run_all_answers(m == 1, !is_in_check(teban));
            EXPECT_TRUE(before == test::state_snapshot::take());
        }
        EXPECT_EQ(lists[0], lists[1]);
        total += static_cast<int>(lists[0].size());
        for (const std::string& item : lists[0]) ++fired[item.substr(0, item.find(' '))];
        if (::testing::Test::HasFailure()) break;
    }
    // Every answer proposes something somewhere in the corpus.
    for (const char* answer : {"origin", "counter-check", "back-up", "fork", "attack"})
        EXPECT_GT(fired[answer], 0) << answer;
    std::printf("%d candidates over the corpus\n", total);
}

// Along random lines of play: the move that led to each ply is the one answered, made (its
// origin empty), as the search and the brinkmate search pass it.
TEST(DefenceLines, SoakAnswersTheMoveMade) {
    const int total = test::soak_generator(
        [](int side) {
            int from = 0, to = 0;
            if (cur_ply > 0) {
                const std::uint8_t* parent = ply_board[cur_ply - 1];
                for (int s = 11; s <= 99; ++s) {
                    if (!is_board_square(s) || parent[s] == cur_board[s]) continue;
                    if (cur_board[s] == empty_code)
                        from = s;
                    else
                        to = s;
                }
                if (from == 0) from = first_hand_slot;  // a drop
            }
            defence_context = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                               static_cast<std::uint8_t>(side_index(side)),
                               static_cast<std::uint8_t>(1 - side_index(side))};
            const int ek = cur_piece_list[opponent_king_slot(side)];
            def_attack_along_origin(side, from, to);
            def_counter_check_line(from, to, side, ek);
            def_back_up_attackers(side, to);
            def_attack_square_moves(side, to, from, to);
            def_fork_attacker_and_king(to, 50, side);
        },
        20261215u, 4, 5);
    EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace quendo
