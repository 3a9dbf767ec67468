// Books built from their text source: moves with their marks, names, comments, classes and
// evaluations registered along each line; every fault of a source reported with its line.
#include <string>
#include <vector>

#include "book/book_source.h"
#include "book_fixture.h"

namespace quendo::test {
namespace {

class BookSourceTest : public BookTest {
  protected:
    std::vector<std::string> build(const std::string& source, int code = 0) {
        book_close();
        new_book(code);
        return book_build_from_source(source);
    }
    // The node after the CSA moves from the start, following the book's entries.
    book_node* node_after(const std::vector<std::string>& moves) {
        to_start();
        book_node* node = book_root();
        for (const auto& m : moves) {
            node = book_child(node, entry_of(node, m));
            if (!node) return nullptr;
            EXPECT_EQ(play(m), 0) << m;
        }
        return node;
    }
    // The entry of the node that holds the CSA move of the position on ply 0, -1 for none.
    int entry_of(const book_node* node, const std::string& csa) {
        for (int i = 0; i < book_entries; ++i)
            if (book_entry_live(*node, i) && book_entry_matches(*node, i, move_of(csa), teban))
                return i;
        return -1;
    }
};

TEST_F(BookSourceTest, LinesRegisterMarksNamesCommentsClassesAndTranspositions) {
    const std::vector<std::string> errors = build(
        "# a remark, then a blank line\n"
        "\n"
        "+7776FU [角道を開ける] {最初の一手} -3334FU +2726FU/不採 -8384FU\n"
        "+2726FU -3334FU +7776FU <四間飛車> (先手やや有利) -4344FU\n"
        "+7776FU [角道を開ける] -3334FU +6766FU/疑問\n");
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(book_comment_of(book_index_of(node_after({"+7776FU"}))),
              "【角道を開ける】\n最初の一手\n")
        << "the name the third line repeats is written once";

    // The second line reaches the position of the first by another order: one node.
    book_node* joined = node_after({"+7776FU", "-3334FU", "+2726FU"});
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined, node_after({"+2726FU", "-3334FU", "+7776FU"}));
    EXPECT_EQ(book_class_name(joined->klass), "四間飛車");
    EXPECT_EQ(joined->eval, 3);
    EXPECT_NE(entry_of(joined, "-8384FU"), -1);
    EXPECT_NE(entry_of(joined, "-4344FU"), -1);

    // The marks: the engine plays only 好手, so after ▲7六歩△3四歩 it has no book move.
    book_node* after_two = node_after({"+7776FU", "-3334FU"});
    EXPECT_EQ(book_mark_of(after_two, entry_of(after_two, "+2726FU")), book_not_adopted);
    EXPECT_EQ(book_mark_of(after_two, entry_of(after_two, "+6766FU")), book_dubious);
    book_engine_node = after_two;
    book_store.ref_count = 1;
    move_pair m;
    EXPECT_EQ(book_computer(sente, 0, m, 0), 1);
}

TEST_F(BookSourceTest, EveryFaultIsReportedWithItsLine) {
    struct fault {
        int teai;
        std::string source;
        std::string error;
    };
    std::string seventeen;
    for (const char* m : {"+9796FU", "+8786FU", "+7776FU", "+6766FU", "+5756FU", "+4746FU",
                          "+3736FU", "+2726FU", "+1716FU", "+9998KY", "+1918KY", "+7968GI",
                          "+7978GI", "+3938GI", "+3948GI", "+6978KI", "+6958KI"})
        seventeen += std::string(m) + "\n";
    const fault faults[] = {
        {0, "+7775FU\n", "1行目: 1手目「+7775FU」は指せない手です。"},
        {0, "+7776FU +3334FU\n", "1行目: 2手目「+3334FU」は手番が違います。"},
        {1, "+7776FU\n", "1行目: 1手目「+7776FU」は手番が違います。"},
        {0, "+77FU\n", "1行目: 1手目「+77FU」が読めません。"},
        {0, "+7776FU/最善\n", "1行目: 1手目「+7776FU/最善」の印が読めません。"},
        {0, "+5958OU -5152OU +5859OU -5251OU\n", "1行目: 4手目「-5251OU」は開始局面に戻る手です。"},
        {0, "+7776FU -3344FU\n", "1行目: 2手目「-3344FU」は指せない手です。"},
        {0, "+0055KA\n", "1行目: 1手目「+0055KA」は指せない手です。"},
        {0, "+7776FU <居飛車>\n", "1行目: 戦型分類「居飛車」がありません。"},
        {0, "+7776FU (有利)\n", "1行目: 形勢「有利」がありません。"},
        {0, "# x\n+7776FU {閉じない\n", "2行目: 「{」が閉じていません。"},
        {0, "+7776FU -3334FU\n+7776FU -3334FU/疑問\n",
         "2行目: 2手目「-3334FU/疑問」の印が1行目と違います。"},
        {0, "+7776FU <三間飛車>\n+7776FU <四間飛車>\n", "2行目: 戦型分類が1行目と違います。"},
        {0, "+7776FU -3334FU\n\n+7776FU\n",
         "3行目: 先の行と同じで、新しく登録するものがありません。"},
        {0, seventeen, "17行目: 1手目「+6958KI」を登録できません（一つの局面に16手まで）。"},
    };
    for (const fault& f : faults) {
        SCOPED_TRACE(f.source);
        const std::vector<std::string> errors = build(f.source, f.teai);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], f.error);
    }
    // A faulty line stops where it is wrong; the lines around it are still registered.
    EXPECT_EQ(build("+7776FU\n+2726FU -3334FU +2625FU/良\n+5756FU\n").size(), 1u);
    EXPECT_EQ(book_count_nodes(), 4) << "7六歩, 2六歩 △3四歩 and 5六歩";
}

}  // namespace
}  // namespace quendo::test
