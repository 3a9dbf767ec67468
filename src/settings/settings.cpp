// The settings with their defaults. The environment file's table (settings_table.cpp) holds
// the same defaults in written form; a test checks that both agree.
#include "settings/settings.h"

namespace quendo {

// パス
std::string record_folder;
// The value ends in '/', the form normalize_folder_path gives a folder, so the default and a
// folder read from the file look alike.
std::string tsume_folder = "詰将棋/";

// 表示
WindowRect main_window_rect{5, 20, 630, 446};
// This is not a row of its own in the file: it is the fifth number of the line that holds
// main_window_rect.
int main_window_maximized = 0;
std::uint8_t record_window_shown = 1;
WindowRect record_window_rect{10, 230, 150, 202};
// Together with record_window_shown and record_window_rect this fills one line of six numbers, "1
// 10 230 150 202 0": shown, the four of the rectangle, then this one.
int record_window_format = 0;
int branch_display = 2;
WindowRect branch_window_rect{10, 350, 110, 130};
std::uint8_t comment_display = 3;
WindowRect comment_window_rect{10, 540, 400, 100};
WindowRect book_window_rect{10, 230, 170, 350};
int replay_window_x = 10;
int replay_window_y = 40;
std::uint8_t piece_set = 255;
int external_pieces = 0;
std::string piece_bmp_path = "駒/";
std::uint8_t board_grain = 255;
std::uint8_t stand_grain = 255;
std::uint8_t palette_display = 1;
// The values are matched to the members of DisplayColours by position: board, stand, background,
// last piece, last move, variation. Reordering the members in settings.h would swap colours
// without a compile error.
DisplayColours display_colours{
    {228, 132, 0}, {178, 100, 0}, {128, 128, 128}, {255, 255, 255}, {255, 255, 0}, {224, 224, 224},
};
std::uint8_t show_last_piece = 1;
std::uint8_t notation_style = 2;
// The three numbers are height, weight and italic flag. -12 asks for a character height of 12,
// weight 0 is the default weight, and 0 is upright.
font_setting coord_font{"ＭＳ 明朝", -12, 0, 0};
font_setting info_font{"ＭＳ ゴシック", -16, 0, 0};
font_setting comment_font{"ＭＳ ゴシック", -12, 0, 0};
font_setting status_font{"ＭＳ ゴシック", -13, 0, 0};
font_setting record_font{"ＭＳ ゴシック", -13, 0, 0};
int toolbar_shown = 1;
int toolbar_x = 0;
int toolbar_y = 0;
int toolbar_style = 0;
int toolbar_text_enabled = 0;
int status_bar_shown = 1;
std::uint8_t thinking_display = 1;
int evaluation_display = 0;
std::uint8_t side_to_move_emphasis = 1;
// Slots 0 to 2 belong to 情報表示書式1..3 and slots 3 to 5 to 情報表示書式詰1..3. The empty third text is a
// default in its own right; dropping it would move the mate-problem texts one slot down.
std::array<std::string, 6> info_format{
    "棋　戦：%i", "対局日：%g", "", "作者：%/3", "発表：%/4", "作品：%/2",
};

// サウンド
std::uint8_t warning_beep_enabled = 1;
std::uint8_t piece_sound_kind = 2;
std::string user_wave_path = "駒音/";
std::string opening_wave_path = "音楽/opening4.wav";
std::uint8_t voice_off = 0;
int accept_formatless_wave_device = 0;
std::uint8_t byoyomi_voice = 1;
std::uint8_t move_reading_voice = 1;
std::uint8_t replay_reading_voice = 0;
int voice_pause_ms = 0;
std::uint8_t message_voice = 1;

// 動作
std::uint8_t ask_load_record = 0;
int on_load_display = 2;
std::uint8_t rule_check = 1;
std::uint8_t replay_interval = 5;
int anim_speed = 1;
int comment_wait_ms = 2000;
int comment_stop = 2;
int branch_stop = 1;
int branch_wait_ms = 2000;
int replay_repetition_check = 0;
std::uint8_t opening_mode = 1;
std::uint8_t opening_music = 1;
std::uint8_t save_confirm = 1;
int save_at_game_end = 1;
std::uint8_t resume_overwrite = 1;
int end_date_rewrite = 1;
int old_replay = 0;
int autosave_enabled = 0;
std::string record_database_path = "Orvistel.exe";
std::string tsume_database_path = "Pelmarin.exe";
std::string editor_path;
int info_history_count = 10;
int player_history_mode = 1;
// There is one value for each InfoHistoryField: seven dialog fields and five user keys make
// twelve. A field added to the enum without a value here would start at 0, which is history_none.
std::array<int, info_history_fields> info_history_flags{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
int book_add_moves = 32;
int book_add_comments = 0;

// 印刷
std::array<std::string, 2> print_template{
    "印刷：%y %t%c%c%f%c%d&C【第%n手  %A  まで】%c%*",
    "印刷：%y %t%c%cファイル：%F%c%K",
};
font_setting print_font{"ＭＳ 明朝", -160, 0, 0};
int print_moves_per_line = 6;
int print_left_margin = 10;
int print_top_margin = 10;
int print_line_spacing = 0;
int print_comments = 1;
int bitmap_monochrome = 1;
// On Windows a face name that starts with '@' selects the variant with glyphs turned for vertical
// writing.
font_setting print_hand_font{"@ＭＳ ゴシック", -120, 0, 0};
font_setting print_coord_font{"ＭＳ ゴシック", -120, 0, 0};
font_setting print_last_move_font{"ＭＳ ゴシック", -120, 0, 0};
int print_last_move_emphasis = 3;
int print_gaiji_pieces = 0;
int print_hands_left = 0;
int print_hand_two_column_chars = 5;
int print_hand_two_columns = 1;
int print_sente_name_chars = 3;
int print_gote_name_chars = 3;
int print_sente_hand_offset = 0;
int print_gote_hand_offset = 0;
int print_hand_mark = 2;
int print_empty_hand_word = 0;
int print_coord_halfwidth = 1;
int print_hand_left_x = 8;

// 棋譜
int max_record_length = 5000;
// No row of the table refers to this variable. It starts equal to max_record_length, so both agree
// when the file sets neither.
int record_pool_size = 5000;
int kifu_branching = 1;
std::uint8_t ki2_moves_per_line = 6;
std::uint8_t ki2_marks_setting = 2;
int ki2_halfwidth = 0;
int ki2_halfwidth_per_line = 8;
// In member order: a depth of 10 moves, full-width form, then 10 columns for a full-width move and
// 8 for a half-width one.
VariationDiagramSettings variation_diagram_settings{10, 0, 10, 8};
std::uint8_t default_record_format = 0;
std::uint8_t record_backup = 0;
std::array<std::string, 5> user_key_labels;
std::string diagram_template = "%d手数＝%n  %A  まで%c%*";
std::string english_board_template = "%dup to %n.%l.%c";
int english_record_numbering = 0;
int english_moves_per_line = 8;

// 外字
int gaiji_display = 0;
int gaiji_in_files = 0;
int gaiji_in_clipboard = 0;
int gaiji_in_print = 0;
// A reference, not a second setting: a write through either name changes the same int, and the
// table needs a row for only one of them.
int& gaiji_in_display = gaiji_display;
int gaiji_first_code = 0xF0BE;
std::uint8_t gaiji_sente_pieces = 1;

// 対局
std::array<std::uint8_t, 2> player_type{player_human, player_computer};
std::array<std::uint8_t, 2> com_level{3, 3};
std::uint8_t hint_level = 3;
int com_main_time = 0;
int think_seconds = 30;
int think_time_upper_limit = 180;
// Unlimited main time, 30 seconds a move, and no clock between two humans.
TimeControl time_control{-1, 30, 0};
// Read by member position, this is 1200 bps, eight data bits, no parity, x_parameter 0, one stop
// bit, CSA lines and COM1.
SerialSettings serial_settings{1, 1, 0, 0, 0, 2, 0};
std::array<int, 2> book_choice{1, 1};
unsigned book_max_positions = 170000;
std::uint8_t randomness = 3;
std::uint8_t learning_enabled = 1;
std::uint8_t play_to_end = 1;
int ponder_enabled = 1;
int think_delay = 1;
std::uint8_t check_warning = 0;
int human_mate_detection = 1;
// The position is the number in the key: slot 0 goes with 定跡ファイル0 and slot 9 with 定跡ファイル9. The
// same ten paths stand in the defaults list of settings_table.cpp, so a change here has to be made
// there too.
std::array<std::string, book_file_slots> book_file_table{
    "定跡/平手.QJ2",
    "定跡/香落ち.QJ2",
    "定跡/角落ち.QJ2",
    "定跡/飛車落ち.QJ2",
    "定跡/飛香落ち.QJ2",
    "定跡/二枚落ち.QJ2",
    "定跡/四枚落ち.QJ2",
    "定跡/六枚落ち.QJ2",
    "定跡/八枚落ち.QJ2",
    "定跡/十枚落ち.QJ2",
    "",
};
int book_ref_comments = 1;
std::uint8_t book_enabled = 1;
std::string book_folder = "定跡/";
std::string learn_path;
std::uint8_t tournament_clock = 0;

// 詰将棋
int tsume_method = 0;
// A power of two (262144) inside the permitted range, so clamp_mate_memory leaves it as it is and
// returns 0.
int short_mate_memory = 0x40000;
int long_mate_memory = 0x40000;
int kai_hash_memory = 0x80000;
int variation_check_moves = 17;
int tsume_comment_record = 1;
int tsume_bookmark_record = 0;
int tsume_futile_check = 0;
int tsume_progress_depth = 5;
int tsume_solve_time_limit = 20;
int yozume_time_limit_on = 1;
int yozume_seconds_per_position = 100;
int yozume_progress_limit_on = 0;
int yozume_progress_limit = 1024;
int yozume_promo_free = 0;
int yozume_drop_free = 0;
int yozume_check_order = 0;
int batch_target_type = 2;
int batch_output_format = 0;
int batch_time_limit = 10;

// 棋譜解析
AnalyzeSettings analyze_settings;

}  // namespace quendo
