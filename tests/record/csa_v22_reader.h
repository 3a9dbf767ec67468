// A small CSA reader of the tests' own, written from the format's published rules (version
// 2.2), not from the program's reader: what it accepts is what another program can read.
// Lines may hold several statements separated by ','; a line that begins with "'" is a
// comment. Everything it does not know is an error naming the line.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quendo::test {

// What read_csa_v22 found. Check error before using the rest: after a failure the other fields
// hold whatever was read up to the end of the failing line, and a badly formed move, time or
// result is stored as well.
struct CsaV22Record {
    std::string version;
    std::string sente_name, gote_name;
    std::map<std::string, std::string> info;  // "$KEY" → value
    bool even_start = false;                  // "PI"
    // Counts row statements without noting which rank each one names.
    int board_rows = 0;                       // "P1".."P9" lines read
    // Stays 0 until a lone "+" or "-" is read, which is how a move that comes too early is
    // noticed.
    char side_to_move = 0;                    // '+' or '-'
    std::vector<std::string> moves;           // "+7776FU"
    // The index does not match that of moves: for "+2726FU", "-3334FU,T5" the list is {5}, and
    // that 5 belongs to the second move.
    std::vector<int> times;                   // "T" seconds, one per move that has one
    std::vector<std::string> specials;        // "%TORYO"
    std::string error;                        // empty when the text is valid
};

namespace csa_v22 {
// Kings and promoted pieces cannot be in hand, so the hand list lacks them; it has AL instead,
// which stands for the remaining pieces.
inline bool is_piece(std::string_view code, bool hand) {
    static const std::vector<std::string_view> kBoard = {"FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                                         "OU", "TO", "NY", "NK", "NG", "UM", "RY"};
    static const std::vector<std::string_view> kHand = {"FU", "KY", "KE", "GI",
                                                        "KI", "KA", "HI", "AL"};
    const auto& list = hand ? kHand : kBoard;
    return std::find(list.begin(), list.end(), code) != list.end();
}
// Passing '1' as low shuts out 0, which is no file or rank on the board.
inline bool digit(char c, char low = '0') {
    return c >= low && c <= '9';
}
// "+7776FU": a sign, from square (00 for a drop), to square, the piece after the move.
inline bool is_move(std::string_view st) {
    // The length is tested first so that the indexing below stays inside the text. This checks the
    // form alone: whether the piece can make the move is not looked at.
    return st.size() == 7 && (st[0] == '+' || st[0] == '-') && digit(st[1]) && digit(st[2]) &&
           digit(st[3], '1') && digit(st[4], '1') && is_piece(st.substr(5), false);
}
// "P1-KY-KE * ...": nine cells of three characters.
inline bool is_row(std::string_view st) {
    // The caller has already matched the 'P'. Two characters plus nine cells of three make 29, so
    // trailing blanks cut from a row make it invalid.
    if (st.size() != 2 + 27 || !digit(st[1], '1')) return false;
    for (std::size_t c = 2; c < st.size(); c += 3) {
        const std::string_view cell = st.substr(c, 3);
        if (cell == " * ") continue;
        if ((cell[0] != '+' && cell[0] != '-') || !is_piece(cell.substr(1), false)) return false;
    }
    return true;
}
// Groups of a square (00 for the hand) and a piece after "P+", "P-" or "PI".
inline bool are_groups(std::string_view rest, bool hand) {
    // A group is four characters, so "82HI11KY" is two of them. Nothing after "PI" is the plain
    // even start, while "P+" or "P-" with nothing after it is refused.
    if (rest.size() % 4 != 0 || (hand && rest.empty())) return false;
    for (std::size_t g = 0; g < rest.size(); g += 4)
        if (!digit(rest[g]) || !digit(rest[g + 1]) || !is_piece(rest.substr(g + 2, 2), hand))
            return false;
    return true;
}
// Digits and the given punctuation at the places of a pattern such as "9999/99/99".
inline bool fits(std::string_view value, std::string_view pattern) {
    // A 9 in the pattern takes any digit and other characters must match exactly. Values are not
    // checked for range: "2026/99/99" fits "9999/99/99", but "2026/1/2" fails on its length.
    if (value.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < value.size(); ++i)
        if (pattern[i] == '9' ? !digit(value[i]) : value[i] != pattern[i]) return false;
    return true;
}
inline bool is_date(std::string_view v) {
    return fits(v, "9999/99/99") || fits(v, "9999/99/99 99:99:99");
}
inline bool is_time_limit(std::string_view v) {
    return fits(v, "99:99+99");
}
}  // namespace csa_v22

inline CsaV22Record read_csa_v22(const std::string& text) {
    static const std::vector<std::string> kSpecials = {
        "%TORYO",           "%CHUDAN",          "%SENNICHITE", "%TIME_UP", "%ILLEGAL_MOVE",
        "%+ILLEGAL_ACTION", "%-ILLEGAL_ACTION", "%JISHOGI",    "%KACHI",   "%HIKIWAKE",
        "%MATTA",           "%TSUMI",           "%FUZUMI",     "%ERROR"};
    using Check = bool (*)(std::string_view);
    // A null check means that the value is free text; the other keys name the function that tests
    // its form.
    static const std::map<std::string, Check> kInfo = {{"$EVENT", nullptr},
                                                       {"$SITE", nullptr},
                                                       {"$START_TIME", csa_v22::is_date},
                                                       {"$END_TIME", csa_v22::is_date},
                                                       {"$TIME_LIMIT", csa_v22::is_time_limit},
                                                       {"$OPENING", nullptr}};

    CsaV22Record r;
    int number = 0;
    std::size_t start = 0;
    // Keeps the first error only, since later ones on the same line may just follow from it. It
    // does not leave the loop by itself, so code after a call still runs.
    const auto fail = [&](const std::string& why, const std::string& statement) {
        if (r.error.empty())
            r.error = "line " + std::to_string(number) + ": " + why + " \"" + statement + "\"";
    };
    while (start < text.size() && r.error.empty()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its line end; start then moves past the end of the text and the
        // loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the number in an error is the
        // real line of the text.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '\'') continue;
        // Names and header values are text to the end of the line; other lines may be split.
        std::vector<std::string> statements;
        if (line[0] == 'N' || line[0] == '$') {
            statements.push_back(line);
        } else {
            std::size_t s = 0;
            // The "<=" lets a trailing comma show: for "+2726FU," s becomes 8, equal to the size,
            // and one more, empty statement is added and refused below. Without the comma s is 8
            // against a size of 7 and the loop ends.
            while (s <= line.size()) {
                std::size_t comma = line.find(',', s);
                if (comma == std::string::npos) comma = line.size();
                statements.push_back(line.substr(s, comma - s));
                s = comma + 1;
            }
        }
        for (const std::string& st : statements) {
            // The order of these branches matters. The empty case goes first because the others
            // look at st[0]; "PI", "P+" and "P-" must come before the general 'P' row, and a lone
            // sign before the moves.
            if (st.empty()) {
                fail("empty statement", st);
            } else if (st[0] == 'V') {
                if (number != 1 || !r.version.empty()) fail("version not on the first line", st);
                r.version = st.substr(1);
            } else if (st.rfind("N+", 0) == 0) {
                r.sente_name = st.substr(2);
            } else if (st.rfind("N-", 0) == 0) {
                r.gote_name = st.substr(2);
            } else if (st[0] == '$') {
                const std::size_t colon = st.find(':');
                // Without a colon substr takes the whole statement, so the lookup is still valid
                // and the next test refuses it.
                const auto known = kInfo.find(st.substr(0, colon));
                if (colon == std::string::npos || known == kInfo.end()) {
                    fail("unknown header", st);
                    // known may be the end iterator here and must not be dereferenced below.
                    continue;
                }
                const std::string value = st.substr(colon + 1);
                if (known->second && !known->second(value))
                    fail("header value not in its form", st);
                r.info[known->first] = value;
            } else if (st.rfind("PI", 0) == 0) {
                if (!csa_v22::are_groups(std::string_view(st).substr(2), false)) fail("bad PI", st);
                r.even_start = true;
            } else if (st.size() >= 2 && st[0] == 'P' && (st[1] == '+' || st[1] == '-')) {
                if (!csa_v22::are_groups(std::string_view(st).substr(2), true))
                    fail("bad hand", st);
            } else if (st[0] == 'P') {
                if (!csa_v22::is_row(st)) fail("bad board row", st);
                ++r.board_rows;
            } else if (st == "+" || st == "-") {
                r.side_to_move = st[0];
            } else if (st[0] == '+' || st[0] == '-') {
                if (!r.side_to_move) fail("move before the side to move", st);
                if (!csa_v22::is_move(st)) fail("bad move", st);
                r.moves.push_back(st);
            } else if (st[0] == 'T') {
                // The cast is needed because isdigit is undefined for negative values, which a
                // plain char can have for bytes of Japanese text.
                if (st.size() < 2 || !std::all_of(st.begin() + 1, st.end(), [](char c) {
                        return std::isdigit(static_cast<unsigned char>(c)) != 0;
                    }))
                    fail("bad time", st);
                r.times.push_back(std::atoi(st.c_str() + 1));
            } else if (st[0] == '%') {
                if (std::find(kSpecials.begin(), kSpecials.end(), st) == kSpecials.end())
                    fail("unknown special move", st);
                r.specials.push_back(st);
            } else {
                fail("unknown statement", st);
            }
        }
    }
    if (r.error.empty() && r.version.empty()) r.error = "no version line";
    // These two checks wait for the whole text and give way to an earlier error. A start is either
    // PI or exactly nine board rows, so eight rows without PI fail.
    if (r.error.empty() && !r.even_start && r.board_rows != 9) r.error = "no start position";
    return r;
}

}  // namespace quendo::test
