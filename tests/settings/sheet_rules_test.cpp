// The settings sheets' rules: copy in, validation, the checks on OK and the copy back, and
// the player list of the player editors.
#include "settings/sheet_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "platform/files.h"
#include "program/shell_state.h"
#include "settings/settings.h"
#include "settings_fixture.h"
#include "support/scoped_globals.h"

namespace quendo::test {
namespace {

using namespace settings;

// The lines of the environment file that differ between two snapshots.
std::set<std::string> changed_lines(const std::string& before, const std::string& after) {
    std::set<std::string> a, b, out;
    std::istringstream ia(before), ib(after);
    for (std::string l; std::getline(ia, l);) a.insert(l);
    for (std::string l; std::getline(ib, l);) b.insert(l);
    for (const auto& l : b)
        if (!a.count(l)) out.insert(l.substr(0, l.find(':')));
    return out;
}

std::string trim_key(std::string k) {
    while (!k.empty() && k.back() == ' ') k.pop_back();
    return k;
}

using SheetRules = SettingsTest;

TEST_F(SheetRules, GeneralSheetOkWithoutChangesKeepsEverySetting) {
    const std::string before = env_file_text();
    GeneralSheetValues v = general_sheet_copy_in();
    int page = -1;
    EXPECT_EQ(general_sheet_refusal(v, &page), "");
    const GeneralSheetOutcome out = general_sheet_copy_back(v);
    EXPECT_FALSE(out.record_length_changed);
    EXPECT_FALSE(out.notation_changed);
    EXPECT_EQ(env_file_text(), before);
}

TEST_F(SheetRules, GeneralSheetOkWritesExactlyTheChangedSettings) {
    const std::string before = env_file_text();
    GeneralSheetValues v = general_sheet_copy_in();
    v.replay_ms = "1234";          // stored in tenths: 12
    v.max_record_length = "8000";  // noticed for the restart message
    v.notation = 3;
    const GeneralSheetOutcome out = general_sheet_copy_back(v);
    EXPECT_EQ(replay_interval, 12);
    EXPECT_TRUE(out.record_length_changed);
    EXPECT_TRUE(out.notation_changed);
    EXPECT_EQ(record_pool_size, 5000);  // the pool keeps its size until the next start
    std::set<std::string> keys;
    for (const auto& l : changed_lines(before, env_file_text())) keys.insert(trim_key(l));
    EXPECT_EQ(keys, (std::set<std::string>{"再現速度", "棋譜最大サイズ", "指し手表記"}));
    // A second OK without a change notices nothing.
    EXPECT_FALSE(general_sheet_copy_back(general_sheet_copy_in()).record_length_changed);
}

TEST_F(SheetRules, StoredValuesTheSheetNormalisesOnOk) {
    struct Case {
        int ki2_stored, ki2_after, protocol_stored, protocol_after;
    } cases[] = {{0, 3, 1, 2}, {1, 3, 0, 0}, {2, 2, 2, 2}, {3, 3, 1, 2}};
    for (const Case& c : cases) {
        ki2_marks_setting = static_cast<std::uint8_t>(c.ki2_stored);
        serial_settings.protocol = static_cast<std::uint8_t>(c.protocol_stored);
        general_sheet_copy_back(general_sheet_copy_in());
        EXPECT_EQ(ki2_marks_setting, c.ki2_after) << c.ki2_stored;
        EXPECT_EQ(serial_settings.protocol, c.protocol_after) << c.protocol_stored;
    }
    // "%C" comes back as "%c"; the user history choice is stored for all five keys.
    diagram_template = "a%Cb";
    GeneralSheetValues v = general_sheet_copy_in();
    v.user_history = 0;
    general_sheet_copy_back(v);
    EXPECT_EQ(diagram_template, "a%cb");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(info_history_flags[info_history_user1 + i], 0);
}

const char* const kQuoteRefusal =
    "「\"」を含む設定は、「\"」で始めず、前後に空白を置かず、「#」なしで入力して下さい。";

TEST_F(SheetRules, GeneralSheetValidationNamesThePageAndTheNumbers) {
    struct Case {
        void (*edit)(GeneralSheetValues&);
        int page;
        const char* message;
    } cases[] = {
        {[](GeneralSheetValues& v) { v.history_count = "11"; }, page_history,
         "0 から 10 までの整数を入力してください。"},
        {[](GeneralSheetValues& v) { v.user_keys[2] = std::string(101, 'k'); }, page_record,
         "100 文字以内で入力してください。"},
        {[](GeneralSheetValues& v) { v.user_keys[2] = std::string(50, 'k').append("棋"); },
         page_record, ""},  // 102 bytes counted as CP932: "棋" is two
        {[](GeneralSheetValues& v) { v.ki2_columns = ""; }, page_file, "整数を入力してください。"},
        {[](GeneralSheetValues& v) { v.replay_ms = "25501"; }, page_replay,
         "0 から 25500 までの整数を入力してください。"},
        {[](GeneralSheetValues& v) { v.diagram_template = std::string(300, 'x'); }, page_file,
         "255 文字以内で入力してください。"},
        // An edit text too long for the conversion is refused, never stored empty.
        {[](GeneralSheetValues& v) { v.english_template = std::string(1100, 'x'); }, page_english,
         "255 文字以内で入力してください。"},
        // Quoted settings: a quote is kept only where the file can give the text back whole.
        {[](GeneralSheetValues& v) { v.editor = "/opt/my\"editor\"/bin/ed"; }, page_misc, ""},
        {[](GeneralSheetValues& v) { v.editor = "\"/opt/editor\""; }, page_misc, kQuoteRefusal},
        {[](GeneralSheetValues& v) { v.user_wave = "音/a\"b# c.wav"; }, page_sound, kQuoteRefusal},
        {[](GeneralSheetValues& v) { v.opening_wave = "a\"b.wav "; }, page_misc, kQuoteRefusal},
        // A bare setting takes its text to the line end: a quote there is harmless.
        {[](GeneralSheetValues& v) { v.info_formats[0] = "\"%i\" #"; }, page_misc2, ""},
    };
    for (const Case& c : cases) {
        GeneralSheetValues v = general_sheet_copy_in();
        c.edit(v);
        int page = -1;
        EXPECT_EQ(general_sheet_refusal(v, &page), c.message) << c.message;
        if (*c.message) {
            EXPECT_EQ(page, c.page) << c.message;
        }
    }
}

TEST_F(SheetRules, ThinkLimitEntries) {
    struct Case {
        const char* text;
        int stored;
        bool message;
    } cases[] = {
        {"1", 5, true},  {"3", 5, true},    {"700", 600, true},  {"0  (切れ負け)", 0, false},
        {"4", 5, true},  {"5", 5, false},   {"600", 600, false}, {"601", 600, true},
        {"", 30, false}, {"abc", 30, false}};
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(think_limit_for_entry(c.text, 30, &message), c.stored) << c.text;
        EXPECT_EQ(!message.empty(), c.message) << c.text;
    }
}

TEST_F(SheetRules, ThinkSheetChecksAndCopyBack) {
    ThinkSheetValues v = think_sheet_copy_in(0);
    int page = -1;
    std::string message;
    v.com_time_index = 0;
    v.think_limit = "0  (切れ負け)";
    EXPECT_FALSE(think_sheet_check(v, 0, &page, &message));
    EXPECT_EQ(message, "コンピュータを持ち時間０、切れ負けの設定にはできません。");
    EXPECT_EQ(page, page_time);
    v.think_limit = "10";
    v.human_time_index = 0;
    v.byoyomi_index = 0;
    EXPECT_FALSE(think_sheet_check(v, 0, &page, &message));
    EXPECT_EQ(message, "人の持ち時間０、切れ負けの設定にはできません。");
    v.byoyomi_index = 1;
    EXPECT_TRUE(think_sheet_check(v, 0, &page, &message));

    // A book file of another handicap is refused when the page was shown.
    v.think_page_shown = true;
    book_teai_reader = [](const std::string&) { return 1; };
    EXPECT_FALSE(think_sheet_check(v, 0, &page, &message));
    EXPECT_EQ(message, "この定跡ファイルは、手合割が違います。");
    book_teai_reader = nullptr;

    // A book file the settings file could not keep is refused on the think page, even when
    // it was typed for a handicap the page no longer shows.
    {
        ThinkSheetValues w = think_sheet_copy_in(0);
        w.book_files[3] = "\"定跡/飛車落ち.QJ2\"";
        w.book_slot = 0;
        page = -1;
        EXPECT_EQ(think_sheet_refusal(w, &page, false), kQuoteRefusal);
        EXPECT_EQ(page, page_think);
        w.book_files[3] = "定跡/\"飛車落ち\".QJ2";
        EXPECT_EQ(think_sheet_refusal(w, &page, false), "");
    }

    v.variation_moves = "16";
    v.think_limit = "700";
    v.book_max_positions = "30000";
    tsume_method = 1;
    v = [&] {
        ThinkSheetValues w = think_sheet_copy_in(0);
        w.variation_moves = "16";
        w.think_limit = "700";
        w.book_max_positions = "30000";
        w.short_memory_index = 4;
        w.long_memory_index = 9;
        return w;
    }();
    bool rule_changed = true;
    const auto notes = think_sheet_copy_back(v, 0, 1, true, true, &rule_changed);
    EXPECT_EQ(variation_check_moves, 17);
    EXPECT_EQ(think_seconds, 600);
    EXPECT_EQ(book_max_positions, 10000u);
    EXPECT_EQ(tsume_method, 2);  // 1 is shown as the long method and stored as 2
    EXPECT_EQ(short_mate_memory, 0x100000);
    EXPECT_EQ(long_mate_memory, 0x2000000);
    EXPECT_EQ(kai_hash_memory, 0x5A0000);
    EXPECT_FALSE(rule_changed);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "コンピュータの時間制限を上限の600秒にします。",
                         "搭載メモリが足りないので、定跡最大手数は10000手にします。"}));
    EXPECT_EQ(integer_field_refusal("40", 3, 39), "3 から 39 までの整数を入力してください。");
}

TEST_F(SheetRules, ThinkSheetOkWithoutChangesKeepsEverySetting) {
    think_seconds = -1;  // shown as 0; the refusal guards the 0/0 case, so give a main time
    com_main_time = 10;
    const std::string before = env_file_text();
    ThinkSheetValues v = think_sheet_copy_in(0);
    think_sheet_copy_back(v, 0, 2048, true, true, nullptr);
    std::set<std::string> keys;
    for (const auto& l : changed_lines(before, env_file_text())) keys.insert(trim_key(l));
    // The negative limit becomes 0, and 解メモリ follows the long-mate memory choice (the
    // default 0x80000 is not the value of the default choice, 0xC0000).
    EXPECT_EQ(keys, (std::set<std::string>{"思考制限", "解メモリ"}));
}

TEST_F(SheetRules, MemoryListsFollowInstalledMemory) {
    const auto shorts = short_memory_list_mb(128);
    ASSERT_FALSE(shorts.empty());
    EXPECT_EQ(shorts.back(), 96);
    const auto longs = long_memory_list(128, 12);
    ASSERT_FALSE(longs.empty());
    EXPECT_EQ(longs.back().mb, 112);
    EXPECT_EQ(longs.back().total_mb, 124);
    EXPECT_EQ(longs.front().mb, 9);
    EXPECT_EQ(short_memory_list_mb(4096).size(), 11u);
    EXPECT_EQ(short_memory_list_mb(4096, false).back(), 192);
    EXPECT_TRUE(long_memory_list(8, 1).empty());
}

TEST_F(SheetRules, PlayerNamesAndList) {
    std::string name;
    for (int i = 0; i < 85; ++i) name += static_cast<char>('a' + i % 26);
    EXPECT_EQ(cut_player_name(name), name.substr(0, 79));
    // A full-width character is two bytes and is never split.
    std::string wide;
    for (int i = 0; i < 40; ++i) wide += "棋";
    EXPECT_EQ(cut_player_name(wide).size(), 39u * 3);

    ScopedGlobals keep(program_folder, settings_folder);
    program_folder = make_temp_dir();
    settings_folder = make_temp_dir();
    std::vector<std::string> list;
    EXPECT_FALSE(read_player_list(list));
    ASSERT_TRUE(files::write_atomic(program_folder + "player.txt", "Alpha\r\n"));
    ASSERT_TRUE(read_player_list(list));
    EXPECT_EQ(list, std::vector<std::string>{"Alpha"});
    ASSERT_TRUE(files::write_atomic(program_folder + "対局者.txt",
                                    codec::to_cp932("# 名人\r\n羽生\r\n\r\n#x\r\n佐藤\n")));
    list.clear();
    ASSERT_TRUE(read_player_list(list));
    EXPECT_EQ(list, (std::vector<std::string>{"羽生", "佐藤"}));
    // The user's copy, which the menu's text-file editor opens, is read before the program's.
    ASSERT_TRUE(files::write_atomic(settings_folder + "対局者.txt", "Beta\r\n"));
    std::vector<std::string> user_list;
    ASSERT_TRUE(read_player_list(user_list));
    EXPECT_EQ(user_list, std::vector<std::string>{"Beta"});
    EXPECT_EQ(find_list_file("対局者"), settings_folder + "対局者.txt");
    EXPECT_EQ(find_list_file("player"), program_folder + "player.txt");

    CInputHistory history("対局者", 10);
    history.Add("佐藤");
    EXPECT_EQ(player_name_choices(&history, history_without_repeats, list),
              (std::vector<std::string>{"佐藤", "羽生"}));
    EXPECT_EQ(player_name_choices(&history, history_with_repeats, list),
              (std::vector<std::string>{"佐藤", "羽生", "佐藤"}));
    EXPECT_EQ(player_name_choices(&history, history_none, list), list);
}

TEST_F(SheetRules, PlayerHistoryTakesHumanAndSerialNamesOnly) {
    const std::string dir = make_temp_dir();
    backend.set_folders({dir, dir, dir});
    update_player_history({1, 3}, {"Quendo L4", "Net:peer"});
    EXPECT_EQ(load_player_history().GetCount(), 0);
    EXPECT_FALSE(files::exists(dir + "対局者.his"));
    update_player_history({0, 2}, {"羽生", "通信:"});  // a bare "通信:" is no name
    update_player_history({2, 0}, {"通信:佐藤", ""});
    const CInputHistory h = load_player_history();
    ASSERT_EQ(h.GetCount(), 2);
    EXPECT_EQ(h.GetAt(0), "通信:佐藤");
    EXPECT_EQ(h.GetAt(1), "羽生");
    player_history_mode = history_none;
    update_player_history({0, 0}, {"木村", "大山"});
    player_history_mode = history_with_repeats;
    EXPECT_EQ(load_player_history().GetCount(), 2);
}

}  // namespace
}  // namespace quendo::test
