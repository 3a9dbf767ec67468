#include "search/leaf_plan_record.h"

#include <cstring>

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "plans/castle_plans.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"

namespace quendo {

leaf_plan_stats_t leaf_plan_stats;
bool leaf_plan_verify = false;
std::uint64_t leaf_plan_mismatches = 0;

namespace {

// Written into the carried squares before a recorded detection: no square has this value, so
// one still holding it afterwards was not written. The rules read these squares only after
// writing them in the same detection (a fork's squares once fork_value rates it, the back-rank
// square in its hub, the threat square after a threat test that found a gain), so the marks
// change nothing the detection computes.
constexpr std::uint8_t unwritten_square = 0xFF;
constexpr int unwritten_threat_square = -1;

// What a detection left behind, with the inputs it read.
struct leaf_plan_record {
    leaf_plan_inputs in;
    plan_list_t list;
    king_plan_context_t king_context;
    // The carried squares the detection wrote, unwritten_* where it left them alone.
    std::uint8_t fork_first_sq;
    std::uint8_t fork_second_sq;
    std::uint8_t backrank_front_sq;
    int threat_sq;
    int refusals;  // how much the detection raised pawn_drop_mate_refusals
};

// Nodes this deep are rare; they detect again rather than keep a record.
constexpr int record_plies = 96;
leaf_plan_record records[record_plies][3];

int level_index() {
    return search_level < 0 ? 0 : search_level > 7 ? 7 : search_level;
}

bool same_captures(const capture_list_t& a, const capture_list_t& b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count && i < capture_list_capacity; ++i) {
        const capture_entry& x = a.entry[i];
        const capture_entry& y = b.entry[i];
        if (x.attacker != y.attacker || x.target != y.target || x.net != y.net ||
            x.gross != y.gross)
            return false;
    }
    return true;
}

bool same_context(const plan_context_t& a, const plan_context_t& b) {
    return a.forward_step == b.forward_step && a.backward_step == b.backward_step &&
           a.own_king_sq == b.own_king_sq && a.enemy_king_sq == b.enemy_king_sq &&
           a.side_colour == b.side_colour && a.side_index == b.side_index &&
           a.enemy_colour == b.enemy_colour && a.enemy_index == b.enemy_index &&
           a.fork_first_sq == b.fork_first_sq && a.fork_second_sq == b.fork_second_sq &&
           a.backrank_front_sq == b.backrank_front_sq;
}

bool same_king_context(const king_plan_context_t& a, const king_plan_context_t& b) {
    return a.side_index == b.side_index && a.forward_step == b.forward_step &&
           a.backward_step == b.backward_step && a.own_king_sq == b.own_king_sq &&
           a.enemy_king_sq == b.enemy_king_sq && a.side_colour == b.side_colour &&
           a.enemy_colour == b.enemy_colour && a.enemy_index == b.enemy_index &&
           a.fork_best_sq == b.fork_best_sq && a.fork_second_sq == b.fork_second_sq;
}

std::uint8_t kind_bit(leaf_plan_kind kind) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(kind));
}

leaf_plan_record* record_for(leaf_plan_kind kind) {
    if (cur_ply < 0 || cur_ply >= record_plies) return nullptr;
    return &records[cur_ply][static_cast<int>(kind)];
}

// The side whose plans the detection examines.
int examined_side(leaf_plan_kind kind, int side) {
    return kind == leaf_plan_kind::opp ? opponent_of(side) : side;
}

void detect(leaf_plan_kind kind, int side) {
    if (kind == leaf_plan_kind::king)
        plan_detect_king(0, side);
    else if (kind == leaf_plan_kind::own)
        plan_detect(side, 1, 0);
    else
        plan_detect(opponent_of(side), 1, 1);
}

// Puts a carried square back when the detection left its mark there.
template <typename T>
T written_or(T& square, T unwritten, T before) {
    const T now = square;
    if (now == unwritten) square = before;
    return now;
}

// Detects with the record open: the inputs before, the outputs after.
void detect_and_record(leaf_plan_kind kind, int side, leaf_plan_record& r) {
    leaf_plan_inputs_take(r.in);
    const plan_context_t before = plan_context;
    const int threat_before = threat_square;
    const int refusals = pawn_drop_mate_refusals;
    plan_context.fork_first_sq = unwritten_square;
    plan_context.fork_second_sq = unwritten_square;
    plan_context.backrank_front_sq = unwritten_square;
    threat_square = unwritten_threat_square;
    detect(kind, side);
    r.list = plan_list;
    r.king_context = king_plan_context;
    r.fork_first_sq =
        written_or(plan_context.fork_first_sq, unwritten_square, before.fork_first_sq);
    r.fork_second_sq =
        written_or(plan_context.fork_second_sq, unwritten_square, before.fork_second_sq);
    r.backrank_front_sq =
        written_or(plan_context.backrank_front_sq, unwritten_square, before.backrank_front_sq);
    r.threat_sq = written_or(threat_square, unwritten_threat_square, threat_before);
    r.refusals = pawn_drop_mate_refusals - refusals;
}

// Leaves what the recorded detection would leave now: its list, its contexts (the king plans
// put plan_context back as they found it), the squares it wrote.
void replay(leaf_plan_kind kind, int side, const leaf_plan_record& r) {
    if (kind == leaf_plan_kind::king) {
        king_plan_context = r.king_context;
    } else {
        plan_setup_side(examined_side(kind, side));
    }
    // Only the detected entries: a detection never writes past its count, and the entries
    // beyond it stay visible to the caches that copy the whole list.
    plan_list.count = r.list.count;
    std::memcpy(plan_list.entry, r.list.entry, sizeof(plan_entry) * r.list.count);
    if (r.fork_first_sq != unwritten_square) plan_context.fork_first_sq = r.fork_first_sq;
    if (r.fork_second_sq != unwritten_square) plan_context.fork_second_sq = r.fork_second_sq;
    if (r.backrank_front_sq != unwritten_square)
        plan_context.backrank_front_sq = r.backrank_front_sq;
    if (r.threat_sq != unwritten_threat_square) threat_square = r.threat_sq;
    pawn_drop_mate_refusals += r.refusals;
}

// Replays, then detects afresh from the state before the replay and counts a difference,
// the list compared whole (leaf_plan_verify).
void replay_and_verify(leaf_plan_kind kind, int side, const leaf_plan_record& r) {
    const plan_context_t context = plan_context;
    const king_plan_context_t king_context = king_plan_context;
    const int threat = threat_square;
    const int refusals = pawn_drop_mate_refusals;
    const plan_list_t list = plan_list;
    replay(kind, side, r);
    const plan_list_t replayed_list = plan_list;
    const plan_context_t replayed_context = plan_context;
    const king_plan_context_t replayed_king = king_plan_context;
    const int replayed_threat = threat_square;
    const int replayed_refusals = pawn_drop_mate_refusals;
    plan_context = context;
    king_plan_context = king_context;
    threat_square = threat;
    pawn_drop_mate_refusals = refusals;
    plan_list = list;
    detect(kind, side);
    const bool king_same = same_king_context(replayed_king, king_plan_context);
    const bool list_same = std::memcmp(&replayed_list, &plan_list, sizeof(plan_list_t)) == 0;
    if (!list_same || !same_context(replayed_context, plan_context) || !king_same ||
        replayed_threat != threat_square || replayed_refusals != pawn_drop_mate_refusals)
        ++leaf_plan_mismatches;
}

// The king plans give up at once beyond their depth: nothing worth a record.
bool king_plans_skip() {
    return search_depth > king_plan_depth_table[level_index()];
}

void run(leaf_plan_kind kind, int side, node_cache_t& cache) {
    leaf_plan_record* r = record_for(kind);
    if (!r) {
        detect(kind, side);
        return;
    }
    detect_and_record(kind, side, *r);
    cache.set_leaf_plan_recorded(kind_bit(kind));
}

void replay_or_run_kind(leaf_plan_kind kind, int side, const node_cache_t& cache) {
    const leaf_plan_record* r = record_for(kind);
    if (r && cache.leaf_plan_recorded(kind_bit(kind))) {
        leaf_plan_inputs now;
        leaf_plan_inputs_take(now);
        if (leaf_plan_inputs_equal(now, r->in)) {
            ++leaf_plan_stats.replayed;
            if (leaf_plan_verify)
                replay_and_verify(kind, side, *r);
            else
                replay(kind, side, *r);
            return;
        }
        ++leaf_plan_stats.rerun;
    }
    detect(kind, side);
}

}  // namespace

void leaf_plan_inputs_take(leaf_plan_inputs& out) {
    for (int s = 0; s < 2; ++s) {
        const capture_list_t& list = capture_list[s];
        out.captures[s].count = list.count;
        const int n = list.count < capture_list_capacity ? list.count : capture_list_capacity;
        std::memcpy(out.captures[s].entry, list.entry, sizeof(capture_entry) * n);
        out.danger[s] = king_danger_code[s];
        out.castle_index[s] = castle_plan_index[s];
    }
    out.own_gain = own_best_gain;
    out.opp_gain = opp_best_gain;
    out.gain = best_gain;
    out.rich = exchange_rich;
    out.opening_style = fixed_opening_style;
    out.depth = search_depth;
    out.ply = cur_ply;
    out.stage = game_stage;
    out.level = search_level;
    out.key_stored = zobrist_key.stored;
    out.key_index = zobrist_key.index;
    std::memcpy(out.hands, hand_tally, sizeof(out.hands));
}

bool leaf_plan_inputs_equal(const leaf_plan_inputs& current, const leaf_plan_inputs& recorded) {
    return current.depth == recorded.depth && current.ply == recorded.ply &&
           current.stage == recorded.stage && current.level == recorded.level &&
           current.key_stored == recorded.key_stored && current.key_index == recorded.key_index &&
           current.gain == recorded.gain && current.own_gain == recorded.own_gain &&
           current.opp_gain == recorded.opp_gain && current.rich == recorded.rich &&
           current.opening_style == recorded.opening_style &&
           current.danger[0] == recorded.danger[0] && current.danger[1] == recorded.danger[1] &&
           current.castle_index[0] == recorded.castle_index[0] &&
           current.castle_index[1] == recorded.castle_index[1] &&
           std::memcmp(current.hands, recorded.hands, sizeof(current.hands)) == 0 &&
           same_captures(current.captures[0], recorded.captures[0]) &&
           same_captures(current.captures[1], recorded.captures[1]);
}

void leaf_plan_run_king(int side, node_cache_t& cache) {
    if (king_plans_skip()) {
        plan_detect_king(0, side);
        return;
    }
    run(leaf_plan_kind::king, side, cache);
}

void leaf_plan_run(leaf_plan_kind kind, int side, node_cache_t& cache) {
    run(kind, side, cache);
}

void replay_or_run_king(int side, const node_cache_t& cache) {
    if (king_plans_skip()) {
        plan_detect_king(0, side);
        return;
    }
    replay_or_run_kind(leaf_plan_kind::king, side, cache);
}

void replay_or_run(leaf_plan_kind kind, int side, const node_cache_t& cache) {
    replay_or_run_kind(kind, side, cache);
}

}  // namespace quendo
