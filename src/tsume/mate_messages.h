// What the mate command tells the user for each result of the solver: a message box of a
// kind, the status bar, the warning beep and a voice. Plain rules without Qt, so they are
// tested as a table.
#pragma once

#include <string>

namespace quendo {

struct MateOutcome {
    int result = 0;                // tsume_result_code, or the mate length
    bool for_side_to_move = true;  // the attacker is the side to move (詰将棋を解く)
    bool sente_to_move = true;
    bool handicap = false;   // the game's handicap code is not the even game
    int seconds = 0;         // the solver's elapsed seconds
    int wall_seconds = 0;    // seconds the command waited for the solver
    std::string first_move;  // the solution's first move, for a mate
    int cur_move_no = 0;
    bool has_author = false;  // the header field 作者 is filled in
};

struct MateMessage {
    enum Box { none, error, warning, info };
    Box box = none;
    std::string text;
    bool status = false;  // the text goes to the status bar too
    bool beep = false;
    std::string voice;  // "tumi" or "fuzumi", spoken before the box
};

MateMessage mate_result_message(const MateOutcome& outcome);

// The comment a proven no-mate leaves on the current move (詰コメント記録).
std::string no_mate_comment(int seconds);

}  // namespace quendo

namespace quendo {

// The alternative-mate dialog's numbers: empty when they can be taken, else the error.
// "常に" (limit mode 1) wants an odd number of plies, "作意に対して" an even addition.
std::string yozume_limit_error(int limit_mode, int n_relative, int n_absolute);

// The batch dialog's time text in minutes: the number it starts with, 0 ("なし", or no
// number) for no limit.
int batch_minutes_from_text(const std::string& text);

// The ending of the alternative-mate command: the text, and whether it is a box (else only
// the status bar). Empty text for a silent end.
MateMessage yozume_result_message(int result, int cooks, int non_unique, int order_swaps,
                                  int detours, bool sente_to_move, bool handicap);

}  // namespace quendo
