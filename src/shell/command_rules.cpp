/*
 * Decides how a menu or toolbar command looks at the moment: enabled or grey, checked, shown as a
 * radio item, and with which caption. command_update wraps the given CommandState in Facts, which
 * names the recurring conditions, and picks the rule by command id; the longer rules have
 * functions of their own. Nothing here changes the state or keeps any, so the answer depends on
 * the id and the state alone. Several commands both start and stop a long task; their rules must
 * let their own task through the busy test, or it could not be stopped from the menu.
 */
#include "shell/command_rules.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "position/types.h"
#include "settings/player_kinds.h"
#include "shell/command_ids.h"

namespace quendo {

namespace {

using M = shell_mode;

// T is deduced from the value and from the list, so both must have exactly the same type.
template <typename T>
bool in(T value, std::initializer_list<T> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Keeps only a reference to the state, so it must not outlive it; command_update builds a new one
// on each call.
struct Facts {
    const CommandState& s;
    // True for every kind of work, a search as well as an analysis. Rules that allow one kind test
    // busy_state or solve_state themselves.
    bool busy() const { return s.busy_state != busy_kind::idle; }
    // The running replay is a flag of its own, apart from the mode M::replay; rules that depend on
    // both must test both.
    bool replay() const { return s.replay_running; }
    // Looks at the drag state, not at the mode, so it covers a held piece in whichever mode it was
    // lifted.
    bool piece() const { return s.drag_state != 0; }
    // Joins the three long book tasks. Some rules test only two of the flags on purpose of their
    // own conditions, so replacing those tests by this one would change them.
    bool book_work() const { return s.book_adding || s.book_search_running || s.book_tree_output; }
    shell_mode mode() const { return s.app_mode; }
    // The modes that leave the board to the file commands: neither a game with a human to
    // move, nor print preview, book editing or the match; from_editing leaves out a piece held
    // in a game as well.
    bool leaves_board_free(bool from_editing) const {
        // M::game is refused whatever from_editing says; only M::game_piece_held depends on it.
        if (in(mode(), {M::editing, M::editing_piece_held, M::normal, M::replay})) return true;
        return !from_editing && mode() == M::game_piece_held;
    }
    bool both_human() const {
        return s.player_type[0] == player_human && s.player_type[1] == player_human;
    }
    // The exact opposite of both_human.
    bool any_machine() const {
        return s.player_type[0] != player_human || s.player_type[1] != player_human;
    }
    // player_type[0] belongs to sente and player_type[1] to the other side.
    int mover_type() const { return s.player_type[s.sente_to_move ? 0 : 1]; }
    bool game_with_machine() const {
        return in(mode(), {M::game, M::game_piece_held}) && any_machine();
    }
    // The record comes from a file that can be opened again.
    bool record_from_file() const {
        // The bracketed names mark a new record and the book, neither of which was read from a
        // record file. An empty name counts the same way.
        if (s.record_name.empty() || s.record_name == "(新規棋譜)" || s.record_name == "(定跡)")
            return false;
        return !s.file_name.empty() && s.file_name != "(新規棋譜)";
    }
    // The extension is compared in lower case: "a.KIF" passes, while "a.QJ2", "a." and a name
    // without a dot do not.
    bool file_with_extension() const {
        std::size_t dot = s.file_name.find_last_of('.');
        if (dot == std::string::npos || dot + 1 == s.file_name.size()) return false;
        std::string ext = s.file_name.substr(dot + 1);
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return ext != "qj2";
    }
    // A command of the neighbouring kind: not busy, no replay, no piece held.
    bool quiet() const { return !busy() && !replay() && !piece(); }
    // A game between two people at this board, waiting for a move.
    bool people_game() const {
        // Narrower than both_human: the mode must be M::game itself, so a piece held in the game
        // makes it false.
        return s.app_mode == shell_mode::game && s.player_type[0] == player_human &&
               s.player_type[1] == player_human;
    }
    // Book editing, where the steps through the record walk the book (both sides are people
    // while it lasts).
    bool book_walk() const { return s.app_mode == shell_mode::book_editing && both_human(); }
};

// Check and caption keep their defaults, so this suits commands whose menu text is fixed.
CommandUi enabled(bool on) {
    CommandUi ui;
    ui.enabled = on;
    return ui;
}

// The check is set even when the command is grey, so a disabled setting still shows its value.
CommandUi checked(bool on, bool enable = true) {
    CommandUi ui;
    ui.enabled = enable;
    ui.check = on ? 1 : 0;
    return ui;
}

CommandUi radio(bool on, bool enable = true) {
    CommandUi ui = checked(on, enable);
    ui.radio = true;
    return ui;
}

// The caption is set even when the command is disabled, so a grey item also reads correctly.
CommandUi texted(bool on, std::string text) {
    CommandUi ui;
    ui.enabled = on;
    ui.text = std::move(text);
    return ui;
}

// The busy state is not tested as a whole: a move may be taken back while the computer is on the
// move. Only a running hint or solver blocks it here.
CommandUi take_back_rule(const Facts& f) {
    const CommandState& s = f.s;
    if (s.hint_running || s.solve_state != solve_kind::idle) return enabled(false);
    if (in(f.mode(), {M::game, M::game_piece_held})) {
        // Between two people one played move is enough, whoever made it.
        if (f.both_human()) return enabled(s.cur_move_no > 0);
        const int mover = f.mover_type();
        // Against a machine the person on the move needs two moves played. After a single move,
        // the machine's opening, there is no move of the person's own to take back.
        if (mover == player_human) return enabled(s.cur_move_no > 1);
        // On the computer's turn one move is enough, but one side must be a person. With any other
        // kind of mover the command stays off.
        if (mover == player_computer)
            return enabled(s.cur_move_no > 0 &&
                           (s.player_type[0] == player_human || s.player_type[1] == player_human));
        return enabled(false);
    }
    // The match needs two moves. With a piece held in it the mode is different and the command is
    // off.
    if (f.mode() == M::match) return enabled(s.cur_move_no >= 2);
    return enabled(false);
}

// One command gives a hint and stops the search. While a search runs the caption offers to stop
// it, or to stop receiving when the mover is remote or a network message is awaited.
CommandUi hint_rule(const Facts& f) {
    const CommandState& s = f.s;
    std::string text;
    // The solver is left out here because it has its own command with its own stop caption.
    if (s.busy_state == busy_kind::searching && s.solve_state == solve_kind::idle)
        text = is_remote_player(f.mover_type()) || s.awaiting_tcp_message ? "受信の中止(&Q)"
                                                                          : "思考の中止(&Q)";
    else
        text = s.shift_held ? "ヒント(&H)...\tCtrl+H" : "ヒント(&H)\tCtrl+H";
    // A search does not disable the command, since it must remain available to stop it. Analysis
    // and solving do. A sliding piece blocks it only while nothing is being searched, and both
    // kings must be on the board.
    bool on = !f.replay() && !f.book_work() && s.busy_state != busy_kind::analysing &&
              f.mode() != M::print_preview && s.solve_state == solve_kind::idle &&
              !(s.busy_state == busy_kind::idle && s.animating) && s.kings_on_board == 2;
    return texted(on, text);
}

// The caption follows solve_state first: while the solver runs it offers the stop. Otherwise Shift
// adds the dots to the caption.
CommandUi solve_rule(const Facts& f) {
    const CommandState& s = f.s;
    std::string text = s.solve_state != solve_kind::idle ? "詰将棋の中止(&Q)"
                       : s.shift_held                    ? "詰将棋を解く(&M)...\tCtrl+W"
                                                         : "詰将棋を解く(&M)\tCtrl+W";
    // Being busy blocks the solver only when the work is something else; when the solver itself
    // runs, the command stays on to stop it.
    bool off = f.replay() || f.book_work() || (f.busy() && s.solve_state == solve_kind::idle) ||
               in(f.mode(), {M::print_preview, M::match, M::match_piece_held});
    return texted(!off, text);
}

// The order of the tests matters: book editing is answered before has_other_lines is looked at, so
// going back there needs only a move to go back over.
CommandUi branch_back_rule(const Facts& f) {
    const CommandState& s = f.s;
    if (f.busy() || s.book_adding || s.book_search_running) return enabled(false);
    if (f.replay() || s.cur_move_no <= 0) return enabled(false);
    if (f.mode() == M::book_editing) return enabled(true);
    if (in(f.mode(), {M::match, M::match_piece_held})) return enabled(false);
    return enabled(s.has_other_lines && !f.game_with_machine());
}

// Unlike going back, this needs a move after the current one both in the book and in a record; the
// record also needs other lines and no game against a machine.
CommandUi branch_forward_rule(const Facts& f) {
    const CommandState& s = f.s;
    if (f.busy() || s.book_adding || s.book_search_running || f.replay()) return enabled(false);
    if (f.mode() == M::book_editing) return enabled(s.board_move_follows);
    if (in(f.mode(), {M::match, M::match_piece_held})) return enabled(false);
    return enabled(s.has_other_lines && s.board_move_follows && !f.game_with_machine());
}

// n counts from 1 and must be 1 to 5, the label list from 0. Label "X" with n = 2 gives "X(&2)",
// so the digit is the menu's access key. An empty label gives a grey item with no caption set.
CommandUi user_text_rule(const CommandState& s, int n) {
    const std::string& label = s.user_key_labels[static_cast<std::size_t>(n - 1)];
    if (label.empty()) return enabled(false);
    return texted(true, label + "(&" + std::to_string(n) + ")");
}

}  // namespace

// Called with an id and the state as it is now. The result describes that moment only, so it has
// to be asked for again after the state changes.
CommandUi command_update(int id, const CommandState& s) {
    const Facts f{s};
    const shell_mode m = s.app_mode;
    using namespace cmd;
    // Handled before the switch because the recent files are a range of ids, not single ones.
    if (id >= recent_first && id <= recent_last) {
        const bool blocked = in(m, {M::game, M::game_piece_held, M::print_preview, M::book_editing,
                                    M::match, M::match_piece_held}) ||
                             f.replay();
        // Only the first entry looks at the number of recent files; the others depend on the mode
        // and the replay alone.
        if (id == recent_first) return enabled(!blocked && s.recent_count > 0);
        return enabled(!blocked);
    }
    switch (id) {
        // File.
        case open:
        case open_tsume:
            return enabled(f.quiet() && f.leaves_board_free(false));
        case open_next:
        case open_prev:
            // Stepping to a neighbouring file starts from the current one, so the record must come
            // from a file whose name has a usable extension.
            return enabled(m == M::normal && f.record_from_file() && f.file_with_extension());
        case save:
        case save_as:
        case save_di2:
            return enabled(!(f.replay() || f.book_work() || m == M::print_preview || f.busy()));
        case print_board:
            return enabled(!(f.replay() || f.book_work() || f.busy()));
        case print_record:
            // Other than for the board, a held piece blocks printing the record, while book work
            // does not.
            return enabled(!(f.replay() || f.busy() || f.piece()));
        case preview_board:
        case preview_record:
            return enabled(!in(m, {M::game_piece_held, M::editing_piece_held, M::print_preview}) &&
                           !f.busy());
        case batch_header:
            return enabled(f.quiet() && m == M::normal);
        case db_start:
        case db_search:
        case tsume_db_start:
            return enabled(f.quiet() &&
                           !in(m, {M::print_preview, M::book_editing, M::book_piece_held}));
        case db_register:
        case open_in_editor:
            return enabled(f.record_from_file());
        case exit:
            // Being busy is not tested, so a running search alone does not grey the exit.
            return enabled(
                !in(m, {M::game, M::game_piece_held, M::book_editing, M::book_piece_held}) &&
                !f.piece() && !f.replay());

        // Edit.
        case copy_kif:
        case copy_ki2:
        case copy_kif_line:
        case copy_ki2_line:
        case copy_tsume:
        case copy_record_english:
        case copy_csa:
        case copy_board_gaiji:
        case copy_board_english:
        case copy_variations:
        case edit_comment:
            return enabled(!(f.replay() || f.piece() || f.busy()));
        case copy_board:
            // A held piece does not matter here, in contrast to the copies above; book work does.
            return enabled(!(f.replay() || f.book_work() || f.busy()));
        case copy_bitmap:
            return enabled(!(f.replay() || f.busy()));
        case paste:
            return enabled(f.quiet() && in(m, {M::editing, M::normal}));
        case merge:
            return enabled(f.quiet() && m == M::normal);
        case settings:
            return enabled(!(f.busy() || f.book_work() || f.replay()));
        case think_settings:
            // Written out instead of using book_work: the thinking settings stay open during the
            // output of the book tree, the general settings do not.
            return enabled(!(f.busy() || s.book_adding || s.book_search_running || f.replay()));
        case record_info:
        case tsume_info:
        case info_toolbar:
            return enabled(!(f.book_work() || f.replay() || f.busy()));
        case delete_comments:
            // The mode decides whose comments count: the book's while the book is edited,
            // otherwise the record's.
            return enabled(in(m, {M::book_editing, M::book_piece_held}) ? s.book_has_comment
                                                                        : s.has_comments);
        case edit_time:
            // Move number 0 is the position before the first move, which has no time to edit.
            return enabled(f.quiet() && !in(m, {M::book_editing, M::book_piece_held}) &&
                           s.cur_move_no != 0);
        case clear_times:
            return enabled(!(f.replay() || f.piece() || f.busy()) && s.kifu_length > 0);
        case bookmark_add:
            return texted(!(s.book_adding || s.book_tree_output),
                          s.current_bookmark.empty()
                              ? "しおりの登録(&R)..."
                              : "しおり(" + s.current_bookmark + ")の名称変更(&R)...");
        case bookmark_go:
            return enabled(!s.book_adding && !s.book_tree_output && m != M::game &&
                           s.has_bookmarks);
        case bookmark_edit:
            return enabled(!(s.book_adding || s.book_tree_output) && s.has_bookmarks);
        case truncate_record:
            return enabled(!(f.busy() || s.book_adding || s.book_search_running || f.replay() ||
                             f.piece() || s.kifu_length == 0));
        case branching:
            // Never grey: the check alone shows the setting.
            return checked(s.kifu_branching);
        case text_player:
        case text_kisen:
        case text_senkei:
        case text_title:
        case text_time:
        case text_place:
        case text_source:
            return enabled(true);
        case text_user1:
            return user_text_rule(s, 1);
        case text_user2:
            return user_text_rule(s, 2);
        case text_user3:
            return user_text_rule(s, 3);
        case text_user4:
            return user_text_rule(s, 4);
        case text_user5:
            return user_text_rule(s, 5);

        // Game.
        case new_game:
        case continue_game:
        case resume_game:
            // Passes true, so a piece held in a game rules these out by the mode as well as by the
            // drag state.
            return enabled(f.quiet() && f.leaves_board_free(true));
        case tsume_match:
            return enabled(f.quiet() && m == M::normal);
        case change_players:
            return enabled(!f.busy() && !f.piece() &&
                           !in(m, {M::game_piece_held, M::print_preview, M::book_editing,
                                   M::book_piece_held, M::match, M::match_piece_held}));
        case old_replay:
            return enabled(!f.busy() && m == shell_mode::normal);
        case hint:
        case stop_thinking:
            return hint_rule(f);
        case book_reference:
        case book_reference_run: {
            // Both commands share the condition. They differ in the answer: the first is a switch
            // and shows a check, the second is a plain command.
            bool on = s.teai < teai_other && !in(m, {M::book_editing, M::book_piece_held}) &&
                      !s.book_adding && !f.busy() && s.kings_on_board == 2;
            return id == book_reference ? checked(s.book_reference_mode, on) : enabled(on);
        }
        case analyze:
            // Does not test busy, because the same command stops the analysis it started; the
            // caption tells which of the two it will do.
            return texted(s.kings_on_board == 2 && m == M::normal && s.kifu_length > 0,
                          s.busy_state == busy_kind::analysing ? "棋譜の解析の中止(&Q)"
                                                               : "棋譜の解析(&A)...\tF7");
        case solve:
            return solve_rule(f);
        case stop_solving:
            // Stays enabled when nothing runs at all; it is refused when the work in progress is
            // something other than solving.
            return enabled(!((f.busy() && s.solve_state == solve_kind::idle) ||
                             m == M::print_preview || f.piece()));
        case own_mate:
            if (s.solve_state != solve_kind::idle || f.replay() || f.book_work() || f.busy() ||
                in(m, {M::print_preview, M::match, M::match_piece_held}))
                return enabled(false);
            // Asks only for the king of the side to move, not for both kings as the hint does.
            return enabled(s.side_to_move_has_king);
        case yozume:
        case tsume_batch:
            return enabled(f.quiet() && m == M::normal && s.solve_state == solve_kind::idle);
        case resign:
        case interrupt:
            // The match can be resigned or interrupted too, but not while a piece is held in it.
            return enabled(!f.busy() && in(m, {M::game, M::game_piece_held, M::match}));
        case take_back:
            return take_back_rule(f);
        case jishogi:
        case sennichite:
            return enabled(!f.busy() && in(m, {M::game, M::game_piece_held}));
        case time_loss:
        case foul_win:
        case mated:
        case no_mate:
            // These results can be declared by hand only between two people.
            return enabled(!f.busy() && in(m, {M::game, M::game_piece_held}) && f.both_human());
        case back_one:
            if (!in(m, {M::game, M::book_editing})) return enabled(false);
            return enabled(f.both_human() && s.cur_move_no > 0);

        // Board editing.
        case board_edit:
            // Holds in the editing mode too, since the same command ends the editing.
            return texted(f.quiet() && f.leaves_board_free(false),
                          in(m, {M::editing, M::editing_piece_held})
                              ? "盤面編集の終了(&E)\tCtrl+E"
                              : "盤面編集の開始(&E)\tCtrl+E");
        case edit_even:
        case edit_tsume:
        case edit_all_to_box:
        case edit_box_to_gote:
        case edit_swap:
        case edit_side:
            // Only the resting editing mode will do: a held piece has a mode of its own and greys
            // these.
            return enabled(m == M::editing);

        // Book.
        case book_new:
            return enabled(!f.replay() && in(m, {M::editing, M::normal}));
        case book_edit:
            return texted(
                !(f.replay() || s.book_adding || s.book_tree_output || f.piece() || f.busy()) &&
                    !in(m, {M::game, M::print_preview, M::match, M::match_piece_held}),
                in(m, {M::book_editing, M::book_piece_held}) ? "定跡編集の終了(&E)"
                                                             : "定跡編集の開始(&E)...");
        case book_search:
        case book_search_similar:
            return enabled(!f.replay() && !s.book_adding && !s.book_tree_output &&
                           s.teai < teai_other && in(m, {M::editing, M::normal}));
        case book_tree:
            // The running tree output does not disable this command, as it has to stop it; adding
            // to the book does. book_add is the mirror image.
            return texted(m == M::book_editing && !f.piece() && !s.book_adding,
                          s.book_tree_output ? "樹状図出力の中止(&Q)" : "樹状図の出力(&T)...");
        case book_add:
            return texted(m == M::book_editing && !s.book_tree_output,
                          s.book_adding ? "追加の中止(&Q)" : "定跡・棋譜ファイルから追加(&I)...");

        // View: stepping through the record.
        case replay_start:
        case replay_back_run:
        case replay_back:
            // All three steps back are open to a game between two people, and each needs a move
            // behind the current one.
            return enabled(!f.busy() && !f.piece() &&
                           (in(m, {M::normal, M::replay}) || f.people_game() || f.book_walk()) &&
                           s.cur_move_no > 0 && !f.replay());
        case replay_forward:
            // A single step forward is also allowed in a game between two people, unlike the run
            // and the jump to the end, whose rule leaves people_game out.
            return enabled(!f.busy() && !f.piece() &&
                           (in(m, {M::normal, M::replay}) || f.people_game() || f.book_walk()) &&
                           s.board_move_follows && !f.replay());
        case replay_forward_run:
        case replay_end:
            return enabled(!f.busy() && !f.piece() &&
                           (in(m, {M::normal, M::replay}) || f.book_walk()) &&
                           s.board_move_follows && !f.replay());
        case replay_stop:
            return enabled(f.replay());
        case go_to_move:
            return enabled(f.quiet() && in(m, {M::normal, M::replay}) && s.kifu_length > 0);
        case back_to_branch:
            return branch_back_rule(f);
        case forward_to_branch:
            return branch_forward_rule(f);
        case forward_in_book:
            // Needs the book reference switched on and a move to follow; a held piece is not
            // tested by itself.
            return enabled(!f.busy() && !f.replay() && in(m, {M::normal, M::replay}) &&
                           s.book_reference_mode && s.board_move_follows);
        case rotate:
            return checked(s.rotated_board);
        case emphasis:
            return checked(s.side_to_move_emphasis, m != M::print_preview);
        case last_piece:
            return checked(s.show_last_piece);
        case thinking_none:
            // The group shows thinking_display 0, 1 and 2. Print preview greys all three but keeps
            // the mark.
            return radio(s.thinking_display == 0, m != M::print_preview);
        case thinking_one:
            return radio(s.thinking_display == 1, m != M::print_preview);
        case thinking_three:
            return radio(s.thinking_display == 2, m != M::print_preview);
        case board_colour:
            // The colour can be chosen only for the grain values 4 and 5; the stand has the same
            // rule with its own grain.
            return enabled(m != M::print_preview && !f.piece() && in(s.board_grain, {4, 5}));
        case stand_colour:
            return enabled(m != M::print_preview && !f.piece() && in(s.stand_grain, {4, 5}));
        case last_piece_colour:
        case last_move_colour:
        case variation_colour:
        case background_colour:
        case info_font:
        case record_font:
        case coord_font:
        case comment_font:
        case status_font:
        case board_piece_dialog:
            return enabled(m != M::print_preview && !f.piece());
        case record_window:
            return checked(s.record_window_shown);
        case record_times:
            // Every format other than 1 counts as times, so exactly one of the two items is marked
            // whatever the value.
            return radio(s.record_window_format != 1);
        case record_branches:
            return radio(s.record_window_format == 1);
        case branch_never:
            return radio(s.branch_display == 0);
        case branch_always:
            return radio(s.branch_display == 1);
        case branch_when:
            // Takes every value above 1, so a larger one still marks an item; a negative one marks
            // none.
            return radio(s.branch_display > 1);
        case comment_none:
            return radio(s.comment_display == 0);
        case comment_main:
            return radio(s.comment_display == 1);
        case comment_window:
            return radio(s.comment_display == 2);
        case comment_when:
            // The catch-all of the group in the same way, from 3 upwards.
            return radio(s.comment_display > 2);
        case toolbar_text:
            return checked(s.toolbar_text_shown);
        case replay_toolbar:
            // Grey during preview and long work, yet the check still tells whether the bar is
            // shown.
            return checked(s.replay_toolbar_visible, m != M::print_preview && !f.busy());
        case main_toolbar:
            return checked(s.main_toolbar_visible, m != M::print_preview && !f.busy());
        case status_bar:
            return checked(s.status_bar_visible);

        // Help.
        case help:
        case about:
            return enabled(!f.busy());
        default:
            // An id without a case is enabled, so a new command that should ever be grey needs a
            // case here.
            return enabled(true);
    }
}

}  // namespace quendo
