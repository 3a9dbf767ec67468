/*
 * Writes the current position as a .di2 text file: the comment lines, both players' names, a line
 * with the side to move, move number and handicap, then a place and board byte for each piece
 * slot. Saving first commits a position that is still being edited, then asks for a file name
 * until one is accepted or the dialog is cancelled. The text is built whole in memory and
 * converted just before the write.
 */
#include "record/board_di2.h"

#include <cstdio>

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/types.h"
#include "program/recent_list.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/file_commands_internal.h"
#include "record/file_commands_stamps.h"
#include "record/kifu_tree.h"
#include "record/players.h"
#include "record/record_files.h"
#include "settings/settings.h"

namespace quendo {

std::string di2_folder;

namespace {

// Lower-case digits without a prefix or padding: 26 gives "1a".
std::string hex(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", value);
    return buf;
}

}  // namespace

std::string board_di2_text() {
    std::string out;
    // Without a current node the comment counts as empty, which still writes one blank line.
    const std::string comment = kifu_current ? kifu_current->comment : std::string();
    if (comment.empty()) {
        out += "\n";
    } else {
        std::size_t at = 0;
        while (at < comment.size()) {
            std::size_t end = comment.find('\n', at);
            if (end == std::string::npos) end = comment.size();
            out += "*" + comment.substr(at, end - at) + "\n";
            // Steps over the line feed. "ab\ncd" gives "*ab" and "*cd"; a final line feed adds no
            // further line, while an empty line in the middle gives a lone "*".
            at = end + 1;
        }
    }
    // player_names holds gote's name first; a handicap game names the players 下手 and 上手.
    const bool handicap = teai != teai_even;
    out += std::string(handicap ? "下手：" : "先手：") + player_names[1] + "\n";
    out += std::string(handicap ? "上手：" : "後手：") + player_names[0] + "\n";
    // The side to move is in hex, the move number and the handicap in decimal.
    out += hex(teban) + " " + std::to_string(cur_move_no) + " " + std::to_string(teai) + "\n";
    for (int slot = 1; slot < piece_slots; ++slot) {
        const int place = piece_list[0][slot];
        // A place of board_bytes or more is not on the board; its byte is written as 0, since
        // indexing ply_board with it would read past the end.
        const int byte = place < board_bytes ? ply_board[0][place] : 0;
        out += std::to_string(place) + " " + hex(byte) + " ";
        // Ten pairs to a line: slots 1 to 10, then 11 to 20, and so on.
        if (slot % 10 == 0) out += "\n";
    }
    return out;
}

bool save_board_di2() {
    using file_commands_detail::folder_of;
    using file_commands_detail::name_of;
    using file_commands_detail::with_slash;
    // Until a .di2 file was written the chooser starts in the record folder.
    const std::string folder = with_slash(di2_folder.empty() ? record_folder : di2_folder);
    if (app_mode == shell_mode::editing || app_mode == shell_mode::editing_piece_held) {
        // The edited position is what the file describes.
        int r = commit_edited_position(teban);
        // Only this result stops the save; any other goes on to the dialog.
        if (r == two_kings_of_one_side) {
            platform::show_error(setup_error_text(r));
            return false;
        }
    }
    platform::FileDialogRequest request;
    request.title = "盤面ファイルの保存";
    request.folder = folder;
    request.filters = {{"盤面(*.di2)", "*.di2"}};
    request.filter_index = 1;
    request.file_name = make_unique_record_name(folder, "di2") + ".di2";
    for (;;) {
        std::string path;
        if (!platform::ask_save_file(request, path)) return false;
        // Added before the check for an existing file, so the question is about the name really
        // written: "a.txt" becomes "a.txt.di2".
        if (file_extension(path) != "di2") path += ".di2";
        if (files::exists(path) &&
            platform::show_message(platform::MessageKind::question, platform::Buttons::yes_no,
                                   "同名の盤面(" + path + ")があります。書き換えますか？",
                                   "盤面保存") != platform::Answer::yes) {
            // A refused overwrite opens the dialog again with the name just chosen.
            request.file_name = name_of(path);
            continue;
        }
        if (!files::write_atomic(path, codec::to_cp932(codec::lf_to_crlf(board_di2_text())))) {
            platform::show_error("盤面保存エラー(" + path + ")");
            return false;
        }
        // Reached only after a successful write, so a cancelled or failed save leaves the recent
        // list and di2_folder as they were.
        recent_list.Add(path);
        platform::set_status_text("盤面ファイル(" + path + ")を出力しました。");
        di2_folder = folder_of(path);
        return true;
    }
}

}  // namespace quendo
