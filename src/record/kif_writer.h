// The KIF and KI2 writers: the whole record tree with header, start position, comments,
// bookmarks, times, results and every variation. The texts are built in memory (UTF-8, LF)
// and leave the program as CP932 with CR LF, written atomically.
#pragma once

#include <string>
#include <string_view>

namespace quendo {

struct kifu_node;

// 0 written (kifu_modified_count = 0); 1 the file cannot be written (the old file stays
// whole and the counter is kept).
// Why the last kifu_write_kif or kifu_write_ki2 failed, in the program's words with the
// system's reason ("" after a write that worked).
extern std::string kifu_write_error;
int kifu_write_kif(const std::string& path);
int kifu_write_ki2(const std::string& path);

// The file texts in memory (UTF-8, LF line ends); path is the name written into the KIF
// banner.
std::string kifu_kif_text(std::string_view path);
std::string kifu_ki2_text();

// Parts of the texts, shared with the clipboard export.
void kifu_write_header(std::string& out);
// 0 no user key has this label; 1 one has and its value is empty; 2 one has and it is set.
int user_key_state(std::string_view label);
void kifu_write_diagram(std::string& out);
void kifu_write_hand(std::string& out, int side);
void kifu_write_kif_moves(std::string& out, const kifu_node* node, int move_number);
void kifu_write_ki2_moves(std::string& out, const kifu_node* node, int move_number);
void kifu_write_result(std::string& out, int move_number, const kifu_node* node);
// The comment lines ("*" before each) and the bookmark line ("&name") of a node.
void kifu_write_comment_and_bookmark(std::string& out, const kifu_node* node);

// Converts a text built above into the file's bytes (CP932, CR LF).
std::string kifu_file_bytes(std::string_view text);

}  // namespace quendo
