// Material, safety and threat tests: static rules of thumb that judge a move without search
// — what it wins or loses in the exchange on its target, whether a move or drop can be made
// without losing the piece, and what the moving piece stops defending or uncovers when it
// leaves its square (its threat value) — and small adders that put the safe or gaining moves
// onto a square into the candidate list.
//
// All tests read the free attack map of cur_ply (the counts F(square, side) and the first
// attacker), which must be current, and the values of the engine's piece-value set.
#pragma once

#include <cstdint>

#include "position/attack_primitives.h"

namespace quendo {

// The square of the best threat found by the last threat test.
extern int threat_square;

// Material gain of the move (to + 0x80 promotes) by the free map and the values; negative is
// a loss.
int exchange_gain(int from, int to);
// 1 when dropping the piece of the hand slot on the target does not lose it.
int is_safe_drop(int hand_slot, int target);
// For a drop is_safe_drop; otherwise 1 when the board move does not lose material.
int is_safe_move(int from, int to);
// is_safe_move for a board move without promotion, both squares on the board, from a caller
// that has refreshed the board pointers (a walk of the piece's own targets).
int is_safe_board_move(int from, int to);
// 1 when the side (non-zero = sente) may drop a pawn on the square: the square empty, a pawn
// in hand, the pawn may stand there without a second pawn in the file, and no pawn-drop mate.
int can_drop_pawn(int side_flag, int square);

// Adds at most one drop of a pawn, lance, knight, silver or gold onto the empty square (see
// the rules in the source); returns the number added.
int add_safe_drop(int side, int square, int priority);
// The side's moves that attack the square (the attack-square generator's list, sorted) whose
// threat value and exchange gain pass `minimum`, each with max(base + gain, 0), at most
// `limit`; returns the number added.
int add_gaining_moves_to(int square, int side, int base, int minimum, int limit);
// Every move of the side that attacks the square, has threat value 0 and is safe.
int add_all_safe_moves_to(int square, int side, int priority);
// The same, at most `limit` moves; while search_depth is 3 or more at most two rook drops into
// the side's own camp.
int add_safe_moves_to(int square, int side, int priority, int limit);
// As add_safe_moves_to, keeping only moves after which the moved piece reaches `second`.
int add_safe_moves_to_attacking(int square, int second, int side, int priority, int limit);

// What moving the piece on `from` to `to` (+0x80 promotes) gives the opponent: 0 when `from` is
// not a board square or `to` lies past the board indexes; else the direct threat when positive,
// otherwise the line threat.
int threat_value(int from, int to);
// The same without the range tests, with the attacker on `ignored_attacker` left out.
int threat_value_ex(int from, int to, int ignored_attacker);
// What the piece on `from` stops defending when it goes to `to`.
int threat_gain_direct(int from, int to, int ignored_attacker);
// What the piece on `from` uncovers along an enemy slider's line when it goes to `to`.
int threat_gain_line(int from, int to, int ignored_attacker);
// One walk of the piece on `from` for a test of its escapes: the squares it may move to, as
// piece_targets lists them, and what its direct threat gain reads of its walk, so that the gain
// of each of those moves takes no second walk. Valid only while the board, the maps, the stage
// and the value set stay as they were when it was walked.
struct piece_escapes {
    sq_list targets;
    // threat_gain_direct(from, to, 0).
    int direct_gain(int to) const;

    int from = 0;
    int piece = 0;
    std::uint8_t contested_count = 0;
    std::uint8_t contested[sq_list_capacity + 1] = {};
};
void walk_piece_escapes(int from, piece_escapes& out);

// threat_value (or threat_value_ex) of the piece on one square for any number of targets and
// ignored attackers, its walk done the first time a target needs it and its squares weighed
// again for each question after that: a rule that rates every move of one piece asks the same
// walk once per move. Valid only while the board,
// the piece list, the maps, the stage and the value set stay as they were at the first question
// (a brief edit put back before the next question is harmless).
class kept_threat_walk {
  public:
    explicit kept_threat_walk(int from) : from_(from) {}
    // threat_value(from, to).
    int value(int to);
    // threat_value_ex(from, to, ignored_attacker).
    int value_ex(int to, int ignored_attacker);
    // threat_gain_direct(from, to, 0).
    int direct(int to);

  private:
    // The direct gain, else the line gain, with from_ on the board.
    int gain(int to, int ignored_attacker);
    // The direct gain of the piece (above a lance) for a target b on the board.
    int direct_walk(int b, int ignored_attacker, int piece);

    int from_;
    bool walked_ = false;
    std::uint8_t contested_count_ = 0;
    std::uint8_t contested_[sq_list_capacity + 1];
};

// threat_gain_direct and threat_gain_line of the piece on one square with no attacker ignored,
// each worked out the first time a target is asked and replayed after that, threat_square
// included (a test sets it only when it answers more than 0). A rule that rates many moves
// against one piece by that piece's escapes asks the same targets for every move. Valid only
// while the board, the piece list, the maps, the stage and the value set stay as they were
// when it was made.
class kept_threat_gains {
  public:
    explicit kept_threat_gains(int from);
    int direct(int to);
    int line(int to);

  private:
    struct kept {
        int value;
        int square;
    };
    int ask(int test, int to);

    int from_;
    std::uint8_t known_[2][256];
    kept answer_[2][256];
};

// The loss at `square` once `piece` has gone from `from` to `to` (0 when it still defends
// `square`).
int threat_loss(int from, int to, int square, int piece);

}  // namespace quendo
