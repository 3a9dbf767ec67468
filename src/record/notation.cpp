/*
 * Writes moves as text in several notations: Japanese with relative words, KIF with the origin
 * square, a short digit form, English and CSA. kifu_ki2_flags compares the moving piece with its
 * rivals on the current ply and returns a word number, which move_text later uses as an index into
 * relative_words. The node functions work from the bytes stored in the record and need no board.
 * The on-board functions read ply_board[cur_ply], so they must be called before the move is made
 * there. Most texts end in pad_to_width, which lines them up in columns.
 */
#include "record/notation.h"

#include <cstdio>

#include "platform/codec.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/rules_bridge.h"

namespace quendo {

// The index is the word number in a move's flags and also the row in ki2_word_rows, so both tables
// must keep the same order. Numbers 0 and 1 carry no word: 1 means that no other piece like it
// could make the move.
const std::array<std::string_view, relative_word_count> relative_words = {
    "",   "",     "行",   "直",   "引",   "上",   "寄",  "右",
    "左", "右引", "右寄", "右上", "左引", "左寄", "左上"};

// Each row lists the steps its word covers, seen from sente's side: -1 is one rank forward and 10
// one file to the left. A piece standing on the right moves leftwards, so 右 holds positive file
// steps; 8 and -12 are the knight's jumps. In rows 7 and 8 the straight steps -1 and 1 must stay
// at the end, since ki2_row_has_step picks them out by position.
const std::array<std::vector<int>, relative_word_count> ki2_word_rows = {{
    {-12, -11, -10, -9, -1, 1, 8, 9, 10, 11},
    {},
    {-11, -1, 9},
    {-1},
    {11, 1, -9},
    {-11, -1, 9},
    {-10, 10},
    {8, 9, 10, 11, -1, 1},
    {-9, -10, -11, -12, -1, 1},
    {11},
    {10},
    {9},
    {-9},
    {-10},
    {-11},
}};

// Masking the low three bits drops the promoted bit, so 馬 (14) and 龍 (15) count like 角 (6) and 飛
// (7). The lance is not included.
bool is_slider_kind(int kind) {
    int base = kind & 0x07;
    return base == kind_bishop || base == kind_rook;
}

bool ki2_row_has_step(int row, int step, bool slider) {
    if (row < 0 || row >= relative_word_count) return false;
    const auto& steps = ki2_word_rows[static_cast<std::size_t>(row)];
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The sideways steps of 右 and 左 stand only for the long-range pieces.
        if ((row == 7 || row == 8) && i >= 4 && !slider) continue;
        if (steps[i] == step) return true;
    }
    return false;
}

// Takes the engine form, where from is a board square or a hand slot, and reads the board as it
// stands before the move. An origin or target out of range, or an origin without a piece, gives 0.
int kifu_ki2_flags(int from, int to) {
    const std::uint8_t* board = ply_board[cur_ply];
    if (from <= 0 || from >= board_bytes) return 0;
    int target = target_of(to);
    if (!is_board_square(target)) return 0;
    int p = board[from];
    if (!is_piece(p)) return 0;
    bool slider = is_slider_kind(kind_of(p));
    int side = owner_of(p);
    int no_promo = 0;
    // A board move that could promote but does not is marked, so that 不成 can be written. A drop
    // never gets this mark.
    if (!is_drop_from(from) && record_promotion_status(from, target, p) != 0 && !promotes(to))
        no_promo = ki2_no_promotion;

    std::vector<int> reaching = record_pieces_reaching(target, side);
    // Rivals must carry exactly the same piece code, so a と does not compete with a 金 for the same
    // square.
    std::vector<int> others;
    for (int s : reaching)
        if (s != from && board[s] == p) others.push_back(s);
    if (others.empty()) return 1 | no_promo;
    if (is_drop_from(from)) return no_promo;  // a board piece could go there too: 打 is needed

    // Gote's steps are negated so that both sides can use the one table written from sente's view.
    int sign = side ? 1 : -1;
    int e = sign * step_between(from, target);
    // The first row that fits this piece and none of its rivals wins, so single words are tried
    // before the compound ones from row 9 on. Example: sente golds on 49 and 69 can both reach 58.
    // The one on 49 steps 9, its rival -11; row 5 (上) holds both, row 7 (右) only 9, so the result
    // is 7.
    for (int row = 2; row < relative_word_count; ++row) {
        // 行 is kept for the long-range pieces and 直 for the others.
        if (row == 2 && !slider) continue;
        if (row == 3 && slider) continue;
        if (!ki2_row_has_step(row, e, slider)) continue;
        bool unique = true;
        for (int s : others)
            if (ki2_row_has_step(row, sign * step_between(s, target), slider)) unique = false;
        if (unique) return row | no_promo;
    }
    // No row sets the piece apart, so the move goes without a word.
    return no_promo;
}

// Width is counted in CP932 columns, not UTF-8 bytes, so full-width characters line up. A longer
// text is not cut, and a width of 0 or less adds nothing.
std::string pad_to_width(std::string text, int width) {
    std::size_t w = codec::cp932_width(text);
    if (width > 0 && w < static_cast<std::size_t>(width))
        text.append(static_cast<std::size_t>(width) - w, ' ');
    return text;
}

// Removes only ASCII blanks, the kind pad_to_width adds; a full-width space at the end stays.
void rtrim_spaces(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

namespace {

// An origin of 0 counts as a drop too, besides the codes is_drop_from accepts.
bool is_drop_byte(int from) {
    return from == 0 || is_drop_from(from);
}

std::string digits(int square) {
    return std::to_string(square);
}

// Kinds 10 to 12 skip the 成, since their names already begin with it. Otherwise a promotion from
// 23 gives 成(23) and a plain move (23).
std::string origin_suffix(int from, int to, int kind) {
    char buf[16];
    if (kind >= 10 && kind <= 12)
        std::snprintf(buf, sizeof buf, "(%d)", from);
    else if (promotes(to))
        std::snprintf(buf, sizeof buf, "成(%d)", from);
    else
        std::snprintf(buf, sizeof buf, "(%d)", from);
    return buf;
}

const kifu_node* parent_of(const kifu_node* node) {
    return kifu_parent(node);
}

// Returns the raw to byte, which may still carry the promotion bit; callers strip it with
// target_of before comparing. The first move has no predecessor and gets 0, so it is never written
// with 同.
int previous_target_of(const kifu_node* node) {
    const kifu_node* parent = parent_of(node);
    if (!parent || parent == kifu_start_node()) return 0;
    return parent->to;
}

}  // namespace

// Builds the mark, the square, the piece name and the suffix in that order. Both previous_target
// and flags must belong to this same move, because they decide 同, the relative word and 打.
std::string move_text(int from, int to, int piece, int flags, int previous_target, int style,
                      int mark_style, int width, int record_flag) {
    std::string text = side_mark(mark_style, (piece & 0x80) != 0);
    std::size_t mark_bytes = text.size();
    if ((to & 0xFF) <= 10) {
        // A to of 0 reads as NOP for a move on a ply above 0, but as 投了 when record_flag says it
        // comes from the record.
        if (to == 0 && !record_flag && cur_ply > 0)
            text += "NOP";
        else
            text += result_word(to);
        return pad_to_width(std::move(text), width);
    }
    int target = target_of(to);
    // Both targets lose their promotion bit first, so a recapture on the square where a piece has
    // just promoted still counts as the same square.
    bool same = previous_target != 0 && target == target_of(previous_target);
    switch (style) {
        case 0:
            text += same ? "同　" : square_text(target);
            break;
        case 1:
            text += square_text(target);
            break;
        case 2:
            text += square_text(target);
            if (same) text += "同";
            break;
        case 3:
        case 4:
            text += same ? "同" : digits(target);
            break;
        default:
            text += digits(target);
            break;
    }
    int kind = kind_of(piece);
    text += move_piece_name(kind);
    if (!is_drop_byte(from)) {
        // The modulo keeps a word number past the last entry inside the table.
        text +=
            relative_words[static_cast<std::size_t>(flags & ki2_word_mask) % relative_word_count];
        if (promotes(to))
            text += "成";
        else if (flags & ki2_no_promotion)
            text += "不成";
    } else if (style == 2 || flags == 0) {
        // Style 2 writes 打 on every drop. The other styles write it only for flags of 0, which
        // kifu_ki2_flags gives a drop when a like piece on the board could also go there.
        text += "打";
    }
    if (style <= 2) {
        std::string_view rest(text);
        rest.remove_prefix(mark_bytes);
        if (starts_with(rest, "同　") && codec::cp932_width(rest.substr(6)) > 2)
            text.erase(mark_bytes + 3, 3);
    }
    return pad_to_width(std::move(text), width);
}

std::string move_text_of_node(int style, int mark_style, const kifu_node* node, int width) {
    if (!node) return std::string();
    return move_text(node->from, node->to, node->piece, node->flags, previous_target_of(node),
                     style, mark_style, width, 1);
}

// The start node is turned away because it stands for the start position and has no move to write.
std::string move_text_at(int style, int mark_style, int n, int width) {
    const kifu_node* node = kifu_node_at(n);
    if (!node || node == kifu_start_node()) return std::string();
    return move_text_of_node(style, mark_style, node, width);
}

std::string move_text_on_board(int style, int mark_style, int from, int to, int width) {
    const std::uint8_t* board = ply_board[cur_ply];
    int piece = (from > 0 && from < board_bytes) ? board[from] : 0;
    // A result move has no piece on the board, so the side to move supplies the bit that picks the
    // side mark.
    if ((to & 0xFF) <= 10) piece = teban;
    int flags = (to & 0xFF) > 10 ? kifu_ki2_flags(from, to) : 0;
    int previous = 0;
    // kifu_current is the move that led to this position, so its target decides 同. Style 3 leaves
    // it out and always writes the square in digits here.
    if (cur_move_no >= 2 && style != 3 && kifu_current) previous = kifu_current->to;
    return move_text(from, to, piece, flags, previous, style, mark_style, width, 0);
}

// The origin square takes the place of relative words, so neither flags nor the board are needed:
// a pawn from 77 to 76 gives ７六歩(77). Every drop gets 打.
std::string kif_move_text(int from, int to, int piece, int previous_target, int record_flag) {
    (void)record_flag;
    if ((to & 0xFF) <= 10) return std::string(result_word(to));
    int target = target_of(to);
    std::string text;
    if (previous_target != 0 && target == target_of(previous_target))
        text = "同　";
    else
        text = square_text(target);
    int kind = kind_of(piece);
    text += move_piece_name(kind);
    if (is_drop_byte(from))
        text += "打";
    else
        text += origin_suffix(from, to, kind);
    return text;
}

// Twelve columns hold a promotion such as ２二角成(88) exactly; ７六歩(77) takes ten and gets two blanks.
std::string kif_move_text_padded(int from, int to, int piece, int previous_target) {
    return pad_to_width(kif_move_text(from, to, piece, previous_target, 0), 12);
}

// A non-zero no_dou passes 0 as the previous target, so the square is written out even on a
// recapture.
std::string kif_move_text_of_node(int no_dou, int mark_style, const kifu_node* node, int width) {
    if (!node) return std::string();
    std::string text = side_mark(mark_style, (node->piece & 0x80) != 0);
    text +=
        kif_move_text(node->from, node->to, node->piece, no_dou ? 0 : previous_target_of(node), 1);
    return pad_to_width(std::move(text), width);
}

std::string kif_move_text_at(int no_dou, int mark_style, int n, int width) {
    const kifu_node* node = kifu_node_at(n);
    if (!node || node == kifu_start_node()) return std::string();
    return kif_move_text_of_node(no_dou, mark_style, node, width);
}

// No previous target is passed, so this form never uses 同.
std::string kif_move_text_on_board(int mark_style, int from, int to, int width) {
    const std::uint8_t* board = ply_board[cur_ply];
    int piece = (to & 0xFF) <= 10 ? teban : ((from > 0 && from < board_bytes) ? board[from] : 0);
    std::string text = side_mark(mark_style, (piece & 0x80) != 0);
    text += kif_move_text(from, to, piece, 0, 0);
    return pad_to_width(std::move(text), width);
}

std::string kif_move_text_marked(int from, int to) {
    return kif_move_text_on_board(2, from, to, 0);
}

std::string kif_move_text_piece(int from, int to, int piece) {
    return kif_move_text_padded(from, to, piece, 0);
}

// An origin outside the board array gives piece 0, which piece_name writes as a full-width space.
std::string kif_move_text_board(int from, int to) {
    const std::uint8_t* board = ply_board[cur_ply];
    int piece = (from > 0 && from < board_bytes) ? board[from] : 0;
    return kif_move_text_padded(from, to, piece, 0);
}

// Like the KIF text, but with the square in ASCII digits and no space after 同: 76歩(77), padded to
// ten columns. Because cur_ply decides between NOP and 投了, the text for a to of 0 depends on the
// current ply.
std::string short_move_text(int from, int to, int piece, int previous_target) {
    std::string text;
    if ((to & 0xFF) <= 10) {
        text = (to == 0 && cur_ply > 0) ? std::string("NOP") : std::string(result_word(to));
        return pad_to_width(std::move(text), 10);
    }
    int target = target_of(to);
    if (previous_target != 0 && target == target_of(previous_target))
        text = "同";
    else
        text = digits(target);
    int kind = kind_of(piece);
    text += move_piece_name(kind);
    if (is_drop_byte(from))
        text += "打";
    else
        text += origin_suffix(from, to, kind);
    return pad_to_width(std::move(text), 10);
}

namespace {

std::string_view english_result(int code) {
    switch (code) {
        case 0:
            return "resigns";
        case 1:
            return "quit";
        case 4:
            return "foul";
        case 5:
            return "jishogi";
        case 6:
            return "mated";
        case 7:
            return "sennichite";
        case 8:
            return "no mate";
        case 9:
            return "time out";
        case 10:
            return "entering king";
        default:
            return "";
    }
}

// The letters are indexed by kind, with a blank at 0. Promoted kinds take the letter eight places
// lower after a plus sign, so 14 gives +B.
std::string english_piece(int kind) {
    static constexpr std::string_view letters = " PLNSGBRK";
    if (kind >= 1 && kind <= 8) return std::string(1, letters[static_cast<std::size_t>(kind)]);
    if (kind == 13) return "+G";
    if (kind >= 9 && kind <= 15)
        return "+" + std::string(1, letters[static_cast<std::size_t>(kind - 8)]);
    return "?";
}

// The file stays a digit and the rank becomes a letter, so 76 is written 7f.
std::string english_square(int square) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d%c", file_of(square) % 10, 'a' + rank_of(square) - 1);
    return buf;
}

}  // namespace

std::string english_move_text(int from, int to, int piece, int captured, int flags, int width) {
    if ((to & 0xFF) <= 10) return pad_to_width(std::string(english_result(to)), width);
    int target = target_of(to);
    bool drop = is_drop_byte(from);
    std::string text = english_piece(kind_of(piece));
    // The origin is added only when the flags hold a relative word, 2 or higher, since English has
    // no such words to tell two like pieces apart.
    if (!drop && (flags & ki2_word_mask) >= 2) text += english_square(from);
    text += drop ? "*" : (captured ? "x" : "-");
    text += english_square(target);
    // A plus sign marks a promotion, an equals sign one that was possible but declined.
    if (promotes(to))
        text += "+";
    else if (flags & ki2_no_promotion)
        text += "=";
    return pad_to_width(std::move(text), width);
}

std::string english_move_text_of_node(const kifu_node* node, int width) {
    if (!node) return std::string();
    return english_move_text(node->from, node->to, node->piece, node->captured, node->flags, width);
}

std::string english_move_text_at(int n, int width) {
    const kifu_node* node = kifu_node_at(n);
    if (!node || node == kifu_start_node()) return std::string();
    return english_move_text_of_node(node, width);
}

std::string_view csa_result_word(int code) {
    switch (code) {
        case 0:
            return "%TORYO";
        case 1:
            return "%CHUDAN";
        case 4:
            return "%ILLEGAL_MOVE";
        case 5:
            return "%JISHOGI";
        case 6:
            return "%TSUMI";
        case 7:
            return "%SENNICHITE";
        case 8:
            return "%FUZUMI";
        case 9:
            return "%TIME_UP";
        case 10:
            return "%KACHI";
        default:
            return "";
    }
}

// The sign shows the side, + for sente, and two-digit squares follow: a pawn from 77 to 76 gives
// +7776FU.
std::string csa_move_text(const kifu_node* node) {
    if (!node) return std::string();
    if (node->is_result()) return std::string(csa_result_word(node->to));
    char buf[16];
    int kind = kind_of(node->piece);
    // CSA names the piece as it stands after the move, while the node stores it as it was before.
    // A promoting pawn therefore goes from kind 1 to 9 and is written TO.
    if (promotes(node->to)) kind |= promoted_bit;
    // CSA writes the origin of a drop as 00, so the stored drop code must not reach the text.
    int from = is_drop_from(node->from) ? 0 : node->from;
    std::snprintf(buf, sizeof buf, "%c%02d%02d", (node->piece & 0x80) ? '+' : '-', from,
                  target_of(node->to));
    return std::string(buf) + std::string(csa_piece_code(kind));
}

}  // namespace quendo
