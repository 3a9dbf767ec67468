// What the two print settings pages edit, as the pages' controls hold it: the texts typed
// into the edit boxes and the states of check boxes and lists. Loading fills them from the
// settings; applying checks every field in the order of the page and stores them all, or
// stores nothing and names the first field that is wrong with the page's message.
#pragma once

#include <string>

namespace quendo {

// "印刷": templates (shown with real line breaks), moves per line, margins, line spacing and
// whether comments are printed.
struct PrintPageFields {
    std::string board_template;   // 盤面印刷書式
    std::string moves_per_line;   // 棋譜の手数/行
    std::string record_template;  // 棋譜印刷書式
    std::string left_margin;      // 左端余白 (mm)
    std::string top_margin;       // 上端余白 (mm)
    std::string line_spacing;     // 行間隔 (1/10 mm)
    bool print_comments = true;   // 棋譜のコメントを印刷する
};

// "印刷2": the board diagram's details (the fonts are chosen by their buttons at once).
struct Print2PageFields {
    bool gaiji_pieces = false;  // 盤上の駒に外字を使う
    int hand_mark = 2;  // 持駒の▲▽: 0 持駒フォント▲, 1 持駒フォント外字, 2 盤上駒フォント▲
    std::string sente_name_chars;
    std::string gote_name_chars;
    std::string sente_hand_offset;  // 先手持駒Y位置 (per cent of a square)
    std::string gote_hand_offset;
    int last_move_emphasis = 3;  // 0 しない, 1 別フォント, 2 反転, 3 太字
    // Carried through the page unchanged (their controls are never shown).
    int hand_two_columns = 1;
    int hands_left = 0;
    int hand_two_column_chars = 5;
};

// The first wrong field: its name (the member above) and the message shown for it.
struct PageProblem {
    std::string field;
    std::string message;
    bool ok() const { return field.empty(); }
};

PrintPageFields load_print_page();
// store false only checks (a sheet checks every page before it stores any).
PageProblem apply_print_page(const PrintPageFields& fields, bool store = true);
Print2PageFields load_print2_page();
PageProblem apply_print2_page(const Print2PageFields& fields, bool store = true);

// The longest template the settings keep, in CP932 bytes, with "%c" for each line break.
inline constexpr int print_template_page_limit = 1022;

// 最終駒フォント can be chosen only while the emphasis is 別フォント.
inline bool last_move_font_enabled(int emphasis) {
    return emphasis == 1;
}

}  // namespace quendo
