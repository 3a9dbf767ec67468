// The rules of the settings sheets without any window: what each sheet copies in from the
// settings, how its fields are validated, what it checks on OK and how it copies back.
// A sheet works on one of these value sets; Cancel throws it away, so no setting changes
// unless the user pressed OK and every check passed.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "program/input_history.h"

namespace quendo::settings {

// ------------------------------------------------------------------ field validation
// "" when text is an integer in min..max; else the message the page shows.
std::string integer_field_refusal(std::string_view text, long long min, long long max);
// The integer value of a field that passed integer_field_refusal.
long long integer_field_value(std::string_view text);
// "" when text fits in max_bytes CP932 bytes; else "%1 文字以内で入力してください。" filled.
std::string text_field_refusal(std::string_view text, int max_bytes);

// ------------------------------------------------------------------ 各種設定
struct GeneralSheetValues {
    // ﾌｧｲﾙ
    int ki2_marks = 1;  // 0 ▲△, 1 ▲▽
    int default_format = 0;
    int ki2_halfwidth = 0;
    std::string ki2_columns;  // integer fields are kept as typed
    std::string ki2_half_columns;
    std::string diagram_template;  // with CR LF line breaks
    // 棋譜
    std::array<std::string, 5> user_keys;
    std::string max_record_length;
    // ｻｳﾝﾄﾞ
    int piece_sound = 2;
    std::string user_wave;
    int warning_beep = 1;
    int move_voice = 1, message_voice = 1, replay_voice = 0, byoyomi_voice = 1;
    // 動作1
    int save_confirm = 1;
    int end_date_rewrite = 1;
    int save_at_game_end = 1;
    int notation = 2;
    int opening = 1;
    int opening_music = 1;
    std::string opening_wave;
    std::string record_database, tsume_database, editor;
    // 動作2
    int on_load = 2;
    int bitmap_monochrome = 1;
    std::array<std::string, 6> info_formats;
    std::array<int, 4> gaiji{};
    // 再現
    std::string replay_ms;
    int anim_speed = 1;
    int comment_stop = 2;
    std::string comment_wait;
    int branch_stop = 1;
    std::string branch_wait;
    // 履歴
    std::string history_count;
    int player_history = 1;
    std::array<int, 5> field_histories{};  // 棋戦, 戦型, 持ち時間, 場所, 掲載
    int user_history = 1;
    // 英語
    int english_numbering = 0;
    std::string english_columns;
    std::string english_template;  // with CR LF line breaks
    // 通信
    int port = 0, speed = 1, parity = 0, data_bits = 1, stop_bits = 0;
    int protocol_choice = 0;  // 0 CSA形式, 1 森田形式
};

// Page indexes of 各種設定.
enum GeneralPage : int {
    page_file = 0,
    page_record,
    page_sound,
    page_print,
    page_print2,
    page_misc,
    page_misc2,
    page_replay,
    page_history,
    page_english,
    page_comm,
};

GeneralSheetValues general_sheet_copy_in();
// The first field a page would refuse: its message, and *page set to that page.
std::string general_sheet_refusal(const GeneralSheetValues& v, int* page);
// What the sheet must do after copying back.
struct GeneralSheetOutcome {
    bool record_length_changed = false;  // show record_length_notice
    bool notation_changed = false;       // 指し手表記 or the screen gaiji flag changed
};
inline constexpr const char* record_length_notice =
    "棋譜最大手数の変更は、本ソフトウェアの再起動時に有効になります。";
// Copies every page back (values that passed general_sheet_refusal).
GeneralSheetOutcome general_sheet_copy_back(const GeneralSheetValues& v);

// ------------------------------------------------------------------ 思考・対局設定
struct ThinkSheetValues {
    // 思考
    std::array<int, 2> book_choice{};
    int hint_level = 3;
    int play_to_end = 1;
    int learning = 1;
    int random_book = 1, random_think = 1;
    std::array<std::string, 11> book_files;
    int book_slot = 0;  // the handicap whose book file the page shows
    std::string book_max_positions;
    int ponder = 1;
    int book_ref_comments = 1;
    bool think_page_shown = false;
    // 対局
    int check_warning = 0;
    int free_rule = 0;
    int human_vs_human_clock = 0;
    int human_mate_detection = 1;
    int com_time_index = 0;
    std::string think_limit;  // the editable combo's text
    int human_time_index = 5;
    int byoyomi_index = 4;
    // 詰将棋
    int long_method = 0;
    int five_moves = 1;
    int short_memory_index = 2, long_memory_index = 2;
    std::string variation_moves;
    int comment_record = 1, bookmark_record = 0, futile_check = 0;
};

enum ThinkPage : int { page_think = 0, page_time = 1, page_tsume = 2 };

ThinkSheetValues think_sheet_copy_in(int teai_code);
// The fields' own validation (range messages) with *page set.
std::string think_sheet_refusal(const ThinkSheetValues& v, int* page, bool with_tsume);
// The checks on OK: the book file's handicap (through book_teai_reader when it is set;
// a negative result has been reported by the reader and gives the message "") and the two
// time settings that lose at once. Returns false with *page (1, 対局) and *message set.
extern std::function<int(const std::string&)> book_teai_reader;
bool think_sheet_check(const ThinkSheetValues& v, int teai_code, int* page, std::string* message);

// 思考制限 from the combo's text: the leading number, else `current`; 1..4 becomes 5 and
// above 600 becomes 600, each with its message (else the message is "").
int think_limit_for_entry(std::string_view text, int current, std::string* message);
// The game-time page's settings (the four rule boxes, the three times and 思考制限); the
// think-limit note, if any, is added to messages.
void time_page_copy_back(const ThinkSheetValues& v, std::vector<std::string>& messages);

// Copies back; the messages to show afterwards, in order (think-limit and book-size notes).
// rule_check_changed is set when ルール確認 changed.
std::vector<std::string> think_sheet_copy_back(const ThinkSheetValues& v, int teai_code,
                                               int installed_mb, bool with_think_and_time,
                                               bool with_tsume, bool* rule_check_changed);

// The thinking page's own settings (book choices, learning, hint level, randomness,
// pondering, the book size bounded by installed_mb with its note in messages); the book
// files and the book-comment switch are left to the caller.
void think_page_copy_back(const ThinkSheetValues& v, int installed_mb,
                          std::vector<std::string>& messages);

// The new-game dialog's thinking page. When a book is chosen for either side, the chosen
// handicap's book file must be of that handicap: false with *message (empty when
// book_teai_reader has reported an unreadable file).
bool new_game_book_check(const ThinkSheetValues& v, int handicap, std::string* message);
// Copies back the ten book files and the thinking page; the notes to show.
std::vector<std::string> new_game_think_copy_back(const ThinkSheetValues& v, int installed_mb);

// Memory lists of the mate page for installed_mb megabytes of memory.
std::vector<int> short_memory_list_mb(int installed_mb, bool nt_family = true);
struct LongMemoryEntry {
    int mb;
    int total_mb;
};
std::vector<LongMemoryEntry> long_memory_list(int installed_mb, int short_mb,
                                              bool nt_family = true);
inline constexpr std::array<int, 11> short_memory_mb = {1, 2, 3, 6, 12, 24, 48, 96, 192, 384, 768};

// The learning-data button: true when the engine took the request (it reports a file it
// could not write itself); with the hook unset, as in a program without the engine, the
// sheet shows engine_not_built_text.
extern std::function<bool(int teai_code)> learning_clear_hook;
inline constexpr const char* engine_not_built_text = "思考エンジンが組み込まれていません。";

// ------------------------------------------------------------------ players
// A display name keeps at most 79 CP932 bytes, cut on a character boundary.
inline constexpr std::size_t player_name_max_bytes = 79;
std::string cut_player_name(std::string_view name);
// The lines of the player list file ("対局者.txt", else "player.txt", the user's copy in the
// settings folder before the program's): "#" lines and empty lines skipped. False when neither
// can be read.
bool read_player_list(std::vector<std::string>& names);
// The list of a name combo: the history's entries (when mode is not 0), then the list's
// names, leaving out names already in the history when mode is 2.
std::vector<std::string> player_name_choices(const CInputHistory* history, int mode,
                                             const std::vector<std::string>& list);

// The player-name history ("対局者.his", capacity 情報履歴数), loaded when 対局者履歴 is not 0.
CInputHistory load_player_history();
// After the players were chosen (sides sente 0, gote 1): a human's non-empty name and a
// serial side's name beyond "通信:" go on top of the history, which is saved when anything
// was added. Nothing when 対局者履歴 is 0; computer and TCP/IP names never.
void update_player_history(const std::array<int, 2>& types,
                           const std::array<std::string, 2>& names);

}  // namespace quendo::settings
