// The threat values and the attack-square generator over the position corpus, each folded
// into one digest.
//
// Both walk a piece's steps and keep the first of equal candidates (threat_square, the order
// of the attack-move list), so an answer depends on the order of the walk as much as on its
// squares. The digests were taken from the first forms of these routines, which listed every
// square (piece_control, move_targets) and then filtered the list; the walks that replaced
// them must give the same values, squares and lists in the same order. A change that means to
// alter what they answer takes the new digests from this test's failure message.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "rules_fixture.h"
#include "search/node_state.h"

namespace quendo::test {
namespace {

// FNV-1a over 32-bit values.
struct digest {
    std::uint64_t value = 14695981039346656037ull;
    void add(int v) {
        for (int i = 0; i < 4; ++i) {
            value ^= static_cast<std::uint32_t>(v) >> (8 * i) & 0xFF;
            value *= 1099511628211ull;
        }
    }
};

struct corpus_digests {
    digest direct, line, attack_moves;
    int positions = 0;
};

// The position of the record line set up as the tests read it: ply 0, its stage, its maps.
bool set_up(const std::string& text) {
    if (!set_sfen(text)) return false;
    cur_ply = 0;
    refresh_cur_pointers();
    game_stage = static_cast<std::uint8_t>(game_phase());
    build_attack_maps();
    return true;
}

// A fresh threat answer and the square it leaves in threat_square, asked from a cleared
// square; the square is cleared again for the kept answer it is compared with.
struct threat_answer {
    int value;
    int square;
};

template <typename Ask>
threat_answer fresh_answer(Ask ask) {
    threat_square = -1;
    const int value = ask();
    const int square = threat_square;
    threat_square = -1;
    return {value, square};
}

// Every eighth position, spread over the games from their openings to their ends.
std::vector<std::string> every_eighth(const std::vector<std::string>& corpus) {
    std::vector<std::string> out;
    for (std::size_t n = 0; n < corpus.size(); n += 8) out.push_back(corpus[n]);
    return out;
}

// The bytes a threat test is asked about: the given ones (off the board, promoting), then
// each target plain and promoting.
std::vector<int> target_bytes(const sq_list& targets, std::initializer_list<int> extra) {
    std::vector<int> bytes(extra);
    for (int i = 0; i < targets.count; ++i) {
        bytes.push_back(targets.square[i]);
        bytes.push_back(targets.square[i] | 0x80);
    }
    return bytes;
}

// For each piece of either side and each of its move targets: both threat values, with no
// attacker ignored and with the piece's first enemy attacker ignored, and the square each
// one names. For each board square and either side: the attack moves of modes 0 and 5.
corpus_digests fold_corpus() {
    corpus_digests out;
    for (const std::string& text : read_corpus()) {
        if (!set_up(text)) continue;
        ++out.positions;
        for (int side : {sente, gote}) {
            const int o = 1 - side_index(side);
            for (int a = 11; a <= 99; ++a) {
                if (!is_board_square(a) || !is_side_piece(cur_board[a], side)) continue;
                sq_list targets;
                move_targets(a, side, targets);
                const int ignored = attack_map.free.first(a, o);
                for (int i = 0; i < targets.count; ++i) {
                    const int b = targets.square[i];
                    for (int c : {0, ignored}) {
                        threat_square = 0;
                        out.direct.add(threat_gain_direct(a, b, c));
                        out.direct.add(threat_square);
                        threat_square = 0;
                        out.line.add(threat_gain_line(a, b, c));
                        out.line.add(threat_square);
                    }
                }
            }
            for (int t = 11; t <= 99; ++t) {
                if (!is_board_square(t)) continue;
                for (int mode : {0, 5}) {
                    out.attack_moves.add(gen_attack_moves(t, side, mode));
                    for (int i = 0; i < attack_move_list.count; ++i) {
                        const attack_move_entry& e = attack_move_list.entry[i];
                        out.attack_moves.add(e.from << 16 | e.to << 8 | e.score);
                    }
                }
            }
        }
    }
    return out;
}

class ThreatAttackCorpus : public RulesTest {};

TEST_F(ThreatAttackCorpus, WalksGiveTheAnswersOfTheListedSquares) {
    const corpus_digests d = fold_corpus();
    ASSERT_GE(d.positions, 2000);
    EXPECT_EQ(d.direct.value, 0x32d4c88e90c1ed82ull) << "threat_gain_direct";
    EXPECT_EQ(d.line.value, 0xc0240cb32f6019f1ull) << "threat_gain_line";
    EXPECT_EQ(d.attack_moves.value, 0xca70779f512765aeull) << "gen_attack_moves";
}

// threat_value and threat_value_ex take their own path into the direct walk, so each is held
// to what it stands for over the corpus: the direct gain when there is one, else the line gain,
// with the same square noted. The targets include promoting moves and bytes off the board.
TEST_F(ThreatAttackCorpus, ValueIsTheDirectGainElseTheLineGain) {
    int positions = 0, nonzero = 0;
    for (const std::string& text : every_eighth(read_corpus())) {
        if (!set_up(text)) continue;
        ++positions;
        for (int a = 0; a <= 100; ++a) {
            const int o = is_board_square(a) && is_piece(cur_board[a])
                              ? 1 - side_index(owner_of(cur_board[a]))
                              : 0;
            const int ignored = is_board_square(a) ? attack_map.free.first(a, o) : 0;
            sq_list targets;
            if (is_board_square(a) && is_piece(cur_board[a]))
                move_targets(a, owner_of(cur_board[a]), targets);
            const std::vector<int> bytes = target_bytes(targets, {0, 5, 100, 127, 0x80 | 55});
            for (int b : bytes) {
                for (int c : {0, ignored}) {
                    threat_square = -1;
                    const int direct = threat_gain_direct(a, b, c);
                    const int line = direct > 0 ? 0 : threat_gain_line(a, b, c);
                    const int square = threat_square;
                    const int expected = direct > 0 ? direct : line;
                    nonzero += expected != 0;
                    threat_square = -1;
                    ASSERT_EQ(threat_value_ex(a, b, c), expected) << text << " " << a << "-" << b;
                    ASSERT_EQ(threat_square, square) << text << " " << a << "-" << b;
                    if (c != 0) continue;
                    threat_square = -1;
                    const int value = threat_value(a, b);
                    ASSERT_EQ(value, target_of(b) >= 100 ? 0 : expected) << text << " " << a;
                    if (target_of(b) < 100) {
                        ASSERT_EQ(threat_square, square) << text << " " << a;
                    }
                }
            }
        }
    }
    EXPECT_GE(positions, 250);
    EXPECT_GT(nonzero, 1000);
}

// The one walk of a piece's escapes lists the targets piece_targets lists, in its order, and
// gives each target (and promoting or off-board bytes) the direct gain and square of a fresh
// test. Empty squares and indexes off the board give no targets and no gain.
TEST_F(ThreatAttackCorpus, EscapeWalkAnswersAsPieceTargetsAndTheDirectTest) {
    int positions = 0, nonzero = 0;
    for (const std::string& text : every_eighth(read_corpus())) {
        if (!set_up(text)) continue;
        ++positions;
        for (int a = 0; a <= 100; ++a) {
            piece_escapes walk;
            walk_piece_escapes(a, walk);
            sq_list targets;
            piece_targets(a, targets);
            ASSERT_EQ(walk.targets.count, targets.count) << text << " " << a;
            for (int i = 0; i < targets.count; ++i)
                ASSERT_EQ(walk.targets.square[i], targets.square[i]) << text << " " << a;
            const std::vector<int> bytes = target_bytes(targets, {0, 5, 100, 127, 0x80 | 55});
            for (int b : bytes) {
                const threat_answer fresh =
                    fresh_answer([&] { return threat_gain_direct(a, b, 0); });
                ASSERT_EQ(walk.direct_gain(b), fresh.value) << text << " " << a << "-" << b;
                ASSERT_EQ(threat_square, fresh.square) << text << " " << a << "-" << b;
                nonzero += fresh.value > 0;
            }
        }
    }
    EXPECT_GE(positions, 250);
    EXPECT_GT(nonzero, 500);
}

// The kept gains of one piece answer each target as a fresh test does, value and square,
// whether asked for the first time or again later in another order, and leave threat_square
// alone where the fresh test would (answers of 0).
TEST_F(ThreatAttackCorpus, KeptGainsAnswerAsFreshTests) {
    int positions = 0, replayed_squares = 0;
    for (const std::string& text : every_eighth(read_corpus())) {
        if (!set_up(text)) continue;
        ++positions;
        for (int a = 11; a <= 99; ++a) {
            if (!is_board_square(a) || !is_piece(cur_board[a])) continue;
            sq_list targets;
            move_targets(a, owner_of(cur_board[a]), targets);
            const std::vector<int> bytes = target_bytes(targets, {0, 100, 300, 0x80 | 55});
            kept_threat_gains kept(a);
            // Forwards and then backwards: the second pass is all replays.
            for (int pass = 0; pass < 2; ++pass) {
                for (std::size_t i = 0; i < bytes.size(); ++i) {
                    const int b = bytes[pass == 0 ? i : bytes.size() - 1 - i];
                    for (int test : {0, 1}) {
                        const threat_answer fresh = fresh_answer([&] {
                            return test == 0 ? threat_gain_direct(a, b, 0)
                                             : threat_gain_line(a, b, 0);
                        });
                        ASSERT_EQ(test == 0 ? kept.direct(b) : kept.line(b), fresh.value)
                            << text << " " << a << "-" << b << " test " << test;
                        ASSERT_EQ(threat_square, fresh.square) << text << " " << a << "-" << b;
                        replayed_squares += pass == 1 && fresh.value > 0;
                    }
                }
            }
        }
    }
    EXPECT_GE(positions, 250);
    EXPECT_GT(replayed_squares, 500);
}

// A kept walk of one piece answers each target as threat_value, threat_value_ex and
// threat_gain_direct do, value and square, the first time (the walk done at the first target on the
// board, after bytes that need none) and again later in another order; empty squares and indexes
// off the board answer 0.
TEST_F(ThreatAttackCorpus, KeptWalkAnswersAsThreatValue) {
    int positions = 0, nonzero = 0, direct_nonzero = 0, differ = 0;
    for (const std::string& text : every_eighth(read_corpus())) {
        if (!set_up(text)) continue;
        ++positions;
        for (int a = 0; a <= 100; ++a) {
            sq_list targets;
            if (is_board_square(a) && is_piece(cur_board[a]))
                move_targets(a, owner_of(cur_board[a]), targets);
            const std::vector<int> bytes = target_bytes(targets, {0, 5, 100, 127, 0x80 | 55});
            const int ignored =
                is_board_square(a) && is_piece(cur_board[a])
                    ? attack_map.free.first(a, 1 - side_index(owner_of(cur_board[a])))
                    : 0;
            kept_threat_walk kept(a);
            // Forwards and then backwards: the second pass reads only the kept walk. Each
            // target is asked plainly and with the piece's first enemy attacker ignored.
            for (int pass = 0; pass < 2; ++pass) {
                for (std::size_t i = 0; i < bytes.size(); ++i) {
                    const int b = bytes[pass == 0 ? i : bytes.size() - 1 - i];
                    const threat_answer fresh = fresh_answer([&] { return threat_value(a, b); });
                    ASSERT_EQ(kept.value(b), fresh.value) << text << " " << a << "-" << b;
                    ASSERT_EQ(threat_square, fresh.square) << text << " " << a << "-" << b;
                    const threat_answer fresh_ex =
                        fresh_answer([&] { return threat_value_ex(a, b, ignored); });
                    ASSERT_EQ(kept.value_ex(b, ignored), fresh_ex.value)
                        << text << " " << a << "-" << b << " ignoring " << ignored;
                    ASSERT_EQ(threat_square, fresh_ex.square)
                        << text << " " << a << "-" << b << " ignoring " << ignored;
                    const threat_answer fresh_direct =
                        fresh_answer([&] { return threat_gain_direct(a, b, 0); });
                    ASSERT_EQ(kept.direct(b), fresh_direct.value) << text << " " << a << "-" << b;
                    ASSERT_EQ(threat_square, fresh_direct.square) << text << " " << a << "-" << b;
                    nonzero += pass == 1 && fresh.value > 0;
                    direct_nonzero += pass == 1 && fresh_direct.value > 0;
                    differ += fresh_ex.value != fresh.value;
                }
            }
        }
    }
    EXPECT_GE(positions, 250);
    EXPECT_GT(nonzero, 500);
    EXPECT_GT(direct_nonzero, 500);
    // The ignored attacker must change some answers, or the test would not tell them apart.
    EXPECT_GT(differ, 50);
}

}  // namespace
}  // namespace quendo::test
