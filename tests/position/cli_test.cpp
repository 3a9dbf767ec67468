// quendo-cli key and zobrist.
#include <cstdio>

#include "position_fixture.h"
#include "support/paths.h"

namespace quendo::test {
namespace {

// Formats the global key the way the tool prints it, so compute_hash or push must have brought it
// up to date first. The text takes 18 characters and its terminator, well within the buffer.
std::string key_text() {
    char text[32];
    std::snprintf(text, sizeof text, "%08X %08X\n", zobrist_key.stored, zobrist_key.index);
    return text;
}

TEST_F(PositionTest, CliKeyMatchesTheKeyOfThePosition) {
    const CliResult start = run_cli({"key"});
    EXPECT_EQ(start.status, 0) << start.err;
    compute_hash();
    EXPECT_EQ(start.out, key_text());

    // A capture with promotion, a recapture and a drop.
    const CliResult played = run_cli({"key", "--moves", "+7776FU,-3334FU,+8822UM,-3122GI,+0055KA"});
    EXPECT_EQ(played.status, 0) << played.err;
    // The same five moves as in the text. A promotion is written there as the piece after the
    // move, UM, and here as a flag on the target; a drop comes from 00 there and from a real hand
    // slot here. Each push carries the key along, so it is not recomputed.
    push(77, 76);
    push(33, 34);
    push(88, 22 | promote_flag);
    push(31, 22);
    push(find_hand_slot(sente, kind_bishop), 55);
    EXPECT_EQ(played.out, key_text());

    const CliResult handicap = run_cli({"key", "--teai", "2", "--moves", "-3334FU"});
    EXPECT_EQ(handicap.status, 0) << handicap.err;
    setup_handicap(2, 0);
    // The pushes left cur_ply at 5, while the handicap was set up on ply 0, so this must come
    // before the key is computed.
    cur_ply = 0;
    compute_hash();
    push(33, 34);
    EXPECT_EQ(handicap.out, key_text());
}

TEST_F(PositionTest, CliRefusesBadInput) {
    struct bad {
        std::vector<std::string> args;
    };
    // The last three rows each put one argument of the valid call 0 1 11 out of range: side 2,
    // code 16 and square 100.
    const bad cases[] = {
        {{"key", "--moves", "+7775FU"}},  // the pawn cannot go there
        {{"key", "--moves", "-3334FU"}},  // not gote's turn
        {{"key", "--moves", "+0055KA"}},  // nothing in hand
        {{"key", "--moves", "+7776XX"}},  // no such piece
        {{"key", "--moves", "+7776TO"}},  // a pawn on its own rank cannot promote
        {{"key", "--teai", "10"}},        // no standard position
        {{"zobrist", "2", "1", "11"}},   {{"zobrist", "0", "16", "11"}},
        {{"zobrist", "0", "1", "100"}},
    };
    for (const bad& b : cases) {
        const CliResult r = run_cli(b.args);
        EXPECT_EQ(r.status, 1) << b.args.back();
        // Refused input must leave the output empty, so that a caller cannot take part of an
        // answer for a key.
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("quendo-cli:"), std::string::npos);
    }
}

TEST_F(PositionTest, CliZobristPrintsATableEntry) {
    const CliResult first = run_cli({"zobrist", "0", "1", "11"});
    EXPECT_EQ(first.status, 0);
    // Literal values pin the table itself. The key test compares two computed keys and could miss
    // a change that affects both alike.
    EXPECT_EQ(first.out, "CF531E6C 009A3BBE\n");
    const CliResult king = run_cli({"zobrist", "1", "8", "59"});
    EXPECT_EQ(king.out, "8494027E 7544F402\n");
    const CliResult help = run_cli({"--help"});
    EXPECT_NE(help.out.find("key [--teai N | --file FILE] [--moves M1,M2,...]"), std::string::npos);
    EXPECT_NE(help.out.find("zobrist SIDE CODE SQUARE"), std::string::npos);
}

}  // namespace
}  // namespace quendo::test
