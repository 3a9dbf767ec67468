// The related-position probes of the solver line: each rebuilds the key of the position the
// line reaches without its left-out moves, offers the mate stored there when it is legal now,
// follows a piece that has moved since where the member allows it, and refuses the rest.
#include <gtest/gtest.h>

#include <vector>

#include "load_position.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "search/related_probe.h"
#include "solve_support.h"
#include "tsume/mate_result.h"

namespace quendo {
namespace {

using probe_fn = int (*)(int, move_pair&);

// Gote: king 5b, pawn 1c, gold 6d. Sente: king 5i, rook 2h, pawns 9g, 7f, 1g.
constexpr const char* start_sfen = "9/4k4/8p/3g5/9/2P6/P7P/7R1/4K4 b - 1";

ref::Move mv(int from, int to) {
    return {from, 0, to, false};
}

// Lines from the start: captures (7f-7e, 6dx7e, 9g-9f); three checks by the rook and the
// king's answers, then a pawn push; one check followed by quiet moves; quiet moves only.
const std::vector<ref::Move> line_capture = {mv(76, 75), mv(64, 75), mv(97, 96)};
const std::vector<ref::Move> line_checks = {mv(28, 22), mv(52, 61), mv(22, 21), mv(61, 72),
                                            mv(21, 71), mv(72, 71), mv(97, 96)};
const std::vector<ref::Move> line_quiet = {mv(28, 22), mv(52, 61), mv(97, 96), mv(13, 14),
                                           mv(17, 16)};
const std::vector<ref::Move> line_pawns = {mv(17, 16), mv(13, 14), mv(97, 96), mv(64, 65)};

struct related_probe_case {
    const char* name;
    probe_fn probe;
    const std::vector<ref::Move>* line;
    int ply;
    unsigned left_out;  // bit k: move k
    int stored_from, stored_to;
    int expect_from, expect_to;  // 0: refused
};

const related_probe_case related_probe_cases[] = {
    // A capture on the first move's square: the gold has moved since and is followed.
    {"skip2 follows the capturer", related_mate_probe_skip2, &line_capture, 3, 0x6, 64, 65, 75, 65},
    {"skip2 refuses an unreachable target", related_mate_probe_skip2, &line_capture, 3, 0x6, 64, 63,
     0, 0},
    {"skip1", related_mate_probe_skip1, &line_quiet, 5, 0x2, 14, 15, 14, 15},
    {"skip3 legal as stored", related_mate_probe_skip3, &line_quiet, 5, 0xE, 64, 65, 64, 65},
    {"skip3 follows the king", related_mate_probe_skip3, &line_quiet, 5, 0xE, 52, 51, 61, 51},
    {"skip_defence", related_mate_probe_skip_defence, &line_quiet, 4, 0x4, 22, 21, 22, 21},
    {"skip_defence refuses an illegal move", related_mate_probe_skip_defence, &line_quiet, 4, 0x4,
     97, 95, 0, 0},
    {"skip4", related_mate_probe_skip4, &line_checks, 4, 0x1E, 97, 96, 97, 96},
    {"skip4 refuses a piece gone", related_mate_probe_skip4, &line_checks, 4, 0x1E, 28, 27, 0, 0},
    {"skip6", related_mate_probe_skip6, &line_checks, 7, 0x7E, 13, 14, 13, 14},
    // The king went on from the square move 2 took it to: nothing to follow there.
    {"skip6 does not follow past the second move", related_mate_probe_skip6, &line_checks, 7, 0x7E,
     52, 51, 0, 0},
    {"skip_reply", related_mate_probe_skip_reply, &line_checks, 3, 0xC, 61, 72, 61, 72},
    {"skip_reply refuses an empty origin", related_mate_probe_skip_reply, &line_checks, 3, 0xC, 52,
     62, 0, 0},
};

int mover_of(const ref::Pos& p, const ref::Move& m) {
    return m.from ? (p.b[m.from] & ref::S) : p.stm;
}

// The position the start reaches through the line's first `ply` moves minus the left-out ones.
ref::Pos related_position(const ref::Pos& start, const std::vector<ref::Move>& line, int ply,
                          unsigned left_out) {
    ref::Pos p = start;
    for (int k = 1; k <= ply; ++k) {
        if (left_out >> k & 1u) continue;
        const ref::Move& m = line[static_cast<std::size_t>(k - 1)];
        p.stm = mover_of(p, m);
        p = ref::make(p, m);
    }
    return p;
}

// Plays the line's first `ply` moves on the stack, writing the solver line as a search does.
void play_line(const ref::Pos& start, const std::vector<ref::Move>& line, int ply) {
    test::load_ref_position(start);
    ref::Pos p = start;
    for (int k = 0; k < ply; ++k) {
        const ref::Move& m = line[static_cast<std::size_t>(k)];
        refresh_cur_pointers();
        const int side = p.stm;
        const int from = m.from ? m.from : find_hand_slot(side, m.kind);
        const int to = m.to | (m.promote ? 0x80 : 0);
        const int piece = cur_board[from];
        const int captured = cur_board[m.to];
        tsume_line[cur_ply] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                               static_cast<std::uint8_t>(piece),
                               static_cast<std::uint8_t>(captured), 0};
        ASSERT_EQ(push_move(from, to, piece, captured), 0);
        p = ref::make(p, m);
    }
}

class RelatedProbe : public test::BackendFixture {
  protected:
    void SetUp() override {
        test::BackendFixture::SetUp();
        test::ensure_tables();
        mate_result_alloc();
        ASSERT_TRUE(mate_result_on);
        ASSERT_TRUE(ref::parse_sfen(start_sfen, start));
    }
    void TearDown() override {
        mate_result_free();
        cur_ply = 0;
        refresh_cur_pointers();
        test::BackendFixture::TearDown();
    }
    ref::Pos start;
};

TEST_F(RelatedProbe, RebuildsTheKeyAndOffersOnlyLegalMoves) {
    for (const related_probe_case& c : related_probe_cases) {
        SCOPED_TRACE(c.name);
        // The key of the related position, computed from scratch on its own board.
        test::load_ref_position(related_position(start, *c.line, c.ply, c.left_out));
        const zobrist_words expected = zobrist_key;
        const bool attacker_sente = (c.ply & 1) == 0;
        mate_result_clear();
        mate_result_store_at({expected.stored, expected.index}, attacker_sente, 0, 3, c.stored_from,
                             c.stored_to, 0);

        play_line(start, *c.line, c.ply);
        ASSERT_EQ(cur_ply, c.ply);
        related_probe_set_root();
        move_pair out{};
        const int r = c.probe(attacker_sente ? sente : gote, out);
        EXPECT_EQ(related_key, expected);
        EXPECT_EQ(r, c.expect_from ? 1 : 0);
        if (c.expect_from) {
            EXPECT_EQ(out.from, c.expect_from);
            EXPECT_EQ(out.to, c.expect_to);
        }
        EXPECT_EQ(cur_ply, c.ply);
    }
}

TEST_F(RelatedProbe, ConditionsOnTheLine) {
    // Each member answers only where its left-out moves are what it expects; a stored mate
    // at the key it would have built changes nothing.
    struct gate {
        const char* name;
        probe_fn probe;
        const std::vector<ref::Move>* line;
        int ply;
    };
    const gate gates[] = {
        {"skip1 at an even ply", related_mate_probe_skip1, &line_quiet, 4},
        {"skip3 when move 3 checks", related_mate_probe_skip3, &line_checks, 3},
        {"skip2 when move 1 neither checks nor is taken", related_mate_probe_skip2, &line_pawns, 3},
        {"skip_defence when move 2 takes on move 1's square", related_mate_probe_skip_defence,
         &line_capture, 2},
        {"skip4 when move 3 does not check", related_mate_probe_skip4, &line_quiet, 4},
        {"skip6 below ply 6", related_mate_probe_skip6, &line_checks, 5},
        {"skip_reply at ply 1", related_mate_probe_skip_reply, &line_checks, 1},
    };
    for (const gate& g : gates) {
        SCOPED_TRACE(g.name);
        play_line(start, *g.line, g.ply);
        related_probe_set_root();
        mate_result_clear();
        // A move the attacker can make now, stored under every key that leaves out some of
        // the first six moves: only the member's conditions can refuse it.
        const ref::Pos here = related_position(start, *g.line, g.ply, 0);
        const ref::Move legal = ref::legal_moves(here).front();
        const int to = legal.to | (legal.promote ? 0x80 : 0);
        ASSERT_NE(legal.from, 0);
        const bool attacker_sente = (g.ply & 1) == 0;
        for (unsigned left = 0; left < 128; left += 2) {
            related_key = related_root_key;
            for (int k = 1; k <= g.ply; ++k)
                if (!(left >> k & 1u))
                    related_key_apply(tsume_line[k - 1].from, tsume_line[k - 1].to,
                                      tsume_line[k - 1].piece, tsume_line[k - 1].captured);
            mate_result_store_at({related_key.stored, related_key.index}, attacker_sente, 0, 3,
                                 legal.from, to, 0);
        }
        move_pair out{};
        EXPECT_EQ(g.probe(attacker_sente ? sente : gote, out), 0);
    }
}

TEST_F(RelatedProbe, AStoredDropNeedsThePieceInHand) {
    // Sente holds a gold: the stored gold drop is offered from its hand slot; a stored
    // silver drop is refused.
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen("9/4k4/8p/3g5/9/2P6/P7P/7R1/4K4 b G 1", p));
    const std::vector<ref::Move>& line = line_pawns;
    test::load_ref_position(related_position(p, line, 4, 0x4));
    const zobrist_words expected = zobrist_key;
    for (int kind : {kind_gold, kind_silver}) {
        mate_result_clear();
        mate_result_store_at({expected.stored, expected.index}, true, 0, 1, kind, 53, 0);
        play_line(p, line, 4);
        related_probe_set_root();
        move_pair out{};
        const int r = related_mate_probe_skip_defence(sente, out);
        if (kind == kind_gold) {
            ASSERT_EQ(r, 1);
            EXPECT_GE(out.from, first_hand_slot);
            EXPECT_EQ(cur_board[out.from], sente | kind_gold);
            EXPECT_EQ(out.to, 53);
        } else {
            EXPECT_EQ(r, 0);
        }
    }
}

}  // namespace
}  // namespace quendo
