// The legal-move walk judges every candidate once per position (the king, its check and the
// pieces on its lines found once); its answers must be check_move's, reason codes included,
// on ordinary game positions and on odd ones: kings missing, double checks, pinned pieces,
// pawns dropped in front of a king, pieces that could never move again.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>

#include "rules_fixture.h"

namespace quendo {
namespace {

using test::play_rng;

class LegalWalk : public test::RulesTest {
  protected:
    // Every candidate of the side on ply 0 against check_move; returns the mismatches as text
    // (empty when there is none) and counts the candidates and the legal ones.
    std::string mismatches(int side) {
        std::string out;
        cur_ply = 0;
        for_each_candidate(side, [&](int from, int to, int code) {
            ++candidates_;
            if (code == move_legal) ++legal_;
            const int expected = check_move(from, to, side);
            if (code != expected && out.size() < 400)
                out += " " + std::to_string(from) + "-" + std::to_string(to) + ": walk " +
                       std::to_string(code) + ", check_move " + std::to_string(expected) + ";";
            return false;
        });
        return out;
    }
    int candidates_ = 0;
    int legal_ = 0;
};

TEST_F(LegalWalk, AgreesWithCheckMoveOverTheCorpus) {
    const auto corpus = test::read_corpus();
    ASSERT_GT(corpus.size(), 1000u);
    for (const std::string& sfen : corpus) {
        ASSERT_TRUE(test::set_sfen(sfen)) << sfen;
        // The side not to move too: its king may stand in check, which no game allows.
        for (int side : {sente, gote}) ASSERT_EQ(mismatches(side), "") << sfen << " side " << side;
    }
    EXPECT_GT(legal_, 100000);
}

// A random position: each king present most of the time, up to 30 other pieces of either
// side anywhere (promoted or not, on dead squares too), and a few pieces in hand.
std::string random_sfen(play_rng& rng) {
    static const char* const pieces[] = {"P",  "L",  "N",  "S",  "G",  "B", "R",
                                         "+P", "+L", "+N", "+S", "+B", "+R"};
    std::string cell[10][10];
    // What is left of one set of pieces, by kind letter.
    int left[26] = {};
    for (const auto& [kind, count] :
         {std::pair{'P', 18}, {'L', 4}, {'N', 4}, {'S', 4}, {'G', 4}, {'B', 2}, {'R', 2}})
        left[kind - 'A'] = count;
    auto take = [&](char letter) {
        int& count = left[std::toupper(static_cast<unsigned char>(letter)) - 'A'];
        return count > 0 && count-- > 0;
    };
    auto place = [&](const std::string& piece) {
        if (piece != "K" && piece != "k" && !take(piece.back())) return;
        for (int tries = 0; tries < 20; ++tries) {
            const int file = 1 + rng.below(9), rank = 1 + rng.below(9);
            if (!cell[file][rank].empty()) continue;
            cell[file][rank] = piece;
            return;
        }
    };
    if (rng.below(10) != 0) place("K");
    if (rng.below(10) != 0) place("k");
    for (int n = rng.below(31); n > 0; --n) {
        std::string p = pieces[rng.below(13)];
        if (rng.below(2)) p.back() = static_cast<char>(p.back() - 'A' + 'a');
        place(p);
    }
    std::string board;
    for (int rank = 1; rank <= 9; ++rank) {
        int blanks = 0;
        for (int file = 9; file >= 1; --file) {
            if (cell[file][rank].empty()) {
                ++blanks;
                continue;
            }
            if (blanks) board += std::to_string(blanks);
            blanks = 0;
            board += cell[file][rank];
        }
        if (blanks) board += std::to_string(blanks);
        if (rank < 9) board += '/';
    }
    std::string hands;
    for (const char* kind : {"P", "L", "N", "S", "G", "B", "R"})
        for (int side = 0; side < 2; ++side)
            if (rng.below(3) == 0 && take(kind[0]))
                hands += side ? kind : std::string(1, static_cast<char>(kind[0] - 'A' + 'a'));
    return board + (rng.below(2) ? " b " : " w ") + (hands.empty() ? "-" : hands) + " 1";
}

TEST_F(LegalWalk, AgreesWithCheckMoveOnRandomPositions) {
    play_rng rng(20261215);
    int positions = 0, kings_in_check = 0;
    for (int n = 0; n < 4000; ++n) {
        const std::string sfen = random_sfen(rng);
        if (!test::set_sfen(sfen)) continue;  // more pieces of a kind than a set holds
        ++positions;
        for (int side : {sente, gote}) {
            kings_in_check += is_in_check(side);
            ASSERT_EQ(mismatches(side), "") << sfen << " side " << side;
        }
    }
    EXPECT_GT(positions, 3000);
    EXPECT_GT(kings_in_check, 500);
}

}  // namespace
}  // namespace quendo
