#include "print/print_pages.h"

#include <charconv>
#include <optional>

#include "settings/settings.h"
#include "settings/sheet_conversions.h"

namespace quendo {

namespace {

// The whole text as a decimal number (blanks around it allowed); negative numbers only
// when signed.
std::optional<long> number_of(std::string_view text, bool allow_negative) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    if (!allow_negative && text.front() == '-') return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value > 2147483647L || value < -2147483647L - 1) return std::nullopt;
    return value;
}

constexpr const char* integer_message = "整数を入力してください。";
constexpr const char* unsigned_message = "正の整数を入力してください。";

// Reads the fields in order and remembers the first problem.
struct Checker {
    PageProblem problem;

    std::optional<long> integer(const std::string& text, const char* field) {
        return number(text, field, true, integer_message);
    }
    std::optional<long> positive(const std::string& text, const char* field) {
        return number(text, field, false, unsigned_message);
    }
    std::string page_template(const std::string& text, const char* field) {
        std::string stored = settings::edit_text_to_page_template(text);
        if (stored.empty() && !text.empty())
            fail(field,
                 std::to_string(print_template_page_limit) + " 文字以内で入力してください。");
        return stored;
    }
    void fail(const char* field, std::string message) {
        if (problem.ok()) problem = {field, std::move(message)};
    }

  private:
    std::optional<long> number(const std::string& text, const char* field, bool allow_negative,
                               const char* message) {
        auto value = number_of(text, allow_negative);
        if (!value) fail(field, message);
        return value;
    }
};

}  // namespace

PrintPageFields load_print_page() {
    PrintPageFields f;
    f.board_template = settings::page_template_to_edit_text(print_template[0]);
    f.moves_per_line = std::to_string(print_moves_per_line);
    f.record_template = settings::page_template_to_edit_text(print_template[1]);
    f.left_margin = std::to_string(print_left_margin);
    f.top_margin = std::to_string(print_top_margin);
    f.line_spacing = std::to_string(print_line_spacing);
    f.print_comments = print_comments != 0;
    return f;
}

PageProblem apply_print_page(const PrintPageFields& f, bool store) {
    Checker c;
    const std::string board = c.page_template(f.board_template, "board_template");
    const auto moves = c.integer(f.moves_per_line, "moves_per_line");
    if (moves && (*moves < 1 || *moves > 100))
        c.fail("moves_per_line", "1 から 100 までの整数を入力してください。");
    const std::string record = c.page_template(f.record_template, "record_template");
    const auto left = c.positive(f.left_margin, "left_margin");
    const auto top = c.positive(f.top_margin, "top_margin");
    const auto spacing = c.integer(f.line_spacing, "line_spacing");
    if (!c.problem.ok() || !store) return c.problem;
    print_template[0] = board;
    print_moves_per_line = static_cast<int>(*moves);
    print_template[1] = record;
    print_left_margin = static_cast<int>(*left);
    print_top_margin = static_cast<int>(*top);
    print_line_spacing = static_cast<int>(*spacing);
    print_comments = f.print_comments ? 1 : 0;
    return c.problem;
}

Print2PageFields load_print2_page() {
    Print2PageFields f;
    f.gaiji_pieces = print_gaiji_pieces != 0;
    f.hand_mark = print_hand_mark;
    f.sente_name_chars = std::to_string(print_sente_name_chars);
    f.gote_name_chars = std::to_string(print_gote_name_chars);
    f.sente_hand_offset = std::to_string(print_sente_hand_offset);
    f.gote_hand_offset = std::to_string(print_gote_hand_offset);
    f.last_move_emphasis = print_last_move_emphasis;
    f.hand_two_columns = print_hand_two_columns;
    f.hands_left = print_hands_left;
    f.hand_two_column_chars = print_hand_two_column_chars;
    return f;
}

PageProblem apply_print2_page(const Print2PageFields& f, bool store) {
    Checker c;
    const auto sente_chars = c.positive(f.sente_name_chars, "sente_name_chars");
    const auto gote_chars = c.positive(f.gote_name_chars, "gote_name_chars");
    const auto sente_offset = c.integer(f.sente_hand_offset, "sente_hand_offset");
    const auto gote_offset = c.integer(f.gote_hand_offset, "gote_hand_offset");
    if (!c.problem.ok() || !store) return c.problem;
    print_gaiji_pieces = f.gaiji_pieces ? 1 : 0;
    print_hand_mark = f.hand_mark;
    print_sente_name_chars = static_cast<int>(*sente_chars);
    print_gote_name_chars = static_cast<int>(*gote_chars);
    print_sente_hand_offset = static_cast<int>(*sente_offset);
    print_gote_hand_offset = static_cast<int>(*gote_offset);
    print_last_move_emphasis = f.last_move_emphasis;
    print_hand_two_columns = f.hand_two_columns;
    print_hands_left = f.hands_left;
    print_hand_two_column_chars = f.hand_two_column_chars;
    return c.problem;
}

}  // namespace quendo
