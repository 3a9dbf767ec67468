/*
 * Ties each key of the environment file to the variable behind it through one table of rows, each
 * holding a key, a print format, the default as text and references to the variables. Small
 * builders make the rows, one for each value form; build_table lists them in file order, with the
 * rows that are only read at the end. settings_table builds the list on first use, and
 * find_setting searches it through an index of pointers into that same list, so the rows must stay
 * in place afterwards. Numbers pass through NumberRef, which clamps them on the way in, and
 * padded_key lines up the values in the written text.
 */
#include "settings/settings_table.h"

#include <algorithm>
#include <unordered_map>

#include "platform/codec.h"

namespace quendo::settings {

// Reads only the first element, even when count is larger; that is enough for a repeated
// reference, because set gives all its elements one value. The width must match the real type of
// the variable, since target carries no type; the num overloads see to that.
long long NumberRef::get() const {
    switch (width) {
        // The byte is widened as unsigned, so a stored 255 comes back as 255 and not as -1.
        case Width::byte:
            return *static_cast<std::uint8_t*>(target);
        case Width::uint32:
            return *static_cast<unsigned*>(target);
        // Leaves the switch for the return below, which handles int and gives the function a
        // result on every path.
        case Width::int32:
            break;
    }
    return *static_cast<int*>(target);
}

// Stores the value, forced into the range, in count neighbouring elements and returns what was
// stored, which may differ from what was passed: 5 given to a 0..2 setting stores and returns 2.
// The reference itself is const; only the variable it points to changes.
long long NumberRef::set(long long value) const {
    // The clamp has to come before the narrowing casts. 300 for a byte with the range 0..255
    // becomes 255 here, while the cast alone would make it 44. min must not be above max, or
    // std::clamp is undefined.
    long long v = std::clamp(value, min, max);
    for (int i = 0; i < count; ++i) {
        switch (width) {
            case Width::byte:
                static_cast<std::uint8_t*>(target)[i] = static_cast<std::uint8_t>(v);
                break;
            case Width::uint32:
                static_cast<unsigned*>(target)[i] = static_cast<unsigned>(v);
                break;
            case Width::int32:
                static_cast<int*>(target)[i] = static_cast<int>(v);
                break;
        }
    }
    return v;
}

// The type of the variable picks the overload and with it the width, so a setting changed from int
// to std::uint8_t in settings.h needs no change in its row. Calls without bounds use the default
// arguments of the declaration.
NumberRef num(int& v, long long min, long long max) {
    return {NumberRef::Width::int32, &v, min, max, 1};
}
NumberRef num(std::uint8_t& v, long long min, long long max) {
    return {NumberRef::Width::byte, &v, min, max, 1};
}
NumberRef num(unsigned& v, long long min, long long max) {
    return {NumberRef::Width::uint32, &v, min, max, 1};
}
// v is the first of count adjacent ints of one array, and set writes them all without checking the
// array's size, so the caller must make sure they exist.
NumberRef num_repeated(int* v, int count, long long min, long long max) {
    return {NumberRef::Width::int32, v, min, max, count};
}

namespace {

// Row builders, one per value form, so that the table below reads like the file.
SettingRow section(const char* line) {
    // Here key holds a whole heading line and not a name to look up, which is why find_setting
    // leaves these rows out of its index.
    SettingRow r;
    r.form = ValueForm::section;
    r.key = line;
    return r;
}

// Base form for a single number. The default is only kept as text in the row; building the row
// neither reads nor changes the variable, whose starting value comes from settings.cpp.
SettingRow integer(const char* key, const char* written, const char* def, NumberRef n) {
    SettingRow r;
    r.form = ValueForm::integer;
    r.key = key;
    r.written = written;
    r.default_value = def;
    r.numbers = {n};
    return r;
}

// An on/off integer whose comment is the usual "(0:しない,1:する)" or another.
template <class T>
SettingRow flag(const char* key, const char* written, const char* def, T& v) {
    // T may be int or std::uint8_t, and num picks the width from it. The range turns 2 into 1 and
    // -1 into 0, so a setting with a third choice has to use integer with its own bounds, even if
    // its written remark names only two.
    return integer(key, written, def, num(v, 0, 1));
}

// Built as an integer row and then given its own form. The default text is hexadecimal without a
// prefix: "40000" stands for 0x40000, which is 262144.
SettingRow hexadecimal(const char* key, const char* written, const char* def, NumberRef n,
                       ExtraRule rule = ExtraRule::none) {
    SettingRow r = integer(key, written, def, n);
    r.form = ValueForm::hexadecimal;
    r.rule = rule;
    return r;
}

// The order of the references is the order of the numbers on the line. The conversions in written,
// the numbers in def and the entries of ns must therefore agree in count and order.
SettingRow numbers(const char* key, const char* written, const char* def,
                   std::vector<NumberRef> ns) {
    SettingRow r;
    r.form = ValueForm::numbers;
    r.key = key;
    r.written = written;
    r.default_value = def;
    r.numbers = std::move(ns);
    return r;
}

// The rectangle may have other numbers in front of it or behind it on the same line. With one
// number before, as for 棋譜ウィンドウ, x is number 1 and height number 4, counted from 0, and the
// numbers after it start at 5.
SettingRow window(const char* key, const char* written, const char* def, WindowRect& w,
                  std::vector<NumberRef> before = {}, std::vector<NumberRef> after = {}) {
    std::vector<NumberRef> ns = std::move(before);
    // Taken before the rectangle is added, while the size still equals the count of leading
    // numbers; a few lines later it would point past the rectangle.
    const int rect_first = static_cast<int>(ns.size());
    // This order, x, y, width, height, is the order on the line. No bounds of their own are given
    // here.
    for (int* v : {&w.x, &w.y, &w.width, &w.height}) ns.push_back(num(*v));
    for (auto& n : after) ns.push_back(n);
    SettingRow r = numbers(key, written, def, std::move(ns));
    // numbers() knows nothing of rectangles, so the position is filled in after it has made the
    // row.
    r.rect_first = rect_first;
    return r;
}

SettingRow colour(const char* key, const char* def, RgbColour& c) {
    // The components are bytes, so the byte overload of num is chosen for each of them.
    return numbers(key, "%d %d %d # RGB(0-255)", def, {num(c.red), num(c.green), num(c.blue)});
}

// A quoted text. Keys whose line without a value keeps the old text say so with
// needs_value; path texts have '\' turned into '/'.
SettingRow quoted(const char* key, const char* def, std::string& text, int capacity, bool path,
                  bool needs_value) {
    // The row keeps a pointer to the text and not a copy, so reading and writing work on the
    // setting itself. The text must outlive the table, which the process-wide variables do.
    SettingRow r;
    r.form = ValueForm::quoted;
    r.key = key;
    r.written = "\"%s\"";
    r.default_value = def;
    r.text = &text;
    r.capacity = capacity;
    r.path = path;
    r.needs_value = needs_value;
    return r;
}

// The format has no closing remark as other rows do: a bare value runs to the end of the line, so
// a '#' remark written after it would be read back as part of the text.
SettingRow bare(const char* key, const char* def, std::string& text, int capacity) {
    SettingRow r;
    r.form = ValueForm::bare;
    r.key = key;
    r.written = "%s";
    r.default_value = def;
    r.text = &text;
    r.capacity = capacity;
    return r;
}

// The face is reached through font and limited by capacity, while the three numbers are also
// listed in numbers. Both lead to the same font_setting, so a change made through one is seen
// through the other. Only the italic flag has a range here, 0..1.
SettingRow font(const char* key, const char* def, font_setting& f, int face_capacity) {
    SettingRow r;
    r.form = ValueForm::font;
    r.key = key;
    r.written = "\"%s\" %d %d %d\t# 書体 大きさ ボールド イタリック";
    r.default_value = def;
    r.font = &f;
    r.capacity = face_capacity;
    r.numbers = {num(f.height), num(f.weight), num(f.italic, 0, 1)};
    return r;
}

// Takes a finished row by value and changes one field, so it can wrap the result of any other
// builder.
SettingRow read_only(SettingRow r) {
    r.written_to_file = false;
    return r;
}

// These shared formats are only text for the written line; the accepted range comes from the
// bounds in each row. Changing a remark here changes it for all rows that use the constant.
constexpr const char* on_off = "%d\t# (0:しない,1:する)";
constexpr const char* with_without = "%d\t# (0:なし,1:あり)";
constexpr const char* voice = "%d\t# (0:なし,1:あり)";
constexpr const char* plain = "%d\t# ";
constexpr const char* plain_blank = "%d # ";
constexpr const char* moves_per_line = "%d\t# 出力の手数／行";
constexpr const char* players = "%d\t# (0:人,1:Computer,2:comm)";
constexpr const char* book_choices = "%d\t# (0:使わない,1:全戦型,2:振飛車,3:居飛車)";
constexpr const char* milliseconds = "%d\t# (ms)";
constexpr long long no_max = INT_MAX;
// Bounds of the settings no page limits, chosen so that every sum and product made of them
// (clock texts in seconds and milliseconds, printed offsets in device units, tree widths
// times columns) stays far inside an int. The pages' own limits are used where they exist.
constexpr int max_wait_ms = 100000;           // the replay waits' spin limit
// Besides the record itself this limits the moves added to a book and the depth of the tree
// diagram, since neither can need more moves than a record holds.
constexpr int max_record_moves = 16960;       // the longest record the pool can hold
constexpr int max_column_width = 100;         // characters of one move in the tree diagram
constexpr int max_main_time_minutes = 9999;   // main times: the pages offer up to 60
constexpr int max_byoyomi_seconds = 3600;     // byo-yomi: the page offers up to 60
constexpr int max_think_seconds = 86400;      // one move's thinking or waiting, one day
constexpr int max_solve_minutes = 10080;      // one solve or batch problem, one week
constexpr int max_book_positions = 0xFFFFFF;  // a book link addresses 24 bits
// Both limits are powers of two, 2^16 and 2^26. Rounding a value between them down to its highest
// set bit therefore cannot take it out of the range.
constexpr int mate_memory_min = 0x10000;
constexpr int mate_memory_max = 0x4000000;

// The position of a row is its place in the file, so rows are grouped under the heading that
// precedes them. Each default repeats, as text, the starting value in settings.cpp and must be
// changed together with it.
std::vector<SettingRow> build_table() {
    std::vector<SettingRow> t;
    auto add = [&t](SettingRow r) { t.push_back(std::move(r)); };

    add(section("# --- パス ---"));
    add(quoted("棋譜パス", "", record_folder, record_folder_capacity, true, true));
    add(quoted("詰将棋パス", "詰将棋/", tsume_folder, path_capacity, true, true));

    add(section("# --- 表示 ---"));
    // The empty braces mean that nothing stands before the rectangle, so x is number 0 and the
    // maximized flag is number 4.
    add(window("ウィンドウ", "%d %d %d %d %d # X,Y,W,H Max", "5 20 630 446 0", main_window_rect, {},
               {num(main_window_maximized, 0, 1)}));
    {
        // Made in a local variable because it needs two fields that window() does not set. Its
        // numbers are 0 shown, 1 to 4 the rectangle and 5 the format.
        SettingRow r = window("棋譜ウィンドウ", "%d %d %d %d %d %d# 表示 X,Y,W,H 形式",
                              "1 10 230 150 202 0", record_window_rect,
                              {num(record_window_shown, 0, 1)}, {num(record_window_format, 0, 1)});
        // The full line has six numbers, but this row names four as its least count.
        r.min_numbers = 4;
        r.rule = ExtraRule::record_window;
        add(std::move(r));
    }
    // The display choice comes first: in "2 10 350 110 130" the 2 goes to branch_display and the
    // window starts at x 10, y 350.
    add(window("分岐ウィンドウ", "%d %d %d %d %d # 表示 X,Y,W,H", "2 10 350 110 130",
               branch_window_rect, {num(branch_display, 0, 2)}));
    {
        SettingRow r =
            window("コメントウィンドウ", "%d %d %d %d %d # 表示 X,Y,W,H", "3 10 540 400 100",
                   comment_window_rect, {num(comment_display, 0, 3)});
        // The key is 18 columns wide, past the value column, so padded_key would give it a single
        // blank; this asks for three instead.
        r.blanks = 3;
        add(std::move(r));
    }
    add(window("定跡ウィンドウ", "%d %d %d %d # X,Y,W,H", "10 230 170 350", book_window_rect));
    // Corners of their own are held to the bounds of a window place, so moving them by the
    // copy's offset cannot overflow.
    add(numbers("再現ウィンドウ", "%d %d # X,Y", "10 40",
                {num(replay_window_x, -max_window_coordinate, max_window_coordinate),
                 num(replay_window_y, -max_window_coordinate, max_window_coordinate)}));
    // No range is given because 255, the default, must survive reading and writing as a value of
    // its own.
    add(integer("駒の種類", "%d", "255", num(piece_set)));
    add(flag("外部駒", "%d", "0", external_pieces));
    add(quoted("駒BMP", "駒/", piece_bmp_path, path_capacity, true, false));
    add(integer("盤の種類", "%d", "255", num(board_grain)));
    add(integer("駒台の種類", "%d", "255", num(stand_grain)));
    add(flag("256色", "%d \t# (0:16色,1:256色)", "1", palette_display));
    add(colour("盤面色", "228 132 0", display_colours.board));
    add(colour("駒箱色", "178 100 0", display_colours.stand));
    add(colour("背景色", "128 128 128", display_colours.background));
    add(colour("最終駒の色", "255 255 255", display_colours.last_piece));
    add(colour("最終手の色", "255 255 0", display_colours.last_move));
    add(colour("棋譜変化の色", "224 224 224", display_colours.variation));
    add(flag("最終駒表示", on_off, "1", show_last_piece));
    add(integer("指し手表記", "%d\t# (0:Brisel△,1:Brisel▽,2:伝△,3:伝▽)", "2",
                num(notation_style, 0, 3)));
    add(font("段筋フォント", "\"ＭＳ 明朝\" -12 0 0", coord_font, coord_font_face_capacity));
    add(font("情報フォント", "\"ＭＳ ゴシック\" -16 0 0", info_font, info_font_face_capacity));
    add(font("コメントフォント", "\"ＭＳ ゴシック\" -12 0 0", comment_font, font_face_capacity));
    add(font("ステータスフォント", "\"ＭＳ ゴシック\" -13 0 0", status_font, font_face_capacity));
    add(font("棋譜フォント", "\"ＭＳ ゴシック\" -13 0 0", record_font, font_face_capacity));
    add(numbers(
        "ツールバー", "%d %d %d %d\t# ", "1 0 0 0",
        {num(toolbar_shown, 0, 1), num(toolbar_x, -max_window_coordinate, max_window_coordinate),
         num(toolbar_y, -max_window_coordinate, max_window_coordinate), num(toolbar_style)}));
    add(flag("ツールバー文字", "%d  # ", "0", toolbar_text_enabled));
    add(flag("メッセージ表示", on_off, "1", status_bar_shown));
    // The menu offers three choices (none, one move, three moves) although the comment
    // names two, so the whole byte is kept.
    add(integer("思考表示", on_off, "1", num(thinking_display)));
    add(flag("形勢表示", on_off, "0", evaluation_display));
    add(flag("手番強調表示", on_off, "1", side_to_move_emphasis));
    // The number in the key is one more than the slot, and the three keys with 詰 continue at slot
    // 3.
    add(bare("情報表示書式1", "棋　戦：%i", info_format[0], info_format_capacity));
    add(bare("情報表示書式2", "対局日：%g", info_format[1], info_format_capacity));
    add(bare("情報表示書式3", "", info_format[2], info_format_capacity));
    add(bare("情報表示書式詰1", "作者：%/3", info_format[3], info_format_capacity));
    add(bare("情報表示書式詰2", "発表：%/4", info_format[4], info_format_capacity));
    add(bare("情報表示書式詰3", "作品：%/2", info_format[5], info_format_capacity));

    add(section("# --- サウンド ---"));
    add(flag("警告音", with_without, "1", warning_beep_enabled));
    add(integer("駒音種類", "%d \t# (0:なし,1:ビープ,2:WAVE,3:ﾕｰｻﾞWAVE)", "2",
                num(piece_sound_kind, 0, 3)));
    add(quoted("ユーザWAVE", "駒音/", user_wave_path, user_wave_capacity, true, true));
    add(quoted("オープニングWAVE", "音楽/opening4.wav", opening_wave_path, opening_wave_capacity,
               true, false));
    add(flag("音声オフ", "%d", "0", voice_off));
    add(flag("無効サウンド有効", "%d", "0", accept_formatless_wave_device));
    add(integer("秒読み音声", voice, "1", num(byoyomi_voice, 0, 2)));
    add(integer("棋譜読み上げ", voice, "1", num(move_reading_voice, 0, 2)));
    add(integer("再現読み上げ", voice, "0", num(replay_reading_voice, 0, 2)));
    add(integer("読み上げ待ち時間", milliseconds, "0", num(voice_pause_ms, 0, max_wait_ms)));
    add(integer("メッセージ音声", voice, "1", num(message_voice, 0, 2)));

    add(section("# --- 動作 ---"));
    add(flag("棋譜読込選択", "%d\t# 再現、再開 (0:しない,1:する)", "0", ask_load_record));
    add(integer("棋譜読込局面", "%d", "2", num(on_load_display, 0, 3)));
    add(flag("ルール確認", on_off, "1", rule_check));
    // The range is that of the byte; at a tenth of a second per step the longest interval is 25.5
    // seconds.
    add(integer("再現速度", "%d\t# ×0.1秒", "5", num(replay_interval, 0, 255)));
    add(integer("アニメ速度", plain, "1", num(anim_speed, 0, 3)));
    // The wait is written on both sides of コメント停止; the reader takes the one key.
    add(integer("コメント待ち時間", milliseconds, "2000", num(comment_wait_ms, 0, max_wait_ms)));
    add(integer("コメント停止", plain, "2", num(comment_stop, 0, 2)));
    // Refers to the same variable as the row two above, so both lines carry the same number when
    // written.
    add(integer("コメント待ち時間", milliseconds, "2000", num(comment_wait_ms, 0, max_wait_ms)));
    add(integer("分岐停止", plain, "1", num(branch_stop, 0, 2)));
    add(integer("分岐待ち時間", milliseconds, "2000", num(branch_wait_ms, 0, max_wait_ms)));
    add(flag("再現時の千日手検出", plain, "0", replay_repetition_check));
    add(integer("オープニング", "%d\t# (0:なし,1:あり,2:ループ)", "1", num(opening_mode, 0, 2)));
    add(flag("オープニング音楽", with_without, "1", opening_music));
    add(flag("棋譜保存確認", on_off, "1", save_confirm));
    add(flag("対局終了棋譜保存", on_off, "1", save_at_game_end));
    add(flag("再開棋譜上書き", "%d\t# 再開棋譜(0:なし,1:あり)", "1", resume_overwrite));
    // Uses the two-choice remark but accepts 2, which means ask; flag() would turn that 2 into 1.
    add(integer("終了日時書き換え確認", on_off, "1", num(end_date_rewrite, 0, 2)));
    add(flag("旧再現", plain, "0", old_replay));
    add(flag("対局棋譜自動保存", with_without, "0", autosave_enabled));
    add(quoted("棋譜データベース", "Orvistel.exe", record_database_path, path_capacity, true,
               true));
    add(quoted("詰将棋データベース", "Pelmarin.exe", tsume_database_path, path_capacity, true,
               true));
    add(quoted("エディタ", "", editor_path, path_capacity, true, true));
    add(integer("情報履歴数", plain, "10", num(info_history_count, 0, 10)));
    add(integer("対局者履歴", plain, "1", num(player_history_mode, 0, 2)));
    add(integer("棋戦履歴", plain, "1", num(info_history_flags[info_history_kisen], 0, 2)));
    add(integer("戦型履歴", plain, "1", num(info_history_flags[info_history_senkei], 0, 2)));
    add(integer("持ち時間履歴", plain, "1",
                num(info_history_flags[info_history_mochijikan], 0, 2)));
    add(integer("場所履歴", plain, "1", num(info_history_flags[info_history_basho], 0, 2)));
    add(integer("掲載履歴", plain, "1", num(info_history_flags[info_history_keisai], 0, 2)));
    // One number on the line sets five flags, those at indexes 7 to 11. They end exactly at
    // info_history_fields, which is 12, and get() reports the first of them.
    add(integer("ユーザ履歴", plain, "1",
                num_repeated(&info_history_flags[info_history_user1], 5, 0, 2)));
    add(integer("定跡追加手数", plain, "32", num(book_add_moves, 0, max_record_moves)));
    add(flag("定跡追加コメント", plain, "0", book_add_comments));

    add(section("# --- 印刷 ---"));
    // The text is full of '%' codes and blanks, so it is a bare row: everything after the
    // separator belongs to it.
    add(bare("印刷盤面書式", "印刷：%y %t%c%c%f%c%d&C【第%n手  %A  まで】%c%*", print_template[0],
             print_template_capacity));
    add(bare("印刷棋譜書式", "印刷：%y %t%c%cファイル：%F%c%K", print_template[1],
             print_template_capacity));
    add(font("印刷フォント", "\"ＭＳ 明朝\" -160 0 0", print_font, print_font_face_capacity));
    // The lower bound of 1 rules out a line that holds no moves.
    add(integer("印刷棋譜カラム", "%d\t# 手数／行", "6", num(print_moves_per_line, 1, 100)));
    add(integer("印刷左端余白", "%d\t# mm", "10", num(print_left_margin, 0, 1000)));
    add(integer("印刷上端余白", "%d\t# mm", "10", num(print_top_margin, 0, 1000)));
    // In tenths of a millimetre, so the limits are -100 mm and 100 mm.
    add(integer("印刷行間隔", "%d\t# /10mm", "0", num(print_line_spacing, -1000, 1000)));
    add(flag("棋譜コメント印刷", plain, "1", print_comments));
    add(flag("ビットマップ２値", plain, "1", bitmap_monochrome));
    add(font("印刷持駒フォント", "\"@ＭＳ ゴシック\" -120 0 0", print_hand_font,
             font_face_capacity));
    add(font("印刷座標フォント", "\"ＭＳ ゴシック\" -120 0 0", print_coord_font,
             font_face_capacity));
    add(font("印刷最終フォント", "\"ＭＳ ゴシック\" -120 0 0", print_last_move_font,
             font_face_capacity));
    add(integer("印刷最終強調", plain, "3", num(print_last_move_emphasis, 0, 3)));
    add(flag("印刷駒外字", plain, "0", print_gaiji_pieces));
    add(flag("印刷持駒左", plain, "0", print_hands_left));
    add(integer("印刷持駒２列字数", plain, "5", num(print_hand_two_column_chars, 1, 10)));
    add(flag("印刷持駒２列", plain, "1", print_hand_two_columns));
    add(integer("印刷先手名字数", plain, "3", num(print_sente_name_chars, 0, 10)));
    add(integer("印刷後手名字数", plain, "3", num(print_gote_name_chars, 0, 10)));
    add(integer("印刷先手調整", plain, "0", num(print_sente_hand_offset, -1000, 1000)));
    add(integer("印刷後手調整", plain, "0", num(print_gote_hand_offset, -1000, 1000)));
    add(integer("印刷持駒マーク", plain, "2", num(print_hand_mark, 0, 2)));
    // Left without a range because every value other than 0 has the same meaning.
    add(integer("印刷持駒なし", plain, "0", num(print_empty_hand_word)));
    add(flag("印刷座標半角", plain, "1", print_coord_halfwidth));

    add(section("# --- 棋譜 ---"));
    {
        // record_pool_size has no row, yet it has to follow this value when the file is read; the
        // extra rule marks the row for that.
        SettingRow r = integer("棋譜最大サイズ", plain, "5000", num(max_record_length, 1, 16960));
        r.rule = ExtraRule::record_length;
        add(std::move(r));
    }
    add(flag("棋譜追加モード", plain, "1", kifu_branching));
    add(integer("KI2カラム", moves_per_line, "6", num(ki2_moves_per_line, 1, 255)));
    add(integer("KI2形式", "%d\t# (0:従来,1:数伝,2:伝△,3:伝▽)", "2", num(ki2_marks_setting, 0, 3)));
    add(flag("KI2半角形式", plain, "0", ki2_halfwidth));
    add(integer("KI2半角カラム", moves_per_line, "8", num(ki2_halfwidth_per_line, 1, 100)));
    // The order is depth, form, full-width column, half-width column. Both widths start at 1, so a
    // column cannot vanish, while a depth of 0 is accepted.
    add(numbers("棋譜ツリー", "%d %d %d %d\t# ", "10 0 10 8",
                {num(variation_diagram_settings.depth_limit, 0, max_record_moves),
                 num(variation_diagram_settings.move_form, 0, 1),
                 num(variation_diagram_settings.full_width_column, 1, max_column_width),
                 num(variation_diagram_settings.half_width_column, 1, max_column_width)}));
    add(integer("標準棋譜", "%d\t# (0:KIF,1:KI2)", "0", num(default_record_format, 0, 1)));
    add(flag("バックアップ", "%d\t# 棋譜のバックアップ(0:なし,1:あり)", "0", record_backup));
    add(bare("ユーザ定義情報１", "", user_key_labels[0], user_key_label_capacity));
    add(bare("ユーザ定義情報２", "", user_key_labels[1], user_key_label_capacity));
    add(bare("ユーザ定義情報３", "", user_key_labels[2], user_key_label_capacity));
    add(bare("ユーザ定義情報４", "", user_key_labels[3], user_key_label_capacity));
    add(bare("ユーザ定義情報５", "", user_key_labels[4], user_key_label_capacity));
    add(bare("盤面書式", "%d手数＝%n  %A  まで%c%*", diagram_template, diagram_template_capacity));
    add(bare("英語盤面書式", "%dup to %n.%l.%c", english_board_template,
             diagram_template_capacity));
    // The remark lists two choices, but 2, no numbering, is accepted as well.
    add(integer("英語棋譜形式", "%d\t# 0:チェス式手数,1:将棋式手数", "0",
                num(english_record_numbering, 0, 2)));
    add(integer("英語カラム", moves_per_line, "8", num(english_moves_per_line, 1, 100)));

    add(section("# --- 外字 ---"));
    add(numbers("外字使用", "%d %d %d %d\t# 表示,ﾌｧｲﾙ,ｸﾘｯﾌﾟ,印刷", "0 0 0 0",
                {num(gaiji_display, 0, 1), num(gaiji_in_files, 0, 1), num(gaiji_in_clipboard, 0, 1),
                 num(gaiji_in_print, 0, 1)}));
    // Written and read without a prefix, as "F0BE". The upper bound keeps the code within 16 bits.
    add(hexadecimal("外字先頭", "%X    # コード(SJIS,16進)", "F0BE",
                    num(gaiji_first_code, 0, 0xFFFF)));
    add(flag("先手外字", "%d\t# (0:使わない,1:使う)", "1", gaiji_sente_pieces));

    add(section("# --- 対局 ---"));
    // The bounds are the first and last kinds in player_kinds.h. A new kind added after
    // player_tcpip would be clamped back to 3 until the bound here is raised.
    add(integer("先手", players, "0", num(player_type[0], player_human, player_tcpip)));
    add(integer("後手", players, "1", num(player_type[1], player_human, player_tcpip)));
    add(integer("先手レベル", plain, "3", num(com_level[0], 0, 7)));
    add(integer("後手レベル", plain, "3", num(com_level[1], 0, 7)));
    add(integer("ヒントレベル", plain, "3", num(hint_level, 0, 7)));
    // -1 means unlimited and so has to be inside the range; anything lower, such as -7, becomes
    // -1.
    add(integer("COM持時間", plain, "0", num(com_main_time, -1, max_main_time_minutes)));
    // Negative values are let through as they are, down to minus one day, while the top is 600
    // seconds: -5 stays -5 and 900 becomes 600.
    add(integer("思考制限", "%d\t# 秒", "30", num(think_seconds, -max_think_seconds, 600)));
    add(integer("思考時間上限", "%d\t# 秒", "180",
                num(think_time_upper_limit, 0, max_think_seconds)));
    add(integer("人の持時間", "%d\t# 分", "-1",
                num(time_control.human_main_time, -1, max_main_time_minutes)));
    add(integer("人の秒読み", "%d\t# 秒", "30",
                num(time_control.human_byoyomi, 0, max_byoyomi_seconds)));
    add(flag("人対人の持時間", "%d\t# 分", "0", time_control.human_vs_human_clock));
    // The seven references follow the member order of SerialSettings and the list in the remark.
    // Each has its own range, so a speed of 9 becomes 4, which is 9600 bps.
    add(numbers("通信設定",
                "%d %d %d %d %d %d %d\t# "
                "(速度,ﾃﾞｰﾀ･ﾋﾞｯﾄ長,ﾊﾟﾘﾃｨ,Xﾊﾟﾗﾒｰﾀ,ｽﾄｯﾌﾟﾋﾞｯﾄ,ﾌﾟﾛﾄｺﾙ,ﾎﾟｰﾄ)",
                "1 1 0 0 0 2 0",
                {num(serial_settings.speed, 0, 4), num(serial_settings.data_bits, 0, 1),
                 num(serial_settings.parity, 0, 2), num(serial_settings.x_parameter, 0, 1),
                 num(serial_settings.stop_bits, 0, 2), num(serial_settings.protocol, 0, 2),
                 num(serial_settings.port, 0, 3)}));
    // The remark names 0 to 3, but the range keeps the full four bits, up to 15.
    add(integer("先手定跡", book_choices, "1", num(book_choice[0], 0, 15)));
    add(integer("後手定跡", book_choices, "1", num(book_choice[1], 0, 15)));
    // The variable is unsigned, hence %u in the format and the 32-bit unsigned overload of num.
    add(integer("定跡最大登録数", "%u\t# 手", "170000",
                num(book_max_positions, 1, max_book_positions)));
    // A pair of bits, so 2, randomness in the search alone, is accepted although the remark leaves
    // it out.
    add(integer("乱数使用", "%d\t# (0:しない,1:定跡だけ,3:思考も)", "3", num(randomness, 0, 3)));
    add(flag("学習機能", "%d\t# (0:使わない,1:使う)", "1", learning_enabled));
    add(flag("最後まで指す", "%d\t", "1", play_to_end));
    add(flag("予測", "%d\t", "1", ponder_enabled));
    add(integer("思考遅延", "%d\t", "1", num(think_delay, 0, max_think_seconds)));
    add(flag("王手警告", on_off, "0", check_warning));
    add(flag("人の詰み検出", on_off, "1", human_mate_detection));
    {
        // keys, defaults and book_file_table share the index i: entry 3 is 定跡ファイル3, its default
        // 定跡/飛車落ち.QJ2 and slot 3. An entry inserted into one list has to be inserted into the
        // others at the same place.
        static const char* const keys[] = {
            "定跡ファイル0", "定跡ファイル1", "定跡ファイル2", "定跡ファイル3", "定跡ファイル4",
            "定跡ファイル5", "定跡ファイル6", "定跡ファイル7", "定跡ファイル8", "定跡ファイル9"};
        static const char* const defaults[] = {
            "定跡/平手.QJ2",     "定跡/香落ち.QJ2",   "定跡/角落ち.QJ2",   "定跡/飛車落ち.QJ2",
            "定跡/飛香落ち.QJ2", "定跡/二枚落ち.QJ2", "定跡/四枚落ち.QJ2", "定跡/六枚落ち.QJ2",
            "定跡/八枚落ち.QJ2", "定跡/十枚落ち.QJ2"};
        // Slot 10 (その他) lives only while the program runs.
        for (int i = 0; i < 10; ++i)
            add(quoted(keys[i], defaults[i], book_file_table[i], book_file_capacity, true, false));
    }
    add(flag("定跡参照コメント", plain, "1", book_ref_comments));

    add(section("# --- 詰将棋 ---"));
    add(integer("詰将棋の方式", plain, "0", num(tsume_method, 0, 3)));
    // The range alone would let 0x50000 through. The extra rule sets this row apart as one whose
    // size must also be a power of two; clamp_mate_memory makes 0x40000 of that value.
    add(hexadecimal("短詰メモリ", "%X\t# ", "40000",
                    num(short_mate_memory, mate_memory_min, mate_memory_max),
                    ExtraRule::short_mate_memory));
    add(hexadecimal("長詰メモリ", "%X\t# ", "40000",
                    num(long_mate_memory, mate_memory_min, mate_memory_max),
                    ExtraRule::long_mate_memory));
    // Has no extra rule, so only the range applies: set() stores 0x50000 unchanged.
    add(hexadecimal("解メモリ", "%X\t# ", "80000",
                    num(kai_hash_memory, mate_memory_min, mate_memory_max)));
    // Both ends are odd, so a value forced into the range ends up odd too: 40 becomes 39.
    add(integer("変別手数", plain, "17", num(variation_check_moves, 3, 39)));
    add(flag("詰コメント記録", plain, "1", tsume_comment_record));
    add(flag("詰しおり記録", plain, "0", tsume_bookmark_record));
    add(flag("詰無駄合防止", plain, "0", tsume_futile_check));
    add(integer("詰読み表示", plain, "5", num(tsume_progress_depth, 3, 5)));
    add(integer("求解時間制限", "%d\t# 分", "20",
                num(tsume_solve_time_limit, 0, max_solve_minutes)));
    // The first number switches the limit on, the second is the limit. The second is kept even
    // while the switch is 0, so turning it on again brings back the old figure.
    add(numbers(
        "余詰時間制限", "%d %d\t# ", "1 100",
        {num(yozume_time_limit_on, 0, 1), num(yozume_seconds_per_position, 0, max_think_seconds)}));
    add(numbers("余詰進行度制限", "%d %d\t# ", "0 1024",
                {num(yozume_progress_limit_on, 0, 1), num(yozume_progress_limit, 2, 4000)}));
    add(flag("余詰成非限定", plain_blank, "0", yozume_promo_free));
    add(flag("余詰検査順序", plain_blank, "0", yozume_check_order));
    add(integer("連続対象形式", plain_blank, "2", num(batch_target_type, 0, 2)));
    add(integer("連続出力形式", plain_blank, "0", num(batch_output_format, 0, 1)));
    // 0 stands for no limit and must stay inside the range.
    add(integer("連続詰時間制限", plain_blank, "10", num(batch_time_limit, 0, max_solve_minutes)));

    add(section("# --- 棋譜解析 ---"));
    // Three bits, so 7 turns on book, mate and engine, while 5 leaves out the mate search.
    add(integer("解析項目", plain, "7", num(analyze_settings.items, 0, 7)));
    add(integer("解析詰時間", plain, "2", num(analyze_settings.mate_seconds, 1, 180)));
    add(integer("解析時間", plain, "20", num(analyze_settings.engine_seconds, 1, 180)));
    add(integer("解析検出レベル", plain, "30", num(analyze_settings.detection_level, 0, 100)));
    add(flag("解析停止", plain, "1", analyze_settings.stop_at_finding));
    add(flag("解析棋譜出力", plain, "1", analyze_settings.write_to_record));
    add(flag("解析定跡なし", plain, "1", analyze_settings.report_missing_book));

    // Keys that are read but never written.
    add(read_only(integer("印刷持駒位置左X", "%d", "8", num(print_hand_left_x, -1000, 1000))));
    // Shares comment_display with the first number of コメントウィンドウ. A file that has this key is still
    // understood, and the value is written back under the window key.
    add(read_only(integer("コメント表示", "%d", "3", num(comment_display, 0, 3))));
    add(read_only(flag("定跡使用", "%d", "1", book_enabled)));
    add(read_only(flag("余詰打非限定", "%d", "0", yozume_drop_free)));
    // Read-only rows keep their default text and bounds like the others; only written_to_file
    // differs.
    add(read_only(quoted("定跡パス", "定跡/", book_folder, path_capacity, true, false)));
    add(read_only(quoted("学習パス", "", learn_path, path_capacity, true, false)));
    add(read_only(integer("大会", "%d", "0", num(tournament_clock, 0, 3))));
    return t;
}

}  // namespace

// The table is built on the first call, and C++ makes that initialization happen once even with
// several threads. The result is const, so the addresses of its rows stay valid until the program
// ends.
const std::vector<SettingRow>& settings_table() {
    static const std::vector<SettingRow> table = build_table();
    return table;
}

// Finds the row for a key by exact comparison of its bytes, so the caller must pass the key
// without surrounding blanks. Returns null for an unknown key and for a heading line.
const SettingRow* find_setting(std::string_view key) {
    // The index stores pointers to rows and views of their keys, copying neither. That holds only
    // because the table is complete before the index is filled and is not changed later.
    static const std::unordered_map<std::string_view, const SettingRow*> index = [] {
        std::unordered_map<std::string_view, const SettingRow*> m;
        // Rows are visited in table order and emplace does not replace an existing entry, so for
        // コメント待ち時間, which is listed twice, the second row is passed over.
        for (const SettingRow& r : settings_table())
            if (r.form != ValueForm::section) m.emplace(r.key, &r);  // the first row wins
        return m;
    }();
    auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
}

// Returns the key followed by blanks, without the colon, so that values of short keys start in the
// same column.
std::string padded_key(const SettingRow& row) {
    constexpr std::size_t key_column = 17;
    // Counted in CP932 and not by the length of the UTF-8 key: 棋譜パス is 12 bytes in UTF-8 but 8
    // wide here, and gets 17 - 8 = 9 blanks.
    std::size_t width = codec::cp932_width(row.key);
    // A count set in the row comes first. Otherwise a key as wide as the column or wider gets one
    // blank; the test is needed because the sizes are unsigned, and 17 - 20 for 終了日時書き換え確認 would
    // wrap to a huge number.
    std::size_t blanks = row.blanks > 0 ? static_cast<std::size_t>(row.blanks)
                                        : (width >= key_column ? 1 : key_column - width);
    return std::string(row.key) + std::string(blanks, ' ');
}

}  // namespace quendo::settings
