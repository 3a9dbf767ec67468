// The attack proposals: small pattern tests, each recognising one attacking idea (trapping a
// major piece, a skewer, a pawn thrust, a knight fork, ...) and adding the move that pursues it
// with a small priority. gen_attack_proposals (movegen/offence.h) fills proposal_context and
// runs them in a fixed order, each only under its own ply, depth, stage and swing conditions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quendo {

struct proposal_context_t {
    std::uint8_t side_colour = 0;  // side code of the side to move
    std::uint8_t side_index = 0;   // 1 sente, 0 gote
    std::uint8_t enemy_colour = 0;
    std::uint8_t enemy_index = 0;
    int forward = -1;  // one rank toward the enemy: -1 for sente, +1 for gote
    int backward = 1;
    std::uint8_t own_king_sq = 0;    // 0 when the king is not on the board
    std::uint8_t enemy_king_sq = 0;  // 0 when the king is not on the board
};
extern proposal_context_t proposal_context;

// By search_level: the depth up to which a quiet node (swing 5 or less) tries the gold step.
extern const std::uint8_t proposal_depth_table[8];

// When proposal_trace_on is set, gen_attack_proposals appends the name of each proposer whose
// entry conditions held and which it therefore ran.
extern bool proposal_trace_on;
extern std::vector<std::string> proposal_trace;

// Fills proposal_context for the side (side code) from cur_ply.
void fill_proposal_context(int side);

// ---- Against major pieces and along lines (attack_proposals.cpp) -------------------------------
void prop_trap_major();
void prop_trap_rook();
void prop_skewer_line();
void prop_cut_rook_escape();
void prop_promoted_major_entry();
void prop_rook_retreat_on_file();
void prop_rook_at_lance();
void prop_rook_at_advanced_pawn();
void prop_bishop_behind_pawn_line();

// ---- Pawn pushes and drops, knights, golds, silvers, forks, edges and lances -------------------
// (proposals_pawns.cpp, proposals_knights.cpp, proposals_golds.cpp, proposals_edges.cpp)
void prop_pawn_at_bishop_file();
void prop_gold_step_to_king_file();
void prop_pawn_push_open_file();
void prop_pawn_push_at_piece();
void prop_pawn_drop_at_pawn();
void prop_harass_knight();
void prop_rook_behind_tokin();
void prop_pawn_drop_before_slider();
void prop_back_advanced_pawn();
void prop_pawn_drop_mid_ranks();
void prop_edge_attack_followup();
void prop_edge_pawn_drop();
void prop_fifth_rank_push();
void prop_attack_silver_guarded_pawn();
void prop_pawn_lure_knight_fork();
void prop_knight_jump_third_rank();
void prop_bishop_behind_guard();
void prop_attack_enemy_gold();
void prop_gold_drop_at_silver();
void prop_promote_near_king();
void prop_lance_drop_at_edge_pawn();
void prop_knight_approach_fork();
void prop_knight_drop_fork();
void prop_pawn_drop_at_edge_pawn();
void prop_pawn_face_off();
void prop_silver_takes_edge_pawn();
void prop_rook_pawn_push();
void prop_fifth_rank_pawn_support();
void prop_edge_pawn_thrust();
void prop_fork_bishop_rook();
void prop_double_edge_lance();
void prop_attack_golds_back_rank_king();
void prop_lance_front_square();
void prop_opening_silver_advance();

}  // namespace quendo
