// The capture list: entries, their gross and net gains, order, limits, and the exchange rules
// of gross_gain on crafted positions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "analysis_support.h"
#include "movegen/material_tests.h"
#include "plans/plan_list.h"
#include "position/attack_map_origin.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_ply_scope.h"
#include "search/node_state.h"
#include "search/promotion_zones.h"
#include "support/board_text.h"

namespace quendo {
namespace {

// Sets up the position on ply 0 (or copies it to `ply`) with the node state of a quiet node.
void set_node(const std::string& sfen, int stage = 0, int ply = 0, int depth = 0) {
    ASSERT_TRUE(test::set_sfen(sfen)) << sfen;
    if (ply > 0) {
        copy_ply(0, ply);
        cur_ply = ply;
        refresh_cur_pointers();
    }
    game_stage = static_cast<std::uint8_t>(stage);
    select_piece_values(0);
    search_depth = depth;
    king_danger_code[0] = king_danger_code[1] = 0;
    build_attack_maps();
}

// "from to net gross" per entry, joined by ", ".
std::string list_text(const capture_list_t& list) {
    std::string out;
    for (int i = 0; i < list.count; ++i) {
        const capture_entry& e = list.entry[i];
        if (i) out += ", ";
        out += std::to_string(e.attacker) + " " + std::to_string(e.target) + " " +
               std::to_string(e.net) + " " + std::to_string(e.gross);
    }
    return out;
}

void expect_sorted(const capture_list_t& list) {
    for (int i = 1; i < list.count; ++i)
        EXPECT_GE(list.entry[i - 1].net, list.entry[i].net) << "entry " << i;
}

struct list_case {
    const char* name;
    const char* position;
    int stage;
    int ply;
    const char* expected;
};

TEST(CaptureList, Entries) {
    const list_case cases[] = {
        // The king takes the free silver on 49, never the pawn on 58 that the gold guards.
        {"the king and a guarded square", "8k/9/9/9/9/9/4g4/4p4/4Ks3 b - 1", 0, 0, "59 49 18 18"},
        {"a capture that checks an undefended target: +3", "4k4/9/9/9/4p4/9/9/9/4R3K b - 1", 0, 0,
         "59 55 5 5"},
        {"the same capture without the check", "3k5/9/9/9/4p4/9/9/9/4R3K b - 1", 0, 0, "59 55 2 2"},
        // 3 for the pawn, 13 for promoting from outside the camp, 2 for the square in front of
        // the king, -1 for the capture, then +6 (or nothing without the check).
        {"a rook that may promote checks: +6", "7k1/9/7p1/9/9/9/9/9/7RK b - 1", 0, 0,
         "29 23 23 23"},
        {"the promoting rook without the check", "8k/9/7p1/9/9/9/9/9/7RK b - 1", 0, 0,
         "29 23 15 15"},
        // The silver leaves the gold on 58 to the rook: the net gain would be negative.
        {"ply 0 keeps a losing capture at net 0", "4r4/9/9/9/9/3p5/3S5/4G4/8K b - 1", 0, 0,
         "67 66 0 2"},
        // A pawn promotion with a pawn in hand far from both kings scores 0 in stage 2.
        {"ply 0 keeps a gross gain of 0", "k8/9/7p1/7P1/9/9/9/9/K8 b P 1", 2, 0, "24 23 0 0"},
        {"ply 2 drops a gross gain of 0", "k8/9/7p1/7P1/9/9/9/9/K8 b P 1", 2, 2, ""},
        // Steps out of the zone onto empty squares promote too: 24-29 are listed.
        {"a rook in the zone promotes leaving it", "k8/9/7R1/9/9/9/9/9/K8 b - 1", 0, 0,
         "23 93 16 16, 23 21 14 14, 23 22 8 8, 23 33 8 8, 23 43 8 8, 23 53 8 8, 23 63 8 8, "
         "23 73 8 8, 23 83 8 8, 23 13 8 8, 23 25 6 6, 23 26 6 6, 23 27 6 6, 23 28 6 6, "
         "23 29 6 6, 23 24 6 6"},
    };
    for (const list_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_node(c.position, c.stage, c.ply);
        const test::state_snapshot before = test::state_snapshot::take();
        capture_list_t list;
        capture_list_build(sente, list);
        EXPECT_EQ(list_text(list), c.expected);
        EXPECT_TRUE(before == test::state_snapshot::take());
        if (list.count == 0) {
            EXPECT_EQ(list.entry[0].net, 0);
        }
    }
}

TEST(CaptureList, ScansTheCornerSquare99) {
    // Gote's bishop takes the lance on sente's corner square, the last square of the scan.
    set_node("4k4/9/9/9/9/9/9/1b7/4K3L w - 1");
    capture_list_t list;
    capture_list_build(gote, list);
    EXPECT_NE(list_text(list).find("88 99 "), std::string::npos) << list_text(list);
}

TEST(CaptureList, StopsAtNineteenEntriesSortedByNet) {
    // Nine promoted pawns each reaching two or three free pawns: 25 captures.
    set_node("4k4/9/9/9/ppppppppp/+P+P+P+P+P+P+P+P+P/9/9/4K4 b - 1");
    capture_list_t list;
    EXPECT_EQ(capture_list_build(sente, list), 19);
    EXPECT_EQ(list.count, 19);
    expect_sorted(list);
}

// The scan's moves found square by square with the rules written out: every board square, every
// free-map entry of the attacker that is not a slider listed again behind a piece; a capture of
// a defender's piece (not by the king onto a covered square) or a step onto an empty square
// where the piece may promote.
std::vector<std::pair<int, int>> plain_candidates(int side) {
    const int ai = side_index(side), di = side_index(opponent_of(side));
    std::vector<std::pair<int, int>> out;
    for (int t = 11; t <= 99; ++t) {
        if (!is_board_square(t)) continue;
        const int content = cur_board[t];
        const attack_cell& cell = attack_map.free.cell[t][ai];
        for (int i = 0; i < cell.count; ++i) {
            const int a = cell.from[i];
            if ((i > 0 && a == cell.from[i - 1]) || (i == 2 && a == cell.from[0])) continue;
            if (content == empty_code) {
                if (may_promote_on_move(a, t, cur_board[a])) out.emplace_back(a, t);
            } else if (is_piece(content) && owner_of(content) != side) {
                if (!is_king(cur_board[a]) || attack_map.full.cell[t][di].count == 0)
                    out.emplace_back(a, t);
            }
        }
    }
    return out;
}

// The moves capture_candidates lists for the side, as (from, to) pairs in its order.
std::vector<std::pair<int, int>> scanned_candidates(int side) {
    static capture_candidate found[max_capture_candidates];
    const int n = capture_candidates(side, found);
    std::vector<std::pair<int, int>> scanned;
    for (int i = 0; i < n; ++i) scanned.emplace_back(found[i].from, found[i].to);
    return scanned;
}

// The scan visits only the squares that can gain (read a word of squares at a time); it must
// list the same moves in the same order as the square-by-square rules.
TEST(CaptureList, CandidatesFollowThePlainScanOverTheCorpus) {
    int positions = 0, listed = 0;
    for (const std::string& sfen : test::read_corpus()) {
        for (const std::string& position : {sfen, test::mirror_sfen(sfen)}) {
            SCOPED_TRACE(position);
            set_node(position);
            for (const int side : {sente, gote}) {
                const auto scanned = scanned_candidates(side);
                ASSERT_EQ(scanned, plain_candidates(side)) << "side " << side;
                listed += static_cast<int>(scanned.size());
            }
            ++positions;
        }
    }
    EXPECT_GT(positions, 100);
    EXPECT_GT(listed, positions);
}

// A step out of the promotion zone promotes: a silver stepping back to the next rank, a bishop
// or rook sliding anywhere. Pawns, lances and knights only go deeper.
TEST(CaptureList, CandidatesOfPiecesLeavingTheZone) {
    const char* positions[] = {
        "4k4/9/4S4/9/9/9/9/9/4K4 b - 1",      // a silver's steps back to rank 4
        "4k4/9/2S1B4/9/9/9/9/9/4K4 b - 1",    // a bishop's diagonals past the silver's rank
        "4k4/9/P1N1R4/9/9/9/9/9/4K4 b - 1",   // a rook's file; the pawn and knight stay
        "4k4/L8/4+S4/9/9/9/9/9/4K4 b - 1",    // a promoted silver and a lance: the zone only
        "3gk4/9/3Ss4/4p4/9/9/9/9/4K4 b - 1",  // a silver among pieces of both sides
    };
    for (const char* sfen : positions) {
        for (const std::string& position : {std::string(sfen), test::mirror_sfen(sfen)}) {
            SCOPED_TRACE(position);
            set_node(position);
            for (const int side : {sente, gote})
                EXPECT_EQ(scanned_candidates(side), plain_candidates(side)) << "side " << side;
        }
    }
}

struct gain_case {
    const char* name;
    const char* position;
    int from;
    int to;
    int gain;
};

TEST(CaptureList, GrossGainOfCraftedExchanges) {
    const gain_case cases[] = {
        // The dragon on 57 pins the gold on 55, which also guards 66 besides the silver.
        {"pinned guard behind the first defender", "4k4/9/9/9/4g4/3p5/2sP+R4/9/8K b - 1", 57, 66,
         3},
        // The same with the bishop as the other guard: the pinned gold is the first one.
        {"pinned guard first", "4k4/9/9/9/4g4/3p5/3P+R4/1b7/8K b - 1", 57, 66, 3 - 49},
        // The rook on 59 attacks the gold guarding 55 through to 55.
        {"x-rayed defender", "k8/9/9/9/4s4/3Sg4/9/9/4R3K b - 1", 66, 55, 19},
        {"the same defender without the x-ray", "k8/9/9/9/4s4/3Sg4/9/9/8K b - 1", 66, 55, 1},
        // The bishop leaves the file: the rook behind it then pins the silver to its king.
        {"skewered defender", "4k4/9/9/9/4s4/5p3/4B4/9/4R3K b - 1", 57, 46, 3},
        {"the same defender free to take back", "4k4/9/9/9/4s4/5p3/4B4/9/8K b - 1", 57, 46, 3 - 32},
    };
    for (const gain_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_node(c.position);
        capture_context_for(sente);
        EXPECT_EQ(gross_gain(c.from, c.to, cur_board[c.to], sente), c.gain);
    }
}

TEST(CaptureList, HangingTargetsAndExchangeFlag) {
    // The bishop can take the undefended knight on 33 and the rook guarded by a gold on 82.
    set_node("4k4/1rg6/6n2/9/4B4/9/9/9/4K4 b - 1");
    capture_list_build(sente, capture_list[0]);
    capture_list_build(gote, capture_list[1]);
    list_hanging_pieces(sente);
    ASSERT_EQ(hanging_targets.count, 1);
    EXPECT_EQ(hanging_targets.square[0], 33);
    update_exchange_flag();
    EXPECT_EQ(own_best_gain, capture_list[0].entry[0].net);
    EXPECT_EQ(exchange_rich, 0);
}

TEST(CaptureList, TablePromotionTestFollowsTheRules) {
    // Every from index (hand slots and off-board values included), every to byte with and
    // without its promotion flag, and every board byte, walls and empty squares included.
    int mismatches = 0;
    for (int from = -1; from < board_bytes; ++from)
        for (int to = 0; to < 256; ++to)
            for (int code = 0; code < 256; ++code) {
                const bool rules =
                    is_board_square(from) && promotion_status_nodrop(from, to, code) != promo_never;
                if (may_promote_on_move(from, to, code) != rules && ++mismatches <= 5)
                    ADD_FAILURE() << "from " << from << " to " << to << " code " << code;
            }
    EXPECT_EQ(mismatches, 0);
}

bool same_list(const capture_list_t& a, const capture_list_t& b) {
    if (a.count != b.count || (a.count == 0 && a.entry[0].net != b.entry[0].net)) return false;
    return std::memcmp(a.entry, b.entry, a.count * sizeof a.entry[0]) == 0;
}

// A build on inputs seen before copies the list kept then. After a first build, each change
// below alters one thing the scan reads; the next build must give what a fresh scan gives,
// threat_square included, whether or not the change alters the list.
TEST(CaptureList, KeptBuildsAnswerAsAFreshScan) {
    struct change {
        const char* name;
        void (*apply)(int side);
        bool alters = true;  // it alters the list of some positions
        int altered = 0;     // positions where it did
    };
    // A square holding one of the defender's pieces, 0 when there is none.
    static const auto defender_piece = [](int side) {
        for (int s = 11; s <= 99; ++s)
            if (is_board_square(s) && is_side_piece(cur_board[s], opponent_of(side)) &&
                !is_king(cur_board[s]))
                return s;
        return 0;
    };
    change changes[] = {
        {"nothing", [](int) {}, false},
        // The maps stay as they are and go stale; the scan reads them as they stand.
        {"a piece removed, maps not rebuilt",
         [](int side) {
             if (const int s = defender_piece(side)) cur_board[s] = empty_code;
         }},
        {"a piece removed, maps rebuilt",
         [](int side) {
             if (const int s = defender_piece(side)) cur_board[s] = empty_code;
             build_attack_maps();
         }},
        // Inside the scope the list is built from maps of another board, and the scope puts
        // back the maps it found: a kept list must not take them for the maps of the board.
        {"maps of another position put back by a node scope",
         [](int side) {
             const int s = defender_piece(side);
             const int code = cur_board[s];
             node_ply_scope scope;
             if (s) cur_board[s] = empty_code;
             build_attack_maps();
             if (s) cur_board[s] = static_cast<std::uint8_t>(code);
             capture_list_t other;
             capture_list_build(side, other);
         },
         false},
        {"an edit of the maps",
         [](int side) {
             for (int s = 11; s <= 99; ++s) attack_map.free.cell[s][side_index(side)].count = 0;
             attack_maps_written();
         }},
        {"empty hands", [](int) { std::memset(hand_tally, 0, sizeof hand_tally); }},
        {"the other value set", [](int) { select_piece_values(1); }},
        {"the last stage", [](int) { game_stage = 3; }},
        {"ply 4",
         [](int) {
             copy_ply(cur_ply, 4);
             cur_ply = 4;
             refresh_cur_pointers();
         }},
        {"king danger code 1", [](int side) { king_danger_code[side_index(side)] = 1; }},
        {"the plan context of the other side", [](int side) { plan_setup_side(side); }},
    };
    const std::vector<std::string> corpus = test::read_corpus();
    ASSERT_GT(corpus.size(), 400u);
    int mismatches = 0;
    for (std::size_t i = 0; i < corpus.size(); i += 4) {
        for (const int side : {sente, gote}) {
            for (change& c : changes) {
                set_node(corpus[i], 2, 1);
                plan_setup_side(opponent_of(side));
                capture_list_t first;
                capture_list_build(side, first);
                c.apply(side);
                threat_square = 7;
                capture_list_t kept, fresh;
                capture_list_build(side, kept);
                const int kept_square = threat_square;
                threat_square = 7;
                capture_list_build_fresh(side, fresh);
                c.altered += !same_list(first, fresh);
                if ((!same_list(kept, fresh) || kept_square != threat_square) && ++mismatches <= 5)
                    ADD_FAILURE() << c.name << ": " << corpus[i] << " side " << side << "\n  kept  "
                                  << list_text(kept) << "\n  fresh " << list_text(fresh);
                cur_ply = 0;
                refresh_cur_pointers();
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // A kept list that ignored one of these inputs would show.
    for (const change& c : changes)
        if (c.alters) {
            EXPECT_GT(c.altered, 0) << c.name;
        }
}

}  // namespace
}  // namespace quendo
