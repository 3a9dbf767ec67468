// The engine's node state: what the think main and the node move selection set before the
// generators and plan rules run, and what those read (they write only where a line says so).
// The rest of the engine reads it through these names. The search operations declared at the
// end (mate-search wrappers, history pruning) are defined in search/mate_calls.cpp,
// search/history_prune.cpp and search/node_select.cpp.
#pragma once

#include <cstdint>

#include "position/piece_values.h"
#include "position/types.h"
#include "search/engine_flags.h"

namespace quendo {

// ---- Search state --------------------------------------------------------------------------
// game_stage, search_level and search_depth are in engine_flags.h: search_depth is the
// effective depth (0 at the game position, growing with each ply, less for forcing moves).

inline constexpr int search_level_count = 8;

// search_width, like the level and the depth, is a field of the node state
// (search/think_state.h).
// By search_level: the depth searched at full width.
extern const std::uint8_t full_width_depth[search_level_count];
// By search_level: the depth bound of the rule-based generators before the stage bonus.
extern const std::uint8_t rule_depth_table[search_level_count];
// rule_depth_table at search_level, plus 1 in game stages 0 and 1.
int rule_depth_limit();

// The think's randomness setting: 0 none, 1 in the book only, 3 in the book and in
// thinking; bit 1 allows randomness in thinking.
extern int random_mode;

// Bit 0: the short-mate table (mate hash) is in use; bit 1: the node hash is in use.
// Initially 3 (defined with the mate hash, which reads bit 0); saved by the think and restored
// after it, so that a failed allocation switches the tables off for that think only.
extern std::uint8_t table_enable_flags;
inline constexpr std::uint8_t table_flag_mate_hash = 0x01;
inline constexpr std::uint8_t table_flag_node_hash = 0x02;

// 1 while the attack-line look-ahead searches; the node move selection then runs its
// look-ahead variants.
extern int tseme_active;

// ---- Move tags -----------------------------------------------------------------------------

// The tag byte of a candidate (movlist_entry::tag) and of a search-line entry. Bit 0x40 marks
// a move that looks weak beside its gain (a sacrificing check, a check into a guarded square):
// the root keeps its value 100 lower unless it is the best, and a child entry gets class 2.
enum move_tag : std::uint8_t {
    tag_none = 0,
    tag_brinkmate = 1,         // brinkmate candidate
    tag_check = 2,             // check or mating attack (also a move of the shallow mate search)
    tag_king_plan = 3,         // king-position plan
    tag_opening = 4,           // opening strategy, castle building
    tag_capture = 5,           // capture from the capture list
    tag_level1_droppable = 6,  // the level-1 cut may drop it
    tag_pattern_step = 7,      // step of a built-in pattern sequence
    tag_target_drop = 8,       // a drop aimed at a piece; the extra byte holds its square
    tag_weak = 0x40,           // the bit described above
    tag_weak_check = tag_weak | tag_check,  // 66
    tag_pattern_first = 0xC0,               // 0xC0 + n: the first move of pattern sequence n
};
constexpr bool tag_is_weak(int tag) {
    return (tag & tag_weak) != 0 && tag < tag_pattern_first;
}
constexpr bool tag_is_pattern_first(int tag) {
    return tag >= tag_pattern_first;
}
constexpr int tag_pattern_number(int tag) {
    return tag - tag_pattern_first;
}

// ---- The search line -----------------------------------------------------------------------

// search_line[p] is the move made at ply p, leading to ply p + 1 (as tsume_line); the line is
// a field of the node state (search/think_state.h). Read it through the helpers below,
// which say what a rule means, never by raw index.
// The game's last moves before the root: game_line_before_root[k - 1] is the record's move k
// moves before the position at ply 0 (empty where the game has none). The think sets them from
// the record; move_at(-k) answers them, so a rule reaching back before ply 0 reads the game.
inline constexpr int game_line_depth = 4;
extern search_line_entry game_line_before_root[game_line_depth];
// Fills game_line_before_root from the record's moves up to cur_move_no.
void fill_game_line_before_root();

// The empty entry move_at answers outside the line and the game's last moves.
inline constexpr search_line_entry no_line_move{};
// The move made at the ply (the one leading to ply + 1); for ply = -1..-4 the game's moves
// before the root (game_line_before_root); an empty entry elsewhere. Inline: the line
// predicates of every node read it, often several entries back.
inline const search_line_entry& move_at(int ply) {
    if (static_cast<unsigned>(ply) < static_cast<unsigned>(ply_count)) return search_line[ply];
    return ply < 0 && ply >= -game_line_depth ? game_line_before_root[-ply - 1] : no_line_move;
}
// The move that led to the ply (made at ply - 1); for ply <= 0 the game's moves before the
// root.
inline const search_line_entry& move_into(int ply) {
    return move_at(ply - 1);
}
// At the node of node_ply: the opponent's last move (into node_ply), the side's previous move
// (into node_ply - 1) and the move plies_back plies back (1 is the opponent's last move).
inline const search_line_entry& opponent_last_move(int node_ply) {
    return move_into(node_ply);
}
inline const search_line_entry& side_previous_move(int node_ply) {
    return move_into(node_ply - 1);
}
inline const search_line_entry& move_plies_back(int node_ply, int plies_back) {
    return move_into(node_ply - plies_back + 1);
}

// ---- Node values set by the node move selection ----------------------------------------------

// What a side can win: entries sorted by net gain, best first.
struct capture_entry {
    std::uint8_t attacker = 0;
    std::uint8_t target = 0;
    std::int16_t net = 0;
    std::int16_t gross = 0;
};
inline constexpr int capture_list_capacity = 19;
struct capture_list_t {
    std::uint8_t count = 0;
    capture_entry entry[capture_list_capacity];
};
// [0] the side to move's list (what it can win), [1] the opponent's (its threats).
extern capture_list_t capture_list[2];
// Net gains of the first entries of the side's and the opponent's capture_list (0 when
// empty); the defence generator sets both to 0 at its start.
extern int own_best_gain;
extern int opp_best_gain;
// The larger of the two, possibly raised by the target loop and the opponent's plans; the
// threshold handed to the threat answers.
extern int best_gain;
// Set to 0 before the node's target loop; the target generators raise it.
extern int threat_max;
// 1 when both capture lists hold five entries or more and the best net gains reach 30 (side
// to move) and 20 (opponent).
extern int exchange_rich;
// The square where a just-traded bishop or rook can be taken back, 0 when none.
extern int recapture_square;
// Published by the node move selection for the generators it runs: 1 when the side to move is
// sente, and the attack-map index (1 sente, 0 gote) of the side not to move.
extern std::uint8_t side_is_sente;
extern std::uint8_t opp_index;
// own_best_gain + opp_best_gain when both capture lists hold entries and the side's best
// target is the square of the opponent's best attacker, else 0.
extern int mutual_gain;
// no_pass_move (1 suppresses the pass move at the node): search/think_state.h.
// Length of the opponent's mate threat found at the root (0 none), and the root's threat mode:
// 0 normal, 1 the root list answers a mate threat, 2 the root side is in check in stage 3. Set
// by the think main.
extern int threat_length;
extern int root_threat_mode;
// Destination (promotion bit cleared) of the move into cur_ply (at ply 0 the game's previous
// move); 0 when there is none.
int last_move_to();

// plan_cache (the side's own plans and the opponent's, two copies of plan_list) is declared
// with the plan list in src/plans, whose entry type it copies.

// Per node, ordered by the side to move: own and enemy king squares, the enemy king's escape
// measure, the pressure on each king and the attack weights; king_danger_code per king
// (32, 16, 2, 1 or 0).
struct king_danger_state_t {
    std::uint8_t own_king = 0;
    std::uint8_t enemy_king = 0;
    std::int16_t enemy_escape = 0;
    std::int16_t own_pressure = 0;
    std::int16_t enemy_pressure = 0;
    std::int16_t own_weight = 0;
    std::int16_t enemy_weight = 0;
};
extern king_danger_state_t king_danger_state;
extern std::uint8_t king_danger_code[2];

// ---- Values and evaluation ------------------------------------------------------------------
// piece_values, capture_value, promo_gain, base_value and hand_value: position/piece_values.h.

// Game stage 0..3 of the position of cur_ply (recounts both hands first).
int game_phase();

// What the move (from a square or hand slot; to + 0x80 promotes) threatens to win: the best
// two threats of the moved piece on its destination, each weighed against the defence of its
// square, less 50 above 150. Sets the two results below; search/move_estimate.h has its
// helpers.
int estimate_move_value(int from, int to, int side);
// Side results of estimate_move_value: the moved piece would attack a king from its
// destination; the square of the attacked piece with the best gain.
extern int move_value_gives_check;
extern int move_value_best_target;
// 0..3, the presence of the other side's pieces on the 18 zone squares of the square
// (search/zone_squares.h), oriented by the side (3 a king of either side or an enemy piece
// above a knight, 2 an enemy lance or knight, 1 an enemy pawn). Not king_zone_attack_level,
// which is another rule.
int zone_attack_level(int side, int square);
// 0..4, the largest kind of the other side's pieces on the six squares forward and
// beside the square (0 none, 1 pawn, 2 lance, 3 knight, 4 anything above a knight).
int near_enemy_max_kind(int side, int square);
// 1 when the lance, bishop or rook (promoted or not) on the square reaches target along its
// line through via (a lance forward only): via lies between them or is target, and every
// other square between is empty.
int slider_line_through(int square, int via, int target);
// The number of bishops and rooks the side owns, on the board or in hand (cur_ply).
int count_big_pieces(int side);
// 1 when the square of cur_ply holds a piece of that side (0 for empty squares, walls and
// anything off the board).
int is_sente_piece_at(int square);
int is_gote_piece_at(int square);

// ---- Search operations --------------------------------------------------------------------------

// Positive when the side mates within the depth; a stop unwinds the search (search_stop).
// maps_built 1: the caller built the attack maps of cur_ply (the solver skips its first
// build). The time limit is in milliseconds; 0 means none at plies 0-1 and 10 ms deeper.
int search_tsume_short(int side, int maps_built, int max_depth, int time_limit);
// The same for a node of node_ply whose mate search runs higher up the stack (cur_ply): the
// time rule follows the node that asks.
int search_tsume_short_for(int node_ply, int side, int maps_built, int max_depth, int time_limit);
// The quick mate search for the game search: related_mode picks the related position whose
// mate it tries (quick_search_mode); depth capped at 25, a time of 0 becomes 100 ms.
// A stop unwinds the search; otherwise the solver's result (> 0 a mate, its move in cur_move).
int search_tsume_quick(int side, int related_mode, int depth, int time_limit);
// Depth 1 runs the short search to depth 1; any other depth the long search with its time (50
// ms when 0) and depth as the ply limit. A stop unwinds the search; a long-search table that
// cannot be had answers 0 (no mate found).
int search_tsume_long(int side, int maps_built, int depth, int time_limit);
// The limit the wrappers hand to the solver: 0 stays 0 at plies 0-1 and becomes 10 deeper.
int mate_search_time_limit(int node_ply, int time_limit_ms);
// The square where the side can take back a just-traded bishop or rook, else 0.
int recapture_big_trade_square(int side);
// hist_drop_recaptured_twice: movegen/move_history.h.
// Removes from cur_ply's movlist useless drops, back-and-forth moves and futile
// interpositions by the history of the search line.
void prune_by_history(int side);
// Removes every drop onto the square from cur_ply's movlist.
void movlist_remove_drops_to(int square);

// ---- Opening state ---------------------------------------------------------------------------

// The senkei_code of the current think (0 in game stage 3).
extern std::uint8_t current_senkei;
// The opening classes that rules outside the classifier read by name; the other codes only
// select castle plans and shapes.
inline constexpr int senkei_none = 0;  // no class: the end game, a rook in hand, the receiver
                                       // of most handicaps
// Static rooks facing each other with the rook pawns exchanged or the bishops facing, and
// the giver of a handicap.
inline constexpr int senkei_static_open = 1;
inline constexpr int senkei_yagura = 2;                 // the Yagura family's default class
inline constexpr int senkei_yagura_bishop_in_hand = 3;  // a Yagura with the bishops exchanged
inline constexpr int senkei_bishop_home = 8;  // a static rook with the bishop still at home
// -1 none, or 0 or 1: the built-in opening pattern table the position matches.
extern int fixed_opening_style;
// By senkei_code 0..49: the codes in which sente ranges its rook (1) or gote does (2), 0 else.
inline constexpr int senkei_code_count = 50;
inline constexpr std::uint8_t senkei_family_none = 0;
inline constexpr std::uint8_t senkei_family_sente_ranging = 1;
inline constexpr std::uint8_t senkei_family_gote_ranging = 2;
extern const std::uint8_t senkei_side_class[senkei_code_count];

}  // namespace quendo
