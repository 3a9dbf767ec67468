/*
 * Finds a node by replaying the book's moves from the handicap's start until a match function
 * accepts the position reached. The target is copied from ply 0 to ply 1 and the walk plays on ply
 * 2, so the game position survives the search itself. Two of the searches then rebuild the record
 * and ply 0 from the path found; the reference search leaves both alone.
 */
#include "book/book_search.h"

#include "book/book_comments.h"
#include "book/book_graph.h"
#include "platform/platform.h"
#include "position/game_position.h"
#include "position/move_rules.h"
#include "position/repetition.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "record/kifu_tree.h"

namespace quendo {

namespace {

// The walk over the graph on ply 2 from the handicap's start; ply 1 holds the target.
// match(index, side) decides; each move is checked by the rules, and an illegal one asks
// whether to stop (with the entry number when numbered).
template <class Match>
book_search_result search_walk(Match match, bool numbered) {
    // The result starts with node -1, so no book or a handicap without one reads as not found.
    book_search_result result;
    if (book_store.nodes.empty() || teai >= teai_other) return result;
    copy_ply(0, 1);
    setup_handicap(teai, 2);
    result.node = book_walk(
        2,
        [&](int index, int side, int) {
            return match(index, side) ? walk_node::found : walk_node::expand;
        },
        [&](int, int entry, int from, int to, int side) {
            // An illegal move leaves the choice to the user: yes ends the whole walk, no passes
            // over this move and goes on. Entry 0 is shown as 第1手.
            if (check_move(from, to, side) == move_legal) return walk_move::take;
            platform::play_warning_beep();
            const std::string where =
                numbered ? "（第" + std::to_string(entry + 1) + "手）" : std::string();
            return platform::ask_yes_no("データに異常がありました" + where +
                                        "。\n検索を中止しますか？")
                       ? walk_move::stop
                       : walk_move::skip;
        },
        [](int) {}, &result.path);
    // The last frame is the node found, or the node whose illegal move stopped the walk.
    if (result.node >= 0 && !result.path.empty()) result.side = result.path.back().side;
    return result;
}

// Replays the path on ply 0 into an emptied record.
void rebuild_record(const std::vector<walk_frame>& path, bool comments) {
    kifu_clear();
    setup_new_game(teai);
    cur_ply = 0;
    refresh_cur_pointers();
    // Frame 0 is the start position and has no move. Each later frame holds the move that led to
    // it, so the mover is the side of the frame before.
    for (std::size_t d = 1; d < path.size(); ++d) {
        const walk_frame& f = path[d];
        const int side = path[d - 1].side;
        // The slot noted in the walk belongs to ply 2, so the dropped kind is looked up again in
        // the hand as it stands now.
        const int from =
            is_hand_slot(f.from) ? find_hand_slot(side, unpromoted_kind(f.piece)) : f.from;
        if (kifu_add_move(0, from, f.to, 0) != 0) break;
        teban = side;
        advance_game_position(from, f.to);
        if (comments && kifu_current) kifu_current->comment = book_comment_of(f.node);
    }
}

}  // namespace

book_search_result book_search_position(int side, int options) {
    // The mirror bit is kept out of the comparison flags: options 6 gives flags 2 with the
    // turned-round search on.
    const int flags = options & (book_flag_file1 | book_flag_file9);
    book_search_result r = search_walk(
        [&](int, int walk_side) {
            // With the same side to move, any result but 1 is a match; the turned-round comparison
            // must give exactly 0.
            if (walk_side == side) return book_walk_compare(1, 2, flags) != 1;
            return (options & book_search_mirror) && book_mirror_compare(1, 2, flags) == 0;
        },
        true);
    r.mirrored = r.node >= 0 && r.side != side;
    return r;
}

book_node* book_search_same(int side, int options) {
    book_search_result r = book_search_position(side, options);
    // An empty path still clears the record and sets the start position, so a failed search also
    // discards the old record.
    rebuild_record(r.node >= 0 ? r.path : std::vector<walk_frame>{}, true);
    if (r.node < 0) return nullptr;
    teban = r.side;
    return book_node_at(r.node);
}

book_node* book_search_same_ref(int side) {
    // The visit bytes are allocated and freed with the nodes, so none means that no book is held.
    if (book_store.visit.empty()) return nullptr;
    const book_search_result r = search_walk(
        [&](int, int walk_side) { return walk_side == side && compare_plies(1, 2) == 0; }, false);
    return r.node < 0 ? nullptr : book_node_at(r.node);
}

book_node* book_path_to_node(int index) {
    const book_search_result r = search_walk([&](int k, int) { return k == index; }, true);
    rebuild_record(r.node >= 0 ? r.path : std::vector<walk_frame>{}, false);
    if (r.node < 0) return nullptr;
    teban = r.side;
    return book_node_at(r.node);
}

}  // namespace quendo
