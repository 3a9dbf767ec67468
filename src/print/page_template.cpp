#include "print/page_template.h"

#include <cstdint>

#include "platform/codec.h"
#include "position/position_stack.h"
#include "print/board_diagram.h"
#include "print/print_layout.h"
#include "print/record_listing.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/notation.h"
#include "record/players.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// The side mark of the codes "%L", "%A" and "%P".
int move_mark_style() {
    const bool odd = (notation_style & 1) != 0;
    if (gaiji_in_print || app_mode == shell_mode::game_piece_held) return odd ? 4 : 3;
    return odd ? 2 : 1;
}

// The current move; japanese_style is the style of the Japanese form (1 for "%L", else 2).
std::string current_move_text(bool marked, int japanese_style) {
    const int n = cur_move_no;
    if (n < 1) return std::string();
    const int mark = marked ? move_mark_style() : 0;
    if (notation_style <= 1) return kif_move_text_at(0, mark, n, 0);
    return move_text_at(japanese_style, mark, n, 0);
}

std::string previous_move_text(bool marked) {
    const int n = cur_move_no - 1;
    if (n < 1) return std::string();
    const int mark = marked ? move_mark_style() : 0;
    // The previous move never writes 同: it is printed on its own.
    if (notation_style <= 1) return kif_move_text_at(1, mark, n, 0);
    return move_text_at(1, mark, n, 0);
}

const std::string& header(int field) {
    return kifu_header[static_cast<std::size_t>(field)];
}

// The header field of "%/x", -1 when x is no code.
int work_field_of(char c) {
    switch (c) {
        case '1':
            return hdr_work_number;
        case '2':
            return hdr_work_name;
        case '3':
            return hdr_author;
        case '4':
            return hdr_magazine;
        case '5':
            return hdr_published;
        case '6':
            return hdr_source;
        case '7':
            return hdr_length;
        case '8':
            return hdr_completeness;
        case '9':
            return hdr_category;
        case '0':
            return hdr_remarks;
        case 'a':
            return hdr_prize;
        default:
            return -1;
    }
}

// The header field of the letters i u s g e m h r, -1 for any other letter.
int header_field_of(char c) {
    static constexpr char kLetters[] = "iusgemhr";
    for (int i = 0; i < 8; ++i)
        if (kLetters[i] == c) return i;
    return -1;
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

class TemplateReader {
  public:
    explicit TemplateReader(std::string_view t) : t_(t) {}

    std::vector<TemplateToken> read() {
        while (at_ < t_.size()) {
            const char c = t_[at_];
            if (c == '&') {
                flush();
                if (at_ + 1 >= t_.size()) break;
                const char next = t_[at_ + 1];
                if (next == 'C' || next == 'c') {
                    push(TemplateToken::centre);
                    at_ += 2;
                } else if (next == '&') {
                    pending_ += '&';
                    at_ += 2;
                } else {
                    at_ += 1 + char_length(at_ + 1);
                }
            } else if (c == '%') {
                flush();
                if (at_ + 1 >= t_.size()) break;
                if (!percent_code()) break;
            } else {
                const std::size_t len = char_length(at_);
                pending_.append(t_.substr(at_, len));
                at_ += len;
            }
        }
        flush();
        return std::move(tokens_);
    }

  private:
    std::size_t char_length(std::size_t at) const {
        const std::size_t len = utf8_char_length(t_.substr(at));
        return len == 0 ? 1 : len;
    }
    void flush() {
        if (pending_.empty()) return;
        tokens_.push_back({TemplateToken::text, std::move(pending_), false});
        pending_.clear();
    }
    void push(TemplateToken::Kind kind, std::string value = {}, bool with_header = false) {
        tokens_.push_back({kind, std::move(value), with_header});
    }
    void expand(std::string value) {
        if (!value.empty()) push(TemplateToken::expansion, std::move(value));
    }

    // Reads the code at at_ ('%' and what follows); false when it ends the template.
    bool percent_code() {
        const char raw = t_[at_ + 1];
        std::size_t used = 1 + char_length(at_ + 1);
        switch (raw) {
            case 'f':
                expand(record_file_name);
                break;
            case 'F':
                expand(record_file_path);
                break;
            case 'L':
                expand(current_move_text(true, 1));
                break;
            case 'A':
                expand(current_move_text(true, 2));
                break;
            case 'l':
            case 'a':
                expand(current_move_text(false, 2));
                break;
            case 'P':
                expand(previous_move_text(true));
                break;
            case 'p':
                expand(previous_move_text(false));
                break;
            case 'K':
                push(TemplateToken::listing, {}, true);
                break;
            case 'k':
                push(TemplateToken::listing, {}, false);
                break;
            case '%':
                expand("%");
                break;
            case '*': {
                const std::string* comment = kifu_comment_at(cur_move_no);
                if (comment && !comment->empty()) push(TemplateToken::comment, *comment);
                break;
            }
            case '"': {
                const std::size_t close = t_.find('"', at_ + 2);
                if (close == std::string_view::npos) return false;
                used = close + 1 - at_;
                break;
            }
            case '/': {
                if (at_ + 2 >= t_.size()) return false;
                const int field = work_field_of(t_[at_ + 2]);
                if (field >= 0) expand(header(field));
                used = 2 + char_length(at_ + 2);
                break;
            }
            default:
                letter_code(lower(raw));
                break;
        }
        at_ += used;
        return true;
    }

    void letter_code(char c) {
        if (const int field = header_field_of(c); field >= 0) {
            expand(header(field));
            return;
        }
        if (c >= '1' && c <= '5') {
            expand(header(hdr_user1 + (c - '1')));
            return;
        }
        switch (c) {
            case 'c':
                push(TemplateToken::new_line);
                break;
            case 'd':
                push(TemplateToken::diagram);
                break;
            case 'n':
                expand(std::to_string(cur_move_no));
                break;
            case 'b':
                expand(player_names[1]);
                break;
            case 'w':
                expand(player_names[0]);
                break;
            case 'y':
                expand(date_stamp_text);
                break;
            case 't':
                expand(time_stamp_text);
                break;
            default:
                break;  // no code: nothing is printed
        }
    }

    std::string_view t_;
    std::size_t at_ = 0;
    std::string pending_;
    std::vector<TemplateToken> tokens_;
};

int width_of(std::string_view text) {
    return static_cast<int>(codec::cp932_width(text));
}

// The drawing position: text continues the line at x; a new line goes back to L.
struct Cursor {
    platform::PrintSurface& surface;
    int x = 0;
    int d = 0;

    void text(const std::string& value) {
        if (value.empty()) return;
        select_print_font(surface);
        surface.draw_text(x, d, value);
        x += surface.text_width(value);
    }
    void new_lines(int count) {
        d += count * print_layout.line_advance;
        x = print_layout.left;
    }
};

}  // namespace

std::vector<TemplateToken> parse_page_template(std::string_view page_template) {
    return TemplateReader(page_template).read();
}

int measure_centred_text(const std::vector<TemplateToken>& tokens, std::size_t first) {
    int bytes = 0;
    for (std::size_t i = first; i < tokens.size(); ++i) {
        const TemplateToken& t = tokens[i];
        if (t.kind == TemplateToken::new_line || t.kind == TemplateToken::diagram ||
            t.kind == TemplateToken::listing)
            break;
        if (t.kind == TemplateToken::text || t.kind == TemplateToken::expansion) {
            bytes += width_of(t.value);
        } else if (t.kind == TemplateToken::comment) {
            for (char c : t.value)
                if (c == '\n') --bytes;
            bytes += width_of(t.value);
        }
    }
    return bytes;
}

void render_print_page(platform::PrintSurface& surface, int page_width, int page_height,
                       bool printing) {
    reset_font_error_report();
    if (!printing) surface.frame_page(0, 20, page_width, page_height + 20);
    select_print_font(surface);
    print_layout = compute_print_layout(surface.text_metrics(), !printing);
    const PrintLayout& l = print_layout;
    surface.set_clip(0, l.preview_offset, page_width - 1, page_height + l.preview_offset - 1);

    stamp_date_time();
    const int choice = print_page_choice == 1 ? 1 : 0;
    const std::vector<TemplateToken> tokens = parse_page_template(print_template[choice]);

    Cursor cursor{surface, l.left, l.first_line};
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const TemplateToken& t = tokens[i];
        switch (t.kind) {
            case TemplateToken::text:
            case TemplateToken::expansion:
                cursor.text(t.value);
                break;
            case TemplateToken::centre: {
                const int n = measure_centred_text(tokens, i + 1);
                const int w = l.full_width;
                cursor.x = l.board_left + (w + 50) / 2 + 4 * (w + 50) - (n * w) / 4;
                break;
            }
            case TemplateToken::new_line:
                cursor.new_lines(1);
                break;
            case TemplateToken::diagram:
                print_board_diagram(surface, cursor.d + 2 * l.char_height + 100);
                cursor.d += 10 * (l.char_height + 55);
                cursor.x = l.left;
                break;
            case TemplateToken::listing: {
                const int lines = print_record_listing(surface, cursor.d, t.with_header);
                cursor.new_lines(lines);
                break;
            }
            case TemplateToken::comment: {
                std::string_view rest = t.value;
                while (!rest.empty()) {
                    const std::size_t end = rest.find('\n');
                    cursor.text(std::string(rest.substr(0, end)));
                    if (end == std::string_view::npos) break;
                    cursor.new_lines(1);
                    rest.remove_prefix(end + 1);
                }
                break;
            }
        }
    }
    surface.restore_clip();
}

}  // namespace quendo
