// Helpers of the defender's interpositions, shared by the short mate search and the quick
// mate search: the attacker's checks onto a square, the tests whether an interposition there
// can help at all (無駄合: the attacker simply takes the piece and mates as before), and the
// hinted drop defence that a related position proved.
#pragma once

namespace quendo {

// The piece on a square taken off the board of cur_ply (board, piece list and key; no hand),
// as if the attacker had captured it, to ask whether a check onto the square mates as well
// without it; put_back_piece undoes it on the same ply.
struct lifted_piece {
    int square;
    int code;
    int slot;
};
lifted_piece lift_piece(int square);
void put_back_piece(const lifted_piece& lifted);

// Fills the candidate list of cur_ply with the attacker's checks landing on `square`, sorted;
// nothing when the attacker's own king stands attacked.
void quick_checks_onto(int attacker, int square);
// `square` (the interposition square) is empty: 0 when one of the attacker's checks onto it
// mates within bound + 2 plies as if a piece dropped there had been taken (drops on it cannot
// help), else 1.
int quick_drops_may_help(int square, int defender, int attacker, int bound);
// The board interposition in cur_move is played one ply deeper and judged the same way: 0 when
// the attacker mates by a move onto `square` within bound + 2 (its move left in cur_move),
// else 1.
int quick_interpose_may_help(int square, int defender, int attacker, int bound);
// The same tests over any method's table and nodes.
enum class repeat_rule {
    no_mate,  // a check onto the square whose position repeats one of the path does not count
    mates,    // it counts as mating (in no further plies)
};
struct interposition_table {
    bool (*on)();  // the table is enabled
    // The table's word on the attacker's position after the interposition: 1 it cannot mate
    // in time (the interposition helps), 0 it mates onto `square` (the move left in
    // cur_move), -1 nothing known.
    int (*probe)(int attacker, int square, int bound);
    void (*store_mate)(int attacker, int length, int from, int to);
    int (*defence_node)(int defender, int depth, int mode);
    repeat_rule repeats;
};
int drops_may_help_on(const interposition_table& table, int square, int defender, int attacker,
                      int bound);
int interpose_may_help_on(const interposition_table& table, int square, int defender, int attacker,
                          int bound);

// For a check given by a drop with at least two interposition squares (nearest the king
// first): the mate hash's proven escape of the position with the checker moved next to the
// last square; 1 with the drop in cur_move when the defender can make it.
int quick_hint_drop_defence(int defender, int depth, int checker, const int* squares, int count);

// The same over any table: `probe` reads the defender's entry of the position as it stands
// (false when none), `no_mate` is that table's failure at every depth. The caller checks
// that its table is on.
struct hinted_escape {
    int result = 0;  // > 0 mate length; < 0 no mate within -result
    int from = 0;    // 1..7 the dropped kind for a drop
    int to = 0;
};
using escape_probe_fn = bool (*)(int defender, hinted_escape& out);
int hint_drop_defence_on(escape_probe_fn probe, int no_mate, int defender, int depth, int checker,
                         const int* squares, int count);

// The attacker's node a hinted drop is played against (the method's own OR node).
using attack_node_fn = int (*)(int attacker, int depth, int mode);
// Plays the hinted drop: 1 when there is nothing to learn from it (illegal, or useless
// there) or the attacker mates after it; otherwise the drop is in cur_move and the attacker's
// result (0 or -1) is returned.
int quick_try_hint_drop(int from, int to, int defender, int bound, int depth, int attacker,
                        int flag, attack_node_fn node);

// Per kind 1..7: the number of the side's hand slots holding it and the last of them.
struct quick_hand_counts {
    int total = 0;
    int count[8] = {};
    int last_slot[8] = {};
};
void quick_hand_tally(int side, quick_hand_counts& out);

}  // namespace quendo
