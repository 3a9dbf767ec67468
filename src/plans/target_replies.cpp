/*
 * Answers one enemy threat from capture_list[1] by running the reply generators in a fixed order,
 * all appending to the current move list; the result is how far that list grew.
 */
#include "plans/target_replies.h"

#include "plans/target_counter.h"
#include "plans/target_generators.h"
#include "plans/target_interpose.h"
#include "position/movlist.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

int gen_target_replies(int index, int side) {
    const capture_list_t& threats = capture_list[1];
    // index is 1-based, so 1 reads entry[0]; the capacity test keeps the read inside the array
    // even if count exceeds it.
    if (index < 1 || index > threats.count || index > capture_list_capacity) return 0;
    const capture_entry& e = threats.entry[index - 1];
    const int a = e.attacker;
    const int t = target_of(e.target);
    const int s = 4 * e.net;
    const int start = cur_movlist().count;

    // From ply 2 on, an exchange result of 1 ends the replies here, with escapes still added only
    // at search_depth 2.
    if (gen_target_exchange(t, s, side) == 1 && cur_ply >= 2) {
        if (search_depth == 2) gen_target_escape(a, t, s, side, index);
        return cur_movlist().count - start;
    }
    const int before_escape = cur_movlist().count;
    const int escapes = gen_target_escape(a, t, s, side, index);
    // Tests list growth rather than escapes, which is a separate count handed on to the
    // interposition step.
    if (target::side_piece_at(t, side) && cur_movlist().count == before_escape) {
        gen_counter_capture(a, t, s, side);
        gen_guarded_pawn_strike(a, t, s, side);
    }
    gen_target_interpose(t, s, side, escapes, index);
    gen_pin_attacker(a, t, s, side);
    gen_bishop_fork_drop(a, t, s, side);
    gen_target_guard(a, t, s, side, index);
    gen_major_target_reply(t, s, side);
    gen_discovered_counter(a, t, s, side);
    gen_fork_reply(a, t, s, side);
    gen_knight_vs_pawn_push(a, t, s, side);
    gen_attack_attacker_defender(a, t, s, side);
    return cur_movlist().count - start;
}

}  // namespace quendo
