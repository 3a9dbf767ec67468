// The printed record listing of the record page: the header fields and the players, the
// handicap, the start position's comment, then every move of the record tree in columns with
// the moves' comments, the variations one after another and an end line for each line of
// play. Lines start at the left margin and follow each other by the line advance of the
// render under way; nothing breaks pages (what falls below the page is clipped).
#pragma once

#include <string>

#include "platform/print_surface.h"

namespace quendo {

struct kifu_node;

// Draws the listing from line d and returns the number of lines it used; with_header adds
// the header block and the players ("%K"), without it they are left out ("%k").
int print_record_listing(platform::PrintSurface& surface, int d, bool with_header);

// The parts, each drawing from line d and returning its line count.
int print_record_header(platform::PrintSurface& surface, int d);
int print_comment_lines(platform::PrintSurface& surface, int d, const std::string& text);
// The moves from node (move number m) to the end of its line, then the variations of
// that line, those that branch off later moves first, each with its own variations.
int print_move_lines(platform::PrintSurface& surface, const kifu_node* node, int m, int d);
// The end line after the last node of a line of play: 1 when a text was drawn.
int print_end_line(platform::PrintSurface& surface, int m, int d, const kifu_node* last);
// The end text ("まで14手で後手の勝ち"), empty when the line does not end in a result.
std::string end_line_text(int m, const kifu_node* last);
// The text of one move in the listing.
std::string print_move_text(const kifu_node* node);

}  // namespace quendo
