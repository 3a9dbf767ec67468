// Conversions between stored settings and what the settings sheets show: multi-line page
// templates, the indexes of the time and memory combo boxes, and the small encodings of
// single controls. Pure functions; the sheets call them when they copy values in and out.
#pragma once

#include <string>
#include <string_view>

namespace quendo::settings {

// Templates store a line break as "%c". The edit box shows CR LF for every "%c" or "%C".
// A result of 1023 CP932 bytes or more is lost entirely (the empty text), never cut.
std::string page_template_to_edit_text(std::string_view stored);
// Back: CR LF becomes "%c"; so does a lone LF, the line break of this platform's edit boxes;
// a lone CR is copied. The same 1022-byte rule. A stored "%C" therefore comes back as "%c".
std::string edit_text_to_page_template(std::string_view edit_text);

// Mate-table entry count (短詰メモリ, 長詰メモリ) to the memory combo box: at most 0x10000 is
// 0, then each doubling one more, 0x4000000 is 10.
int mate_memory_index(int entries);
// The combo-box index back to the settings; 解メモリ follows the long-mate choice. Indexes
// outside 0..10 give 0x80000, 0x80000 and 0x100000.
int short_mate_memory_for_index(int index);
int long_mate_memory_for_index(int index);
int kai_memory_for_index(int index);

// Main time in minutes (COM持時間, 人の持時間): negative (unlimited) 5, 0 0, 1-10 1, 11-20 2,
// 21-30 3, above 30 4. Back: 0, 10, 20, 30, 60 minutes, any other index -1 (unlimited).
int main_time_index(int minutes);
int main_time_for_index(int index);

// Byo-yomi seconds (人の秒読み): 0 or less 0, 1-5 1, 6-10 2, 11-20 3, 21-30 4, above 30 5.
// Back: 0, 5, 10, 20, 30 seconds, any other index 60.
int byoyomi_index(int seconds);
int byoyomi_for_index(int index);

// 再現速度 is kept in tenths of a second; the replay page edits milliseconds.
int replay_interval_to_ms(int tenths);
int replay_ms_to_interval(int milliseconds);

// KI2形式 on the file page: ▲△ (choice 0) only for the stored 2, ▲▽ (choice 1) otherwise;
// back, ▲△ stores 2 and ▲▽ stores 3.
int ki2_marks_choice(int stored);
int ki2_marks_for_choice(int choice);

// 乱数使用: bit 0 randomness in book moves, bit 1 in the search.
int randomness_from_boxes(int book_box, int think_box);

// 変別手数 is an odd number: an even entry is stored one higher.
int variation_check_moves_for_entry(int entered);

// The serial protocol's choice on the 通信 page: choice 0 (CSA形式) is protocol 2, choice 1
// (森田形式) protocol 0.
int serial_protocol_for_choice(int choice);

// 定跡最大登録数 is bounded by 10000 positions per megabyte of installed memory. Sets
// *lowered when the entry had to be lowered (the sheet then warns with the new value).
unsigned book_max_positions_for_entry(unsigned entered, int installed_memory_mb, bool* lowered);

}  // namespace quendo::settings
