// The standard books the program ships: one for every handicap the default settings name,
// found where the program looks for them (the program folder, resources/ in the source tree),
// readable without a question, of the handicap they are named for; exactly what the build
// script makes of their text sources; and holding lines the engine can play from.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "book/book_vet.h"
#include "book_fixture.h"
#include "position/game_position.h"
#include "settings/env_file.h"

namespace quendo::test {
namespace {

const char* const book_names[10] = {"平手",     "香落ち",   "角落ち",   "飛車落ち", "飛香落ち",
                                    "二枚落ち", "四枚落ち", "六枚落ち", "八枚落ち", "十枚落ち"};

class ShippedBooksTest : public BookTest {
  protected:
    static std::string shipped(int code) {
        return source_dir() + "resources/定跡/" + book_names[code] + ".QJ2";
    }
    // Loads the shipped book of the handicap for play, at its start position.
    void load(int code) {
        book_close();
        teai = code;
        book_file_table[static_cast<std::size_t>(code)] = shipped(code);
        to_start();
        ASSERT_EQ(book_load_play(book_for_play_silent), 0);
    }
    // A line as from-to numbers, for the failure messages.
    static std::string text_of(const std::vector<move_pair>& line) {
        std::string text;
        for (const move_pair& m : line)
            text += std::to_string(m.from) + "-" + std::to_string(m.to) + " ";
        return text;
    }
    // The engine plays both sides from the book's start, choosing at random by the clock's
    // seconds, until the book has no move: the moves it played.
    std::vector<move_pair> book_game(int seconds) {
        backend.set_wall_clock(1800000000 / 60 * 60 + seconds);
        to_start();
        book_engine_node = book_root();
        std::vector<move_pair> line;
        move_pair m;
        while (book_computer(teban, 1, m, 0) == 0) {
            line.push_back(m);
            advance_game_position(m.from, m.to);
        }
        return line;
    }
};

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

TEST_F(ShippedBooksTest, TheBuildScriptRemakesThemByteForByte) {
    const std::string out = make_temp_dir();
    const CliResult r = run_program({source_dir() + "resources/tools/make_books", "--cli",
                                     cli_path(), "--out", out, "--no-engine-check"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : book_names) {
        for (const char* extension : {".QJ2", ".CMT"}) {
            const std::string file = std::string(name) + extension;
            SCOPED_TRACE(file);
            const std::string made = read_file(out + file);
            EXPECT_FALSE(made.empty());
            EXPECT_TRUE(made == read_file(source_dir() + "resources/定跡/" + file))
                << "run resources/tools/make_books after changing resources/book_sources/";
        }
    }
}

// Every source passes the build's whole check, the engine's search included: no 好手 scores
// far below the move the engine's own short search would play (a quiet threat allowed, a
// quiet win left). The byte-for-byte test above builds without the search.
TEST_F(ShippedBooksTest, EverySourcePassesTheEngineCheck) {
    const std::string out = make_temp_dir();
    const CliResult r = run_program(
        {source_dir() + "resources/tools/make_books", "--cli", cli_path(), "--out", out});
    EXPECT_EQ(r.status, 0) << r.err;
}

// The engine opens along real lines: every line it may choose (好手 moves only) from the even
// start goes on for at least 12 plies, and there are many of them; in every handicap the
// upper hand opens from the book and the lines go on for both hands. The engine itself
// plays such a line whatever the clock's seconds.
TEST_F(ShippedBooksTest, TheEnginePlaysLongAndVariedLinesFromEveryBook) {
    for (int code = 0; code < 10; ++code) {
        SCOPED_TRACE(book_names[code]);
        load(code);
        int lines = 0, shortest = 1000;
        const std::function<void(const book_node*, int)> walk = [&](const book_node* node,
                                                                    int depth) {
            bool leaf = true;
            for (int i = 0; i < book_entries; ++i) {
                if (!book_child(node, i) || book_mark_of(node, i) != book_good) continue;
                leaf = false;
                walk(book_child(node, i), depth + 1);
            }
            if (leaf) {
                ++lines;
                shortest = std::min(shortest, depth);
            }
        };
        walk(book_root(), 0);
        EXPECT_GE(shortest, code == 0 ? 12 : 6);
        EXPECT_GE(lines, code == 0 ? 25 : 2);
        for (int seconds : {0, 1, 2, 59})
            EXPECT_GE(book_game(seconds).size(), code == 0 ? 12u : 6u) << seconds;
        book_release_play();
    }
}

// Every move the engine may take from any shipped book (each 好手 entry of each position,
// every handicap) keeps its material at once and takes what is free: the check the build
// script runs, asked again of the books as shipped.
TEST_F(ShippedBooksTest, EveryMoveTheEngineMayPlayPassesTheMaterialCheck) {
    for (int code = 0; code < 10; ++code) {
        SCOPED_TRACE(book_names[code]);
        load(code);
        std::vector<bool> seen(static_cast<std::size_t>(book_store.file_count), false);
        int checked = 0;
        // Each node once, reached by the path of board moves that found it.
        const std::function<void(const book_node*, std::vector<move_pair>&)> walk =
            [&](const book_node* node, std::vector<move_pair>& path) {
                seen[static_cast<std::size_t>(book_index_of(node))] = true;
                for (int i = 0; i < book_entries; ++i) {
                    const book_node* child = book_child(node, i);
                    if (!child || book_mark_of(node, i) != book_good) continue;
                    to_start();
                    for (const move_pair& m : path) advance_game_position(m.from, m.to);
                    const move_pair m{
                        static_cast<std::uint8_t>(book_move_from(teban, node->moves[i])),
                        node->moves[i].to};
                    const book_vet_result r = book_vet_move(m.from, m.to);
                    EXPECT_TRUE(r.passed())
                        << text_of(path) << "then " << text_of({m}) << ": " << book_vet_message(r);
                    ++checked;
                    if (seen[static_cast<std::size_t>(book_index_of(child))]) continue;
                    path.push_back(m);
                    walk(child, path);
                    path.pop_back();
                }
            };
        std::vector<move_pair> path;
        walk(book_root(), path);
        EXPECT_GT(checked, 10);
        book_release_play();
    }
}

// The book choice of the settings keeps the engine to its repertoire through the classes of
// the even-game book: with 振飛車全般 sente swings its rook in every line it plays from the
// book, with 居飛車全般 neither side does; both still play long lines.
TEST_F(ShippedBooksTest, BookChoiceKeepsTheEngineToItsRepertoire) {
    load(0);
    const auto swings = [](const move_pair& m, int side) {
        if (side == sente) return m.from == 28 && m.to % 10 == 8 && m.to != 28;
        return m.from == 82 && m.to % 10 == 2 && m.to != 82;
    };
    for (int choice : {2, 3}) {
        book_choice = {choice, choice};
        for (int seconds = 0; seconds < 60; ++seconds) {
            SCOPED_TRACE(std::to_string(choice) + " at " + std::to_string(seconds));
            const std::vector<move_pair> line = book_game(seconds);
            EXPECT_GE(line.size(), 12u);
            bool sente_swung = false, gote_swung = false;
            for (std::size_t i = 0; i < line.size(); ++i) {
                sente_swung |= i % 2 == 0 && swings(line[i], sente);
                gote_swung |= i % 2 == 1 && swings(line[i], gote);
            }
            if (choice == 2) {
                EXPECT_TRUE(sente_swung) << text_of(line);
            }
            if (choice == 3) {
                EXPECT_FALSE(sente_swung || gote_swung) << text_of(line);
            }
        }
    }
    book_release_play();
}

// A surprise opening is in the book for the answer, not for the engine to play: its moves are
// marked 疑問, so the engine never chooses ▲7七桂, yet follows it when the opponent plays it.
TEST_F(ShippedBooksTest, DubiousOpeningsAreAnsweredButNeverChosen) {
    load(0);
    for (int seconds = 0; seconds < 60; ++seconds) {
        backend.set_wall_clock(1800000000 / 60 * 60 + seconds);
        position_after({"+7776FU", "-3334FU"});
        book_engine_node = nullptr;
        move_pair m;
        ASSERT_EQ(book_computer(sente, 1, m, 0), 0);
        EXPECT_FALSE(m.from == 89 && m.to == 77) << seconds;
    }
    position_after({"+7776FU", "-3334FU"});
    book_engine_node = book_search_engine(0);
    ASSERT_NE(book_engine_node, nullptr);
    EXPECT_EQ(book_human(move_of("+8977KE")), 0);
    ASSERT_EQ(play("+8977KE"), 0);
    move_pair m;
    ASSERT_EQ(book_computer(gote, 0, m, 0), 0);
    EXPECT_EQ(m.from, 71);
    EXPECT_EQ(m.to, 62);
    book_release_play();
}

}  // namespace
}  // namespace quendo::test
