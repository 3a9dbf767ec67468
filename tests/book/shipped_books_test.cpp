// The standard books the program ships: one for every handicap the default settings name,
// found where the program looks for them (the program folder, resources/ in the source tree),
// readable without a question, of the handicap they are named for.
#include <string>

#include "book_fixture.h"
#include "settings/env_file.h"

namespace quendo::test {
namespace {

class ShippedBooksTest : public BookTest {};

TEST_F(ShippedBooksTest, EveryDefaultBookIsThereWithItsHandicap) {
    settings::restore_default_settings();
    for (int code = 0; code < 10; ++code) {
        const std::string name = book_file_table[static_cast<std::size_t>(code)];
        SCOPED_TRACE(name);
        ASSERT_FALSE(name.empty());
        const std::string path = source_dir() + "resources/" + name;
        EXPECT_EQ(book_read_teai(path), code);
        book_file_table[static_cast<std::size_t>(code)] = path;
        teai = code;
        backend.clear();
        EXPECT_EQ(book_load_play(book_for_play), 0);
        EXPECT_TRUE(messages().empty()) << "no question at the start of a game";
        book_release_play();
        // The header names the file alone, so the bytes do not depend on where it was made.
        const std::string bytes = read_file(path);
        const std::size_t slash = name.find('/');
        EXPECT_EQ(codec::from_cp932(bytes.substr(36, bytes.find('\0', 36) - 36)),
                  name.substr(slash + 1));
    }
    EXPECT_TRUE(book_file_table[10].empty()) << "その他 has no book";
    settings::restore_default_settings();
}

}  // namespace
}  // namespace quendo::test
