#include "shell/startup_rules.h"

#include "shell/board_geometry.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/platform.h"
#include "settings/settings_table.h"

namespace quendo {

int choose_piece_set(int setting, int bpp, unsigned colours, int h) {
    const bool true_colour = bpp >= 16;
    if (setting < (true_colour ? 26 : 22)) return setting;
    if (colours < 256) return 2;
    if (h <= 400) return 1;
    if (h <= 480) return 3;
    if (h >= 1024) return true_colour ? 21 : 18;
    if (h >= 768) return true_colour ? 16 : 14;
    if (h >= 600) return true_colour ? 11 : 10;
    return 6;
}

int size_class_of_piece_set(int set, int bpp) {
    // Sets 0 to 21 on palette displays, 0 to 25 in true colour.
    static const int palette[] = {0, 1, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6};
    static const int true_colour[] = {0, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4,
                                      4, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6};
    if (set < 0) return -1;
    if (bpp >= 16) return set < 26 ? true_colour[set] : -1;
    return set < 22 ? palette[set] : -1;
}

CellSize cell_size_of_class(int size_class) {
    static const CellSize sizes[] = {{16, 17}, {25, 26}, {31, 32}, {36, 39},
                                     {40, 45}, {56, 62}, {71, 78}};
    return sizes[std::clamp(size_class, 0, 6)];
}

int info_font_height_of_class(int size_class) {
    static constexpr int heights[] = {-10, -13, -13, -16, -16, -18, -18};
    return heights[std::clamp(size_class, 0, 6)];
}

int info_font_height_of_cells(int width) {
    return width * 10 / 17 < 17 ? -(width * 10 / 17) : -16;
}

CellSize fitted_view_size(CellSize cell) {
    return {cell.width * 15 + 2 * coord_margin_x_for(cell.width) + 93,
            cell.height * 9 + 2 * coord_margin_y_for(cell.width) + 36};
}

CellSize default_main_size(CellSize cell, int menu_height, int caption_height, int status_height) {
    int mx = 18, my = 20;
    if (cell.width <= 31) {
        mx = 12;
        my = 12;
    } else if (cell.width <= 36) {
        mx = 12;
        my = 14;
    } else if (cell.width <= 40) {
        mx = 14;
        my = 18;
    }
    int width = cell.width * 15 + 2 * mx + 105;
    int height = cell.height * 9 + 2 * my + menu_height + caption_height + status_height + 77;
    return {std::max(width, 480), height};
}

FloatingPlaces default_floating_places(const WindowRect& main, CellSize cell,
                                       const FloatingPlaces& defaults, int record_width,
                                       int desktop_width, int desktop_height) {
    const int my = cell.width <= 31 ? 12 : cell.width <= 36 ? 14 : cell.width <= 40 ? 18 : 20;
    FloatingPlaces p = defaults;
    p.record = {main.x + 8, main.y + 2 * my + 4 * cell.height + 168, 3 * cell.width + 15,
                my + 5 * cell.height - 93};
    // Room for the main window's border and the windows' title bars, which the rectangles
    // (client areas) do not include.
    constexpr int gap = 16, title = 40;
    const int x = main.x + main.width + gap;
    // The record window is made at least record_width wide (its heading and time column).
    const int column = std::max(record_width, p.record.width);
    if (x + column > desktop_width) return p;
    p.record.x = x;
    p.record.y = main.y;
    p.branch.x = x;
    p.branch.y = p.record.y + p.record.height + title;
    p.comment.x = x;
    p.comment.y = p.branch.y + p.branch.height + title;
    p.comment.width = std::min(p.comment.width, desktop_width - x - gap);
    // A short desktop: the comment window keeps to its bottom edge, still right of the board.
    if (p.comment.y + p.comment.height > desktop_height)
        p.comment.y = std::max(main.y, desktop_height - p.comment.height - gap);
    // The book window beside the record window; where that is too narrow, beside the branch
    // window under the record window (over the comment window at most, whose text the main
    // view's comment box shows too); only where neither fits, in the column itself.
    if (x + column + gap + p.book.width <= desktop_width) {
        p.book.x = x + column + gap;
        p.book.y = main.y;
    } else if (x + p.branch.width + gap + p.book.width <= desktop_width) {
        p.book.x = x + p.branch.width + gap;
        p.book.y = p.branch.y;
    } else {
        p.book.x = x;
        p.book.y = main.y;
    }
    p.book.height = std::min(p.book.height, std::max(100, desktop_height - p.book.y - title));
    return p;
}

int sound_capability_of(bool has_device, bool caps_readable, unsigned formats,
                        bool accept_formatless) {
    if (!has_device || !caps_readable) return 0;
    if (formats >= 0x40) return 2;
    if (formats >= 1) return 1;
    return accept_formatless ? 2 : 0;
}

std::string sound_warning(int capability, bool has_device, bool any_voice_on) {
    if (capability >= 2 || !any_voice_on) return {};
    if (!has_device) return "サウンド再生機能がありませんので、音声をオフにします。";
    return "このシステムでは、22kHz/16bitのサウンドが再生できませんので、音声をオフにします。";
}

std::optional<Rect> parse_profile_rect(const std::string& text) {
    std::istringstream in(text);
    long long v[4];
    for (long long& x : v)
        if (!(in >> x)) return std::nullopt;
    std::string rest;
    if (in >> rest) return std::nullopt;
    // No desktop is this large; anything beyond is a damaged value. The bound is the one the
    // settings file's window places are held to.
    constexpr long long kLimit = settings::max_window_coordinate;
    for (long long x : v)
        if (x < -kLimit || x > kLimit) return std::nullopt;
    Rect r{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
           static_cast<int>(v[3])};
    if (r.width() <= 0 || r.height() <= 0) return std::nullopt;
    return r;
}

std::string format_profile_rect(const Rect& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d %04d %04d %04d", r.left, r.top, r.right, r.bottom);
    return buf;
}

Placement initial_placement(const PlacementInput& in) {
    Placement out;
    std::optional<Rect> rect = parse_profile_rect(in.profile_rect);
    int w = in.default_width, h = in.default_height;
    int x = 5, y = 5;
    if (!in.settings_not_loaded && rect) {
        w = rect->width();
        h = rect->height();
        x = rect->left;
        y = rect->top;
        if (!in.icon && !in.max) {
            x = in.setting_x;
            y = in.setting_y;
        }
        // The command line's corner is any number typed; held to the same bound, adding the
        // offset cannot overflow.
        constexpr int kLimit = settings::max_window_coordinate;
        if (in.command_x) x = std::clamp(*in.command_x, -kLimit, kLimit);
        if (in.command_y) y = std::clamp(*in.command_y, -kLimit, kLimit);
    }
    // The offset applies to the default place too, so that a second copy never opens
    // exactly over the first.
    x += in.offset;
    y += in.offset;
    // A window larger than the desktop is brought down to it, and a corner off the
    // desktop comes back onto it.
    w = std::clamp(w, 100, std::max(100, in.desktop_width));
    h = std::clamp(h, 100, std::max(100, in.desktop_height));
    if (x >= in.desktop_width || x < 0) x = x < 0 ? 0 : 5;
    if (y >= in.desktop_height || y < 0) y = y < 0 ? 0 : 5;
    out.normal = {x, y, x + w, y + h};
    if (in.icon) {
        out.show = ShowState::minimized;
        out.restore_maximized = in.max != 0;
    } else if (in.max) {
        out.show = ShowState::maximized;
    }
    return out;
}

bool save_profile_at_exit() {
    if (platform::flush_profile()) return true;
    platform::show_error("プロファイル(" + platform::folders().settings +
                         platform::profile_file_name +
                         ")が保存できません。\nウィンドウの位置などは次の起動に引き継がれません。");
    return false;
}

CloseStep close_step(shell_mode mode, busy_kind busy, bool replay_running) {
    if (busy != busy_kind::idle || replay_running) return CloseStep::refuse;
    switch (mode) {
        case shell_mode::game:
        case shell_mode::game_piece_held:
            return CloseStep::ask_interrupt_game;
        case shell_mode::editing:
            return CloseStep::ask_quit_editing;
        // A piece held in board editing goes back first: the question of editing follows.
        case shell_mode::editing_piece_held:
            return CloseStep::put_back_and_ask;
        // Book editing, with or without a piece held, keeps its unsaved book open.
        case shell_mode::book_editing:
        case shell_mode::book_piece_held:
            return CloseStep::refuse;
        default:
            return CloseStep::go_on;
    }
}

}  // namespace quendo
