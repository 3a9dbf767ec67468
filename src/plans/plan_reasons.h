// The reason codes of the plans (plan_entry::reason): each names the rule that proposed a plan.
// The threat answers answer an enemy plan by its code, and the node move selection and the
// plan test read a few of them. Related rules may share a code, and the king-position plans
// reuse some codes of the other rules. The numbers show in the driver's output and the tests
// pin them. Each comment says what a plan of the code is, seen from the side that proposes
// it ("enemy" is the other side).
#pragma once

namespace quendo::plan_reason {

// A guarding drop beside the own king (king-position plans).
inline constexpr int king_guard_drop = 0;
// No rule proposes it; a plan of this code would be answered on the diagonals before its target.
inline constexpr int front_diagonal = 1;
// A pawn drop or push that attacks an unpromoted enemy knight.
inline constexpr int knight_pawn_attack = 2;
// A drop that forks two enemy pieces (also the king-position forks).
inline constexpr int fork_drop = 3;
// A lance capture along a file that pins or breaks an enemy pawn chain.
inline constexpr int lance_file_chain = 4;
// A pawn advance onto a square an enemy knight guards, or a pawn drop near the king.
inline constexpr int pawn_advance = 6;
// A pawn push or drop at an enemy knight that costs the pawn.
inline constexpr int knight_pawn_trade = 7;
// A pawn drop or push in front of an enemy lance.
inline constexpr int attack_enemy_lance = 8;
// The capture of an enemy pawn that only a knight defends.
inline constexpr int take_knight_guarded_pawn = 9;
// A move that takes or blocks a flight square of an enemy knight.
inline constexpr int knight_flight_attack = 10;
// A board move to a square that forks two enemy pieces.
inline constexpr int fork_move = 11;
// A bishop drop diagonal to an enemy corner lance.
inline constexpr int bishop_drop_corner = 12;
// A pawn push along a rook's file against an enemy pawn.
inline constexpr int rook_file_pawn_push = 13;
// An attack on an enemy piece whose every move loses material.
inline constexpr int trap_piece = 14;
// A pawn push at an enemy bishop or knight on the edge-corner square.
inline constexpr int corner_pawn_push = 15;
// A blocker move that uncovers a slider's attack on an enemy piece.
inline constexpr int discover_blocker_move = 16;
// A rook or lance behind an own pawn whose push both sides cover equally.
inline constexpr int support_pawn_push = 17;
// A lance taking the piece in front of an enemy gold or rook that cannot leave its file.
inline constexpr int attack_gold_rook = 18;
// A bishop move or drop on a line through a rook or king to an unguarded piece behind.
inline constexpr int bishop_skewer = 19;
// An attack on an enemy bishop or rook.
inline constexpr int attack_major_piece = 20;
// A blocker move that gives check while uncovering a line.
inline constexpr int discover_check_move = 21;
// A blocker move that captures while uncovering a line, or the taking of a lone defender.
inline constexpr int discover_capture = 22;
// An attack on an enemy piece pinned to its king.
inline constexpr int attack_pinned_piece = 23;
// The capture of the defender of an attacked enemy piece.
inline constexpr int exchange_attacked_piece = 24;
// A blocker move that threatens something of its own besides the uncovered line.
inline constexpr int discover_move = 25;
// A gold drop that draws the enemy king off the piece on a rook's line.
inline constexpr int rook_line_gold_drop = 26;
// A pawn drop in front of an enemy knight or silver that guards another piece.
inline constexpr int pawn_hits_guard_drop = 27;
// A pawn dropped on the enemy's fourth rank below a covered square.
inline constexpr int pawn_drop_strike = 28;
// A piece put between an enemy piece and its slider defender.
inline constexpr int line_square_attack = 29;
// A pawn push in front of an enemy knight or silver that guards another piece.
inline constexpr int pawn_hits_guard_push = 30;
// A move against an enemy knight that has no safe move.
inline constexpr int trapped_knight_move = 31;
// A silver or bishop drop beside the square in front of the enemy king on its second rank.
inline constexpr int silver_gold_at_corner = 32;
// A capture or silver or gold drop next to the enemy king.
inline constexpr int king_side_capture = 33;
// A capture of a silver, gold, bishop or rook while the enemy king has few flights.
inline constexpr int capture_near_mate = 34;
// A pawn or lance drop in front of an enemy gold or rook with at most one flight square.
inline constexpr int drop_in_front = 35;
// A drop two ranks in front of an enemy king on its back rank.
inline constexpr int backrank_drop = 36;
// The own piece stepping off a file that holds both kings.
inline constexpr int kings_same_file = 37;
// A checking knight drop beside an enemy piece next to its king.
inline constexpr int knight_check_drop = 38;
// A pawn, lance or rook drop in front of an enemy pawn or lance beside its king.
inline constexpr int king_side_pawn_drop = 39;
// A silver drop beside the enemy king, backed by a horse or dragon.
inline constexpr int silver_beside_king = 40;
// A rook taking the bishop in the enemy castle.
inline constexpr int castle_bishop_takes = 41;
// The edge pawn push on 25 against the enemy castle.
inline constexpr int edge_pawn_25 = 42;
// A rook-backed bishop taking the piece in front of the enemy king on its second rank.
inline constexpr int rook_file_bishop = 43;
// A gold drop beside the enemy king on its second rank.
inline constexpr int king_side_gold_drop = 44;
// A drop in front of the enemy king on its second rank.
inline constexpr int king_front_drop = 45;
// A gold drop diagonally in front of an enemy rook boxed by its own pieces.
inline constexpr int gold_drop_at_rook = 46;
// A lance or rook behind an own lance or rook on a file next to the enemy king's.
inline constexpr int lance_rook_file_drop = 47;
// A pawn push or drop on a bishop's diagonal.
inline constexpr int bishop_diagonal = 48;
// An attack on an enemy lance stuck behind its own pawn.
inline constexpr int attack_stuck_lance = 49;
// A gold onto the square diagonally two files aside of the back-rank enemy king.
inline constexpr int gold_drop_king_diagonal = 50;
// A check at an enemy piece that only its king defends.
inline constexpr int attack_king_only_guard = 51;
// A pawn drop between a trapped enemy piece and its slider defender.
inline constexpr int pawn_drop_line = 52;
// A push against an enemy rook on the edge that wins the piece beside it.
inline constexpr int rook_edge_push = 53;
// A gold or rook drop in front of a piece diagonally before the enemy king.
inline constexpr int drop_beside_king_piece = 54;
// A pawn drop that traps an enemy silver.
inline constexpr int trap_silver_drop = 55;
// A drop two squares diagonally from the enemy king's gold.
inline constexpr int king_diagonal_drop = 56;
// A silver or gold drop on 62 against the enemy castle.
inline constexpr int castle_silver_gold_62 = 57;
// A piece stepping out of the way of an own pawn's advance.
inline constexpr int clear_pawn_path = 58;
// A promoting silver move that forks two enemy pieces.
inline constexpr int silver_promote_fork = 59;
// A lance drop against the enemy king on its second rank.
inline constexpr int rank2_lance_drop = 60;
// A gold drop between an enemy rook and the piece in front of it.
inline constexpr int gold_drop_front_of_rook = 61;
// A pawn drop against the enemy king on its second rank.
inline constexpr int rank2_pawn_drop = 62;
// A drop on the square in front of the enemy king on its second rank.
inline constexpr int rank2_pawn_lure = 63;
// A bishop drop on 41 against the enemy king on its second rank.
inline constexpr int rank2_bishop_drop_41 = 64;
// A pawn push that opens a rook's and a bishop's lines at the enemy king.
inline constexpr int rook_bishop_line_pawn = 65;
// The capture of another piece that the lone defender of an attacked piece guards.
inline constexpr int remove_guard = 66;
// A pawn push at an enemy king on the edge file.
inline constexpr int edge_king_pawn_push = 67;
// A silver drop backed by a horse against the enemy king on its second rank.
inline constexpr int rank2_silver_by_horse = 68;
// A move beside an enemy gold.
inline constexpr int gold_attack = 69;
// A pawn push attacking a trapped enemy silver.
inline constexpr int trap_silver_push = 70;
// An early gold drop against the enemy king on its second rank.
inline constexpr int early_gold_drop = 71;
// The promoting edge move against the enemy king in the 99 corner.
inline constexpr int corner99_edge_promote = 73;
// A knight drop on 75 against the gold on 63.
inline constexpr int castle_knight_drop_75 = 74;
// A lance, silver or gold drop on 63 against the enemy castle.
inline constexpr int castle_drop_63 = 75;
// A silver or gold drop on 71 beside the enemy king on 82.
inline constexpr int castle_silver_bishop_71 = 76;
// A rook advance next to the enemy king, backed by a lance or along its file.
inline constexpr int rook_entry_next_king = 77;
// A lance drop on 63 backed by a rook.
inline constexpr int castle_lance_drop_63 = 78;
// A silver or bishop drop next to the enemy king.
inline constexpr int king_back_diag_drop = 79;
// A gold drop on 72 against the enemy castle; the corner-king plans reuse it.
inline constexpr int gold_drop_72 = 80;
// A rook-backed fifth-rank pawn or silver push; the corner-king plans reuse it.
inline constexpr int rook_file_push = 81;
// A pawn drop behind pieces next to the enemy king.
inline constexpr int pawn_drop_king_back = 82;
// A gold step that traps an enemy rook on the own back rank.
inline constexpr int gold_traps_back_rook = 83;
// A forward attack of the piece ahead of a rook.
inline constexpr int rook_file_front_piece = 84;
// The captures on 31, 41 and 42 and the gold drop on 21 at a corner king.
inline constexpr int corner_gold_capture = 85;
// The capture of an enemy knight at a corner king.
inline constexpr int corner_knight_capture = 86;
// A knight drop against an enemy king on 51.
inline constexpr int king51_knight_drop = 87;
// A silver, bishop or gold drop on 21 at an enemy back-rank king.
inline constexpr int backrank_drop_21 = 88;
// The edge pawn's push beside a gold that guards the pawn in front of the rook.
inline constexpr int edge_pawn_exchange = 89;
// A promoted minor piece stepping beside an enemy silver.
inline constexpr int tokin_beside_silver = 90;
// A checking rook drop or move with an unguarded piece behind.
inline constexpr int rook_check_skewer = 91;
// The capture of an enemy knight so that a knight drop would trap a rook.
inline constexpr int knight_capture_rook_trap = 92;
// A gold drop behind the enemy king that attacks a piece.
inline constexpr int gold_drop_king_back = 93;
// A lance drop on a rook's file below an enemy pawn near its camp.
inline constexpr int lance_drop_rook_file = 94;
// A knight drop forking two enemy pieces.
inline constexpr int knight_fork_drop = 95;
// The promotion of a silver ahead of a rook.
inline constexpr int silver_promote_ahead = 96;
// A drop or move onto a key square in front of the enemy back-rank king.
inline constexpr int backrank_occupy = 97;
// A capture two files beside the enemy king, backed by a rook.
inline constexpr int rook_beside_king = 98;
// The capture of the enemy pawn two squares ahead of a fifth-rank pawn.
inline constexpr int capture_pawn_beyond_fifth = 99;
// A blocker move through which a slider hits a piece behind an enemy piece.
inline constexpr int slider_xray = 100;
// A doubled lance taking a third-rank pawn guarded by knight and king.
inline constexpr int lance_takes_third_rank_pawn = 101;
// A gold drop at an enemy back-rank king.
inline constexpr int backrank_gold_drop = 102;
// A pawn push or drop in front of an enemy silver whose escapes are covered.
inline constexpr int silver_pawn_wedge = 103;
// A capture in the enemy camp by the piece in front of a rook.
inline constexpr int front_piece_capture = 104;
// A pawn push or drop on 34 against a rook or gold on 82.
inline constexpr int pawn34_rook82 = 106;
// A bishop drop on 71 against the gold on 82.
inline constexpr int bishop_drop71_gold82 = 107;
// A rook entry into the enemy camp.
inline constexpr int rook_entry = 108;
// A silver or gold drop in front of an enemy corner king.
inline constexpr int corner_silver_front_drop = 109;
// A capture at an enemy king on 42.
inline constexpr int king42_capture = 110;
// A knight drop next to the square in front of the enemy back-rank king.
inline constexpr int backrank_knight_drop = 111;
// A lance drop in front of the enemy back-rank king.
inline constexpr int backrank_lance_drop = 112;
// A knight or lance onto 23 against the enemy corner king.
inline constexpr int corner_knight_or_lance_23 = 113;
// A knight drop on 16 against an enemy king on 22.
inline constexpr int knight_drop16 = 114;
// A knight drop on 24 against an enemy king on 22.
inline constexpr int knight_drop24 = 115;
// A piece between a rook and an own fourth-rank pawn stepping off the file.
inline constexpr int rook_file_piece_escape = 116;
// A pawn push at an enemy piece pinned in front of its king.
inline constexpr int pinned_pawn_push = 117;
// A pawn drop on 22 against the enemy castle.
inline constexpr int pawn_drop_22 = 118;
// A rook capturing the bishop on 22 beside a gold on 32.
inline constexpr int gold32_rook_capture = 119;
// A silver drop at the gold beside an enemy back-rank king.
inline constexpr int backrank_silver_at_gold = 120;
// A pawn drop under an enemy pawn on its second rank.
inline constexpr int pawn_drop_under_pawn = 121;
// A gold drop beside the square in front of an enemy rook near its king.
inline constexpr int gold_beside_square = 122;
// A bishop drop or move on a diagonal at an enemy corner king.
inline constexpr int corner_bishop_diagonal = 123;
// A drop in front of doubled rooks on the enemy king's file.
inline constexpr int doubled_rooks_king_drop = 124;
// A piece stepping off the square in front of the enemy king.
inline constexpr int vacate_king_front = 125;
// A lance drop at the enemy corner.
inline constexpr int lance_drop_corner = 126;
// A pawn push or drop against the pawn in front of an enemy lance.
inline constexpr int pawn_at_lance_pawn = 127;
// A piece in front of a rook stepping out of its way.
inline constexpr int front_piece_escape = 128;
// A pawn drop in front of an enemy rook.
inline constexpr int pawn_drop_rook = 129;
// A rook drop that skewers an enemy silver with its bishop behind.
inline constexpr int silver_rook_skewer_drop = 130;
// A rook drop that traps an enemy silver on its back rank from the side.
inline constexpr int silver_rook_side_drop = 131;
// The capture of enemy pieces of a slot range.
inline constexpr int capture_slots = 132;
// The capture of the lone defender of a piece behind a blocker.
inline constexpr int discover_defender_capture = 133;
// A knight capture of an edge pawn beside an enemy corner lance.
inline constexpr int edge_lance_takes_pawn = 134;
// A pawn push to promotion near the enemy king.
inline constexpr int pawn_promote_push = 135;
// A gold drop beside an enemy bishop or rook near its king.
inline constexpr int gold_beside_major = 136;
// A knight drop at a trapped enemy piece and the piece in front of it.
inline constexpr int knight_drop_front = 137;
// A knight drop or move beside the enemy king's exit.
inline constexpr int king_exit_knight = 138;
// A move off a lance's file that uncovers the lance.
inline constexpr int lance_line_attack = 140;
// A lance drop on 62 backed by a rook.
inline constexpr int castle_lance_drop_62 = 141;
// A bishop drop or move on a diagonal square that attacks an enemy piece.
inline constexpr int bishop_drop_fork = 142;
// A knight attack at an enemy back-rank king.
inline constexpr int backrank_knight_attack = 143;
// A pawn or lance break on the enemy king's file.
inline constexpr int pawn_lance_file_break = 144;
// A drop or move beside the piece that blocks an enemy rook.
inline constexpr int boxed_rook_blocker = 145;
// The capture of an enemy piece that is defended once.
inline constexpr int capture_lone_defended = 146;
// The front lance of two taking an enemy pawn.
inline constexpr int lance_battery_takes_pawn = 147;
// An attack on an enemy piece pinned near its king.
inline constexpr int pinned_piece_attack = 148;
// A silver drop on 22 against the bishop.
inline constexpr int silver_drop_22_bishop = 149;
// A move at the guard of an enemy rook's diagonal square.
inline constexpr int rook_diagonal_guard = 150;
// A silver, gold or bishop drop on 32 beside an enemy corner king.
inline constexpr int corner_drop_32 = 151;
// A lance drop behind an own pawn on the enemy corner king's file.
inline constexpr int corner_lance_behind_pawn = 152;
// A silver or gold drop at an enemy king on its second rank.
inline constexpr int rank2_silver_gold_drop = 154;
// The pawn push on 25 against the enemy castle.
inline constexpr int pawn25_push = 155;
// A lance drop behind a pawn wall.
inline constexpr int lance_drop_behind_piece = 156;
// A capture of a gold beside the enemy back-rank king.
inline constexpr int backrank_gold_takes = 157;
// A gold capture while an enemy bishop is stuck in the own corner.
inline constexpr int trapped_bishop_gold_capture = 159;
// A rook capture on 24.
inline constexpr int rook_takes_24 = 160;
// A silver for gold exchange on a trapped silver.
inline constexpr int silver_gold_exchange = 161;
// A pawn drop on 34 at the enemy bishop.
inline constexpr int pawn_drop_34_bishop = 162;
// A bishop drop or move on the diagonal from an enemy rook or king.
inline constexpr int diagonal_approach = 163;
// A flank attack at an enemy back-rank king.
inline constexpr int backrank_flank_attack = 164;
// A rook drop behind an enemy silver that cannot move forward.
inline constexpr int rook_drop_silver_trap = 165;
// An attack on the square a trapped piece's attacker would uncover.
inline constexpr int hit_defender = 166;
// A knight on 25 against an enemy king on 22.
inline constexpr int king22_knight25 = 167;
// A move onto an empty, unwatched key square of the enemy castle.
inline constexpr int occupy_square = 168;
// A silver, gold or bishop drop near the enemy king.
inline constexpr int king_near_drops = 169;
// A drop in front of the gold beside an enemy back-rank king.
inline constexpr int backrank_gold_front_drops = 170;
// A pawn push that opens a lance-backed pawn exchange under an enemy lance.
inline constexpr int lance_pawn_front = 172;
// A checking drop behind an enemy king on 22.
inline constexpr int king22_back_check_drop = 173;
// A gold, silver or bishop drop in front of the pawn ahead of a rook.
inline constexpr int pawn_front_gold_drop = 174;
// A rook moving, promoted, next to the enemy king.
inline constexpr int rook_promote_next_king = 175;
// A fifth-rank pawn's push into an exchange of pawns.
inline constexpr int pawn_push_exchange = 176;
// A promoted pawn, lance or knight moving in front of an enemy silver.
inline constexpr int tokin_behind_silver = 177;
// A rook breaking the silver of an enemy castle on 82.
inline constexpr int castle82_rook_silver_break = 178;
// A silver or bishop drop behind an enemy king on its second rank.
inline constexpr int rank2_drop_behind = 179;
// The capture of the gold in front of an enemy back-rank king.
inline constexpr int backrank_gold_capture = 180;
// A capture of a gold diagonally in front of an enemy king on its second rank.
inline constexpr int rank2_gold_capture = 181;
// The bishop's promotion on 43.
inline constexpr int bishop_promote_43 = 182;
// A pawn drop in front of an enemy rook with a piece behind the drop square.
inline constexpr int rook_front_pawn = 183;
// A pawn promotion past an enemy lance.
inline constexpr int pawn_promote_edge = 184;
// A drop on 43 against an enemy king on 22.
inline constexpr int king22_drop43 = 185;
// A pawn attack at the silver beside an enemy back-rank king.
inline constexpr int backrank_pawn_at_silver = 186;
// A piece between a rook and an own fourth-rank pawn stepping aside.
inline constexpr int rook_file_piece_aside = 187;
// A silver or rook drop two ranks behind an enemy king on its second rank.
inline constexpr int rank2_wall_drop = 188;
// A gold drop on 32 at an enemy corner king.
inline constexpr int corner_gold_drop_32 = 189;
// A pawn on 24 on the rook's file.
inline constexpr int pawn24_rook_file = 191;
// A gold drop on 62 against the enemy castle.
inline constexpr int gold_drop_62 = 192;
// A gold or silver drop at a pawn in front of a gold or silver beside a rook.
inline constexpr int gold_silver_drop_pawn = 193;
// A rook behind the pawn on 24.
inline constexpr int rook_behind_pawn24 = 194;
// A middle-rank pawn stepping up at a piece two squares ahead.
inline constexpr int pawn_push_at_piece = 195;
// A pawn or lance drop on 32 at an enemy corner king.
inline constexpr int corner_pawn_drop_32 = 196;
// A silver or gold drop on 33 at an enemy corner king.
inline constexpr int corner_drop_33 = 197;
// A promoted minor piece stepping toward the enemy king's file.
inline constexpr int promoted_approach = 198;
// A lance drop behind enemy pieces in front of an own fourth-rank pawn.
inline constexpr int lance_drop_sandwich = 199;
// A bishop or silver drop at an enemy back-rank king.
inline constexpr int backrank_bishop_silver_drop = 200;
// The capture of the pawn on 14 at an enemy king on 22.
inline constexpr int king22_pawn14_capture = 201;
// A fifth-rank pawn push against the enemy castle.
inline constexpr int fifth_rank_pawn_push = 202;
// A knight drop against the enemy castle.
inline constexpr int knight_drop_castle = 203;
// A silver capture on 24.
inline constexpr int silver_takes_24 = 204;
// A bishop capture on 52.
inline constexpr int bishop_takes_52 = 205;

}  // namespace quendo::plan_reason
