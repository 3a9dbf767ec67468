#include "search/think_rules.h"

#include <algorithm>
#include <ctime>

#include "movegen/move_history.h"
#include "plans/castle_plans.h"
#include "platform/platform.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/repetition.h"
#include "position/types.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/root_search.h"
#include "settings/settings.h"
#include "tsume/tsume_state.h"

namespace quendo {

const int level_value_table[think_level_count] = {1, 5, 7, 9, 11, 13, 15, 17};
int level_budget_table[10] = {100, 500, 1000, 2000, 3000, 4000, 4000, 4000, 180, 1};

void level_budget_table_refresh() {
    level_budget_table[level_budget_upper_time] = think_time_upper_limit;
    level_budget_table[level_budget_min_time] = think_delay;
}

namespace {

int clamp_level(int level) {
    return std::clamp(level, 0, think_level_count - 1);
}

void set_level(int level) {
    search_level = clamp_level(level);
    search_width = level_width_table[search_level];
}

// Sudden death: the main time of the tournament clock when the game sets none.
int sudden_death_minutes(int tournament) {
    return tournament == 1 ? 25 : 30;
}

}  // namespace

// com_level is indexed sente 0, gote 1.
int configured_level(int side) {
    return clamp_level(com_level[side ? 0 : 1]);
}

int level_from_setting(int side) {
    set_level(configured_level(side));
    return level_value_table[search_level];
}

think_time_args normalise_think_time(int main_minutes, int seconds, int upper_seconds) {
    think_time_args out{main_minutes, seconds};
    if (out.main_minutes < 0) out.seconds = 0;
    if (out.main_minutes == 0 && out.seconds == 0) out.main_minutes = -1;
    const bool main_time_decides = out.main_minutes > 0 && out.seconds == 0;
    if (!main_time_decides && out.seconds <= 0 && upper_seconds > 30) out.seconds = upper_seconds;
    return out;
}

time_band time_band_for(int remaining) {
    struct band {
        int upto, level, seconds;
    };
    static constexpr band bands[] = {{60, 1, 1},   {180, 2, 5},   {300, 3, 10},
                                     {480, 4, 20}, {1200, 5, 30}, {1800, 6, 40}};
    for (const band& b : bands)
        if (remaining <= b.upto) return {b.level, b.seconds};
    // A long main time: the configured level, and about a 45th of what remains per move, so
    // the budget keeps falling with the clock and joins the 40 s of the last band.
    return {-1, std::clamp(remaining / 45, 40, 60)};
}

think_time_plan plan_think_time(const think_time_inputs& inputs) {
    think_time_plan plan;
    plan.level = clamp_level(inputs.com_level);
    plan.seconds = inputs.seconds;
    const bool sudden_death = inputs.tournament == 1 || inputs.tournament == 2;
    if (sudden_death) {
        // The level stays; the clock is the game's own main time or the tournament's, and a
        // move gets a thirtieth of what remains (at least 1 s, at most 60 s).
        const int minutes =
            inputs.main_minutes > 0 ? inputs.main_minutes : sudden_death_minutes(inputs.tournament);
        const int remaining = minutes * 60 - inputs.used_seconds;
        plan.seconds = std::clamp(remaining / 30, 1, 60);
    } else if (inputs.main_minutes > 0) {
        const int remaining = inputs.main_minutes * 60 - inputs.used_seconds;
        if (inputs.seconds == 0) {
            const time_band band = time_band_for(remaining);
            if (band.level >= 0) plan.level = std::min(plan.level, band.level);
            plan.seconds = band.seconds;
        } else {
            plan.seconds = std::min(inputs.seconds + std::max(remaining, 0), 60);
        }
    }
    plan.level_value = level_value_table[plan.level];
    plan.think_time_limit = plan.seconds;
    plan.mate_budget_ms = level_budget_table[plan.level];
    if (plan.seconds > 0) plan.mate_budget_ms = std::min(plan.mate_budget_ms, plan.seconds * 80);
    return plan;
}

think_time_plan plan_think_time_for(int level, int seconds, int main_minutes) {
    think_time_inputs in;
    in.com_level = level;
    in.seconds = seconds;
    in.main_minutes = main_minutes;
    const bool sudden_death = tournament_clock == 1 || tournament_clock == 2;
    in.used_seconds = main_minutes > 0 || sudden_death ? kifu_side_time_at(cur_move_no - 1) : 0;
    in.tournament = tournament_clock;
    return plan_think_time(in);
}

int time_level_steps(int side, int main_minutes) {
    // The side's own moves are cur_move_no - 1, - 3, ...: their seconds add up there.
    const int used = kifu_side_time_at(cur_move_no - 1);
    const time_band band = time_band_for(main_minutes * 60 - used);
    if (band.level >= 0) set_level(std::min(configured_level(side), band.level));
    return band.seconds;
}

int budget_within_time_left(int budget_ms, int limit_seconds, int elapsed_ms) {
    if (limit_seconds <= 0) return budget_ms;
    return std::clamp(limit_seconds * 1000 - elapsed_ms, 0, budget_ms);
}

// ---- Depths and windows -------------------------------------------------------------------

int evasion_filter_plies(int level, int seconds) {
    if (level <= 1 || (seconds >= 1 && seconds <= 10)) return 3;
    if (seconds >= 11 && seconds <= 20) return 5;
    if (level > 4) return 9;
    return level == 4 ? 7 : 5;
}

int root_mate_plies(int level_value, int opp_danger, bool mate_line) {
    if (opp_danger > 1) return level_value + 2;
    if (opp_danger == 1 || mate_line) return level_value;
    return std::max(level_value - 4, 1);
}

int root_mate_budget(int budget_ms, bool mate_line) {
    return mate_line ? budget_ms * 2 : budget_ms;
}

int threat_plies(int level_value, int own_danger, int level) {
    return own_danger > 1 && level > 1 ? level_value + 2 : level_value;
}

int final_search_depth(int level_value, int own_danger, int limit_seconds, int level) {
    const bool time_allows = limit_seconds == 0 || limit_seconds > 60;
    if (own_danger > 1 && time_allows && level > 1) return level_value + 2;
    if (own_danger == 0) return level_value - 2;
    return level_value;
}

score_window final_search_window(int estimate, int stage, int score_inf_value) {
    const int half = stage >= 2 ? 500 : 250;
    return {std::max(estimate - half, -score_inf_value),
            std::min(estimate + half, score_inf_value)};
}

std::uint8_t random_seed_from_clock(int random_bits) {
    if ((random_bits & 2) == 0) return 0;
    const std::time_t now = platform::wall_clock();
    return static_cast<std::uint8_t>((now % 60 + 60) % 2);
}

int entered_kings_level(int level, int tournament, int own_danger, int opp_danger, bool entered) {
    if (tournament != 0 && own_danger == 0 && opp_danger == 0 && entered) return 1;
    return level;
}

// ---- Forced recaptures -------------------------------------------------------------------

namespace {

bool is_board_move(const history_entry& m) {
    return m.exists && !m.is_drop() && is_board_square(m.from);
}
bool is_drop_move(const history_entry& m) {
    return m.exists && m.is_drop();
}

// The side's piece on `from` takes the plain move to `to` when it is legal, else the
// promoting one (a piece that must promote there).
move_pair legal_form(int side, int from, int to) {
    if (!is_board_square(from) || !is_board_square(to)) return {};
    if (!is_side_piece(cur_board[from], side)) return {};
    if (check_move(from, to, side) == move_legal)
        return {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    if (check_move(from, to | promote_flag, side) == move_legal)
        return {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to | promote_flag)};
    return {};
}

}  // namespace

move_pair forced_recapture(int side) {
    const int n = cur_move_no;
    if (n < 3) return {};
    const history_entry opp_before = record_move(n - 2);
    const history_entry own = record_move(n - 1);
    const history_entry opp_last = record_move(n);

    // A dropped piece advanced onto the square the side's piece just left: take it back.
    if (is_drop_move(opp_before) && is_board_move(own) && own.captured == 0 &&
        is_board_move(opp_last) && opp_last.from == opp_before.square() &&
        opp_last.square() == own.from) {
        const int z = own.square(), y = own.from;
        if (is_side_piece(cur_board[z], side) && piece_attacks(z, y)) {
            const move_pair m = legal_form(side, z, y);
            if (m.to) return m;
        }
    }
    // The side took a piece that had just come from A, and the opponent drops the same kind
    // back on A: the taker steps back where it came from.
    if (is_board_move(opp_before) && opp_before.captured == 0 && is_board_move(own) &&
        own.square() == opp_before.square() && is_drop_move(opp_last) &&
        opp_last.square() == opp_before.from && opp_last.kind() == opp_before.kind()) {
        const move_pair m = legal_form(side, own.square(), own.from);
        if (m.to) return m;
    }
    // The side took a dropped piece, and the opponent drops again where the taker came from:
    // take that one too.
    if (is_drop_move(opp_before) && is_board_move(own) && own.square() == opp_before.square() &&
        is_drop_move(opp_last) && opp_last.square() == own.from) {
        const int y = own.square(), z = own.from;
        if (is_side_piece(cur_board[y], side) && piece_attacks(y, z)) {
            const move_pair m = legal_form(side, y, z);
            if (m.to) return m;
        }
    }
    return {};
}

// ---- Repetition counts -------------------------------------------------------------------

int game_repeat_count(int side, bool in_check) {
    if (cur_move_no < 5 || in_check) return 0;
    const int count = sennichi_count(0, side);
    return count < 2 ? 0 : count;
}

int move_repeat_count(int side, bool in_check) {
    if (cur_move_no < 5 || in_check || !is_board_move_target(cur_move.to)) return 0;
    const int from = cur_move.from, to = cur_move.to;
    const int saved_ply = cur_ply;
    cur_ply = 0;
    refresh_cur_pointers();
    const int piece = cur_board[from];
    const int captured = is_drop_from(from) ? 0 : cur_board[target_of(to)];
    if (push_move(from, to, piece, captured) != 0) {
        cur_ply = saved_ply;
        refresh_cur_pointers();
        return 0;
    }
    const int count = count_hash_repeats(opponent_of(side));
    pop_move(from, to, piece, captured);
    cur_ply = saved_ply;
    refresh_cur_pointers();
    return count < 2 ? 0 : count;
}

// ---- Root list ---------------------------------------------------------------------------

void root_demote_hanging_pawns(int side) {
    cur_ply = 0;
    refresh_cur_pointers();
    build_attack_maps();
    const int own = side_index(side), opp = side_index(opponent_of(side));
    movlist_t& list = movlist[0];
    bool changed = false;
    for (int i = 0; i < list.count; ++i) {
        movlist_entry& e = list.entry[i];
        const int to = target_of(e.to);
        if (!is_board_square(to) || cur_board[to] != empty_code) continue;
        const int piece = cur_board[e.from];
        if (!is_piece(piece) || kind_of(piece) != kind_pawn) continue;
        const bool drop = is_drop_from(e.from);
        const int theirs = attack_map.free.count(to, opp);
        const int ours = attack_map.free.count(to, own);
        // A pushed pawn is among its own square's attackers, a dropped one is not: hence the
        // strict test and the lower support count for drops.
        const bool hanging = theirs > 0 && (drop ? theirs > ours : theirs >= ours);
        if (!hanging) continue;
        e.priority = static_cast<std::uint8_t>(ours >= (drop ? 1 : 2) ? 1 : 0);
        changed = true;
    }
    if (changed) movlist_sort();
}

bool kings_entered() {
    const std::uint8_t* list = piece_list[0];
    const int sente_king = list[sente_king_slot], gote_king = list[gote_king_slot];
    if (!is_board_square(sente_king) || !is_board_square(gote_king)) return false;
    return rank_of(sente_king) <= 3 && rank_of(gote_king) >= 7;
}

// ---- Reset -------------------------------------------------------------------------------

int mate_line_flag = 0;

void search_line_clear_prev() {
    mate_line_flag = 0;
}

void engine_reset() {
    search_line_clear_prev();
    reset_castle_plans();
    normal_play = 1;
    tsume_mode = tsume_mode_kind::off;
    // A ponder result handed over for an earlier game's position is no use in this one.
    ponder_handover = {};
}

}  // namespace quendo
