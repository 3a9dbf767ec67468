// Saving records: File > Save as in every writable format, File > 上書き保存, and the save
// questions asked before a record is replaced or the program ends.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <iterator>

#include "platform/files.h"
#include "platform/paths.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "program/recent_list.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/bookmarks.h"
#include "record/diagram.h"
#include "record/file_commands.h"
#include "record/file_commands_internal.h"
#include "record/file_commands_stamps.h"
#include "record/kif_writer.h"
#include "record/kifu_tree.h"
#include "record/record_files.h"
#include "settings/settings.h"

namespace quendo {

using namespace file_commands_detail;

namespace {

constexpr const char* kOnLoadBookmark = "読み込み時表示";

// The filters of Save as, by index from 1; what each writes. In book editing the book's
// filter is inserted as the fifth, so that the English ones and CSA move down by one.
enum class SaveKind { kif, ki2, bod, gbd, gam, txt, csa, book };
struct SaveFilter {
    const char* description;
    const char* pattern;
    const char* extension;
    SaveKind kind;
    bool board;
};
constexpr SaveFilter kSaveFilters[] = {
    {"棋譜(*.kif)", "*.kif", "kif", SaveKind::kif, false},
    {"棋譜(*.ki2)", "*.ki2", "ki2", SaveKind::ki2, false},
    {"盤面(*.bod)", "*.bod", "bod", SaveKind::bod, true},
    {"外字盤面(*.gbd)", "*.gbd", "gbd", SaveKind::gbd, true},
    {"英語表記棋譜(*.gam)", "*.gam", "gam", SaveKind::gam, false},
    {"英語表記盤面(*.txt)", "*.txt", "txt", SaveKind::txt, true},
    {"CSA棋譜(*.csa)", "*.csa", "csa", SaveKind::csa, false},
};
constexpr int kFilterCount = static_cast<int>(std::size(kSaveFilters));
constexpr SaveFilter kBookFilter = {"定跡(*.qj2)", "*.qj2", "qj2", SaveKind::book, false};
constexpr int kBookFilterIndex = 5;

int filter_count(bool book) {
    return kFilterCount + (book ? 1 : 0);
}

const SaveFilter& filter_at(int index, bool book = false) {
    if (!book || index < kBookFilterIndex) return kSaveFilters[index - 1];
    if (index == kBookFilterIndex) return kBookFilter;
    return kSaveFilters[index - 2];
}

// The index a filter has outside book editing (the one remembered); 0 for the book's.
int plain_index(int index, bool book) {
    if (!book || index < kBookFilterIndex) return index;
    return index == kBookFilterIndex ? 0 : index - 1;
}

// The filter a name's extension stands for; 0 when it names none of them.
int filter_of_extension(const std::string& ext, bool book = false) {
    for (int i = 1; i <= filter_count(book); ++i)
        if (ext == filter_at(i, book).extension) return i;
    return 0;
}

bool book_editing() {
    return (app_mode == shell_mode::book_editing || app_mode == shell_mode::book_piece_held) &&
           shell_hooks.save_book_as;
}

// Moves the on-load bookmark to the current node, so that the file opens at this position.
void move_on_load_bookmark() {
    if (on_load_display != 3 || kifu_pool.empty()) return;
    bookmark_delete_name(kOnLoadBookmark);
    bookmark_set(kifu_node_index(kifu_current), kOnLoadBookmark);
}

int write_english(const std::function<int(const std::string&)>& writer, const std::string& path) {
    if (!writer) {
        platform::set_status_text("英語表記の保存は、まだ組み込まれていません。");
        return -1;
    }
    return writer(path);
}

// A failed save's message: what could not be saved, then why, in the words the file layer
// gave (write-protected, no space, a folder missing, a link refused...).
std::string save_failure(const char* what, const std::string& path) {
    std::string text = std::string(what) + "(" + path + ")";
    if (!kifu_write_error.empty()) text += "\n" + kifu_write_error;
    return text;
}

void saved(bool document_clean) {
    if (document_clean) set_document_modified(false);
    record_read_partly = false;
    update_frame_title();
}

// Writes a board filter's file; true when written.
bool write_board(const SaveFilter& filter, const std::string& path) {
    kifu_write_error.clear();
    int r = 0;
    if (filter.kind == SaveKind::txt) {
        r = write_english(shell_hooks.write_english_board, path);
        if (r < 0) return false;
    } else {
        r = write_diagram_file(path, filter.kind == SaveKind::gbd ? 1 : 0);
    }
    if (r != 0) {
        platform::show_error(save_failure("盤面保存エラー", path));
        return false;
    }
    record_folder = folder_of(path);
    platform::set_status_text("盤面ファイル(" + path + ")を出力しました。");
    if (filter.kind == SaveKind::bod) recent_list.Add(path);
    // A board without moves is the whole record: the file becomes the current one.
    if (kifu_pool.empty() || kifu_length() == 0) {
        set_current_file_name(path);
        kifu_modified_count = 0;
        saved(true);
    }
    return true;
}

bool write_record(const SaveFilter& filter, const std::string& path) {
    kifu_write_error.clear();
    int r = 0;
    switch (filter.kind) {
        case SaveKind::ki2:
            r = save_ki2_file(path);
            break;
        case SaveKind::csa:
            r = save_csa_file(path);
            break;
        case SaveKind::gam:
            r = write_english(shell_hooks.write_english_record, path);
            if (r < 0) return false;
            break;
        default:
            r = save_kif_file(path);
            break;
    }
    if (r != 0) {
        platform::show_error(save_failure("棋譜保存エラー", path));
        return false;
    }
    platform::set_status_text("棋譜ファイル(" + path + ")を保存しました。");
    if (filter.kind != SaveKind::gam) recent_list.Add(path);
    set_current_file_name(path);
    record_folder = folder_of(path);
    // A CSA file may hold only part of the record (variations, comments, header fields it has
    // no line for): save_csa_file then leaves the record marked modified, and so does the
    // document.
    const bool whole = filter.kind != SaveKind::csa || kifu_modified_count == 0;
    if (!whole) set_document_modified(true);
    saved(whole);
    return true;
}

// Restores the modal flag however Save as ends.
struct ModalFlag {
    int saved = platform::modal_dialog_open;
    ModalFlag() { platform::modal_dialog_open = 1; }
    ~ModalFlag() { platform::modal_dialog_open = saved; }
};

std::string default_extension() {
    return default_record_format == 1 ? "KI2" : "KIF";
}

// A record taken from the book is named "(定跡)": like a new record, that is no file's
// name, and the save commands propose a name of their own rather than "(定跡).KIF".
bool has_usable_name() {
    return !record_name.empty() && record_name != new_record_name &&
           record_name != book_record_name;
}

// The name the save questions propose: a record read from a file of another format (a CSA
// problem "07ply-01.csa") keeps its whole file name as its name; the proposed file replaces
// that extension rather than adding one after it.
std::string proposed_name() {
    if (record_name != record_file_name) return record_name;
    const std::size_t dot = record_name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? record_name : record_name.substr(0, dot);
}

// Two paths that differ at most in the case of their extension's letters.
bool same_but_extension_case(const std::string& a, const std::string& b) {
    const std::size_t dot = a.find_last_of('.');
    if (a.size() != b.size() || dot == std::string::npos || a.compare(0, dot, b, 0, dot) != 0)
        return false;
    return std::equal(a.begin() + static_cast<std::ptrdiff_t>(dot), a.end(),
                      b.begin() + static_cast<std::ptrdiff_t>(dot), [](char x, char y) {
                          return std::tolower(static_cast<unsigned char>(x)) ==
                                 std::tolower(static_cast<unsigned char>(y));
                      });
}

// The file the save questions name: the record folder, the name and the default format's
// extension in capitals. Where the file exists with its extension written otherwise (the
// record was opened as "blunder.kif"), that file is named, so that answering yes writes it
// again instead of a second file beside it on a file system that tells the cases apart.
std::string save_question_path(const std::string& name) {
    const std::string path = with_slash(record_folder) + name + "." + default_extension();
    if (files::exists(path)) return path;
    if (same_but_extension_case(record_file_path, path) && files::exists(record_file_path))
        return record_file_path;
    // A new file gets the lower-case extension that Save as writes, so that the name asked
    // about is the name a later Save as or Open finds.
    std::string lower = path;
    for (std::size_t i = lower.size() - default_extension().size(); i < lower.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    return lower;
}

}  // namespace

SaveAsTarget save_as_target(const std::string& chosen_path, int chosen_filter, int opened_with,
                            bool book) {
    const std::string ext = file_extension(chosen_path);
    const int count = filter_count(book);
    SaveAsTarget target{chosen_filter, chosen_path};
    if (target.filter < 1 || target.filter > count) {
        target.filter = filter_of_extension(ext, book);
        if (target.filter == 0) target.filter = opened_with;
    }
    if (target.filter < 1 || target.filter > count) target.filter = 1;
    const SaveFilter& filter = filter_at(target.filter, book);
    bool keeps = false;
    if (filter.kind == SaveKind::book) {
        // Any extension beginning with q names a book file.
        keeps = !ext.empty() && ext[0] == 'q';
    } else if (filter.board || filter.kind == SaveKind::csa) {
        keeps = ext == filter.extension;
    } else {
        // A kif, ki2 or gam name stays as typed (Open reads a KI2 text in x.kif and a KIF
        // text in x.ki2 alike). Any other, ".csa" among them, gets the filter's extension:
        // a ".csa" name sends the file to the CSA reader, which finds nothing in a KIF text.
        keeps = ext == "kif" || ext == "ki2" || ext == "gam";
    }
    if (!keeps) target.path += std::string(".") + filter.extension;
    return target;
}

std::string new_book_folder() {
    const std::size_t h = static_cast<std::size_t>(std::clamp(teai, 0, 9));
    const std::string folder = with_slash(folder_of(book_file_table[h]));
    const bool in_program =
        !program_folder.empty() && folder.compare(0, program_folder.size(), program_folder) == 0;
    return folder.empty() || in_program ? with_slash(settings_folder) : folder;
}

int save_kif_file(const std::string& path) {
    move_on_load_bookmark();
    return kifu_write_kif(path);
}

int save_ki2_file(const std::string& path) {
    move_on_load_bookmark();
    return kifu_write_ki2(path);
}

bool save_record_as() {
    ModalFlag modal;
    const bool book = book_editing();
    int initial = 0;
    if (book)
        initial = kBookFilterIndex;
    else if (app_mode == shell_mode::editing)
        initial = 3;
    else
        initial = save_filter_index;
    if (initial < 1 || initial > filter_count(book)) initial = default_record_format == 1 ? 2 : 1;
    platform::FileDialogRequest request;
    request.title = "棋譜・盤面・定跡ファイルの保存";
    request.folder = with_slash(record_folder);
    for (int i = 1; i <= filter_count(book); ++i)
        request.filters.emplace_back(filter_at(i, book).description, filter_at(i, book).pattern);
    request.filter_index = initial;
    if (book) {
        // The book's own file, or for a new book the folder new books are offered in.
        const std::string file = shell_hooks.book_file ? shell_hooks.book_file() : "";
        request.folder = file.empty() ? new_book_folder() : with_slash(folder_of(file));
        request.file_name = file.empty() ? "" : name_of(file);
    } else {
        request.file_name = has_usable_name() ? record_name
                                              : make_unique_record_name(
                                                    request.folder, filter_at(initial).extension);
    }
    if (app_mode == shell_mode::editing || app_mode == shell_mode::editing_piece_held) {
        // The edited position becomes the record's start before it is written.
        int r = commit_edited_position(teban);
        if (r == two_kings_of_one_side) {
            platform::show_error(setup_error_text(r));
            return false;
        }
    }
    for (;;) {
        platform::FileDialogAnswer answer;
        if (!platform::ask_save_file(request, answer)) return false;
        // A device, FIFO or socket is no name to add an extension to: "/dev/null" would
        // become a new file "/dev/null.kif" beside the device.
        if (files::exists(answer.path) && !files::is_regular_file(answer.path) &&
            !files::is_directory(answer.path)) {
            platform::show_error("ファイル(" + answer.path +
                                 ")に保存できません。通常のファイルではありません。");
            return false;
        }
        const SaveAsTarget target = save_as_target(answer.path, answer.filter_index, initial, book);
        const std::string& path = target.path;
        const int index = target.filter;
        const SaveFilter& filter = filter_at(index, book);
        if (files::exists(path)) {
            std::string question, caption;
            if (filter.kind == SaveKind::book) {
                question = "同名の定跡(" + path + ")があります。書き換えますか？";
                caption = "定跡保存";
            } else if (filter.board) {
                question = "同名の盤面(" + path + ")があります。書き換えますか？";
                caption = "盤面保存";
            } else {
                question = "同名の棋譜(" + path + ")があります。書き換えますか？";
                caption = "棋譜保存";
            }
            if (platform::show_message(platform::MessageKind::question, platform::Buttons::yes_no,
                                       question, caption) != platform::Answer::yes) {
                // The chooser opens again with the name and the filter just chosen.
                request.file_name = file_commands_detail::name_of(path);
                request.filter_index = index;
                continue;
            }
        }
        save_filter_index = plain_index(index, book);
        // The book is written by its editor, which reports a failure itself.
        if (filter.kind == SaveKind::book) return shell_hooks.save_book_as(path);
        return filter.board ? write_board(filter, path) : write_record(filter, path);
    }
}

bool save_record_overwrite() {
    const bool usable = has_usable_name() && !record_file_name.empty() &&
                        record_file_name != new_record_name && current_file_type() >= 0 &&
                        !record_file_path.empty() && !record_read_partly;
    if (!usable) return save_record_as();
    const std::string& path = record_file_path;
    kifu_write_error.clear();
    if (current_file_type() == 2) {
        if (write_diagram_file(path, 0) != 0) {
            platform::show_error(save_failure("盤面保存エラー", path));
            return false;
        }
        platform::set_status_text("盤面ファイル(" + path + ")を出力しました。");
        // A board file holds the position, not the moves: with moves in the record it stays
        // unsaved, so that they are not dropped later without the save question.
        if (!kifu_pool.empty() && kifu_length() > 0) {
            update_frame_title();
            return true;
        }
        kifu_modified_count = 0;
    } else {
        int r = current_file_type() == 1 ? save_ki2_file(path) : save_kif_file(path);
        if (r != 0) {
            platform::show_error(save_failure("棋譜保存エラー", path));
            return false;
        }
        platform::set_status_text("棋譜ファイル(" + path + ")を保存しました。");
    }
    saved(true);
    return true;
}

platform::Answer ask_save_record() {
    std::string name = has_usable_name()
                           ? proposed_name()
                           : make_unique_record_name(with_slash(record_folder),
                                                     default_record_format == 1 ? "ki2" : "kif");
    const std::string shown = save_question_path(name);
    platform::Answer a =
        platform::show_message(platform::MessageKind::question, platform::Buttons::yes_no_cancel,
                               "棋譜(" + shown + ")を保存しますか？", "棋譜保存");
    // "Yes" that did not end in a saved file must not let the caller drop the record.
    if (a == platform::Answer::yes && !save_record_as()) return platform::Answer::cancel;
    return a;
}

platform::Answer ask_save_record_direct() {
    if (!has_usable_name()) {
        platform::Answer a = platform::show_message(platform::MessageKind::question,
                                                    platform::Buttons::yes_no_cancel,
                                                    "棋譜を保存しますか？", "棋譜保存");
        if (a == platform::Answer::yes && !save_record_as()) return platform::Answer::cancel;
        return a;
    }
    const std::string path = save_question_path(proposed_name());
    platform::Answer a =
        platform::show_message(platform::MessageKind::question, platform::Buttons::yes_no_cancel,
                               "棋譜(" + path + ")を保存しますか？", "棋譜保存");
    if (a != platform::Answer::yes) return a;
    // The current file read only in part would lose its unread rest: a name is asked for.
    if (record_read_partly && path == record_file_path)
        return save_record_as() ? a : platform::Answer::cancel;
    int r = default_record_format == 1 ? save_ki2_file(path) : save_kif_file(path);
    if (r != 0) {
        platform::show_error(save_failure("棋譜保存エラー", path));
        return platform::Answer::cancel;
    }
    platform::set_status_text("棋譜ファイル(" + path + ")を出力しました。");
    // The name is in the record folder, which is not necessarily the current file's: a file
    // read only in part stays protected from overwrite.
    set_document_modified(false);
    if (path == record_file_path) record_read_partly = false;
    update_frame_title();
    return a;
}

}  // namespace quendo
