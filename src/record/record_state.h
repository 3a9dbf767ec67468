// Record-wide state the file formats share beyond the tree: the board-rotation mark of a
// record, the handicap names and the side words of the name and hand lines.
#pragma once

#include <string>
#include <string_view>

namespace quendo {

// 1 when the record was saved with the board turned round ("盤面回転").
extern int rotated_board;

// Handicap names by teai 0..10 as they stand in files: "平手　　" .. "その他　".
std::string_view handicap_name(int teai_code);
// The handicap code of a name (its first two characters compared); 10 for an unknown name.
int teai_of_name(std::string_view name);
// 先 / 後 in an even game, 下 / 上 in a handicap game (side: 0x80 sente, 0 gote).
std::string_view side_word(int side);

}  // namespace quendo
