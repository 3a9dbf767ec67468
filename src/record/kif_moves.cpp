// The move lines of the KIF and KI2 reader: the KIF line with its number and time, the KI2
// line of several marked moves, the move text itself, and resolving a move to an origin.
#include <cstdio>

#include "platform/codec.h"
#include "platform/platform.h"
#include "position/board_tables.h"
#include "position/game_position.h"
#include "position/position_stack.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "record/kif_reader.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/notation.h"
#include "record/rules_bridge.h"
#include "settings/settings.h"

namespace quendo {

namespace {

std::string format(const char* fmt, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

void set_read_error(int n, std::string_view text) {
    std::string cut = codec::cp932_truncate(text, 250);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d手目:\"", n);
    kifu_read_error = buf + cut + "\"";
}

struct MoveWarnings {
    int depth = 0;  // nested readings (a paste reads through the text reader)
    int count = 0;
    std::string first;
};
MoveWarnings move_warnings;

void say_move_warning(const std::string& message) {
    platform::show_message(platform::MessageKind::warning, platform::Buttons::ok, message);
}

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads exactly two single-byte digits.
int two_digits(std::string_view text) {
    if (text.size() < 2 || !is_ascii_digit(text[0]) || !is_ascii_digit(text[1])) return -1;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

std::string_view trim_right(std::string_view text) {
    for (;;) {
        if (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
            text.remove_suffix(1);
        else if (text.size() >= 3 && text.substr(text.size() - 3) == "　")
            text.remove_suffix(3);
        else
            return text;
    }
}

// The rank-component of a step: the difference of ranks that one step makes.
int rank_delta(int step) {
    return ((step + 2) % 10 + 10) % 10 - 2;
}

// Whether a piece (with its side) moves in the direction of the step (target minus origin)
// and whether it slides that way.
bool moves_along(int piece, int step, bool& slides) {
    int kind = kind_of(piece);
    int sign = is_sente_piece(piece) ? -1 : 1;
    for (int i = 0; i < piece_step_count[kind]; ++i) {
        if (sign * piece_steps[kind][i] == step) {
            slides = piece_slides[kind][i] != 0;
            return true;
        }
    }
    return false;
}

}  // namespace

void kifu_warn_about_move(const std::string& message) {
    if (move_warnings.depth == 0) return say_move_warning(message);
    if (move_warnings.count++ == 0) move_warnings.first = message;
}

kifu_move_warning_scope::kifu_move_warning_scope() {
    if (move_warnings.depth++ == 0) {
        move_warnings.count = 0;
        move_warnings.first.clear();
    }
}

kifu_move_warning_scope::~kifu_move_warning_scope() {
    if (--move_warnings.depth > 0 || move_warnings.count == 0) return;
    if (move_warnings.count == 1) {
        say_move_warning(move_warnings.first);
    } else {
        say_move_warning(
            format("警告のある指し手が%d手あります。最初の警告：\n", move_warnings.count) +
            move_warnings.first);
    }
    move_warnings.count = 0;
    move_warnings.first.clear();
}

bool is_side_mark(std::string_view text, std::size_t* length) {
    static const std::string marks[] = {
        "▲", "△", "▽", side_mark(3, true), side_mark(3, false), side_mark(4, false)};
    for (const auto& m : marks) {
        if (!m.empty() && starts_with(text, m)) {
            if (length) *length = m.size();
            return true;
        }
    }
    return false;
}

int kifu_parse_result(std::string_view text) {
    struct Word {
        std::string_view word;
        int code;
    };
    static constexpr Word kStarts[] = {
        {"投了", 0}, {"投　了", 0}, {"中断", 1},     {"封じ手", 1},   {"持将棋", 5},   {"詰", 6},
        {"不詰", 8}, {"千日手", 7}, {"切れ負け", 9}, {"反則勝ち", 4}, {"入玉勝ち", 10}};
    for (const auto& w : kStarts)
        if (starts_with(text, w.word)) return w.code;
    if (starts_with(text, "引き分け")) {
        kifu_add_comment(cur_move_no, "引き分け");
        return 1;
    }
    if (!starts_with(text, "まで")) return -1;
    std::string_view after = text.substr(std::string_view("まで").size());
    // 入玉勝ち is looked for before 勝ち, which it contains.
    static constexpr Word kInside[] = {{"反則勝ち", 4}, {"時間切れ", 9}, {"入玉勝ち", 10},
                                       {"勝ち", 0},     {"中断", 1},     {"持将棋", 5},
                                       {"不詰", 8},     {"詰", 6},       {"千日手", 7},
                                       {"必至", 1},     {"切れ負け", 9}};
    for (const auto& w : kInside)
        if (after.find(w.word) != std::string_view::npos) return w.code;
    if (after.find("駒余り") != std::string_view::npos) {
        kifu_add_comment(cur_move_no, "駒余り");
        return 6;
    }
    return -1;
}

int kifu_find_origin(int target, int piece, std::string_view& rest) {
    int row = 0;
    for (int b = relative_word_count - 1; b >= 2; --b) {
        if (starts_with(rest, relative_words[static_cast<std::size_t>(b)])) {
            row = b;
            rest.remove_prefix(relative_words[static_cast<std::size_t>(b)].size());
            break;
        }
    }
    bool promotion_word =
        starts_with(rest, "成") || starts_with(rest, "不") || starts_with(rest, "生");
    int sign = is_sente_piece(piece) ? 1 : -1;
    const std::uint8_t* board = ply_board[0];
    for (int step : ki2_word_rows[static_cast<std::size_t>(row)]) {
        int s = sign * step;
        bool slides = false;
        if (!moves_along(piece, s, slides)) continue;
        int at = target;
        for (;;) {
            int origin = at - s;
            if (!is_board_square(origin) || rank_delta(s) != rank_of(at) - rank_of(origin)) break;
            int code = board[origin];
            if (code == piece) {
                if (promotion_word && record_promotion_status(origin, target, piece) == 0) break;
                return origin;
            }
            if (code != 0 || !slides) break;
            at = origin;
        }
    }
    return 0;
}

int kifu_apply_parsed_move(int n, int from, int to, int kind, int seconds, std::string_view rest) {
    const int side = kifu_side_of_move(n);
    if ((to & 0xFF) <= 10) {
        // A result move: stored at the current node, the position does not change.
        int r = kifu_add_move(0, from, to, seconds);
        return r == -2 ? -2 : (r != 0 ? -1 : 0);
    }
    const int target = target_of(to);
    if (!is_board_square(target) || kind <= 0 || kind > 15) return -1;
    int piece = kind | side;
    const std::uint8_t* board = ply_board[0];

    if (from >= 1 && from <= 10) {
        // KI2: no origin given; the relative word and the rules find it.
        std::string_view after = rest;
        from = kifu_find_origin(target, piece, after);
        if (starts_with(after, "成")) {
            to |= 0x80;
        } else if (from != 0 && rule_check && trim_right(rest).empty() &&
                   record_promotion_status(from, target, piece) == 1) {
            kifu_warn_about_move(format("警告：%d手目 成・不成指定なし\n", cur_move_no + 1));
            if (kind == kind_pawn || kind == kind_bishop || kind == kind_rook) to |= 0x80;
        }
    }
    int engine_from = from;
    if (from == 0) {
        if (promotes(to)) return -1;
        if (kind > kind_rook) return -1;
        engine_from = 0;
        for (int s = first_hand_slot; s < hand_end[0]; ++s)
            if (board[s] == piece) {
                engine_from = s;
                break;
            }
        if (engine_from == 0) return -1;
        if (board[target] != 0) return -1;
    } else {
        // The origin must hold the mover's piece of the named kind (a promoted kind may be
        // named with 成 for the piece that becomes it), and the target no piece of the mover.
        if (!is_board_square(from)) return -1;
        int code = board[from];
        if (!is_piece(code) || owner_of(code) != side) return -1;
        if (kind_of(code) != kind) {
            if (!promotes(to) || (kind_of(code) | promoted_bit) != kind) return -1;
        }
        piece = code;
        if (is_piece(board[target]) && owner_of(board[target]) == side) return -1;
        // Only an unpromoted pawn .. rook can promote; marking a gold, a king or a promoted
        // piece would make a piece code that does not exist.
        if (promotes(to) && !can_promote_kind(kind_of(code))) return -1;
        // No record goes on after a king was taken.
        if (is_king(board[target])) return -1;
    }
    int warning = rule_check ? record_check_move(engine_from, to, side) : 0;
    int r = kifu_add_move(0, engine_from, to, seconds);
    if (r != 0) return -2;
    advance_game_position(engine_from, to);
    return warning > 0 ? warning : 0;
}

int kifu_parse_move_text(int n, std::string_view text, int seconds) {
    const std::string_view whole = text;
    text = trim_right(skip_fullwidth_spaces(text));
    if (text.empty()) return 0;
    int code = kifu_parse_result(text);
    if (code >= 0) {
        int r = kifu_apply_parsed_move(n, 1, code, 0, seconds, "");
        if (r == -2) return -2;
        if (r < 0) {
            set_read_error(n, whole);
            return -1;
        }
        return 2;
    }
    if (starts_with(text, "先") || starts_with(text, "後")) return 0;

    auto fail = [&]() {
        set_read_error(n, whole);
        return -1;
    };
    int target = 0;
    std::string_view p = text;
    if (starts_with(p, "同")) {
        // 同 names the target of the previous board move; without one it means nothing.
        const kifu_node* previous = n > 1 ? kifu_node_at(n - 1) : nullptr;
        if (!previous || previous == kifu_start_node() || previous->is_result()) return fail();
        target = target_of(previous->to);
        p.remove_prefix(std::string_view("同").size());
        p = skip_blanks(p);
    } else if (!p.empty() && p[0] >= '1' && p[0] <= '9') {
        int file = p[0] - '0';
        p.remove_prefix(1);
        int rank = 0;
        std::size_t len = 0;
        if (!p.empty() && p[0] >= '1' && p[0] <= '9') {
            rank = p[0] - '0';
            p.remove_prefix(1);
        } else if ((rank = kanji_numeral(p, &len)) >= 1 && rank <= 9) {
            p.remove_prefix(len);
        } else {
            return fail();
        }
        target = make_square(file, rank);
    } else {
        int file = fullwidth_digit(p);
        if (file < 1) return fail();
        p.remove_prefix(3);
        std::size_t len = 0;
        int rank = kanji_numeral(p, &len);
        if (rank == 0) {
            rank = fullwidth_digit(p);
            len = 3;
        }
        // 十 is no rank: a board has nine.
        if (rank < 1 || rank > 9) return fail();
        p.remove_prefix(len);
        target = make_square(file, rank);
        if (starts_with(p, "同")) p.remove_prefix(std::string_view("同").size());
    }
    std::size_t name_length = 0;
    int kind = piece_kind_of_name(p, &name_length);
    if (kind == 0) return fail();
    p.remove_prefix(name_length);

    int from = 1;  // no origin read yet
    int to = target;
    std::string_view rest = p;
    if (starts_with(p, "打") || starts_with(p, "合")) {
        from = 0;
        rest = p.substr(3);
    } else {
        // A KIF move names its origin in parentheses after the words (「２三銀不成(34)」); an
        // origin given that way is always the one used.
        std::size_t open = p.find('(');
        int origin = -1;
        std::string_view words = p;
        if (open != std::string_view::npos) {
            origin = two_digits(p.substr(open + 1));
            if (origin < 0 || p.size() < open + 4 || p[open + 3] != ')') return fail();
            words = p.substr(0, open);
        } else {
            origin = two_digits(p);
            if (origin >= 0) words = std::string_view();
        }
        if (origin >= 0) {
            if (!is_board_square(origin)) return fail();
            from = origin;
            if (starts_with(words, "成")) to |= 0x80;
            rest = std::string_view();
        } else {
            rest = p;
        }
    }
    int r = kifu_apply_parsed_move(n, from, to, kind, seconds, rest);
    if (r == -2) return -2;
    if (r < 0) return fail();
    if (r > 0) {
        std::string message = "警告：ルールエラー：";
        message += format(" %d手目 ", cur_move_no);
        message += std::string(whole);
        kifu_warn_about_move(message);
    }
    return target;
}

int kifu_read_kif_line(std::string_view line) {
    std::string_view text = skip_fullwidth_spaces(line);
    if (trim_right(text) == "詰み") {
        int r = kifu_apply_parsed_move(cur_move_no + 1, 1, kifu_mated, 0, 0, "");
        return r == -2 ? -2 : (r < 0 ? -1 : 2);
    }
    text = skip_blanks(text);
    // The move number, at any width.
    std::size_t i = 0;
    long number = 0;
    while (i < text.size() && is_ascii_digit(text[i])) {
        if (number < 100000000) number = number * 10 + (text[i] - '0');
        ++i;
    }
    if (i == 0) return 0;
    std::string_view rest = skip_blanks(text.substr(i));
    if (rest.empty() || i == text.size() ||
        (text[i] != ' ' && text[i] != '\t' && !starts_with(text.substr(i), "　")))
        return 0;
    // The time field: the last "(" whose contents read minutes:seconds.
    int seconds = -1;
    std::string_view move = rest;
    for (std::size_t open = rest.rfind('('); open != std::string_view::npos;
         open = open == 0 ? std::string_view::npos : rest.rfind('(', open - 1)) {
        int minutes = 0, secs = 0;
        std::string inside(rest.substr(open + 1, 24));
        if (std::sscanf(inside.c_str(), " %d:%d", &minutes, &secs) == 2 && minutes >= 0 &&
            secs >= 0) {
            long total = static_cast<long>(minutes) * 60 + secs;
            seconds = total > 0xFFFF ? 0xFFFF : static_cast<int>(total);
            move = trim_right(rest.substr(0, open));
            break;
        }
    }
    if (seconds < 0) return -1;  // no time field: the KI2 reader may know the line
    // One number too many is a known slip of some writers and is read as the next move.
    if (number != cur_move_no + 1 && number != cur_move_no + 2) {
        set_read_error(static_cast<int>(number), trim_right(text));
        kifu_read_error += format("\n手数が続いていません（%d手目のはずです）。", cur_move_no + 1);
        return -3;
    }
    int r = kifu_parse_move_text(cur_move_no + 1, move, seconds);
    if (r > 10) return 1;
    if (r >= 1) return 2;
    return r;
}

namespace {
// Where the next side mark begins, or the text's end.
std::size_t next_side_mark(std::string_view text) {
    for (std::size_t i = 0; i < text.size();
         i += std::max<std::size_t>(1, utf8_char_length(text.substr(i))))
        if (is_side_mark(text.substr(i))) return i;
    return text.size();
}
}  // namespace

int kifu_read_ki2_line(std::string_view line) {
    std::string_view text = line;
    bool any = false;
    for (int guard = 0; guard < 10000; ++guard) {
        int n = cur_move_no + 1;
        for (;;) {
            std::string_view t = skip_blanks(text);
            if (!t.empty() && t[0] == '|') t.remove_prefix(1);
            if (t.size() == text.size()) break;
            text = t;
        }
        if (text.empty()) return any ? 1 : 0;
        std::string_view move;
        std::size_t mark = 0;
        if (is_side_mark(text, &mark)) {
            text.remove_prefix(mark);
            std::size_t end = next_side_mark(text);
            move = text.substr(0, end);
            text.remove_prefix(end);
        } else if (n > 1 && text.find("まで") != std::string_view::npos) {
            move = text.substr(text.find("まで"));
            text = std::string_view();
        } else {
            // "number move": the number must be the next move's (or the one after).
            std::size_t sp = text.find_first_of(" \t");
            if (sp == std::string_view::npos) return any ? 1 : 0;
            std::string_view number = text.substr(0, sp);
            std::string_view second = skip_blanks(text.substr(sp));
            if (second.empty()) return any ? 1 : 0;
            long value = 0;
            for (char c : number) {
                if (!is_ascii_digit(c) || value > 100000000) return any ? 1 : 0;
                value = value * 10 + (c - '0');
            }
            if (number.empty() || (value != n && value != n + 1)) return any ? 1 : 0;
            if (is_side_mark(second, &mark)) second.remove_prefix(mark);
            std::size_t end = second.find_first_of(" \t");
            std::size_t mark_at = next_side_mark(second);
            end = std::min(end == std::string_view::npos ? second.size() : end, mark_at);
            move = second.substr(0, end);
            text = second.substr(end);
        }
        int r = kifu_parse_move_text(n, move, 0);
        if (r == -2) return -2;
        if (r < 0) return -1;
        if (r == 0) return any ? 1 : 0;
        if (r <= 10) return 2;
        any = true;
    }
    return any ? 1 : 0;
}

}  // namespace quendo
