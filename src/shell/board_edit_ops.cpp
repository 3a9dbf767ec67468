/*
 * Lets the user rearrange the position at ply 0 with the mouse or by whole-board commands, and
 * turns the result into the start of a new record. Picking up only notes a source in
 * game_move.from and switches app_mode; the drop reads it back and does the work. Changes run
 * through edit_change, which takes a snapshot, alters the position, then commits it or restores
 * the snapshot with a warning. Three ply 0 arrays must agree: ply_board gives the piece code at a
 * location, slot_board its piece-list slot, and piece_list the location of that slot, 0 meaning
 * the box.
 */
#include "shell/board_edit_ops.h"

#include <utility>

#include "platform/platform.h"
#include "position/board_edit.h"
#include "position/position_stack.h"
#include "position/root_snapshot.h"
#include "position/setup.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/file_commands.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/players.h"
#include "record/record_state.h"
#include "settings/settings.h"
#include "shell/board_geometry.h"
#include "shell/board_play.h"

namespace quendo {

int board_edit_on = 0;
int edit_record_window_was_shown = 0;

int edit_saved_record_window() {
    return edit_record_window_was_shown;
}

namespace {
std::uint8_t* board0() {
    return ply_board[0];
}

// The helpers here write index 0 directly, so the current ply and its pointers have to be brought
// back to 0 before shared position code runs.
void on_ply0() {
    cur_ply = 0;
    refresh_cur_pointers();
}

// The box slot of a kind: the lowest piece-list slot of that kind in the box.
int box_slot_of_kind(int kind) {
    piece_box_entry box[8];
    list_piece_box(box);
    for (const piece_box_entry& e : box)
        if (e.kind == kind) return e.slot;
    // Zero means the box holds no piece of this kind; callers test for it and leave the position
    // alone.
    return 0;
}

// A free hand slot of ply 0 (the lowest, else the hand end, which grows); 0 when full.
int free_hand_slot() {
    // hand_end is one past the last hand slot in use. A gap left by a removed piece is filled
    // first and hand_end stays; with no gap, the old hand_end is returned and the end grows by
    // one.
    std::uint8_t* b = board0();
    int slot = first_hand_slot;
    while (slot < hand_end[0] && b[slot] != 0) ++slot;
    if (slot >= hand_slot_limit) return 0;
    if (slot == hand_end[0]) hand_end[0] = static_cast<std::uint8_t>(slot + 1);
    return slot;
}

// Puts the piece of a piece-list slot into a hand slot as `code`.
void place_in_hand(int list_slot, int code) {
    // Writes all three links together: the code at the hand slot, the piece-list slot behind it,
    // and the hand slot as that piece's new location.
    const int h = free_hand_slot();
    if (!h) return;
    board0()[h] = static_cast<std::uint8_t>(code);
    slot_board[0][h] = static_cast<std::uint8_t>(list_slot);
    piece_list[0][list_slot] = static_cast<std::uint8_t>(h);
}

// A board square or hand slot goes to the hand of side, unpromoted.
void location_to_hand(int location, int side) {
    std::uint8_t* b = board0();
    const int code = b[location];
    // Kings never go to a hand, and an empty location has nothing to move.
    if (!is_piece(code) || is_king(code)) return;
    const int list_slot = slot_board[0][location];
    b[location] = 0;
    place_in_hand(list_slot, make_piece(side, unpromoted_kind(code)));
}

// Tells whether an unpromoted pawn, lance or knight could never move again from the square. Gote's
// ranks are mirrored: a gote knight where rank_of gives 8 counts as 10 - 8 = 2, so it is stuck,
// while a sente knight there is not.
bool stuck_piece(int code, int square) {
    if (!is_piece(code) || is_promoted(code)) return false;
    const int kind = kind_of(code);
    // Rank counted from the side's far edge: 1 is the last rank.
    const int rank = is_sente_piece(code) ? rank_of(square) : 10 - rank_of(square);
    if (kind == kind_pawn || kind == kind_lance) return rank == 1;
    if (kind == kind_knight) return rank <= 2;
    return false;
}

// Runs one editing change and commits it; an impossible result is undone.
template <typename Change>
bool edit_change(Change change) {
    // The ply is reset again after the change because the change may call setup code that moves
    // it. A change that returns early without touching anything is still committed and counts as a
    // success.
    on_ply0();
    position_snapshot before;
    save_position_snapshot(before);
    change();
    on_ply0();
    return commit_or_restore(before);
}

void changed_view() {
    take_root_snapshot();
    notify_position_changed();
}
}  // namespace

std::string edited_position_problem() {
    // An empty string means the position is acceptable. A stuck piece ends the scan at once, so it
    // is reported ahead of a second king; a missing king is not an error here.
    const std::uint8_t* b = board0();
    int kings[2] = {0, 0};
    for (int sq = 11; sq <= 99; ++sq) {
        if (!is_board_square(sq) || !is_piece(b[sq])) continue;
        if (is_king(b[sq])) ++kings[side_index(owner_of(b[sq]))];
        if (stuck_piece(b[sq], sq)) return "行き所のない駒があります。";
    }
    if (kings[0] > 1 || kings[1] > 1) return setup_error_text(two_kings_of_one_side);
    return {};
}

// The snapshot must have been taken before the change. Two kings of one side is the only commit
// result treated as a refusal; the old position is back in place before the warning appears.
bool commit_or_restore(const position_snapshot& before) {
    on_ply0();
    std::string problem = edited_position_problem();
    if (problem.empty()) {
        const int r = commit_edited_position(teban);
        if (r == two_kings_of_one_side) problem = setup_error_text(r);
    }
    if (problem.empty()) return true;
    load_snapshot(before, 0);
    on_ply0();
    platform::play_warning_beep();
    platform::show_warning(problem);
    return false;
}

// Run after a piece lands, so that a pawn put on its last rank becomes promoted instead of having
// the whole change refused as stuck.
void edit_auto_promote(int square) {
    std::uint8_t* b = board0();
    if (is_board_square(square) && stuck_piece(b[square], square))
        b[square] = static_cast<std::uint8_t>(promote_code(b[square]));
}

// Acts as a toggle: called while editing is on, it ends the editing.
void begin_board_edit() {
    if (board_edit_on) {
        end_board_edit();
        return;
    }
    if (app_mode != shell_mode::normal && app_mode != shell_mode::replay) return;
    // Editing discards the record's moves: a modified record may be saved first.
    if (save_confirm && kifu_modified() && shell_hooks.ask_save_record &&
        shell_hooks.ask_save_record() == platform::Answer::cancel)
        return;
    // The replay closes first; while a run is active it refuses and editing does not begin.
    if (app_mode == shell_mode::replay && shell_hooks.close_replay &&
        shell_hooks.close_replay() != 0)
        return;
    // Tested again because closing the replay must have brought the mode back to normal; if it did
    // not, nothing has been altered yet.
    if (app_mode != shell_mode::normal) return;
    if (shell_hooks.end_book_reference) shell_hooks.end_book_reference();
    board_edit_on = 1;
    app_mode = shell_mode::editing;
    on_ply0();
    // The board keeps the position the user was looking at; the record starts from it
    // with the comment of that position as its start comment.
    position_snapshot shown;
    // The shown position is saved before the record is rewound to its start, then loaded back at
    // ply 0 once the moves are gone.
    save_position_snapshot(shown);
    const std::string* comment = kifu_comment_at(cur_move_no);
    // Copied by value, since the pointer refers to the record whose moves and comments are removed
    // next.
    const std::string kept = comment ? *comment : std::string();
    kifu_go_to_start();
    kifu_truncate_after(0);
    kifu_delete_comment(0);
    if (!kept.empty()) kifu_add_comment(0, kept);
    load_snapshot(shown, 0);
    on_ply0();
    cur_move_no = 0;
    kifu_current = kifu_start_node();
    // Two kings of one side only bring a warning here; editing begins anyway, so the user can
    // correct the position.
    if (commit_edited_position(teban) == two_kings_of_one_side)
        platform::show_warning(setup_error_text(two_kings_of_one_side));
    // Done after the record has been cut and its comment replaced, so the new record starts as
    // unmodified.
    kifu_clear_modified();
    // The edited position is a new record without a file.
    record_name = new_record_name;
    record_file_name = new_record_name;
    record_file_path = record_folder + new_record_name;
    if (shell_hooks.set_document_modified) shell_hooks.set_document_modified(false);
    update_frame_title();
    changed_view();
}

void end_board_edit() {
    if (!board_edit_on) return;
    // A held piece needs no putting back: picking up changed only game_move and the mode, never
    // the board.
    if (app_mode == shell_mode::editing_piece_held) app_mode = shell_mode::editing;
    board_edit_on = 0;
    on_ply0();
    commit_edited_position(teban);
    app_mode = shell_mode::normal;
    update_frame_title();
    changed_view();
}

bool edit_pick_up(int side, int x, int y) {
    int location = hit_test_board(shell_mode::editing, side, x, y, 0);
    // The board and hands are tried first, then the box, whose hit is a piece kind and not a
    // location.
    if (location <= 0) location = hit_test_box(x, y);
    if (location <= 0) return false;
    game_move.from = static_cast<std::uint8_t>(location);
    game_move.to = 0;
    app_mode = shell_mode::editing_piece_held;
    return true;
}

int edit_drop(int side, int x, int y, edit_keys keys) {
    (void)side;
    const int f = game_move.from;
    on_ply0();
    const int target = hit_test_board(shell_mode::editing_piece_held, sente, x, y, f);
    // Dropping a piece where it came from cancels silently; only a drop outside every target
    // beeps. Neither reaches the commit.
    if (target <= 0 || target == f) {
        if (target <= 0) platform::play_warning_beep();
        app_mode = shell_mode::editing;
        return 0;
    }
    // Numbers mean different things at the two ends: as a source, 1 to 10 is a kind in the box; as
    // a target, 1 and 2 are the stands, 3 is the box, and the rest are squares.
    const bool from_box = f >= 1 && f <= 10;
    const bool ok = edit_change([&] {
        std::uint8_t* b = board0();
        if (target == 1 || target == 2) {
            const int stand_side =
                target == 1 ? lower_stand_side() : opponent_of(lower_stand_side());
            if (from_box) {
                const int slot = box_slot_of_kind(f);
                if (slot) place_in_hand(slot, make_piece(stand_side, f));
            } else if (is_hand_slot(f)) {
                // Kept before the loop because flipping b[f] would change what later slots are
                // compared with. Ctrl takes identical pieces, Ctrl+Shift everything of that owner.
                // Flipping the side bit in place leaves the slot links valid.
                const int code = b[f];
                for (int h = first_hand_slot; h < hand_end[0]; ++h) {
                    if (!is_piece(b[h])) continue;
                    const bool all = keys.ctrl && keys.shift && owner_of(b[h]) == owner_of(code);
                    const bool same = keys.ctrl && !keys.shift && b[h] == code;
                    if (h == f || all || same) b[h] ^= sente_bit;
                }
            } else {
                // Copied because the loop empties b[f] when it reaches it. With Ctrl the whole
                // code must match, so a promoted piece does not bring along its unpromoted
                // fellows.
                const int code = b[f];
                for (int sq = 11; sq <= 99; ++sq) {
                    if (!is_board_square(sq) || !is_piece(b[sq]) || is_king(b[sq])) continue;
                    const bool all = keys.ctrl && keys.shift && owner_of(b[sq]) == owner_of(code);
                    const bool same = keys.ctrl && !keys.shift && b[sq] == code;
                    if (sq == f || all || same) location_to_hand(sq, stand_side);
                }
            }
        } else if (target == 3) {
            if (is_board_square(f)) {
                edit_remove_piece(f);
            } else if (is_hand_slot(f) && is_piece(b[f])) {
                piece_list[0][slot_board[0][f]] = 0;
                b[f] = 0;
            }
        } else if (from_box) {
            const int slot = box_slot_of_kind(f);
            if (!slot) return;
            int code;
            if (f == kind_king) {
                // A box king takes the colour the board lacks: opposite the king already
                // there, gote's when there is none.
                int other = 0;
                // 39 and 40 are the kings' piece-list slots; a king still in the box has no board
                // square there and is passed over.
                for (int s : {39, 40})
                    if (is_board_square(piece_list[0][s])) other = b[piece_list[0][s]];
                code = make_piece(other && !is_sente_piece(other) ? sente : gote, kind_king);
            } else {
                code = make_piece(lower_stand_side(), f);
            }
            b[target] = static_cast<std::uint8_t>(code);
            slot_board[0][target] = static_cast<std::uint8_t>(slot);
            piece_list[0][slot] = static_cast<std::uint8_t>(target);
            edit_auto_promote(target);
        } else {
            const int mover = owner_of(b[f]);
            if (is_piece(b[target])) {
                // The occupant is taken into the mover's hand.
                b[target] =
                    static_cast<std::uint8_t>(make_piece(opponent_of(mover), kind_of(b[target])));
                // The occupant was recoloured first, so even the mover's own piece can be
                // captured. This must precede move_piece, which fills the target square.
                capture_to_hand(target);
            }
            move_piece(f, target);
            game_move.to = static_cast<std::uint8_t>(target);
            edit_auto_promote(target);
        }
    });
    app_mode = shell_mode::editing;
    if (ok && shell_hooks.play_piece_sound) shell_hooks.play_piece_sound();
    // Runs after a refused change too, since the position was altered and then restored.
    changed_view();
    return ok ? 1 : 0;
}

int edit_right_click(int x, int y) {
    const int location = hit_test_board(shell_mode::editing, sente, x, y, 0);
    const bool in_hand = is_hand_slot(location) && is_piece(board0()[location]);
    if (!is_board_square(location) && !in_hand) return 0;
    // Set inside the change so that a click which cycles nothing ends without sound or refresh,
    // although the commit succeeded.
    int changed = 0;
    const bool ok = edit_change([&] {
        if (in_hand) {
            // A piece in hand cannot promote: it only changes side (to the other stand).
            board0()[location] ^= sente_bit;
            changed = 1;
        } else {
            changed = edit_cycle_piece(location);
        }
    });
    if (!ok || !changed) return 0;
    if (shell_hooks.play_piece_sound) shell_hooks.play_piece_sound();
    changed_view();
    return 1;
}

// This and the commands below ignore the result of edit_change: a refusal has already been shown
// and undone, and the view is refreshed either way.
void edit_even_start() {
    edit_change([] { setup_handicap(teai_even, 0); });
    changed_view();
}
void edit_tsume_layout() {
    edit_change([] { edit_tsume_start(); });
    changed_view();
}
void edit_all_to_box() {
    edit_change([] { edit_clear_board(); });
    changed_view();
}
void edit_box_to_gote_hand() {
    edit_change([] { fill_gote_hand(); });
    changed_view();
}
void edit_swap_sides_op() {
    // The players change sides with their pieces.
    edit_change([] {
        edit_swap_sides();
        std::swap(player_names[0], player_names[1]);
    });
    changed_view();
}
void edit_change_turn() {
    // The turn uses the same side bit as the piece codes, and the commit that follows reads the
    // new teban.
    edit_change([] { teban ^= sente_bit; });
    changed_view();
}

}  // namespace quendo
