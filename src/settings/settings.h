// Every setting of the program as a process-wide value. Each variable starts at its default;
// the environment file (env_file.h) overwrites them at start-up and writes them back at exit.
// The other subsystems read and change these variables directly; the settings sheets copy
// them in and out. The comment of each variable names its key in the environment file, its
// default and its range. Byte settings are std::uint8_t; a value read from the file is
// clamped to the range before it is stored.
//
// Paths are kept with '/' in memory (a '\' read from the file becomes '/'), so the default
// relative folders read "詰将棋/" where the file format of other systems has "詰将棋\".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "settings/player_kinds.h"

namespace quendo {

// A font as the font dialog gives it: face name, height in the dialog's logical units
// (negative: character height), weight (0 default, 700 bold) and italic flag (0 or 1).
struct font_setting {
    std::string face;
    int height = 0;
    int weight = 0;
    int italic = 0;
};

struct RgbColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The six colours of "盤面色" to "棋譜変化の色".
struct DisplayColours {
    RgbColour board;       // 盤面色 228 132 0
    RgbColour stand;       // 駒箱色 178 100 0: piece stands and the piece box
    RgbColour background;  // 背景色 128 128 128
    RgbColour last_piece;  // 最終駒の色 255 255 255: mark of the last-moved piece
    RgbColour last_move;   // 最終手の色 255 255 0: record window, last move
    RgbColour variation;   // 棋譜変化の色 224 224 224: record window, variations
};

// The human's clock and the human-vs-human switch.
struct TimeControl {
    int human_main_time = -1;      // 人の持時間: minutes, -1 unlimited
    int human_byoyomi = 30;        // 人の秒読み: seconds per move, 0 loses when main time ends
    int human_vs_human_clock = 0;  // 人対人の持時間: the clock runs between two humans (0/1)
};

// "棋譜ツリー": the variation-diagram copy.
struct VariationDiagramSettings {
    int depth_limit = 10;        // number of moves
    int move_form = 0;           // 0 full-width, 1 half-width (0..1)
    int full_width_column = 10;  // width of a full-width move
    int half_width_column = 8;   // width of a half-width move
};

// "通信設定": the serial line, seven bytes.
struct SerialSettings {
    std::uint8_t speed = 1;        // 0 300, 1 1200, 2 2400, 3 4800, 4 9600 bps (0..4)
    std::uint8_t data_bits = 1;    // 0 seven, 1 eight (0..1)
    std::uint8_t parity = 0;       // 0 none, 1 odd, 2 even (0..2)
    std::uint8_t x_parameter = 0;  // kept and written back, no other use
    std::uint8_t stop_bits = 0;    // 0 one, 1 one and a half, 2 two (0..2)
    std::uint8_t protocol = 2;     // 0, 1 the check-character format, 2 CSA lines (0..2)
    std::uint8_t port = 0;         // 0 COM1 .. 3 COM4 (0..3)
};

// Section "棋譜解析". The first seven are kept in the environment file; the last three hold
// for the current run only.
struct AnalyzeSettings {
    int items = 7;                // 解析項目: bit 0 book, bit 1 mate, bit 2 engine (0..7)
    int mate_seconds = 2;         // 解析詰時間 (1..180)
    int engine_seconds = 20;      // 解析時間 (1..180)
    int detection_level = 30;     // 解析検出レベル (0..100)
    int stop_at_finding = 1;      // 解析停止 (0/1)
    int write_to_record = 1;      // 解析棋譜出力 (0/1)
    int report_missing_book = 1;  // 解析定跡なし (0/1)
    int start_move = 0;           // first move analysed, proposed at each run
    int end_move = 0;             // last move analysed, proposed at each run
    int side = 0;                 // 0 both, 1 sente, 2 gote
};

// history_mode values of the input histories.
enum : int { history_none = 0, history_with_repeats = 1, history_without_repeats = 2 };

// Indexes of info_history_flags: the fields of the game-information dialog in the order of
// its histories, then the five user-defined keys.
enum InfoHistoryField : int {
    info_history_kisen = 0,   // 棋戦 (棋戦履歴)
    info_history_senkei,      // 戦型 (戦型履歴)
    info_history_mochijikan,  // 持ち時間 (持ち時間履歴)
    info_history_basho,       // 場所 (場所履歴)
    info_history_hyoudai,     // 表題 (no key, stays 1)
    info_history_keisai,      // 掲載 (掲載履歴)
    info_history_kaishi,      // 開始日時 (no key, stays 1)
    info_history_user1,       // user keys 1..5 (ユーザ履歴 sets all five)
    info_history_fields = info_history_user1 + 5,
};

// Capacities of the text settings in bytes including the terminating zero, as the file
// format and the sheets count them: a value holds at most capacity - 1 CP932 bytes.
inline constexpr int record_folder_capacity = 1024;
inline constexpr int path_capacity = 512;
inline constexpr int user_wave_capacity = 256;
inline constexpr int opening_wave_capacity = 1024;
inline constexpr int info_format_capacity = 256;
inline constexpr int print_template_capacity = 1024;
inline constexpr int user_key_label_capacity = 101;
inline constexpr int diagram_template_capacity = 256;
inline constexpr int book_file_capacity = 256;
inline constexpr int coord_font_face_capacity = 32;
inline constexpr int info_font_face_capacity = 31;
inline constexpr int font_face_capacity = 256;
inline constexpr int print_font_face_capacity = 44;

// The settings name used when the command line names none: the file is "QUENDO7D.env".
inline constexpr const char* default_env_name = "QUENDO7D";

// ---------------------------------------------------------------- パス
extern std::string record_folder;  // 棋譜パス: "" (start-up puts the user's record folder)
extern std::string tsume_folder;   // 詰将棋パス: "詰将棋/"

// ---------------------------------------------------------------- 表示
extern WindowRect main_window_rect;       // ウィンドウ: 5 20 630 446
extern int main_window_maximized;         // ウィンドウ, fifth number: 0
extern std::uint8_t record_window_shown;  // 棋譜ウィンドウ: 1 (0..1)
extern WindowRect record_window_rect;     // 棋譜ウィンドウ: 10 230 150 202
extern int record_window_format;          // 棋譜ウィンドウ: 0 times, 1 branch moves (0..1)
extern int branch_display;  // 分岐ウィンドウ: 2 (0 never, 1 always, 2 alternatives)
extern WindowRect branch_window_rect;  // 分岐ウィンドウ: 10 350 110 130
extern std::uint8_t comment_display;  // コメントウィンドウ (and コメント表示): 3 (0..3)
extern WindowRect comment_window_rect;  // コメントウィンドウ: 10 540 400 100
extern WindowRect book_window_rect;     // 定跡ウィンドウ: 10 230 170 350
extern int replay_window_x;             // 再現ウィンドウ: 10
extern int replay_window_y;             // 再現ウィンドウ: 40
extern std::uint8_t piece_set;          // 駒の種類: 255 (chosen at start-up)
extern int external_pieces;             // 外部駒: 0 (0..1)
extern std::string piece_bmp_path;      // 駒BMP: "駒/"
extern std::uint8_t board_grain;        // 盤の種類: 255 (chosen at start-up)
extern std::uint8_t stand_grain;        // 駒台の種類: 255 (chosen at start-up)
extern std::uint8_t palette_display;    // 256色: 1 (0..1)
extern DisplayColours display_colours;
extern std::uint8_t show_last_piece;   // 最終駒表示: 1 (0..1)
extern std::uint8_t notation_style;    // 指し手表記: 2 (0..3)
extern font_setting coord_font;        // 段筋フォント: "ＭＳ 明朝" -12 0 0
extern font_setting info_font;         // 情報フォント: "ＭＳ ゴシック" -16 0 0
extern font_setting comment_font;      // コメントフォント: "ＭＳ ゴシック" -12 0 0
extern font_setting status_font;       // ステータスフォント: "ＭＳ ゴシック" -13 0 0
extern font_setting record_font;       // 棋譜フォント: "ＭＳ ゴシック" -13 0 0
extern int toolbar_shown;              // ツールバー: 1 (0..1)
extern int toolbar_x;                  // ツールバー: 0
extern int toolbar_y;                  // ツールバー: 0
extern int toolbar_style;              // ツールバー: 0, the bar style word
extern int toolbar_text_enabled;       // ツールバー文字: 0 (0..1)
extern int status_bar_shown;           // メッセージ表示: 1 (0..1)
extern std::uint8_t thinking_display;  // 思考表示: 1 (0 none, 1 one move, 2 three moves)
extern int evaluation_display;         // 形勢表示: 0 (0..1)
extern std::uint8_t side_to_move_emphasis;  // 手番強調表示: 1 (0..1)
// 情報表示書式1..3 and 情報表示書式詰1..3: "棋　戦：%i" "対局日：%g" "" "作者：%/3"
// "発表：%/4" "作品：%/2"
extern std::array<std::string, 6> info_format;

// ---------------------------------------------------------------- サウンド
extern std::uint8_t warning_beep_enabled;  // 警告音: 1 (0..1)
extern std::uint8_t piece_sound_kind;      // 駒音種類: 2 (0 none, 1 beep, 2 WAVE, 3 user WAVE)
extern std::string user_wave_path;         // ユーザWAVE: "駒音/"
extern std::string opening_wave_path;      // オープニングWAVE: "音楽/opening4.wav"
extern std::uint8_t voice_off;             // 音声オフ: 0 (0..1)
extern int accept_formatless_wave_device;  // 無効サウンド有効: 0 (0..1)
extern std::uint8_t byoyomi_voice;         // 秒読み音声: 1 (0 none, 1 voice 1, 2 voice 2)
extern std::uint8_t move_reading_voice;    // 棋譜読み上げ: 1 (0..2)
extern std::uint8_t replay_reading_voice;  // 再現読み上げ: 0 (0..2)
extern int voice_pause_ms;                 // 読み上げ待ち時間: 0 (0 or more)
extern std::uint8_t message_voice;         // メッセージ音声: 1 (0..2)

// ---------------------------------------------------------------- 動作
extern std::uint8_t ask_load_record;   // 棋譜読込選択: 0 (0..1)
extern int on_load_display;            // 棋譜読込局面: 2 (0..3)
extern std::uint8_t rule_check;        // ルール確認: 1 (0..1)
extern std::uint8_t replay_interval;   // 再現速度: 5 tenths of a second (0..255)
extern int anim_speed;                 // アニメ速度: 1 (0 slow, 1 normal, 2 fast, 3 none)
extern int comment_wait_ms;            // コメント待ち時間: 2000 (0 or more)
extern int comment_stop;               // コメント停止: 2 (0 go on, 1 pause, 2 wait)
extern int branch_stop;                // 分岐停止: 1 (0 go on, 1 pause, 2 wait)
extern int branch_wait_ms;             // 分岐待ち時間: 2000 (0 or more)
extern int replay_repetition_check;    // 再現時の千日手検出: 0 (0..1)
extern std::uint8_t opening_mode;      // オープニング: 1 (0 none, 1 once, 2 looped)
extern std::uint8_t opening_music;     // オープニング音楽: 1 (0..1)
extern std::uint8_t save_confirm;      // 棋譜保存確認: 1 (0..1)
extern int save_at_game_end;           // 対局終了棋譜保存: 1 (0..1)
extern std::uint8_t resume_overwrite;  // 再開棋譜上書き: 1 (0..1)
extern int end_date_rewrite;  // 終了日時書き換え確認: 1 (0 rewrite, 1 keep, 2 ask)
extern int old_replay;        // 旧再現: 0 (0..1)
extern int autosave_enabled;  // 対局棋譜自動保存: 0 (0..1)
extern std::string record_database_path;  // 棋譜データベース: "Orvistel.exe"
extern std::string tsume_database_path;   // 詰将棋データベース: "Pelmarin.exe"
extern std::string editor_path;           // エディタ: "" (looked up at start-up)
extern int info_history_count;            // 情報履歴数: 10 (0..10), capacity of every history
extern int player_history_mode;           // 対局者履歴: 1 (history_mode 0..2)
// 棋戦履歴, 戦型履歴, 持ち時間履歴, 場所履歴, 掲載履歴, ユーザ履歴: all 1 (0..2)
extern std::array<int, info_history_fields> info_history_flags;
extern int book_add_moves;     // 定跡追加手数: 32
extern int book_add_comments;  // 定跡追加コメント: 0 (0..1)

// ---------------------------------------------------------------- 印刷
// 印刷盤面書式 and 印刷棋譜書式 by print kind (0 board page, 1 record page); a line
// break is stored as "%c".
extern std::array<std::string, 2> print_template;
extern font_setting print_font;        // 印刷フォント: "ＭＳ 明朝" -160 0 0
extern int print_moves_per_line;       // 印刷棋譜カラム: 6
extern int print_left_margin;          // 印刷左端余白: 10 mm
extern int print_top_margin;           // 印刷上端余白: 10 mm
extern int print_line_spacing;         // 印刷行間隔: 0 tenths of a mm
extern int print_comments;             // 棋譜コメント印刷: 1 (0..1)
extern int bitmap_monochrome;          // ビットマップ２値: 1 (0..1)
extern font_setting print_hand_font;   // 印刷持駒フォント: "@ＭＳ ゴシック" -120 0 0
extern font_setting print_coord_font;  // 印刷座標フォント: "ＭＳ ゴシック" -120 0 0
extern font_setting print_last_move_font;  // 印刷最終フォント: "ＭＳ ゴシック" -120 0 0
extern int print_last_move_emphasis;  // 印刷最終強調: 3 (0 none, 1 font, 2 inverted, 3 bold)
extern int print_gaiji_pieces;        // 印刷駒外字: 0 (0..1)
extern int print_hands_left;          // 印刷持駒左: 0 (0..1)
extern int print_hand_two_column_chars;  // 印刷持駒２列字数: 5
extern int print_hand_two_columns;       // 印刷持駒２列: 1 (0..1)
extern int print_sente_name_chars;       // 印刷先手名字数: 3
extern int print_gote_name_chars;        // 印刷後手名字数: 3
extern int print_sente_hand_offset;      // 印刷先手調整: 0 per cent of a square
extern int print_gote_hand_offset;       // 印刷後手調整: 0 per cent of a square
extern int print_hand_mark;              // 印刷持駒マーク: 2 (0..2)
extern int print_empty_hand_word;        // 印刷持駒なし: 0 ("なし"; other values "ナシ")
extern int print_coord_halfwidth;        // 印刷座標半角: 1 (0..1)
extern int print_hand_left_x;            // 印刷持駒位置左X: 8 (read, never written)

// ---------------------------------------------------------------- 棋譜
extern int max_record_length;  // 棋譜最大サイズ: 5000 moves (1..16960)
// The record-pool size of this run: set with max_record_length when the file is read; the
// sheet changes only max_record_length, which takes effect at the next start.
extern int record_pool_size;
extern int kifu_branching;               // 棋譜追加モード: 1 (0..1)
extern std::uint8_t ki2_moves_per_line;  // KI2カラム: 6 (1..255)
extern std::uint8_t ki2_marks_setting;  // KI2形式: 2 (0 従来, 1 数伝, 2 伝▲△, 3 伝▲▽)
extern int ki2_halfwidth;               // KI2半角形式: 0 (0..1)
extern int ki2_halfwidth_per_line;      // KI2半角カラム: 8 (1 or more)
extern VariationDiagramSettings variation_diagram_settings;  // 棋譜ツリー: 10 0 10 8
extern std::uint8_t default_record_format;                   // 標準棋譜: 0 (0 KIF, 1 KI2)
extern std::uint8_t record_backup;  // バックアップ: 0 (0..1), kept, no other use
extern std::array<std::string, 5> user_key_labels;  // ユーザ定義情報１..５: ""
extern std::string diagram_template;                // 盤面書式: "%d手数＝%n  %A  まで%c%*"
extern std::string english_board_template;          // 英語盤面書式: "%dup to %n.%l.%c"
extern int english_record_numbering;  // 英語棋譜形式: 0 (0 chess, 1 shogi, 2 none)
extern int english_moves_per_line;    // 英語カラム: 8 (1 or more)

// ---------------------------------------------------------------- 外字
extern int gaiji_display;                // 外字使用, first: on screen, 0 (0..1)
extern int gaiji_in_files;               // 外字使用, second: in files, 0 (0..1)
extern int gaiji_in_clipboard;           // 外字使用, third: on the clipboard, 0 (0..1)
extern int gaiji_in_print;               // 外字使用, fourth: in printing, 0 (0..1)
extern int& gaiji_in_display;            // another name of gaiji_display
extern int gaiji_first_code;             // 外字先頭: 0xF0BE (0..0xFFFF)
extern std::uint8_t gaiji_sente_pieces;  // 先手外字: 1 (0..1)

// ---------------------------------------------------------------- 対局
extern std::array<std::uint8_t, 2> player_type;  // 先手 0, 後手 1 (a kind of player_kinds.h)
extern std::array<std::uint8_t, 2> com_level;    // 先手レベル, 後手レベル: 3 (0..7)
extern std::uint8_t hint_level;                  // ヒントレベル: 3 (0..7)
extern int com_main_time;                        // COM持時間: 0 minutes (-1 unlimited)
extern int think_seconds;                        // 思考制限: 30 seconds per move
extern int think_time_upper_limit;               // 思考時間上限: 180 seconds
extern TimeControl time_control;  // 人の持時間 -1, 人の秒読み 30, 人対人の持時間 0
extern SerialSettings serial_settings;  // 通信設定: 1 1 0 0 0 2 0
extern std::array<int, 2> book_choice;  // 先手定跡, 後手定跡: 1 (0..15)
extern unsigned book_max_positions;     // 定跡最大登録数: 170000
extern std::uint8_t randomness;         // 乱数使用: 3 (bit 0 book, bit 1 search; 0..3)
extern std::uint8_t learning_enabled;   // 学習機能: 1 (0..1)
extern std::uint8_t play_to_end;        // 最後まで指す: 1 (0..1)
extern int ponder_enabled;              // 予測: 1 (0..1)
extern int think_delay;                 // 思考遅延: 1 second (0 or more)
extern std::uint8_t check_warning;      // 王手警告: 0 (0..1)
extern int human_mate_detection;        // 人の詰み検出: 1 (0..1)
// 定跡ファイル0..9: the book file of each handicap, "定跡/平手.QJ2" and the others; slot 10
// (その他) is empty, set by the thinking sheet and neither read nor written.
inline constexpr int book_file_slots = 11;
extern std::array<std::string, book_file_slots> book_file_table;
extern int book_ref_comments;          // 定跡参照コメント: 1 (0..1)
extern std::uint8_t book_enabled;      // 定跡使用: 1 (read, never written)
extern std::string book_folder;        // 定跡パス: "定跡/" (read, never written)
extern std::string learn_path;         // 学習パス: "" (read, never written)
extern std::uint8_t tournament_clock;  // 大会: 0 (0..3; read, never written)

// ---------------------------------------------------------------- 詰将棋
extern int tsume_method;       // 詰将棋の方式: 0 (0 short, 1 long, 2 proof-number, 3 ordered)
extern int short_mate_memory;  // 短詰メモリ: 0x40000 entries (0x10000..0x4000000, power of 2)
extern int long_mate_memory;   // 長詰メモリ: 0x40000 entries (same limits)
extern int kai_hash_memory;    // 解メモリ: 0x80000 entries
extern int variation_check_moves;        // 変別手数: 17, an odd number
extern int tsume_comment_record;         // 詰コメント記録: 1 (0..1)
extern int tsume_bookmark_record;        // 詰しおり記録: 0 (0..1)
extern int tsume_futile_check;           // 詰無駄合防止: 0 (0..1)
extern int tsume_progress_depth;         // 詰読み表示: 5 (3 or 5 moves)
extern int tsume_solve_time_limit;       // 求解時間制限: 20 minutes
extern int yozume_time_limit_on;         // 余詰時間制限: 1 (0..1)
extern int yozume_seconds_per_position;  // 余詰時間制限: 100
extern int yozume_progress_limit_on;     // 余詰進行度制限: 0 (0..1)
extern int yozume_progress_limit;        // 余詰進行度制限: 1024
extern int yozume_promo_free;            // 余詰成非限定: 0 (0..1)
extern int yozume_drop_free;             // 余詰打非限定: 0 (0..1; read, never written)
extern int yozume_check_order;   // 余詰検査順序: 0 (0 backwards, 1 from the current move)
extern int batch_target_type;    // 連続対象形式: 2 (0 KIF, 1 KI2, 2 board diagrams)
extern int batch_output_format;  // 連続出力形式: 0 (0 KIF, 1 KI2)
extern int batch_time_limit;     // 連続詰時間制限: 10 minutes (0 none)

// ---------------------------------------------------------------- 棋譜解析
extern AnalyzeSettings analyze_settings;

}  // namespace quendo
