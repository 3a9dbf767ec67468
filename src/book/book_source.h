// The text source the standard books are made from: one opening line per text line, the
// moves as CSA texts with the book's marks, and the names, comments, classes and evaluations
// of the positions along the line.
//
//   # a remark line
//   +7776FU -3334FU +2868HI [四間飛車] <四間飛車> {comment text} (互角) -8384FU/疑問 ...
//
// A move without a mark is 好手; "/悪手", "/疑問" and "/不採" give the other marks. The items
// in brackets belong to the position after the move before them (before the first move: the
// start position): [name] and {comment} are comment lines (a name is written "【name】"),
// <class> is an opening class by its name, (evaluation) an evaluation by its label.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendo {

// The name of an opening class (1..32), empty for 0 and the unnamed codes.
std::string book_class_name(int klass);

// Registers every line of the source (UTF-8) in the book held for editing, whose comment
// table exists, each from the start position of the book's handicap. Returns the errors, one
// text per fault with its line number ("12行目: ..."); the lines without a fault are
// registered. A book built with errors must not be saved. With vet, every 好手 move is also
// checked for material given away or a free capture left (book_vet_move), a failure reported
// as a fault of its line; with engine too, a move that passes is then compared with the
// engine's own choice (book_engine_check), which needs the clock that moves by readings.
std::vector<std::string> book_build_from_source(std::string_view text, bool vet = false,
                                                bool engine = false);

}  // namespace quendo
