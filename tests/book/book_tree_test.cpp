// The text of the book tree diagram against hand-written files (LF line ends there; the
// diagram itself has CR LF).
#include <string>

#include "book/book_tree_text.h"
#include "book_fixture.h"
#include "record/file_commands_stamps.h"

namespace quendo::test {
namespace {

class BookTreeTest : public BookTest {
  protected:
    // The tree below the node at ply 0's position, as book_tree_write makes it.
    std::string tree(const book_node* node, int width, int depth, int style = 3) {
        book_tree_state s;
        s.width = width;
        s.style = style;
        copy_ply(0, 1);
        cur_ply = 1;
        refresh_cur_pointers();
        EXPECT_EQ(book_tree_write(s, node, teban, 0, depth), 0);
        cur_ply = 0;
        refresh_cur_pointers();
        return checked_lf(s.text);
    }
    // Every line end is CR LF; the text with LF.
    static std::string checked_lf(const std::string& text) {
        const std::string lf = codec::crlf_to_lf(text);
        EXPECT_EQ(codec::lf_to_crlf(lf), text) << "a line end without CR";
        return lf;
    }
    static std::string expected(const std::string& name) {
        return read_file(data_dir() + "book/" + name);
    }
    // 76歩 answered by 34歩 (dubious) or 84歩 (bad), and 26歩.
    void two_branches() {
        line({"+7776FU", "-3334FU"});
        line({"+7776FU", "-8384FU"});
        line({"+2726FU"});
        to_start();
    }
};

TEST_F(BookTreeTest, ItemsLongerThanTheColumnShiftTheLine) {
    new_book(0);
    two_branches();
    EXPECT_EQ(tree(book_root(), 4, 8), expected("tree_w4.txt"));
}

TEST_F(BookTreeTest, MarksAndEvaluations) {
    new_book(0);
    two_branches();
    book_node* a = book_child(book_root(), 0);
    a->eval = 1;
    book_set_mark(a, 0, book_dubious);
    book_set_mark(a, 1, book_bad);
    book_child(book_root(), 1)->eval = 5;
    EXPECT_EQ(tree(book_root(), 10, 8), expected("tree_marks.txt"));
}

TEST_F(BookTreeTest, SameSquareDepthLimitAndFullWidth) {
    new_book(0);
    line({"+7776FU", "-3334FU", "+8822UM", "-3122GI"});
    to_start();
    EXPECT_EQ(tree(book_root(), 8, 8), expected("tree_same.txt"));
    EXPECT_EQ(tree(book_root(), 10, 2, 1), expected("tree_zen.txt"));
    two_branches();
    EXPECT_EQ(tree(book_root(), 8, 1), expected("tree_depth1.txt"));
    // A node without moves: just the line end.
    position_after({"+2726FU"});
    EXPECT_EQ(tree(book_search_engine(0), 8, 8), "\n");
}

TEST_F(BookTreeTest, DepthZeroGivesHeaderAndLegend) {
    new_book(0);
    two_branches();
    date_stamp_text = "2026/12/15(火)";
    time_stamp_text = "01:00:00";
    book_edit_path = "/books/平手.QJ2";
    book_tree_options_t options;
    options.depth = 0;
    std::string error;
    EXPECT_EQ(checked_lf(book_tree_text(book_root(), options, &error)),
              expected("tree_depth0.txt"));
    EXPECT_EQ(error, "");
}

TEST_F(BookTreeTest, LastMoveLineAndTheSizeLimit) {
    new_book(0);
    two_branches();
    position_after({"+7776FU"});
    book_tree_options_t options;
    options.format = 1;
    const std::string text = book_tree_text(book_search_engine(0), options);
    EXPECT_NE(text.find("\r\n第1手、▲７六歩まで\r\n\r\n\r\n△34歩\r\n"), std::string::npos) << text;

    book_tree_state s;
    s.limit = 1;
    s.text = "x";
    to_start();
    EXPECT_EQ(book_tree_write(s, book_root(), teban, 0, 8), -1);
}

}  // namespace
}  // namespace quendo::test
