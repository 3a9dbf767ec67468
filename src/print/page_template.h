// The page templates and the renderer that draws a print page through them. A template is
// a line of text with codes: ordinary characters are printed as they stand; "%" codes
// print the record's fields, move texts, date and time, the board diagram and the record
// listing; "&C" centres the rest of a line over the board.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/print_surface.h"

namespace quendo {

// One step of a template as the renderer acts on it.
struct TemplateToken {
    enum Kind {
        text,       // ordinary characters (and the "&" of "&&")
        expansion,  // a code's text, drawn as it stands
        comment,    // "%*": the current move's comment, line by line
        centre,     // "&C"
        new_line,   // "%c"
        diagram,    // "%d"
        listing,    // "%k", or "%K" with the header (with_header)
    };
    Kind kind = text;
    std::string value;
    bool with_header = false;
};

// Reads a template into its steps with the codes expanded for the current record, position
// and date stamps. A "%" or "&" at the end, or an unclosed quoted name, ends the template.
std::vector<TemplateToken> parse_page_template(std::string_view page_template);

// The CP932 width of the text that "&C" centres: the tokens from first up to the next new
// line, diagram or listing (comments counted without their line breaks).
int measure_centred_text(const std::vector<TemplateToken>& tokens, std::size_t first);

// Draws the page chosen by print_page_choice. Width and height are the page's size in the
// surface's device units; in preview (printing false) the page is framed and its first line
// drawn 20 units lower.
void render_print_page(platform::PrintSurface& surface, int page_width, int page_height,
                       bool printing);

}  // namespace quendo
