// Text at the program's edges. In memory every text is UTF-8; files, clipboard texts and
// protocol lines are Shift-JIS in the Windows variant (code page 932). All byte limits,
// paddings and column widths are counted in CP932 bytes through these helpers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quendo::codec {

// UTF-8 -> CP932. A character CP932 cannot hold becomes '?' and sets *lossy when given.
std::string to_cp932(std::string_view utf8, bool* lossy = nullptr);
// CP932 -> UTF-8. An invalid byte (or an unmapped pair) becomes U+FFFD and sets *invalid.
std::string from_cp932(std::string_view cp932, bool* invalid = nullptr);
// The length of a UTF-8 text in CP932 bytes: 1 for ASCII and half-width katakana, 2 for
// the rest. This is also its width in a fixed-pitch font.
std::size_t cp932_width(std::string_view utf8);
// The longest prefix of a UTF-8 text whose CP932 length is at most max_bytes, cut on a
// character boundary.
std::string cp932_truncate(std::string_view utf8, std::size_t max_bytes);
// Pads a UTF-8 text with blanks on the right to the given CP932 width (no cut).
std::string cp932_pad_right(std::string_view utf8, std::size_t width);

// Line ends: files carry CR LF, memory carries LF. Readers accept both.
std::string lf_to_crlf(std::string_view text);
std::string crlf_to_lf(std::string_view text);

}  // namespace quendo::codec
