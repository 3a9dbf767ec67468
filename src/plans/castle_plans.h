// Castle plans: fixed lists of entries, each sending one of the side's pieces (by its piece-list
// slot in the starting position) to one square, written from sente's side. Each side follows
// at most one plan, chosen at every think from the opening class through the class-to-plan
// table and installed as the side's active plan (mirrored for gote). The positional
// generators move pieces toward the active plan's targets; the evaluation scores how far the
// side still is from its castle with castle_plan_distance.
//
// The records come from data/engine/castle_plans.txt through tools/data/extract_castle_plans.py
// (src/plans/castle_plan_data.inc); they are never edited by hand.
#pragma once

#include <cstdint>

#include "search/node_state.h"

namespace quendo {

inline constexpr int castle_plan_count = 46;
inline constexpr int castle_plan_entry_limit = 20;
// A record: the entry count, then the slots, the targets and the flags of the entries.
inline constexpr int castle_plan_bytes = 1 + 3 * castle_plan_entry_limit;
inline constexpr int castle_plan_slot_offset = 1;
inline constexpr int castle_plan_target_offset = 1 + castle_plan_entry_limit;
inline constexpr int castle_plan_flag_offset = 1 + 2 * castle_plan_entry_limit;

// The compiled-in records and the class-to-plan table (byte 0 sente's plan, byte 3 gote's,
// -1 none; the other bytes are 0 and not read).
extern const std::uint8_t castle_plan[castle_plan_count][castle_plan_bytes];
extern const std::int8_t senkei_castle_table[senkei_code_count][6];

// The records installation copies from: the compiled-in ones, put back whole by
// reset_castle_template. Installation adjusts only the side's active copy, never this.
extern std::uint8_t castle_template[castle_plan_count][castle_plan_bytes];

// A side's installed plan: slots and targets are the side's own (gote: slot + 1, 110 - t),
// with the position-dependent target adjustments applied.
struct active_castle_plan_t {
    int plan = -1;
    int count = 0;
    std::uint8_t slot[castle_plan_entry_limit] = {};
    std::uint8_t target[castle_plan_entry_limit] = {};
    std::uint8_t flag[castle_plan_entry_limit] = {};
};
// By side index (gote 0, sente 1).
extern active_castle_plan_t active_castle_plan[2];
// The side's plan index (-1 none), by side index.
extern int castle_plan_index[2];
// The opening class the plans were last chosen from.
extern int castle_plan_senkei;
// Set once plan 1 has given way to plan 10; shared by both sides until the next reset.
extern bool plan_one_settled;

// Side arguments below are side colours (sente 0x80, gote 0); side indexes (1, 0) work too.

// Chooses the side's plan from current_senkei (or the handicap), installs it and returns its
// index; -1 (nothing installed) for a class without a plan.
int choose_castle_plan(int side);
// Copies the record of the plan for the side with its adjustments; the entry count (0 for an
// empty plan and for -1, which installs nothing).
int install_castle_plan(int side, int plan);
// The side's plan from the class-to-plan table, stored without installing; the plan (-1 none).
int set_castle_plan_index(int side, int senkei_code);
// Both plan indexes -1, current_senkei and castle_plan_senkei 0, plan_one_settled cleared.
void reset_castle_plans();
// Puts the compiled-in records back as the installation template (at game set-up).
void reset_castle_template();
// How far the side still is from its castle: the plan's entry terms summed and capped at 100
// (n), answered as n - 10 when the side is the side to move at ply 0, else 10 - n; 0 without
// an installed plan.
int castle_plan_distance(int side);
// The target of the slot in the side's active plan; 0 in game stage 3, without a plan or when
// the slot is not in it.
int castle_plan_target(int side, int piece_slot);
// The target of the slot in the side's installed plan with its flag in *flag (when given); 0
// in game stage 3 or without a plan.
int castle_plan_slot_target(int side, int piece_slot, int* flag = nullptr);
// The flag of the slot in the active plan; -1 in game stage 3, in a handicap game, without a
// plan or when the slot is not in it.
int castle_plan_slot_flag(int side, int piece_slot);

// The plan families other rules name.
int is_yagura_plan(int plan_index);
int is_corner_19_plan(int plan_index);

}  // namespace quendo
