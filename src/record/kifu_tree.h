// The game record: one process-wide tree of moves kept in a fixed pool of nodes. Node 0 is
// the start position; a node's child is the move that follows it on its line, and the
// child's sibling chain holds the variations played instead of that move, in the order in
// which they were added. The position of the current node is always the one on ply 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quendo {

// kifu_result: the to byte of a result move.
enum KifuResult : int {
    kifu_resign = 0,
    kifu_interrupt = 1,
    kifu_foul_win = 4,
    kifu_jishogi = 5,
    kifu_mated = 6,
    kifu_sennichite = 7,
    kifu_no_mate = 8,
    kifu_time_loss = 9,
    kifu_entering_king_win = 10,
};

struct kifu_node {
    // Board move: origin square 11-99. Drop: 0x80 + kind, + 0x10 when sente drops.
    // Result move: 1 for a resignation, otherwise 0 or 1.
    std::uint8_t from = 0;
    // Board move: target square, + 0x80 to promote. Result move: a kifu_result code.
    std::uint8_t to = 0;
    // Board move: the piece code on the origin before the move (a drop: the hand piece).
    // Result move: the side code of the side to move at that point.
    std::uint8_t piece = 0;
    // Piece code on the target before the move; 0 for none and for result moves.
    std::uint8_t captured = 0;
    // ki2_flags of the move (see notation.h).
    std::uint8_t flags = 0;
    // The comment: lines each ending in '\n'; empty when the node has none.
    std::string comment;
    std::uint16_t seconds = 0;
    kifu_node* child = nullptr;
    kifu_node* sibling = nullptr;
    // Where the move's pieces went in hand on ply 0, noted when the move is added or stepped
    // over, so that stepping back puts every piece into the very slot it came from: the hand
    // slot a drop came from, the slot a captured piece went to, and the hand end before the
    // move (0 when unknown). They are not part of the record's contents.
    std::uint8_t hand_slot = 0;
    std::uint8_t capture_slot = 0;
    std::uint8_t hand_end_before = 0;

    bool is_free() const { return from == 0 && to == 0; }
    bool is_result() const { return to <= 10; }
    bool is_drop() const { return to > 10 && from >= 0x80; }
};

// Header fields, in the order of the 24 fields.
enum KifuHeaderField : int {
    hdr_kisen = 0,          // 棋戦
    hdr_hyoudai = 1,        // 表題
    hdr_sengata = 2,        // 戦型
    hdr_start_time = 3,     // 開始日時
    hdr_end_time = 4,       // 終了日時
    hdr_time_limit = 5,     // 持ち時間
    hdr_place = 6,          // 場所
    hdr_keisai = 7,         // 掲載
    hdr_work_number = 8,    // 作品番号
    hdr_work_name = 9,      // 作品名
    hdr_author = 10,        // 作者
    hdr_magazine = 11,      // 発表誌
    hdr_published = 12,     // 発表年月
    hdr_source = 13,        // 出典
    hdr_completeness = 14,  // 完全性
    hdr_category = 15,      // 分類
    hdr_prize = 16,         // 受賞
    hdr_length = 17,        // 手数
    hdr_remarks = 18,       // 備考
    hdr_user1 = 19,         // the values of the five user-defined keys: 19-23
    kifu_header_count = 24,
};
// Longest header value in CP932 bytes.
constexpr std::size_t kifu_header_max_bytes = 101;
// Longest comment of one node in CP932 bytes (its line ends counted as one byte each).
constexpr std::size_t kifu_comment_max_bytes = 32766;

extern std::vector<kifu_node> kifu_pool;
extern kifu_node* kifu_current;
extern int kifu_last_timed_move;
extern int kifu_modified_count;
extern int kifu_tsume_flag;
extern std::array<std::string, kifu_header_count> kifu_header;

// The pool. kifu_alloc_pool sizes it by the setting max_record_length (at least 2 nodes).
int kifu_alloc_pool();
int kifu_alloc_pool_sized(int nodes);
void kifu_free_pool();
kifu_node* kifu_start_node();
int kifu_node_index(const kifu_node* node);  // -1 for none or a node outside the pool
kifu_node* kifu_node_of_index(int index);    // none when out of range

void kifu_clear();
void kifu_clear_header();
// Stores a header value cut to its byte limit.
void kifu_set_header(int field, std::string_view value);

// Adds a move (engine form: a drop's from is a hand slot of the current ply) at the current
// node: 0, -1 no current node, -2 the pool is full.
int kifu_add_move(int mode, int from, int to, int seconds);
kifu_node* kifu_new_node();
// Notes the hand slots of a move about to be made on the current ply (see kifu_node).
void kifu_note_hand_slots(kifu_node* node, int engine_from);
int kifu_select_child(int from, int to);
kifu_node* kifu_parent(const kifu_node* node);
kifu_node* kifu_node_at(int move_number);
inline kifu_node* kifu_get_node(int n) {
    return kifu_node_at(n);
}
inline kifu_node* kifu_get_move_node(int n) {
    return kifu_node_at(n);
}
// Depth of a node: its move number (0 for the start node, -1 when not in the tree).
int kifu_depth(const kifu_node* node);

// Moves as to << 8 | from.
int kifu_current_move();
int kifu_last_move_of_main_line();
int kifu_last_move_of_line();
int kifu_next_move();
int kifu_has_next_move();
int kifu_move_at(int move_number);
int kifu_from_square(int from_byte);
// A hand slot (>= 100) of the current ply becomes the drop code of the piece in it.
void kifu_drop_code(int& from_byte);

int kifu_is_branch_point(int move_number);
int kifu_on_variation(const kifu_node* node);
int kifu_current_on_variation();
int kifu_variation_number(const kifu_node* node);
int kifu_delete_variation(kifu_node* node);
int kifu_promote_variation(kifu_node* node);
int kifu_cut_child(kifu_node* node, int from, int to);
kifu_node* kifu_truncate_after(int move_number);
void kifu_free_subtree(kifu_node* node);

int kifu_length();
int kifu_length_moves();
int kifu_count_board_moves();
int kifu_has_other_lines();

// Comments: 0, -4 no node, -3 too long (the old comment stays), -1 out of memory.
int kifu_add_comment(int move_number, std::string_view text);
// Appends to a given node (the readers use it for the start node before any move).
int kifu_add_comment_to(kifu_node* node, std::string_view text);
const std::string* kifu_comment_at(int move_number);
void kifu_delete_comment(int move_number);
void kifu_delete_comments_from(int move_number);
void kifu_delete_comments_upto(int move_number);
int kifu_has_comments();

void kifu_clear_times();
int kifu_side_time_at(int move_number);
int kifu_side_time_of_node(const kifu_node* node);

inline int kifu_modified() {
    return kifu_modified_count;
}
inline void kifu_clear_modified() {
    kifu_modified_count = 0;
}
inline void kifu_set_modified(int value) {
    kifu_modified_count = value;
}
int kifu_check_tsume();
int is_tsume_setup();

// The side code (0x80 sente, 0 gote) that makes move n of the record, from the side to move
// of the start position: the start side makes the odd-numbered moves.
int kifu_side_of_move(int move_number);

}  // namespace quendo
