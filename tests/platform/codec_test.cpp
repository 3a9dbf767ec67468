/*
 * Checks the conversion between CP932 bytes and UTF-8 text, and the helpers that measure, cut and
 * pad text by its CP932 byte width. One table of pairs drives both directions, so decoding,
 * encoding and width have to agree on the same row. The later tests cover private-use characters,
 * malformed bytes, unencodable characters, cuts and line ends.
 */
#include "platform/codec.h"

#include <gtest/gtest.h>

namespace quendo::codec {
namespace {

struct RoundTrip {
    const char* name;
    std::string cp932;
    std::string utf8;
};

// Real CP932 byte sequences and the text they stand for.
const RoundTrip kCases[] = {
    {"ascii", "+7776FU", "+7776FU"},
    {"kanji", "\x8a\xfb\x95\x88", "棋譜"},
    {"full-width digit and kanji numeral", "\x82\x51\x8e\x4f", "２三"},
    {"second byte 0x5C (表)", "\x95\x5c", "表"},
    {"second byte 0x5C (ソ)", "\x83\x5c", "ソ"},
    {"half-width katakana", "\xb1\xb2", "ｱｲ"},
    {"NEC special row (①)", "\x87\x40", "①"},
    {"IBM extension (纊)", "\xfa\x5c", "纊"},
    {"wave dash as Windows has it", "\x81\x60", "～"},
    {"triangles", "\x81\xa3\x81\xa2", "▲△"},
};

TEST(Codec, RoundTripsRealSequences) {
    for (const auto& c : kCases) {
        bool invalid = false, lossy = false;
        EXPECT_EQ(from_cp932(c.cp932, &invalid), c.utf8) << c.name;
        EXPECT_FALSE(invalid) << c.name;
        EXPECT_EQ(to_cp932(c.utf8, &lossy), c.cp932) << c.name;
        EXPECT_FALSE(lossy) << c.name;
        EXPECT_EQ(cp932_width(c.utf8), c.cp932.size()) << c.name;
    }
}

TEST(Codec, PrivateUseRangeMapsToPrivateUseCharacters) {
    // F040..F9FC are the user-defined characters; the gaiji fonts live there.
    for (const char* bytes : {"\xf0\x40", "\xf0\xbe", "\xf0\xa7", "\xf9\xfc"}) {
        bool invalid = false;
        std::string u = from_cp932(bytes, &invalid);
        EXPECT_FALSE(invalid);
        ASSERT_EQ(u.size(), 3u);
        // Joins the three UTF-8 bytes into a code point: EE 80 80 gives 0xE000. The masks also
        // drop the sign bits that a signed char brings in.
        unsigned cp = ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
        EXPECT_GE(cp, 0xE000u);
        EXPECT_LE(cp, 0xF8FFu);
        EXPECT_EQ(to_cp932(u), std::string(bytes));
        EXPECT_EQ(cp932_width(u), 2u);
    }
}

TEST(Codec, InvalidBytesBecomeReplacementAndAreReported) {
    bool invalid = false;
    // A lone lead byte before a line end keeps the line end.
    EXPECT_EQ(from_cp932("a\x82\n", &invalid), "a\xEF\xBF\xBD\n");
    EXPECT_TRUE(invalid);
    // Cleared by hand so that a flag left set by the previous call cannot satisfy the next check.
    invalid = false;
    EXPECT_EQ(from_cp932("\x80", &invalid), "\xEF\xBF\xBD");
    EXPECT_TRUE(invalid);
    invalid = false;
    EXPECT_EQ(from_cp932("\x82", &invalid), "\xEF\xBF\xBD");  // truncated at the end
    EXPECT_TRUE(invalid);
}

TEST(Codec, UnencodableCharacterIsMarkedLossy) {
    bool lossy = false;
    EXPECT_EQ(to_cp932("a😀b", &lossy), "a?b");
    EXPECT_TRUE(lossy);
}

TEST(Codec, TruncateCutsOnCharacterBoundaries) {
    struct {
        const char* text;
        std::size_t limit;
        const char* expect;
    } cases[] = {
        {"棋譜ab", 0, ""},     {"棋譜ab", 1, ""},      {"棋譜ab", 3, "棋"},
        {"棋譜ab", 4, "棋譜"}, {"棋譜ab", 5, "棋譜a"}, {"棋譜ab", 99, "棋譜ab"},
        {"ｱ棋", 2, "ｱ"},       {"ｱ棋", 3, "ｱ棋"},
    };
    // Limits count CP932 bytes: at 3, 棋 takes two and 譜 would end at four, so only 棋 stays. The
    // half-width ｱ takes one, so 棋 still fits after it at 3.
    for (const auto& c : cases) EXPECT_EQ(cp932_truncate(c.text, c.limit), c.expect) << c.limit;
}

TEST(Codec, PadAndLineEnds) {
    EXPECT_EQ(cp932_pad_right("棋譜", 6), "棋譜  ");
    // A text already wider than the field, four bytes against three, comes back uncut.
    EXPECT_EQ(cp932_pad_right("棋譜", 3), "棋譜");
    // The CRLF already there must not gain a second CR.
    EXPECT_EQ(lf_to_crlf("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(crlf_to_lf("a\r\nb\nc\r"), "a\nb\nc\r");
}

}  // namespace
}  // namespace quendo::codec
