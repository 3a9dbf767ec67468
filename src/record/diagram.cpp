// Expansion of the board-diagram template (盤面書式): "%" codes bring in the board, the
// last moves, names, header fields, stamps, an included text file and the current comment.
#include "record/diagram.h"

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record/kif_writer.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/notation.h"
#include "record/players.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// Longest include-file name, and the most an included file brings into a clipboard text.
constexpr std::size_t include_name_max_file = 512;
constexpr std::size_t include_name_max_clip = 511;
constexpr std::size_t include_clip_bytes = 20479;

struct Expansion {
    int gaiji = 0;
    bool clipboard = false;
    std::string out;  // LF line ends
};

// The side marks of the codes A, L and P: the gaiji marks in a gaiji diagram or when this
// output uses gaiji, else ▲ and △ (▽ with an odd notation style).
int mark_style_for(const Expansion& e) {
    bool odd = (notation_style & 1) != 0;
    bool gaiji = e.gaiji == 1 || (e.clipboard ? gaiji_in_clipboard : gaiji_in_files) != 0;
    if (gaiji) return odd ? 4 : 3;
    return odd ? 2 : 1;
}

// The move of a, l, A, L (last, previous = false) or p, P (previous = true).
void expand_move(Expansion& e, char code) {
    bool previous = code == 'p' || code == 'P';
    int n = cur_move_no - (previous ? 1 : 0);
    if (n < 1) return;
    bool marked = code == 'A' || code == 'L' || code == 'P';
    int mark = marked ? mark_style_for(e) : 0;
    if (notation_style <= 1) {
        e.out += kif_move_text_at(previous ? 1 : 0, mark, n, 0);
    } else {
        // a, l and A write 同 after the square when the target repeats; L, p and P never.
        bool dou = code == 'a' || code == 'l' || code == 'A';
        e.out += move_text_at(dou ? 2 : 1, mark, n, 0);
    }
}

// The comment as "*" lines; a comment not ending in LF ends without a line end.
void comment_lines(std::string& out, std::string_view comment) {
    bool line_start = true;
    for (char c : comment) {
        if (line_start) out += '*';
        out += c;
        line_start = c == '\n';
    }
}

// %"name": a text file copied into the output. pos points behind the opening quote; the
// result is where expansion goes on.
std::size_t expand_include(Expansion& e, const std::string& tmpl, std::size_t pos) {
    std::size_t close = tmpl.find('"', pos);
    std::size_t limit = e.clipboard ? include_name_max_clip : include_name_max_file;
    std::size_t length = (close == std::string::npos ? tmpl.size() : close) - pos;
    if (length > limit) {
        platform::show_error("ファイル名の指定が正しくありません。");
        return pos + limit;
    }
    // Without its closing quote the name runs to the end of the template: nothing is read.
    if (close == std::string::npos) return tmpl.size();
    std::string name = tmpl.substr(pos, length);
    std::string full = name;
    bool absolute =
        !name.empty() && (name[0] == '.' || name[0] == '/' || (name.size() > 1 && name[1] == ':'));
    if (!absolute) full = program_folder + name;
    std::string bytes;
    if (!files::read_all(full, bytes)) {
        platform::show_error("ファイル(" + full +
                             ")が読めません。\nカレントフォルダ=" + files::current_folder());
        return close + 1;
    }
    std::string text = codec::crlf_to_lf(codec::from_cp932(bytes));
    if (e.clipboard) {
        // The limit counts the clipboard's bytes, CR LF included.
        text =
            codec::crlf_to_lf(codec::cp932_truncate(codec::lf_to_crlf(text), include_clip_bytes));
    }
    e.out += text;
    return close + 1;
}

void report_bad_code(std::string_view code) {
    platform::show_error("%" + std::string(code) + " は、使用できません。", "盤面書式エラー");
}

const std::string& header(int field) {
    return kifu_header[static_cast<std::size_t>(field)];
}

void expand(Expansion& e, const std::string& tmpl) {
    const std::string& sente_name = player_names[1];
    const std::string& gote_name = player_names[0];
    const bool sente_to_move = (teban & 0x80) != 0;
    std::size_t i = 0;
    while (i < tmpl.size()) {
        char c = tmpl[i++];
        if (c != '%') {
            e.out += c;
            continue;
        }
        // A "%" at the very end ends the expansion.
        if (i >= tmpl.size()) break;
        std::size_t code_length = utf8_char_length(std::string_view(tmpl).substr(i));
        if (code_length == 0) code_length = 1;
        std::string_view code_text = std::string_view(tmpl).substr(i, code_length);
        i += code_length;
        char code = code_length == 1 ? code_text[0] : '\0';
        // Codes that keep their case: the marked moves, the names of the file, the literal
        // characters, the include, the comment and the user keys.
        switch (code) {
            case 'A':
            case 'L':
            case 'P':
            case 'a':
            case 'l':
            case 'p':
                expand_move(e, code);
                continue;
            case 'f':
                e.out += record_name;
                continue;
            case 'F':
                e.out += record_folder + record_name;
                continue;
            case '%':
                e.out += '%';
                continue;
            case '{':
                if (e.clipboard)
                    report_bad_code(code_text);
                else
                    e.out += '{';
                continue;
            case '"':
                i = expand_include(e, tmpl, i);
                continue;
            case '*':
                if (const std::string* comment = kifu_comment_at(cur_move_no))
                    comment_lines(e.out, *comment);
                continue;
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
                e.out += header(hdr_user1 + (code - '1'));
                continue;
            default:
                break;
        }
        switch (code >= 'A' && code <= 'Z' ? static_cast<char>(code - 'A' + 'a') : code) {
            case 'd':
                if (e.gaiji)
                    write_diagram_board_gaiji(e.out);
                else
                    write_diagram_board_single_byte(e.out);
                break;
            case 'n':
                e.out += std::to_string(cur_move_no);
                break;
            case 'b':
                e.out += sente_name;
                break;
            case 'w':
                e.out += gote_name;
                break;
            case 'h':
                // The board file names the side not to move; the clipboard puts the place.
                if (e.clipboard)
                    e.out += header(hdr_place);
                else
                    e.out += sente_to_move ? gote_name : sente_name;
                break;
            case 'o':
                if (e.clipboard)
                    report_bad_code(code_text);
                else
                    e.out += sente_to_move ? sente_name : gote_name;
                break;
            case 'c':
                e.out += '\n';
                break;
            case 'i':
                e.out += header(hdr_kisen);
                break;
            case 'u':
                e.out += header(hdr_hyoudai);
                break;
            case 's':
                e.out += header(hdr_sengata);
                break;
            case 'g':
                e.out += header(hdr_start_time);
                break;
            case 'e':
                e.out += header(hdr_end_time);
                break;
            case 'm':
                e.out += header(hdr_time_limit);
                break;
            case 'r':
                e.out += header(hdr_keisai);
                break;
            case 'y':
                e.out += date_stamp_text;
                break;
            case 't':
                e.out += time_stamp_text;
                break;
            default:
                if (e.clipboard) report_bad_code(code_text);
                break;
        }
    }
}

}  // namespace

std::string diagram_template_file_text(int gaiji) {
    Expansion e;
    e.gaiji = gaiji;
    expand(e, diagram_template);
    return e.out;
}

int write_diagram_file(const std::string& path, int gaiji) {
    std::string text = diagram_template_file_text(gaiji);
    if (gaiji == 0) {
        std::string side = diagram_side_to_move_line();
        if (!side.empty()) text += side + "\n";
    }
    return files::write_atomic(path, kifu_file_bytes(text), &kifu_write_error) ? 0 : 1;
}

int clip_diagram_template(int gaiji, std::string& text) {
    Expansion e;
    e.gaiji = gaiji;
    e.clipboard = true;
    expand(e, diagram_template);
    text += codec::lf_to_crlf(e.out);
    text += "\r\n";
    return 0;
}

int clip_diagram_text(int gaiji, std::string& text) {
    clip_diagram_template(gaiji, text);
    if (gaiji == 0) {
        std::string side = diagram_side_to_move_line();
        if (!side.empty()) text += side + "\r\n";
    }
    return 0;
}

void clip_comment_lines(std::string& text, std::string_view comment) {
    std::string lines;
    comment_lines(lines, comment);
    text += codec::lf_to_crlf(lines);
}

}  // namespace quendo
