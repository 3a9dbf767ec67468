/*
 * Converts text between UTF-8 and CP932 one character at a time, and measures, cuts and pads UTF-8
 * text by its CP932 length. Both conversions copy ASCII straight through and hand each other
 * character to iconv alone, so a bad one costs a replacement mark and the rest still converts. The
 * measuring helpers split text with utf8_length and weigh it with char_width, without calling
 * iconv. The line-end helpers work on bytes and know nothing of the encoding.
 */
#include "platform/codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace quendo::codec {

namespace {

// iconv descriptors are not thread-safe; each call opens its own pair of states.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    // A copy would close the same descriptor twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as -1; the conversions then replace every non-ASCII character but
    // still return a text.
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Converts one unit; returns false when the input is not convertible.
    bool convert(std::string_view in, std::string& out) {
        // Returns the descriptor to its initial state, so that a unit that failed before cannot
        // affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t src_left = in.size();
        char buf[16];
        char* dst = buf;
        std::size_t dst_left = sizeof buf;
        std::size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
        // Input left over counts as failure too, and out is appended to only after this check, so
        // a failed unit adds nothing.
        if (r == static_cast<std::size_t>(-1) || src_left != 0) return false;
        out.append(buf, dst);
        return true;
    }

  private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
std::size_t utf8_length(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    // A continuation byte met out of place also counts as 1, so the loops that step by this length
    // move on.
    return 1;
}

// The gap from 0xA0 to 0xDF matters: CP932 keeps its single-byte half-width katakana there.
bool is_lead_byte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
// The range overlaps ASCII letters and the backslash (0x5C), so CP932 text can only be split by
// walking it from the start.
bool is_trail_byte(unsigned char c) {
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Byte length in CP932 of one UTF-8 character.
std::size_t char_width(std::string_view ch) {
    unsigned char c = static_cast<unsigned char>(ch[0]);
    if (c < 0x80) return 1;
    // Half-width katakana U+FF61..U+FF9F: EF BD A1..EF BE 9F.
    if (ch.size() == 3 && c == 0xEF) {
        unsigned c1 = static_cast<unsigned char>(ch[1]), c2 = static_cast<unsigned char>(ch[2]);
        // EF BD A1 gives 0xF000 + 0xF40 + 0x21 = 0xFF61, the first of the range.
        unsigned cp = ((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F);
        if (cp >= 0xFF61 && cp <= 0xFF9F) return 1;
    }
    return 2;
}

}  // namespace

std::string to_cp932(std::string_view utf8, bool* lossy) {
    Converter conv("CP932", "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        std::size_t n = utf8_length(c);
        // A sequence cut off by the end of the text is shortened to what is there, and iconv then
        // rejects it.
        if (i + n > utf8.size()) n = utf8.size() - i;
        if (!conv.ok() || !conv.convert(utf8.substr(i, n), out)) {
            out.push_back('?');
            if (lossy) *lossy = true;
        }
        i += n;
    }
    return out;
}

std::string from_cp932(std::string_view cp932, bool* invalid) {
    Converter conv("UTF-8", "CP932");
    std::string out;
    // Two CP932 bytes usually become three in UTF-8; half-width katakana grow more, and the string
    // then reallocates.
    out.reserve(cp932.size() * 3 / 2);
    for (std::size_t i = 0; i < cp932.size();) {
        unsigned char c = static_cast<unsigned char>(cp932[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        std::size_t n = 1;
        if (is_lead_byte(c)) {
            if (i + 1 < cp932.size() && is_trail_byte(static_cast<unsigned char>(cp932[i + 1]))) {
                n = 2;
            } else {
                // A lead byte without a valid trail byte: replace the lead byte alone, so
                // that the following ASCII character (a line end, say) survives.
                out += kReplacement;
                if (invalid) *invalid = true;
                ++i;
                continue;
            }
        }
        if (!conv.ok() || !conv.convert(cp932.substr(i, n), out)) {
            out += kReplacement;
            if (invalid) *invalid = true;
        }
        i += n;
    }
    return out;
}

std::size_t cp932_width(std::string_view utf8) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = utf8_length(static_cast<unsigned char>(utf8[i]));
        if (i + n > utf8.size()) n = utf8.size() - i;
        width += char_width(utf8.substr(i, n));
        i += n;
    }
    return width;
}

std::string cp932_truncate(std::string_view utf8, std::size_t max_bytes) {
    std::size_t width = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t n = utf8_length(static_cast<unsigned char>(utf8[i]));
        if (i + n > utf8.size()) n = utf8.size() - i;
        std::size_t w = char_width(utf8.substr(i, n));
        // Stops at the first character that does not fit, even if a narrower one follows: with
        // max_bytes 3, two kanji keep only the first.
        if (width + w > max_bytes) break;
        width += w;
        i += n;
    }
    return std::string(utf8.substr(0, i));
}

std::string cp932_pad_right(std::string_view utf8, std::size_t width) {
    std::string out(utf8);
    std::size_t w = cp932_width(utf8);
    if (w < width) out.append(width - w, ' ');
    return out;
}

std::string lf_to_crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A line feed that already follows a carriage return gets no second one, so text with CR
        // LF passes unchanged.
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

std::string crlf_to_lf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a carriage return directly before a line feed is dropped; a lone one stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace quendo::codec
