// The information dialogs' field rules: histories, candidate lists, byte limits in CP932,
// which fields are remembered, and the header they write.
#include <gtest/gtest.h>

#include "program/shell_state.h"
#include "record/record_info.h"
#include "record_fixture.h"

namespace quendo::test {
namespace {

class RecordInfoTest : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        dir = make_temp_dir();
        program_folder = dir;
        backend.set_folders({dir, dir, dir});
        backend.set_wall_clock(1418515200);  // 2014-12-14
        info_history_count = 10;
        info_history_flags.fill(1);
        create_info_histories();
        for (auto& h : info_histories) h->Load();
        for (auto& h : tsume_histories) h->Load();
        kifu_modified_count = 0;
    }
    void write_list(const std::string& stem, const std::string& text) {
        ASSERT_TRUE(files::write_atomic(dir + stem + ".txt", codec::to_cp932(text)));
    }
    static std::size_t field_of(const InfoDialogModel& m, int header_field) {
        for (std::size_t i = 0; i < m.fields.size(); ++i)
            if (m.fields[i].header_field == header_field) return i;
        return m.fields.size();
    }
    std::string dir;
};

// The list of 棋戦: history first, then the file's lines without comments and blank lines;
// switch 2 leaves out what the history already holds; the second file name is the fallback.
TEST_F(RecordInfoTest, CandidateListsFollowTheHistorySwitch) {
    write_list("kisen", "# 棋戦の候補\r\n\r\n名人戦\r\n竜王戦\r\n");
    info_histories[info_history_kisen]->Add("名人戦");
    info_histories[info_history_kisen]->Save();  // the dialog loads the histories anew
    InfoDialogModel m = begin_info_dialog(InfoDialogKind::game);
    const std::size_t kisen = field_of(m, hdr_kisen);
    EXPECT_EQ(info_field_list(m, kisen), (std::vector<std::string>{"名人戦", "名人戦", "竜王戦"}));
    info_history_flags[info_history_kisen] = 2;
    EXPECT_EQ(info_field_list(m, kisen), (std::vector<std::string>{"名人戦", "竜王戦"}));
    info_history_flags[info_history_kisen] = 0;
    EXPECT_EQ(info_field_list(m, kisen), (std::vector<std::string>{"名人戦", "竜王戦"}));
    write_list("棋戦", "王位戦\n");
    EXPECT_EQ(info_field_list(m, kisen), (std::vector<std::string>{"王位戦"}));
    bool ok = true;
    EXPECT_TRUE(info_field_list(m, field_of(m, hdr_place), &ok).empty());
    EXPECT_FALSE(ok);
    // 開始日時 lists its history without the automatic stamp, and no file.
    info_histories[info_history_kaishi]->Add("（自動設定）");
    info_histories[info_history_kaishi]->Add("2014/12/01");
    write_list("開始日時", "2000/01/01\n");
    EXPECT_EQ(info_field_list(m, field_of(m, hdr_start_time)),
              (std::vector<std::string>{"2014/12/01"}));
}

TEST_F(RecordInfoTest, UserKeysWithoutALabelCannotBeUsed) {
    user_key_labels[0] = "対局番号";
    kifu_set_header(hdr_user1 + 1, "そのまま");
    InfoDialogModel m = begin_info_dialog(InfoDialogKind::game);
    const std::size_t k1 = field_of(m, hdr_user1), k2 = field_of(m, hdr_user1 + 1);
    EXPECT_EQ(m.labels[k1], "対局番号：");
    EXPECT_TRUE(m.enabled[k1]);
    EXPECT_EQ(m.labels[k2], "（未定義）");
    EXPECT_FALSE(m.enabled[k2]);
    m.texts[k1] = "第1局";
    m.texts[k2] = "変えた";
    accept_info_dialog(m);
    apply_info_dialog(m);
    EXPECT_EQ(kifu_header[hdr_user1], "第1局");
    EXPECT_EQ(kifu_header[hdr_user1 + 1], "そのまま");
}

// OK cuts every text to 100 CP932 bytes (never inside a character), and only a changed,
// non-empty text goes on its own field's history, which is saved at once.
TEST_F(RecordInfoTest, AcceptCutsTextsAndRemembersOnlyChangedFields) {
    kifu_set_header(hdr_place, "将棋会館");
    InfoDialogModel m = begin_info_dialog(InfoDialogKind::game);
    std::string long_title;
    for (int i = 0; i < 51; ++i) long_title += "題";
    m.texts[field_of(m, hdr_hyoudai)] = long_title + "x";
    m.texts[field_of(m, hdr_kisen)] = "";
    accept_info_dialog(m);
    const std::string& cut = m.texts[field_of(m, hdr_hyoudai)];
    EXPECT_EQ(codec::cp932_width(cut), 100u);
    EXPECT_EQ(info_histories[info_history_hyoudai]->GetAt(0), cut);
    EXPECT_TRUE(files::exists(dir + "表題.his"));
    EXPECT_EQ(info_histories[info_history_basho]->GetCount(), 0);  // unchanged
    EXPECT_EQ(info_histories[info_history_kisen]->GetCount(), 0);  // empty
    EXPECT_FALSE(files::exists(dir + "場所.his"));

    apply_info_dialog(m);
    EXPECT_EQ(kifu_header[hdr_hyoudai], cut);
    EXPECT_EQ(kifu_header[hdr_place], "将棋会館");
    EXPECT_EQ(kifu_modified_count, 1);
}

TEST_F(RecordInfoTest, FutureDatesAreKeptWithAWarning) {
    struct Case {
        const char* start;
        const char* end;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"2030/01/01", "", {"開始日時が未来です。"}},
        {"2002年11月", "2014/12/14", {}},
        {"2015/01/01", "2016年1月", {"開始日時が未来です。", "終了日時が未来です。"}},
    };
    for (const Case& c : cases) {
        backend.clear();
        InfoDialogModel m = begin_info_dialog(InfoDialogKind::game);
        m.texts[field_of(m, hdr_start_time)] = c.start;
        m.texts[field_of(m, hdr_end_time)] = c.end;
        accept_info_dialog(m);
        apply_info_dialog(m);
        EXPECT_EQ(backend.messages(), c.warnings) << c.start;
        EXPECT_EQ(kifu_header[hdr_start_time], c.start);
    }
}

TEST_F(RecordInfoTest, MateProblemFieldsAndTheirHistories) {
    InfoDialogModel m = begin_info_dialog(InfoDialogKind::tsume);
    ASSERT_EQ(m.fields.size(), 11u);
    m.texts[field_of(m, hdr_magazine)] = "詰棋雑誌";
    m.texts[field_of(m, hdr_length)] = "十一手";  // no history for the length
    accept_info_dialog(m);
    for (std::size_t i = 0; i < tsume_histories.size(); ++i)
        EXPECT_EQ(tsume_histories[i]->GetCount(), i == 2 ? 1 : 0) << i;
    apply_info_dialog(m);
    EXPECT_EQ(kifu_header[hdr_magazine], "詰棋雑誌");
    EXPECT_EQ(kifu_header[hdr_length], "十一手");
    EXPECT_TRUE(backend.messages().empty());
    // The remarks have a candidate file but no history.
    write_list("備考", "# 例\n解説あり\n");
    EXPECT_EQ(info_field_list(m, field_of(m, hdr_remarks)), (std::vector<std::string>{"解説あり"}));
}

TEST_F(RecordInfoTest, AuthorFieldChoosesTheMateProblemDialog) {
    EXPECT_EQ(info_dialog_for_record(), InfoDialogKind::game);
    kifu_set_header(hdr_author, "作者名");
    EXPECT_EQ(info_dialog_for_record(), InfoDialogKind::tsume);
}

}  // namespace
}  // namespace quendo::test
