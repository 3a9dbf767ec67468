#include "app/shell_commands.h"

#include "app/commands.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "program/shell_state.h"
#include "program/text_programs.h"
#include "record/clipboard_export.h"
#include "record/file_commands.h"
#include "settings/settings.h"
#include "shell/command_ids.h"

namespace quendo::app {

namespace {
struct TextFile {
    int id;
    const char* name;
    const char* second;
};
const TextFile kTextFiles[] = {
    {cmd::text_player, "対局者", "player"}, {cmd::text_kisen, "棋戦", "kisen"},
    {cmd::text_senkei, "戦型", "senkei"},   {cmd::text_title, "表題", "subj"},
    {cmd::text_time, "持ち時間", ""},       {cmd::text_place, "場所", ""},
    {cmd::text_source, "掲載", ""},         {cmd::text_user1, "ユーザ1", "user1"},
    {cmd::text_user2, "ユーザ2", "user2"},  {cmd::text_user3, "ユーザ3", "user3"},
    {cmd::text_user4, "ユーザ4", "user4"},  {cmd::text_user5, "ユーザ5", "user5"},
};

// The setting names the sibling as on the system it came from ("Orvistel.exe"); here program
// names have no ".exe". A bare name is looked for beside this program, then on the search path.
std::string without_exe(const std::string& path) {
    const std::size_t n = path.size();
    if (n > 4 && (path.compare(n - 4, 4, ".exe") == 0 || path.compare(n - 4, 4, ".EXE") == 0))
        return path.substr(0, n - 4);
    return path;
}

std::string find_sibling(const std::string& path) {
    for (const std::string& candidate : {without_exe(path), path}) {
        if (candidate.empty()) continue;
        if (candidate.find('/') != std::string::npos) {
            if (files::exists(candidate)) return candidate;
            continue;
        }
        if (files::exists(program_folder + candidate)) return program_folder + candidate;
        const std::string found = platform::find_program(candidate);
        if (!found.empty()) return found;
    }
    return "";
}
}  // namespace

bool launch_database(const std::string& path, const std::vector<std::string>& args) {
    const std::string program = find_sibling(path);
    if (!program.empty() && platform::start_program(program, args, program_folder)) return true;
    // The plain system beep, whatever the warning-sound setting.
    platform::backend().warning_beep();
    platform::show_error("起動に失敗しました。(" + without_exe(path) + ")");
    return false;
}

bool edit_text_file(const std::string& name, const std::string& second_name) {
    std::string found;
    for (const std::string& stem : {name, second_name}) {
        if (stem.empty()) continue;
        const std::string path = find_list_file(stem);
        if (path.empty()) continue;
        if (found.empty()) found = path;
        if (open_text_file(path, text_open_order::desktop_first)) return true;
    }
    platform::backend().warning_beep();
    platform::show_error("テキストファイル(" + settings_folder + name +
                         ".txt)の編集に失敗しました。\n" + text_open_failure_hint(found));
    return false;
}

bool open_record_in_editor(const std::string& path) {
    // The editor gets the path as its one argument: no shell reads the file's name. Without
    // a usable editor setting the desktop's own application for the file opens it.
    if (open_text_file(path, text_open_order::editor_first)) return true;
    platform::backend().warning_beep();
    platform::show_error("棋譜ファイル(" + path + ")の編集に失敗しました。\n" +
                         text_open_failure_hint(path));
    return false;
}

void install_shell_commands() {
    set_command_handler(cmd::open_in_editor, [] { open_record_in_editor(record_file_path); });
    set_command_handler(cmd::db_start, [] { launch_database(record_database_path, {}); });
    set_command_handler(cmd::tsume_db_start, [] { launch_database(tsume_database_path, {}); });
    // The position search hands the board over as text, the registration the record file's
    // path, both through the clipboard, which the database reads when it starts.
    set_command_handler(cmd::db_search, [] {
        if (copy_board_text() != 0) return;
        launch_database(record_database_path, {});
    });
    set_command_handler(cmd::db_register, [] {
        if (record_file_path.empty() || !files::exists(record_file_path)) return;
        if (copy_string_to_clipboard(record_file_path) != 0) return;
        launch_database(record_database_path, {});
    });
    for (const TextFile& t : kTextFiles) {
        const std::string name = t.name, second = t.second;
        set_command_handler(t.id, [name, second] { edit_text_file(name, second); });
    }
    set_command_handler(cmd::branching, [] { kifu_branching = kifu_branching ? 0 : 1; });
    for (auto [id, value] : {std::pair{cmd::thinking_none, 0}, std::pair{cmd::thinking_one, 1},
                             std::pair{cmd::thinking_three, 2}}) {
        set_command_handler(id, [value = value] {
            thinking_display = static_cast<std::uint8_t>(value);
            if (value == 0) platform::set_status_text("");
        });
    }
}

}  // namespace quendo::app
