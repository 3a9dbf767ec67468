// Hand tallies against a plain recount. count_hands and count_hand keep their last answer and
// skip a recount that would change nothing, so every way the hand slots or the tally can change
// between two recounts must still give what a plain recount gives, all 32 bytes (the stale
// slot bytes of kinds not in hand included).
#include <array>
#include <functional>
#include <vector>

#include "rules_fixture.h"
#include "support/scoped_globals.h"

namespace quendo::test {
namespace {

using tally_bytes = std::array<std::uint8_t, 32>;

tally_bytes tally_now() {
    tally_bytes t{};
    std::memcpy(t.data(), hand_tally, sizeof hand_tally);
    return t;
}

// The recount written plainly into a copy of the tally: the chosen blocks' counts from the hand
// slots of cur_ply below the hand end, each kind's slot byte at its lowest slot, the slot
// bytes of kinds not in hand as they were.
tally_bytes plain_recount(tally_bytes t, bool gote_block, bool sente_block) {
    const bool chosen[2] = {gote_block, sente_block};
    for (int index = 0; index < 2; ++index) {
        if (!chosen[index]) continue;
        t[16 * index] = 0;
        for (int kind = 1; kind <= 7; ++kind) t[16 * index + 2 * kind] = 0;
    }
    for (int hand = hand_end[cur_ply] - 1; hand >= first_hand_slot; --hand) {
        const int code = ply_board[cur_ply][hand];
        if (code == 0) continue;
        const int index = side_index(owner_of(code));
        if (!chosen[index]) continue;
        const int kind = code & 7;
        ++t[16 * index];
        ++t[16 * index + 2 * kind];
        t[16 * index + 2 * kind + 1] = static_cast<std::uint8_t>(hand);
    }
    return t;
}

enum class blocks { both, gote_only, sente_only };

void expect_plain_recount(blocks b, const std::string& what) {
    const tally_bytes want =
        plain_recount(tally_now(), b != blocks::sente_only, b != blocks::gote_only);
    if (b == blocks::both)
        count_hands();
    else
        count_hand(b == blocks::sente_only ? sente : gote);
    EXPECT_EQ(tally_now(), want) << what;
}

TEST_F(RulesTest, HandRecountSeesEveryChangeSinceTheLastOne) {
    ScopedGlobals keep(ply_board, hand_end, hand_tally);
    ASSERT_TRUE(set_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPP2/1B5R1/LNSGKGSNL b 2P 1"));
    std::uint8_t* board = ply_board[0];
    ASSERT_EQ(board[111], sente | kind_pawn);
    ASSERT_EQ(board[112], sente | kind_pawn);
    ASSERT_EQ(hand_end[0], 113);
    struct step {
        const char* what;
        std::function<void()> change;
        blocks recount;
    };
    const std::vector<step> steps = {
        {"the same hands again", [] {}, blocks::both},
        {"the tally written directly",
         [] {
             hand_tally[1][2 * kind_pawn] = 5;
             hand_tally[1][0] = 9;
         },
         blocks::both},
        {"gote's block written, gote recounted alone", [] { hand_tally[0][0] = 3; },
         blocks::gote_only},
        {"a piece at the hand end is not in hand", [&] { board[113] = gote | kind_silver; },
         blocks::both},
        {"the hand end raised over it", [] { hand_end[0] = 114; }, blocks::both},
        {"a piece in the last hand slot",
         [&] {
             board[148] = gote | kind_rook;
             hand_end[0] = 149;
         },
         blocks::both},
        {"the last hand slot changes side", [&] { board[148] = sente | kind_rook; }, blocks::both},
        {"gote's hand changes, sente recounted alone", [&] { board[113] = 0; }, blocks::sente_only},
        {"then both blocks", [] {}, blocks::both},
        {"the lower pawn slot freed", [&] { board[111] = 0; }, blocks::both},
        {"the last pawn leaves (its slot byte stays)", [&] { board[112] = 0; }, blocks::both},
        {"a pawn back in the higher slot", [&] { board[112] = sente | kind_pawn; },
         blocks::sente_only},
        {"the same hands on the next ply", [] { push_move_fast(77, 76); }, blocks::both},
        {"sente's total written on the same hands", [] { hand_tally[1][0] = 0; },
         blocks::sente_only},
    };
    for (const step& s : steps) {
        s.change();
        expect_plain_recount(s.recount, s.what);
    }
    cur_ply = 0;
    refresh_cur_pointers();
}

// Play-out positions one after another (the hands of neighbours are often the same), each
// recounted alone or both, then a move pushed with its tally kept and popped again.
TEST_F(RulesTest, HandRecountAgreesWithAPlainOneOverPlayouts) {
    ScopedGlobals keep(ply_board, hand_end, hand_tally);
    const std::vector<playout_position> positions = playout_positions(4, 80, 2027);
    const blocks order[] = {blocks::both, blocks::sente_only, blocks::gote_only};
    int n = 0;
    for (const playout_position& p : positions) {
        load_snapshot(p.position, 0);
        teban = p.side;
        cur_ply = 0;
        refresh_cur_pointers();
        const std::string where = "play-out position " + std::to_string(n);
        expect_plain_recount(order[n % 3], where);
        expect_plain_recount(order[(n + 1) % 3], where + ", again");
        std::pair<int, int> move{0, 0};
        for_each_candidate(teban, [&](int from, int to, int code) {
            if (code != move_legal) return false;
            move = {from, to};
            // The first capture or drop if there is one: they change the hands.
            return is_drop_from(from) || ply_board[0][target_of(to)] != 0;
        });
        ++n;
        if (move.second == 0) continue;
        const int piece = ply_board[0][move.first];
        const int captured = ply_board[0][target_of(move.second)];
        count_hands();
        ASSERT_EQ(push_move(move.first, move.second, piece, captured), 0);
        expect_plain_recount(order[n % 3], where + ", after a push");
        expect_plain_recount(blocks::both, where + ", after a push, both");
        pop_move(move.first, move.second, piece, captured);
        expect_plain_recount(order[(n + 2) % 3], where + ", after the pop");
    }
    cur_ply = 0;
    refresh_cur_pointers();
}

}  // namespace
}  // namespace quendo::test
