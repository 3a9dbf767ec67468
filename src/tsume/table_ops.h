// The mate tables as the solver nodes use them: every operation reads the key of cur_ply
// (zobrist_key) and the hands of the hand tallies, and turns a hand-slot origin into the
// dropped kind on the way in and back into a hand slot on the way out.
#pragma once

#include <cstdint>

#include "tsume/kai_hash.h"
#include "tsume/mate_hash.h"
#include "tsume/mate_result.h"
#include "tsume/table_key.h"

namespace quendo {

// The key of cur_ply and a side's hand from the hand tallies (side code).
table_key tsume_current_key();
hand_word tsume_hand_of(int side);
// The same hand counted again from the hand slots of cur_ply.
hand_word tsume_hand_recounted(int side);

// A move's origin as the tables keep it: a board square, or the kind of the dropped piece.
int table_from_of(int from);
// The hand slot of cur_ply holding that kind for the side (tsume_find_hand_slot), or the
// square itself for a board origin.
int move_from_of_table(int side, int from);

// Mate hash (side codes).
const mate_hash_entry* mate_hash_probe(int attacker, int depth);
const mate_hash_entry* mate_hash_probe_defence(int defender);
const mate_hash_entry* mate_hash_probe_exact(int side);
// `result`: > 0 mate in that many plies, < 0 no mate within -result.
void mate_hash_store(int attacker, int result, int from, int to_or_mark);
void mate_hash_store_defence(int defender, int result, int from, int to, int flags);
// Allocates the table for the position of cur_ply.
int mate_hash_alloc();

// Solution table.
int kai_hash_alloc();
int kai_hash_add_mate(int side, int from, int to, int distance);
int kai_hash_add_move(int side, int from, int to);
int kai_hash_add_list(int side);
const kai_node* kai_hash_lookup(int attacker);
int kai_hash_first_move(int attacker);
int kai_hash_defences(int defender);
int kai_hash_king_and_captures(int side);
bool kai_hash_has_drop_to(int side, int to);
bool kai_hash_has_move(int side, int from, int to);
bool kai_hash_has_marker9_to(int side, int to);
int kai_hash_delete(int side, int from, int to);

// Mate-result table.
void mate_result_store(int attacker, int length, int from, int to);
const mate_result_entry* mate_result_probe(int attacker);

}  // namespace quendo
