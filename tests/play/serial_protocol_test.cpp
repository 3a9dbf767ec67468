// The serial link's line formats without a port: the check-character lines of protocols 0
// and 1, protocol 2's CSA lines, received lines read on the root snapshot and the byte-wise
// line reader.
#include <gtest/gtest.h>

#include "play/serial/serial_protocol.h"
#include "position/root_snapshot.h"
#include "record/record_fixture.h"

namespace quendo::test {
namespace {

class SerialProtocol : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        reset_record_world();
    }
    static serial_line check_line(const std::string& text, int protocol = 0) {
        take_root_snapshot();
        return read_check_line(text, protocol, teban);
    }
    static serial_line csa_line(const std::string& text) {
        take_root_snapshot();
        return read_csa_line(text, teban);
    }
};

TEST_F(SerialProtocol, CheckCharacterLinesAreByteExact) {
    EXPECT_EQ(serial_line_for(0, 77, 76, kind_pawn, gote), "7677 [\r\n");
    EXPECT_EQ(serial_line_for(0, 0, 0, 0, gote), "MAKE ^\r\n");
    EXPECT_EQ(serial_line_for(0, 0x91, 55, kind_pawn, gote), "55HU G\r\n");
    EXPECT_EQ(serial_line_for(1, 28, 23 | promote_flag, kind_rook, gote),
              serial_check_line("2328N"));
    for (int code : {1, 5, 9, 10}) EXPECT_EQ(serial_check_text(0, code, 0), "BBBBBBBBBB");
    // The check character stays between ' ' and '_' whatever the text.
    for (const char* text : {"", "~~~~~~~~~~~~", "BBBBBBBBBB "}) {
        const char c = serial_check_char(text);
        EXPECT_GE(c, ' ');
        EXPECT_LE(c, '_');
    }
}

TEST_F(SerialProtocol, CsaLinesAndTheirResults) {
    EXPECT_EQ(serial_line_for(2, 77, 76, kind_pawn, gote), "+7776FU\n");
    // Where the TCP/IP link sends %JISHOGI and %KIREMAKE, the serial line sends these.
    EXPECT_EQ(serial_line_for(2, 0, 5, 0, gote), "%HIKIWAKE\n");
    EXPECT_EQ(serial_line_for(2, 0, 9, 0, gote), "%CHUDAN\n");
    EXPECT_EQ(serial_line_for(2, 0, 10, 0, gote), "%KACHI\n");
    EXPECT_EQ(serial_line_for(2, 0, 0, 0, gote), "%TORYO\n");

    serial_line r = csa_line("%KACHI");
    EXPECT_EQ(r.kind, serial_line_kind::result);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.won);
    EXPECT_EQ(csa_line("%JISHOGI").code, 5);
    EXPECT_EQ(csa_line("%HIKIWAKE").code, 5);
    EXPECT_EQ(csa_line("%MATTA").code, 2);
    EXPECT_EQ(csa_line("%XYZ").code, 1);
    EXPECT_EQ(csa_line("EE").kind, serial_line_kind::resend);
    r = csa_line("+7776FU");
    ASSERT_EQ(r.kind, serial_line_kind::move);
    EXPECT_EQ(r.move.from, 77);
    // Letters that contradict the piece on the square are refused, as on the TCP/IP link.
    EXPECT_EQ(csa_line("+7776KA").kind, serial_line_kind::bad);
    EXPECT_EQ(csa_line("+7776TO").kind, serial_line_kind::bad);
    EXPECT_EQ(csa_line("*chat").kind, serial_line_kind::bad);
}

TEST_F(SerialProtocol, CheckLinesAreReadAndRangeChecked) {
    serial_line r = check_line("7677 [\r");
    ASSERT_EQ(r.kind, serial_line_kind::move);
    EXPECT_EQ(r.move.from, 77);
    EXPECT_EQ(r.move.to, 76);
    EXPECT_EQ(check_line("MAKE ^").code, 0);
    EXPECT_EQ(check_line("BREAK").code, 1);
    EXPECT_EQ(check_line("BBBBBBBBBB 1").code, 1);
    EXPECT_EQ(check_line("EE").kind, serial_line_kind::resend);
    // From must hold a piece of the side to move; the squares must be on the board.
    EXPECT_EQ(check_line("3433").kind, serial_line_kind::bad);
    EXPECT_EQ(check_line("7670").kind, serial_line_kind::bad);
    EXPECT_EQ(check_line("A677").kind, serial_line_kind::bad);
    EXPECT_EQ(check_line("7A77").kind, serial_line_kind::bad);
    EXPECT_EQ(check_line("55KA").kind, serial_line_kind::bad);  // no bishop in hand
    // Protocol 1 reads the to square 22 higher: 98 is 76, and 30 would be square 8.
    r = check_line("9877", 1);
    ASSERT_EQ(r.kind, serial_line_kind::move);
    EXPECT_EQ(r.move.to, 76);
    EXPECT_EQ(check_line("3077", 1).kind, serial_line_kind::bad);
    EXPECT_EQ(check_line("0077", 1).kind, serial_line_kind::bad);

    // With a bishop and a pawn in hand (after the exchange of bishops and of pawns on the
    // third file and the seventh).
    for (const char* m : {"+7776FU", "-3334FU", "+8822UM", "-3122GI", "+7675FU", "-3435FU",
                          "+7574FU", "-3536FU", "+7473FU", "-3637FU"})
        ASSERT_EQ(play(m), 0) << m;
    r = check_line("55ka");
    ASSERT_EQ(r.kind, serial_line_kind::move);
    EXPECT_EQ(ply_board[0][r.move.from], sente | kind_bishop);
    const serial_line hu = check_line("35HU"), fu = check_line("35fu");
    ASSERT_EQ(hu.kind, serial_line_kind::move);
    ASSERT_EQ(fu.kind, serial_line_kind::move);
    EXPECT_EQ(hu.move.from, fu.move.from);
    EXPECT_EQ(ply_board[0][hu.move.from], sente | kind_pawn);
    EXPECT_EQ(check_line("35XX").kind, serial_line_kind::bad);
}

TEST_F(SerialProtocol, LineReaderEndsLinesAndRefusesBrokenOnes) {
    SerialLineReader reader;
    std::string line = "7677 [\r\n";
    SerialLineReader::state s = SerialLineReader::state::more;
    for (char c : line) s = reader.push(static_cast<unsigned char>(c), false);
    EXPECT_EQ(s, SerialLineReader::state::line);
    EXPECT_EQ(reader.take_line(), line);
    // Protocol 2 also ends a line at CR.
    for (char c : std::string("%TORYO\r")) s = reader.push(static_cast<unsigned char>(c), true);
    EXPECT_EQ(s, SerialLineReader::state::line);
    EXPECT_EQ(serial_line_text(reader.take_line()), "%TORYO");

    int pushed = 0;
    s = SerialLineReader::state::more;
    while (s == SerialLineReader::state::more && pushed < 60) s = reader.push('7', false), ++pushed;
    EXPECT_EQ(s, SerialLineReader::state::too_long);
    EXPECT_EQ(pushed, 50);
    reader.push('7', false);
    EXPECT_EQ(reader.push(0x82, false), SerialLineReader::state::bad_byte);
}

}  // namespace
}  // namespace quendo::test
