// The king-safety term of the static evaluation: how dangerous each king's surroundings are,
// from the squares around it, the attacks and defences on them, the attacker's hand, the
// defenders near the king, pawn shields and a few fixed castle shapes.
//
// Everything reads the position of cur_ply with its attack maps built and both hands counted.
// The evaluation's phase (node phase 0..3) and the two hand attack counts of the big-piece
// term are handed in by the caller, which computes them once per evaluation.
#pragma once

namespace quendo {

// Set by the think at its root: 1 when both sides held a bishop in hand there. The castle
// shape bonus then leaves the bishops out.
extern int root_bishops_in_hand;

// Hand attack counts of the big-piece term (non-pawn hand pieces, attack force, bishops and
// rooks in hand once more), gote's and sente's.
struct zone_hand_attack {
    int gote = 0;
    int sente = 0;
};

// The two kings' dangers combined for the evaluated side (0x80 sente, 0 gote), plus the castle
// shape bonus; positive is good for `side`.
int king_zone_balance(int side, int phase, zone_hand_attack hand_attack);
// Danger of the king in piece-list slot 39 (sente's) or 40 (gote's), higher is worse for its
// owner; `side` is the evaluated side. 0 when that king is not on the board.
int king_zone_danger(int side, int slot, int phase);

// A king's danger before it is returned: values below -10 are halved toward -10, so safe kings
// differ less from one another than endangered ones (-30 becomes -20).
int compress_zone_danger(int danger);

// Squares two king steps from king_square that are empty or hold a piece of the other side,
// are not attacked by the other side, and touch a first-ring square with the same two
// properties; `side` is the king's owner (side code).
int king_two_step_escapes(int side, int king_square);
// Golds, silvers and promoted pieces of `side` in the 7 x 7 box around the king on
// king_square (a corner king taken one file in): 2 inside, 1 on the box's border.
int king_guard_count(int side, int king_square);
// Weight of the pieces of `side` above a knight in the 7 x 7 box around the king on
// king_square (a corner king taken one square diagonally in).
int king_attack_count(int side, int king_square);
// king_guard_count(side, king_square) and king_attack_count of the opponent on the same
// square, the king of `side`: one walk of the box where both boxes are the same (a king off
// the corners).
struct king_box_count {
    int guards = 0;
    int attacks = 0;
};
king_box_count king_box_counts(int side, int king_square);
// The file of the rook or dragon in piece-list slot 37 or 38 when it belongs to the side other
// than `side` and stands in the camp of `side`; else 0.
int enemy_rook_in_camp_file(int slot, int side);
// Hand value of every piece in the hand of the side index (1 sente, 0 gote).
int hand_material_value(int index);
// True when an unpromoted piece of the kind (1..7) and side code stands on a rank from
// first_rank to last_rank.
bool unpromoted_piece_on_ranks(int side, int kind, int first_rank, int last_rank);
// Bonus for the fixed castle pairs of the opening families when rooks or bishops are active;
// positive favours sente. 0 outside game stages 0-1 or below phase 2.
int castle_shape_bonus(int phase);

}  // namespace quendo
