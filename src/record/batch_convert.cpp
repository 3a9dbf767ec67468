#include "record/batch_convert.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/text_programs.h"
#include "program/window_title.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record/kif_writer.h"
#include "record/kifu_tree.h"
#include "record/record_files.h"

namespace quendo {

BatchSettings batch_settings;

namespace {

namespace fs = std::filesystem;

// The result file as written so far (UTF-8, LF); rewritten whole after each converted file,
// so it is never left half-written.
std::string result_text;
// The first failed write of the result file, shown once at the end of the run.
std::string result_error;

bool write_result_file() {
    std::string error;
    if (files::write_atomic(batch_settings.result_path,
                            codec::to_cp932(codec::lf_to_crlf(result_text)), &error))
        return true;
    if (result_error.empty()) result_error = error;
    return false;
}

// Every record file of the run gets a line: converted, kept, or why it failed.
void report_file(const std::string& line) {
    result_text += line + "\n";
    write_result_file();
}

std::string lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string with_slash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// A header text as a field holds it: cut to the field's byte limit.
std::string field_text(const std::string& text) {
    return codec::cp932_truncate(text, kifu_header_max_bytes);
}

void set_header_field(int field, const std::string& text) {
    if (text.empty()) return;
    std::string& value = kifu_header[static_cast<std::size_t>(field)];
    if (batch_settings.rewrite_header || value.empty()) value = field_text(text);
}

}  // namespace

const char* batch_input_extension(int kind) {
    static constexpr const char* kExtensions[] = {"kif", "ki2", "bod", "csa", "txt"};
    return kExtensions[std::clamp(kind, 0, 4)];
}

int batch_convert_file(const std::string& name, int kind, const std::string& folder) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return 0;
    if (lower_ascii(name.substr(dot + 1)) != batch_input_extension(kind)) return 0;
    const std::string source = with_slash(folder) + name;
    // The result file lies in the folder too; a TXT run must not take it for a record.
    if (source == batch_settings.result_path) return 0;
    const bool ki2 = batch_settings.output_format == batch_out_ki2;
    const std::string target_name = name.substr(0, dot) + (ki2 ? ".ki2" : ".kif");
    const std::string target = with_slash(folder) + target_name;
    if (!batch_settings.rewrite_files && files::exists(target)) {
        report_file(name + "：変換先(" + target_name + ")があるため変換せず");
        return 0;
    }

    int r = kifu_read_any(source);
    if (r != 0) {
        // A file read only in part is not written: its target would lose the rest.
        platform::show_error(kifu_read_message(r, source), r == -1 ? "棋譜読込みエラー" : "Quendo");
        report_file(name + "：読込みエラー");
        return 1;
    }
    set_current_file_name(source);

    set_header_field(hdr_start_time, batch_settings.start_date);
    set_header_field(hdr_kisen, batch_settings.event);
    set_header_field(hdr_time_limit, batch_settings.time_control);
    set_header_field(hdr_place, batch_settings.place);
    set_header_field(hdr_user1 + 4, batch_settings.user5);
    if (batch_settings.delete_place) kifu_header[hdr_place].clear();
    if (batch_settings.delete_comments) kifu_delete_comments_from(0);

    if ((ki2 ? kifu_write_ki2(target) : kifu_write_kif(target)) != 0) {
        platform::show_error(kifu_write_error);
        report_file(name + " -> " + target_name + "：書込みエラー " + kifu_write_error);
        return 1;
    }
    ++batch_settings.count;
    report_file("No." + std::to_string(batch_settings.count) + " " + name + " -> " + target_name);
    return 0;
}

int batch_convert_folder(const std::string& folder, int kind, int include_subfolders) {
    fs::path path(folder);
    std::string leaf = path.filename().string();
    if (leaf == "." || leaf == "..") return 0;
    std::vector<files::FolderEntry> entries;
    // A folder that cannot be entered is skipped.
    if (!files::list_folder(folder, entries) && entries.empty()) return 0;
    // Byte order of the names, so a run is the same on every file system.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& entry : entries) {
        if (entry.is_folder) {
            if (include_subfolders && !entry.is_link)
                batch_convert_folder((path / entry.name).string(), kind, include_subfolders);
        } else if (entry.is_file) {
            batch_convert_file(entry.name, kind, folder);
        }
    }
    return 0;
}

int batch_convert_records() {
    BatchSettings& s = batch_settings;
    if (!s.rewrite_files && s.input_kind == s.output_format) {
        platform::show_warning(
            "変換後のファイル名が同じ場合は、「棋譜ファイルを書き換える」をチェックしなければ"
            "いけません。");
        return -1;
    }
    // Without an existing folder the result file would land wherever the program runs.
    if (s.folder.empty() || !files::is_directory(s.folder)) {
        platform::show_warning("フォルダ(" + s.folder + ")がありません。");
        return -1;
    }
    const std::string folder = with_slash(s.folder);
    stamp_date_time();
    s.result_path = folder + make_unique_record_name(folder, "txt") + ".txt";
    result_text = "--- " + s.result_path + " ---\n";
    result_error.clear();
    result_text += "Quendo V7.00 棋譜変換実行結果\n";
    result_text += "フォルダ：" + folder + "\n";
    result_text += "変換開始日時：" + date_stamp_text + " " + time_stamp_text + "\n";
    result_text += "・設定棋譜情報\n";
    result_text +=
        std::string("棋譜情報の書き換え：") + (s.rewrite_header ? "あり" : "なし") + "\n";
    auto line = [](const char* label, const std::string& text) {
        if (!text.empty()) result_text += std::string(label) + "：" + field_text(text) + "\n";
    };
    line("開始日時", s.start_date);
    line("棋戦", s.event);
    line("場所", s.place);
    line("持ち時間", s.time_control);
    line("ユーザ定義5", s.user5);
    if (s.delete_place) result_text += "場所削除\n";
    if (s.delete_comments) result_text += "コメント削除\n";
    result_text += "----------------------\n";
    if (!write_result_file()) {
        platform::show_error(result_error);
        return -1;
    }

    {
        busy_guard busy(busy_kind::searching);
        s.count = 0;
        batch_convert_folder(folder, s.input_kind, s.include_subfolders);
    }
    update_frame_title();
    if (shell_hooks.record_changed) shell_hooks.record_changed();
    notify_position_changed();

    // A result file that could not be written (a full disk) is said once, not per file.
    if (!result_error.empty()) platform::show_error(result_error);
    platform::set_status_text("連続変換棋譜数：" + std::to_string(s.count));
    platform::play_warning_beep();
    if (!open_text_file(s.result_path, text_open_order::desktop_first))
        platform::show_error("テキストファイル(" + s.result_path + ")の表示に失敗しました。\n" +
                             text_open_failure_hint(s.result_path));
    return s.count;
}

}  // namespace quendo
