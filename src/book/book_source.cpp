/*
 * Builds a book from text by replaying each opening line from the start position and registering
 * its moves, marks, comments, classes and evaluations on the way. Each text line gets its own
 * line_builder, which moves ply 0 and its current node forward together. The maps of line numbers
 * are shared by the whole build, so a later line may repeat what an earlier one set but not
 * contradict it. A fault ends its own line and adds one error, and the build goes on with the next
 * line. The book must already be held, with its comment table.
 */
#include "book/book_source.h"

#include <array>
#include <map>
#include <utility>

#include "book/book_comments.h"
#include "book/book_editor.h"
#include "book/book_graph.h"
#include "book/book_store.h"
#include "book/book_vet.h"
#include "position/game_position.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "record/kifu_words.h"

namespace quendo {

namespace {

// The names of the opening classes as the class list of the position dialog gives them.
constexpr std::array<const char*, 33> class_names = {"",
                                                     "相掛かり",
                                                     "相矢倉",
                                                     "角換り",
                                                     "対振飛車",
                                                     "横歩取り",
                                                     "ひねり飛車",
                                                     "振飛車",
                                                     "矢倉模様",
                                                     "[左美濃] 対振飛車",
                                                     "振飛車対 [左美濃]",
                                                     "居飛車対不明",
                                                     "不明対居飛車",
                                                     "左銀冠対振飛車",
                                                     "振飛車対左銀冠",
                                                     "相振飛車",
                                                     "[急戦] 対振飛車",
                                                     "振飛車対 [急戦]",
                                                     "未定",
                                                     "[穴熊] 対振飛車",
                                                     "振飛車対 [穴熊]",
                                                     "[持久戦] 対振飛車",
                                                     "振飛車対 [持久戦]",
                                                     "対振飛車穴熊",
                                                     "振飛車穴熊",
                                                     "対四間飛車",
                                                     "対三間飛車",
                                                     "対中飛車",
                                                     "対向飛車",
                                                     "四間飛車",
                                                     "三間飛車",
                                                     "中飛車",
                                                     "向飛車"};

// The index of a name is its book_mark code, so the order must follow that enum.
constexpr std::array<const char*, book_mark_count> mark_names = {"好手", "悪手", "疑問", "不採"};

// Sets width, the number of bytes to step over, just when it returns true. The carriage return
// counts as a space, so lines ending in CR LF need no other care.
bool is_space(std::string_view text, std::size_t i, std::size_t& width) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
        width = 1;
        return true;
    }
    // The full-width space takes three bytes in UTF-8. Near the end of the text substr gives fewer
    // bytes and the comparison fails.
    if (text.substr(i, 3) == "\u3000") {
        width = 3;
        return true;
    }
    return false;
}

// One line of the source, registered move by move.
class line_builder {
  public:
    line_builder(int number, std::vector<std::string>& errors,
                 std::map<std::pair<int, int>, int>& mark_lines, std::map<int, int>& class_lines,
                 std::map<int, int>& eval_lines, bool vet, bool engine)
        : number_(number),
          errors_(errors),
          mark_lines_(mark_lines),
          class_lines_(class_lines),
          eval_lines_(eval_lines),
          vet_(vet),
          engine_(engine) {}

    void run(std::string_view text) {
        // Each line starts afresh: position, hands, hash and node must all stand at the start
        // before the first item, because the moves are checked against ply 0 and registered from
        // node_.
        setup_new_game(teai);
        cur_ply = 0;
        refresh_cur_pointers();
        count_hands();
        compute_hash();
        node_ = book_root();
        std::size_t i = 0;
        while (i < text.size() && node_) {
            std::size_t width = 0;
            if (is_space(text, i, width)) {
                i += width;
                continue;
            }
            const char open = text[i];
            const char close = open == '['   ? ']'
                               : open == '{' ? '}'
                               : open == '<' ? '>'
                               : open == '(' ? ')'
                                             : 0;
            if (close) {
                // The item runs to the first matching close sign, spaces included. Other brackets
                // inside are plain text, so <[左美濃] 対振飛車> is read as one class name.
                const std::size_t end = text.find(close, i + 1);
                if (end == std::string_view::npos) {
                    fail(std::string("「") + open + "」が閉じていません。");
                    return;
                }
                const std::string_view inside = text.substr(i + 1, end - i - 1);
                if (!annotate(open, inside)) return;
                i = end + 1;
                continue;
            }
            // A move ends just at a space. A bracket written straight after it, as in
            // +7776FU[name], becomes part of the move and makes it unreadable.
            std::size_t end = i;
            while (end < text.size() && !is_space(text, end, width)) ++end;
            if (!move(text.substr(i, end - i))) return;
            i = end;
        }
        // A line that merely repeats earlier ones is a fault too. After any other fault node_ is
        // null, so this adds no second error.
        if (node_ && !added_) fail("先の行と同じで、新しく登録するものがありません。");
    }

  private:
    void fail(const std::string& message) {
        errors_.push_back(std::to_string(number_) + "行目: " + message);
        // Clearing the node ends the loop in run. What the line registered before the fault stays
        // in the book.
        node_ = nullptr;
    }
    std::string move_name(std::string_view item) const {
        return std::to_string(moves_) + "手目「" + std::string(item) + "」";
    }

    bool move(std::string_view item) {
        ++moves_;
        // In -8384FU/疑問 the part before the slash has 7 bytes and the name after it gives mark 2.
        // Without a slash both sizes are equal and the mark stays 好手; a slash with nothing after
        // it is a fault.
        std::string_view csa = item.substr(0, item.find('/'));
        int mark = book_good;
        if (csa.size() != item.size()) {
            const std::string_view name = item.substr(csa.size() + 1);
            mark = -1;
            for (int m = 0; m < book_mark_count; ++m)
                if (name == mark_names[static_cast<std::size_t>(m)]) mark = m;
            if (mark < 0) {
                fail(move_name(item) + "の印が読めません。");
                return false;
            }
        }
        const auto digit = [&](std::size_t k) { return csa[k] >= '0' && csa[k] <= '9'; };
        // The length is tested first, because the later tests index the text. The 7 bytes are the
        // sign, two squares of two digits and two letters for the piece.
        if (csa.size() != 7 || (csa[0] != '+' && csa[0] != '-') || !digit(1) || !digit(2) ||
            !digit(3) || !digit(4)) {
            fail(move_name(item) + "が読めません。");
            return false;
        }
        const int side = csa[0] == '+' ? sente : gote;
        if (side != teban) {
            fail(move_name(item) + "は手番が違います。");
            return false;
        }
        // For +7776FU this gives from 77 and to 76. A from of 00 means a drop and is replaced by
        // the slot of that kind in the mover's hand.
        int from = (csa[1] - '0') * 10 + (csa[2] - '0');
        int to = (csa[3] - '0') * 10 + (csa[4] - '0');
        const int kind = csa_piece_kind(csa.substr(5, 2));
        bool readable = kind != 0 && is_board_square(to);
        if (readable && from == 0) {
            from = find_hand_slot(side, kind);
            readable = is_hand_slot(from);
        } else if (readable) {
            // CSA letters name the piece as it stands after the move. A piece already promoted
            // therefore matches directly and gets no promotion flag, while letters of an
            // unpromoted kind for a promoted piece are refused.
            const int standing = is_board_square(from) ? ply_board[0][from] : 0;
            if (!is_piece(standing) || owner_of(standing) != side) {
                readable = false;
            } else if (kind_of(standing) != kind) {
                // The letters of the promoted piece on a piece that stands unpromoted: a
                // promotion.
                readable = kind == (kind_of(standing) | promoted_bit);
                to |= promote_flag;
            }
        }
        if (!readable || check_move(from, to, side) != move_legal) {
            fail(move_name(item) + "は指せない手です。");
            return false;
        }
        const int word = move_word(from, to);
        const int index = book_index_of(node_);
        // Looked up before the registration, so that a move already in the book can be told from a
        // new one. Just a new one is vetted, counts as added and gets its line number noted.
        const int before = entry_of(word);
        if (before >= 0) {
            // An entry that the book held before this build has no line noted, and the message
            // then says 先の行 instead of a number.
            const auto seen = mark_lines_.find({index, before});
            if (book_mark_of(node_, before) != mark) {
                fail(
                    move_name(item) + "の印が" +
                    (seen != mark_lines_.end() ? std::to_string(seen->second) + "行目" : "先の行") +
                    "と違います。");
                return false;
            }
        }
        // A move the engine may play must keep its material; the other marks are kept on
        // purpose, for the answers that follow them.
        if (vet_ && mark == book_good && before < 0) {
            const book_vet_result vetted = book_vet_move(from, to);
            if (!vetted.passed()) {
                fail(move_name(item) + book_vet_message(vetted) + "。");
                return false;
            }
            // The engine is asked after the material check has passed, and so not at all when vet
            // is off.
            if (engine_) {
                const book_engine_result judged = book_engine_check(from, to);
                if (!judged.passed()) {
                    fail(move_name(item) + book_engine_message(judged) + "。");
                    return false;
                }
            }
        }
        book_node* child = book_regist_move(node_, word, mark, 0, 0, 0);
        // A link with index 0 means no child, so a move back to node 0 could not be followed and
        // is refused.
        if (!child || child == book_root()) {
            fail(move_name(item) + (child ? "は開始局面に戻る手です。"
                                          : "を登録できません（一つの局面に16手まで）。"));
            return false;
        }
        if (before < 0) {
            added_ = true;
            // This must come before the position advances: entry_of looks in node_ for a move of
            // teban, and both still belong to the position before the move.
            mark_lines_[{index, entry_of(word)}] = number_;
        }
        advance_game_position(from, to);
        node_ = child;
        return true;
    }

    // The entry of the node that holds the move of the side to move, -1 for none.
    int entry_of(int word) const {
        for (int i = 0; i < book_entries; ++i)
            if (book_child(node_, i) && book_is_move_to(node_->moves[i].to) &&
                book_entry_matches(*node_, i, word, teban))
                return i;
        return -1;
    }

    bool annotate(char kind, std::string_view inside) {
        // The brackets describe the position after the last move read, or the start position when
        // no move has come yet.
        const int index = book_index_of(node_);
        switch (kind) {
            case '[':
                // The name is stored as a comment line in its own brackets, so it stays distinct
                // from a plain comment with the same words.
                return comment("【" + std::string(inside) + "】");
            case '{':
                return comment(std::string(inside));
            case '<': {
                int klass = 0;
                // The search starts at 1 because entry 0 is the empty string: an empty <> would
                // match it. Class 0 is thus free to mean not found.
                for (std::size_t k = 1; k < class_names.size(); ++k)
                    if (inside == class_names[k]) klass = static_cast<int>(k);
                if (klass == 0) {
                    fail("戦型分類「" + std::string(inside) + "」がありません。");
                    return false;
                }
                // The map creates a 0 for a node not seen before. Line numbers start at 1, so 0
                // means that no line has set the value.
                return set_value(node_->klass, klass, class_lines_[index], "戦型分類");
            }
            default: {
                int eval = 0;
                // A label is accepted in the wording for an even game or in that for the current
                // handicap.
                for (int code = 1; code < book_eval_count; ++code)
                    if (inside == book_eval_label(code, teai_even) ||
                        inside == book_eval_label(code, teai))
                        eval = code;
                if (eval == 0) {
                    fail("形勢「" + std::string(inside) + "」がありません。");
                    return false;
                }
                return set_value(node_->eval, eval, eval_lines_[index], "形勢");
            }
        }
    }

    // A value of the position that one line sets and any later line may only repeat.
    bool set_value(std::uint8_t& field, int value, int& set_by, const char* what) {
        if (set_by != 0 && field != value) {
            fail(std::string(what) + "が" + std::to_string(set_by) + "行目と違います。");
            return false;
        }
        if (set_by == 0) {
            set_by = number_;
            field = static_cast<std::uint8_t>(value);
            added_ = true;
        }
        return true;
    }

    // Adds a comment line unless the position's comment already has it.
    bool comment(const std::string& line) {
        const int index = book_index_of(node_);
        const std::string& held = book_comment_of(index);
        // Held lines end in a newline, and one is put in front as well, so just whole lines match:
        // a held "abc" does not hide a new "ab".
        if (("\n" + held).find("\n" + line + "\n") != std::string::npos) return true;
        // The adding comes last in the condition, so an empty text is refused without reaching the
        // table.
        if (line.empty() || line.find('\n') != std::string::npos ||
            book_comment_add(index, line) != 0) {
            fail("コメント「" + line + "」を登録できません。");
            return false;
        }
        added_ = true;
        return true;
    }

    // Counted from 1, with blank and remark lines included.
    int number_;
    std::vector<std::string>& errors_;
    // From a node index and an entry to the line that registered the move there.
    std::map<std::pair<int, int>, int>& mark_lines_;
    std::map<int, int>& class_lines_;
    std::map<int, int>& eval_lines_;
    // The node of the position on ply 0; null before run and after a fault.
    book_node* node_ = nullptr;
    bool vet_;
    bool engine_;
    int moves_ = 0;
    // Set once the line has registered a new move, comment, class or evaluation.
    bool added_ = false;
};

}  // namespace

std::string book_class_name(int klass) {
    return klass > 0 && klass < static_cast<int>(class_names.size())
               ? class_names[static_cast<std::size_t>(klass)]
               : "";
}

std::vector<std::string> book_build_from_source(std::string_view text, bool vet, bool engine) {
    std::vector<std::string> errors;
    std::map<std::pair<int, int>, int> mark_lines;
    std::map<int, int> class_lines, eval_lines;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank and remark lines are skipped, so the numbers in the errors are
        // those of the source text.
        ++number;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#') continue;
        line_builder(number, errors, mark_lines, class_lines, eval_lines, vet, engine).run(line);
    }
    // Leaves ply 0 at the start position, whatever line was replayed last.
    setup_new_game(teai);
    return errors;
}

}  // namespace quendo
