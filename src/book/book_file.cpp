/*
 * Reads and writes book files: a header followed by 100-byte node records, with the comments in a
 * second file tied to the book by a digest. Loading goes from book_file_bytes through book_parse,
 * which checks each record in local storage before book_read_bytes replaces the contents of
 * book_store. Saving trims the unused tail, builds both files in memory, prepares both on disk and
 * only then commits them, putting the old comments back when the book cannot follow. book_store,
 * teai and the engine's node are shared with the rest of the book code and are reset together on a
 * load.
 */
#include "book/book_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "book/book_comments.h"
#include "book/book_engine.h"
#include "book/book_graph.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "position/setup.h"
#include "position/types.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// Built byte by byte, lowest first, so the result does not depend on the machine's byte order: 10
// 27 00 00 in hex gives 0x2710 = 10000.
std::uint32_t read_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void write_u32(std::uint8_t* p, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// Bytes 0-31 hold the from/to pairs, 32-95 the links and 96-99 the four single bytes. Entry 3, for
// example, has its move at bytes 6 and 7 and its link at 44-47.
void decode_node(const std::uint8_t* rec, book_node& node) {
    for (int e = 0; e < book_entries; ++e) {
        node.moves[e].from = rec[2 * e];
        node.moves[e].to = rec[2 * e + 1];
        node.links[e] = read_u32(rec + 32 + 4 * e);
    }
    node.klass = rec[96];
    node.eval = rec[97];
    node.flags = rec[98];
    node.spare = rec[99];
}

// Must mirror decode_node byte for byte. The spare byte is written back too, so a load and save
// keeps it.
void encode_node(const book_node& node, std::uint8_t* rec) {
    for (int e = 0; e < book_entries; ++e) {
        rec[2 * e] = node.moves[e].from;
        rec[2 * e + 1] = node.moves[e].to;
        write_u32(rec + 32 + 4 * e, node.links[e]);
    }
    rec[96] = node.klass;
    rec[97] = node.eval;
    rec[98] = node.flags;
    rec[99] = node.spare;
}

// A move byte pair a walk can make safely: the special to values below 4, or a board target
// from a board square, a dropped kind or an old-style hand slot.
bool move_bytes_valid(const book_move& m) {
    // For these special values the from byte is not checked.
    if (m.to <= book_to_stop) return true;
    if (!is_board_square(target_of(m.to))) return false;
    if (m.from == 0) return false;
    return is_board_square(m.from) || m.from <= kind_rook || is_hand_slot(m.from);
}

// Later code uses these values as indexes, the class for instance in the class-flag tables, so one
// value out of range refuses the whole book. With count 3, links to children 0 to 2 pass and a
// link to 3 fails.
bool node_valid(const book_node& node, int count) {
    if (node.klass >= book_class_count || node.eval >= book_eval_count) return false;
    for (int e = 0; e < book_entries; ++e) {
        if (!move_bytes_valid(node.moves[e])) return false;
        if (book_link_mark(node.links[e]) >= book_mark_count) return false;
        if (book_link_child(node.links[e]) >= count) return false;
    }
    return true;
}

std::string read_error_text(const std::string& path) {
    return "定跡ファイル'" + path + "'が読めません。";
}

// The answer of an unreadable book for each kind.
int refuse(int kind, const std::string& path) {
    // For play the user decides: -1 goes on without a book, -2 gives up. Editing shows an error,
    // and any other kind gets -1 without a message.
    if (kind == book_for_play) {
        platform::play_warning_beep();
        const bool go_on = platform::ask_yes_no(
            "定跡ファイル'" + path + "'が読めませんので、定跡を使用しないで、実行します。");
        return go_on ? -1 : -2;
    }
    if (kind == book_for_edit) platform::show_error(read_error_text(path));
    return -1;
}

}  // namespace

// A false result may leave header and nodes partly filled, so callers pass locals and drop them on
// failure. A count of 0 is a valid, empty book.
bool book_parse(std::string_view bytes, book_file_header& header, std::vector<book_node>& nodes) {
    // Must come first, as the header fields are read straight from the buffer.
    if (bytes.size() < static_cast<std::size_t>(book_header_size)) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto count = static_cast<std::int32_t>(read_u32(p + 16));
    const auto teai_code = static_cast<std::int32_t>(read_u32(p + 20));
    if (count < 0 || count >= book_slot_limit) return false;
    const std::size_t body = bytes.size() - static_cast<std::size_t>(book_header_size);
    // Dividing the body avoids a product that could overflow: a body of 250 bytes holds 2 whole
    // records, so a count of 3 is refused. Bytes after the last record are ignored.
    if (static_cast<std::size_t>(count) > body / book_record_size) return false;
    if (teai_code < 0 || teai_code > teai_other) return false;
    header.node_count = count;
    header.teai = teai_code;
    header.scrambled = static_cast<std::int32_t>(read_u32(p + 24));

    // A copy, because the records are unscrambled in place and the input is read-only.
    std::vector<std::uint8_t> records(p + book_header_size,
                                      p + book_header_size + std::size_t{100} * count);
    // Reading and writing make the same call, so book_scramble has to undo itself when applied
    // twice. Values other than 1 leave the records as they are.
    if (header.scrambled == 1) book_scramble(records.data(), static_cast<std::size_t>(count));
    nodes.assign(static_cast<std::size_t>(count), book_node{});
    for (int i = 0; i < count; ++i) {
        decode_node(records.data() + std::size_t{100} * i, nodes[static_cast<std::size_t>(i)]);
        if (!node_valid(nodes[static_cast<std::size_t>(i)], count)) return false;
    }
    return true;
}

std::string book_image(const std::vector<book_node>& nodes, int count, int teai_code,
                       const std::string& path, bool scrambled) {
    // Filled with zeros, so header bytes that are not set below are the same in every image.
    std::string out(static_cast<std::size_t>(book_header_size) + std::size_t{100} * count, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(out.data());
    std::memcpy(p, "QJSK", 4);
    std::memcpy(p + 8, "3.00", 4);
    write_u32(p + 16, static_cast<std::uint32_t>(count));
    write_u32(p + 20, static_cast<std::uint32_t>(teai_code));
    write_u32(p + 24, scrambled ? 1 : 0);
    // Five bytes, so the terminating zero is copied as well.
    std::memcpy(p + 28, "V7.00", 5);
    // The path is shortened before the copy and the length is capped again, which keeps it within
    // offsets 36 to 510 and out of the records.
    const std::string stored = codec::cp932_truncate(path, 475);
    const std::string bytes = codec::to_cp932(stored);
    std::memcpy(p + 36, bytes.data(), std::min<std::size_t>(bytes.size(), 475));
    std::uint8_t* records = p + book_header_size;
    for (int i = 0; i < count; ++i)
        encode_node(nodes[static_cast<std::size_t>(i)], records + std::size_t{100} * i);
    // Runs after all the records are encoded, as it works on the stored bytes.
    if (scrambled) book_scramble(records, static_cast<std::size_t>(count));
    return out;
}

namespace {

// Only editing is limited by book_max_positions; a larger book can still be loaded for play.
bool book_too_large_for_edit(int kind, int node_count) {
    if (kind != book_for_edit || static_cast<unsigned>(node_count) <= book_max_positions)
        return false;
    platform::show_error("定跡サイズオーバです(" + std::to_string(node_count) +
                         "手)。定跡最大登録の設定を大きくして下さい。");
    return true;
}

}  // namespace

// An FNV-1a hash over the stored form of the records and header bytes 16-27 (node count, handicap
// and scramble flag). The path in the header is left out, so the same book saved under another
// name keeps its digest and still matches its comments. An image shorter than the header gives 0.
std::uint64_t book_pair_digest(std::string_view image) {
    if (image.size() < static_cast<std::size_t>(book_header_size)) return 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(image.data());
    const auto count = static_cast<std::int32_t>(read_u32(p + 16));
    const std::size_t body = image.size() - static_cast<std::size_t>(book_header_size);
    // Limited to the bytes present, so a count larger than the image cannot read past its end.
    const std::size_t records =
        count <= 0 ? 0
                   : std::min(body, std::size_t{book_record_size} * static_cast<unsigned>(count));
    std::uint64_t h = 0xCBF29CE484222325ull;
    const auto mix = [&h](const std::uint8_t* from, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) h = (h ^ from[i]) * 0x100000001B3ull;
    };
    mix(p + 16, 12);
    mix(p + book_header_size, records);
    return h;
}

// Reads the header first to learn the count, then the file again up to the last record, so
// trailing data is never loaded. True means only that the bytes were read: a short header or a
// count out of range also returns true and is left for book_parse to judge.
bool book_file_bytes(const std::string& path, std::string& bytes) {
    using files::read_status;
    if (path.empty() ||
        files::read_regular_prefix(path, bytes, book_header_size) != read_status::ok)
        return false;
    if (bytes.size() < static_cast<std::size_t>(book_header_size)) return true;
    const auto count = static_cast<std::int32_t>(
        read_u32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 16));
    if (count <= 0 || count >= book_slot_limit) return true;
    const std::size_t wanted =
        static_cast<std::size_t>(book_header_size) + std::size_t{book_record_size} * count;
    return files::read_regular_prefix(path, bytes, wanted) == read_status::ok;
}

// Returns 0 when loaded, -1 or -2 from refuse, and -4 for a book too large to edit.
int book_read(int kind, const std::string& path) {
    std::string bytes;
    if (!book_file_bytes(path, bytes)) return refuse(kind, path);
    // A book too large to edit is refused from its header, before its records are read.
    if (bytes.size() >= static_cast<std::size_t>(book_header_size)) {
        const auto count = static_cast<std::int32_t>(
            read_u32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 16));
        if (count > 0 && count < book_slot_limit && book_too_large_for_edit(kind, count)) return -4;
    }
    return book_read_bytes(kind, path, bytes);
}

// Everything is parsed into locals first, so a refused book leaves the loaded one in place.
int book_read_bytes(int kind, const std::string& path, std::string_view bytes) {
    book_file_header header;
    std::vector<book_node> nodes;
    // A book whose records do not fit in memory is answered like an unreadable one.
    try {
        if (!book_parse(bytes, header, nodes)) return refuse(kind, path);
    } catch (const std::bad_alloc&) {
        return refuse(kind, path);
    }
    // Asked again for callers that pass the bytes directly instead of going through book_read.
    if (book_too_large_for_edit(kind, header.node_count)) return -4;
    // Editing, or an empty book, gets room to grow up to book_max_positions; a book of 1200 nodes
    // for play gets just 1200 slots. The last adjustment keeps room for every node read, and
    // cannot exceed book_slot_limit because book_parse requires a smaller count.
    unsigned slots = kind == book_for_edit || header.node_count == 0
                         ? book_max_positions
                         : static_cast<unsigned>(header.node_count);
    if (slots < 1) slots = 1;
    if (slots > static_cast<unsigned>(book_slot_limit)) slots = book_slot_limit;
    if (slots < static_cast<unsigned>(header.node_count)) slots = header.node_count;

    platform::set_status_text("定跡データ読み込み中...");
    if (!book_alloc_slots(static_cast<int>(slots))) {
        // A count of 0 makes book_computer and book_human treat the book as absent.
        book_store.ref_count = 0;
        platform::set_status_text("");
        platform::show_error("メモリ不足のため、定跡データを読み込めません。");
        return -1;
    }
    std::copy(nodes.begin(), nodes.end(), book_store.nodes.begin());
    book_store.file_count = header.node_count;
    book_store.digest = book_pair_digest(bytes);
    teai = header.teai;
    // The old node pointed into the previous slots, so it is set to the new root, and the misses
    // counted with the old book are forgotten.
    book_engine_node = book_root();
    book_engine_misses = 0;
    book_clear_modified();
    platform::set_status_text("");
    return 0;
}

// The whole book is parsed although only the handicap is wanted, so a damaged record gives -1 even
// when the header is good. The loaded book is not touched.
int book_read_teai(const std::string& path) {
    std::string bytes;
    book_file_header header;
    std::vector<book_node> nodes;
    if (!book_file_bytes(path, bytes) || !book_parse(bytes, header, nodes)) {
        platform::show_error(read_error_text(path));
        return -1;
    }
    return header.teai;
}

int book_trim_count() {
    int n = book_slot_count();
    while (n > 0 && !book_slot_used(book_store.nodes[static_cast<std::size_t>(n - 1)])) --n;
    // A kept slot may still link one of the unused slots after it (a child without entries,
    // or a link left in a deleted entry): the reader refuses a link beyond the node count, so
    // the file keeps every slot up to the last one linked. Kept slots are scanned as n grows.
    const int slots = book_slot_count();
    // With n = 10, a link from slot 4 to child 12 raises n to 13, and slots 10 to 12 are then
    // scanned for links of their own. The clamp never lets n shrink or pass the allocated slots.
    for (int i = 0; i < n; ++i) {
        for (const std::uint32_t link : book_store.nodes[static_cast<std::size_t>(i)].links)
            n = std::clamp(book_link_child(link) + 1, n, slots);
    }
    return n;
}

// Returns 0 when both files are written and -2 on any failure.
int book_save(const std::string& path) {
    const int count = book_trim_count();
    std::string image, comments;
    // The comments carry the digest of this very image, so the image has to be built first.
    // Running out of memory here leaves the disk untouched.
    try {
        image = book_image(book_store.nodes, count, teai, path);
        comments = book_comment_file_bytes(count, book_pair_digest(image));
    } catch (const std::bad_alloc&) {
        platform::show_error("定跡ファイル保存エラー\nメモリが足りません。");
        return -2;
    }
    const std::string comment_path = book_comment_file_name(path);
    // The limit follows the node count and is tested before anything is written, so comments that
    // are too long stop the book's save as well.
    if (comments.size() > book_comment_file_limit(static_cast<std::size_t>(count))) {
        platform::show_error("定跡コメントファイル'" + comment_path +
                             "'は大きすぎるため、保存できません。コメントを減らして下さい。");
        return -2;
    }
    // Both files are made ready before either replaces its old one, so that a failure to
    // write leaves the old pair. The comments go first: a save killed between the two renames
    // leaves the old book with comments that name the new one, which the reader refuses.
    files::PendingWrite book_file, comment_file;
    std::string why;
    if (!book_file.prepare(path, image, &why)) {
        platform::show_error("定跡ファイル保存エラー\n" + why);
        return -2;
    }
    if (!comment_file.prepare(comment_path, comments, &why)) {
        platform::show_error("定跡コメントファイルの保存に失敗しました(" + comment_path + ")。\n" +
                             why);
        return -2;
    }
    // The old comments belong to the book as loaded, which may have had more nodes than now. With
    // 500 nodes left of 2000, the limit for 2000 still admits the old file to the backup.
    const book_comment_old_file old = book_comment_backup(
        comment_path,
        book_comment_file_limit(static_cast<std::size_t>(std::max(count, book_store.file_count))));
    if (!comment_file.commit(&why)) {
        // The old file is still in place, unless it was moved away as the backup.
        if (!old.moved_to.empty()) book_comment_restore(comment_path, old);
        platform::show_error("定跡コメントファイルの保存に失敗しました(" + comment_path + ")。\n" +
                             why);
        return -2;
    }
    // The new comments are already in place at this point, so a failure must bring back the old
    // ones to match the old book.
    if (!book_file.commit(&why)) {
        book_comment_restore(comment_path, old);
        platform::show_error("定跡ファイル保存エラー\n" + why);
        return -2;
    }
    // Changed only after both commits, so a failed save keeps the digest of the old file and
    // leaves the book marked as modified.
    book_store.digest = book_pair_digest(image);
    platform::set_status_text("定跡 " + path + " を保存しました。登録：" +
                              std::to_string(book_count_nodes()) + "手");
    book_clear_modified();
    return 0;
}

}  // namespace quendo
