/*
 * Paints the information panel row by row and keeps the running clock that covers one of them.
 * show_running_clock stores the clock text and asks the view to repaint; draw_info_panel then
 * draws the recorded times first and the clock over the mover's row. Rows count from the top in
 * units of info_row_height, which follows the panel font.
 */
#include "app/info_panel.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <set>
#include <string>

#include <QWidget>
#include "app/board_draw.h"
#include "app/main_view.h"
#include "platform/font_substitution.h"
#include "platform/platform.h"
#include "play/ponder.h"
#include "position/position_stack.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"
#include "shell/board_geometry.h"
#include "shell/info_panel_text.h"

namespace quendo::app {

int info_row_height = 19;

namespace {
QFont g_font;
bool g_font_ready = false;
// Templates already reported for an unknown escape.
std::set<std::string> g_reported;
// The running clock shown over the mover's time row.
struct {
    bool shown = false;
    int row = 1;
    running_clock_view view;
} g_clock;

// Each row clears its own strip before it writes, so a row drawn twice shows the last text. Rows
// below the panel's edge are skipped, and a long text is cut at the clip, which is 3 * cell_w + 35
// wide whatever the margins are.
void draw_row(QPainter& p, int row, const std::string& text, const QColor& colour = Qt::black) {
    if (app_mode == shell_mode::print_preview) return;
    const int mx = coord_margin_x(), my = coord_margin_y();
    const int x = 2 * mx + 12 * cell_w + 54;
    const QRect clip(x, 5, 2 * mx + 15 * cell_w + 89 - x, my + 5 * cell_h + 13 - 5);
    const QRect rowRect(x, 5 + row * info_row_height, clip.width(), info_row_height);
    const QRect area = rowRect.intersected(clip);
    if (area.isEmpty()) return;
    p.save();
    p.setClipRect(area);
    p.fillRect(area, Qt::white);
    p.setFont(g_font);
    p.setPen(colour);
    p.drawText(rowRect, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(text));
    p.restore();
}

void report_bad_escape(const std::string& format, char letter) {
    // The template's text is the key, so two lines with the same template give one message.
    if (!g_reported.insert(format).second) return;
    const std::string text = std::string("%") + letter + " は、使用できません。";
    // Shown after the painting, never from inside it.
    QTimer::singleShot(0, [text] {
        platform::show_message(platform::MessageKind::error, platform::Buttons::ok, text,
                               "情報表示書式エラー");
    });
}
}  // namespace

void init_info_font() {
    g_font = QFont(QString::fromStdString(platform::font_family_for(info_font.face)));
    // A height of -12 gives 12 pixels; sizes under 8, 0 included, become 8.
    g_font.setPixelSize(std::max(8, info_font.height < 0 ? -info_font.height : info_font.height));
    QFontMetrics metrics(g_font);
    // A fifth is added for spacing in whole numbers: 16 gives 16 * 6 / 5 = 19.
    info_row_height = (metrics.height() + metrics.leading()) * 6 / 5;
    g_font_ready = true;
}

running_clock_view show_running_clock(int mover, int total_before, int seconds,
                                      const clock_rules& rules) {
    g_clock.shown = true;
    g_clock.row = mover == sente ? 1 : 3;
    g_clock.view = running_clock(total_before, seconds, rules);
    if (main_view()) main_view()->update();
    return g_clock.view;
}

void clear_running_clock() {
    // No repaint is asked for here; the recorded time is back at the next painting.
    g_clock.shown = false;
}

void draw_info_panel_frame(QPainter& p) {
    const view_rect r = info_panel_rect();
    p.fillRect(r.left, r.top, r.width(), r.height(), Qt::white);
    draw_frame(p, r.left, r.top, r.right, r.bottom);
}

void draw_info_panel(QPainter& p) {
    if (!g_font_ready) init_info_font();
    // While a provisional move stands the panel shows the position before it.
    const int n = shown_move_no();
    draw_row(p, 0, panel_player_line(sente));
    draw_row(p, 2, panel_player_line(gote));
    // Successive moves belong to opposite sides, so n and n - 1 fill rows 1 and 3 between them.
    for (int m : {n, n - 1}) draw_row(p, move_made_by_sente(m) ? 1 : 3, panel_move_time_text(m));
    if (g_clock.shown) {
        static const QColor colours[3] = {Qt::black, QColor(0, 0, 255), QColor(255, 0, 0)};
        // The view's colour must be 0..2, the indexes of the table above.
        draw_row(p, g_clock.row, g_clock.view.text, colours[g_clock.view.colour]);
    }
    draw_row(p, 4, panel_handicap_line());
    draw_row(p, 5, panel_move_number_line());
    draw_row(p, 6, panel_last_move_line());
    draw_row(p, 7, panel_side_to_move_line());
    for (int line = 1; line <= 3; ++line) {
        const std::string& format = info_line_format(line);
        char bad = 0;
        const std::string text = expand_info_format(format, bad);
        if (bad) report_bad_escape(format, bad);
        draw_row(p, 7 + line, text);
    }
}

}  // namespace quendo::app
