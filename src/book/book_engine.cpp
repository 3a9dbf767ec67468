/*
 * Picks the engine's move from the loaded book and keeps book_engine_node in step with the game.
 * book_computer starts from that node or, when it is null, has book_search_engine walk the graph
 * until a node's position equals the one on ply 0. The node's entries then pass filters for mark,
 * child, edge pawns and opening class, and the chosen move is checked for legality. book_human and
 * book_modosu move the same node after moves made elsewhere, and setting it to null is how any
 * function here asks for a new search.
 */
#include "book/book_engine.h"

#include <vector>

#include "book/book_graph.h"
#include "book/book_walk.h"
#include "platform/platform.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "search/engine_flags.h"
#include "settings/settings.h"

namespace quendo {

book_node* book_tolerant_node = nullptr;
int book_engine_misses = 0;
int book_engine_eval = 0;

// With these defaults no ponder worker is reported, so book_computer counts its misses from move
// 30 on.
book_engine_hooks_t book_engine_hooks{
    [] { return user_abort.load() != 0; },
    [] { return false; },
};

// Bit k of a word: the class suits the choices that test bit k. Classes 33-49 suit none.
const std::array<std::uint16_t, book_class_count> book_class_flags_sente = {
    0xFFFF, 0x003E, 0x803E, 0x803E, 0x803E, 0x00BE, 0x003E, 0x80C1, 0x803E, 0x001A, 0x80C1,
    0x803E, 0x00FF, 0x001A, 0x80C1, 0x0001, 0x0006, 0x80C1, 0xFFFF, 0x802A, 0x80C1, 0x803A,
    0x80C1, 0x803E, 0x80C1, 0x803E, 0x803E, 0x803E, 0x803E, 0x8041, 0x8081, 0x8101, 0x8001};
const std::array<std::uint16_t, book_class_count> book_class_flags_gote = {
    0xFFFF, 0x003E, 0x803E, 0x803E, 0x80C1, 0x00BE, 0x003E, 0x803E, 0x803E, 0x80C1, 0x001A,
    0xFFFF, 0x803E, 0x80C1, 0x001A, 0x0001, 0x80C1, 0x0006, 0xFFFF, 0x80C1, 0x802A, 0x80C1,
    0x803A, 0x80C1, 0x803E, 0x8041, 0x8081, 0x8101, 0x8001, 0x803E, 0x803E, 0x803E, 0x803E};

// For example choice 12 tests bit 15: with sente to move, class 2 (0x803E) has it and class 1
// (0x003E) does not.
int book_choice_bit(int choice) {
    switch (choice) {
        case 2:
            return 0;
        case 3:
            return 1;
        case 4:
            return 2;
        case 5:
            return 3;
        case 6:
            return 4;
        case 8:
            return 6;
        case 9:
            return 7;
        case 10:
            return 8;
        case 12:
            return 15;
        default:
            return -1;
    }
}

namespace {

constexpr int sente_pawn = sente | kind_pawn;
constexpr int sente_rook = sente | kind_rook;
constexpr int sente_king = sente | kind_king;
constexpr int gote_pawn = gote | kind_pawn;
constexpr int gote_rook = gote | kind_rook;
constexpr int gote_king = gote | kind_king;

int choice_of(int side) {
    return book_choice[side == sente ? 0 : 1];
}

// An empty hook counts as no stop request.
bool stop_requested() {
    return book_engine_hooks.poll_abort && book_engine_hooks.poll_abort();
}

bool on_square(int piece, std::initializer_list<int> squares) {
    for (int s : squares)
        if (ply_board[0][s] == piece) return true;
    return false;
}

bool is_move(const book_move& m, int from, int to) {
    return m.from == from && m.to == to;
}

}  // namespace

// The edge-pawn whitelists of a tolerant match: the lance one step up and the king into the
// corner, for either side.
bool book_tolerant_move_allowed(const book_node& node, const book_move& m) {
    // The pairs hold board squares on both ends, so a drop on a flagged edge file matches none of
    // them and is refused. Moves to other files pass whatever the flags are.
    const int file = file_of(target_of(m.to));
    if (file == 1 && (node.flags & book_flag_file1))
        return is_move(m, 11, 12) || is_move(m, 19, 18) || is_move(m, 22, 11) || is_move(m, 28, 19);
    if (file == 9 && (node.flags & book_flag_file9))
        return is_move(m, 91, 92) || is_move(m, 99, 98) || is_move(m, 82, 91) || is_move(m, 88, 99);
    return true;
}

namespace {

// Whether the child's opening class suits the side's book choice (even games only).
bool class_suits(const book_node& child, const book_move& m, int side_to_move, int choice) {
    // A child without a class (0) suits every choice, so unclassified lines stay playable.
    const int klass = book_class_of(child);
    if (klass == 0) return true;
    const std::uint16_t flags = side_to_move == sente
                                    ? book_class_flags_sente[static_cast<std::size_t>(klass)]
                                    : book_class_flags_gote[static_cast<std::size_t>(klass)];
    auto has = [flags](int bit) { return (flags >> bit & 1) != 0; };
    switch (choice) {
        // Both choices need bit 5: for sente, class 6 (0x003E) passes and class 7 (0x80C1) fails.
        case 7:
        case 14:
            if (!has(5)) return false;
            // Bear-in-a-hole repertoires never walk the king's pawn forward past the king.
            if (side_to_move == sente && ply_board[0][78] == sente_king && is_move(m, 87, 86))
                return false;
            if (side_to_move == gote && ply_board[0][32] == gote_king && is_move(m, 23, 24))
                return false;
            return true;
        // The accepted classes depend on the opponent's setup on ply 0: bit 0 always suits, bit 5
        // only against the rook squares or advanced pawn listed below. Sente's class 1 (0x003E)
        // has bit 5 but not bit 0, so it passes with gote's rook on 32 and fails with it on 82.
        case 13:
            if (side_to_move == sente) {
                const bool ranging =
                    on_square(gote_rook, {22, 32, 42, 52, 34}) || ply_board[0][35] == gote_pawn;
                return ranging ? has(5) || has(0) : has(0);
            } else {
                // While cur_move_no is 1 and sente's pawn stands on 76, the reply 83 to 84 is
                // refused whatever its class.
                if (cur_move_no == 1 && ply_board[0][76] == sente_pawn && is_move(m, 83, 84))
                    return false;
                const bool ranging = on_square(sente_rook, {88, 78, 68, 58, 76});
                return ranging ? has(5) || has(0) : has(0);
            }
        default: {
            // A choice without a bit accepts every class here, even those whose table word is 0.
            const int bit = book_choice_bit(choice);
            return bit < 0 || has(bit);
        }
    }
}

}  // namespace

// A pawn on rank 4 counts by itself; on ranks 5 to 7 it counts only with a piece directly in
// front. A pawn on 16 gives 1 when 15 is occupied and 0 when 15 is empty.
int book_edge_pawn_pushed(int file) {
    const std::uint8_t* board = ply_board[0];
    if (board[make_square(file, 4)] == sente_pawn) return 1;
    for (int rank = 5; rank <= 7; ++rank)
        if (board[make_square(file, rank)] == sente_pawn && board[make_square(file, rank - 1)])
            return 1;
    return 0;
}

// The move is written before it is checked, so the caller must go by the return code and not by
// the contents of move. The loop runs at most twice: once with a node kept from earlier and once
// more after a fresh search.
int book_computer(int side, int random, move_pair& move, int keep) {
    if (stop_requested()) {
        move.to = 1;
        return -1;
    }
    if (book_store.ref_count == 0 || book_store.nodes.empty() || choice_of(teban) == 0) return 1;
    // When exactly one side has choice 0, the kept node is dropped and the position is searched
    // for on every call.
    if ((book_choice[0] == 0) != (book_choice[1] == 0)) book_engine_node = nullptr;
    ply0_scope guard;
    int attempts = 0;
    bool tolerant = false;
    bool check_misses = true;
    while (true) {
        if (!book_engine_node) {
            // After six counted misses the costly walk is skipped until a search succeeds or a
            // book is loaded. The limits here and on the next lines apply to searching only; a
            // node already held is still used after move 80.
            if (check_misses && book_engine_misses >= 6) return 1;
            ++attempts;
            if (cur_move_no > 80) return 1;
            book_engine_node = book_search_engine(1);
            tolerant = book_tolerant_node != nullptr;
            if (book_engine_node && tolerant) {
                // A tolerant match is given up when sente's pawn on a flagged edge file has been
                // pushed. It then counts as a miss like a failed search.
                const int f = book_engine_node->flags;
                if (((f & book_flag_file1) && book_edge_pawn_pushed(1)) ||
                    ((f & book_flag_file9) && book_edge_pawn_pushed(9)))
                    book_engine_node = nullptr;
            }
            if (!book_engine_node) {
                const bool ponder_running =
                    book_engine_hooks.ponder_started && book_engine_hooks.ponder_started();
                if (!ponder_running && cur_move_no >= 30) ++book_engine_misses;
                return 1;
            }
            book_engine_misses = 0;
        }
        // The reference keeps naming this node after book_engine_node moves on to the child below.
        book_node& node = *book_engine_node;
        // A stop code in the first entry ends the book here, whatever the other entries hold.
        if (node.moves[0].to == book_to_stop) return 1;

        std::vector<int> candidates;
        // The class is read from the child, as it describes the position the move leads to.
        // Handicap games skip the class test.
        for (int i = 0; i < book_entries; ++i) {
            book_node* child = book_child(&node, i);
            if (book_mark_of(&node, i) != book_good || !child || !book_is_move_to(node.moves[i].to))
                continue;
            if (tolerant && !book_tolerant_move_allowed(node, node.moves[i])) continue;
            if (teai == teai_even && !class_suits(*child, node.moves[i], teban, choice_of(teban)))
                continue;
            candidates.push_back(i);
        }
        if (candidates.empty()) {
            book_engine_node = nullptr;
            return 1;
        }
        std::size_t pick = 0;
        if (random & 1) {
            // At second 47 with three candidates, 47 % 3 = 2 picks the third. With bit 0 clear the
            // first suitable entry is always played.
            const auto seconds = static_cast<std::size_t>(platform::wall_clock() % 60);
            pick = seconds % candidates.size();
        }
        const int i = candidates[pick];
        const int from = book_move_from(side, node.moves[i]);
        const int to = node.moves[i].to;
        move.from = static_cast<std::uint8_t>(from);
        move.to = static_cast<std::uint8_t>(to);
        // An evaluation of 0 means the node has none of its own, so one is inherited.
        book_engine_eval = node.eval != 0 ? node.eval : book_inherit_eval(&node);
        if (keep == 0) {
            book_engine_node = book_child(&node, i);
            if (!book_engine_node) return 1;
        }
        // An illegal move means the node does not fit the board. A node kept from an earlier call
        // (attempts 0) earns one fresh search, which may run even past the miss limit; a node just
        // searched for gives -3.
        if (check_move(from, to, side) != move_legal) {
            book_engine_node = nullptr;
            if (choice_of(teban) == 0) return 1;
            if (attempts >= 1) return -3;
            check_misses = false;  // a fresh search without the miss check
            continue;
        }
        // Asked again because a stop may have arrived during the walk.
        if (stop_requested()) {
            move.to = 1;
            return -1;
        }
        // The board differs from a tolerantly matched node, so its child cannot be followed
        // either; the next call searches again, even when keep is set.
        if (tolerant) book_engine_node = nullptr;
        return choice_of(side) == 0 ? 1 : 0;
    }
}

// The game position goes to ply 1 and is compared with ply 2 at each node where the same side is
// to move. An exact match ends the walk. A tolerant one is only remembered, the latest replacing
// earlier ones, so an exact match found later still wins.
book_node* book_search_engine(int tolerant) {
    book_tolerant_node = nullptr;
    if (book_store.nodes.empty() || teai >= teai_other) return nullptr;
    copy_ply(0, 1);
    setup_handicap(teai, 2);
    const int game_side = teban;
    int tolerant_index = -1;
    const int found = book_walk(
        2,
        [&](int index, int side, int) {
            if (side != game_side) return walk_node::expand;
            const book_node& n = book_store.nodes[static_cast<std::size_t>(index)];
            const int flags = tolerant ? n.flags & (book_flag_file1 | book_flag_file9) : 0;
            const int same = book_walk_compare(1, 2, flags);
            if (same == 0) return walk_node::found;
            if (same == 2) tolerant_index = index;
            return walk_node::expand;
        },
        [](int, int, int, int, int) { return walk_move::take; }, [](int) {});
    if (found >= 0) return book_node_at(found);
    book_tolerant_node = tolerant_index >= 0 ? book_node_at(tolerant_index) : nullptr;
    return book_tolerant_node;
}

// The entry's mark is not looked at, so an opponent's move marked bad is followed too. A move such
// as 76 << 8 | 77 = 19533 has target 76; targets up to 10 are not board moves and leave the node
// alone. A move without a matching child loses the node.
int book_human(int move) {
    if (move_to(move) <= 10) return 0;
    if (book_store.ref_count == 0 || !book_engine_node) return 1;
    ply0_scope guard;
    for (int i = 0; i < book_entries; ++i) {
        if (!book_child(book_engine_node, i)) continue;
        if (!book_entry_matches(*book_engine_node, i, move, teban)) continue;
        book_engine_node = book_child(book_engine_node, i);
        return 0;
    }
    book_engine_node = nullptr;
    return 1;
}

void book_modosu() {
    if (book_store.ref_count > 0) book_engine_node = book_parent(book_engine_node);
}

// The search made here accepts exact matches only, and the result may be null.
book_node* book_engine_node_or_search() {
    if (!book_engine_node) book_engine_node = book_search_engine(0);
    return book_engine_node;
}

}  // namespace quendo
