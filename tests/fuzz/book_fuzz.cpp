// Fuzzes the book reader from memory: the bytes as a book file image (plain and scrambled)
// and as a comment file, whose written form must fit the reader's size limit and pair with its
// book only. A book the reader accepts is then walked by every search, asked
// for the engine's move, drawn as a tree, grown by a move, shrunk by a deletion and written
// back: any crash, sanitizer report, endless walk or a written image that does not read back
// the same is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_comments.h"
#include "book/book_engine.h"
#include "book/book_file.h"
#include "book/book_graph.h"
#include "book/book_load.h"
#include "book/book_store.h"
#include "book/book_tree_text.h"
#include "platform/headless/recording_backend.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"

namespace {

quendo::platform::RecordingBackend& backend() {
    static quendo::platform::RecordingBackend b;
    return b;
}

void exercise_book() {
    using namespace quendo;
    book_store.ref_count = 1;
    if (teai >= teai_other) return;
    setup_new_game(teai);
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();

    book_count_nodes();
    book_search_engine(1);
    book_engine_node = book_root();
    move_pair move;
    book_computer(teban, 1, move, 1);
    book_computer(teban, 0, move, 0);
    book_inherit_eval(book_node_at(book_slot_count() - 1));

    book_tree_state tree;
    tree.limit = 1 << 16;
    copy_ply(0, 1);
    cur_ply = 1;
    refresh_cur_pointers();
    book_tree_write(tree, book_root(), teban, 0, 6);
    cur_ply = 0;
    refresh_cur_pointers();

    // What the reader accepted is written and read back unchanged.
    const int count = book_trim_count();
    const std::string image = book_image(book_store.nodes, count, teai, "fuzz");
    book_file_header header;
    std::vector<book_node> nodes;
    if (!book_parse(image, header, nodes) || header.node_count != count) std::abort();
    if (book_image(nodes, count, teai, "fuzz") != image) std::abort();

    // Registration walks the graph for the position after the move; deletion frees what only
    // the first move reaches.
    book_regist_move(book_root(), move_word(77, 76), 0, 0, 0, 0);
    book_del_cmd(book_root(), 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendo;
    static const bool ready = [] {
        platform::set_backend(&backend());
        init_board_tables();
        kifu_alloc_pool_sized(200);
        kifu_install_record_link();
        book_max_positions = 4096;
        return true;
    }();
    (void)ready;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (book_read_bytes(book_for_play_silent, "fuzz.QJ2", bytes) == 0) exercise_book();
    book_release_play();
    // The same bytes with the scrambled flag flipped, when they hold a header.
    if (size >= 28) {
        std::string flipped(bytes);
        flipped[24] = static_cast<char>(flipped[24] ^ 1);
        if (book_read_bytes(book_for_edit, "fuzz.QJ2", flipped) == 0) {
            book_comment_table_create();
            book_comment_read_bytes(bytes, book_store.digest);
            // The comment file written for this book is no larger than the reader takes, reads
            // back as the book's own and is refused as another book's.
            const int count = book_trim_count();
            const std::string written = book_comment_file_bytes(count, book_store.digest);
            if (written.size() > book_comment_file_limit(static_cast<std::size_t>(count)))
                std::abort();
            if (!book_comment_read_bytes(written, book_store.digest)) std::abort();
            if (book_comment_read_bytes(written, book_store.digest + 1)) std::abort();
            exercise_book();
        }
        book_close();
    }
    book_store = book_store_t{};
    backend().clear();
    return 0;
}
