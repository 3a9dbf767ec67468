/*
 * Maps piece kinds, numbers, squares, sides and result codes to notation words and back again
 * through fixed tables. The writing functions index a table or switch on a code and fall back to a
 * blank, an empty text or plain digits when the value is out of range. The reading helpers look
 * only at the head of a view, and where they report a byte length the caller uses it to step past
 * the word. The line splitters advance the caller's own view, so they are called in a loop until
 * it is empty. No mutable state is kept: word views point at string literals, line views into the
 * caller's text.
 */
#include "record/kifu_words.h"

#include <array>

#include "platform/codec.h"
#include "position/types.h"

namespace quendo {

namespace {

// The index is the kind, so the order is fixed. Entry 13, gold with the promoted bit, repeats 金
// because gold has no promoted form.
constexpr std::array<std::string_view, 16> kPieceNames = {
    "　", "歩", "香", "桂", "銀", "金", "角", "飛", "玉", "と", "杏", "圭", "全", "金", "馬", "龍"};

// Kinds 0 and 13 hold empty codes, which csa_piece_kind must pass over when it searches the table.
constexpr std::array<std::string_view, 16> kCsaCodes = {
    "", "FU", "KY", "KE", "GI", "KI", "KA", "HI", "OU", "TO", "NY", "NK", "NG", "", "UM", "RY"};

constexpr std::array<std::string_view, 10> kKanjiDigits = {"",   "一", "二", "三", "四",
                                                           "五", "六", "七", "八", "九"};

constexpr std::array<std::string_view, 10> kFullwidthDigits = {"０", "１", "２", "３", "４",
                                                               "５", "６", "７", "８", "９"};

// Longer names first, so that 成香 is not read as 成 followed by 香.
struct NamedKind {
    std::string_view name;
    int kind;
};
// The closing entry has kind 0 and an empty name. An empty prefix matches every text, so the
// search has to skip it by its kind.
constexpr std::array<NamedKind, 20> kReadNames = {
    {{"成香", 10}, {"成桂", 11}, {"成銀", 12}, {"歩", 1},  {"香", 2},  {"桂", 3}, {"銀", 4},
     {"金", 5},    {"角", 6},    {"飛", 7},    {"玉", 8},  {"王", 8},  {"と", 9}, {"杏", 10},
     {"圭", 11},   {"全", 12},   {"馬", 14},   {"龍", 15}, {"竜", 15}, {"", 0}}};

}  // namespace

std::string_view piece_name(int kind) {
    return kind >= 0 && kind < 16 ? kPieceNames[static_cast<std::size_t>(kind)] : "　";
}

std::string_view move_piece_name(int kind) {
    switch (kind) {
        case 10:
            return "成香";
        case 11:
            return "成桂";
        case 12:
            return "成銀";
        default:
            return piece_name(kind);
    }
}

std::string_view csa_piece_code(int kind) {
    return kind >= 0 && kind < 16 ? kCsaCodes[static_cast<std::size_t>(kind)] : "";
}

// Only the first two bytes are compared, so the code may be followed by further text; "FU" with a
// tail still gives 1. Fewer than two bytes give 0.
int csa_piece_kind(std::string_view code) {
    if (code.size() < 2) return 0;
    code = code.substr(0, 2);
    for (int k = 1; k < 16; ++k)
        if (!kCsaCodes[static_cast<std::size_t>(k)].empty() &&
            kCsaCodes[static_cast<std::size_t>(k)] == code)
            return k;
    return 0;
}

// Numbers from 11 to 19 are 十 plus the unit, so 18 becomes 十八, while 10 stays a bare 十. Zero,
// negative numbers and those from 20 up come out as ASCII digits.
std::string kanji_number(int n) {
    if (n >= 1 && n <= 9) return std::string(kKanjiDigits[static_cast<std::size_t>(n)]);
    if (n >= 10 && n <= 19) {
        std::string s = "十";
        if (n > 10) s += kKanjiDigits[static_cast<std::size_t>(n - 10)];
        return s;
    }
    return std::to_string(n);
}

std::string_view kanji_rank(int rank) {
    return rank >= 1 && rank <= 9 ? kKanjiDigits[static_cast<std::size_t>(rank)] : "";
}

std::string_view fullwidth_digit_text(int d) {
    return d >= 0 && d <= 9 ? kFullwidthDigits[static_cast<std::size_t>(d)] : "";
}

// The tens digit of a square is its file and the units digit its rank: 76 gives ７ and 六. A digit
// outside its table adds nothing.
std::string square_text(int square) {
    std::string s(fullwidth_digit_text(square / 10));
    s += kanji_rank(square % 10);
    return s;
}

// Returns a string by value because the marks of styles 3 and 4 are converted at run time. Those
// two styles share the sente mark and differ only in the gote one.
std::string side_mark(int mark_style, bool is_sente) {
    switch (mark_style) {
        case 1:
            return is_sente ? "▲" : "△";
        case 2:
            return is_sente ? "▲" : "▽";
        case 3:
        case 4: {
            // The gaiji marks live in the user-defined area of the code page; the codec maps
            // that area to private-use characters, so they round-trip through files.
            const char* bytes = is_sente ? "\xF0\xA7" : (mark_style == 3 ? "\xF0\xA5" : "\xF0\xA6");
            return codec::from_cp932(bytes);
        }
        default:
            return "";
    }
}

// Codes 2 and 3 have no word and give an empty text, as does any other unlisted code.
std::string_view result_word(int code) {
    switch (code) {
        case 0:
            return "投了";
        case 1:
            return "中断";
        case 4:
            return "反則勝ち";
        case 5:
            return "持将棋";
        case 6:
            return "詰み";
        case 7:
            return "千日手";
        case 8:
            return "不詰";
        case 9:
            return "切れ負け";
        case 10:
            return "入玉勝ち";
        default:
            return "";
    }
}

int piece_kind_of_name(std::string_view text, std::size_t* length) {
    for (const auto& n : kReadNames) {
        if (n.kind != 0 && starts_with(text, n.name)) {
            if (length) *length = n.name.size();
            return n.kind;
        }
    }
    if (length) *length = 0;
    return 0;
}

int kanji_numeral(std::string_view text, std::size_t* length) {
    struct Numeral {
        std::string_view text;
        int value;
    };
    // 十 is matched alone, so for 十八 the result is 10 with a length of 3, and the caller has to
    // read the 八 itself. The last three entries accept characters that look like 二 and 一.
    static constexpr std::array<Numeral, 13> kNumerals = {{{"一", 1},
                                                           {"二", 2},
                                                           {"三", 3},
                                                           {"四", 4},
                                                           {"五", 5},
                                                           {"六", 6},
                                                           {"七", 7},
                                                           {"八", 8},
                                                           {"九", 9},
                                                           {"十", 10},
                                                           {"ニ", 2},
                                                           {"ー", 1},
                                                           {"－", 1}}};
    for (const auto& n : kNumerals) {
        if (starts_with(text, n.text)) {
            if (length) *length = n.text.size();
            return n.value;
        }
    }
    if (length) *length = 0;
    return 0;
}

// No length is reported: each full-width digit takes three bytes in UTF-8, so the caller can
// advance by that.
int fullwidth_digit(std::string_view text) {
    for (int d = 0; d <= 9; ++d)
        if (starts_with(text, kFullwidthDigits[static_cast<std::size_t>(d)])) return d;
    return -1;
}

// The high bits of the first byte give the length. A continuation byte counts as 1, so a loop over
// damaged text still moves forward.
std::size_t utf8_char_length(std::string_view text) {
    if (text.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(text[0]);
    std::size_t n = 1;
    if ((c & 0xE0) == 0xC0)
        n = 2;
    else if ((c & 0xF0) == 0xE0)
        n = 3;
    else if ((c & 0xF8) == 0xF0)
        n = 4;
    // A character cut off by the end of the text is limited to the bytes that are there, so
    // callers can remove this length without overrunning.
    return n <= text.size() ? n : text.size();
}

// Both kinds of blank may be mixed in any order. The full-width space is removed as three bytes,
// its UTF-8 length.
std::string_view skip_blanks(std::string_view text) {
    for (;;) {
        if (!text.empty() && (text[0] == ' ' || text[0] == '\t'))
            text.remove_prefix(1);
        else if (starts_with(text, "　"))
            text.remove_prefix(3);
        else
            return text;
    }
}

std::string_view skip_fullwidth_spaces(std::string_view text) {
    while (starts_with(text, "　")) text.remove_prefix(3);
    return text;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    // substr shortens itself to the text, so a text shorter than the prefix compares unequal
    // instead of being read past its end.
    return text.substr(0, prefix.size()) == prefix;
}

// An empty line and the end of the text both return an empty view, so a caller must test rest, not
// the line, to know when to stop.
std::string_view next_text_line(std::string_view& rest) {
    std::size_t end = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, end);
    if (end == std::string_view::npos) {
        rest = std::string_view();
    } else {
        std::size_t after = end + 1;
        // CR LF counts as one line end: for "a\r\nb" end is 1, after moves from 2 to 3, and rest
        // becomes "b".
        if (rest[end] == '\r' && after < rest.size() && rest[after] == '\n') ++after;
        rest.remove_prefix(after);
    }
    return line;
}

// The whole line has already left rest when the cut is made, which is why the dropped tail can't
// come back as the next line. Moving the cut back past continuation bytes keeps the last character
// whole.
std::string_view next_record_line(std::string_view& rest) {
    std::string_view line = next_text_line(rest);
    if (line.size() <= max_record_line) return line;
    std::size_t cut = max_record_line;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    return line.substr(0, cut);
}

// Files run from 9 down to 1, as the board is seen from sente's side. An empty square takes three
// characters, the same as a sign with a two-letter code, so the columns line up.
void append_csa_board_rows(std::string& out, const std::uint8_t* board) {
    for (int rank = 1; rank <= 9; ++rank) {
        out += "P" + std::to_string(rank);
        for (int file = 9; file >= 1; --file) {
            const int code = board[make_square(file, rank)];
            if (!is_piece(code)) {
                out += " * ";
                continue;
            }
            out += is_sente_piece(code) ? '+' : '-';
            out += csa_piece_code(kind_of(code));
        }
        out += "\n";
    }
}

// Each square is one ASCII character, a blank or "v", followed by one full-width character, so the
// rows match the file numbers and the frame.
void append_kif_board_rows(std::string& out, const std::uint8_t* board) {
    out += "  ９ ８ ７ ６ ５ ４ ３ ２ １\n";
    out += "+---------------------------+\n";
    for (int rank = 1; rank <= 9; ++rank) {
        out += "|";
        for (int file = 9; file >= 1; --file) {
            const int code = board[make_square(file, rank)];
            if (!is_piece(code)) {
                out += " ・";
                continue;
            }
            out += is_sente_piece(code) ? " " : "v";
            out += piece_name(kind_of(code));
        }
        out += "|";
        out += kanji_rank(rank);
        out += "\n";
    }
    out += "+---------------------------+\n";
}

}  // namespace quendo
