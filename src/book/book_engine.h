// Book moves for the engine. The book keeps its own idea of where the game stands in the
// graph (book_engine_node): the game flow advances it along the opponent's moves
// (book_human), book_computer along its own, and book_modosu takes it back one move; when it
// is lost, a search of the whole graph finds the game position again.
//
// The think entry calls book_computer before it searches:
//   move_pair move;
//   const int rc = book_computer(side, randomness & 1, move, pondering);
//   0: play move (book_engine_eval holds the evaluation code of the position);
//   -1: a stop request arrived; 1 or -3: no book move, search.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "book/book_store.h"
#include "position/position_stack.h"

namespace quendo {

extern book_node* book_tolerant_node;
extern int book_engine_misses;
extern int book_engine_eval;

// What the engine's surroundings tell the book: a stop request (the engine's poll_abort;
// by default the user's stop flag) and whether a pondering worker is running.
struct book_engine_hooks_t {
    std::function<bool()> poll_abort;
    std::function<bool()> ponder_started;
};
extern book_engine_hooks_t book_engine_hooks;

// The class-flag tables: per class, the choices (bits) that accept it, for sente and gote
// to move.
extern const std::array<std::uint16_t, book_class_count> book_class_flags_sente;
extern const std::array<std::uint16_t, book_class_count> book_class_flags_gote;
// The bit a book choice tests, or -1 for the choices that accept every class (and 0, 7, 13
// and 14, which have rules of their own).
int book_choice_bit(int choice);

// The book move for the side: 0 written to move, 1 none, -1 stop request (move.to = 1), -3
// the node of a fresh search holds an illegal move. random bit 0 picks among the candidates
// by the clock's seconds; keep (pondering) leaves book_engine_node where it is.
int book_computer(int side, int random, move_pair& move, int keep);
// The node of the game position on ply 0 by a walk of the whole graph; with tolerant, the
// nodes' edge-pawn flags allow differences, and a match only so is left in
// book_tolerant_node.
book_node* book_search_engine(int tolerant);
// Follows the opponent's move (to << 8 | from, on ply 0 before it is made): 0 followed (or not
// a board move), 1 lost.
int book_human(int move);
// After a take-back: the engine's node goes back to its parent along the record.
void book_modosu();
book_node* book_engine_node_or_search();
// After a tolerant match, whether the move may be played: with the node's file-1 (file-9)
// flag a move to that file only when it is one of the four listed lance and king moves.
bool book_tolerant_move_allowed(const book_node& node, const book_move& move);
// 1 when sente's edge pawn of the file (1 or 9) has been pushed on ply 0.
int book_edge_pawn_pushed(int file);

}  // namespace quendo
