// Shared by the pattern-sequence tests: a position set up as a node of a given ply for the
// side that runs a sequence (sente) or for its mirror image (gote), moves played along the
// search line, and the candidates of the sequence step read back in the table's own terms
// (sente-oriented squares, a drop as its kind).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "eval/pattern_recognisers.h"
#include "eval/pattern_sequences.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo::test {

// One orientation of a test: the position as written (sente runs the sequence) or its mirror
// image (gote runs it, every square read as 110 - s).
struct pattern_view_of {
    bool mirrored = false;

    int side() const { return mirrored ? gote : sente; }
    int other() const { return mirrored ? sente : gote; }
    // The side to move at ply p of a position whose ply 0 has the runner to move.
    int side_at(int p) const { return (p & 1) ? other() : side(); }
    int sq(int s) const { return mirrored ? 110 - s : s; }
    int to_byte(int to) const { return sq(to & 0x7F) | (to & 0x80); }
    std::string sfen(const std::string& sente_text) const {
        return mirrored ? mirror_sfen(sente_text) : sente_text;
    }
};
inline std::ostream& operator<<(std::ostream& out, const pattern_view_of& v) {
    return out << (v.mirrored ? "gote" : "sente");
}
inline const pattern_view_of pattern_views[] = {{false}, {true}};

struct pattern_node_setup {
    int ply = 0;
    int stage = 0;
    int best_gain = 0;
};

// The position (already oriented) on ply 0, copied to the ply, as a node: stage, gains, the
// hands counted, the maps built and an empty candidate list. The search line below the ply is
// emptied.
inline bool set_pattern_node(const std::string& sfen, pattern_node_setup n = {}) {
    if (!set_target_node(sfen, {n.stage, n.ply, 0, 6})) return false;
    best_gain = n.best_gain;
    for (int p = 0; p <= n.ply; ++p) search_line[p] = {};
    return true;
}

// The hand slot of cur_ply holding the side's piece of the kind, 0 when none.
inline int pattern_hand_slot(int side, int kind) {
    for (int s = first_hand_slot; s < hand_end[cur_ply]; ++s)
        if (cur_board[s] == make_piece(side, kind)) return s;
    return 0;
}

// Plays a move written for sente (from 1..7 a drop of that kind by the side to move), seen from
// the view, from cur_ply onto the next ply and records it in the search line; the new ply is a
// node with its maps built and an empty list.
inline void play_pattern_move(const pattern_view_of& v, int from, int to) {
    const int mover = v.side_at(cur_ply);
    const int real_from = from <= 10 ? pattern_hand_slot(mover, from) : v.sq(from);
    ASSERT_NE(real_from, 0) << "no piece in hand for the drop";
    const int real_to = v.to_byte(to);
    search_line_entry& e = search_line[cur_ply];
    e = {};
    e.from = static_cast<std::uint8_t>(real_from);
    e.to = static_cast<std::uint8_t>(real_to);
    e.piece = cur_board[real_from];
    e.captured = cur_board[real_to & 0x7F];
    ASSERT_EQ(push_move(real_from, real_to, e.piece, e.captured), 0);
    build_attack_maps();
    cur_movlist().count = 0;
}

// A candidate in the table's terms: from a sente-oriented square or a drop kind, to with the
// promotion bit, priority and tag.
struct pattern_candidate {
    int from = 0;
    int to = 0;
    int priority = 0;
    int tag = 0;
    bool operator==(const pattern_candidate&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const pattern_candidate& c) {
    return out << "(" << c.from << " " << c.to << " " << c.priority << " " << c.tag << ")";
}

// Runs the sequence step for the side to move at cur_ply on an empty list and reads the list
// back in the view's terms.
inline std::vector<pattern_candidate> run_pattern_step(const pattern_view_of& v) {
    cur_movlist().count = 0;
    pattern_sequence_moves(v.side_at(cur_ply));
    std::vector<pattern_candidate> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        const int from = is_drop_from(e.from) ? unpromoted_kind(cur_board[e.from]) : v.sq(e.from);
        out.push_back({from, v.to_byte(e.to), e.priority, e.tag});
    }
    return out;
}

// The candidate moving from/to (table terms), if any.
inline std::optional<pattern_candidate> find_candidate(const std::vector<pattern_candidate>& list,
                                                       int from, int to) {
    for (const pattern_candidate& c : list)
        if (c.from == from && c.to == to) return c;
    return std::nullopt;
}

// Recogniser n alone, for the side to move at cur_ply.
inline bool recognise_alone(const pattern_view_of& v, int n) {
    pattern_side_scope scope(v.side_at(cur_ply));
    return pattern_recognise(n);
}

inline bool pattern_active(int n, int side) {
    return pattern_table[n].active[side_index(side)] != 0;
}

// Record n's first move is among the candidates of cur_ply and the record is active from this
// node. Recognisers with the same first move fire together (1 with 2, 3 with 12, 5 with 10):
// the list merges them, summing 50 per record and keeping the tag of the last.
inline void expect_first_step(const pattern_view_of& v, int n,
                              const std::vector<pattern_candidate>& list) {
    const int si = side_index(v.side_at(cur_ply));
    const pattern_record& r = pattern_table[n];
    ASSERT_TRUE(r.active[si]);
    EXPECT_EQ(r.start_ply[si], cur_ply);
    EXPECT_EQ(r.start_move[si], cur_move_no);
    const pattern_step first = r.variation[0][0];
    std::optional<pattern_candidate> c = find_candidate(list, first.from, first.to);
    ASSERT_TRUE(c) << "first move of " << n << " not proposed";
    int sharing = 0, last = 0;
    for (int m = 1; m <= pattern_count; ++m) {
        const pattern_record& o = pattern_table[m];
        if (o.active[si] && o.start_ply[si] == cur_ply && o.variation[0][0].from == first.from &&
            o.variation[0][0].to == first.to) {
            ++sharing;
            last = m;
        }
    }
    EXPECT_EQ(c->priority, 50 * sharing);
    EXPECT_EQ(c->tag, tag_pattern_first + last);
}

}  // namespace quendo::test
