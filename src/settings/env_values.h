// The value parsers of the environment file and the checks applied to values read. All
// texts here are UTF-8 lines without their line end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace quendo::settings {

// The string value of a setting line: nothing changes when the line has no ':'; a line that
// ends right after its colon gives the empty text; when the second character after the colon
// is a double quote the value is the text up to the next double quote (or the line end);
// otherwise it is the whole rest of the line from the second character after the colon, so
// bare strings keep their blanks, '%' codes and '#'. Returns false when nothing changed.
bool parse_env_string(std::string_view line, std::string& destination);

// A font value: a face name in double quotes (or one word without blanks), then up to three
// numbers: height, weight, italic flag. Parts absent from the line leave the font unchanged.
void parse_env_font(std::string_view line, font_setting& font);

// The mate-table sizes are entry counts: above 0x4000000 they become 0x4000000, below
// 0x10000 (negative included) 0x10000, and otherwise a value that is not a power of two is
// rounded down to its highest set bit. Returns 1 when the value changed, else 0.
int clamp_mate_memory(int& entries);

// A folder setting as the file may hold it: "." and "./" (or ".\") become empty; any other
// non-empty folder gets a final '/' unless it ends in '/' or ':'.
void normalize_folder_path(std::string& path);

// Backslashes of a path written on another system become '/'.
std::string to_slash_path(std::string_view path);

// The key and value tokens of a line as "%s : %s" scans them: the first blank-delimited word
// is the key; a value token exists only when blanks (or nothing), ':' and a word follow.
struct LineTokens {
    std::string_view key;
    std::string_view value;
    bool has_key = false;
    bool has_value = false;
};
LineTokens split_setting_line(std::string_view line);

// The leading decimal number of a token ("%d" / atoi): an optional sign and digits, 0 when
// there are none; saturates instead of overflowing.
long long leading_decimal(std::string_view token);
// A token scanned as hexadecimal ("%x": optional sign, optional 0x). False when it holds no
// hexadecimal digit. The result is the 32-bit pattern read, as a signed 32-bit value.
bool scan_hexadecimal(std::string_view token, long long& value);
// The numbers of a line scanned as "%s : %d %d ...": up to max_count numbers after the
// colon, stopping at the first text that is not a number.
std::vector<long long> scan_line_numbers(std::string_view line, std::size_t max_count);

}  // namespace quendo::settings
