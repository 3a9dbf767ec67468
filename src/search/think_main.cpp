// The think main: the level and the time of the move, then the root decisions in their fixed
// order (forced recaptures, a capture of the exposed king, the evasions, the side's mate, the
// opponent's threat, a brinkmate, the normal root list with the look-ahead), the preliminary
// iterations, the final root search with its re-searches and the safety check of the chosen
// move, and the learning store. Every stop request ends here as status -1.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "eval/eval_king_zone.h"
#include "eval/evaluate.h"
#include "eval/pattern_sequences.h"
#include "movegen/evasions.h"
#include "movegen/positional.h"
#include "plans/castle_plans.h"
#include "plans/king_danger.h"
#include "plans/opening_class.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/repetition.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "record/kifu_tree.h"
#include "search/attack_lookahead.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/learn.h"
#include "search/move_estimate.h"
#include "search/node_cache.h"
#include "search/node_hash.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/opening_first_move.h"
#include "search/pv_table.h"
#include "search/related_probe.h"
#include "search/root_search.h"
#include "search/root_tests.h"
#include "search/run_time.h"
#include "search/table_slot.h"
#include "search/think.h"
#include "search/think_deadline.h"
#include "search/think_rules.h"
#include "search/think_state.h"
#include "settings/settings.h"
#include "tsume/short_search.h"
#include "tsume/tsume_state.h"

namespace quendo {

think_stats_t think_stats;

namespace {

// What the steps of one think share: the think's state, made with them, and the root's facts.
struct think_steps {
    think_state_t think;
    int side = 0;
    int seconds = 0;      // the move's limit in seconds, 0 none
    int level_value = 0;  // the nominal depth of the target level
    int budget_ms = 0;    // the root mate searches' budget
    int stage = 0;
    bool in_check = false;
    bool threat = false;  // the side answers a mate threat
    int big_trade = 0;    // the square of a pending big-trade recapture, 0 none
    saved_checks_t saved;
    int mate_lengths[root_list_capacity] = {};
    int final_values[root_list_capacity] = {};
    movlist_t list_copy;
    bool have_copy = false;
};

void at_ply0() {
    cur_ply = 0;
    refresh_cur_pointers();
}

void rebuild_ply0() {
    at_ply0();
    build_attack_maps();
    count_hands();
}

int piece_at_ply0(int square) {
    return square > 0 && square < 256 ? ply_board[0][square] : 0;
}

int static_value(int side) {
    rebuild_ply0();
    node_cache_t cache;
    const int value = evaluate(side, 1, cache, -score_inf, score_inf);
    rebuild_ply0();
    return value;
}

// A result of the think: the move, its score, and the status.
int finish_move(move_pair& think_result, const move_pair& move, int score, int status) {
    at_ply0();
    think_result = move;
    cur_move = move;
    think_score = score;
    think_score_valid = status == think_single_evasion ? 0 : 1;
    return status;
}

int resign(move_pair& think_result) {
    at_ply0();
    think_result = {};
    cur_move = {};
    think_score = -score_inf;
    think_score_valid = 1;
    return think_resigns;
}

// The chosen move's tag for the side's next think (which reads it at its own move number),
// with 0x80 when the side was answering a mate threat.
void note_chosen_tag(const think_steps& st, const move_pair& move) {
    const movlist_t& list = movlist[0];
    int tag = 0;
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == move.from && list.entry[i].to == move.to) tag = list.entry[i].tag;
    if (st.threat) tag |= 0x80;
    const int n = cur_move_no + 2;
    if (n >= 0 && n < chosen_move_tag_capacity) chosen_move_tag[n] = static_cast<std::uint8_t>(tag);
}

void store_learning(int side, const move_pair& move, int score, int level) {
    at_ply0();
    compute_hash();
    count_hands();
    learn_store(side, score, move.from, move.to, std::max(level, 0));
}

// The opponent's king attacked by the side: (first attacker, king square), else (0, 0).
move_pair exposed_king(int side) {
    const int king = cur_piece_list[king_slot(opponent_of(side))];
    if (!is_board_square(king)) return {};
    const int own = side_index(side);
    if (attack_map.full.count(king, own) == 0) return {};
    return {static_cast<std::uint8_t>(attack_map.full.first(king, own)),
            static_cast<std::uint8_t>(king)};
}

bool holds_bishop(int side) {
    return hand_count(side_index(side), kind_bishop) > 0;
}

// Pieces in hand other than pawns.
int non_pawn_hand_count(int side) {
    int n = 0;
    for (int k = kind_lance; k <= kind_rook; ++k) n += hand_count(side_index(side), k);
    return n;
}

// The opening class and the castle plans of a stage below 3; class 0 in the end game.
void choose_plans(int side) {
    if (game_stage > 2) {
        current_senkei = senkei_none;
        return;
    }
    const int senkei = classify_senkei(side);
    current_senkei = static_cast<std::uint8_t>(senkei);
    const int plan = choose_castle_plan(side);
    if (senkei == senkei_yagura || senkei == senkei_yagura_bishop_in_hand ||
        senkei == senkei_bishop_home || (plan >= 0 && is_yagura_plan(plan)))
        choose_castle_plan(opponent_of(side));
}

// What the root steps set and the searches read besides the node state: no threat, no best
// line, no game moves other than the record's, no clear candidate.
void reset_root_state(int side) {
    threat_length = 0;
    root_threat_mode = 0;
    evasion_filter_ran = 0;
    tseme_active = 0;
    clear_pv_table();
    fill_game_line_before_root();
    clear_candidate = {};
    root_unsettled = 0;
    // The node state that the root reads before its first node fills it (the kings' danger,
    // the capture lists, gains and hanging targets, the plan lists) starts empty, as in the
    // first think of a session: a think's answer depends on its position alone, never on the
    // last node of the think before it.
    root_list_forget();
    king_danger_state = {};
    king_danger_code[0] = king_danger_code[1] = 0;
    capture_list[0] = capture_list[1] = {};
    own_best_gain = opp_best_gain = best_gain = 0;
    exchange_rich = mutual_gain = 0;
    hanging_targets = {};
    plan_list = {};
    plan_cache[0] = plan_cache[1] = {};
    king_plan_cache = {};
    store_ply_hash(side);
    related_probe_set_root();
    set_search_root_key();
}

// The checks the side's root mate search refuted elsewhere than on their own square: the
// root list gets them back later.
void keep_refuted_checks(think_steps& st) {
    st.saved.count = 0;
    for (const tsume_root_check& rc : tsume_root_checks) {
        if (rc.from == 0 || rc.refute_from == 0) continue;
        if (target_of(rc.refute_to) == target_of(rc.to)) continue;
        if (st.saved.count >= saved_checks_t::capacity) break;
        st.saved.move[st.saved.count++] = {rc.from, rc.to};
    }
}

// Every legal move of the side on ply 0 (the last resort of play-to-the-end).
void list_every_legal_move(int side) {
    rebuild_ply0();
    movlist[0].count = 0;
    for_each_candidate(side, [](int from, int to, int code) {
        if (code == move_legal) movlist_add(from, to, 1);
        return false;
    });
    at_ply0();
}

// The first root move that is not a futile check, -1 none.
int first_not_futile(int side) {
    rebuild_ply0();
    const movlist_t& list = movlist[0];
    for (int i = 0; i < list.count; ++i)
        if (!is_futile_check(side, list.entry[i].from, list.entry[i].to)) return i;
    return -1;
}

move_pair list_move(int i) {
    const movlist_entry& e = movlist[0].entry[i];
    return {e.from, e.to};
}

// Play-to-the-end when every candidate was removed or excluded while legal moves remain: the
// list as it stood before the searches comes back and its first move that is not a futile
// check is played (the first move when all are), scored as the lost game it is. Without the
// setting the think resigns.
int play_on_from_copy(think_steps& st, move_pair& think_result) {
    if (!play_to_end || !st.have_copy || st.list_copy.count == 0) return resign(think_result);
    movlist[0] = st.list_copy;
    const int keep = first_not_futile(st.side);
    const move_pair move = list_move(keep >= 0 ? keep : 0);
    root_score = -score_inf;
    rebuild_ply0();
    store_pv_move(0, move.from, move.to, piece_at_ply0(move.from), true);
    note_chosen_tag(st, move);
    return finish_move(think_result, move, root_score, think_move);
}

// The safety check of a chosen move (root list index i): the opponent's mate after it, its
// length (0 none). A pawn drop that the mate takes at once marks the other drops on its
// square too.
int safety_mate(think_steps& st, int i) {
    const int side = st.side;
    const movlist_entry e = movlist[0].entry[i];
    rebuild_ply0();
    const int to = target_of(e.to);
    const bool drop = is_drop_from(e.from);
    const int piece = piece_at_ply0(e.from);
    const int kind = unpromoted_kind(piece);
    const int king = cur_piece_list[king_slot(side)];
    const int own_danger = st.in_check || st.threat ? 2 : king_danger_level(side);
    const bool near_king = is_board_square(king) && std::abs(rank_of(to) - rank_of(king)) <= 4;
    const bool wants = own_danger > 1 || st.stage >= 2 || near_king ||
                       (drop && non_pawn_hand_count(side) >= 2) ||
                       (!drop && (kind == kind_bishop || kind == kind_rook));
    if (!wants) return 0;
    ++think_stats.safety_checks;
    const int length =
        opponent_mates_after(side, e.from, e.to, st.level_value, root_budget_cap(st.budget_ms / 2));
    if (length <= 0) return 0;
    const move_pair mate = cur_move;
    rebuild_ply0();
    ++think_stats.safety_marks;
    think_stats.last_marked = {e.from, e.to};
    st.mate_lengths[i] = length;
    if (drop && kind == kind_pawn && target_of(mate.to) == to) {
        const movlist_t& list = movlist[0];
        for (int j = 0; j < list.count; ++j) {
            if (j == i || !is_drop_from(list.entry[j].from) || target_of(list.entry[j].to) != to)
                continue;
            const int k = unpromoted_kind(piece_at_ply0(list.entry[j].from));
            if (k == kind_knight || k == kind_bishop) continue;
            if (st.mate_lengths[j] > length) st.mate_lengths[j] = length;
        }
    }
    return length;
}

bool safety_check_applies(const think_steps& st) {
    if (st.think.time_up || think_out_of_time()) return false;
    const int own_danger = st.in_check || st.threat ? 2 : king_danger_level(st.side);
    if (own_danger == 0 && st.stage < 3) return false;
    return true;
}

// The position after the move has already occurred at least twice: the move is kept as it is.
bool repeats_position(int side, const move_pair& move) {
    const move_pair saved = cur_move;
    cur_move = move;
    const int count = move_repeat_count(side, false);
    cur_move = saved;
    rebuild_ply0();
    return count >= 2;
}

// The final search and its re-searches; answers the chosen index, -1 when the think resigns.
int final_search(think_steps& st, int target_level, bool safety_forced, int forced_index) {
    const int side = st.side;
    movlist_t& list = movlist[0];
    node_hash_alloc();
    store_ply_hash(side);
    const int own_danger = st.in_check || st.threat ? 2 : king_danger_level(side);
    int depth = final_search_depth(st.level_value, own_danger, st.seconds, target_level);
    const score_window window = final_search_window(root_estimate, st.stage, score_inf);
    int restart = final_restart_fresh;
    int alpha = window.alpha;
    int beta = window.beta;
    bool second_pass_done = false;
    int pending = safety_forced ? forced_index : -2;
    for (;;) {
        int index = -1;
        if (pending >= -1) {
            index = pending;
            pending = -2;
        } else {
            if (list.count == 0) {
                // Every move was excluded: the whole list again, two levels shallower.
                if (!st.have_copy || st.level_value <= 1) return -1;
                list = st.list_copy;
                for (int& m : st.mate_lengths) m = mate_length_none;
                st.level_value -= 2;
                depth = final_search_depth(st.level_value, own_danger, st.seconds, target_level);
                restart = final_restart_fresh;
                alpha = -score_inf;
                beta = score_inf;
                continue;
            }
            rebuild_ply0();
            ++think_stats.final_searches;
            index = run_final_root_search(st.think, side, st.seconds, alpha, beta, restart,
                                          st.mate_lengths, depth, st.final_values);
            at_ply0();
            const final_search_state_t& fs = st.think.final_search_state;
            if (!st.think.time_up && !fs.chosen_without_search && !fs.no_research) {
                if (fs.fail_high_index >= 0 && root_score >= beta && beta < score_inf) {
                    restart = final_restart_fail_high;
                    alpha = -score_inf;
                    beta = score_inf;
                    continue;
                }
                if (root_score <= alpha && alpha > -score_inf) {
                    restart = final_restart_fresh;
                    alpha = -score_inf;
                    beta = score_inf;
                    continue;
                }
            }
            if (!st.think.time_up && !second_pass_done && index >= 0 &&
                index != fs.first_best_index && fs.first_best_index >= 0) {
                const pv_move reply = pv_table[0][1];
                const pv_move next = pv_table[0][2];
                if (reply.from != 0 && next.from != 0 &&
                    target_of(reply.to) != target_of(next.to)) {
                    second_pass_done = true;
                    st.think.final_second_pass = 1;
                    rebuild_ply0();
                    const int second = run_final_root_search(
                        st.think, side, st.seconds, alpha, beta, final_restart_fresh,
                        st.mate_lengths, depth, st.final_values);
                    st.think.final_second_pass = 0;
                    at_ply0();
                    if (second >= 0) index = second;
                }
            }
        }
        if (index < 0 || index >= list.count) {
            if (list.count == 0) continue;
            return -1;
        }
        if (root_score <= -score_inf) {
            if (!play_to_end) return -1;
            const int keep = first_not_futile(side);
            return keep >= 0 ? keep : index;
        }
        const bool skip_safety =
            (!safety_forced && st.think.final_search_state.chosen_without_search) ||
            !safety_check_applies(st) || (depth <= 5 && evasion_filter_ran);
        safety_forced = false;
        if (skip_safety) return index;
        const move_pair move = list_move(index);
        if (repeats_position(side, move)) return index;
        enter_think_step(think_step::safety);
        const int mate = safety_mate(st, index);
        enter_think_step(think_step::final_search);
        if (mate == 0) return index;
        // The move allows a mate: search the list again with it marked.
        restart = final_restart_marked;
        alpha = -score_inf;
        beta = score_inf;
        second_pass_done = false;
    }
}

// 1. A recapture the record forces is played at once, scored statically.
std::optional<int> play_forced_recapture(int side, move_pair& think_result) {
    if (cur_move_no < 3) return std::nullopt;
    const move_pair recapture = forced_recapture(side);
    if (recapture.from == 0) return std::nullopt;
    rebuild_ply0();
    store_pv_move(0, recapture.from, recapture.to, piece_at_ply0(recapture.from), true);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(game_stage);
    score_inf = score_inf_for(teai);
    return finish_move(think_result, recapture, static_value(side), think_move);
}

// 3. The node state, the level and the time of the move, and the root's state.
void start_think(think_steps& st, int random_mode, int seconds, int main_minutes, int level) {
    const int side = st.side;
    opening_pattern_reset();
    score_inf = score_inf_for(teai);
    store_move_hash(side, cur_move_no);
    const think_time_plan plan = plan_think_time_for(level, seconds, main_minutes);
    search_node_state =
        search_node_state_t(side, game_phase(), plan.level, level_width_table[plan.level]);
    st.level_value = plan.level_value;
    st.seconds = plan.seconds;
    st.budget_ms = plan.mate_budget_ms;
    think_time_limit = plan.think_time_limit;
    at_ply0();
    eval_noise_flag = random_seed_from_clock(random_mode);
    reset_root_state(side);
    rebuild_ply0();
}

// 5. Stage, value set, the opening and the castle plans.
void choose_stage_and_plans(think_steps& st) {
    st.stage = game_stage;
    select_piece_values(st.stage);
    root_bishops_in_hand = holds_bishop(sente) && holds_bishop(gote) ? 1 : 0;
    choose_plans(st.side);
    rebuild_ply0();
}

// 7. In check: the evasions, with the ones that lose to a mate filtered out. Answers the
// think's status when the evasions decide it; otherwise ply 0's list holds them.
std::optional<int> root_evasions(think_steps& st, move_pair& think_result) {
    const int side = st.side;
    if (st.stage == 3) root_threat_mode = 2;
    st.big_trade = recapture_big_trade_square(side);
    rebuild_ply0();
    enter_think_step(think_step::evasions);
    gen_evasions(side);
    at_ply0();
    // The evasion generator leaves out interpositions the checker takes back with mate;
    // when those are all that remain, play-to-the-end still plays one of them.
    if (movlist[0].count == 0 && play_to_end) list_every_legal_move(side);
    if (st.stage >= 2 || king_danger_level(side) >= 1) {
        const int plies = evasion_filter_plies(search_level, st.seconds);
        if (evasion_mate_filter(side, plies, 0) == 1) {
            at_ply0();
            const move_pair move = list_move(0);
            root_score = -score_inf;
            store_pv_move(0, move.from, move.to, piece_at_ply0(move.from), true);
            note_chosen_tag(st, move);
            return finish_move(think_result, move, -score_inf, think_move);
        }
        at_ply0();
    }
    if (movlist[0].count == 0) return resign(think_result);
    return std::nullopt;
}

// 8a. The side's own mate, unless the position has occurred before; a mate of nine plies or
// less is shortened when the short search finds a shorter one.
std::optional<int> play_own_mate(think_steps& st, int repeats, int opp_danger,
                                 move_pair& think_result) {
    const int side = st.side;
    enter_think_step(think_step::root_mate);
    if (repeats != 0 || think_out_of_time()) return std::nullopt;
    const int plies = root_mate_plies(st.level_value, opp_danger, mate_line_flag != 0);
    const int budget = root_mate_budget(st.budget_ms, mate_line_flag != 0);
    int length = mate_search_root(side, 0, plies, budget);
    keep_refuted_checks(st);
    if (length <= 0) return std::nullopt;
    move_pair mate = cur_move;
    root_score = score_inf;
    mate_line_flag = 1;
    if (length <= 9) {
        rebuild_ply0();
        const int shorter = tsume_short_search(side, 0, plies, root_budget_cap(budget));
        if (shorter == tsume_stopped) throw search_stop{-1};
        if (shorter > 0 && shorter < length) {
            mate = cur_move;
            length = shorter;
        }
    }
    rebuild_ply0();
    store_pv_move(0, mate.from, mate.to, piece_at_ply0(mate.from), true);
    note_chosen_tag(st, mate);
    store_learning(side, mate, score_inf, search_level);
    return finish_move(think_result, mate, score_inf, think_mate);
}

// 8c. The opponent's mate threat: the root list becomes its defences (have_list set). With
// none, the think resigns, or under play-to-the-end plays on from the positional moves (every
// legal move when there are none).
std::optional<int> answer_mate_threat(think_steps& st, bool& have_list, move_pair& think_result) {
    const int side = st.side;
    enter_think_step(think_step::threat);
    if (think_out_of_time() || !threat_possible(side)) return std::nullopt;
    const int own_danger = king_danger_level(side);
    const int plies = threat_plies(st.level_value, own_danger, search_level);
    rebuild_ply0();
    const int length = mate_search_root(opponent_of(side), 0, plies, st.budget_ms);
    if (length <= 0) return std::nullopt;
    st.threat = true;
    rebuild_ply0();
    threat_defence_list(side, length, st.seconds);
    at_ply0();
    if (movlist[0].count == 0) {
        if (!play_to_end) return resign(think_result);
        rebuild_ply0();
        gen_positional(side);
        at_ply0();
        if (movlist[0].count == 0) list_every_legal_move(side);
    }
    have_list = true;
    return std::nullopt;
}

// 8d. A brinkmate the opponent cannot answer with a mate is played; a brinkmate search that
// left its candidates in ply 0's list sets have_list.
std::optional<int> play_brinkmate(think_steps& st, int opp_danger, bool& have_list,
                                  move_pair& think_result) {
    const int side = st.side;
    enter_think_step(think_step::brinkmate);
    if (have_list || opp_danger == 0 || think_out_of_time()) return std::nullopt;
    rebuild_ply0();
    const int r = brinkmate_root(st.think, side, st.level_value, opp_danger, st.seconds, st.saved);
    at_ply0();
    if (r == 1) have_list = true;
    if (r != 2) return std::nullopt;
    const move_pair move = cur_move;
    const int reply = opponent_mates_after(side, move.from, move.to, 33, root_budget_cap(2000));
    if (reply != 0) return std::nullopt;
    rebuild_ply0();
    root_score = score_inf;
    store_pv_move(0, move.from, move.to, piece_at_ply0(move.from), true);
    note_chosen_tag(st, move);
    store_learning(side, move, score_inf, search_level);
    return finish_move(think_result, move, score_inf, think_brinkmate);
}

// 9. The normal root list, at a level that entered kings may change.
void build_normal_root_list(think_steps& st) {
    const int side = st.side;
    const int own_danger = king_danger_level(side);
    const int opp_danger = king_danger_level(opponent_of(side));
    const int level = entered_kings_level(search_level, tournament_clock, own_danger, opp_danger,
                                          kings_entered());
    if (level != search_level) {
        search_level = level;
        search_width = level_width_table[level];
    }
    rebuild_ply0();
    const int type = st.big_trade != 0 ? 2 : node_type_normal;
    root_normal_list(st.think, side, st.saved, type, st.seconds);
    at_ply0();
}

// 6-9. The root decisions in their order: in check the evasions; otherwise the side's mate,
// the opponent's threat, a brinkmate and the normal root list. Answers the think's status when
// one of them decides the move; otherwise ply 0's list holds the candidates.
std::optional<int> root_decisions(think_steps& st, move_pair& think_result) {
    const int side = st.side;
    st.in_check = in_check(side) != 0;
    const int repeats = game_repeat_count(side, st.in_check);
    bool have_list = false;
    if (st.in_check) {
        if (const auto status = root_evasions(st, think_result)) return status;
        have_list = true;
    } else {
        const int opp_danger = king_danger_level(opponent_of(side));
        if (const auto status = play_own_mate(st, repeats, opp_danger, think_result)) return status;
        rebuild_ply0();
        if (const auto status = answer_mate_threat(st, have_list, think_result)) return status;
        if (const auto status = play_brinkmate(st, opp_danger, have_list, think_result))
            return status;
    }
    enter_think_step(think_step::root_list);
    if (!have_list) build_normal_root_list(st);
    return std::nullopt;
}

// What the preliminary iterations leave for the final step.
struct iteration_outcome {
    bool take_first = false;  // the list's first move is played without a final search
    int learn_level = 0;      // the level the learning store records
};

// 13. The preliminary iterations (above level 1). Answers the think's status when they decide
// it (the time ran out, every move loses, the list emptied); otherwise whether the first move
// is taken as it stands. With no time limit and a big trade pending, the first move goes to
// the end of the list.
std::optional<int> run_iterations(think_steps& st, int target_level, iteration_outcome& out,
                                  move_pair& think_result) {
    const int side = st.side;
    movlist_t& list = movlist[0];
    out.learn_level = target_level;
    if (search_level <= 1) return std::nullopt;
    enter_think_step(think_step::iterations);
    const int score = root_iteration(st.think, side, st.seconds);
    rebuild_ply0();
    root_estimate = score;
    root_score = score;
    if (list.count == 0) return play_on_from_copy(st, think_result);
    if (st.think.time_up) {
        // The interrupted iteration's best move.
        move_pair move = cur_move;
        bool listed = false;
        for (int i = 0; i < list.count; ++i)
            if (list.entry[i].from == move.from && list.entry[i].to == move.to) listed = true;
        if (!listed) move = list_move(0);
        if (pv_table[0][0].from != move.from || pv_table[0][0].to != move.to)
            store_pv_move(0, move.from, move.to, piece_at_ply0(move.from), true);
        note_chosen_tag(st, move);
        store_learning(side, move, root_score, target_level - 1);
        return finish_move(think_result, move, root_score, think_move);
    }
    const bool ponder_running = ponder_started && pondering;
    if (st.seconds > 0 && !ponder_running) {
        const int elapsed = elapsed_seconds(0);
        const int remaining = st.seconds - elapsed;
        if (ponder_started && remaining < st.seconds / 4 + elapsed_seconds(1))
            out.take_first = true;
        if (remaining * 4 < st.seconds && !root_unsettled) out.take_first = true;
    }
    const movlist_entry first = list.entry[0];
    const bool clear_first =
        clear_candidate.set && clear_candidate.from == first.from && clear_candidate.to == first.to;
    if (!out.take_first && (safe_capture_move(side, first.from, first.to) || clear_first)) {
        const bool holds =
            !clear_candidate.set || (score >= clear_candidate.value - 500 && score > -score_inf);
        if (holds) out.take_first = true;
    }
    rebuild_ply0();
    if (score <= -score_inf) {
        if (!play_to_end) return resign(think_result);
        const int keep = first_not_futile(side);
        const move_pair move = list_move(keep >= 0 ? keep : 0);
        store_pv_move(0, move.from, move.to, piece_at_ply0(move.from), true);
        note_chosen_tag(st, move);
        return finish_move(think_result, move, root_score, think_move);
    }
    if (st.seconds == 0 && st.big_trade != 0 && list.count > 1) {
        // The first move goes to the end of the list (values and replies with it).
        const movlist_entry e = list.entry[0];
        const int value = root_values[0];
        const move_pair reply = root_replies[0];
        const std::uint8_t priority = root_priorities[0];
        for (int i = 0; i + 1 < list.count; ++i) {
            list.entry[i] = list.entry[i + 1];
            root_values[i] = root_values[i + 1];
            root_replies[i] = root_replies[i + 1];
            root_priorities[i] = root_priorities[i + 1];
        }
        list.entry[list.count - 1] = e;
        root_values[list.count - 1] = value;
        root_replies[list.count - 1] = reply;
        root_priorities[list.count - 1] = priority;
    }
    out.learn_level = target_level - 1;
    return std::nullopt;
}

// 14-15. The final search (or the safety check of a move taken without it), the chosen move
// into the best line, and the learning store unless the move was the list's last resort.
int choose_final_move(think_steps& st, int target_level, const iteration_outcome& it,
                      move_pair& think_result) {
    const int side = st.side;
    movlist_t& list = movlist[0];
    int index = -1;
    if (it.take_first) {
        st.think.final_search_state = {};
        index = 0;
        const move_pair move = list_move(0);
        bool marked = false;
        enter_think_step(think_step::safety);
        if (safety_check_applies(st) && !repeats_position(side, move) && safety_mate(st, 0) > 0)
            marked = true;
        enter_think_step(think_step::final_search);
        if (!marked) {
            if (pv_table[0][0].from != move.from || pv_table[0][0].to != move.to)
                store_pv_move(0, move.from, move.to, piece_at_ply0(move.from), true);
            note_chosen_tag(st, move);
            store_learning(side, move, root_score, it.learn_level);
            return finish_move(think_result, move, root_score, think_move);
        }
        index = final_search(st, target_level, false, -2);
    } else {
        enter_think_step(think_step::final_search);
        index = final_search(st, target_level, false, -2);
    }
    think_stats.final_count = list.count;
    std::copy(std::begin(st.final_values), std::end(st.final_values),
              std::begin(think_stats.final_values));
    at_ply0();
    if (index < 0 || index >= list.count) return play_on_from_copy(st, think_result);
    const move_pair move = list_move(index);
    if (pv_table[0][0].from != move.from || pv_table[0][0].to != move.to)
        store_pv_move(0, move.from, move.to, piece_at_ply0(move.from), true);
    note_chosen_tag(st, move);
    if (index != list.count - 1 || list.count == 1)
        store_learning(side, move, root_score, st.think.time_up ? target_level - 1 : target_level);
    return finish_move(think_result, move, root_score, think_move);
}

int think_main_steps(int side, int random_mode, int seconds, move_pair& think_result,
                     int main_minutes, int level) {
    think_steps st;
    st.side = side;
    think_stats = {};
    at_ply0();

    // 1. Forced recaptures read from the record.
    if (const auto status = play_forced_recapture(side, think_result)) return *status;

    // 3. The node state, the level and the time of the move.
    start_think(st, random_mode, seconds, main_minutes, level);

    // 4. The opponent's king stands attacked.
    const move_pair capture = exposed_king(side);
    if (capture.from != 0) {
        store_pv_move(0, capture.from, capture.to, piece_at_ply0(capture.from), true);
        return finish_move(think_result, capture, score_inf, think_king_capture);
    }

    // 5. Stage, value set, the opening and the castle plans.
    choose_stage_and_plans(st);

    // 6-9. The root decisions, ending with the root list.
    if (const auto status = root_decisions(st, think_result)) return *status;

    // 10. Play-to-the-end never resigns while a legal move remains.
    movlist_t& list = movlist[0];
    if (list.count == 0 && play_to_end) list_every_legal_move(side);
    if (list.count == 0) return resign(think_result);
    for (int& m : st.mate_lengths) m = mate_length_none;
    st.list_copy = list;
    st.have_copy = true;
    root_estimate = static_value(side);

    // 11. A single candidate.
    if (list.count == 1 && !is_futile_check(side, list.entry[0].from, list.entry[0].to)) {
        const move_pair move = list_move(0);
        root_score = root_estimate;
        store_pv_move(0, move.from, move.to, piece_at_ply0(move.from), true);
        note_chosen_tag(st, move);
        return finish_move(think_result, move, root_score,
                           st.in_check ? think_single_evasion : think_move);
    }

    // 12.
    root_demote_hanging_pawns(side);
    rebuild_ply0();
    store_ply_hash(side);

    // 13. The preliminary iterations.
    const int target_level = search_level;
    iteration_outcome it;
    if (const auto status = run_iterations(st, target_level, it, think_result)) return *status;

    // 14-15. The final search and the learning store.
    return choose_final_move(st, target_level, it, think_result);
}

}  // namespace

int think_main(int side, int random_bits, int seconds, move_pair& think_result, int main_minutes,
               int level) {
    int status = think_resigns;
    try {
        status = think_main_steps(side, random_bits, seconds, think_result, main_minutes, level);
    } catch (const search_stop&) {
        think_result.to = 1;
        status = think_interrupted;
    }
    // What a think leaves behind, after a stop too (its time-up and root-search flags went with
    // its state).
    cur_ply = 0;
    refresh_cur_pointers();
    // Written only when it changed: on the pondering worker the UI reads it meanwhile.
    if (teban != side) teban = side;
    tseme_active = 0;
    root_eval_sum = 0;
    ponder_handover = {};
    return status;
}

}  // namespace quendo
