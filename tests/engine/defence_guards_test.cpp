// The defence answers that drop guards, cut lines, interpose and block side rooks: exact lists
// of small positions, each also run on its gote image (mirrored position, mirrored squares),
// which must give the mirrored list and leave the position and maps as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "corpus_mirror.h"
#include "generator_soak.h"
#include "movegen/defence.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "slot_numbering.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;
using test::mirror_sfen;
using test::set_target_node;
using test::state_snapshot;

// The move being answered and the ply of the node; squares in sente's view, 0 for none.
struct defence_node {
    int ply = 0;
    int from = 0;
    int to = 0;
};

// Squares of a sente fixture as the gote image sees them; hand slots and 0 stay.
struct image {
    bool mirrored = false;
    int operator()(int s) const { return mirrored && is_board_square(s) ? 110 - s : s; }
};

// The position set up as gen_defence leaves it before calling an answer: hands counted, maps
// built, an empty list and defence_context filled for the side.
bool set_defence_node(const std::string& sfen, int side, defence_node n, image sq) {
    if (!set_target_node(sfen, {0, n.ply, n.ply})) return false;
    defence_context.threat_from = static_cast<std::uint8_t>(sq(n.from));
    defence_context.threat_to = static_cast<std::uint8_t>(sq(n.to));
    defence_context.own_index = static_cast<std::uint8_t>(side_index(side));
    defence_context.opponent_index = static_cast<std::uint8_t>(1 - side_index(side));
    own_best_gain = 0;
    opp_best_gain = 0;
    return true;
}

// The list as sorted "from to priority" texts, squares turned back to sente's view.
std::vector<std::string> sorted_list(image sq) {
    std::vector<std::string> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        const int to = sq(target_of(e.to)) | (e.to & promote_flag);
        out.push_back(std::to_string(sq(e.from)) + " " + std::to_string(to) + " " +
                      std::to_string(e.priority));
    }
    std::sort(out.begin(), out.end());
    return out;
}

using defence_guards_answer_call = void (*)(int side, image sq);

struct answer_case {
    const char* name;
    const char* position;  // sente defends
    defence_node node;
    defence_guards_answer_call call;
    const char* expected;  // candidates_text of sente's list
};

void run_cases(const answer_case* begin, const answer_case* end) {
    for (const answer_case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        ASSERT_TRUE(set_defence_node(c->position, sente, c->node, image{}));
        const state_snapshot before = state_snapshot::take();
        c->call(sente, image{});
        EXPECT_EQ(candidates_text(), c->expected);
        EXPECT_TRUE(state_snapshot::take() == before) << "sente's call changed the position";
        const std::vector<std::string> sente_list = sorted_list(image{});

        const image mirrored{true};
        ASSERT_TRUE(set_defence_node(mirror_sfen(c->position), gote, c->node, mirrored));
        const state_snapshot gote_before = state_snapshot::take();
        c->call(gote, mirrored);
        EXPECT_EQ(sorted_list(mirrored), sente_list) << "gote's image";
        EXPECT_TRUE(state_snapshot::take() == gote_before) << "gote's call changed the position";
    }
}

// The gote rook on 51 attacks the file down to 59; the gold on 46 guards 55.
constexpr const char* open_file = "4r3k/9/9/9/9/9/9/9/K8 b PLNSGBR 1";
constexpr const char* guarded_file = "4r3k/9/9/9/9/5G3/9/9/K8 b PLNSGBR 1";

TEST(DefenceGuards, DropGuardPricesEachKindBySquareSafety) {
    const answer_case cases[] = {
        // Attacked by the opponent only: 50 less the piece's value (pawn 2 ... rook 39).
        {"opponent attacks, side does not",
         open_file,
         {},
         [](int side, image sq) { def_drop_guard(side, sq(55)); },
         "111 55 48, 112 55 38, 113 55 36, 114 55 32, 115 55 30, 116 55 18, 117 55 11"},
        {"both attack",
         guarded_file,
         {},
         [](int side, image sq) { def_drop_guard(side, sq(55)); },
         "111 55 50, 112 55 50, 113 55 50, 114 55 50, 115 55 50, 116 55 50, 117 55 50"},
        {"nobody attacks",
         open_file,
         {},
         [](int side, image sq) { def_drop_guard(side, sq(85)); },
         "111 85 50, 112 85 50, 113 85 50, 114 85 50, 115 85 50, 116 85 50, 117 85 50"},
        // The rook's move 51-55 is only threatened: its landing square takes no drop while
        // the move is a board move, but a dropped piece's square does.
        {"the square of the answered board move",
         open_file,
         {0, 51, 55},
         [](int side, image sq) { def_drop_guard(side, sq(55)); },
         ""},
        {"the square of an answered drop",
         guarded_file,
         {0, 120, 55},
         [](int side, image sq) { def_drop_guard(side, sq(55)); },
         "111 55 50, 112 55 50, 113 55 50, 114 55 50, 115 55 50, 116 55 50, 117 55 50"},
        // Rank 1: no pawn, lance or knight could move again; rank 2: no knight.
        {"dead squares",
         "8k/9/9/9/9/9/9/9/K8 b PLNSGBR 1",
         {},
         [](int side, image sq) {
             def_drop_guard(side, sq(81));
             def_drop_guard(side, sq(72));
         },
         "114 81 50, 115 81 50, 116 81 50, 117 81 50, 111 72 50, 114 72 50, 115 72 50, "
         "116 72 50, 117 72 50"},
        {"occupied and off-board squares",
         open_file,
         {},
         [](int side, image sq) {
             def_drop_guard(side, sq(51));
             def_drop_guard(side, sq(99));
             def_drop_guard(side, 60);
             def_drop_guard(side, 0);
             def_drop_guard(side, 148);
         },
         ""},
    };
    run_cases(std::begin(cases), std::end(cases));
}

TEST(DefenceGuards, DropGuardLanceGivesWayToThePawnOnRankTwo) {
    const auto on_82 = [](int side, image sq) { def_drop_guard(side, sq(82)); };
    const answer_case cases[] = {
        {"pawn placeable: no lance", "8k/9/9/9/9/9/9/9/K8 b PL 1", {}, on_82, "111 82 50"},
        // A pawn of the side in file 8 keeps the pawn off the square: the lance comes.
        {"pawn in the file", "8k/9/9/9/9/9/9/1P7/K8 b PL 1", {}, on_82, "112 82 50"},
        {"no pawn in hand", "8k/9/9/9/9/9/9/9/K8 b L 1", {}, on_82, "111 82 50"},
        {"rank 3 takes both",
         "8k/9/9/9/9/9/9/9/K8 b PL 1",
         {},
         [](int side, image sq) { def_drop_guard(side, sq(83)); },
         "111 83 50, 112 83 50"},
    };
    run_cases(std::begin(cases), std::end(cases));
}

TEST(DefenceGuards, DropGuardNeverProposesAPawnDropMate) {
    // The gote king on 11 is shut in by its lance and silver; the knight on 24 guards 12, so a
    // pawn there mates. The lance still gives way to the pawn (the rank rule looks only at the
    // hand and the file), and the gold is left.
    const auto on_12 = [](int side, image sq) { def_drop_guard(side, sq(12)); };
    const answer_case cases[] = {
        {"pawn drop mate", "7lk/7s1/9/7N1/9/9/9/9/K8 b PLG 1", {}, on_12, "113 12 50"},
        // Without the knight the king takes the pawn: the pawn is proposed, at 50 - 2.
        {"king takes the pawn",
         "7lk/7s1/9/9/9/9/9/9/K8 b PLG 1",
         {},
         on_12,
         "111 12 48, 113 12 30"},
    };
    run_cases(std::begin(cases), std::end(cases));
}

TEST(DefenceGuards, CutBatteryBlocksBetweenTheSliders) {
    // Gote's silver went 56-57 ahead of the lance on 53 and the rook on 51 behind it. The
    // squares between the origin and the lance take drops near the root; between the lance and
    // the rook only 52, which the gold on 62 guards.
    const char* battery = "4r3k/3G5/4l4/9/9/9/4s4/9/K8 b P 1";
    const auto cut = [](int side, image sq) { def_cut_battery(side, sq(56), sq(57)); };
    const answer_case cases[] = {
        {"near the root", battery, {0, 56, 57}, cut, "111 55 48, 111 54 48, 111 52 50"},
        {"deeper: guarded squares only", battery, {3, 56, 57}, cut, "111 52 50"},
        {"a drop has no origin line",
         battery,
         {0, 120, 57},
         [](int side, image sq) { def_cut_battery(side, 120, sq(57)); },
         ""},
        // 56 and 44 share no line: nothing to cut.
        {"no line",
         battery,
         {0, 56, 44},
         [](int side, image sq) { def_cut_battery(side, sq(56), sq(44)); },
         ""},
        // One square twice is no move; the step table's answer for it (-1) would walk up
        // the file to the rook behind the lance.
        {"origin and target the same",
         battery,
         {0, 54, 54},
         [](int side, image sq) { def_cut_battery(side, sq(54), sq(54)); },
         ""},
    };
    run_cases(std::begin(cases), std::end(cases));
}

TEST(DefenceGuards, CutGuardLineDropsOnGuardedSquaresOfTheSliderLine) {
    // The gote gold on 43 is defended by the rook on 13 along the rank and by the silver on
    // 32. The silver is no line; of 33 and 23 only 33 is guarded (by the knight on 45).
    const answer_case cases[] = {
        {"rook guard",
         "9/6s2/5g2r/9/5N3/9/9/9/K7k b PG 1",
         {},
         [](int side, image sq) { def_cut_guard_line(side, sq(43)); },
         "111 33 50, 112 33 50"},
        {"no slider guard",
         "9/6s2/5g3/9/5N3/9/9/9/K7k b PG 1",
         {},
         [](int side, image sq) { def_cut_guard_line(side, sq(43)); },
         ""},
    };
    run_cases(std::begin(cases), std::end(cases));
}

TEST(DefenceGuards, InterposeNearKingByPlyAndSupport) {
    // The gote bishop on 15 reaches 48 beside the king on 58 over 37 and 26. The golds on 47
    // and 38 both guard 37, so each also moves there; 26 is the opponent's alone.
    const char* bishop_line = "8k/9/9/9/8b/9/5G3/4K1G2/9 b P 1";
    const auto at_48 = [](int side, image sq) { def_interpose_near_king(side, sq(48), 50); };
    // The gote rook on 61 runs down file 6 to 69; 68 is guarded by the king alone, and the
    // knight on 76 attacks it a second time.
    const char* rook_file = "3r4k/9/9/9/9/2n6/9/9/4K4 b P 1";
    const char* rook_file_single = "3r4k/9/9/9/9/9/9/9/4K4 b P 1";
    const auto at_69 = [](int side, image sq) { def_interpose_near_king(side, sq(69), 50); };
    const answer_case cases[] = {
        {"near the root", bishop_line, {}, at_48, "111 37 50, 47 37 50, 38 37 50, 111 26 48"},
        {"deeper: no drop the opponent takes for nothing",
         bishop_line,
         {3},
         at_48,
         "111 37 50, 47 37 50, 38 37 50"},
        {"near the root every square of the file",
         rook_file,
         {},
         at_69,
         "111 68 50, 111 67 48, 111 66 48, 111 65 48, 111 64 48, 111 63 48, 111 62 48"},
        {"deeper: the king alone against two", rook_file, {3}, at_69, ""},
        {"deeper: the king against one", rook_file_single, {3}, at_69, "111 68 50"},
        {"occupied square",
         bishop_line,
         {},
         [](int side, image sq) { def_interpose_near_king(side, sq(38), 50); },
         ""},
    };
    run_cases(std::begin(cases), std::end(cases));
}

TEST(DefenceGuards, PruneUnsupportedDropsFromTheGivenEntry) {
    // The gold on 58 guards 57 and 47. Entry 0 is an unsupported drop before the index and
    // stays; from entry 1 on the drops onto 44 and 33 go. The last entry fills each gap and is
    // examined in its turn: 111 47 moves to slot 3 and stays.
    ASSERT_TRUE(set_defence_node("8k/9/9/9/9/9/9/4G4/K8 b PG 1", sente, {}, image{}));
    const int adds[][2] = {{111, 55}, {112, 57}, {58, 57}, {111, 44}, {112, 33}, {111, 47}};
    for (const auto& a : adds) movlist_add(a[0], a[1], 50);
    ASSERT_EQ(cur_movlist().count, 6);
    def_prune_unsupported_drops(1);
    EXPECT_EQ(candidates_text(), "111 55 50, 112 57 50, 58 57 50, 111 47 50");
    def_prune_unsupported_drops(0);
    EXPECT_EQ(candidates_text(), "111 47 50, 112 57 50, 58 57 50");
    def_prune_unsupported_drops(5);
    EXPECT_EQ(cur_movlist().count, 3);
}

TEST(DefenceGuards, FileRookAttackerAndOpenBishopDiagonal) {
    struct square_case {
        const char* name;
        const char* position;
        int square;
        int expected;  // a square (0 none) or a flag
    };
    const auto check = [](const square_case& c, int (*call)(int side, int square)) {
        SCOPED_TRACE(c.name);
        for (const image sq : {image{false}, image{true}}) {
            const int side = sq.mirrored ? gote : sente;
            const std::string text = sq.mirrored ? mirror_sfen(c.position) : c.position;
            ASSERT_TRUE(set_defence_node(text, side, {}, sq));
            EXPECT_EQ(sq(call(side, sq(c.square))), c.expected) << (sq.mirrored ? "gote" : "sente");
        }
    };
    // The gote rook on 51 runs down file 5, the dragon on 15 along rank 5 and down file 1.
    const char* rooks = "4r3k/9/9/9/8+r/9/9/9/K8 b - 1";
    const square_case rook_cases[] = {
        {"rook on the file (first of two attackers)", rooks, 55, 51},
        {"only a rook along the rank", rooks, 35, 0},
        {"dragon on the file", rooks, 17, 15},
        {"nothing attacks", rooks, 66, 0},
        {"wall", rooks, 60, 0},
    };
    for (const square_case& c : rook_cases)
        check(c, [](int, int square) { return def_file_rook_attacker(square); });

    // The gote king on 11 sees 44 over 22, which it guards itself, and 33.
    const square_case diagonal_cases[] = {
        {"one square between unattacked", "8k/9/9/9/9/9/9/9/K8 b B 1", 44, 1},
        {"every square between attacked", "8k/6g2/9/9/9/9/9/9/K8 b B 1", 44, 0},
        {"a piece between", "8k/9/6p2/9/9/9/9/9/K8 b B 1", 44, 0},
        {"no bishop in hand", "8k/9/9/9/9/9/9/9/K8 b R 1", 44, 0},
        {"not on a diagonal", "8k/9/9/9/9/9/9/9/K8 b B 1", 14, 0},
        {"next to the king: nothing between", "8k/9/9/9/9/9/9/9/K8 b B 1", 22, 0},
        {"no enemy king", "9/9/9/9/9/9/9/9/K8 b B 1", 44, 0},
    };
    for (const square_case& c : diagonal_cases) check(c, def_bishop_diagonal_open);
}

TEST(DefenceGuards, BlockSideRookOnTheFile) {
    // The gote rook on 71 runs down file 7 to 79, two files beside the king on 59. The gold on
    // 67 guards 77 and 76; elsewhere only 72, in front of the rook, takes a pawn.
    const char* side_rook = "2r5k/9/9/9/9/9/3G5/9/4K4 b PLN 1";
    const auto block = [](int side, image sq) { def_block_side_rook(side, sq(79)); };
    const answer_case cases[] = {
        {"guarded squares and the rook's front",
         side_rook,
         {},
         block,
         "111 77 40, 112 77 40, 113 77 40, 111 76 40, 112 76 40, 113 76 40, 111 72 40"},
        // With the rook on 73 behind the side's pawn on 72: lances and knights only, and
        // nothing in front of the rook on 74.
        {"pawn in the file",
         "8k/2P6/2r6/9/9/9/3G5/9/4K4 b PLN 1",
         {},
         block,
         "112 77 40, 113 77 40, 112 76 40, 113 76 40"},
        // The rook attacks 79 along rank 9 only: no file rook.
        {"rook on the rank", "8k/9/9/9/9/9/9/9/r2GK4 b PLN 1", {}, block, ""},
    };
    run_cases(std::begin(cases), std::end(cases));
}

TEST(DefenceGuards, InterposeFirstAttackerOfTheTarget) {
    // The gote rook on 15 attacks the silver on 55 over 45, 35 and 25. The pawn on 46 guards
    // 45 (so no pawn there); 35 is unguarded but lies on the gote king's diagonal over 62, 53
    // and 44, where 53 and 44 are free of gote's attacks; 25 gets nothing.
    const char* rank_line = "2k6/9/9/9/4S3r/5P3/9/9/K8 b PLNB 1";
    const auto at_55 = [](int side, image sq) { def_interpose_first_attacker(side, sq(55)); };
    const answer_case cases[] = {
        {"guarded square and open bishop diagonal",
         rank_line,
         {},
         at_55,
         "112 45 40, 113 45 40, 111 35 40, 112 35 40, 113 35 40"},
        {"no bishop in hand",
         "2k6/9/9/9/4S3r/5P3/9/9/K8 b PLN 1",
         {},
         at_55,
         "112 45 40, 113 45 40"},
        // The knight on 43 comes first in slot order: a jump has no line to block.
        {"a knight first", "2k6/9/5n3/9/4S3r/5P3/9/9/K8 b PLNB 1", {}, at_55, ""},
        {"target not attacked",
         rank_line,
         {},
         [](int side, image sq) { def_interpose_first_attacker(side, sq(54)); },
         ""},
    };
    run_cases(std::begin(cases), std::end(cases));
}

TEST(DefenceGuards, WallAndOffBoardSquaresAddNothing) {
    ASSERT_TRUE(set_defence_node(open_file, sente, {0, 51, 55}, image{}));
    for (int s : {0, 5, 10, 50, 60, 100, 109, 110, 111, 148}) {
        def_cut_battery(sente, s, 55);
        def_cut_battery(sente, 51, s);
        def_cut_guard_line(sente, s);
        def_interpose_near_king(sente, s, 50);
        def_block_side_rook(sente, s);
        def_interpose_first_attacker(sente, s);
        EXPECT_EQ(def_file_rook_attacker(s), 0) << s;
        EXPECT_EQ(def_bishop_diagonal_open(sente, s), 0) << s;
    }
    EXPECT_EQ(candidates_text(), "");
}

// ---- Every answer over the corpus ---------------------------------------------------------

// (family, from, to, priority) with squares in sente's view and a drop's from as 200 + kind:
// the images number their hand slots in a different order.
using family_entry = std::tuple<int, int, int, int>;

// Takes cur_ply's list into out and empties it; a side not in check gets legal moves only.
void take_family(int family, int side, image sq, std::vector<family_entry>& out) {
    const bool legal_only = !is_in_check(side);
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        if (legal_only) {
            EXPECT_EQ(check_move(e.from, e.to, side), move_legal)
                << "family " << family << ": " << int(e.from) << " " << int(e.to);
        }
        const int from = is_hand_slot(e.from) ? 200 + kind_of(cur_board[e.from]) : sq(e.from);
        out.emplace_back(family, from, sq(target_of(e.to)) | (e.to & promote_flag), e.priority);
    }
    cur_movlist().count = 0;
}

// Calls each answer for the side to move around its king, at its pieces, at the opponent's
// pieces and behind them (as if each had just come one step), each call leaving the position
// as it was; the lists sorted, in sente's view.
std::vector<family_entry> answer_families(int side, image sq) {
    std::vector<family_entry> out;
    const int king = cur_piece_list[king_slot(side)];
    const int opponent = opponent_of(side);
    const auto run = [&](int family, auto&& call) {
        const state_snapshot before = state_snapshot::take();
        call();
        EXPECT_TRUE(state_snapshot::take() == before) << "family " << family;
        take_family(family, side, sq, out);
    };
    defence_context = {0, 0, static_cast<std::uint8_t>(side_index(side)),
                       static_cast<std::uint8_t>(1 - side_index(side))};
    if (is_board_square(king)) {
        for (int d : {-10, -11, -1, 9, 10, 11, 1, -9}) {
            run(0, [&] { def_drop_guard(side, king + d); });
            run(1, [&] { def_interpose_near_king(side, king + d, 50); });
        }
    }
    // The ring of the king and its side files hold the opponent's guarded pieces and rooks
    // too seldom to show much: these two answers are asked of every square.
    for (int t = 11; t <= 99; ++t) {
        if (!is_board_square(t)) continue;
        if (is_side_piece(cur_board[t], opponent))
            run(2, [&] { def_cut_guard_line(side, t); });
        else
            run(3, [&] { def_block_side_rook(side, t); });
    }
    for (int t = 11; t <= 99; ++t) {
        if (!is_board_square(t)) continue;
        if (is_side_piece(cur_board[t], side))
            run(4, [&] { def_interpose_first_attacker(side, t); });
        if (!is_side_piece(cur_board[t], opponent)) continue;
        for (int d : {-10, -11, -1, 9, 10, 11, 1, -9}) {
            const int f = t + d;
            if (!is_board_square(f) || cur_board[f] != empty_code) continue;
            defence_context.threat_from = static_cast<std::uint8_t>(f);
            defence_context.threat_to = static_cast<std::uint8_t>(t);
            run(5, [&] { def_cut_battery(side, f, t); });
        }
        defence_context.threat_from = defence_context.threat_to = 0;
    }
    std::sort(out.begin(), out.end());
    return out;
}

void corpus_node(const std::string& sfen) {
    ASSERT_TRUE(test::set_sfen(sfen));
    test::corpus_root_node();
    test::number_pieces_from_side(teban);
    count_hands();
}

// Each corpus position and its gote image give the same answers, and nothing changes the
// position. Every family but the side rooks fires: the corpus's rooks seldom look down an open
// file past a square the side guards (the fixtures above show that answer).
TEST(DefenceGuardsCorpus, MirroredLegalAndUnchanged) {
    int fired[6] = {};
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        corpus_node(sfen);
        const std::vector<family_entry> a = answer_families(teban, image{});
        corpus_node(mirror_sfen(sfen));
        const std::vector<family_entry> b = answer_families(teban, image{true});
        EXPECT_EQ(a, b);
        for (const family_entry& e : a) ++fired[std::get<0>(e)];
        if (::testing::Test::HasFailure()) break;
    }
    for (int family : {0, 1, 2, 4, 5}) EXPECT_GT(fired[family], 0) << family;
}

// Random lines from the corpus reach deeper plies, where the answers thin out.
TEST(DefenceGuardsCorpus, RandomLines) {
    int total = 0;
    test::soak_generator(
        [&total](int side) {
            count_hands();
            const std::vector<family_entry> found = answer_families(side, image{});
            total += static_cast<int>(found.size());
        },
        20261215u, 4, 3);
    EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace quendo
