// The declarative table of the environment file: one row per line the writer puts out, in
// the file's order, with the key, the text written after the colon, the default, the range
// of each number and the variable it belongs to. The reader, the writer and the restoring
// of defaults all work from this one table, so a key cannot be read one way and written
// another.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace quendo::settings {

enum class ValueForm {
    section,      // a section line ("# --- パス ---")
    integer,      // one decimal number ("%d", "%u")
    hexadecimal,  // one hexadecimal number ("%X")
    numbers,      // two to seven decimal numbers (colours too)
    quoted,       // a text between double quotes
    bare,         // a text up to the line end, no comment
    font,         // "face" height weight italic
};

// One number of a setting: the variable, its width and its range. A value read from the
// file outside the range is not taken: the row's default stands in for it. `count` consecutive ints
// take the same value (ユーザ履歴 sets all five user fields).
struct NumberRef {
    enum class Width : std::uint8_t { int32, byte, uint32 };
    Width width = Width::int32;
    void* target = nullptr;
    long long min = INT_MIN;
    long long max = INT_MAX;
    int count = 1;

    long long get() const;
    bool in_range(long long value) const { return value >= min && value <= max; }
    // Clamps to the range and stores; returns the value stored.
    long long set(long long value) const;
};

NumberRef num(int& v, long long min = INT_MIN, long long max = INT_MAX);
NumberRef num(std::uint8_t& v, long long min = 0, long long max = 255);
NumberRef num(unsigned& v, long long min = 0, long long max = UINT_MAX);
// `count` ints starting at v share one value.
NumberRef num_repeated(int* v, int count, long long min, long long max);

// What a few keys do beyond storing their numbers.
enum class ExtraRule {
    none,
    record_window,  // 棋譜ウィンドウ: at least four numbers; with four or five the form is 0
    short_mate_memory,  // 短詰メモリ: clamped to a power of two, with a message
    long_mate_memory,   // 長詰メモリ: the same
    record_length,      // 棋譜最大サイズ: also sizes this run's record pool
};

struct SettingRow {
    ValueForm form = ValueForm::section;
    const char* key = "";      // the section line for a section row
    const char* written = "";  // text after ": " with %d, %u, %X, %s placeholders
    // The default as the reader reads it after ": " (numbers separated by blanks, a text
    // without quotes, a font as "face" height weight italic).
    const char* default_value = "";
    std::vector<NumberRef> numbers;
    std::string* text = nullptr;
    font_setting* font = nullptr;
    int capacity = 0;          // bytes including the terminating zero (text or face)
    bool path = false;         // '\' read becomes '/'
    bool needs_value = false;  // a line without a value token leaves the text unchanged
    bool written_to_file = true;
    int blanks = 0;       // blanks after the key; 0: up to 17 bytes, at least one
    int min_numbers = 1;  // fewer numbers on the line: the line is ignored
    ExtraRule rule = ExtraRule::none;
    int rect_first = -1;  // a window's place: the index of X (then Y, width, height)
};

// The bounds of a window place read from the file: beyond them the row's default is used.
constexpr int max_window_coordinate = 16384;
// The bounds of a font height (either sign) and weight read from the file.
constexpr int max_font_height = 2000;
constexpr int max_font_weight = 1000;

// Every row in file order; rows not written to the file (read-only keys) come last.
const std::vector<SettingRow>& settings_table();
// The first row with this key (section rows excluded), or nullptr.
const SettingRow* find_setting(std::string_view key);

// The key column: the key padded with blanks as the row says.
std::string padded_key(const SettingRow& row);

}  // namespace quendo::settings
