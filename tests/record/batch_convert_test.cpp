// Batch conversion over a temporary folder: good files converted with their header set, a
// broken file reported and left without a target, existing targets kept unless rewriting is
// on, subfolders on request, and the result file listing what was done.
#include <gtest/gtest.h>

#include "record/batch_convert.h"
#include "record/file_commands.h"
#include "record_fixture.h"

namespace quendo::test {
namespace {

class BatchConvert : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        dir = make_temp_dir();
        batch_settings = BatchSettings{};
        batch_settings.folder = dir;
        put("a.kif", "棋戦：練習対局\n手合割：平手\n   1 ７六歩(77)\n*角道\n   2 ３四歩(33)\n");
        put("b.kif", "手合割：平手\n   1 ７六歩(77)\n   2 ５五角(44)\n");
        put("c.kif", "手合割：平手\n   1 ２六歩(27)\n");
        put("e.kif", "手合割：平手\n   1 ５六歩(57)\n");
        put("e.ki2", "old");
        put("notes.txt", "not a record");
        files::make_directories(dir + "sub");
        put("sub/d.kif", "手合割：平手\n*始め\n   1 ７六歩(77)\n*コメント\n");
    }
    void put(const std::string& name, const std::string& utf8) {
        ASSERT_TRUE(files::write_atomic(dir + name, codec::to_cp932(utf8)));
    }
    std::string get(const std::string& name) { return read_cp932_file(dir + name); }
    std::string dir;
};

TEST_F(BatchConvert, ConvertsTheGoodFilesAndReportsTheBrokenOne) {
    batch_settings.event = "新棋戦";
    EXPECT_EQ(batch_convert_records(), 2);

    EXPECT_NE(get("a.ki2").find("棋戦：練習対局"), std::string::npos);  // a set field stays
    EXPECT_NE(get("a.ki2").find("*角道"), std::string::npos);
    EXPECT_NE(get("c.ki2").find("棋戦：新棋戦"), std::string::npos);  // an empty one is filled
    EXPECT_FALSE(files::exists(dir + "b.ki2"));  // nothing written for the broken file
    EXPECT_EQ(get("e.ki2"), "old");              // an existing target is left alone
    EXPECT_FALSE(files::exists(dir + "sub/d.ki2"));

    ASSERT_EQ(backend.messages().size(), 1u);
    EXPECT_NE(backend.messages()[0].find("b.kif"), std::string::npos) << backend.messages()[0];
    EXPECT_EQ(backend.last_status(), "連続変換棋譜数：2");

    std::string result = get(batch_settings.result_path.substr(dir.size()));
    EXPECT_EQ(result.rfind("--- " + batch_settings.result_path + " ---\r\n", 0), 0u) << result;
    EXPECT_NE(result.find("\r\n棋譜情報の書き換え：なし\r\n棋戦：新棋戦\r\n"), std::string::npos);
    // Every record file has its line: converted, failed or kept.
    EXPECT_NE(result.find("----------------------\r\nNo.1 a.kif -> a.ki2\r\n"
                          "b.kif：読込みエラー\r\n"
                          "No.2 c.kif -> c.ki2\r\n"
                          "e.kif：変換先(e.ki2)があるため変換せず\r\n"),
              std::string::npos)
        << result;
    // The record shown afterwards is the last converted file.
    EXPECT_EQ(record_file_name, "c.kif");
}

TEST_F(BatchConvert, RewritingInPlaceWithSubfoldersAndDeletions) {
    // Without rewriting, KIF to KIF would name each target as its own source.
    batch_settings.output_format = batch_out_kif;
    EXPECT_EQ(batch_convert_records(), -1);
    ASSERT_EQ(backend.messages().size(), 1u);
    EXPECT_EQ(backend.messages()[0].rfind("変換後のファイル名が同じ場合は", 0), 0u);

    backend.clear();
    batch_settings.rewrite_files = 1;
    batch_settings.include_subfolders = 1;
    batch_settings.rewrite_header = 1;
    batch_settings.event = "新棋戦";
    batch_settings.delete_comments = 1;
    EXPECT_EQ(batch_convert_records(), 4);  // a, c, e and sub/d; b still refused
    EXPECT_NE(get("a.kif").find("棋戦：新棋戦"), std::string::npos);
    EXPECT_EQ(get("a.kif").find("*角道"), std::string::npos);
    EXPECT_EQ(get("sub/d.kif").find("*"), std::string::npos);
    EXPECT_NE(get("sub/d.kif").find("７六歩(77)"), std::string::npos);
    EXPECT_NE(get("b.kif").find("５五角(44)"), std::string::npos);  // the broken file as it was
}

// A target that cannot be written is in the report with the system's reason, and the
// files after it are still converted and listed.
TEST_F(BatchConvert, AFailedWriteIsListedWithItsReason) {
    batch_settings.rewrite_files = 1;
    files::make_directories(dir + "c.ki2");
    put("c.ki2/keep", "x");                 // a folder that holds a file: the rename over it fails
    EXPECT_EQ(batch_convert_records(), 2);  // a and e
    std::string result = get(batch_settings.result_path.substr(dir.size()));
    EXPECT_NE(result.find("No.1 a.kif -> a.ki2\r\nb.kif：読込みエラー\r\n"
                          "c.kif -> c.ki2：書込みエラー ファイル(" +
                          dir + "c.ki2)が書けません。"),
              std::string::npos)
        << result;
    EXPECT_NE(result.find("No.2 e.kif -> e.ki2\r\n"), std::string::npos) << result;
    EXPECT_EQ(get("c.ki2/keep"), "x");
}

TEST_F(BatchConvert, AFolderThatIsNotThereRunsNothing) {
    for (const std::string& folder : {std::string(), dir + "missing/"}) {
        backend.clear();
        batch_settings.folder = folder;
        EXPECT_EQ(batch_convert_records(), -1);
        ASSERT_EQ(backend.messages().size(), 1u);
        EXPECT_EQ(backend.messages()[0], "フォルダ(" + folder + ")がありません。");
    }
    EXPECT_FALSE(files::exists(dir + "missing"));
}

TEST_F(BatchConvert, ATextRunNeverTakesItsOwnResultFile) {
    batch_settings.input_kind = batch_txt;
    batch_settings.output_format = batch_out_kif;
    EXPECT_EQ(batch_convert_records(), 1);  // notes.txt only
    EXPECT_TRUE(files::exists(dir + "notes.kif"));
    std::string result_kif = batch_settings.result_path;
    result_kif.replace(result_kif.size() - 3, 3, "kif");
    EXPECT_FALSE(files::exists(result_kif));
}

}  // namespace
}  // namespace quendo::test
