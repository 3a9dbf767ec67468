#include "settings/env_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "settings/env_values.h"
#include "settings/settings.h"
#include "settings/settings_table.h"

namespace quendo::settings {

namespace {

constexpr const char* product_name = "Quendo";
constexpr const char* version_text = "V7.00";

std::string format_hex(long long value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(value));
    return buf;
}

// Cuts a text read from the file to its setting's capacity, on a character boundary.
std::string fit(const SettingRow& row, std::string text) {
    if (row.path) text = to_slash_path(text);
    return codec::cp932_truncate(text, static_cast<std::size_t>(row.capacity - 1));
}

void report_mate_memory(ExtraRule rule, long long read, int corrected) {
    const char* kind = rule == ExtraRule::short_mate_memory ? "短手数" : "長手数";
    platform::show_error(std::string(kind) + "詰将棋メモリサイズの設定値(" + format_hex(read) +
                         ")が正しくありません。\n" + format_hex(corrected) + "に変更します。");
}

// The row's default for its number i, as the reader reads the default.
long long default_number(const SettingRow& row, std::size_t i) {
    if (row.form == ValueForm::hexadecimal) {
        long long v = 0;
        return scan_hexadecimal(row.default_value, v) ? v : 0;
    }
    if (row.form == ValueForm::font) {
        font_setting f;
        parse_env_font(std::string(row.key) + " : " + row.default_value, f);
        const int parts[] = {f.height, f.weight, f.italic};
        return i < 3 ? parts[i] : 0;
    }
    const std::vector<long long> found =
        scan_line_numbers(std::string(row.key) + " : " + row.default_value, row.numbers.size());
    return i < found.size() ? found[i] : 0;
}

// Stores number i of a row as read from the file. A value outside the setting's range is
// damaged (a huge main time would overflow the clock's sums): the row's default stands in,
// as for a damaged window place or font. Returns the value stored.
long long store_read_number(const SettingRow& row, std::size_t i, long long value) {
    const NumberRef& n = row.numbers[i];
    return n.set(n.in_range(value) ? value : default_number(row, i));
}

void apply_hexadecimal(const SettingRow& row, std::string_view value, bool report) {
    long long v = 0;
    if (!scan_hexadecimal(value, v)) return;
    const NumberRef& n = row.numbers.front();
    if (row.rule == ExtraRule::short_mate_memory || row.rule == ExtraRule::long_mate_memory) {
        int entries = static_cast<int>(v);
        int changed = clamp_mate_memory(entries);
        n.set(entries);
        if (changed && report) report_mate_memory(row.rule, v, entries);
        return;
    }
    store_read_number(row, 0, v);
}

// A window place that lies on a desktop: a bounded position and a positive bounded size.
// Huge values would overflow the sums that place the window and be written back at exit.
bool sane_window_place(const SettingRow& row, const std::vector<long long>& found) {
    const std::size_t at = static_cast<std::size_t>(row.rect_first);
    for (std::size_t i = at; i < at + 4 && i < found.size(); ++i) {
        const long long low = i < at + 2 ? -max_window_coordinate : 1;
        if (found[i] < low || found[i] > max_window_coordinate) return false;
    }
    return true;
}

void apply_numbers(const SettingRow& row, std::string_view line) {
    std::vector<long long> found = scan_line_numbers(line, row.numbers.size());
    if (found.size() < static_cast<std::size_t>(row.min_numbers)) return;
    if (row.rect_first >= 0 && !sane_window_place(row, found)) {
        found =
            scan_line_numbers(std::string(row.key) + " : " + row.default_value, row.numbers.size());
    }
    for (std::size_t i = 0; i < found.size(); ++i) store_read_number(row, i, found[i]);
    // An old record-window line without the form (or the height) shows the move times.
    if (row.rule == ExtraRule::record_window && found.size() < row.numbers.size())
        row.numbers.back().set(0);
}

// Applies one recognised line to its setting. `report` is off while defaults are restored.
void apply_line(const SettingRow& row, std::string_view line, const LineTokens& tokens,
                bool report) {
    switch (row.form) {
        case ValueForm::section:
            return;
        case ValueForm::integer: {
            if (!tokens.has_value) return;
            long long v = store_read_number(row, 0, leading_decimal(tokens.value));
            if (row.rule == ExtraRule::record_length) record_pool_size = static_cast<int>(v);
            return;
        }
        case ValueForm::hexadecimal:
            if (tokens.has_value) apply_hexadecimal(row, tokens.value, report);
            return;
        case ValueForm::numbers:
            apply_numbers(row, line);
            return;
        case ValueForm::quoted:
        case ValueForm::bare: {
            if (row.needs_value && !tokens.has_value) return;
            std::string value;
            if (!parse_env_string(line, value)) return;
            value = fit(row, std::move(value));
            // A text with a quote that the writer could not give back whole (a blank at an
            // end, a leading quote, '#') would be cut at exit: the damaged line is not taken.
            if (row.form == ValueForm::quoted && !setting_text_problem(value).empty()) return;
            *row.text = std::move(value);
            return;
        }
        case ValueForm::font: {
            font_setting f = *row.font;
            parse_env_font(line, f);
            // A size or weight no font has (such as -2147483648, whose negation overflows)
            // gives the row's default font.
            if (f.height < -max_font_height || f.height > max_font_height || f.weight < 0 ||
                f.weight > max_font_weight) {
                f = *row.font;
                parse_env_font(std::string(row.key) + " : " + row.default_value, f);
            }
            // A face is written between quotes, so one holding a quote (from a damaged line)
            // would be cut at exit; no font is named so, and the face before stays.
            if (f.face.find('"') != std::string::npos) f.face = row.font->face;
            row.font->face =
                codec::cp932_truncate(f.face, static_cast<std::size_t>(row.capacity - 1));
            // Heights and weights keep their full range; the italic flag is 0 or 1.
            store_read_number(row, 0, f.height);
            store_read_number(row, 1, f.weight);
            store_read_number(row, 2, f.italic);
            return;
        }
    }
}

void read_line(std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    LineTokens tokens = split_setting_line(line);
    if (!tokens.has_key) return;
    const SettingRow* row = find_setting(tokens.key);
    if (row) apply_line(*row, line, tokens, true);
}

// A text value as it can stand on one line: a line break inside it would end the value
// early and let its tail be read as a line of its own, so breaks (and NULs) become blanks.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    return text;
}

// The text after "key : " as the row writes it: its placeholders filled from the variables.
// A text with a quote in it is written without the quotes around it (the format has no
// escape, and the reader takes an unquoted value to the end of the line).
std::string written_value(const SettingRow& row) {
    if (row.form == ValueForm::quoted && row.text && row.text->find('"') != std::string::npos &&
        setting_text_problem(*row.text).empty())
        return one_line(*row.text);
    std::string out;
    std::size_t next = 0;
    for (const char* p = row.written; *p; ++p) {
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        char conversion = *++p;
        if (conversion == 's') {
            // A text longer than its setting holds would be cut when read: it is cut here, so
            // no line is longer than the file's size limit allows for.
            out += codec::cp932_truncate(one_line(row.text ? *row.text : row.font->face),
                                         static_cast<std::size_t>(row.capacity - 1));
            continue;
        }
        long long v = row.numbers.at(next++).get();
        if (conversion == 'X')
            out += format_hex(v);
        else if (conversion == 'u')
            out += std::to_string(static_cast<unsigned>(v));
        else
            out += std::to_string(v);
    }
    return out;
}

}  // namespace

std::string setting_text_problem(std::string_view text) {
    if (text.find('"') == std::string_view::npos) return "";
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (text.front() == '"' || blank(text.front()) || blank(text.back()) ||
        text.find('#') != std::string_view::npos)
        return "「\"」を含む設定は、「\"」で始めず、前後に空白を置かず、「#"
               "」なしで入力して下さい。";
    return "";
}

namespace {

bool ends_with(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string env_file_path(const std::string& folder, const std::string& name) {
    return folder + name + ".env";
}

void read_env_bytes(std::string_view cp932) {
    std::size_t start = 0;
    while (start < cp932.size()) {
        std::size_t end = cp932.find('\n', start);
        if (end == std::string_view::npos) end = cp932.size();
        std::string_view raw = cp932.substr(start, end - start);
        start = end + 1;
        // A NUL ends the line's text, as it would for any C string reader.
        if (std::size_t nul = raw.find('\0'); nul != std::string_view::npos)
            raw = raw.substr(0, nul);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        read_line(codec::from_cp932(raw));
    }
    normalize_folder_path(record_folder);
}

std::size_t env_file_size_limit() {
    // The header lines, then each row at its longest: the key column, the written form with
    // every text at its capacity and every number at its widest, and the line end.
    std::size_t longest = 1024;
    for (const SettingRow& row : settings_table()) {
        longest += codec::cp932_width(padded_key(row)) + 4 + std::strlen(row.written) +
                   static_cast<std::size_t>(std::max(row.capacity, 0)) + 24 * row.numbers.size();
    }
    return 2 * longest;
}

namespace {

std::string other_case_name(const std::string& path) {
    if (ends_with(path, ".env")) return path.substr(0, path.size() - 4) + ".ENV";
    if (ends_with(path, ".ENV")) return path.substr(0, path.size() - 4) + ".env";
    return "";
}

}  // namespace

int read_env_file(const std::string& path) {
    std::string bytes;
    std::string read_path = path;
    files::read_status got = files::read_regular(path, bytes, env_file_size_limit());
    if (got == files::read_status::missing || got == files::read_status::failed) {
        // The name in the other case, as a file copied from elsewhere may be spelt; when that
        // is missing too, what was wrong with the name asked for is what the user is told.
        const std::string other = other_case_name(path);
        std::string other_bytes;
        const files::read_status other_got =
            other.empty() ? files::read_status::missing
                          : files::read_regular(other, other_bytes, env_file_size_limit());
        if (other_got != files::read_status::missing) {
            read_path = other;
            got = other_got;
            bytes = std::move(other_bytes);
        }
    }
    if (got == files::read_status::too_large) {
        platform::show_error("環境ファイル(" + read_path +
                             ")は大きすぎるため、読み込めません。標準設定で起動します。");
        return -2;
    }
    // A FIFO or a device is there but is no file to read settings from (nor to write them to).
    if (got == files::read_status::not_regular) {
        platform::show_error(
            "環境ファイル(" + read_path +
            ")が読み込めません。通常のファイルではありません。標準設定で起動します。");
        return -2;
    }
    // There, but not to be read (no permission, a read error): not a missing file.
    if (got == files::read_status::failed) {
        platform::show_error("環境ファイル(" + read_path +
                             ")が読み込めません。標準設定で起動します。");
        return -2;
    }
    if (got != files::read_status::ok) return -1;
    read_env_bytes(bytes);
    return 0;
}

std::string env_file_text() {
    std::string out;
    out += "# " + std::string(product_name) + " " + version_text + " 環境ファイル\n";
    out += "# ＯＳ：" + platform::os_name() + "\n";
    out += "# 搭載メモリ：" + std::to_string(platform::installed_memory() >> 20) + "MB\n";
    for (const SettingRow& row : settings_table()) {
        if (row.form == ValueForm::section) {
            out += row.key;
            out += '\n';
        } else if (row.written_to_file) {
            out += padded_key(row) + ": " + written_value(row) + "\n";
        }
    }
    return out;
}

int write_env_file(const std::string& path) {
    std::string bytes = codec::lf_to_crlf(codec::to_cp932(env_file_text()));
    std::string error;
    // A file too large to have been read is kept under another name rather than replaced.
    std::string scratch;
    if (files::read_regular(path, scratch, env_file_size_limit()) == files::read_status::too_large)
        files::rename_entry(path, path + ".bak");
    if (!files::write_atomic(path, bytes, &error)) {
        platform::show_error("環境ファイルが保存できません。\n" + error);
        return -1;
    }
    return 0;
}

std::string missing_env_file_message(const std::string& path) {
    return "環境ファイル(" + path + ")が存在しませんので、標準設定で起動します。";
}

int load_env_file(const std::string& folder, const std::string& name, bool named) {
    std::string path = env_file_path(folder, name);
    int result = read_env_file(path);
    if (result == -1 && named) platform::show_warning(missing_env_file_message(path));
    return result;
}

void restore_default_settings() {
    for (const SettingRow& row : settings_table()) {
        if (row.form == ValueForm::section) continue;
        if (row.text) {
            *row.text = row.default_value;
            continue;
        }
        std::string line = std::string(row.key) + " : " + row.default_value;
        apply_line(row, line, split_setting_line(line), false);
    }
    // Values that have no key of their own.
    book_file_table[10].clear();
    info_history_flags[info_history_hyoudai] = 1;
    info_history_flags[info_history_kaishi] = 1;
    analyze_settings = AnalyzeSettings{};
}

}  // namespace quendo::settings
