// The think's answers: the opponent's king en prise, the single evasion, mates found at the
// root (checked move by move with the brute-force prover), brinkmates (proven the same way),
// all evasions lost with and without play-to-the-end; and around the think main, the book
// move with its minimum think time asked of the pumped wait and the built-in opening move that
// never waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../tsume/ref_shogi.h"
#include "analysis_support.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "position/move_rules.h"
#include "search/node_state.h"
#include "think_fixture.h"

namespace quendo {
namespace {

// The prover's move for a move of ours on ply 0 (a drop by its kind), or none.
bool ref_move_of(const ref::Pos& p, const move_pair& move, ref::Move& out) {
    for (const ref::Move& m : ref::legal_moves(p)) {
        const bool same = m.from ? m.from == move.from && m.to == target_of(move.to) &&
                                       m.promote == ((move.to & promote_flag) != 0)
                                 : is_hand_slot(move.from) && m.to == move.to &&
                                       m.kind == unpromoted_kind(ply_board[0][move.from]);
        if (same) {
            out = m;
            return true;
        }
    }
    return false;
}

// After the move the opponent is in check and mated within `plies` (the move included).
bool really_mates(const std::string& sfen, const move_pair& move, int plies) {
    ref::Pos p;
    ref::Move m;
    if (!ref::parse_sfen(sfen, p) || !ref_move_of(p, move, m)) return false;
    const ref::Pos after = ref::make(p, m);
    ref::Prover prover;
    return ref::in_check(after, after.stm) && prover.and_node(after, plies - 1);
}

// The move does not check, and after every reply the mover mates within `plies`.
bool proven_brinkmate(const std::string& sfen, const move_pair& move, int plies) {
    ref::Pos p;
    ref::Move m;
    if (!ref::parse_sfen(sfen, p) || !ref_move_of(p, move, m)) return false;
    const ref::Pos after = ref::make(p, m);
    if (ref::in_check(after, after.stm)) return false;
    ref::Prover prover;
    for (const ref::Move& r : ref::legal_moves(after))
        if (!prover.mate_length(ref::make(after, r), plies)) return false;
    return true;
}

// The shortest mate the side to move has within `plies`, 0 for none.
int mate_length(const std::string& sfen, int plies) {
    ref::Pos p;
    if (!ref::parse_sfen(sfen, p)) return -1;
    ref::Prover prover;
    return prover.mate_length(p, plies);
}

int side_of(const std::string& sfen) {
    return sfen.find(" b ") != std::string::npos ? sente : gote;
}

class ThinkStatusTest : public test::ThinkFixture {
  protected:
    // Thinks for the side to move of the position and checks the move is legal there.
    test::think_answer think_on(const std::string& sfen, int level = 3) {
        position(sfen);
        const int side = side_of(sfen);
        const test::think_answer a = run(side, level);
        if (a.move.to >= 11) {
            position(sfen);
            EXPECT_EQ(check_move(a.move.from, a.move.to, side), move_legal);
        }
        return a;
    }
};

std::string oriented(const std::string& sfen, bool mirrored) {
    return mirrored ? test::mirror_sfen(sfen) : sfen;
}
int sq(int square, bool mirrored) {
    return mirrored ? test::mirror_square(square) : square;
}

// The opponent's king stands attacked: the capture, (attacker, king), whatever else the side
// could do; for both colours.
TEST_F(ThinkStatusTest, KingEnPriseIsTaken) {
    struct capture_case {
        std::string sfen;
        int from;
        int king;
    };
    const std::vector<capture_case> cases = {
        {test::sfen_of({{51, "k"}, {59, "K"}, {55, "R"}}, "G"), 55, 51},
        {test::sfen_of({{13, "k"}, {99, "K"}, {18, "L"}, {35, "S"}}, "P"), 18, 13},
    };
    for (const capture_case& c : cases)
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE(c.sfen + (mirrored ? " (gote)" : ""));
            const test::think_answer a = think_on(oriented(c.sfen, mirrored));
            EXPECT_EQ(a.status, think_king_capture);
            EXPECT_EQ(a.move.from, sq(c.from, mirrored));
            EXPECT_EQ(a.move.to, sq(c.king, mirrored));
        }
}

// Mate problems of one, three and five plies: status 3 with a first move that mates within the
// problem's length, the score the mate's, for both colours.
TEST_F(ThinkStatusTest, MatesFoundAtTheRoot) {
    const std::vector<std::pair<int, std::string>> problems = {
        {1, "4k4/9/3G5/9/9/9/9/9/9 b RGp 1"}, {1, "3k5/4RL3/9/9/9/9/9/9/9 b GS 1"},
        {3, "3k5/9/2S6/9/9/9/9/9/9 b 2R 1"},  {3, "4k1S2/9/2L6/9/9/9/9/9/5R3 b SL 1"},
        {5, "2k6/9/9/9/9/9/9/9/3+R5 b GL 1"}, {5, "5bk2/9/8R/9/9/9/9/9/9 b RB 1"},
    };
    for (const auto& [plies, sfen] : problems)
        for (const bool mirrored : {false, true}) {
            const std::string text = oriented(sfen, mirrored);
            SCOPED_TRACE(text);
            const test::think_answer a = think_on(text);
            EXPECT_EQ(a.status, think_mate);
            EXPECT_TRUE(really_mates(text, a.move, plies));
            EXPECT_EQ(a.score, score_inf);
            EXPECT_EQ(a.score_valid, 1);
        }
}

// Brinkmates on a king in danger, with little material and no mate of up to 15 plies: status 4
// with a move proven by brute force (every reply loses to a three-ply mate); the opponent has
// nothing to mate with.
TEST_F(ThinkStatusTest, BrinkmatesFoundAtTheRoot) {
    const std::vector<std::string> positions = {
        "8k/6G2/9/9/9/9/9/9/K8 b S 1",
        "k8/9/S8/9/9/9/9/9/K8 b P 1",
        "8k/9/7L1/9/9/9/9/9/K8 b SN 1",
    };
    for (const std::string& sfen : positions)
        for (const bool mirrored : {false, true}) {
            const std::string text = oriented(sfen, mirrored);
            SCOPED_TRACE(text);
            ASSERT_EQ(mate_length(text, 15), 0);
            const test::think_answer a = think_on(text);
            EXPECT_EQ(a.status, think_brinkmate);
            EXPECT_TRUE(proven_brinkmate(text, a.move, 3));
            EXPECT_EQ(a.score, score_inf);
            EXPECT_EQ(a.score_valid, 1);
        }
}

// In check with one legal reply that loses nothing (the king takes the checking gold): the
// reply at once, status 5, the score not valid.
TEST_F(ThinkStatusTest, SingleEvasion) {
    const std::string sfen = "4k4/9/9/9/9/9/9/3g5/3K5 b nl 1";
    for (const bool mirrored : {false, true}) {
        const std::string text = oriented(sfen, mirrored);
        SCOPED_TRACE(text);
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen(text, p));
        ASSERT_EQ(ref::legal_moves(p).size(), 1u);
        const test::think_answer a = think_on(text);
        EXPECT_EQ(a.status, think_single_evasion);
        EXPECT_EQ(a.move.from, sq(69, mirrored));
        EXPECT_EQ(a.move.to, sq(68, mirrored));
        EXPECT_EQ(a.score_valid, 0);
    }
}

// In check where every one of three evasions loses (one to a three-ply mate, the others at
// once). Without play-to-the-end the think resigns: (0, 0), -score_inf, no reply expected;
// with it, the evasion that resists longest, still scored -score_inf.
TEST_F(ThinkStatusTest, EveryEvasionLoses) {
    const std::string sfen = "4k4/9/9/2r6/9/9/3n5/1K7/br7 b - 1";
    for (const bool mirrored : {false, true})
        for (const int play : {0, 1}) {
            const std::string text = oriented(sfen, mirrored);
            SCOPED_TRACE(text + " play to the end " + std::to_string(play));
            ref::Pos p;
            ASSERT_TRUE(ref::parse_sfen(text, p));
            ref::Prover prover;
            int longest = 0;
            for (const ref::Move& m : ref::legal_moves(p)) {
                const int n = prover.mate_length(ref::make(p, m), 3);
                ASSERT_GT(n, 0) << ref::csa_text(p, m);
                if (n == 3) ++longest;
            }
            ASSERT_EQ(longest, 1);
            play_to_end = static_cast<std::uint8_t>(play);
            predicted_reply = {55, 56};
            const test::think_answer a = think_on(text);
            EXPECT_EQ(a.score, -score_inf);
            EXPECT_EQ(a.score_valid, 1);
            if (play == 0) {
                EXPECT_EQ(a.status, think_resigns);
                EXPECT_EQ(a.move.from, 0);
                EXPECT_EQ(a.move.to, 0);
                EXPECT_EQ(a.reply.from, 0);
                EXPECT_EQ(a.reply.to, 0);
            } else {
                EXPECT_EQ(a.status, think_move);
                EXPECT_EQ(a.move.from, sq(88, mirrored));
                EXPECT_EQ(a.move.to, sq(89, mirrored));
            }
        }
}

// A book move in a game waits out the minimum think time through the pumped wait (the test's
// pump moves the clock, so nothing waits in earnest); a hint does not wait. Either way the
// expected reply reads "none" and the score is the book's evaluation of the position.
TEST_F(ThinkStatusTest, BookMoveWaitsInAGameOnly) {
    new_book(0);
    line({"+7776FU"});
    book_root()->eval = 5;
    think_delay = 2;
    struct pumped_clock {
        platform::RecordingBackend* backend;
        int pumps = 0;
    } clock{&backend};
    backend.set_pump_hook(
        [](void* arg) {
            auto* c = static_cast<pumped_clock*>(arg);
            ++c->pumps;
            c->backend->advance_ms(500);
        },
        &clock);
    for (const int mode : {think_mode_game, think_mode_hint}) {
        SCOPED_TRACE(mode);
        to_start();
        book_engine_node = nullptr;
        clock.pumps = 0;
        const std::int64_t start = platform::monotonic_ms();
        const test::think_answer a = run(sente, 3, mode);
        const std::int64_t waited = platform::monotonic_ms() - start;
        EXPECT_EQ(a.status, think_move);
        EXPECT_EQ(a.move.from, 77);
        EXPECT_EQ(a.move.to, 76);
        EXPECT_EQ(a.reply.from, 1);
        EXPECT_EQ(a.reply.to, 1);
        EXPECT_EQ(a.score, 1500);
        EXPECT_EQ(a.score_valid, 1);
        if (mode == think_mode_game) {
            EXPECT_GE(waited, 2000);
            EXPECT_GT(clock.pumps, 0);
        } else {
            EXPECT_LT(waited, 2000);
            EXPECT_EQ(clock.pumps, 0);
        }
    }
    backend.set_pump_hook(nullptr, nullptr);
}

// The built-in answer to the first move is played at once even in a game with a minimum think
// time: no wait, score 0, no reply expected.
TEST_F(ThinkStatusTest, OpeningMoveNeverWaits) {
    think_delay = 2;
    int pumps = 0;
    backend.set_pump_hook([](void* arg) { ++*static_cast<int*>(arg); }, &pumps);
    to_start();
    ASSERT_EQ(test::play("+7776FU"), 0);
    const std::int64_t start = platform::monotonic_ms();
    const test::think_answer a = run(gote, 3, think_mode_game);
    EXPECT_LT(platform::monotonic_ms() - start, 2000);
    EXPECT_EQ(pumps, 0);
    EXPECT_EQ(a.status, think_move);
    EXPECT_EQ(a.move.from, 33);
    EXPECT_EQ(a.move.to, 34);
    EXPECT_EQ(a.reply.from, 1);
    EXPECT_EQ(a.reply.to, 1);
    EXPECT_EQ(a.score, 0);
    EXPECT_EQ(a.score_valid, 1);
    backend.set_pump_hook(nullptr, nullptr);
}

}  // namespace
}  // namespace quendo
