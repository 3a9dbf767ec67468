// The decisions of the start-up and the exit that need no window: choosing the piece set
// for the screen, the sound check, where the main window opens and how its placement is
// stored, and what closing the program asks in each application mode.
#pragma once

#include "program/shell_state.h"
#include "settings/settings.h"

#include <optional>
#include <string>

namespace quendo {

// The piece set for a piece_set setting that was not chosen yet (26 or more on a
// true-colour screen, 22 or more otherwise), from the screen and the desktop height;
// a chosen set stays as it is.
int choose_piece_set(int setting, int bpp, unsigned colours, int desktop_height);

// The size class of a built-in set and the cell size of a class, for the first placement
// of the main window; -1 for a set that has no size.
int size_class_of_piece_set(int set, int bpp);
struct CellSize {
    int width;
    int height;
};
CellSize cell_size_of_class(int size_class);
// The information font height (negative pixels) that goes with a size class, and with a user
// piece bitmap whose cells are `width` pixels wide.
int info_font_height_of_class(int size_class);
int info_font_height_of_cells(int width);
// The client size of the main view that shows cells of that size whole (the board, both
// stands and the information panel).
CellSize fitted_view_size(CellSize cell);
// The natural size of the main window for a cell size, with the heights of the menu bar,
// the caption and the status bar of this desktop.
CellSize default_main_size(CellSize cell, int menu_height, int caption_height, int status_height);

// The first places of the floating windows, beside a main window at `main` (client
// rectangle) on a desktop of the given size; record_width is the least width the record
// window is made with. Where the desktop leaves room to the right of the main window the
// record, branch and comment windows stand there one below the other and the book window
// beside the record window (on a narrower desktop beside the branch window), so that none
// covers the board or a stand and the book window covers neither the record nor the branch
// window; on a desktop too narrow for the column the record window takes the place derived
// from the cell size (over the lower left column) and the others keep their stored defaults.
struct FloatingPlaces {
    WindowRect record, branch, comment, book;
};
FloatingPlaces default_floating_places(const WindowRect& main, CellSize cell,
                                       const FloatingPlaces& defaults, int record_width,
                                       int desktop_width, int desktop_height);

// The sound check: 0 no usable output, 1 an output that cannot play 22 kHz 16-bit, 2
// usable. formats is the output's format mask (0x40 and above: 22 kHz 16-bit or better).
int sound_capability_of(bool has_device, bool caps_readable, unsigned formats,
                        bool accept_formatless);
// The warning shown when a voice setting is on and the capability is below 2 (then the
// voices are switched off); empty when there is nothing to say.
std::string sound_warning(int capability, bool has_device, bool any_voice_on);

// A window rectangle by its edges.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// The profile's "Rect": four whitespace-separated integers, left top right bottom. Anything
// else (fewer numbers, junk, an empty or inverted rectangle, a size beyond any screen) is
// no rectangle.
std::optional<Rect> parse_profile_rect(const std::string& text);
// "%04d %04d %04d %04d".
std::string format_profile_rect(const Rect& rect);

// Where the main window opens: the profile's rectangle (text), minimised and maximised
// flags, the environment file's window setting, the command line's /X and /Y, whether the
// settings were read, this copy's offset and the desktop.
struct PlacementInput {
    std::string profile_rect;
    int icon = 0;
    int max = 0;
    int setting_x = 5;
    int setting_y = 20;
    std::optional<int> command_x;
    std::optional<int> command_y;
    bool settings_not_loaded = false;
    int offset = 0;
    int desktop_width = 1920;
    int desktop_height = 1080;
    int default_width = 640;
    int default_height = 480;
};
enum class ShowState { normal, maximized, minimized };
struct Placement {
    Rect normal;
    ShowState show = ShowState::normal;
    bool restore_maximized = false;
};
Placement initial_placement(const PlacementInput& in);

// Writes the profile (window place, piece set, recent files) at exit. A failure is said
// once, with the file, so the user knows the next start will not see these values; the
// old profile file stays whole. False when the write failed.
bool save_profile_at_exit();

// What closing the program does first in an application mode.
enum class CloseStep {
    refuse,              // warning beep, the program stays
    ask_interrupt_game,  // "対局を中断しますか？"
    ask_quit_editing,    // "プログラムを終了しますか？"
    put_back_and_ask,    // put the held piece back, then as ask_quit_editing
    go_on,               // on to the save question
};
CloseStep close_step(shell_mode mode, busy_kind busy, bool replay_running);

}  // namespace quendo
