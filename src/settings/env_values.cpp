/*
 * Turns the text of settings lines into keys, numbers, strings and fonts, and corrects mate memory
 * sizes and folder paths. The scanners share small helpers that move an index through the line.
 * Decimal numbers go through scan_decimal_at, which leaves the index behind the digits so that the
 * next scan goes on from there. Text that does not fit gives a false result, an empty list, a 0 or
 * an untouched field.
 */
#include "settings/env_values.h"

#include <climits>

namespace quendo::settings {

namespace {

// The blanks of the C library's scanner: space, tab, line feed, vertical tab, form feed, CR.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::size_t skip_blanks(std::string_view s, std::size_t i) {
    while (i < s.size() && is_blank(s[i])) ++i;
    return i;
}

std::size_t word_end(std::string_view s, std::size_t i) {
    while (i < s.size() && !is_blank(s[i])) ++i;
    return i;
}

// Bytes of the UTF-8 character that starts at s[i] (1 for a stray byte).
std::size_t char_length(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A character cut off by the end of the text counts just the bytes left, so the index after it
    // never passes the end.
    return i + n <= s.size() ? n : s.size() - i;
}

// Scans "%d" at s[i]: blanks, an optional sign and at least one digit. Saturates.
bool scan_decimal_at(std::string_view s, std::size_t& i, long long& value) {
    std::size_t p = skip_blanks(s, i);
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    if (p >= s.size() || !is_digit(s[p])) return false;
    long long v = 0;
    for (; p < s.size() && is_digit(s[p]); ++p) {
        // Past this limit further digits are dropped but still consumed, so i ends behind the
        // whole number and neither v nor its negation can overflow.
        if (v < LLONG_MAX / 100) v = v * 10 + (s[p] - '0');
    }
    value = negative ? -v : v;
    i = p;
    return true;
}

}  // namespace

// The key runs to the next blank, so the colon must stand apart from it: "key : 12 34" gives "key"
// and "12", while "key: 12" gives the key "key:" and no value.
LineTokens split_setting_line(std::string_view line) {
    LineTokens t;
    std::size_t i = skip_blanks(line, 0);
    if (i >= line.size()) return t;
    std::size_t e = word_end(line, i);
    t.key = line.substr(i, e - i);
    t.has_key = true;
    i = skip_blanks(line, e);
    if (i >= line.size() || line[i] != ':') return t;
    i = skip_blanks(line, i + 1);
    if (i >= line.size()) return t;
    e = word_end(line, i);
    t.value = line.substr(i, e - i);
    t.has_value = true;
    return t;
}

long long leading_decimal(std::string_view token) {
    std::size_t i = 0;
    long long v = 0;
    return scan_decimal_at(token, i, v) ? v : 0;
}

bool scan_hexadecimal(std::string_view token, long long& value) {
    std::size_t p = skip_blanks(token, 0);
    bool negative = false;
    if (p < token.size() && (token[p] == '+' || token[p] == '-')) negative = token[p++] == '-';
    if (p + 1 < token.size() && token[p] == '0' && (token[p + 1] == 'x' || token[p + 1] == 'X') &&
        p + 2 < token.size() && hex_digit(token[p + 2]) >= 0)
        p += 2;
    if (p >= token.size() || hex_digit(token[p]) < 0) return false;
    unsigned long long v = 0;
    for (; p < token.size() && hex_digit(token[p]) >= 0; ++p) {
        v = v * 16 + static_cast<unsigned>(hex_digit(token[p]));
        // Capping after each digit keeps the next product within 64 bits, however long the token
        // is.
        if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    }
    // The 32 bits are read as a signed number: FFFFFFFF gives -1 and 80000000 gives -2147483648.
    std::uint32_t bits = static_cast<std::uint32_t>(v);
    if (negative) bits = 0u - bits;
    value = static_cast<std::int32_t>(bits);
    return true;
}

// Stops at the first text that is no number: "key : 10 -5 x 7" gives 10 and -5. The caller learns
// from the size how many were there.
std::vector<long long> scan_line_numbers(std::string_view line, std::size_t max_count) {
    std::vector<long long> out;
    std::size_t i = skip_blanks(line, 0);
    if (i >= line.size()) return out;
    i = skip_blanks(line, word_end(line, i));
    if (i >= line.size() || line[i] != ':') return out;
    ++i;
    long long v = 0;
    while (out.size() < max_count && scan_decimal_at(line, i, v)) out.push_back(v);
    return out;
}

bool parse_env_string(std::string_view line, std::string& destination) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    std::size_t first = colon + 1;
    if (first >= line.size()) {
        destination.clear();
        return true;
    }
    // The writer puts one blank after the colon; the value starts after that character.
    std::size_t start = first + char_length(line, first);
    // Only a quote directly after the one skipped character opens a quoted value. With two blanks
    // after the colon, the value starts at the second blank and keeps its quotes.
    if (start < line.size() && line[start] == '"') {
        std::size_t close = line.find('"', start + 1);
        if (close == std::string_view::npos) close = line.size();
        destination.assign(line.substr(start + 1, close - start - 1));
    } else {
        destination.assign(start < line.size() ? line.substr(start) : std::string_view{});
    }
    return true;
}

// Parts the line does not reach keep their values, so the caller fills font beforehand: a quoted
// face followed by "-12 400" sets face, height and weight and leaves italic alone.
void parse_env_font(std::string_view line, font_setting& font) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::size_t i = skip_blanks(line, colon + 1);
    if (i < line.size() && line[i] == '"') {
        std::size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) {
            font.face.assign(line.substr(i + 1));
            return;
        }
        font.face.assign(line.substr(i + 1, close - i - 1));
        i = close + 1;
    } else {
        if (i >= line.size()) return;
        std::size_t e = word_end(line, i);
        font.face.assign(line.substr(i, e - i));
        i = e;
    }
    int* parts[] = {&font.height, &font.weight, &font.italic};
    long long v = 0;
    for (int* part : parts) {
        if (!scan_decimal_at(line, i, v)) break;
        *part = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    }
}

// Returns 1 when the size had to change. Sizes within the limits are cut down to a power of two:
// in 0x30000 the highest set bit is bit 17, which gives 0x20000.
int clamp_mate_memory(int& entries) {
    constexpr int lowest = 0x10000;
    constexpr int highest = 0x4000000;
    if (entries > highest) {
        entries = highest;
        return 1;
    }
    if (entries < lowest) {
        entries = lowest;
        return 1;
    }
    // The lower limit has already ruled out 0, for which __builtin_clz is undefined.
    unsigned v = static_cast<unsigned>(entries);
    unsigned top = 1u << (31 - __builtin_clz(v));
    if (top == v) return 0;
    entries = static_cast<int>(top);
    return 1;
}

// The current folder becomes the empty path, and "games" becomes "games/"; an empty path stays
// empty.
void normalize_folder_path(std::string& path) {
    if (path == "." || path == "./" || path == ".\\") {
        path.clear();
        return;
    }
    if (path.empty()) return;
    char last = path.back();
    if (last != ':' && last != '/') path += '/';
}

// Works byte by byte, so the text must already be UTF-8, where a backslash byte is never part of a
// longer character; in CP932 it can be a second byte.
std::string to_slash_path(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

}  // namespace quendo::settings
