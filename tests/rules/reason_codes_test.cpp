// The reason codes of the move check, including the cases where two rules fail at once and
// the order of the tests decides; and the refusal of bytes that name no move at all.
#include <gtest/gtest.h>

#include <string>

#include "position/attack_maps.h"
#include "position/root_snapshot.h"
#include "rules_fixture.h"
#include "support/paths.h"

namespace quendo::test {
namespace {

// Pins down the reason code check_move gives for a from, a to and a side, and requires
// snap_check_move to give the same code. The position tests share the library's global ply 0:
// set_sfen loads it, hand slots are looked up in it, and take_root_snapshot must follow before the
// snapshot version is asked. The promotion and placement tests call functions that take all their
// input as arguments, so they load no position. The last test runs the command line driver and
// compares the printed number. Squares are file * 10 + rank, so 77 to 76 is one step forward for
// sente.
const char* const start_sfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

struct reason_case {
    const char* what;
    std::string sfen;
    int from;  // a square, or -k for the hand slot of kind k of the mover
    int to;
    int side;
    int expected;
};

// Turns the from of a case into an index for check_move. A negative from is always read as a hand
// kind, so -1 asks for the mover's pawn slot. The slot depends on the position, so this may run
// only after set_sfen has loaded the case.
int source(const reason_case& c) {
    return c.from < 0 ? hand_slot_of(c.side, -c.from) : c.from;
}

TEST(ReasonCodes, EveryCodeInItsOrder) {
    // Gote's king on 11: a pawn dropped on 12 is defended by the lance on 19 and the king's
    // other squares are covered by the gold on 32.
    const std::string mate = sfen_of({{11, "k"}, {19, "L"}, {32, "G"}, {59, "K"}}, "P", sente);
    // The gold on 22 stands beside 12 and could take the pawn, but the bishop on 44 looks through
    // 33 and 22 at the king on 11. The lance guards 12 and the gold on 31 covers 21, so no reply
    // is left.
    const std::string pinned_gold =
        sfen_of({{11, "k"}, {22, "g"}, {44, "B"}, {19, "L"}, {31, "G"}, {59, "K"}}, "P", sente);
    // Without the bishop on 44 the gold may leave the diagonal and take on 12, so the same drop is
    // legal.
    const std::string free_gold =
        sfen_of({{11, "k"}, {22, "g"}, {19, "L"}, {31, "G"}, {59, "K"}}, "P", sente);
    // The silver on 23 does two jobs here: it guards the pawn on 12 and covers 22, while the gold
    // on 31 covers 21.
    const std::string mate_by_silver =
        sfen_of({{11, "k"}, {23, "S"}, {31, "G"}, {59, "K"}}, "P", sente);
    // The pawn on 17 adds a second fault on file 1 to the mating drop, so the expected code shows
    // which rule is tested first.
    const std::string double_and_mate =
        sfen_of({{11, "k"}, {23, "S"}, {31, "G"}, {17, "P"}, {59, "K"}}, "P", sente);
    // Five pieces in hand fill slots 111 to 115, which makes 116 the hand end used in the cases
    // below; adding a hand piece here shifts that number. The tokin on 15 does not count as a pawn
    // on file 1, while the pawn on 77 blocks a further pawn drop on file 7.
    const std::string hands = sfen_of(
        {{51, "k"}, {59, "K"}, {15, "+P"}, {33, "S"}, {77, "P"}, {32, "P"}, {43, "P"}, {69, "G"}},
        "PLNGr", sente);
    // The king itself shields 56 from the rook on 51. The check must look at the file with 55
    // already vacated, or the step back to 56 would pass as legal.
    const std::string check_through = sfen_of({{51, "r"}, {55, "K"}, {11, "k"}}, "", sente);
    const std::string pin = sfen_of({{51, "r"}, {58, "G"}, {59, "K"}, {11, "k"}}, "", sente);
    // The pin position without sente's king: the move from 58 to 48 that is refused there has to
    // be legal here.
    const std::string no_king = sfen_of({{51, "r"}, {58, "G"}, {11, "k"}}, "", sente);

    // Several rows break two rules at once and so fix the order of the tests. A drop on 77 meets
    // both an own piece and a pawn on its file, and the own piece wins. A pawn from 43 to 41
    // cannot get there and also lacks its forced promotion, and the missing promotion is reported.
    // The target 14 + 60 is square 74, on the file of the pawn on 77.
    const reason_case cases[] = {
        {"a plain pawn push", start_sfen, 77, 76, sente, move_legal},
        {"pawn-drop mate", mate, -1, 12, sente, move_pawn_drop_mate},
        {"the king takes an undefended dropped pawn",
         sfen_of({{11, "k"}, {32, "G"}, {59, "K"}}, "P", sente), -1, 12, sente, move_legal},
        {"a gold pinned off its line cannot take the pawn", pinned_gold, -1, 12, sente,
         move_pawn_drop_mate},
        {"the same gold unpinned takes it", free_gold, -1, 12, sente, move_legal},
        {"mate by pawn drop with a silver guard", mate_by_silver, -1, 12, sente,
         move_pawn_drop_mate},
        {"double pawn comes before pawn-drop mate", double_and_mate, -1, 12, sente,
         move_double_pawn},
        {"no source", start_sfen, 5, 55, sente, move_no_source},
        {"a negative source", start_sfen, -5, 55, sente, move_no_source},
        {"empty source", start_sfen, 55, 54, sente, move_source_empty},
        {"the opponent's piece", start_sfen, 51, 52, sente, move_not_own_piece},
        {"a wall index", start_sfen, 20, 21, sente, move_not_own_piece},
        {"a wall index past the board", start_sfen, 105, 55, sente, move_not_own_piece},
        {"onto an own piece", start_sfen, 28, 27, sente, move_onto_own_piece},
        {"a drop onto an own piece", hands, -1, 77, sente, move_onto_own_piece},
        {"a drop onto an enemy piece", hands, -1, 51, sente, move_drop_occupied},
        {"a lance dropped on the last rank", hands, -2, 21, sente, move_dead_drop},
        {"a pawn dropped on the last rank", hands, -1, 21, sente, move_dead_drop},
        {"a knight dropped on rank 2", hands, -3, 22, sente, move_dead_drop},
        {"a knight dropped on rank 3", hands, -3, 23, sente, move_legal},
        {"promotion outside the zone", start_sfen, 77, 76 | promote_flag, sente,
         move_bad_promotion},
        {"unreachable and wrongly marked", start_sfen, 77, 55 | promote_flag, sente,
         move_bad_promotion},
        {"a marked drop", hands, -5, 55 | promote_flag, sente, move_bad_promotion},
        {"a gold marked to promote", hands, 69, 68 | promote_flag, sente, move_bad_promotion},
        {"a pawn to the last rank unpromoted", hands, 32, 31, sente, move_missing_promotion},
        {"unreachable with a forced promotion missing", hands, 43, 41, sente,
         move_missing_promotion},
        {"a silver leaving the zone may promote", hands, 33, 44 | promote_flag, sente, move_legal},
        {"unreachable", start_sfen, 77, 75, sente, move_unreachable},
        {"a king onto a square attacked through its old square", check_through, 55, 56, sente,
         move_leaves_check},
        {"a king stepping off the line", check_through, 55, 45, sente, move_legal},
        {"a pinned gold leaving its line", pin, 58, 48, sente, move_leaves_check},
        {"a pinned gold along its line", pin, 58, 57, sente, move_legal},
        {"no own king: nothing to expose", no_king, 58, 48, sente, move_legal},
        {"double pawn", hands, -1, 14 + 60, sente, move_double_pawn},
        {"a pawn drop beside a tokin", hands, -1, 14, sente, move_legal},
        {"a target on a wall", start_sfen, 77, 70, sente, move_off_board},
        {"a target past the board", start_sfen, 77, 100, sente, move_off_board},
        {"a marked target past the board", start_sfen, 77, 100 | promote_flag, sente,
         move_off_board},
        {"a target that is no byte", start_sfen, 77, 300, sente, move_off_board},
        {"a negative target", start_sfen, 77, -1, sente, move_off_board},
        {"the hand end itself", hands, 116, 55, sente, move_bad_hand_index},
        {"past the last hand slot", hands, 149, 55, sente, move_bad_hand_index},
        {"far past the ply", hands, 100000, 55, sente, move_bad_hand_index},
        {"an empty hand slot below the hand end", start_sfen, 111, 55, sente, move_bad_hand_index},
    };
    for (const reason_case& c : cases) {
        ASSERT_TRUE(set_sfen(c.sfen)) << c.what;
        // Resolved after set_sfen, since the hand slot belongs to the position just loaded.
        const int from = source(c);
        std::uint8_t copy[board_bytes];
        std::memcpy(copy, ply_board[0], board_bytes);
        EXPECT_EQ(check_move(from, c.to, c.side), c.expected) << c.what;
        EXPECT_EQ(std::memcmp(copy, ply_board[0], board_bytes), 0) << c.what << ": board changed";
        // snap_check_move is given no position, so the snapshot has to be renewed for each case;
        // otherwise it would answer for an earlier one.
        take_root_snapshot();
        EXPECT_EQ(snap_check_move(from, c.to, c.side), c.expected) << c.what << " (snapshot)";
    }
}

// Sente's zone is ranks 1 to 3 and gote's is 7 to 9, and either end of the move inside it is
// enough. A pawn from 24 to 23 may promote, while from 22 to 21 it must, having no move left
// there. A knight must already do so on rank 2, as from 34 to 22.
TEST(ReasonCodes, PromotionAndPlacement) {
    const int S = sente;
    struct {
        int from, to, piece, expected;
    } promotions[] = {
        {33, 44, S | kind_silver, promo_may},  // leaving the zone
        {44, 33, S | kind_silver, promo_may},
        {46, 45, S | kind_silver, promo_never},
        {24, 23, S | kind_pawn, promo_may},
        {22, 21, S | kind_pawn, promo_must},
        {22, 21, S | kind_lance, promo_must},
        {45, 33, S | kind_knight, promo_may},
        {34, 22, S | kind_knight, promo_must},
        {27, 28, kind_pawn, promo_may},
        {28, 29, kind_pawn, promo_must},
        {24, 23, S | kind_gold, promo_never},
        {24, 23, S | kind_tokin, promo_never},
        {24, 23, S | kind_king, promo_never},
        {111, 23, S | kind_pawn, promo_never},                // a drop
        {24, 23 | promote_flag, S | kind_pawn, promo_never},  // already marked
    };
    for (const auto& c : promotions)
        EXPECT_EQ(promotion_status(c.from, c.to, c.piece), c.expected) << c.from << "-" << c.to;
    // Without the drop and mark tests the target's rank decides.
    EXPECT_EQ(promotion_status_nodrop(24, 23 | promote_flag, S | kind_pawn), promo_may);
    // 130 is no board square and counts as outside the zone, and 56 lies outside it too, so
    // nothing allows a promotion.
    EXPECT_EQ(promotion_status_nodrop(130, 56, S | kind_pawn), promo_never);
    // The piece is a bare kind here and the owner comes from side. A gold has a move from any
    // rank, so its refusals on 20 and 100 come only from those not being board squares.
    struct {
        int piece, square, side, expected;
    } stands[] = {
        {kind_pawn, 11, S, 0},      {kind_pawn, 12, S, 1},      {kind_lance, 91, S, 0},
        {kind_knight, 12, S, 0},    {kind_knight, 13, S, 1},    {kind_pawn, 19, gote, 0},
        {kind_knight, 18, gote, 0}, {kind_knight, 17, gote, 1}, {kind_gold, 11, S, 1},
        {kind_gold, 20, S, 0},      {kind_gold, 100, S, 0},
    };
    for (const auto& c : stands)
        EXPECT_EQ(can_stand_on(c.piece, c.square, c.side), c.expected) << c.square;
}

// The table behind promotion_status_nodrop against the rule read square by square: the zone
// of the board squares, the target's rank for any index, every byte as the piece.
TEST(ReasonCodes, PromotionStatusTableFollowsTheRanks) {
    // States the rule without a table. Gold, promoted pieces and bytes that are no piece drop out
    // first; the king does as well, since its code 8 carries the promoted bit. The target loses
    // its promotion mark before its rank is read. With from inside the zone, a target off the
    // board still gets its answer from the rank alone.
    auto plain = [](int from, int to, int piece) {
        const int kind = kind_of(piece);
        if (!is_piece(piece) || (piece & promoted_bit) || kind == kind_gold || kind == 0)
            return int{promo_never};
        const int side = owner_of(piece);
        to = target_of(to);
        const bool from_in = is_board_square(from) && in_promotion_zone(side, from);
        const bool to_in = is_board_square(to) && in_promotion_zone(side, to);
        if (!from_in && !to_in) return int{promo_never};
        const int rank = rank_of(to);
        if (kind == kind_pawn || kind == kind_lance)
            return int{rank == (side ? 1 : 9) ? promo_must : promo_may};
        if (kind == kind_knight)
            return int{(side ? rank <= 2 : rank >= 8) ? promo_must : promo_may};
        return int{promo_may};
    };
    // Steps of 3 share no factor with 10, so the targets still meet every rank digit, and they run
    // through both unmarked and marked values up to 255.
    for (int piece = 0; piece < 256; ++piece)
        for (int from = -2; from <= 150; ++from)
            for (int to = 0; to < 256; to += 3)
                ASSERT_EQ(promotion_status_nodrop(from, to, piece), plain(from, to, piece))
                    << piece << " " << from << "-" << to;
}

TEST(ReasonCodes, EmptyHandSlotBelowTheHandEnd) {
    // A hand slot freed by a drop stays below the hand end: its byte is 0, the source empty.
    ASSERT_TRUE(set_sfen(sfen_of({{51, "k"}, {59, "K"}}, "GS", sente)));
    play_on_ply0(hand_slot_of(sente, kind_gold), 55);
    // Playing the drop passes the turn, so sente is put back on move to match the side given to
    // the checks.
    teban = sente;
    // Two hand pieces took slots 111 and 112. The end stays at 113 after the gold leaves 111, so
    // that index still counts as a hand slot and gives an empty source, not a bad hand index.
    ASSERT_EQ(hand_end[0], 113);
    EXPECT_EQ(check_move(111, 44, sente), move_source_empty);
    EXPECT_EQ(check_move(112, 44, sente), move_legal);
}

// Any from and to bytes, including hand indexes past the hand end and values that are no
// bytes at all, give a reason code and leave the position as it was; under the sanitizers
// nothing is read or written outside the ply.
TEST(ReasonCodes, AnyBytesGiveACodeAndTouchNothing) {
    // The corner knights stand where their forward jumps leave the board, and the hands hold 12
    // pieces of both sides. The second position is the pawn-drop mate on 12.
    const std::string positions[] = {
        sfen_of({{51, "k"}, {59, "K"}, {19, "n"}, {99, "n"}, {11, "N"}, {91, "N"}, {55, "R"}},
                "2P2pLlSsGgBb", sente),
        sfen_of({{11, "k"}, {19, "L"}, {32, "G"}, {59, "K"}}, "P", sente),
    };
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(set_sfen(positions[n]));
        // 1000 lies beyond the from values tried below, so in the first position no source is
        // expected to give mate.
        const int mate_slot = n == 1 ? hand_slot_of(sente, kind_pawn) : 1000;
        take_root_snapshot();
        std::uint8_t board[board_bytes], slots[board_bytes], list[piece_slots];
        std::memcpy(board, ply_board[0], board_bytes);
        std::memcpy(slots, slot_board[0], board_bytes);
        std::memcpy(list, piece_list[0], piece_slots);
        // 1 and 0x7F are neither side's value; they too must give a code in range, and the same
        // one from both functions.
        for (int side : {sente, gote, 1, 0x7F})
            for (int from = -3; from <= 260; ++from)
                for (int to = -3; to <= 300; ++to) {
                    const int code = check_move(from, to, side);
                    // 0 is a legal move and the reasons run from 2 to 15; 1 is not a valid answer.
                    ASSERT_TRUE(code == 0 || (code >= 2 && code <= 15)) << from << "-" << to;
                    ASSERT_EQ(snap_check_move(from, to, side), code) << from << "-" << to;
                }
        EXPECT_EQ(std::memcmp(board, ply_board[0], board_bytes), 0);
        EXPECT_EQ(std::memcmp(list, piece_list[0], piece_slots), 0);
        // slot_board is compared only where a piece stands, so its entries for empty squares may
        // change without failing the test.
        for (int i = 11; i < hand_end[0]; ++i)
            if (board[i]) {
                EXPECT_EQ(slots[i], slot_board[0][i]);
            }
        for (int from = -3; from <= 300; ++from) {
            EXPECT_EQ(is_pawn_drop_mate(from, 12), from == mate_slot ? 1 : 0) << from;
            // The results are dropped on purpose: these two calls only exercise from values
            // outside the board and hand.
            promotion_status_at(from, 55);
            promotion_status_side(from, 55, sente);
        }
    }
}

// The last argument is the move to check, and those after --moves are played first. An illegal
// move still exits with 0, as the code on standard output is the answer. Status 1 is kept for
// arguments the driver refuses, such as the cut-off move "+77" or --teai 12. The from:to form
// passes plain numbers, which lets 200 and 300 reach the check.
TEST(CheckDriver, PrintsTheReasonCode) {
    struct {
        std::vector<std::string> args;
        std::string out;
    } runs[] = {
        {{"check", "+7776FU"}, "0\n"},
        {{"check", "+7775FU"}, "11\n"},
        {{"check", "--moves", "+7776FU,-3334FU", "+8822UM"}, "0\n"},
        {{"check", "--moves", "+7776FU,-3334FU", "+8822KA"}, "0\n"},
        {{"check", "--moves", "+7776FU,-3334FU,+8822UM,-3122GI", "+0055KA"}, "0\n"},
        {{"check", "--moves", "+7776FU,-3334FU,+8822UM,-3122GI", "+0055HI"}, "3\n"},
        {{"check", "+200:55"}, "15\n"},
        {{"check", "+77:300"}, "14\n"},
        {{"check", "--teai", "2", "-2232KA"}, "4\n"},
        {{"check", "--teai", "2", "-3334FU"}, "0\n"},
    };
    for (const auto& run : runs) {
        const CliResult r = run_cli(run.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, run.out) << run.args.back();
    }
    EXPECT_EQ(run_cli({"check", "+77"}).status, 1);
    EXPECT_EQ(run_cli({"check", "--teai", "12", "+7776FU"}).status, 1);
}

}  // namespace
}  // namespace quendo::test
