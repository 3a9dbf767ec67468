// Move-path counts of the rules library against known counts and against the independent
// generator in reference_shogi.h (a separate array-based implementation that shares no code
// with src/): the expected counts below other than the start position's are computed by it
// at test time.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "position/legal_moves.h"
#include "position/perft.h"
#include "position/setup.h"
#include "reference_shogi.h"
#include "rules_fixture.h"
#include "support/paths.h"

namespace quendo::test {
namespace {

// The library's move for a reference move on cur_ply.
void library_move(const ref::Move& m, int side, int& from, int& to) {
    to = m.to_f * 10 + m.to_r;
    if (m.drop) {
        from = find_hand_slot(side, m.drop);
    } else {
        from = m.from_f * 10 + m.from_r;
        if (m.promote) to |= promote_flag;
    }
}

std::string library_text(int from, int to) {
    ref::Move m;
    m.to_f = (to & 0x7F) / 10;
    m.to_r = (to & 0x7F) % 10;
    if (from >= 100) {
        m.drop = ref::kind_from_code(cur_board[from]);
    } else {
        m.from_f = from / 10;
        m.from_r = from % 10;
        m.promote = (to & promote_flag) != 0;
    }
    return m.text();
}

std::set<std::string> library_legal_moves(int side) {
    std::set<std::string> out;
    for_each_candidate(side, [&](int from, int to, int code) {
        if (code == move_legal) out.insert(library_text(from, to));
        return false;
    });
    return out;
}

// Sets up the even start position on ply 0 in both generators and plays the CSA moves.
void play_line(const std::vector<std::string>& moves, ref::Pos& p) {
    init_rules_once();
    setup_new_game(0);
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
    p = ref::start_position();
    for (const std::string& text : moves) {
        ref::Pos before = p;
        ASSERT_TRUE(ref::play_csa(p, text)) << text;
        for (const ref::Move& m : ref::legal_moves(before)) {
            ref::Pos q = ref::play(before, m);
            if (std::memcmp(q.cell, p.cell, sizeof q.cell) ||
                std::memcmp(q.hand, p.hand, sizeof q.hand))
                continue;
            int from, to;
            library_move(m, teban, from, to);
            ASSERT_EQ(check_move(from, to, teban), move_legal) << text;
            play_on_ply0(from, to);
            break;
        }
    }
}

class Perft : public RulesTest {};

TEST_F(Perft, StartPositionToDepthFour) {
    ref::Pos p;
    play_line({}, p);
    const perft_result r = perft(4, teban, true);
    EXPECT_EQ(r.fault, "");
    EXPECT_EQ(r.counts, (std::vector<std::uint64_t>{30, 900, 25470, 719731}));
}

// Lines reaching positions with pieces in hand, a pinned piece, checks by drops and optional
// and forced promotions within three plies.
const std::vector<std::vector<std::string>> lines = {
    // Bishops exchanged; sente's dropped bishop on 84 pins gote's pawn on 73 to the king.
    {"+7776FU", "-3334FU", "+8822UM", "-3122GI", "+0084KA"},
    // The same with gote's bishop back on the board: promotions for sente's bishop.
    {"+7776FU", "-3334FU", "+8822UM", "-3122GI", "+0084KA", "-0055KA"},
    // Rook on 23 in gote's camp: optional promotions, pawns in both hands.
    {"+2726FU", "-8384FU", "+2625FU", "-8485FU", "+2524FU", "-2324FU", "+2824HI", "-8586FU",
     "+8786FU", "-8286HI", "+2423HI"},
};

TEST_F(Perft, LinesAgreeWithTheReferenceGenerator) {
    for (const auto& line : lines) {
        ref::Pos p;
        play_line(line, p);
        const std::vector<std::uint64_t> expected = ref::perft(p, 3);
        const perft_result r = perft(3, teban, true);
        EXPECT_EQ(r.fault, "");
        EXPECT_EQ(r.counts, expected) << "after " << line.back();
    }
}

TEST_F(Perft, HandicapStartsAgreeWithTheReferenceGenerator) {
    for (int code : {1, 2, 5, 9}) {
        setup_new_game(code);
        cur_ply = 0;
        refresh_cur_pointers();
        count_hands();
        compute_hash();
        const ref::Pos mirror = ref::from_ply_bytes(cur_board, hand_end[0], teban);
        const perft_result r = perft(3, teban, true);
        EXPECT_EQ(r.fault, "");
        EXPECT_EQ(r.counts, ref::perft(mirror, 3)) << "handicap " << code;
    }
}

TEST_F(Perft, PlayoutLegalMovesEqualTheReferenceSet) {
    // Seeded random games: every position's legal moves (check_move over all candidates)
    // must be exactly the reference generator's.
    int positions = 0, with_drops = 0, in_check = 0;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        play_rng rng(seed);
        ref::Pos p;
        play_line({}, p);
        for (int ply = 0; ply < 160; ++ply) {
            cur_ply = 0;
            refresh_cur_pointers();
            const ref::Pos mirror = ref::from_ply_bytes(cur_board, hand_end[0], teban);
            const std::vector<ref::Move> expected = ref::legal_moves(mirror);
            const std::set<std::string> got = library_legal_moves(teban);
            ASSERT_EQ(got, ref::move_texts(expected)) << "seed " << seed << " ply " << ply;
            ++positions;
            with_drops += hand_total(side_index(teban)) > 0;
            in_check += is_in_check(teban);
            if (expected.empty()) break;
            const ref::Move& m = expected[rng.below(static_cast<int>(expected.size()))];
            int from, to;
            library_move(m, teban, from, to);
            play_on_ply0(from, to);
        }
    }
    EXPECT_GT(positions, 2000);
    EXPECT_GT(with_drops, 500);
    EXPECT_GT(in_check, 50);
}

TEST_F(Perft, PlayoutPositionsWithVerifiedTakeBacks) {
    // Middle-game positions with promoted pieces and full hands: counts agree with the
    // reference generator, and every take-back and unmake restores the position.
    const auto positions = playout_positions(6, 140, 909);
    int checked = 0;
    for (std::size_t n = 20; n < positions.size(); n += 23) {
        load_playout(positions[n]);
        const ref::Pos mirror = ref::from_ply_bytes(cur_board, hand_end[0], positions[n].side);
        const perft_result r = perft(2, positions[n].side, true);
        ASSERT_EQ(r.fault, "") << "position " << n;
        ASSERT_EQ(r.counts, ref::perft(mirror, 2)) << "position " << n;
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

std::string joined(const std::vector<std::uint64_t>& counts) {
    std::string s;
    for (auto n : counts) s += (s.empty() ? "" : " ") + std::to_string(n);
    return s;
}

TEST(PerftDriver, PrintsCountsPerDepth) {
    const CliResult start = run_cli({"perft", "3"});
    EXPECT_EQ(start.status, 0) << start.err;
    EXPECT_EQ(start.out, "30 900 25470\n");

    const auto& line = lines[0];
    std::string list;
    for (const auto& m : line) list += (list.empty() ? "" : ",") + m;
    ref::Pos p = ref::start_position();
    for (const auto& m : line) ASSERT_TRUE(ref::play_csa(p, m));
    const CliResult r = run_cli({"perft", "2", "--moves", list});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, joined(ref::perft(p, 2)) + "\n");

    const CliResult bad = run_cli({"perft", "2", "--moves", "+7776FU,+3334FU"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("3334FU"), std::string::npos);
    // A depth that is not a plain number 1..20 gets the driver's own message.
    for (const char* depth : {"abc", "2x", "0", "21", "99999999999", ""}) {
        const CliResult rejected = run_cli({"perft", depth});
        EXPECT_EQ(rejected.status, 1) << depth;
        EXPECT_NE(rejected.err.find("DEPTH must be 1..20"), std::string::npos)
            << depth << ": " << rejected.err;
    }
}

}  // namespace
}  // namespace quendo::test
