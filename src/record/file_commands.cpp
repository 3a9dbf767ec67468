// Opening records: File > Open, the recent files and the command line, mate problems, and
// the next or previous file of the current one's folder.
#include "record/file_commands.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "program/recent_list.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/bookmarks.h"
#include "record/csa_reader.h"
#include "record/file_commands_internal.h"
#include "record/file_commands_stamps.h"
#include "record/kif_reader.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/record_files.h"
#include "settings/settings.h"

namespace quendo {

std::string record_file_path;
std::string record_file_name;
std::string record_name = new_record_name;
bool record_read_partly = false;
int open_filter_index = 0;
int tsume_filter_index = 0;
int save_filter_index = 0;

namespace file_commands_detail {

std::string folder_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string with_slash(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

void set_document_modified(bool modified) {
    if (shell_hooks.set_document_modified) shell_hooks.set_document_modified(modified);
}

void redraw_record() {
    if (shell_hooks.record_changed) shell_hooks.record_changed();
    notify_position_changed();
}

void go_to_last_move() {
    for (int guard = 0; guard < ply_count && kifu_susumeru() == 0; ++guard) {
    }
}

bool main_line_ends_interrupted() {
    const kifu_node* node = kifu_start_node();
    while (node && node->child) node = node->child;
    return node && node != kifu_start_node() && node->is_result() && node->to == kifu_interrupt;
}

}  // namespace file_commands_detail

using namespace file_commands_detail;

namespace {

constexpr const char* kOnLoadBookmark = "読み込み時表示";

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string upper_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string strip_extension(const std::string& name) {
    std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The filter a chosen file's extension stands for in the Open dialog.
int open_filter_of(const std::string& ext, int fallback) {
    static const char* const kExt[] = {"kif", "ki2", "bod", "qj2", "csa"};
    for (int i = 0; i < 5; ++i)
        if (ext == kExt[i]) return i + 1;
    return fallback;
}

bool ask_first_when_modified() {
    if (!save_confirm || kifu_pool.empty() || !kifu_modified()) return true;
    return ask_save_record() != platform::Answer::cancel;
}

// The CSA reader takes a text in which it meets no statement of the format at all (a KIF
// text under a .csa name) for an empty even game. A file with something in it that reads as
// nothing is reported as a reading error instead (1, as for a syntax error): the user is told,
// and the file, which keeps its name, is not written over by 上書き保存 with an empty record.
int refuse_unread_csa(const std::string& path, int r) {
    if (r != 0 || file_extension(path) != "csa" || csa_statements_read() != 0) return r;
    std::string bytes;
    if (kifu_read_file_bytes(path, bytes) != 0 ||
        bytes.find_first_not_of(" \t\r\n") == std::string::npos)
        return r;
    kifu_read_error = "CSA形式の棋譜として読める行がありません。";
    return 1;
}

void after_reading_shown() {
    platform::set_status_text("");
    redraw_record();
    update_frame_title();
}

}  // namespace

void set_current_file_name(const std::string& path) {
    record_file_path = path;
    record_file_name = name_of(path);
    std::string ext = file_extension(record_file_name);
    record_name = (ext == "kif" || ext == "ki2" || ext == "bod") ? strip_extension(record_file_name)
                                                                 : record_file_name;
}

int current_file_type() {
    std::string ext = file_extension(record_file_name);
    if (ext == "kif") return 0;
    if (ext == "ki2") return 1;
    if (ext == "bod") return 2;
    return -1;
}

void new_record() {
    kifu_clear();
    kifu_clear_header();
    // A new record is an even game: the handicap of the last game or record must not stay
    // behind the even board (the book, the header and the next game read it).
    teai = teai_even;
    setup_new_game(teai_even);
    kifu_current = kifu_start_node();
    record_file_path.clear();
    record_file_name.clear();
    record_name = new_record_name;
    record_read_partly = false;
    set_document_modified(false);
    after_reading_shown();
}

int load_record_file(const std::string& path) {
    // Book reference mode stays on through a load, even when the record brings another
    // handicap: the loader does not end it.
    set_document_modified(false);
    int r = refuse_unread_csa(path, kifu_read_any(path));
    if (r == -3 || r == -4) {
        platform::show_error(kifu_read_message(r, path));
        return -1;
    }
    if (r == -1) {
        platform::show_error(kifu_read_message(r, path), "棋譜読込みエラー");
        return -1;
    }
    if (r != 0) platform::show_error(kifu_read_message(r, path));
    set_current_file_name(path);
    record_read_partly = r != 0;
    record_folder = folder_of(path);
    after_reading_shown();
    if (app_mode == shell_mode::editing && kifu_length() > 0) {
        kifu_clear();
        platform::show_warning("盤面編集中なので、棋譜は消しました。", "警告");
    }
    recent_list.Add(path);
    int result = r == 0 ? 0 : -1;
    switch (on_load_display) {
        case 1:
            go_to_last_move();
            break;
        case 2:
            if (main_line_ends_interrupted()) go_to_last_move();
            break;
        case 3: {
            int node = bookmark_find_node(kOnLoadBookmark);
            if (node < 0) return -1;
            kifu_go_to_node(node);
            break;
        }
        default:
            break;
    }
    redraw_record();
    return result;
}

int open_record_or_book() {
    if (!ask_first_when_modified()) return 0;
    platform::FileDialogRequest request;
    request.title = "棋譜・盤面・定跡ファイルの読み込み";
    request.folder = with_slash(record_folder);
    request.filters = {{"棋譜(*.kif)", "*.kif"},    {"棋譜(*.ki2)", "*.ki2"},
                       {"盤面(*.bod)", "*.bod"},    {"定跡 (*.qj2)", "*.qj2"},
                       {"CSA棋譜(*.csa)", "*.csa"}, {"棋譜(*.kif, *.ki2)", "*.kif *.ki2"},
                       {"すべてのﾌｧｲﾙ (*.*)", "*"}};
    int initial = open_filter_index;
    if (initial < 1 || initial > 7) initial = default_record_format == 1 ? 2 : 1;
    request.filter_index = initial;
    platform::FileDialogAnswer answer;
    if (!platform::ask_open_file(request, answer)) return 0;
    const std::string& path = answer.path;
    std::string ext = file_extension(path);
    // The filter the user left selected; a chooser that cannot tell gives the extension's.
    open_filter_index = answer.filter_index >= 1 && answer.filter_index <= 7
                            ? answer.filter_index
                            : open_filter_of(ext, initial);
    if (ext == "qj2") {
        if (shell_hooks.open_book)
            shell_hooks.open_book(path);
        else
            platform::set_status_text("定跡ファイルの読込みは、まだ組み込まれていません。");
        return 0;
    }
    return load_record_file(path) == -1 ? -1 : 1;
}

void open_recent_file(const std::string& path) {
    if (file_extension(path) == "qj2") {
        if (shell_hooks.open_book)
            shell_hooks.open_book(path);
        else
            platform::set_status_text("定跡ファイルの読込みは、まだ組み込まれていません。");
        return;
    }
    load_record_file(path);
}

int open_mate_problem(bool short_list) {
    if ((app_mode == shell_mode::editing || app_mode == shell_mode::editing_piece_held) &&
        shell_hooks.end_board_edit)
        shell_hooks.end_board_edit();
    if (!ask_first_when_modified()) return 0;
    platform::FileDialogRequest request;
    request.title = "詰将棋（盤面）ファイルの読み込み";
    request.folder = with_slash(tsume_folder);
    if (short_list) {
        request.filters = {{"詰将棋/盤面(*.bod)", "*.bod"}, {"すべてのﾌｧｲﾙ (*.*)", "*"}};
        request.filter_index = 1;
    } else {
        request.filters = {{"詰将棋/盤面(*.bod)", "*.bod"},
                           {"棋譜(*.KIF)", "*.kif"},
                           {"棋譜(*.KI2)", "*.ki2"},
                           {"CSA棋譜(*.csa)", "*.csa"},
                           {"棋譜(*.kif, *.ki2)", "*.kif *.ki2"},
                           {"詰将棋/盤面/棋譜(*.bod, *.kif, *.ki2)", "*.bod *.kif *.ki2"},
                           {"すべてのﾌｧｲﾙ (*.*)", "*"}};
        request.filter_index =
            tsume_filter_index >= 1 && tsume_filter_index <= 7 ? tsume_filter_index : 1;
    }
    std::string path;
    if (!platform::ask_open_file(request, path)) return 0;
    std::string ext = file_extension(path);
    if (ext == "qj2") {
        platform::play_warning_beep();
        return 0;
    }
    if (!short_list) {
        static const char* const kExt[] = {"bod", "kif", "ki2", "csa"};
        for (int i = 0; i < 4; ++i)
            if (ext == kExt[i]) tsume_filter_index = i + 1;
    }
    set_document_modified(false);
    // The list offers CSA files, so they go to the CSA reader; everything else, whatever its
    // extension, to the KIF reader.
    int r = ext == "csa" ? refuse_unread_csa(path, kifu_read_any(path)) : kifu_read_file(path);
    if (r == -1) {
        platform::show_error(kifu_read_message(-1, path), "棋譜読込みエラー");
        return -1;
    }
    if (r == -4) {
        platform::show_error(kifu_read_message(r, path));
        return -1;
    }
    if (r != 0) platform::show_error(kifu_read_message(1, path));
    set_current_file_name(path);
    record_read_partly = r != 0;
    tsume_folder = folder_of(path);
    // A solved problem is offered for saving beside the problem, as an opened record is.
    record_folder = tsume_folder;
    after_reading_shown();
    recent_list.Add(path);
    return 1;
}

int find_sibling_file(int direction, std::string& path) {
    std::size_t slash = record_file_path.find_last_of('/');
    std::size_t dot = record_file_path.find_last_of('.');
    if (slash == std::string::npos || dot == std::string::npos || dot < slash) return 0;
    const std::string folder = record_file_path.substr(0, slash + 1);
    const std::string ext = lower(record_file_path.substr(dot + 1));
    struct Entry {
        std::string stem;
        std::string name;
    };
    std::vector<Entry> entries;
    constexpr std::size_t kMaxEntries = 4096;
    std::vector<files::FolderEntry> listing;
    files::list_folder(folder, listing);
    for (auto& file : listing) {
        if (!file.is_file) continue;
        std::string name = std::move(file.name);
        if (file_extension(name) != ext) continue;
        entries.push_back({strip_extension(name), name});
        if (entries.size() >= kMaxEntries) break;
    }
    // Byte order of the names, so upper-case names come before lower-case ones.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.stem < b.stem; });
    const std::string current = upper_ascii(strip_extension(record_file_name));
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const Entry& e) { return upper_ascii(e.stem) == current; });
    if (it == entries.end()) return 0;
    if (direction == 0) {
        if (it + 1 == entries.end()) return 0;
        ++it;
    } else {
        if (it == entries.begin()) return 0;
        --it;
    }
    // The sibling's own name: on this system a name differing only in case is another file.
    path = folder + it->name;
    return 1;
}

namespace {
void open_sibling(int direction) {
    std::string path;
    if (find_sibling_file(direction, path) != 1) {
        platform::play_warning_beep();
        return;
    }
    if (!kifu_pool.empty() && kifu_modified() && ask_save_record() == platform::Answer::cancel)
        return;
    load_record_file(path);
    if (replay_is_running()) platform::set_status_text("");
}
}  // namespace

void open_next_file() {
    open_sibling(0);
}

void open_prev_file() {
    open_sibling(1);
}

void install_file_command_hooks() {
    // Start-up: no file yet, until the command line opens one.
    record_file_path.clear();
    record_file_name.clear();
    record_name = new_record_name;
    record_read_partly = false;
    shell_hooks.open_record = [](const std::string& path) { return load_record_file(path) == 0; };
    shell_hooks.open_recent_file = [](const std::string& path) { open_recent_file(path); };
    shell_hooks.ask_save_record = [] { return ask_save_record(); };
    shell_hooks.stamp_date_time = [] { stamp_date_time(); };
    static bool title_added = false;
    if (!title_added) {
        title_added = true;
        add_title_source([](TitleState& s) {
            if (record_name != new_record_name) s.record_name = record_name;
            s.record_file_name = record_file_name.empty() ? new_record_name : record_file_name;
            s.record_modified = !kifu_pool.empty() && kifu_modified() != 0;
        });
    }
}

}  // namespace quendo
