// The header, handicap, name, hand and diagram lines of the KIF and KI2 reader.
#include <array>

#include "platform/codec.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "record/kif_reader.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/players.h"
#include "record/record_state.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// Header values are stored with at most 100 bytes, leaving the field's last byte free.
constexpr std::size_t kHeaderValueBytes = 100;

// What happens when a field may already hold a value: replace it, keep it, or add the time behind
// the date.
enum class Store { overwrite, only_if_empty, append_time };

// Ties the text that begins a line to the header field it fills.
struct HeaderLabel {
    std::string_view label;
    int field;
    Store store;
    bool user_keys_too;  // the labels from 持ち時間 on are also compared with the user keys
};

// Searched from the top, and the first label that begins the line wins. Each label includes its
// colon, so "棋戦：" does not catch a "棋戦名：" line. Several labels may share a field; the
// only_if_empty ones then give way to a value read earlier. Empty labels are skipped by the
// search.
constexpr std::array<HeaderLabel, 35> kHeaderLabels = {{
    {"対局日：", hdr_start_time, Store::overwrite, false},
    {"開始日時：", hdr_start_time, Store::overwrite, false},
    {"# 対  局  日：", hdr_start_time, Store::overwrite, false},
    {"# 開始時刻  ：", hdr_start_time, Store::append_time, false},
    {"終了日時：", hdr_end_time, Store::overwrite, false},
    {"棋戦：", hdr_kisen, Store::overwrite, false},
    {"棋戦名：", hdr_kisen, Store::overwrite, false},
    {"戦型：", hdr_sengata, Store::overwrite, false},
    {"戦　型：", hdr_sengata, Store::overwrite, false},
    {"表題：", hdr_hyoudai, Store::overwrite, false},
    {"持ち時間：", hdr_time_limit, Store::overwrite, true},
    {"時間：", hdr_time_limit, Store::overwrite, true},
    {"場所：", hdr_place, Store::overwrite, true},
    {"於：", hdr_place, Store::overwrite, true},
    {"掲載：", hdr_keisai, Store::overwrite, true},
    {"作者：", hdr_author, Store::overwrite, true},
    {"作品番号：", hdr_work_number, Store::overwrite, true},
    {"発表：", hdr_published, Store::overwrite, true},
    {"発表日付：", hdr_published, Store::overwrite, true},
    {"発表年月：", hdr_published, Store::overwrite, true},
    {"発表誌：", hdr_magazine, Store::overwrite, true},
    {"原典：", hdr_magazine, Store::only_if_empty, true},
    {"出典：", hdr_source, Store::overwrite, true},
    {"作品名：", hdr_work_name, Store::overwrite, true},
    {"手数：", hdr_length, Store::overwrite, true},
    {"詰手数：", hdr_length, Store::overwrite, true},
    {"完全性：", hdr_completeness, Store::overwrite, true},
    {"分類：", hdr_category, Store::overwrite, true},
    {"作品分類：", hdr_category, Store::only_if_empty, true},
    {"受賞：", hdr_prize, Store::overwrite, true},
    {"備考：", hdr_remarks, Store::overwrite, true},
    {"記事：", hdr_remarks, Store::only_if_empty, true},
    {"", 0, Store::overwrite, false},
    {"", 0, Store::overwrite, false},
    {"", 0, Store::overwrite, false},
}};

// The limit counts CP932 bytes although the text is UTF-8: a kanji takes two, so 100 bytes hold 50
// of them.
std::string value_of(std::string_view rest, std::size_t limit) {
    return codec::cp932_truncate(rest, limit);
}

// Piece-set limits by unpromoted kind 1..7.
constexpr int kPieceSet[8] = {0, 18, 4, 4, 4, 4, 2, 2};

// Counts a kind over both hands together, as the two sides draw on one piece set. The mask drops
// the side from the slot's value.
int count_kind_in_hands(int kind) {
    int n = 0;
    for (int s = first_hand_slot; s < hand_end[0]; ++s)
        if (ply_board[0][s] != 0 && (ply_board[0][s] & 0x07) == kind) ++n;
    return n;
}

// Counts filled slots of both sides, passing over gaps below hand_end[0].
int used_hand_slots() {
    int n = 0;
    for (int s = first_hand_slot; s < hand_end[0]; ++s)
        if (ply_board[0][s] != 0) ++n;
    return n;
}

}  // namespace

// Answers 1 when the line was stored in at least one field, which ends its handling in the main
// loop, and 0 to let the other readers try it.
int kifu_read_header_line(std::string_view line) {
    std::string_view text = skip_blanks(line);
    bool stored = false;
    // Stays true when no built-in label matches, so a line known only to the user's own keys is
    // still found.
    bool try_user_keys = true;
    for (const auto& h : kHeaderLabels) {
        if (h.label.empty() || !starts_with(text, h.label)) continue;
        std::string_view rest = text.substr(h.label.size());
        std::string& field = kifu_header[static_cast<std::size_t>(h.field)];
        switch (h.store) {
            case Store::overwrite:
                field = value_of(rest, kHeaderValueBytes);
                break;
            case Store::only_if_empty:
                if (field.empty()) field = value_of(rest, kHeaderValueBytes);
                break;
            case Store::append_time: {
                // The time of day joins the date already read, when both fit the field.
                std::size_t width = codec::cp932_width(field);
                // Widths are measured in CP932 bytes. A date of 10 bytes, a blank and "10:00" make
                // 16 and are joined; a result above 100 bytes is dropped and the date stays as it
                // was.
                if (width < 100) {
                    std::string joined = field + " " + value_of(rest, 99);
                    if (codec::cp932_width(joined) < 101) field = joined;
                }
                break;
            }
        }
        stored = true;
        // For the later labels one line can fill two fields: "場所：東京" goes to the place field and
        // also to a user field whose key is 場所.
        try_user_keys = h.user_keys_too;
        break;
    }
    if (try_user_keys) {
        for (int i = 0; i < 5; ++i) {
            const std::string& label = user_key_labels[static_cast<std::size_t>(i)];
            // An empty key would leave only the colon to compare, and would claim lines that
            // merely begin with one.
            if (label.empty()) continue;
            std::string key = label + "：";
            if (starts_with(text, key)) {
                kifu_header[static_cast<std::size_t>(hdr_user1 + i)] =
                    value_of(text.substr(key.size()), kHeaderValueBytes);
                stored = true;
                break;
            }
        }
    }
    return stored ? 1 : 0;
}

namespace {
// Writes the side to both places that hold it, so the running turn and the saved start position
// cannot disagree.
void set_side_to_move(int side) {
    teban = side;
    start_position.side_to_move = static_cast<std::uint8_t>(side);
}
}  // namespace

// Handles the handicap, the side to move and board rotation. Only the handicap answers 1; the
// others act and still answer 0, so the main loop goes on with the line.
int kifu_read_handicap_turn(std::string_view line) {
    std::string_view text = skip_blanks(line);
    if (starts_with(text, "手合割：")) {
        // Once moves have begun the start position is fixed; a late line changes nothing.
        if (kif_reading.setup_done) return 1;
        teai = teai_of_name(skip_blanks(text.substr(std::string_view("手合割：").size())));
        // In a handicap game gote, who gives the odds, moves first. An even game leaves the side
        // alone, and a turn line read later can still change it.
        if (teai > teai_even) set_side_to_move(gote);
        return 1;
    }
    static constexpr std::array<std::string_view, 4> kGote = {"後手番", "上手番", "手番：後手",
                                                              "手番：上手"};
    static constexpr std::array<std::string_view, 4> kSente = {"先手番", "下手番", "手番：先手",
                                                               "手番：下手"};
    for (auto w : kGote)
        if (starts_with(text, w)) {
            // After the setup the turn belongs to the moves already read, so a late line must not
            // touch it.
            if (!kif_reading.setup_done) set_side_to_move(gote);
            return 0;
        }
    for (auto w : kSente)
        if (starts_with(text, w)) {
            if (!kif_reading.setup_done) set_side_to_move(sente);
            return 0;
        }
    if (starts_with(text, "盤面回転")) rotated_board = 1;
    return 0;
}

// Answers 1 for a name or hand line, 0 for another line and -1 when a hand holds too many pieces.
// Names are taken even after the setup, hands only before it.
int kifu_read_names_hands(std::string_view line) {
    std::string_view text = skip_blanks(line);
    struct Label {
        std::string_view label;
        int what;  // 0 sente's name, 1 gote's name, 2 sente's hand, 3 gote's hand
    };
    // The plain "持駒：" label, which names no side, is taken as sente's hand.
    static constexpr std::array<Label, 13> kLabels = {{{"先手：", 0},
                                                       {"下手：", 0},
                                                       {"後手：", 1},
                                                       {"上手：", 1},
                                                       {"先手の持駒：", 2},
                                                       {"下手の持駒：", 2},
                                                       {"先手持駒：", 2},
                                                       {"下手持駒：", 2},
                                                       {"持駒：", 2},
                                                       {"後手の持駒：", 3},
                                                       {"上手の持駒：", 3},
                                                       {"後手持駒：", 3},
                                                       {"上手持駒：", 3}}};
    for (const auto& l : kLabels) {
        if (!starts_with(text, l.label)) continue;
        std::string_view rest = text.substr(l.label.size());
        switch (l.what) {
            case 0:
                // Names are stored gote first, so sente's goes to index 1.
                player_names[1] = value_of(rest, player_name_max_bytes);
                break;
            case 1:
                player_names[0] = value_of(rest, player_name_max_bytes);
                break;
            case 2:
            case 3:
                if (kif_reading.setup_done) break;  // hands are part of the setup
                // Set even when the text says なし. An empty hand stated outright then stays empty,
                // where kifu_read_setup would otherwise fill it with the unplaced pieces.
                if (l.what == 3) kif_reading.gote_hand_given = true;
                if (kifu_read_hand(rest, l.what == 2 ? sente : gote) != 0) return -1;
                break;
        }
        return 1;
    }
    return 0;
}

// Reads piece names, each followed by an optional count, and adds them to what ply 0's hands
// already hold. Pieces placed before a failure stay there, so a caller has to treat -1 as the end
// of the reading.
int kifu_read_hand(std::string_view text, int side) {
    if (starts_with(skip_blanks(text), "なし")) return 0;
    while (!text.empty()) {
        if (text[0] == '\n' || text[0] == '\r') break;
        if (text[0] == ' ' || text[0] == ',' || text[0] == '\t') {
            text.remove_prefix(1);
            continue;
        }
        std::size_t name_length = 0;
        int kind = piece_kind_of_name(text, &name_length);
        if (kind == 0) {
            // Unknown text is passed over one whole UTF-8 character at a time, and by at least one
            // byte so that the loop always moves on.
            text.remove_prefix(std::max<std::size_t>(1, utf8_char_length(text)));
            continue;
        }
        // Kinds from 8 up cannot be held in hand, so such a name ends the hand text without an
        // error.
        if (kind >= 8) break;
        text.remove_prefix(name_length);
        int count = 0;
        std::size_t len = 0;
        int k = kanji_numeral(text, &len);
        if (k > 0) {
            text.remove_prefix(len);
            count = k;
            // Numbers from 11 to 19 are written as ten and a unit: 十八 reads 10, then 8, and gives
            // 18.
            if (k == 10) {
                int unit = kanji_numeral(text, &len);
                if (unit > 0 && unit < 10) {
                    count += unit;
                    text.remove_prefix(len);
                }
            }
        } else {
            int d = fullwidth_digit(text);
            if (d >= 0) {
                text.remove_prefix(3);
                count = d;
                int d2 = fullwidth_digit(text);
                // A second full-width digit is joined only after a 1, so １２ gives 12, while after
                // ２ the next digit is not part of the count.
                if (d == 1 && d2 >= 0) {
                    count = 10 + d2;
                    text.remove_prefix(3);
                }
            }
        }
        // A name without a count means one piece, and a written zero is read as one too.
        if (count <= 0) count = 1;
        // A hand holds at most the pieces of the set that are not kings, in at most 38 slots.
        if (count_kind_in_hands(kind) + count > kPieceSet[kind] ||
            used_hand_slots() + count > hand_slot_count)
            return -1;
        // Each piece takes the lowest empty slot, so gaps are filled before the range grows. The
        // limits above were tested for the whole count, so a piece name that exceeds them places
        // none of its pieces.
        for (int i = 0; i < count; ++i) {
            int slot = first_hand_slot;
            while (slot < hand_end[0] && ply_board[0][slot] != 0) ++slot;
            if (slot >= hand_slot_limit) return -1;
            ply_board[0][slot] = static_cast<std::uint8_t>(kind | side);
            // Slots from hand_end[0] on are not looked at by the counting functions, so the end
            // must move past a newly used slot.
            if (slot >= hand_end[0]) hand_end[0] = static_cast<std::uint8_t>(slot + 1);
        }
    }
    return 0;
}

// Answers 1 for a stored row, 0 for a line that is no row and -1 for a broken one. The rank comes
// from the caller's count, and whatever follows the ninth cell is not read.
int kifu_read_board_row(std::string_view line, int row) {
    // After nine rows the caller's counter stands at 10, and further lines beginning with '|' are
    // no longer taken as rows.
    if (row < 1 || row > 9) return 0;
    std::string_view text = skip_blanks(line);
    if (!text.empty() && text[0] == ':') text.remove_prefix(1);
    if (text.empty() || text[0] != '|') return 0;
    text.remove_prefix(1);
    // Cells are gathered here first and reach the board only once all nine have been read, so a
    // broken row changes no square.
    int squares[10] = {};
    // The diagram shows file 9 at the left, so the files are read downwards. Each cell is a sign
    // for the side and then a name: "v香" is gote's lance.
    for (int file = 9; file >= 1; --file) {
        if (text.empty()) return -1;
        char sign = text[0];
        int side;
        if (sign == ' ' || sign == '+' || sign == '^')
            side = sente;
        else if (sign == '-' || sign == 'V' || sign == 'v')
            side = gote;
        else
            return -1;
        text.remove_prefix(1);
        // The name takes two columns: one double-width character or two single-width ones.
        std::size_t len = utf8_char_length(text);
        if (len == 0) return -1;
        // Cells are cut by column width, not by bytes: a kanji fills the cell alone, while a
        // single-width character takes the next one with it.
        if (codec::cp932_width(text.substr(0, len)) < 2) len += utf8_char_length(text.substr(len));
        std::string_view cell = text.substr(0, len);
        text.remove_prefix(len);
        std::size_t name_length = 0;
        int kind = piece_kind_of_name(cell, &name_length);
        // A name must fill its whole cell to count as a piece. Anything else, such as a dot or
        // blanks, leaves the square empty.
        if (kind == 13 || name_length != cell.size()) kind = 0;
        squares[file] = kind ? (kind | side) : 0;
    }
    // Empty cells are written as 0 too, so a row replaces whatever its rank held before.
    for (int file = 9; file >= 1; --file)
        ply_board[0][make_square(file, row)] = static_cast<std::uint8_t>(squares[file]);
    return 1;
}

}  // namespace quendo
