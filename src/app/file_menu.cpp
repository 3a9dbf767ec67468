/*
 * Connects the file menu's command ids to the functions that carry them out. A command goes from
 * its id through a small lambda to the record functions or to an information dialog.
 */
#include "app/file_menu.h"

#include "app/commands.h"
#include "app/game_info_dialog.h"
#include "app/main_frame.h"
#include "program/shell_hooks.h"
#include "record/board_di2.h"
#include "record/file_commands.h"
#include "shell/command_ids.h"
#include "shell/document.h"

namespace quendo::app {

void install_file_menu_commands(CMainFrame* frame) {
    install_file_command_hooks();
    // The hook looks main_document up at each call, so a call without a document does nothing.
    shell_hooks.set_document_modified = [](bool modified) {
        if (main_document) main_document->SetModifiedFlag(modified);
    };
    set_command_handler(cmd::open, [] { open_record_or_book(); });
    set_command_handler(cmd::open_next, [] { open_next_file(); });
    set_command_handler(cmd::open_prev, [] { open_prev_file(); });
    set_command_handler(cmd::open_tsume, [] { open_mate_problem(false); });
    set_command_handler(cmd::save, [] { save_record_overwrite(); });
    set_command_handler(cmd::save_as, [] { save_record_as(); });
    set_command_handler(cmd::save_di2, [] { save_board_di2(); });
    // These three keep the frame pointer as the dialogs' parent, so the frame must outlive the
    // handlers.
    set_command_handler(cmd::record_info, [frame] { EditRecordInfo(frame); });
    set_command_handler(cmd::tsume_info, [frame] { EditTsumeInfo(frame); });
    set_command_handler(cmd::info_toolbar, [frame] { EditRecordOrTsumeInfo(frame); });
}

}  // namespace quendo::app
