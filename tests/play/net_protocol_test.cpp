// The TCP/IP wire format without sockets: framing of the byte stream, the handshake lines,
// move and result texts both ways, and moves read on the root snapshot.
#include <gtest/gtest.h>

#include "play/net/net_protocol.h"
#include "position/board_edit.h"
#include "position/root_snapshot.h"
#include "record/record_fixture.h"

namespace quendo::test {
namespace {

class NetProtocol : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        reset_record_world();
    }
    // A position with the kings on 51 and 59 and the given sente pieces, sente to move.
    static void position_with(std::initializer_list<std::pair<int, int>> pieces) {
        edit_clear_board();
        ply_board[0][51] = kind_king;
        ply_board[0][59] = sente | kind_king;
        for (auto [square, code] : pieces) ply_board[0][square] = static_cast<std::uint8_t>(code);
        hand_end[0] = first_hand_slot;
        ASSERT_GE(commit_edited_position(sente), 0);
        teban = sente;
    }
    // The move read from a message for the side to move, as the link reads it: 0 or -2.
    static int read(const std::string& text, move_pair& move) {
        take_root_snapshot();
        const net_message m = parse_net_message(text);
        if (m.kind != net_message_kind::move) return -2;
        return resolve_csa_move(m.move, teban, teban, move);
    }
};

TEST_F(NetProtocol, FramesAreCutAtEachNulWhateverTheReads) {
    NetFrameBuffer frames;
    // Two messages in one read, and one message over two reads.
    ASSERT_TRUE(frames.feed(std::string("+7776FU\n\0-33", 12)));
    ASSERT_TRUE(frames.feed(std::string("34FU\n\0", 6)));
    EXPECT_EQ(frames.take_message(), "+7776FU\n");
    EXPECT_EQ(frames.take_message(), "-3334FU\n");
    EXPECT_FALSE(frames.has_message());

    // 511 bytes and the NUL is the longest message; one byte more breaks the stream, and a
    // megabyte without a NUL is refused without growing.
    ASSERT_TRUE(frames.feed(std::string(511, 'a') + '\0'));
    EXPECT_EQ(frames.take_message().size(), 511u);
    EXPECT_FALSE(frames.feed(std::string(512, 'a')));
    EXPECT_TRUE(frames.broken());
    frames.clear();
    EXPECT_FALSE(frames.feed(std::string(1 << 20, 'x')));
    EXPECT_FALSE(frames.has_message());
}

TEST_F(NetProtocol, HandshakeLines) {
    EXPECT_EQ(net_protocol_line, "$PROTOCOL:BRISEL,V1\n");
    EXPECT_EQ(net_teai_line(2), "$TEAI:2\n");
    EXPECT_EQ(net_parse_teai("$TEAI:1\n"), 1);
    EXPECT_EQ(net_parse_teai("OK\n"), -1);
    EXPECT_EQ(net_parse_teai("$TEAI:x"), -1);
    // Codes outside 0..10 come through as codes that match nothing and name "その他".
    EXPECT_EQ(peer_handicap_name(net_parse_teai("$TEAI:99999999999999")), "その他");
    EXPECT_EQ(peer_handicap_name(net_parse_teai("$TEAI:-3")), "その他");
    EXPECT_EQ(peer_handicap_name(-1), "平手");
    EXPECT_EQ(peer_handicap_name(1), "香落ち");

    EXPECT_EQ(net_name_message("人", "box"), "$NAME:人@box");
    EXPECT_EQ(net_host_name_text("box", true), "box");
    EXPECT_EQ(net_host_name_text("", false), "Unknown");
    EXPECT_EQ(net_host_name_text("-x", true), "");
    EXPECT_EQ(net_host_name_text(std::string(600, 'h'), true).size(), 500u);

    EXPECT_EQ(net_peer_display_name("$NAME:太郎@box"), "Net:太郎@box");
    EXPECT_EQ(net_peer_display_name("$NAME:   "), "");
    EXPECT_EQ(net_peer_display_name("NAME:x"), "");
    // The name is cut to 75 bytes on a character boundary: 37 kanji (74 bytes), not a half.
    std::string kanji;
    for (int i = 0; i < 40; ++i) kanji += "漢";
    const std::string long_name = net_peer_display_name("$NAME:" + kanji);
    EXPECT_EQ(codec::cp932_width(long_name), 4u + 74u);
    EXPECT_EQ(codec::to_cp932(long_name).size(), 78u);
}

TEST_F(NetProtocol, MoveAndResultTexts) {
    EXPECT_EQ(csa_move_text(77, 76, kind_pawn, gote), "+7776FU");
    EXPECT_EQ(csa_move_text(33, 34, kind_pawn, sente), "-3334FU");
    EXPECT_EQ(csa_move_text(88, 22 | promote_flag, kind_bishop, gote), "+8822UM");
    EXPECT_EQ(csa_move_text(0x96, 55, kind_bishop, gote), "+0055KA");
    const std::pair<int, const char*> results[] = {
        {0, "%TORYO"},  {1, "%CHUDAN"},   {2, "%MATTA"},  {3, "%CHUDAN"},
        {4, "%CHUDAN"}, {5, "%JISHOGI"},  {6, "%CHUDAN"}, {7, "%CHUDAN"},
        {8, "%CHUDAN"}, {9, "%KIREMAKE"}, {10, "%CHUDAN"}};
    for (auto [code, text] : results) {
        EXPECT_EQ(net_move_message(0, code, 0, sente), text) << code;
    }
}

TEST_F(NetProtocol, ReceivedMessagesByKind) {
    struct Case {
        const char* text;
        net_message_kind kind;
        int code;
    };
    const Case cases[] = {
        {"%TORYO\n", net_message_kind::result, 0},    {"%MATTA\n", net_message_kind::result, 2},
        {"%JISHOGI\n", net_message_kind::result, 5},  {"%HIKIWAKE\n", net_message_kind::result, 5},
        {"%KIREMAKE\n", net_message_kind::result, 9}, {"%CHUDAN\n", net_message_kind::result, 1},
        {"%WHATEVER", net_message_kind::result, 1},   {"BBBB", net_message_kind::result, 1},
        {"EE\n", net_message_kind::resend, 0},        {"$NAME:x", net_message_kind::skip, 0},
        {"#comment", net_message_kind::skip, 0},      {"*(Net)hello\n", net_message_kind::chat, 0},
        {"+7776FU\n", net_message_kind::move, 0},     {"garbage", net_message_kind::bad, 0},
        {"+1076FU", net_message_kind::bad, 0},        {"+7700FU", net_message_kind::bad, 0},
        {"+77A6FU", net_message_kind::bad, 0},        {"+7776XX", net_message_kind::bad, 0},
        {"+777613", net_message_kind::bad, 0},        {"", net_message_kind::bad, 0},
    };
    for (const Case& c : cases) {
        const net_message m = parse_net_message(c.text);
        EXPECT_EQ(m.kind, c.kind) << c.text;
        if (c.kind == net_message_kind::result) {
            EXPECT_EQ(m.code, c.code) << c.text;
        }
    }
    EXPECT_EQ(parse_net_message("*(Net)hello\n").text, "(Net)hello\n");
}

TEST_F(NetProtocol, MovesAreReadOnTheSnapshot) {
    move_pair m;
    EXPECT_EQ(read("+7776FU", m), 0);
    EXPECT_EQ(m.from, 77);
    EXPECT_EQ(m.to, 76);
    EXPECT_EQ(read("+7775FU", m), -2);  // a pawn does not move two squares
    EXPECT_EQ(read("+0055KA", m), -2);  // no bishop in hand

    // After the exchange of bishops sente holds one: the drop takes its hand slot.
    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(play("-3334FU"), 0);
    EXPECT_EQ(read("+8822UM", m), 0);  // letters of the promoted bishop: a promotion
    EXPECT_EQ(m.to, 22 | promote_flag);
    EXPECT_EQ(read("+8822KA", m), 0);
    EXPECT_EQ(m.to, 22);
    EXPECT_EQ(read("+8822RY", m), -2);  // a bishop cannot become a dragon
    ASSERT_EQ(play("+8822UM"), 0);
    ASSERT_EQ(play("-3122GI"), 0);
    EXPECT_EQ(read("+0055KA", m), 0);
    EXPECT_TRUE(is_hand_slot(m.from));
    EXPECT_EQ(ply_board[0][m.from], sente | kind_bishop);
    EXPECT_EQ(read("+0055HI", m), -2);

    // A horse standing on 88 moves as a horse.
    position_with({{88, sente | kind_horse}});
    EXPECT_EQ(read("+8822UM", m), 0);
    EXPECT_EQ(m.to, 22);
    EXPECT_EQ(read("+8822KA", m), -2);
}

}  // namespace
}  // namespace quendo::test
