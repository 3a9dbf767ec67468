// The position the position subcommands (key, perft, check, ...) work on: a handicap start
// (--teai N) or the end of a record's main line (--file FILE), then a list of CSA moves
// (--moves M1,M2,...), all on ply 0.
#pragma once

#include <functional>
#include <string>

#include "command.h"

namespace quendo::cli {

// The options that take a value in every position subcommand.
inline const std::vector<std::string> position_options = {"--teai", "--moves", "--file"};

struct parsed_move {
    int side = 0;
    int from = 0;
    int to = 0;
};

// CSA move text on ply 0: "+7776FU", "-3334FU", "+2822UM" (promotes: the piece on the source
// square must be the unpromoted kind), "+0055KA" (a drop from the lowest hand slot holding the
// kind; a kind not in hand gives from 0, which check_move answers as "no source"). Also
// "+FROM:TO" with raw from and to bytes, to question check_move about any byte values.
// With check_kind, the named kind must be the piece on the source square (or its promotion).
bool parse_move(const std::string& text, parsed_move& move, std::string& error,
                bool check_kind = false);

// Reads the comma-separated CSA moves of list in turn (empty items skipped), each checked to
// be by the side to move and legal on ply 0, and hands each to play, which makes it. False
// with a message at the first move that is unreadable, by the wrong side or illegal, or when
// play returns false (having set its own message).
bool play_move_list(const std::string& list, std::string& error,
                    const std::function<bool(const parsed_move&)>& play);

// Sets up ply 0 from the options; false with a message on a bad option, an unreadable record
// or an illegal move.
bool set_up_position(const Args& args, std::string& error);

}  // namespace quendo::cli
