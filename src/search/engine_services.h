// What the engine calls of the move generators (src/movegen) and the plan rules (src/plans):
// the generators' own headers, and the contract of the few entry points that have no header of
// their own (each comment below names where the others are declared).
//
// Results are integers (counts, flags, values); every generator adds to cur_ply's movlist
// through the adders of position/movlist.h.
#pragma once

#include <cstdint>

#include "movegen/board_patterns.h"
#include "movegen/defence.h"
#include "movegen/guard_measures.h"
#include "movegen/king_advance.h"
#include "movegen/king_guard.h"
#include "movegen/move_history.h"
#include "movegen/offence.h"
#include "movegen/positional.h"
#include "movegen/sacrifice_test.h"
#include "plans/castle_plans.h"
#include "plans/king_danger.h"
#include "plans/opening_class.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/target_counter.h"
#include "plans/target_interpose.h"
#include "plans/threat_answers.h"
#include "search/capture_list.h"

namespace quendo {

// ---- Positional, offence and defence generators ---------------------------------------------

// gen_defence and its answers: movegen/defence.h.
// gen_tactical_drops: movegen/offence.h.
// gen_king_guard: movegen/king_guard.h.
// Moves of pieces on the king's side by file distance from the king (built as the king guard's
// rules for the king's side only).
int gen_king_side_moves(int side);
// The positional hub (gen_positional), its generators, the root fill and gen_edge_pawn_push:
// movegen/positional.h.
// gen_attack_moves: movegen/attack_moves.h.

// Castle plans: plans/castle_plans.h; opening classes: plans/opening_class.h.
// list_hanging_pieces: search/capture_list.h.

// gen_offence, the check candidates, offence drops and the king-zone attack:
// movegen/offence.h; test_piece_sacrifice: movegen/sacrifice_test.h.
// Shape tests; each answers 1 when the shape holds.
// The threat replies skip a checking drop when it holds (the negation of the refutation of the
// corner-king check).
int is_corner_king_step_safe(int side, int to, int king_square);
// yagura_edge_pawn_push_unsafe: movegen/board_patterns.h.

// ---- Plans and threats ------------------------------------------------------------------------

// answer_threats, its answer generators and gen_promotion_push_and_raid: plans/threat_answers.h.
// 1..23: the first mating-attack shape of the side against the enemy king (its move in
// cur_move), 0 none.
int detect_king_attack_pattern(int side);
// Plan detection into plan_list (the full detector, the reduced ones, the king-position
// plans): plans/plan_detect.h.

// The target generators, called by the answers to the opponent's captures in this order; the
// score is four times the net gain of the threat.
int gen_target_exchange(int target, int priority, int side);
int gen_target_escape(int attacker, int target, int priority, int side, int handled);
int gen_counter_capture(int attacker, int target, int priority, int side);
void gen_guarded_pawn_strike(int attacker, int target, int priority, int side);
int gen_target_guard(int attacker, int target, int priority, int side, int handled);
// gen_target_interpose: plans/target_interpose.h; gen_pin_attacker, gen_bishop_fork_drop,
// gen_major_target_reply, gen_discovered_counter, gen_fork_reply, gen_knight_vs_pawn_push and
// gen_attack_attacker_defender: plans/target_counter.h.

}  // namespace quendo
