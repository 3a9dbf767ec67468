// Registering the opening of a game record in the book.
#pragma once

namespace quendo {

// Registers the first moves of the record's main line from node 0 (the record must start
// from the book's start position), with the mark 好手 and no evaluation, class or flags. Ply
// 0 ends at the last position registered. Returns the number of moves registered.
int book_regist_record_line(int moves);

}  // namespace quendo
