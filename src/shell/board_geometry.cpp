/*
 * Lays out the main view in pixels and answers which square, hand slot, stand or box kind lies
 * under a point. All of it derives from cell_w, cell_h and the margins that follow from the width.
 * The placing functions and the hit tests repeat the same pixel constants, so a change on one side
 * has to be matched on the other. Stand and box layouts are not stored but worked out from the
 * pieces on each call, the stands from shown_board() and the box from piece_list of ply 0.
 * rotated_board exchanges the stands and turns the squares.
 */
#include "shell/board_geometry.h"

#include <algorithm>

#include "play/ponder.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "record/record_state.h"
#include "shell/startup_rules.h"

namespace quendo {

int cell_w = 36;
int cell_h = 39;
std::uint8_t piece_size_class = 3;

namespace {
int cw() {
    return cell_w;
}
int ch() {
    return cell_h;
}
int mx() {
    return coord_margin_x();
}
int my() {
    return coord_margin_y();
}

// Hand kinds in the order the stands lay them out.
constexpr int kStandOrder[7] = {kind_rook,   kind_bishop, kind_gold, kind_silver,
                                kind_knight, kind_lance,  kind_pawn};
// Box kinds in the order the box lays them out.
constexpr int kBoxOrder[8] = {kind_king,   kind_rook,   kind_bishop, kind_gold,
                              kind_silver, kind_knight, kind_lance,  kind_pawn};

// Piece-list slots of each kind 1..8 (kings: both king slots).
struct slot_span {
    // Both ends are inclusive, which makes the {0, -1} entry an empty loop.
    int first;
    int last;
};
// The spans cover slots 1 to 40 without gap or overlap: 18 slots for kind 1, four each for kinds 2
// to 5 and two each for kinds 6 to 8.
constexpr slot_span kSlots[9] = {{0, -1},  {1, 18},  {19, 22}, {23, 26}, {27, 30},
                                 {31, 34}, {35, 36}, {37, 38}, {39, 40}};

// Position 1..8 of the pawn pile after `before` other kinds: the pawns start a fresh row,
// in the lower stand's left column and the upper stand's left column (which holds the even
// positions there).
int pawn_position(int before, bool lower) {
    // With three other kinds, positions 1 to 3 are taken and the pawns open the third row: n is 4,
    // giving 5 on the lower stand and 6 on the upper. With two, n is 3, giving 3 and 4.
    int n = before + 1;
    if (lower) return n % 2 == 0 ? n + 1 : n;
    return n % 2 == 1 ? n + 1 : n + 2;
}

bool is_lower(int side) {
    return side == lower_stand_side();
}

// The stand kind answering at a position, counting a pawn pile of more than two pawns in
// both columns of its row.
int stand_answer(int side, int position, int column) {
    // A point below the four rows of a stand arrives here as 9 or 10 from the lower stand and as 0
    // or less from the upper one.
    if (position < 1 || position > 8) return 0;
    int kind = stand_kind_at(side, position);
    if (kind == 0) {
        // The second column of the pawns' row: left of it on the lower stand (column 2 gives
        // an even position), right of it on the upper stand (column 1 gives an odd one).
        int pawn_pos = column == 2 ? position - 1 : position + 1;
        if (is_lower(side) && column == 2 && stand_kind_at(side, pawn_pos) == kind_pawn &&
            stand_count(side, kind_pawn) > 2)
            kind = kind_pawn;
        if (!is_lower(side) && column == 1 && stand_kind_at(side, pawn_pos) == kind_pawn &&
            stand_count(side, kind_pawn) > 2)
            kind = kind_pawn;
    }
    // The lowest slot of the kind is returned, so every point of a pile gives the same location.
    return kind ? hand_slot_of_kind(side, kind) : 0;
}
}  // namespace

// The default width of 36 gives 12 here and 14 from coord_margin_y_for; the two step at different
// widths, so neither can stand in for the other.
int coord_margin_x_for(int w) {
    return w <= 36 ? 12 : w <= 40 ? 14 : 18;
}
int coord_margin_y_for(int w) {
    return w <= 31 ? 12 : w <= 36 ? 14 : w <= 40 ? 18 : 20;
}
int coord_margin_x() {
    return coord_margin_x_for(cell_w);
}
int coord_margin_y() {
    return coord_margin_y_for(cell_w);
}

// Integer division rounds down: at a cell width of 36 it is 117 / 2 = 58.
int stand_column_width() {
    return (3 * cw() + 9) / 2;
}

// With the default 36 by 39 cell the margins are 12 and 14, and the frame runs from (128, 2) to
// (503, 408).
view_rect board_rect() {
    return {3 * cw() + 20, 2, 2 * mx() + 12 * cw() + 47, 2 * my() + 9 * ch() + 29};
}
view_rect upper_stand_rect() {
    return {1, 2, 3 * cw() + 16, my() + 4 * ch() + 14};
}
view_rect lower_stand_rect() {
    return {2 * mx() + 12 * cw() + 51, my() + 5 * ch() + 17, 2 * mx() + 15 * cw() + 66,
            2 * my() + 9 * ch() + 29};
}
// Fills the left side below the upper stand, three pixels under it, and ends level with the board.
// In default sizes the stand ends at 184 and the box starts at 187.
view_rect piece_box_rect() {
    return {1, my() + 4 * ch() + 17, 3 * cw() + 16, 2 * my() + 9 * ch() + 29};
}
view_rect info_panel_rect() {
    return {2 * mx() + 12 * cw() + 51, 2, 2 * mx() + 15 * cw() + 94, my() + 5 * ch() + 14};
}

int lower_stand_side() {
    return rotated_board ? gote : sente;
}

// Square 76 (file 7, rank 6) lies in column 2, row 5 of the upright board and in column 6, row 3
// of the turned one.
void square_cell(int square, int& column, int& row) {
    if (rotated_board) {
        column = file_of(square) - 1;
        row = 9 - rank_of(square);
    } else {
        column = 9 - file_of(square);
        row = rank_of(square) - 1;
    }
}

// The step of cell size plus 3 and the first image at 2 pixels inside the grid origin match the
// division in hit_test_board.
view_point square_image_pos(int square) {
    int c = 0, r = 0;
    square_cell(square, c, r);
    return {mx() + (cw() + 3) * c + 3 * cw() + 22, my() + (ch() + 3) * r + 4};
}

int stand_count(int side, int kind) {
    const std::uint8_t* board = shown_board();
    int n = 0;
    for (int i = first_hand_slot; i < shown_hand_end() && i < hand_slot_limit; ++i)
        if (board[i] == make_piece(side, kind)) ++n;
    return n;
}

int hand_slot_of_kind(int side, int kind) {
    const std::uint8_t* board = shown_board();
    for (int i = first_hand_slot; i < shown_hand_end() && i < hand_slot_limit; ++i)
        if (board[i] == make_piece(side, kind)) return i;
    return 0;
}

// Counts in piece_list of ply 0, not in shown_board() as the stands do; a kind outside 1..8 would
// index past kSlots and gives 0.
int box_count(int kind) {
    if (kind < 1 || kind > 8) return 0;
    int n = 0;
    for (int s = kSlots[kind].first; s <= kSlots[kind].last; ++s)
        if (piece_list[0][s] == 0) ++n;
    return n;
}

// Counts the kinds present ahead of this one in kStandOrder, so a kind that is absent still gets
// the place it would take. A kind not in that order, such as the king, gives 0.
int stand_position(int side, int kind) {
    int before = 0;
    for (int k : kStandOrder) {
        if (k == kind)
            return kind == kind_pawn ? pawn_position(before, is_lower(side)) : before + 1;
        if (stand_count(side, k) > 0) ++before;
    }
    return 0;
}

int stand_kind_at(int side, int position) {
    for (int k : kStandOrder)
        if (stand_count(side, k) > 0 && stand_position(side, k) == position) return k;
    return 0;
}

// Position 1 is the top left cell of the lower stand, which fills downwards, but the bottom right
// cell of the upper stand, which fills upwards: row 0 there is drawn at 3 - 0 = 3 rows down.
view_point stand_cell_pos(int side, int kind) {
    const int n = stand_position(side, kind);
    const int row = (n - 1) / 2;
    const int d = stand_column_width();
    if (is_lower(side)) {
        int x = n % 2 ? 2 * mx() + 12 * cw() + 55 : 2 * mx() + 12 * cw() + 53 + d;
        return {x, 2 * my() + 5 * ch() + 20 + row * (ch() + 2)};
    }
    int x = n % 2 ? d + 3 : 5;
    return {x, 7 + (3 - row) * (ch() + 2)};
}

int box_position(int kind) {
    int p = 0;
    for (int k : kBoxOrder) {
        if (box_count(k) == 0) continue;
        // Pawns start in the left column because their pile may spread over both: after three
        // other kinds p is 3 and moves on to 4.
        if (k == kind_pawn && p % 2) ++p;
        if (k == kind) return p;
        ++p;
    }
    return -1;
}

int box_kind_at(int position) {
    for (int k : kBoxOrder)
        if (box_count(k) > 0 && box_position(k) == position) return k;
    return 0;
}

// A kind absent from the box has position -1 and is treated as position 0, the first cell.
view_point box_cell_pos(int kind) {
    int p = std::max(0, box_position(kind));
    return {p % 2 ? stand_column_width() + 3 : 5, 2 * my() + 4 * ch() + 18 + (p / 2) * (ch() + 2)};
}

// Squeezes a pile into its space by overlapping the pieces. At a cell width of 36 two pieces of
// another kind are 22 pixels apart and four are 7; three pawns are 33 apart, while 18 pawns share
// both columns at 81 / 17 = 4. A single piece returns early, which also keeps n from being zero.
int pile_step(int kind, int count) {
    if (count <= 1) return 0;
    const int n = count - 1;
    const int d = stand_column_width();
    if (kind == kind_pawn) return count > 3 ? (2 * d - cw() + 1) / n : cw() - 3;
    return (d - cw()) / n;
}

// Tries the board first, then the drop areas for a piece held in editing, then the two stands. The
// mode decides what counts as a hit, so the same point can answer differently before and after a
// piece is lifted.
int hit_test_board(shell_mode pick, int side, int x, int y, int source) {
    const std::uint8_t* board = shown_board();
    const int left = mx() + 3 * cw() + 20, right = mx() + 12 * cw() + 47;
    if (x >= left && x <= right) {
        if (y < my() + 2) return -1;
        // In default sizes left is 140, so x = 230 gives column 90 / 39 = 2 and gx = 12, well
        // inside the cell.
        const int column = (x - left) / (cw() + 3), gx = (x - left) % (cw() + 3);
        const int row = (y - my() - 2) / (ch() + 3), gy = (y - my() - 2) % (ch() + 3);
        // The grid lines and the seams between squares belong to no square.
        if (row >= 9 || column >= 9 || gx < 2 || gy < 2 || gx >= cw() + 1 || gy >= ch() + 1)
            return 0;
        // Built as on an upright board, then mirrored when turned, which makes it the inverse of
        // square_cell.
        int square = (9 - column) * 10 + row + 1;
        if (rotated_board) square = mirror_square(square);
        const int code = board[square];
        switch (pick) {
            case shell_mode::game:
            case shell_mode::book_editing:
            case shell_mode::match:
                return is_piece(code) && owner_of(code) == side ? square : 0;
            case shell_mode::editing:
                return is_piece(code) ? square : 0;
            case shell_mode::editing_piece_held:
                if (!is_piece(code)) return square;
                // A piece held in editing may land on an occupied square only if it came from
                // another square, and never on a king.
                return !is_king(code) && is_board_square(source) ? square : 0;
            default:
                return square;
        }
    }
    if (pick == shell_mode::game_piece_held || pick == shell_mode::book_piece_held) return 0;

    if (pick == shell_mode::editing_piece_held) {
        // The box is tested before the king check below, so a king can go into the box but onto
        // neither stand. A piece lifted from the box gets 0 there, since it would not move.
        if (piece_box_rect().contains(x, y)) return source >= 1 && source <= 10 ? 0 : 3;
        const int lifted = source >= 1 && source <= 10          ? make_piece(sente, source)
                           : source > 0 && source < board_bytes ? board[source]
                                                                : 0;
        if (is_king(lifted)) return 0;
        const bool from_hand = is_hand_slot(source);
        if (lower_stand_rect().contains(x, y))
            return from_hand && owner_of(board[source]) == lower_stand_side() ? 0 : 1;
        if (upper_stand_rect().contains(x, y))
            return from_hand && owner_of(board[source]) != lower_stand_side() ? 0 : 2;
        return 0;
    }

    const int d = stand_column_width();
    const int base = 2 * mx() + 12 * cw();
    int column = 0;
    // The two column ranges overlap by a few pixels; the first test wins, so the shared strip
    // belongs to column 1.
    if (x >= base + 55 && x < base + 54 + d)
        column = 1;
    else if (x >= base + 51 + d && x < base + 52 + 2 * d)
        column = 2;
    if (column) {
        // Without this check a small negative distance would be cut to row 0 by the division.
        if (y < 2 * my() + 5 * ch() + 18) return 0;
        if (side == lower_stand_side() || pick == shell_mode::editing) {
            const int row = (y - 2 * my() - 5 * ch() - 18) / (ch() + 2);
            return stand_answer(lower_stand_side(), column + 2 * row, column);
        }
        return 0;
    }
    if (y < 5) return -1;
    if (x >= d + 3 && x < 2 * d + 2)
        column = 1;
    else if (x >= 3 && x < d + 4)
        column = 2;
    if (!column) return 0;
    const int upper = opponent_of(lower_stand_side());
    if (side == upper || pick == shell_mode::editing) {
        // Rows count down from the top while positions count up from the bottom: the top row gives
        // 7 and 8, the fourth row 1 and 2.
        const int row = (y - 5) / (ch() + 2);
        return stand_answer(upper, column + 6 - 2 * row, column);
    }
    return 0;
}

int hit_test_box(int x, int y) {
    const int top = 2 * my() + 4 * ch() + 16;
    if (y < top || y > 2 * my() + 9 * ch() + 26) return 0;
    const int d = stand_column_width();
    int column = 0;
    if (x >= 3 && x < d + 4)
        column = 1;
    else if (x >= d + 3 && x < 2 * d + 2)
        column = 2;
    if (!column) return 0;
    // Box positions start at 0, so the left column holds the even ones and the right column the
    // odd ones.
    const int p = column - 1 + 2 * ((y - top) / (ch() + 2));
    int kind = box_kind_at(p);
    // A pawn pile of more than two pawns spans both columns of its row.
    if (!kind && column == 2 && box_kind_at(p - 1) == kind_pawn && box_count(kind_pawn) > 2)
        kind = kind_pawn;
    return kind;
}

// Each point gets some cell, as rows and columns are clamped instead of refused. The right column
// counts from row 5, because the lower stand lies beside the bottom of the board.
pointer_cell pointer_cell_of(int x, int y) {
    pointer_cell cell;
    const int left = mx() + 3 * cw() + 20;
    if (x < left)
        cell.column = 0;
    else if (x > mx() + 12 * cw() + 47)
        cell.column = 10;
    else
        cell.column = std::clamp((x - left) / (cw() + 3) + 1, 1, 9);
    if (cell.column >= 1 && cell.column <= 9)
        cell.row = std::clamp((y - my() - 2) / (ch() + 3), 0, 8);
    else if (cell.column == 0)
        cell.row = std::clamp((y - 5) / (ch() + 2), 0, 8);
    else
        cell.row = std::clamp((y - 2 * my() - 5 * ch() - 18) / (ch() + 2) + 5, 0, 8);
    return cell;
}

// For a board cell the centre falls clear of the seams, so a hit test there finds the square.
view_point pointer_cell_centre(pointer_cell cell) {
    const int d = stand_column_width();
    if (cell.column >= 1 && cell.column <= 9)
        return {mx() + (cw() + 3) * (cell.column - 1) + 3 * cw() + 22 + cw() / 2,
                my() + (ch() + 3) * cell.row + 4 + ch() / 2};
    if (cell.column == 0) return {3 + d / 2, 5 + (ch() + 2) * cell.row + ch() / 2 + 2};
    return {2 * mx() + 12 * cw() + 55 + d / 2,
            2 * my() + 5 * ch() + 20 + (cell.row - 5) * (ch() + 2) + ch() / 2};
}

// Tries the classes from the largest down; one margin per class serves both width and height. A
// result of 0 means either that class 0 fits or that nothing does.
int fitting_size_class(int width, int height) {
    static constexpr int kMargin[7] = {10, 12, 12, 12, 14, 18, 20};
    for (int c = 6; c >= 0; --c) {
        CellSize cell = cell_size_of_class(c);
        if (width >= cell.width * 15 + 2 * kMargin[c] + 85 &&
            height >= cell.height * 9 + 2 * kMargin[c] + 32)
            return c;
    }
    return 0;
}

}  // namespace quendo
