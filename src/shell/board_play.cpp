#include "shell/board_play.h"

#include <string>

#include "book/book_editor.h"
#include "platform/platform.h"
#include "play/apply_move.h"
#include "play/game_flow.h"
#include "play/ponder.h"
#include "play/tsume_match.h"
#include "position/game_position.h"
#include "position/move_rules.h"
#include "position/root_snapshot.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "settings/settings.h"
#include "shell/board_geometry.h"

namespace quendo {

const char* refused_move_text(int reason) {
    if (reason == move_double_pawn) return "二歩です。";
    if (reason == move_pawn_drop_mate) return "打歩詰です。";
    return "動きが正しくありません。";
}

bool pick_up_piece(int side, int x, int y) {
    const int location = hit_test_board(app_mode, side, x, y, 0);
    if (location <= 0) return false;
    game_move.from = static_cast<std::uint8_t>(location);
    game_move.to = 0;
    app_mode = piece_picked_up(app_mode);
    return true;
}

int play_board_move(int from, int to) {
    // The rules and the record read the position of cur_ply; the UI works on ply 0.
    cur_ply = 0;
    refresh_cur_pointers();
    if (kifu_add_move(0, from, to, 0) == -2) return -2;
    advance_game_position(from, to);
    take_root_snapshot();
    if (shell_hooks.play_piece_sound) shell_hooks.play_piece_sound();
    notify_position_changed();
    return 0;
}

namespace {
// Even with the rule check off, some moves cannot be made at all: a piece that is not the
// mover's, a target holding the mover's own piece, a drop onto a piece, or the capture of a
// king (which would put a king into a hand the stands and the rules have no place for).
bool breaks_the_position(int reason, int target, const std::uint8_t* board) {
    switch (reason) {
        case move_no_source:
        case move_source_empty:
        case move_not_own_piece:
        case move_onto_own_piece:
        case move_drop_occupied:
        case move_bad_hand_index:
        case move_off_board:
            return true;
        default:
            return is_king(board[target_of(target)]);
    }
}

void put_back() {
    app_mode = piece_put_down(app_mode);
}

// The move named in the promotion question: with the traditional notation and rule checking
// the KI2 text of the unpromoted move without its closing 不成, else the KIF text.
std::string promotion_question_move(int from, int target) {
    if ((notation_style == 2 || notation_style == 3) && rule_check) {
        std::string text = move_text_on_board(0, 0, from, target, 0);
        // Two characters off the end (UTF-8 lead bytes mark where each begins).
        for (int dropped = 0; dropped < 2 && !text.empty();) {
            const unsigned char c = static_cast<unsigned char>(text.back());
            text.pop_back();
            if ((c & 0xC0) != 0x80) ++dropped;
        }
        return text;
    }
    // The KIF text is padded to its record column; the question has no column.
    std::string text = kif_move_text_board(from, target);
    rtrim_spaces(text);
    return text;
}

}  // namespace

int human_move(int x, int y, drop_keys keys) {
    const int from = game_move.from;
    // While the pondering worker owns the position stack the move is checked on the snapshot
    // of the human's position (ply 0 holds the provisional move).
    const bool on_snapshot = human_ponder_active();
    const int side = on_snapshot ? root_snapshot.position.side_to_move : teban;
    if (!on_snapshot) {
        cur_ply = 0;
        refresh_cur_pointers();
    }
    // The match's drop finds its target like a game's.
    int target = hit_test_board(
        app_mode == shell_mode::match_piece_held ? shell_mode::game_piece_held : app_mode, side, x,
        y, from);
    if (target <= 0) {
        platform::play_warning_beep();
        put_back();
        return 0;
    }
    // Dropped back where it was lifted: no move, no sound.
    if (target == from) {
        put_back();
        return 0;
    }
    const std::uint8_t* board = on_snapshot ? root_snapshot.position.board : ply_board[0];
    const int piece = board[from];
    const int promotion = promotion_status(from, target, piece);
    if (promotion == promo_must) target |= promote_flag;
    const int reason =
        on_snapshot ? snap_check_move(from, target, side) : check_move(from, target, side);
    const bool computer_plays = player_type[0] != player_human || player_type[1] != player_human;
    if ((rule_check || computer_plays || breaks_the_position(reason, target, board)) &&
        reason != move_legal) {
        platform::set_status_text(refused_move_text(reason));
        platform::play_warning_beep();
        put_back();
        return 0;
    }
    if (promotion == promo_may) {
        bool promote = false;
        if (keys.shift) {
            promote = true;
        } else if (!keys.ctrl) {
            std::string move_text;
            if (on_snapshot) {
                move_text = kif_move_text_piece(from, target, piece);
                rtrim_spaces(move_text);
            } else {
                move_text = promotion_question_move(from, target);
            }
            std::string text = (is_sente_piece(piece) ? "▲" : "△") + move_text + "：成りますか？";
            promote =
                platform::show_message(platform::MessageKind::question, platform::Buttons::yes_no,
                                       text, "成／不成選択") == platform::Answer::yes;
        }
        if (promote) target |= promote_flag;
    }
    if (app_mode == shell_mode::match_piece_held && !tsume_match_accepts(from, target)) {
        platform::set_status_text("王手でありません。");
        platform::play_warning_beep();
        put_back();
        return 0;
    }
    platform::set_status_text("");
    game_move.to = static_cast<std::uint8_t>(target);
    if (app_mode == shell_mode::book_piece_held) {
        // Book editing: the move is followed in, or registered at, the current book node.
        app_mode = shell_mode::book_editing;
        book_edit_move(move_word(from, target), sound_piece);
        return 1;
    }
    play_human_move();
    return 1;
}

}  // namespace quendo
