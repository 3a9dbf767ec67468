/*
 * Draws the printed board diagram of the game position at ply 0: coordinates, pieces, grid lines
 * and both hands. print_board_diagram turns the reference line into the board's top edge and
 * passes it to the other steps, which take their remaining measures from print_layout. Each hand
 * goes through printed_hand_text and, when it needs two parts, split_hand_text before print_hands
 * places it. The selected font is state of the surface, so each step that prints text selects its
 * own first. With rotated_board set, files, ranks, pieces and hand columns change ends.
 */
#include "print/board_diagram.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/codec.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "print/print_layout.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/players.h"
#include "record/record_state.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// Glyphs and gaiji offsets by the low four bits of a piece code.
constexpr std::array<std::string_view, 16> kPieceGlyphs = {
    "　", "歩", "香", "桂", "銀", "金", "角", "飛", "玉", "と", "杏", "圭", "全", "金", "馬", "龍"};
// A promoted piece lies two above its plain form, as 3 and 1 for the pawn. Index 13 would be a
// promoted gold, which does not exist, and repeats gold's 17.
constexpr std::array<int, 16> kGaijiOffsets = {0,  1, 5, 9,  13, 17, 21, 25,
                                               31, 3, 7, 11, 15, 17, 23, 27};
constexpr std::array<std::string_view, 10> kFullwidthDigits = {"０", "１", "２", "３", "４",
                                                               "５", "６", "７", "８", "９"};
constexpr std::array<std::string_view, 10> kRankNumerals = {"",   "一", "二", "三", "四",
                                                            "五", "六", "七", "八", "九"};

constexpr int outer_line_width = 20;
constexpr int inner_line_width = 10;

std::string gaiji_character(int code) {
    const char bytes[2] = {static_cast<char>((code >> 8) & 0xFF), static_cast<char>(code & 0xFF)};
    return codec::from_cp932(std::string_view(bytes, 2));
}

// Width in half-width units: a full-width character counts 2, which the halvings and doublings
// below rely on.
int bytes_of(std::string_view text) {
    return static_cast<int>(codec::cp932_width(text));
}

// The square of the current move's target, 0 when no piece is emphasised.
int last_moved_square() {
    if (cur_move_no <= 0 || print_last_move_emphasis == 0) return 0;
    const int to = (kifu_current_move() >> 8) & 0xFF;
    if (to <= 10) return 0;
    return target_of(to);
}

platform::PrintFont hand_font(bool upside_down) {
    platform::PrintFont font = print_font_of(print_hand_font, upside_down);
    font.vertical = true;
    return font;
}

// One side's column: the heading with the hand text, or the heading and two parts.
struct HandColumn {
    std::string heading;
    std::string hand;
    bool split = false;
    // Split because the whole column is longer than the board beside it (not by the
    // two-column settings).
    bool overflow = false;
    // Length of hand in full-width characters, without the heading; 0 for an empty hand, even
    // though hand then holds a word.
    int characters = 0;
    HandColumns parts;
};

HandColumn hand_column(int side) {
    HandColumn c;
    const bool is_sente = side == sente;
    const std::string mark =
        gaiji_in_print ? gaiji_character(is_sente ? 0xF0A7 : 0xF0A5) : (is_sente ? "▲" : "△");
    const std::string& name = player_names[is_sente ? 1 : 0];
    c.heading = mark +
                cut_player_name(name, is_sente ? print_sente_name_chars : print_gote_name_chars) +
                "　";
    c.hand = printed_hand_text(side, &c.characters);
    // The settings can ask for a split only when both hands stand left of the board, so in
    // print_hands a split without overflow implies print_hands_left.
    c.split =
        print_hands_left && print_hand_two_columns && c.characters >= print_hand_two_column_chars;
    if (c.split) c.parts = split_hand_text(c.hand, c.characters);
    return c;
}

}  // namespace

bool is_kanji_numeral(std::string_view character) {
    static constexpr std::string_view kNumerals[] = {"一", "二", "三", "四", "五",
                                                     "六", "七", "八", "九", "十"};
    return std::find(std::begin(kNumerals), std::end(kNumerals), character) != std::end(kNumerals);
}

// Keeps the name up to its first space or until n full-width characters are filled. The width is
// tested after a character is added, so the result can be one unit over: with n = 2, widths 1, 2
// and 2 pass 1, 3 and 5, and all three characters stay.
std::string cut_player_name(std::string_view name, int n) {
    std::size_t at = 0;
    int passed = 0;
    while (at < name.size()) {
        const std::size_t len = std::max<std::size_t>(1, utf8_char_length(name.substr(at)));
        const std::string_view character = name.substr(at, len);
        if (character == "　" || character == " ") break;
        at += len;
        passed += bytes_of(character);
        if (passed >= 2 * n) break;
    }
    return std::string(name.substr(0, at));
}

// Counts the side's pieces in the hand slots of ply 0, then writes them from rook to pawn, with a
// numeral only from two up. A rook and three pawns become 飛歩三 and a count of 3.
std::string printed_hand_text(int side, int* characters) {
    int counts[8] = {};
    const std::uint8_t* board = ply_board[0];
    for (int s = first_hand_slot; s < hand_end[0] && s < hand_slot_limit; ++s) {
        const int code = board[s];
        if (code != 0 && owner_of(code) == side && kind_of(code) >= kind_pawn &&
            kind_of(code) <= kind_rook)
            ++counts[kind_of(code)];
    }
    std::string text;
    int n = 0;
    for (int kind :
         {kind_rook, kind_bishop, kind_gold, kind_silver, kind_knight, kind_lance, kind_pawn}) {
        const int count = counts[kind];
        if (count == 0) continue;
        text += kPieceGlyphs[static_cast<std::size_t>(kind)];
        ++n;
        if (count >= 2) {
            const std::string numeral = kanji_number(count);
            text += numeral;
            n += bytes_of(numeral) / 2;
        }
    }
    if (characters) *characters = n;
    if (n == 0) return print_empty_hand_word ? "ナシ" : "なし";
    return text;
}

// Cuts after half the characters, rounded up: 5 characters give 6 bytes, so 3 go into the first
// part. 飛歩三 would be cut before 三, so the cut moves back and gives 飛 and 歩三.
HandColumns split_hand_text(std::string_view text, int characters) {
    const int split_bytes = (characters + 1) / 2 * 2;
    std::size_t at = 0, previous = 0;
    int bytes = 0;
    while (at < text.size() && bytes < split_bytes) {
        const std::size_t len = std::max<std::size_t>(1, utf8_char_length(text.substr(at)));
        bytes += bytes_of(text.substr(at, len));
        previous = at;
        at += len;
    }
    // A count stays with its piece: when the second part would begin with a numeral, the
    // cut moves one character earlier.
    if (at < text.size() && at > 0) {
        const std::size_t len = std::max<std::size_t>(1, utf8_char_length(text.substr(at)));
        if (is_kanji_numeral(text.substr(at, len))) at = previous;
    }
    return {std::string(text.substr(0, at)), std::string(text.substr(at))};
}

void print_board_coordinates(platform::PrintSurface& surface, int top) {
    const int w = print_layout.full_width;
    const int sq_w = print_layout.square_width;
    const int sq_h = print_layout.square_height;
    const int b = print_layout.board_left;
    select_page_font(surface, print_font_of(print_coord_font));
    const platform::PrintTextMetrics m = surface.text_metrics();
    const int th = m.height;
    const int cw = 2 * m.average_width;
    for (int k = 0; k <= 8; ++k) {
        // k runs from the page's left, where file 9 stands normally and file 1 on a rotated board.
        const int column = rotated_board ? k + 1 : 9 - k;
        const int d = top - th - 20;
        if (print_coord_halfwidth)
            surface.draw_text(b + k * sq_w + w / 4 + 20, d, std::to_string(column));
        else
            surface.draw_text(b + k * sq_w + sq_w / 2 - cw / 4 - 20, d,
                              std::string(kFullwidthDigits[static_cast<std::size_t>(column)]));
    }
    for (int r = 1; r <= 9; ++r) {
        const int rank = rotated_board ? 10 - r : r;
        surface.draw_text(b + 9 * w + 480, top + (r - 1) * sq_h + sq_h / 2 - th / 2,
                          std::string(kRankNumerals[static_cast<std::size_t>(rank)]));
    }
}

void print_board_piece(platform::PrintSurface& surface, int top, int square) {
    const int piece = ply_board[0][square];
    if (piece == empty_code || piece == wall_code) return;
    // Emphasis 1 changes the face, 2 inverts the text and 3 makes it heavy; 0 prints the piece
    // like the others.
    const int emphasised = square == last_moved_square() ? print_last_move_emphasis : 0;
    int c = file_of(square), r = rank_of(square);
    bool upside_down = !is_sente_piece(piece);
    // Half a turn sends file and rank to 10 minus themselves, so file 7 rank 6 goes to file 3 rank
    // 4, and it turns the glyph as well.
    if (rotated_board) {
        c = 10 - c;
        r = 10 - r;
        upside_down = !upside_down;
    }
    platform::PrintFont font;
    font.face = emphasised == 1 ? print_last_move_font.face : print_font.face;
    font.height = print_font.height;
    font.weight = emphasised == 3 ? 900 : 400;
    font.upside_down = upside_down;
    select_page_font(surface, font);
    if (emphasised == 2) surface.set_inverted_text(true);

    const int index = piece & 0x0F;
    const std::string glyph =
        print_gaiji_pieces
            ? gaiji_character(gaiji_first_code + kGaijiOffsets[static_cast<std::size_t>(index)] - 1)
            : std::string(kPieceGlyphs[static_cast<std::size_t>(index)]);
    const int b = print_layout.board_left;
    const int sq_w = print_layout.square_width;
    const int sq_h = print_layout.square_height;
    // Turned text is anchored at the opposite corner. For c = 9 and r = 1 an upright glyph starts
    // at b + 20, top + 30, near the square's upper left, and a turned one at b + sq_w - 20, top +
    // sq_h - 20, near its lower right.
    if (upside_down)
        surface.draw_text(b + (10 - c) * sq_w - 20, top + r * sq_h - 20, glyph);
    else
        surface.draw_text(b + (9 - c) * sq_w + 20, top + (r - 1) * sq_h + 30, glyph);
    if (emphasised == 2) surface.set_inverted_text(false);
}

// Measures both columns and splits those that are too long before placing either, because in the
// left setting a split column can move the other one. The bottom column is placed by its upper end
// and reads down; the top one is turned round, so its y values name the lower end from which it
// reads up.
void print_hands(platform::PrintSurface& surface, int top) {
    const int w = print_layout.full_width;
    const int h = print_layout.char_height;
    const int b = print_layout.board_left;
    platform::PrintFont metrics_font = print_font_of(print_hand_font);
    // On Windows a leading '@' selects the rotated glyphs of a face for vertical writing; the
    // metrics are taken from the plain face.
    if (!metrics_font.face.empty() && metrics_font.face[0] == '@') metrics_font.face.erase(0, 1);
    select_page_font(surface, metrics_font);
    const platform::PrintTextMetrics m = surface.text_metrics();
    const int th = m.height;
    const int cw = m.average_width;
    // A full-width character takes th along the column and a half-width one half of that: 10 bytes
    // are 5 * th.
    auto length = [th](std::string_view text) { return bytes_of(text) * th / 2; };

    const int sq = h + 50;
    // The offsets are percentages of a square, 50 moving a column by half of one. They belong to
    // the lower and upper column on the page, whichever side stands there.
    const int adj_b = sq * print_sente_hand_offset / 100;
    const int adj_t = sq * print_gote_hand_offset / 100;
    // Just under half the board's height: with h = 300, sq is 350 and half is 175 + 1200 + 198 =
    // 1573, against 1575 for 4.5 squares. In the left setting it divides the space between the two
    // columns.
    const int half = sq / 2 + 4 * h + 198;
    const int end_b = top + 9 * sq - adj_b;
    const int x_setting = print_hand_left_x;
    const bool left = print_hands_left != 0;
    const bool reversed = rotated_board != 0;

    HandColumn bottom = hand_column(reversed ? gote : sente);
    HandColumn upper = hand_column(reversed ? sente : gote);
    // A column longer than the board beside it would run past the board's edge into the
    // page's other lines (the record's name above the board, the text below it), as a
    // mate problem's full hand does: it is split into the heading and two parts instead.
    const auto split_if_too_long = [&](HandColumn& c, int room) {
        if (c.split || c.characters < 2 || length(c.heading + c.hand) <= room) return;
        c.parts = split_hand_text(c.hand, c.characters);
        c.split = c.overflow = true;
    };
    split_if_too_long(bottom, end_b - top);
    split_if_too_long(upper, 9 * sq - adj_t);
    // The columns of a split that the settings did not ask for stand a full character apart.
    const int column_step = 2 * cw;

    // The bottom player's column, upright and reading downwards from its top-right corner.
    select_page_font(surface, hand_font(false));
    int x_b = left       ? b - 10 * x_setting
              : reversed ? b + 10 * w + 503
                         : b + 10 * (w + x_setting + 50);
    // Both columns stand left of the board only with the left setting; only then does one
    // column make room for the other's extra ones.
    if (upper.split && !reversed && left) x_b -= cw;
    if (bottom.overflow) {
        // The heading and the parts end at the board's lower edge, read from the right
        // column to the left; right of the board the extra columns go further right, away
        // from the rank numerals.
        const int lh = length(bottom.heading);
        const int l2 = std::max(length(bottom.parts.first), length(bottom.parts.second));
        // When heading and parts fit one below the other, the parts start where the heading ends.
        // Otherwise they run side by side and both end at end_b. With a room of 3000, lengths of
        // 1200 and 900 start 2100 and 900 above end_b, while 2000 and 1500 start 2000 and 1500
        // above it.
        const int heading_start = lh + l2 <= end_b - top ? end_b - lh - l2 : end_b - lh;
        const int parts_start = std::max(top, end_b - l2);
        const int rightmost = left ? x_b : x_b + 2 * column_step;
        surface.draw_text(rightmost, heading_start, bottom.heading);
        surface.draw_text(rightmost - column_step, parts_start, bottom.parts.first);
        surface.draw_text(rightmost - 2 * column_step, parts_start, bottom.parts.second);
    } else if (!bottom.split) {
        const std::string text = bottom.heading + bottom.hand;
        const int len = length(text);
        int start;
        if (left) {
            // In the left setting the upper half is the other column's, so this one starts no
            // higher than just below the middle.
            const int highest = top + half + 4 + (reversed ? adj_b : 0);
            start = len > half ? highest : std::max(end_b - len, highest);
        } else {
            start = std::max(end_b - len, top);
        }
        surface.draw_text(x_b, start, text);
    } else {
        const int lh = length(bottom.heading);
        const int l2 = std::max(length(bottom.parts.first), length(bottom.parts.second));
        int heading_start, parts_start;
        // Only the left setting leads here. The heading stands between the two parts in width and
        // before them in height; if the whole exceeds half, it starts below the middle and the
        // parts follow at the heading's end.
        if (lh + l2 <= half) {
            heading_start = end_b - lh - l2;
            parts_start = end_b - l2;
        } else {
            heading_start = top + half + 4 + adj_b;
            parts_start = heading_start + lh;
        }
        surface.draw_text(x_b - cw, heading_start, bottom.heading);
        surface.draw_text(x_b, parts_start, bottom.parts.first);
        surface.draw_text(x_b - 2 * cw, parts_start, bottom.parts.second);
    }

    // The top player's column, turned round: reading upwards from its lower end.
    select_page_font(surface, hand_font(true));
    int x_t = b - 10 * x_setting - 2 * cw;
    if (bottom.split && left) x_t -= cw;
    if (upper.overflow) {
        // The heading and the parts begin at the board's upper edge and stay beside it; the
        // turned columns are read from the page's left to its right.
        const int room = 9 * sq - adj_t;
        const int lh = length(upper.heading);
        const int l2 = std::max(length(upper.parts.first), length(upper.parts.second));
        // The mirror image of the bottom case: the text climbs from its lower end, so the heading
        // gets the larger y and, when both fit, the parts start at the height where it ends.
        const int heading_lower = lh + l2 <= room ? top + adj_t + lh + l2 : top + adj_t + lh;
        const int parts_lower = std::min(top + adj_t + l2, end_b);
        surface.draw_text(x_t - 2 * column_step, heading_lower, upper.heading);
        surface.draw_text(x_t - column_step, parts_lower, upper.parts.first);
        surface.draw_text(x_t, parts_lower, upper.parts.second);
    } else if (!upper.split) {
        const std::string text = upper.heading + upper.hand;
        const int len = length(text);
        int lower;
        // In the left setting a column that fits ends at the upper edge plus its offset; a longer
        // one starts at the middle, to stay out of the bottom column's half.
        if (left)
            lower = len <= half ? top + adj_t + len : top + half;
        else
            lower = std::min(top + adj_t + len, end_b);
        surface.draw_text(x_t, lower, text);
    } else {
        const int lh = length(upper.heading);
        const int l2 = std::max(length(upper.parts.first), length(upper.parts.second));
        int heading_lower, parts_lower;
        if (lh + l2 <= half) {
            heading_lower = top + adj_t + lh + l2;
            parts_lower = top + adj_t + l2;
        } else {
            heading_lower = top + half + adj_t;
            // The heading climbs lh from its start, and the parts go on from there.
            parts_lower = top + half + adj_t - lh;
        }
        surface.draw_text(x_t - cw, heading_lower, upper.heading);
        surface.draw_text(x_t - 2 * cw, parts_lower, upper.parts.first);
        surface.draw_text(x_t, parts_lower, upper.parts.second);
    }
}

void print_board_diagram(platform::PrintSurface& surface, int reference_line) {
    // The whole diagram is placed from top; a reference line of 2000 and a char_height of 300 give
    // 1652.
    const int top = static_cast<std::int16_t>(reference_line - print_layout.char_height - 48);
    print_board_coordinates(surface, top);
    for (int c = 1; c <= 9; ++c)
        for (int r = 1; r <= 9; ++r) print_board_piece(surface, top, make_square(c, r));
    const int b = print_layout.board_left;
    const int sq_w = print_layout.square_width;
    const int sq_h = print_layout.square_height;
    for (int i = 0; i <= 9; ++i) {
        const int width = (i == 0 || i == 9) ? outer_line_width : inner_line_width;
        surface.draw_line(b, top + i * sq_h, b + 9 * sq_w, top + i * sq_h, width);
        surface.draw_line(b + i * sq_w, top, b + i * sq_w, top + 9 * sq_h, width);
    }
    print_hands(surface, top);
}

}  // namespace quendo
