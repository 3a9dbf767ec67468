/*
 * Paints the main view through a QPainter, reading the position, mode, colours and drag state from
 * shared program state. draw_main_view sets the order: background, board with stands and
 * coordinates, reachable squares, piece box or comments, info panel, and the dragged piece on top.
 * The pieces on the board, stands and box all go through draw_piece_image, which picks orientation
 * and marking. While a piece is lifted, lifted_location makes its source appear one piece short,
 * so that it is not shown twice.
 */
#include "app/board_draw.h"

#include <QFont>
#include <QPainter>

#include "app/board_pieces.h"
#include "app/comment_box.h"
#include "app/info_panel.h"
#include "app/print_commands.h"
#include "platform/font_substitution.h"
#include "play/ponder.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "program/shell_state.h"
#include "record/record_state.h"
#include "settings/settings.h"
#include "shell/appearance_rules.h"
#include "shell/board_geometry.h"
#include "shell/board_mouse.h"
#include "shell/board_play.h"

namespace quendo::app {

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
QColor rgb(const RgbColour& c) {
    return QColor(c.red, c.green, c.blue);
}

// The location whose piece follows the mouse (drawn there one piece short), 0 when none.
int lifted_location() {
    // A running animation takes precedence over a held piece. The callers read the result in three
    // ways: as a board square in draw_board, as a hand slot in draw_stand and as a piece kind in
    // draw_piece_box.
    if (animating_from) return animating_from;
    const bool holding =
        app_mode == shell_mode::game_piece_held || app_mode == shell_mode::editing_piece_held ||
        app_mode == shell_mode::book_piece_held || app_mode == shell_mode::match_piece_held;
    return holding && drag_state ? game_move.from : 0;
}

// A surface painted with a texture mapped 1:1 to view pixels, so that any part repainted
// alone matches its neighbours; or the plain colour.
void fill_surface(QPainter& p, const QRect& r, const QImage& texture, const QColor& plain) {
    if (texture.isNull()) {
        p.fillRect(r, plain);
        return;
    }
    // Each step runs to the next tile boundary, so only the first and last bands can be partial.
    // With a texture 100 high and rows 30 to 250, bands start at 30, 100 and 200 with heights 70,
    // 100 and 51. The remainders need coordinates of zero or more.
    for (int y = r.top(); y <= r.bottom(); y += texture.height() - (y % texture.height())) {
        const int ty = y % texture.height();
        const int h = std::min(r.bottom() + 1 - y, texture.height() - ty);
        for (int x = r.left(); x <= r.right(); x += texture.width() - (x % texture.width())) {
            const int tx = x % texture.width();
            const int w = std::min(r.right() + 1 - x, texture.width() - tx);
            p.drawImage(QPoint(x, y), texture, QRect(tx, ty, w, h));
        }
    }
}

void fill_board_surface(QPainter& p, const QRect& r) {
    // From grain 4 up the null image makes fill_surface use the plain colour; the stands follow
    // the same rule with their own grain.
    fill_surface(p, r, board_grain < 4 ? board_texture() : QImage(), rgb(display_colours.board));
}
void fill_stand_surface(QPainter& p, const QRect& r) {
    fill_surface(p, r, stand_grain < 4 ? stand_texture() : QImage(), rgb(display_colours.stand));
}

QRect to_qrect(const view_rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

QFont plate_font() {
    QFont f(QString::fromStdString(platform::font_family_for("ＭＳ 明朝")));
    f.setPixelSize(13);
    return f;
}

// The last-move colour on the face of a piece: pixels lighter than the board's wood.
QImage highlighted_image(const QImage& image) {
    // The copy detaches on its first changed pixel, so the image held by piece_image is not
    // altered.
    QImage out = image;
    const QColor mark = rgb(display_colours.last_piece);
    const int threshold =
        last_move_threshold(board_grain, display_colours.board.green, board_texture_greens());
    // The two outermost columns on either side are left unmarked, as are transparent pixels and
    // those at or below the threshold.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 2; x < out.width() - 2; ++x) {
            const QRgb px = out.pixel(x, y);
            if (qAlpha(px) && qGreen(px) > threshold) out.setPixel(x, y, mark.rgb());
        }
    return out;
}

// The two outlines, 3 by 5 and 5 by 3 pixels, leave only the centre open, and the grid lines drawn
// earlier cross there. The caller must have set the pen and an empty brush.
void draw_star_point(QPainter& p, int px, int py) {
    p.drawRect(px - 1, py - 2, 2, 4);
    p.drawRect(px - 2, py - 1, 4, 2);
}

void draw_pile(QPainter& p, view_point cell, int piece, int count) {
    const int step = pile_step(unpromoted_kind(piece), count);
    // Drawn from the far end back, so the piece at cell.x lies on top: with step 10 and count 3
    // the offsets are 20, 10, 0.
    for (int i = count - 1; i >= 0; --i) draw_piece_image(p, cell.x + i * step, cell.y, piece);
}

void draw_name_plate(QPainter& p, int side) {
    const bool lower = side == lower_stand_side();
    const view_rect stand = lower ? lower_stand_rect() : upper_stand_rect();
    const int x = stand.left + (3 * cw() + 15) / 2 - 16;
    const int y = lower ? stand.top + 1 : my() + 4 * ch() + 1;
    // The highlight goes down before the text, which would otherwise be covered.
    if (side_to_move_emphasis && side == shown_side_to_move())
        p.fillRect(x, y, 27, 13, QColor(255, 255, 0));
    // With any handicap sente is labelled 下手 and gote 上手; an even game uses 先手 and 後手.
    const char* text =
        teai != teai_even ? (side == sente ? "下手" : "上手") : (side == sente ? "先手" : "後手");
    p.setFont(plate_font());
    p.setPen(Qt::black);
    p.drawText(QRect(x, y, 27, 13), Qt::AlignCenter, QString::fromUtf8(text));
}

void draw_coordinates(QPainter& p) {
    QFont f(QString::fromStdString(platform::font_family_for(coord_font.face)));
    f.setPixelSize(mx() > 12 ? mx() - 2 : 12);
    p.setFont(f);
    p.setPen(Qt::black);
    static const char* const numerals[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    const int box = mx() + 8;
    for (int i = 1; i <= 9; ++i) {
        const QString digit = QString::number(i);
        const QString numeral = QString::fromUtf8(numerals[i - 1]);
        const int ny = my() + (ch() + 3) * (i - 1) + (ch() + 3) / 2 - 2;
        // Unrotated, the digits run right to left above the board and the numerals down its right
        // side. Rotated, the digits run left to right below it and the numerals stand on the left.
        if (!rotated_board) {
            const int x = mx() + (9 - i) * (cw() + 3) + (cw() + 3) / 2 + 3 * cw() + 16;
            p.drawText(QRect(x, my() > 12 ? 4 : 3, box, box), Qt::AlignLeft | Qt::AlignTop, digit);
            const int nx = mx() + 12 * cw() + 47 + (mx() > 12 ? 1 : 0);
            p.drawText(QRect(nx, ny - box / 2 + 4, box + 4, box), Qt::AlignLeft | Qt::AlignTop,
                       numeral);
        } else {
            const int x = mx() + (cw() + 3) * (i - 1) + (cw() + 3) / 2 + 3 * cw() + 16;
            p.drawText(QRect(x, my() + 9 * ch() + 29, box, box), Qt::AlignLeft | Qt::AlignTop,
                       digit);
            const int row = 10 - i;  // 九 in the top row
            const int ry = my() + (ch() + 3) * (row - 1) + (ch() + 3) / 2 - 2;
            p.drawText(QRect(3 * cw() + 20, ry - box / 2 + 4, box + 4, box),
                       Qt::AlignLeft | Qt::AlignTop, numeral);
        }
    }
}
}  // namespace

// Two outlines one pixel apart make a border two pixels thick. For 0, 0, 10, 10 the first covers 0
// to 9 and the second 1 to 10, so column right and row bottom are painted too.
void draw_frame(QPainter& p, int left, int top, int right, int bottom) {
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(left, top, right - left - 1, bottom - top - 1);
    p.drawRect(left + 1, top + 1, right - left - 1, bottom - top - 1);
}

void draw_piece_image(QPainter& p, int x, int y, int piece, bool highlighted) {
    // Empty squares end here, so draw_board can pass the content of each square unchecked.
    if (!is_piece(piece)) return;
    // A sente piece is upright on the normal board and a gote piece on the rotated one.
    const bool upright = is_sente_piece(piece) != (rotated_board != 0);
    int index = kind_of(piece);
    // Gote's king shows 王 while sente has one; sente's king is always 玉.
    if (piece == make_piece(gote, kind_king) && piece_list[0][sente_king_slot] != 0) index = 0;
    const QImage& image = piece_image(upright ? 0 : 1, index);
    if (image.isNull()) return;
    // The mark either recolours the face pixels in a copy of the image or tints the whole square
    // after the piece is drawn; board grain and piece set decide which.
    if (highlighted && !last_move_tints_square(board_grain, piece_set)) {
        p.drawImage(x, y, highlighted_image(image));
        return;
    }
    p.drawImage(x, y, image);
    if (highlighted) {
        // The piece and the board under it, ANDed with the mark colour.
        p.save();
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p.fillRect(x, y, cell_w, cell_h, rgb(display_colours.last_piece));
        p.restore();
    }
}

void draw_board(QPainter& p) {
    const view_rect b = board_rect();
    fill_board_surface(p, to_qrect(b));
    draw_frame(p, b.left, b.top, b.right, b.bottom);
    p.setPen(Qt::black);
    // Ten lines each way, spaced one cell plus 3 pixels. Their ends meet the outer lines: 9 * (ch
    // + 3) + 2 equals 9 * ch + 29.
    for (int i = 0; i <= 9; ++i) {
        const int y = my() + i * (ch() + 3) + 2;
        p.drawLine(mx() + 3 * cw() + 20, y, mx() + 12 * cw() + 47, y);
        const int x = mx() + i * (cw() + 3) + 3 * cw() + 20;
        p.drawLine(x, my() + 2, x, my() + 9 * ch() + 29);
    }
    for (int v : {3, 6})
        for (int h : {3, 6})
            draw_star_point(p, mx() + v * (cw() + 3) + 3 * cw() + 20, my() + h * (ch() + 3) + 2);
    const int lifted = lifted_location();
    const int last = show_last_piece ? last_move_target() : 0;
    // Drawing also updates this shared value; when there is no target to show, the earlier square
    // is kept.
    if (last) last_move_square = last;
    for (int sq = 11; sq <= 99; ++sq) {
        if (!is_board_square(sq) || sq == lifted) continue;
        const view_point pos = square_image_pos(sq);
        draw_piece_image(p, pos.x, pos.y, shown_board()[sq], sq == last);
    }
    draw_stand(p, sente);
    draw_stand(p, gote);
    draw_coordinates(p);
}

void draw_stand(QPainter& p, int side) {
    const view_rect r = side == lower_stand_side() ? lower_stand_rect() : upper_stand_rect();
    fill_stand_surface(p, to_qrect(r));
    draw_frame(p, r.left, r.top, r.right, r.bottom);
    draw_name_plate(p, side);
    const int lifted = lifted_location();
    // The piece code includes its side, so only the owner's stand is drawn one short. A single
    // piece in hand then leaves its cell empty.
    const int lifted_code = is_hand_slot(lifted) ? shown_board()[lifted] : 0;
    for (int kind = kind_rook; kind >= kind_pawn; --kind) {
        const int piece = make_piece(side, kind);
        int count = stand_count(side, kind);
        if (piece == lifted_code) --count;
        if (count > 0) draw_pile(p, stand_cell_pos(side, kind), piece, count);
    }
}

void draw_piece_box(QPainter& p) {
    const view_rect r = piece_box_rect();
    fill_stand_surface(p, to_qrect(r));
    draw_frame(p, r.left, r.top, r.right, r.bottom);
    p.setFont(plate_font());
    p.setPen(Qt::black);
    p.drawText(QRect((3 * cw() + 15) / 2 - 15, r.top + 1, 30, 13), Qt::AlignLeft | Qt::AlignTop,
               QString::fromUtf8("駒箱"));
    const int lifted = lifted_location();
    for (int kind = kind_king; kind >= kind_pawn; --kind) {
        int count = box_count(kind);
        // For the box the lifted location is the kind itself, so it is compared directly. Unlike
        // the stands, the box also holds kings.
        if (lifted == kind) --count;
        if (count > 0)
            draw_pile(p, box_cell_pos(kind), make_piece(lower_stand_side(), kind), count);
    }
}

void draw_main_view(QPainter& p, int width, int height) {
    p.fillRect(0, 0, width, height, rgb(display_colours.background));
    if (app_mode == shell_mode::print_preview) {
        draw_preview_on_view(p);
        return;
    }
    draw_board(p);
    // The squares the pressed piece can reach.
    p.save();
    // Multiplying by pure green keeps the green channel and clears red and blue, so (200, 150, 90)
    // becomes (0, 150, 0) and the piece stays visible. The restore below returns to normal
    // painting.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (int t : move_hint_targets) {
        const view_point pos = square_image_pos(t);
        p.fillRect(pos.x - 1, pos.y - 1, cw() + 2, ch() + 2, QColor(0, 255, 0));
    }
    p.restore();
    // The piece box and the comments share one rectangle, so exactly one of them is drawn.
    if (app_mode == shell_mode::editing || app_mode == shell_mode::editing_piece_held)
        draw_piece_box(p);
    else
        refresh_comments_dc(p, to_qrect(piece_box_rect()));
    draw_info_panel_frame(p);
    draw_info_panel(p);
    // Comes last so that the dragged piece passes over the board, stands and panels.
    if (drag_state) draw_piece_image(p, drag_image_pos.x, drag_image_pos.y, drag_piece);
}

}  // namespace quendo::app
