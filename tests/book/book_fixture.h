// Shared set-up of the book tests: the record world of the record tests, a small slot count,
// no book held, and helpers that build books move by move and hand-craft book files.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "book/book_bookmarks.h"
#include "book/book_comments.h"
#include "book/book_engine.h"
#include "book/book_file.h"
#include "book/book_graph.h"
#include "book/book_load.h"
#include "book/book_store.h"
#include "position/hand_tally.h"
#include "position/zobrist.h"
#include "record/record_fixture.h"
#include "search/engine_flags.h"

namespace quendo::test {

inline void reset_book_world() {
    book_close();
    book_store = book_store_t{};
    book_bookmark_table = book_bookmark_table_t{};
    book_engine_node = nullptr;
    book_editor_node = nullptr;
    book_tolerant_node = nullptr;
    book_engine_misses = 0;
    book_engine_eval = 0;
    book_add_priority = 0;
    book_reference_mode = 0;
    book_max_positions = 2000;
    book_choice = {1, 1};
    user_abort = 0;
    book_engine_hooks.poll_abort = [] { return false; };
    book_engine_hooks.ponder_started = [] { return false; };
}

class BookTest : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        reset_book_world();
        count_hands();
        compute_hash();
    }
    void TearDown() override {
        reset_book_world();
        RecordTest::TearDown();
    }

    // A new book of the handicap at its start position.
    void new_book(int code = 0) {
        ASSERT_EQ(book_new(code), 0);
        book_editor_node = book_root();
    }

    // Registers the CSA move at the node (ply 0 at its position) and plays it: the child.
    book_node* regist(book_node* node, const std::string& csa, int mark = book_good, int eval = 0,
                      int klass = 0, int flags = 0) {
        const int move = move_of(csa);
        book_node* child = book_regist_move(node, move, mark, eval, klass, flags);
        EXPECT_EQ(play(csa), 0) << csa;
        return child;
    }
    // Registers a line of CSA moves from node 0 (from the start position) and goes back to
    // the start: the last node.
    book_node* line(const std::vector<std::string>& moves, int mark = book_good) {
        to_start();
        book_node* node = book_root();
        for (const auto& m : moves) node = regist(node, m, mark);
        to_start();
        return node;
    }
    // Plays CSA moves from the start position, without the book.
    void position_after(const std::vector<std::string>& moves) {
        to_start();
        for (const auto& m : moves) ASSERT_EQ(play(m), 0) << m;
    }
    void to_start() {
        kifu_clear();
        setup_new_game(teai);
        cur_ply = 0;
        refresh_cur_pointers();
        count_hands();
        compute_hash();
    }

    // The move word of CSA move text on ply 0 (a drop from the lowest slot of the kind).
    static int move_of(const std::string& csa) {
        const int side = csa[0] == '+' ? sente : gote;
        const int from = std::stoi(csa.substr(1, 2));
        int to = std::stoi(csa.substr(3, 2));
        const int kind = csa_piece_kind(csa.substr(5, 2));
        if (from == 0) return move_word(find_hand_slot(side, kind), to);
        if (kind_of(ply_board[0][from]) != kind) to |= promote_flag;
        return move_word(from, to);
    }

    // A file image of hand-made nodes, plain or scrambled.
    static std::string image(const std::vector<book_node>& nodes, int code = 0,
                             bool scrambled = false) {
        return book_image(nodes, static_cast<int>(nodes.size()), code, "x", scrambled);
    }
    // A node with moves (from, to, child, mark).
    struct entry {
        int from, to, child, mark;
    };
    static book_node node_of(std::vector<entry> entries, int eval = 0, int klass = 0,
                             int flags = 0) {
        book_node n;
        int i = 0;
        for (const entry& e : entries) {
            n.moves[i] = {static_cast<std::uint8_t>(e.from), static_cast<std::uint8_t>(e.to)};
            n.links[i] = book_make_link(e.child, e.mark);
            ++i;
        }
        if (entries.empty()) n.moves[0].to = book_to_in_use;
        n.eval = static_cast<std::uint8_t>(eval);
        n.klass = static_cast<std::uint8_t>(klass);
        n.flags = static_cast<std::uint8_t>(flags);
        return n;
    }
    static bool write_file(const std::string& path, const std::string& bytes) {
        return files::write_atomic(path, bytes);
    }
    static std::string read_file(const std::string& path) {
        std::string bytes;
        files::read_all(path, bytes);
        return bytes;
    }
    // The message boxes shown so far.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& e : backend.events())
            if (e.type == platform::RecordedEvent::Type::message_box) out.push_back(e.text);
        return out;
    }
};

}  // namespace quendo::test
