// The brinkmate search: brinkmates found and proven by brute force (for both sides), no answer
// where none exists, the threat list and its table, a cheap attacker's removal rule, the early
// returns (in check, no threat, first unanswered candidate), a stop, the time budget, and the
// node left as it was on every exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../tsume/ref_shogi.h"
#include "analysis_support.h"
#include "movegen/offence.h"
#include "position/move_rules.h"
#include "search/engine_flags.h"
#include "search/node_select.h"
#include "search/run_time.h"
#include "target_fixture.h"
#include "tsume/brinkmate_search.h"
#include "tsume/mate_result.h"
#include "tsume/tsume_stop.h"

namespace quendo {
namespace {

// Brinkmate by brute force: the move does not check, and after every legal reply the mover
// mates within `plies`.
bool proven_brinkmate(const std::string& sfen, int from, int to, int plies) {
    ref::Pos p;
    if (!ref::parse_sfen(sfen, p)) return false;
    for (const ref::Move& m : ref::legal_moves(p)) {
        const bool same = m.from ? m.from == from && m.to == target_of(to) &&
                                       m.promote == ((to & promote_flag) != 0)
                                 : !is_board_square(from) && m.to == to &&
                                       m.kind == unpromoted_kind(ply_board[0][from]);
        if (!same) continue;
        const ref::Pos after = ref::make(p, m);
        if (ref::in_check(after, after.stm)) return false;
        ref::Prover prover;
        for (const ref::Move& r : ref::legal_moves(after))
            if (!prover.mate_length(ref::make(after, r), plies)) return false;
        return true;
    }
    return false;
}

// Whether any legal move of the side to move is a brinkmate within `plies`.
bool any_brinkmate(const std::string& sfen, int plies) {
    ref::Pos p;
    if (!ref::parse_sfen(sfen, p)) return false;
    for (const ref::Move& m : ref::legal_moves(p)) {
        const ref::Pos after = ref::make(p, m);
        if (ref::in_check(after, after.stm)) continue;
        ref::Prover prover;
        bool all = true;
        for (const ref::Move& r : ref::legal_moves(after))
            if (!prover.mate_length(ref::make(after, r), plies)) {
                all = false;
                break;
            }
        if (all) return true;
    }
    return false;
}

int mirror(int square) {
    return is_board_square(target_of(square)) ? (110 - target_of(square)) | (square & promote_flag)
                                              : square;
}

class BrinkmateSearchTest : public test::BackendFixture {
  protected:
    void TearDown() override {
        set_tsume_poll_observer(nullptr, nullptr);
        user_abort = 0;
        hissi_trace_on = false;
        mate_result_store_on = 0;
        search_level = 0;
        cur_ply = 0;
        refresh_cur_pointers();
        test::BackendFixture::TearDown();
    }
    // The position at ply 0 at level 6, a stale list and table left from earlier.
    void set_up(const std::string& sfen) {
        ASSERT_TRUE(test::set_target_node(sfen, {.stage = 2}));
        search_level = 6;
        movlist[0].count = 1;
        movlist[0].entry[0] = {99, 98, 7, 0, 0, 0};
        brinkmate_table.count = 3;
        hissi_trace_on = true;
    }
    // Runs the search and checks the node was left as it was and that the threat table
    // matches the list; gives "from-to:priority" per list entry (mirrored squares turned back).
    std::string run(int side, int depth, int& result, int budget_ms = 0, bool mirrored = false) {
        const test::state_snapshot before = test::state_snapshot::take();
        const move_pair move_before = {5, 6};
        cur_move = move_before;
        result = hissi_search(side, 1, depth, budget_ms);
        EXPECT_TRUE(before == test::state_snapshot::take());
        EXPECT_EQ(cur_ply, 0);
        EXPECT_EQ(mate_result_store_on, 0);
        if (result != 1) {
            EXPECT_EQ(cur_move.from, move_before.from);
            EXPECT_EQ(cur_move.to, move_before.to);
        }
        const movlist_t& list = movlist[0];
        EXPECT_GE(brinkmate_table.count, list.count);
        std::string out;
        for (int i = 0; i < list.count; ++i) {
            const movlist_entry& e = list.entry[i];
            EXPECT_EQ(e.tag, tag_brinkmate);
            EXPECT_EQ(brinkmate_table.entry[i].root_move.from, e.from);
            EXPECT_EQ(brinkmate_table.entry[i].root_move.to, e.to);
            EXPECT_NE(brinkmate_table.entry[i].threat_move.to, 0);
            EXPECT_EQ(check_move(e.from, e.to, side), move_legal);
            if (i) out += " ";
            out += std::to_string(e.from) + "-" + std::to_string(mirrored ? mirror(e.to) : e.to) +
                   ":" + std::to_string(e.priority);
        }
        return out;
    }
    // How many candidates the attack generator offers in the position at ply 0.
    int generated(int side) {
        build_attack_maps();
        movlist[0].count = 0;
        gen_king_zone_attack(side, 0, 0);
        movlist_filter_sort();
        const int n = movlist[0].count;
        movlist[0].count = 0;
        return n;
    }
};

// Positions with a brinkmate in a three-ply threat: the move found is proven by brute force,
// the threats met on the way stay in the list (priority + 100, at most 255), and the search
// ends at the first candidate no defence answers with later candidates unexamined. The gote
// image gives the mirrored answer.
TEST_F(BrinkmateSearchTest, FindsProvenBrinkmatesForBothSides) {
    struct found_case {
        std::string sfen;
        int from;
        int to;
        const char* list;
    };
    const std::vector<found_case> cases = {
        // Silver drops on 14 and 24 threaten mate, but the king steps to 11; the gold drop on
        // 33 leaves G*13 and G*22 both standing.
        {test::sfen_of({{12, "k"}, {99, "K"}, {34, "S"}}, "GG"), 111, 33,
         "111-14:218 111-24:218 111-33:208"},
        // The gold drop on 32 (capped at 255) is answered by the king's step to 12; the
        // silver drop on 24 is a brinkmate.
        {test::sfen_of({{11, "k"}, {21, "n"}, {99, "K"}, {23, "P"}}, "GS"), 112, 24,
         "111-32:255 112-24:255"},
    };
    for (const found_case& c : cases) {
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE(c.sfen + (mirrored ? " (gote)" : ""));
            const std::string sfen = mirrored ? test::mirror_sfen(c.sfen) : c.sfen;
            set_up(sfen);
            const int side = mirrored ? gote : sente;
            const int n = generated(side);
            int r = 0;
            EXPECT_EQ(run(side, 3, r, 0, mirrored), c.list);
            ASSERT_EQ(r, 1);
            EXPECT_EQ(cur_move.from, c.from);
            EXPECT_EQ(mirrored ? mirror(cur_move.to) : cur_move.to, c.to);
            EXPECT_TRUE(proven_brinkmate(sfen, cur_move.from, cur_move.to, 3));
            EXPECT_LT(static_cast<int>(hissi_trace.size()), n);
            EXPECT_EQ(hissi_trace.back().from, c.from);
            EXPECT_EQ(hissi_trace.back().defence_from, 0);
        }
    }
}

// No brinkmate exists (checked by brute force over every move), so none is found; the threats
// stay with their tables. Against the gold on 22 the gold drop on 33 (priority 68) is stopped
// by the gold taking it and stays all the same: only attackers of priority 30 or less go.
TEST_F(BrinkmateSearchTest, ThreatsWithoutBrinkmate) {
    struct none_case {
        std::string sfen;
        const char* list;
    };
    const std::vector<none_case> cases = {
        {test::sfen_of({{51, "k"}, {99, "K"}, {53, "P"}}, "GG"),
         "111-63:218 111-43:218 111-72:213 111-32:213 111-33:158 111-73:158 111-71:155 "
         "111-31:155 111-54:108 111-64:108 111-44:108"},
        {test::sfen_of({{12, "k"}, {22, "g"}, {99, "K"}, {35, "N"}}, "GG"),
         "111-14:211 111-24:211 111-33:168 111-34:153"},
    };
    for (const none_case& c : cases) {
        SCOPED_TRACE(c.sfen);
        set_up(c.sfen);
        int r = 0;
        EXPECT_EQ(run(sente, 3, r), c.list);
        EXPECT_EQ(r, 0);
        EXPECT_FALSE(any_brinkmate(c.sfen, 3));
    }
    bool kept_after_capture = false;
    for (const hissi_step& s : hissi_trace)
        if (s.from == 111 && s.to == 33) {
            EXPECT_TRUE(s.threat);
            EXPECT_EQ(s.defence_from, 22);
            EXPECT_EQ(s.defence_to, 33);
            EXPECT_FALSE(s.removed);
            kept_after_capture = true;
        }
    EXPECT_TRUE(kept_after_capture);
}

// The rook drop on 55 (priority 19: it pins the silver on 53 from a square the gold on 45
// attacks) threatens R×53 mate; the first defence that stops the threat is the gold taking the
// rook on its square, so the cheap candidate goes from the list again. The bishop-file drops on
// 23 and 33 (priority 13) are stopped by the king's step to 52 and stay. Brute force confirms
// the threat and that the capture ends it.
TEST_F(BrinkmateSearchTest, CheapCandidateTakenOnItsSquareIsDropped) {
    const std::string sfen = "3lkl3/3n1n3/4s4/9/5g3/4P4/9/9/K8 b R 1";
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen(sfen, p));
    ref::Pos threat = ref::make(p, {0, 7, 55, false});
    ASSERT_FALSE(ref::in_check(threat, ref::G));
    ref::Prover prover;
    threat.stm = ref::S;
    EXPECT_EQ(prover.mate_length(threat, 1), 1);
    threat.stm = ref::G;
    EXPECT_EQ(prover.mate_length(ref::make(threat, {45, 0, 55, false}), 3), 0);

    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "gote" : "sente");
        set_up(mirrored ? test::mirror_sfen(sfen) : sfen);
        const int side = mirrored ? gote : sente;
        int r = 0;
        EXPECT_EQ(run(side, 3, r, 0, mirrored), "111-43:196 111-63:183 111-23:113 111-33:113");
        EXPECT_EQ(r, 0);
        int seen = 0;
        for (const hissi_step& s : hissi_trace) {
            const int to = mirrored ? mirror(s.to) : s.to;
            if (to != 55 && to != 23) continue;
            ++seen;
            EXPECT_LE(s.priority, 30);
            EXPECT_TRUE(s.threat);
            EXPECT_EQ(s.removed, to == 55);
            EXPECT_EQ(mirrored ? mirror(s.defence_from) : s.defence_from, to == 55 ? 45 : 51);
            EXPECT_EQ(mirrored ? mirror(s.defence_to) : s.defence_to, to == 55 ? 55 : 52);
        }
        EXPECT_EQ(seen, 2);
    }
}

// In check, or with candidates of which none threatens mate: 0 with an empty list and table.
TEST_F(BrinkmateSearchTest, NothingWhenInCheckOrWithoutThreat) {
    struct empty_case {
        const char* name;
        std::string sfen;
        bool candidates;
    };
    const std::vector<empty_case> cases = {
        {"in check", test::sfen_of({{51, "k"}, {99, "K"}, {95, "l"}}, "GG"), false},
        {"no threat", test::sfen_of({{51, "k"}, {99, "K"}}, "S"), true},
    };
    for (const empty_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up(c.sfen);
        int r = 0;
        EXPECT_EQ(run(sente, 3, r), "");
        EXPECT_EQ(r, 0);
        EXPECT_EQ(brinkmate_table.count, 0);
        EXPECT_EQ(hissi_trace.empty(), !c.candidates);
        for (const hissi_step& s : hissi_trace) EXPECT_FALSE(s.threat);
    }
}

// A stop raised inside a threat test answers -1 and leaves the node as it was.
TEST_F(BrinkmateSearchTest, StopAnswersMinusOne) {
    set_up(test::sfen_of({{51, "k"}, {99, "K"}, {53, "P"}}, "GG"));
    int polls = 0;
    test::stop_at_next_poll(polls);
    int r = 0;
    run(sente, 3, r);
    EXPECT_EQ(r, -1);
    EXPECT_GT(polls, 0);
}

// A budget that is spent ends the search with 0 and the threats found so far; the same
// position without a budget finds its brinkmate.
TEST_F(BrinkmateSearchTest, BudgetCapsTheSearch) {
    const std::string sfen = test::sfen_of({{12, "k"}, {99, "K"}, {34, "S"}}, "GG");
    set_up(sfen);
    backend.set_auto_advance_ms(1);
    int r = 0;
    run(sente, 3, r, 1);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(hissi_trace.empty());
    set_up(sfen);
    run(sente, 3, r, 0);
    EXPECT_EQ(r, 1);
}

}  // namespace
}  // namespace quendo
