/*
 * Moves settings between the program's variables and plain value sets that a sheet edits, in three
 * stages. A copy-in function fills the set, refusal and check functions test it without storing
 * anything, and a copy-back function writes it to the settings. Copy-back refuses nothing: it
 * clamps numbers and cuts texts silently, so the tests have to run first. Number fields stay text
 * in the set and are parsed anew at each stage. The whole think sheet and the new-game dialog
 * share think_page_copy_back, and notes for the user gather in a message vector. The last part
 * builds name lists and maintains the player-name history.
 */
#include "settings/sheet_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/codec.h"
#include "platform/files.h"
#include "program/shell_state.h"
#include "settings/env_file.h"
#include "settings/settings.h"
#include "settings/sheet_conversions.h"

namespace quendo::settings {

// Both hooks start empty, and calling an empty std::function throws, so think_sheet_check and
// new_game_book_check test book_teai_reader first and skip the handicap comparison when it is
// unset.
std::function<int(const std::string&)> book_teai_reader;
std::function<bool(int)> learning_clear_hook;

namespace {

// Replaces the first "%1" and the first "%2" only. A mark the text lacks is skipped, so a message
// with one number can pass any b. With 1 and 255, "%1 から %2" becomes "1 から 255".
std::string fill_numbers(std::string text, long long a, long long b) {
    const auto put = [&text](std::string_view mark, long long v) {
        if (auto at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), std::to_string(v));
    };
    put("%1", a);
    put("%2", b);
    return text;
}

// Strips ASCII spaces and tabs only; a full-width space stays and makes a number field invalid.
// The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

// True only when the whole trimmed text is one decimal number that fits in long long. On false,
// *value may still have been written: "12x" stores 12 before the end test fails, while an empty or
// overflowing text leaves it as it was.
bool parse_integer(std::string_view text, long long* value) {
    text = trimmed(text);
    if (text.empty()) return false;
    // std::from_chars accepts a leading minus but no plus, so the plus is dropped here.
    if (text.front() == '+') text.remove_prefix(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), *value);
    // The pointer test is what rejects trailing characters; from_chars alone reports success for
    // "12x".
    return r.ec == std::errc{} && r.ptr == text.data() + text.size();
}

// The cast is lossless only for fields whose range was checked before; the largest bound in
// general_sheet_refusal is 100000.
int as_int(std::string_view text) {
    return static_cast<int>(integer_field_value(text));
}

std::string to_text(long long v) {
    return std::to_string(v);
}

// A text setting keeps at most capacity - 1 CP932 bytes.
std::string fit(std::string_view text, int capacity) {
    // The capacity must be at least 1: with 0 the subtraction gives -1, which becomes a huge
    // size_t and removes the limit.
    return codec::cp932_truncate(text, static_cast<std::size_t>(capacity - 1));
}

// Clamps before narrowing, because a bare cast would wrap: 256 would be stored as 0, whereas here
// it becomes 255, and -1 becomes 0.
std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

std::string integer_field_refusal(std::string_view text, long long min, long long max) {
    long long v = 0;
    // Parsing is tested before the range, so a number too large for long long gets the "not an
    // integer" message, not the one naming the bounds.
    if (!parse_integer(text, &v)) return "整数を入力してください。";
    if (v < min || v > max)
        return fill_numbers("%1 から %2 までの整数を入力してください。", min, max);
    return "";
}

// v starts at 0 because a failed parse may leave it untouched: "" gives 0. "12x" gives 12, so a
// result says nothing about whether the text was valid.
long long integer_field_value(std::string_view text) {
    long long v = 0;
    parse_integer(text, &v);
    return v;
}

std::string text_field_refusal(std::string_view text, int max_bytes) {
    // The length is measured after conversion to CP932, not in the bytes of the string passed in.
    // A kanji takes two bytes there, so a limit of 100 holds 50 of them although the message
    // speaks of 文字.
    if (codec::to_cp932(text).size() <= static_cast<std::size_t>(max_bytes)) return "";
    return fill_numbers("%1 文字以内で入力してください。", max_bytes, 0);
}

// ------------------------------------------------------------------ 各種設定

GeneralSheetValues general_sheet_copy_in() {
    GeneralSheetValues v;
    // Several controls show a choice index instead of the stored value. Each of these conversions
    // needs its counterpart in general_sheet_copy_back, or pressing OK on an untouched sheet would
    // change the setting.
    v.ki2_marks = ki2_marks_choice(ki2_marks_setting);
    v.default_format = default_record_format;
    v.ki2_halfwidth = ki2_halfwidth;
    v.ki2_columns = to_text(ki2_moves_per_line);
    v.ki2_half_columns = to_text(ki2_halfwidth_per_line);
    v.diagram_template = page_template_to_edit_text(quendo::diagram_template);
    v.user_keys = user_key_labels;
    v.max_record_length = to_text(quendo::max_record_length);
    v.piece_sound = piece_sound_kind;
    v.user_wave = user_wave_path;
    v.warning_beep = warning_beep_enabled;
    v.move_voice = move_reading_voice;
    v.message_voice = quendo::message_voice;
    v.replay_voice = replay_reading_voice;
    v.byoyomi_voice = quendo::byoyomi_voice;
    v.save_confirm = quendo::save_confirm;
    v.end_date_rewrite = quendo::end_date_rewrite;
    v.save_at_game_end = quendo::save_at_game_end;
    v.notation = notation_style;
    v.opening = opening_mode;
    v.opening_music = quendo::opening_music;
    v.opening_wave = opening_wave_path;
    v.record_database = record_database_path;
    v.tsume_database = tsume_database_path;
    v.editor = editor_path;
    v.on_load = on_load_display;
    v.bitmap_monochrome = quendo::bitmap_monochrome;
    v.info_formats = info_format;
    v.gaiji = {gaiji_display, gaiji_in_files, gaiji_in_clipboard, gaiji_in_print};
    v.replay_ms = to_text(replay_interval_to_ms(replay_interval));
    // Limits a stored value to the three choices 0..2; copy-back stores the field without a
    // further clamp.
    v.anim_speed = std::clamp(quendo::anim_speed, 0, 2);
    v.comment_stop = quendo::comment_stop;
    v.comment_wait = to_text(comment_wait_ms);
    v.branch_stop = quendo::branch_stop;
    v.branch_wait = to_text(branch_wait_ms);
    v.history_count = to_text(info_history_count);
    v.player_history = player_history_mode;
    // The order here is fixed by position: general_sheet_copy_back reads entries 0 to 4 back into
    // the same five flags, so a change in one place must be made in the other.
    v.field_histories = {
        info_history_flags[info_history_kisen], info_history_flags[info_history_senkei],
        info_history_flags[info_history_mochijikan], info_history_flags[info_history_basho],
        info_history_flags[info_history_keisai]};
    // One control stands for five user flags. Only the first is read, and copy-back writes the
    // result to all five, so flags that differed become equal after OK.
    v.user_history = info_history_flags[info_history_user1];
    v.english_numbering = english_record_numbering;
    v.english_columns = to_text(english_moves_per_line);
    v.english_template = page_template_to_edit_text(english_board_template);
    v.port = serial_settings.port;
    v.speed = serial_settings.speed;
    v.parity = serial_settings.parity;
    v.data_bits = serial_settings.data_bits;
    v.stop_bits = serial_settings.stop_bits;
    // Only protocol 0 selects choice 1. Everything else shows as choice 0, which copy-back stores
    // as protocol 2.
    v.protocol_choice = serial_settings.protocol == 0 ? 1 : 0;
    return v;
}

// Collects the fields of all pages in two tables and walks them page by page, so the message
// belongs to the lowest page with a bad field. Within a page, integers come before texts. *page is
// written only when something is refused.
std::string general_sheet_refusal(const GeneralSheetValues& v, int* page) {
    struct IntField {
        int page;
        const std::string* text;
        long long min, max;
    };
    // Holds a pointer to the text, not a copy, so the strings it points to have to live until the
    // loops below are done.
    struct TextField {
        int page;
        const std::string* text;
        int max_bytes;
        bool quoted = false;  // kept between quotes in the settings file
    };
    // Templates are checked after their line breaks became "%c", the form they are kept in.
    const std::string diagram = edit_text_to_page_template(v.diagram_template);
    // The converted templates are named locals because the table of text fields keeps their
    // addresses.
    const std::string english = edit_text_to_page_template(v.english_template);
    // These bounds protect the narrowing in copy-back. 255 is the largest column count a byte
    // holds, and 25500 ms is 255 tenths of a second, the largest replay interval a byte holds.
    const IntField ints[] = {
        {page_file, &v.ki2_columns, 1, 255},           {page_file, &v.ki2_half_columns, 1, 255},
        {page_record, &v.max_record_length, 1, 16960}, {page_replay, &v.replay_ms, 0, 25500},
        {page_replay, &v.comment_wait, 0, 100000},     {page_replay, &v.branch_wait, 0, 100000},
        {page_history, &v.history_count, 0, 10},       {page_english, &v.english_columns, 1, 100},
    };
    // The limits built from a capacity are one below it, the same number of bytes that fit()
    // keeps, so a text accepted here is stored uncut.
    const TextField texts[] = {
        {page_file, &diagram, diagram_template_capacity - 1},
        {page_record, &v.user_keys[0], 100},
        {page_record, &v.user_keys[1], 100},
        {page_record, &v.user_keys[2], 100},
        {page_record, &v.user_keys[3], 100},
        {page_record, &v.user_keys[4], 100},
        {page_sound, &v.user_wave, user_wave_capacity - 1, true},
        {page_misc, &v.opening_wave, opening_wave_capacity - 1, true},
        {page_misc, &v.record_database, path_capacity - 1, true},
        {page_misc, &v.tsume_database, path_capacity - 1, true},
        {page_misc, &v.editor, path_capacity - 1, true},
        {page_misc2, &v.info_formats[0], info_format_capacity - 1},
        {page_misc2, &v.info_formats[1], info_format_capacity - 1},
        {page_misc2, &v.info_formats[2], info_format_capacity - 1},
        {page_misc2, &v.info_formats[3], info_format_capacity - 1},
        {page_misc2, &v.info_formats[4], info_format_capacity - 1},
        {page_misc2, &v.info_formats[5], info_format_capacity - 1},
        {page_english, &english, diagram_template_capacity - 1},
    };
    // A template whose edit text is too long for the conversion comes back empty: refuse
    // it instead of storing an empty template.
    if (edit_text_to_page_template(v.diagram_template).empty() && !v.diagram_template.empty()) {
        *page = page_file;
        // The converted text is already empty, so its length can't trigger the message. A dummy
        // one byte over the limit is passed instead to obtain the usual wording and number.
        return text_field_refusal(std::string(diagram_template_capacity, 'x'),
                                  diagram_template_capacity - 1);
    }
    // Both templates are tested before the page loop, so an overlong English template is reported
    // even ahead of a bad field on an earlier page. A template the user left empty passes.
    if (edit_text_to_page_template(v.english_template).empty() && !v.english_template.empty()) {
        *page = page_english;
        return text_field_refusal(std::string(diagram_template_capacity, 'x'),
                                  diagram_template_capacity - 1);
    }
    // Pages that own no entry in either table, such as the print pages, simply match nothing.
    for (int p = 0; p <= page_comm; ++p) {
        for (const IntField& f : ints) {
            if (f.page != p) continue;
            if (std::string m = integer_field_refusal(*f.text, f.min, f.max); !m.empty()) {
                *page = p;
                return m;
            }
        }
        for (const TextField& f : texts) {
            if (f.page != p) continue;
            std::string m = text_field_refusal(*f.text, f.max_bytes);
            // A text the settings file could not give back whole is refused here, where it
            // was entered, rather than cut at the next start.
            if (m.empty() && f.quoted) m = setting_text_problem(*f.text);
            if (!m.empty()) {
                *page = p;
                return m;
            }
        }
    }
    return "";
}

// Writes all pages at once, including those the user never opened; their fields still hold what
// general_sheet_copy_in put there. The outcome tells the sheet which follow-up actions are due.
GeneralSheetOutcome general_sheet_copy_back(const GeneralSheetValues& v) {
    GeneralSheetOutcome out;
    // The old values are taken before anything is written, since the comparison at the end runs
    // after the settings have been replaced.
    const int old_notation = notation_style;
    const int old_gaiji = gaiji_display;
    user_key_labels = v.user_keys;
    for (auto& k : user_key_labels) k = fit(k, user_key_label_capacity);
    const int length = as_int(v.max_record_length);
    // Has to be compared before the next statement overwrites the setting, or no change would ever
    // be seen.
    out.record_length_changed = length != quendo::max_record_length;
    quendo::max_record_length = length;  // the pool keeps its size until the next start

    ki2_marks_setting = byte(ki2_marks_for_choice(v.ki2_marks));
    default_record_format = byte(v.default_format);
    ki2_halfwidth = v.ki2_halfwidth;
    ki2_moves_per_line = byte(as_int(v.ki2_columns));
    ki2_halfwidth_per_line = as_int(v.ki2_half_columns);
    // Converts first and cuts second, because the capacity applies to the stored form, where a
    // line break is "%c".
    quendo::diagram_template =
        fit(edit_text_to_page_template(v.diagram_template), diagram_template_capacity);

    piece_sound_kind = byte(v.piece_sound);
    user_wave_path = fit(v.user_wave, user_wave_capacity);
    warning_beep_enabled = byte(v.warning_beep);
    move_reading_voice = byte(v.move_voice);
    quendo::message_voice = byte(v.message_voice);
    replay_reading_voice = byte(v.replay_voice);
    quendo::byoyomi_voice = byte(v.byoyomi_voice);

    quendo::save_confirm = byte(v.save_confirm);
    quendo::end_date_rewrite = v.end_date_rewrite;
    quendo::save_at_game_end = v.save_at_game_end;
    notation_style = byte(v.notation);
    opening_mode = byte(v.opening);
    quendo::opening_music = byte(v.opening_music);
    opening_wave_path = fit(v.opening_wave, opening_wave_capacity);
    record_database_path = fit(v.record_database, path_capacity);
    tsume_database_path = fit(v.tsume_database, path_capacity);
    editor_path = fit(v.editor, path_capacity);

    on_load_display = v.on_load;
    quendo::bitmap_monochrome = v.bitmap_monochrome;
    for (std::size_t i = 0; i < info_format.size(); ++i)
        info_format[i] = fit(v.info_formats[i], info_format_capacity);
    gaiji_display = v.gaiji[0];
    gaiji_in_files = v.gaiji[1];
    gaiji_in_clipboard = v.gaiji[2];
    gaiji_in_print = v.gaiji[3];

    // The field holds milliseconds and the setting tenths of a second, so the conversion comes
    // before the byte clamp; clamping the raw 1000 would give 255 where 10 tenths are meant.
    replay_interval = byte(replay_ms_to_interval(as_int(v.replay_ms)));
    quendo::anim_speed = v.anim_speed;
    quendo::comment_stop = v.comment_stop;
    comment_wait_ms = as_int(v.comment_wait);
    quendo::branch_stop = v.branch_stop;
    branch_wait_ms = as_int(v.branch_wait);

    info_history_count = as_int(v.history_count);
    player_history_mode = v.player_history;
    info_history_flags[info_history_kisen] = v.field_histories[0];
    info_history_flags[info_history_senkei] = v.field_histories[1];
    info_history_flags[info_history_mochijikan] = v.field_histories[2];
    info_history_flags[info_history_basho] = v.field_histories[3];
    info_history_flags[info_history_keisai] = v.field_histories[4];
    // Relies on the five user flags having consecutive indexes starting at info_history_user1.
    for (int i = 0; i < 5; ++i) info_history_flags[info_history_user1 + i] = v.user_history;

    english_record_numbering = v.english_numbering;
    english_moves_per_line = as_int(v.english_columns);
    english_board_template =
        fit(edit_text_to_page_template(v.english_template), diagram_template_capacity);

    // The serial line is copied back on every OK, whether its page was shown or not.
    serial_settings.port = byte(v.port);
    serial_settings.speed = byte(v.speed);
    serial_settings.parity = byte(v.parity);
    serial_settings.data_bits = byte(v.data_bits);
    serial_settings.stop_bits = byte(v.stop_bits);
    serial_settings.protocol = byte(serial_protocol_for_choice(v.protocol_choice));

    // Compares the values as stored, after clamping. Of the four gaiji flags only the display one
    // counts; changes to those for files, clipboard and print are not reported.
    out.notation_changed = notation_style != old_notation || gaiji_display != old_gaiji;
    return out;
}

// ------------------------------------------------------------------ 思考・対局設定

ThinkSheetValues think_sheet_copy_in(int teai_code) {
    ThinkSheetValues v;
    // The clamps keep each value inside its list of choices, even when the settings hold something
    // else.
    v.book_choice = {std::clamp(quendo::book_choice[0], 0, 10),
                     std::clamp(quendo::book_choice[1], 0, 10)};
    v.hint_level = std::clamp<int>(quendo::hint_level, 0, 7);
    v.play_to_end = quendo::play_to_end;
    v.learning = learning_enabled;
    // Takes the two bits apart: a stored 2 gives 0 for the book box and 1 for the search box, a
    // stored 3 ticks both. think_page_copy_back puts them together again.
    v.random_book = randomness & 1;
    v.random_think = (randomness >> 1) & 1;
    v.book_files = book_file_table;
    // The slot is later used as an array index without another check, so it is bounded here: a
    // negative code selects slot 0 and one past the end selects the last slot.
    v.book_slot = std::clamp(teai_code, 0, book_file_slots - 1);
    v.book_max_positions = to_text(quendo::book_max_positions);
    v.ponder = ponder_enabled;
    v.book_ref_comments = quendo::book_ref_comments;
    v.check_warning = quendo::check_warning;
    v.free_rule = rule_check ? 0 : 1;
    v.human_vs_human_clock = time_control.human_vs_human_clock;
    v.human_mate_detection = quendo::human_mate_detection;
    // Times are shown as the nearest choice at or above them up to the list's limit, so OK can
    // change a value that is not in the list: 15 minutes shows as choice 2 and is stored back as
    // 20.
    v.com_time_index = main_time_index(com_main_time);
    v.think_limit = to_text(std::max(0, think_seconds));
    v.human_time_index = main_time_index(time_control.human_main_time);
    v.byoyomi_index = byoyomi_index(time_control.human_byoyomi);
    // The two mate options are reduced to yes or no. Copy-back writes fixed values, 2 or 0 for the
    // method and 5 or 3 for the depth, so another stored value does not survive OK.
    v.long_method = tsume_method != 0 ? 1 : 0;
    v.five_moves = tsume_progress_depth > 3 ? 1 : 0;
    v.short_memory_index = mate_memory_index(short_mate_memory);
    v.long_memory_index = mate_memory_index(long_mate_memory);
    v.variation_moves = to_text(variation_check_moves);
    v.comment_record = tsume_comment_record;
    v.bookmark_record = tsume_bookmark_record;
    v.futile_check = tsume_futile_check;
    return v;
}

std::string think_sheet_refusal(const ThinkSheetValues& v, int* page, bool with_tsume) {
    if (std::string m = text_field_refusal(v.book_files[static_cast<std::size_t>(v.book_slot)],
                                           book_file_capacity);
        !m.empty()) {
        *page = page_think;
        return m;
    }
    // All slots are tested, not just the one the page shows, so a message can concern a book file
    // of another handicap.
    for (const std::string& file : v.book_files) {
        if (std::string m = setting_text_problem(file); !m.empty()) {
            *page = page_think;
            return m;
        }
    }
    if (std::string m = integer_field_refusal(v.book_max_positions, 1, 16000000); !m.empty()) {
        *page = page_think;
        return m;
    }
    // Matches the with_tsume flag of think_sheet_copy_back: the field is tested only when it is
    // going to be stored.
    if (with_tsume) {
        // Even entries are stored one higher. As the upper bound is odd, that can't leave the
        // range: 38 becomes 39.
        if (std::string m = integer_field_refusal(v.variation_moves, 3, 39); !m.empty()) {
            *page = page_tsume;
            return m;
        }
    }
    return "";
}

bool think_sheet_check(const ThinkSheetValues& v, int teai_code, int* page, std::string* message) {
    *page = page_time;
    message->clear();
    // Without the page having been shown, the book file is not opened at all. Codes of 10 and
    // above are not compared either.
    if (teai_code < 10 && v.think_page_shown && book_teai_reader) {
        const int file_teai = book_teai_reader(v.book_files[static_cast<std::size_t>(v.book_slot)]);
        // The message was cleared above and stays empty, which tells the caller to show nothing
        // more.
        if (file_teai < 0) return false;
        if (file_teai != teai_code) {
            *message = "この定跡ファイルは、手合割が違います。";
            return false;
        }
    }
    // The note about a corrected limit is dropped because this is only a trial;
    // time_page_copy_back runs the same conversion and reports it. Testing the corrected value
    // matters: "3" counts as 5 seconds and passes, "0" stays 0 and is refused with a main time of
    // 0.
    std::string ignored;
    const int limit = think_limit_for_entry(v.think_limit, think_seconds, &ignored);
    if (v.com_time_index == 0 && limit == 0) {
        *message = "コンピュータを持ち時間０、切れ負けの設定にはできません。";
        return false;
    }
    // Index 0 stands for zero in both lists, so this pair would leave the human no time at all.
    if (v.human_time_index == 0 && v.byoyomi_index == 0) {
        *message = "人の持ち時間０、切れ負けの設定にはできません。";
        return false;
    }
    return true;
}

// Reads leading digits and ignores what follows, so "30秒" gives 30. The text comes from an
// editable combo box and is never refused, only corrected. 0 passes through unchanged.
int think_limit_for_entry(std::string_view text, int current, std::string* message) {
    message->clear();
    text = trimmed(text);
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    // Used when the text has no leading digit, as with "" or "-5". The current value then goes
    // through the same limits as a typed one.
    int value = current;
    if (digits > 0) {
        long long v = 0;
        // At most nine digits are read, so the value fits an int however long the entry is. Longer
        // numbers are cut to 999999999 or less, for example 1234567890 to 123456789, and normally
        // end at the 600 limit.
        std::from_chars(text.data(), text.data() + std::min<std::size_t>(digits, 9), v);
        value = static_cast<int>(v);
    }
    // The engine ends its search a second and a half before the limit, so a shorter limit
    // than five seconds would leave it almost no search at all.
    if (value >= 1 && value <= 4) {
        *message = "コンピュータの時間制限を最低の５秒にします。";
        return 5;
    }
    if (value > 600) {
        *message = "コンピュータの時間制限を上限の600秒にします。";
        return 600;
    }
    return value;
}

// Shared by think_sheet_copy_back and new_game_think_copy_back. Notes are appended, so messages
// already in the vector are kept.
void think_page_copy_back(const ThinkSheetValues& v, int installed_mb,
                          std::vector<std::string>& messages) {
    learning_enabled = byte(v.learning);
    quendo::book_choice = v.book_choice;
    quendo::hint_level = byte(v.hint_level);
    quendo::play_to_end = byte(v.play_to_end);
    randomness = byte(randomness_from_boxes(v.random_book, v.random_think));
    ponder_enabled = v.ponder;
    bool lowered = false;
    // The cast to unsigned expects an entry already checked to be 1 or more; a negative number
    // would wrap to a very large one and be treated as a request for the maximum.
    quendo::book_max_positions = book_max_positions_for_entry(
        static_cast<unsigned>(integer_field_value(v.book_max_positions)), installed_mb, &lowered);
    if (lowered) {
        // Built after the assignment, so the note names the lowered size and not the one entered.
        messages.push_back("搭載メモリが足りないので、定跡最大手数は" +
                           std::to_string(quendo::book_max_positions) + "手にします。");
    }
}

// Reads only the one file belonging to the chosen handicap, and only if at least one side uses a
// book; choice 0 on both sides makes the file irrelevant.
bool new_game_book_check(const ThinkSheetValues& v, int handicap, std::string* message) {
    message->clear();
    if (v.book_choice[0] == 0 && v.book_choice[1] == 0) return true;
    // Handicaps outside 0..9 have no book file to compare, so they pass. This test also guards the
    // array index below.
    if (handicap < 0 || handicap > 9 || !book_teai_reader) return true;
    const std::string& path = v.book_files[static_cast<std::size_t>(handicap)];
    const int file_teai = book_teai_reader(path);
    if (file_teai < 0) return false;
    if (file_teai != handicap) {
        *message = "この定跡ファイル'" + path + "'は、手合割が違います。";
        return false;
    }
    return true;
}

std::vector<std::string> new_game_think_copy_back(const ThinkSheetValues& v, int installed_mb) {
    std::vector<std::string> messages;
    // Covers slots 0 to 9 only; the eleventh entry of the table keeps its setting.
    // think_sheet_copy_back differs in storing just the slot its page showed.
    for (int slot = 0; slot < 10; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        book_file_table[i] = fit(v.book_files[i], book_file_capacity);
    }
    think_page_copy_back(v, installed_mb, messages);
    return messages;
}

// Also called by think_sheet_copy_back, which collects its notes separately in order to show them
// first.
void time_page_copy_back(const ThinkSheetValues& v, std::vector<std::string>& messages) {
    quendo::check_warning = byte(v.check_warning);
    quendo::human_mate_detection = v.human_mate_detection;
    // The control means the opposite of the setting: free rule on stores a rule check of 0.
    rule_check = v.free_rule ? 0 : 1;
    time_control.human_vs_human_clock = v.human_vs_human_clock;
    com_main_time = main_time_for_index(v.com_time_index);
    time_control.human_main_time = main_time_for_index(v.human_time_index);
    time_control.human_byoyomi = byoyomi_for_index(v.byoyomi_index);
    std::string note;
    // The present setting is passed as the fallback, so an entry without a number keeps it.
    // think_sheet_check uses the same fallback and so judges the value that gets stored here.
    think_seconds = think_limit_for_entry(v.think_limit, think_seconds, &note);
    if (!note.empty()) messages.push_back(note);
}

// Writes only the parts named by the two flags; settings of a part left out are not touched.
// rule_check_changed may be null.
std::vector<std::string> think_sheet_copy_back(const ThinkSheetValues& v, int teai_code,
                                               int installed_mb, bool with_think_and_time,
                                               bool with_tsume, bool* rule_check_changed) {
    std::vector<std::string> messages;
    // Saved before time_page_copy_back can change it. When that part is left out, both values are
    // equal and the caller is told false.
    const int old_rule = rule_check;
    if (with_think_and_time) {
        (void)teai_code;
        book_file_table[static_cast<std::size_t>(v.book_slot)] =
            fit(v.book_files[static_cast<std::size_t>(v.book_slot)], book_file_capacity);
        think_page_copy_back(v, installed_mb, messages);
        quendo::book_ref_comments = v.book_ref_comments;
        std::vector<std::string> time_notes;
        time_page_copy_back(v, time_notes);
        // Puts the think-limit note ahead of the book-size note, although the thinking page was
        // copied first.
        messages.insert(messages.begin(), time_notes.begin(), time_notes.end());
    }
    if (with_tsume) {
        tsume_method = v.long_method ? 2 : 0;
        tsume_progress_depth = v.five_moves ? 5 : 3;
        short_mate_memory = short_mate_memory_for_index(v.short_memory_index);
        long_mate_memory = long_mate_memory_for_index(v.long_memory_index);
        // Takes the long-mate index on purpose: this memory has no control of its own and follows
        // that choice.
        kai_hash_memory = kai_memory_for_index(v.long_memory_index);
        variation_check_moves = variation_check_moves_for_entry(
            static_cast<int>(integer_field_value(v.variation_moves)));
        tsume_comment_record = v.comment_record;
        tsume_bookmark_record = v.bookmark_record;
        tsume_futile_check = v.futile_check;
    }
    if (rule_check_changed) *rule_check_changed = rule_check != old_rule;
    return messages;
}

// The position in this list is the index that short_mate_memory_for_index receives. Entries may
// therefore only be dropped from the end, which is why the loop stops at the first size that
// doesn't fit.
std::vector<int> short_memory_list_mb(int installed_mb, bool nt_family) {
    std::vector<int> list;
    for (int mb : short_memory_mb) {
        if (mb > installed_mb || (!nt_family && mb >= 256)) break;
        list.push_back(mb);
    }
    return list;
}

// Each entry adds a fixed extra to the table size and then checks the sum together with the
// short-mate memory. With 512 MB installed and short_mb 1, entry 8 needs 256 + 120 = 376 and fits,
// entry 9 needs 512 + 140 = 652 and ends the list.
std::vector<LongMemoryEntry> long_memory_list(int installed_mb, int short_mb, bool nt_family) {
    static constexpr std::array<int, 11> extra = {8, 10, 12, 16, 24, 32, 48, 64, 120, 140, 350};
    std::vector<LongMemoryEntry> list;
    for (int i = 0; i <= 10; ++i) {
        const int a = 1 << i;  // 65536 << i entries of 16 bytes, in MB
        const int c = a + extra[static_cast<std::size_t>(i)];
        // Stopping is enough because the sums grow with i, and it keeps list positions equal to
        // memory indexes. Without nt_family the list ends before the 256 MB table, leaving at most
        // eight entries.
        if (c + short_mb > installed_mb || (!nt_family && a >= 256)) break;
        list.push_back({c, c + short_mb});
    }
    return list;
}

// ------------------------------------------------------------------ players

std::string cut_player_name(std::string_view name) {
    return codec::cp932_truncate(name, player_name_max_bytes);
}

// Appends to names without clearing it. The first file that can be read decides: even if it holds
// no usable name, the second is not tried and the result is true.
bool read_player_list(std::vector<std::string>& names) {
    for (const char* stem : {"対局者", "player"}) {
        std::string bytes;
        const std::string path = find_list_file(stem);
        if (path.empty() || !files::read_all(path, bytes)) continue;
        const std::string text = codec::from_cp932(bytes);
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            // Handles a last line without a line break; at then moves past the end and the loop
            // finishes.
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            at = end + 1;
            // The CR goes before the test for an empty line, otherwise a blank line in a CR LF
            // file would become a name.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line.front() == '#') continue;
            names.push_back(codec::cp932_truncate(line, 4095));
        }
        return true;
    }
    return false;
}

// history may be null, which leaves only the list. With history A and list A, B, mode 2 gives A,
// B; mode 0 gives A, B from the list alone; any other mode gives A, A, B.
std::vector<std::string> player_name_choices(const CInputHistory* history, int mode,
                                             const std::vector<std::string>& list) {
    std::vector<std::string> out;
    if (history && mode != history_none)
        for (int i = 0; i < history->GetCount(); ++i) out.push_back(history->GetAt(i));
    for (const std::string& name : list) {
        if (mode == history_without_repeats && history && history->Contains(name)) continue;
        out.push_back(name);
    }
    return out;
}

CInputHistory load_player_history() {
    // The object is created with its capacity in any case and stays empty when the history is
    // switched off, so callers need no special case.
    CInputHistory history("対局者", info_history_count);
    if (player_history_mode != history_none) history.Load();
    return history;
}

// Reads the saved history afresh, adds to it and writes it back, so names from earlier games are
// kept within the capacity.
void update_player_history(const std::array<int, 2>& types,
                           const std::array<std::string, 2>& names) {
    if (player_history_mode == history_none) return;
    CInputHistory history = load_player_history();
    bool added = false;
    for (std::size_t side = 0; side < 2; ++side) {
        // Type 0 is a human player and type 2 a serial one; sides of other types add nothing.
        const bool human = types[side] == 0 && !names[side].empty();
        // The prefix "通信:" takes five CP932 bytes, two for each kanji and one for the colon, so
        // more than five means a name follows. Only the length is tested, not the prefix itself.
        const bool serial = types[side] == 2 && codec::to_cp932(names[side]).size() > 5;
        // Sente is added before gote, so when both are new, gote's name ends up on top.
        if (human || serial) added |= history.Add(names[side]) != 0;
    }
    // The file is left alone when neither side supplied a name that was added.
    if (added) history.Save();
}

}  // namespace quendo::settings
