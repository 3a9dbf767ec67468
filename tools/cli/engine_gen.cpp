// quendo-cli engine gen: runs one named generator (or hub) of the quiet-move side of the
// engine on the driver's position and prints its candidate list. Each generator is one line
// of the table below; another generator joins by adding its line.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine_node_values.h"
#include "engine_subcommand.h"
#include "movegen/attack_proposals.h"
#include "movegen/defence.h"
#include "movegen/king_advance.h"
#include "movegen/king_guard.h"
#include "movegen/move_history.h"
#include "movegen/offence.h"
#include "movegen/positional.h"
#include "movegen/positional_castle.h"
#include "movegen/positional_defenders.h"
#include "plans/castle_plans.h"
#include "plans/opening_class.h"
#include "plans/threat_answers.h"
#include "position/attack_maps.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position_setup.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo::cli {
namespace {

// A member of the positional family alone: the hub's context set for the side first, as the
// hub sets it before its generators run.
template <void (*Gen)(int)>
void positional_member(int side) {
    set_movegen_context(side);
    Gen(side);
}
template <void (*Gen)()>
void positional_context_member(int side) {
    set_movegen_context(side);
    Gen();
}
// A king-guard rule alone: the hub fills the guard context (and its own candidates, which are
// dropped) before the rule runs on an empty list.
template <void (*Rule)()>
void guard_rule(int side) {
    const bool trace = guard_trace_on;
    guard_trace_on = false;
    gen_king_guard(side);
    guard_trace_on = trace;
    cur_movlist().count = 0;
    Rule();
}

// --min and --flag of the generators that take a minimum score or a checks-saved flag.
int gen_minimum = 0;
int gen_flag = 0;
// An offence generator alone: the hub's context (side, enemy king, node phase) set first, as
// gen_offence sets it before its generators run.
template <void (*Gen)(int)>
void offence_member(int side) {
    fill_offence_context(side, game_phase());
    Gen(side);
}

// The bishop pin drops read the side from the hub's context alone.
void bishop_pin_drops(int) {
    gen_bishop_pin_drops();
}
void tactical_drops(int side) {
    gen_tactical_drops(side);
}

// The move the defence answers: --move FROM TO as cur_move holds it, else the last of --moves,
// else the record's last move (none at the start position).
bool defence_move_given = false;
move_pair defence_move;
void defence(int side) {
    if (defence_move_given) {
        cur_move = defence_move;
    } else {
        // A record stores a drop by its kind; the generator only needs to know it was one.
        const history_entry last = record_move(cur_move_no);
        const int from = last.is_drop() ? first_hand_slot : last.from;
        cur_move = last.exists ? move_pair{static_cast<std::uint8_t>(from),
                                           static_cast<std::uint8_t>(last.to)}
                               : move_pair{};
    }
    gen_defence(side);
}

// The last item of --moves as move bytes, read on the position before it (a drop's from is the
// hand slot it came from, as in the search line). False when --moves names no move.
bool last_listed_move(const Args& args, move_pair& out) {
    std::vector<std::string> items;
    std::string item;
    for (char c : option_value(args, "--moves", "") + ",") {
        if (c != ',') {
            item += c;
        } else if (!item.empty()) {
            items.push_back(item);
            item.clear();
        }
    }
    if (items.empty()) return false;
    std::string before;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) before += items[i] + ",";
    Args earlier;
    for (std::size_t i = 0; i < args.size(); ++i) {
        earlier.push_back(args[i]);
        if (args[i] == "--moves" && i + 1 < args.size()) earlier.push_back(before), ++i;
    }
    std::string error;
    parsed_move move;
    if (!set_up_position(earlier, error) || !parse_move(items.back(), move, error)) return false;
    out = {static_cast<std::uint8_t>(move.from), static_cast<std::uint8_t>(move.to)};
    return true;
}

// The controlled-square moves with --flag as the call's mode.
void controlled_with_flag(int side) {
    gen_controlled_square_moves(gen_flag, side);
}

struct gen_command {
    const char* name;
    void (*run)(int side);
};

#define GUARD_RULE(rule) \
    { #rule, guard_rule < rule> }

const gen_command gen_commands[] = {
    {"positional", [](int side) { gen_positional(side); }},
    {"root-fallback", [](int side) { root_full_width(side); }},
    {"pawn-push", positional_member<gen_pawn_push>},
    {"king-castle-step", positional_member<gen_king_castle_step>},
    {"opening-strategy", positional_member<gen_opening_strategy_moves>},
    {"silver", positional_member<gen_silver_moves>},
    {"gold", positional_member<gen_gold_moves>},
    {"bishop", positional_member<gen_bishop_moves>},
    {"knight", positional_member<gen_knight_moves>},
    {"rook", positional_member<gen_rook_moves>},
    {"defenders", positional_member<gen_piece_defenders>},
    {"edge-pawn-push", [](int side) { gen_edge_pawn_push(side); }},
    {"pawn-drop-block", positional_context_member<gen_pawn_drop_block>},
    {"promoted-steps", positional_context_member<gen_promoted_piece_steps>},
    {"pawn-drop-centre", positional_context_member<gen_pawn_drop_centre>},
    {"lance-lift", positional_context_member<gen_lance_lift>},
    {"pawn-support", positional_context_member<gen_pawn_support>},
    {"king-guard", [](int side) { gen_king_guard(side); }},
    GUARD_RULE(guard_pawn_vs_front_attackers),
    GUARD_RULE(guard_king_step_out),
    GUARD_RULE(guard_pinned_pieces),
    GUARD_RULE(guard_pile_on_forked_target),
    GUARD_RULE(guard_castle_corner_steps),
    GUARD_RULE(guard_make_king_room),
    GUARD_RULE(guard_pawn_behind_pawn_attack),
    GUARD_RULE(guard_knight_and_front),
    GUARD_RULE(guard_block_attack_lines),
    GUARD_RULE(guard_defender_line_drops),
    GUARD_RULE(guard_rook_file_entry),
    GUARD_RULE(guard_cover_attacked_neighbours),
    GUARD_RULE(guard_slider_interpositions),
    GUARD_RULE(guard_camp_against_bishop_drop),
    GUARD_RULE(guard_rook_sortie),
    GUARD_RULE(guard_major_piece_moves),
    GUARD_RULE(guard_edge_pawn_fronts),
    GUARD_RULE(guard_endgame_neighbours),
    GUARD_RULE(guard_attacked_near_guard),
    GUARD_RULE(guard_corner_exit_drop),
    GUARD_RULE(guard_silver_escape_from_gold),
    GUARD_RULE(guard_capture_neighbour_attackers),
    GUARD_RULE(guard_bishop_pin_lines),
    GUARD_RULE(guard_drop_next_to_king),
    GUARD_RULE(guard_front_cover_of_guards),
    GUARD_RULE(guard_silver_drop_vs_knight),
    GUARD_RULE(guard_bring_guards_closer),
    GUARD_RULE(guard_rook_side_shift),
    GUARD_RULE(guard_pawn_drop_before_rook_file),
    {"king-advance", [](int side) { gen_king_advance(side); }},
    {"offence", [](int side) { gen_offence(side); }},
    {"checks", [](int side) { gen_check_candidates(side, gen_minimum); }},
    {"drops", offence_member<gen_offence_drops>},
    {"controlled", offence_member<controlled_with_flag>},
    {"kingzone", [](int side) { gen_king_zone_attack(side, gen_minimum, gen_flag); }},
    {"proposals", offence_member<gen_attack_proposals>},
    {"captures", offence_member<gen_captures_by_value>},
    {"exchanges", offence_member<gen_even_exchanges>},
    {"king-guards", offence_member<gen_capture_king_guards>},
    {"pinned", offence_member<[](int) { gen_capture_pinned(); }>},
    {"trap-majors", offence_member<gen_trap_major_pieces>},
    {"tactical", offence_member<gen_tactical_moves>},
    {"support", offence_member<[](int) { gen_support_attackers(); }>},
    {"clear-promotion", offence_member<gen_clear_promotion_square>},
    {"bishop-golds", offence_member<gen_bishop_drops_at_golds>},
    {"bishop-pins", offence_member<bishop_pin_drops>},
    {"tactical-drops", offence_member<tactical_drops>},
    {"slider-lines", offence_member<gen_slider_line_attacks>},
    {"cut-lines", offence_member<[](int) { gen_cut_defence_lines(); }>},
    {"pressure", offence_member<gen_pawn_and_line_pressure>},
    {"defence", defence},
    {"promotion-raid", [](int side) { gen_promotion_push_and_raid(side); }},
};

#undef GUARD_RULE

const gen_command* find_gen_command(std::string_view name) {
    for (const gen_command& c : gen_commands)
        if (name == c.name) return &c;
    return nullptr;
}

int run_gen(const Args& args) {
    gen_minimum = 0;
    gen_flag = 0;
    defence_move_given = false;
    if (args.empty() || args[0].rfind("--", 0) == 0)
        return fail("engine gen takes a generator NAME (engine gen list names them)");
    if (args[0] == "list") {
        for (const gen_command& c : gen_commands) std::printf("%s\n", c.name);
        return 0;
    }
    const gen_command* command = find_gen_command(args[0]);
    if (!command) return fail("no generator named " + args[0] + " (engine gen list names them)");
    // --ply and --trace are this command's own; the rest set up the node as engine analyse
    // does.
    Args rest;
    std::string ply_text = "0";
    bool trace = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--ply") {
            if (i + 1 >= args.size()) return fail("--ply takes 0-99");
            ply_text = args[++i];
        } else if (args[i] == "--trace") {
            trace = true;
        } else if (args[i] == "--move") {
            // Two bytes: FROM 0..148 (11..99 a square, 100 and above a drop), TO 0..255.
            int bytes[2] = {-1, -1};
            for (int& b : bytes) {
                const std::string value = i + 1 < args.size() ? args[++i] : "";
                if (!value.empty() && value.size() <= 3 &&
                    value.find_first_not_of("0123456789") == std::string::npos)
                    b = std::stoi(value);
            }
            if (bytes[0] < 0 || bytes[0] >= 149 || bytes[1] < 0 || bytes[1] > 255)
                return fail("--move takes FROM (0-148) and TO (0-255)");
            defence_move = {static_cast<std::uint8_t>(bytes[0]),
                            static_cast<std::uint8_t>(bytes[1])};
            defence_move_given = true;
        } else if (args[i] == "--min" || args[i] == "--flag") {
            const bool is_min = args[i] == "--min";
            const std::string value = i + 1 < args.size() ? args[++i] : "";
            const int limit = is_min ? 255 : 1;
            if (value.empty() || value.size() > 3 ||
                value.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(value) > limit)
                return fail(is_min ? "--min takes 0-255" : "--flag takes 0 or 1");
            (is_min ? gen_minimum : gen_flag) = std::stoi(value);
        } else {
            rest.push_back(args[i]);
        }
    }
    int ply = 0;
    if (!read_ply(ply_text, ply)) return fail("--ply takes 0-99");
    if (command->run == defence && !defence_move_given)
        defence_move_given = last_listed_move(rest, defence_move);
    int side = sente;
    std::string error;
    if (!set_up_engine_node(rest, side, error)) return fail(error);
    install_castle_plans(rest, side, opponent_of(side));
    lift_node_to_ply(ply);
    prepare_node_values(side);
    threat_max = 0;
    cur_movlist().count = 0;
    positional_trace_on = guard_trace_on = offence_trace_on = proposal_trace_on = trace;
    command->run(side);
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        std::printf("%d %d %d %d\n", list.entry[i].from, list.entry[i].to, list.entry[i].priority,
                    list.entry[i].tag);
    if (trace && command->run == find_gen_command("positional")->run)
        for (const positional_trace_entry& e : positional_trace)
            std::printf("trace %.*s %d\n", static_cast<int>(e.name.size()), e.name.data(), e.added);
    if (trace && command->run == find_gen_command("king-guard")->run)
        for (std::string_view name : guard_trace)
            std::printf("trace %.*s\n", static_cast<int>(name.size()), name.data());
    if (trace && command->run == find_gen_command("offence")->run)
        for (const std::string& line : offence_trace) std::printf("trace %s\n", line.c_str());
    if (trace && command->run == find_gen_command("proposals")->run)
        for (const std::string& name : proposal_trace) std::printf("trace %s\n", name.c_str());
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "gen",
    "  engine gen NAME [--teai N | --file FILE] [--moves M1,...] [--side b|w] [--ply N]\n"
    "             [--stage S] [--level L] [--depth D] [--trace] [--min M] [--flag F]\n"
    "             [--move FROM TO]\n"
    "      runs one generator or hub on the node (both castle plans chosen as a think\n"
    "      would) and prints its candidates as 'from to priority tag' in list order;\n"
    "      'engine gen list' names them (positional, root-fallback, the positional\n"
    "      generators, king-guard and each of its rules, king-advance, offence, checks).\n"
    "      --min M is the lowest score a check may add by its score. --trace adds\n"
    "      'trace NAME ADDED' per generator of positional, 'trace RULE' per king-guard\n"
    "      rule run, 'trace NAME [MINIMUM]' per generator offence calls (check and\n"
    "      king-zone minimums, the controlled-square mode, the swing the attack\n"
    "      proposals see). --min M is also kingzone's minimum score, --flag F its\n"
    "      checks-saved flag (flag 1 takes the saved checks as they are: none here).\n"
    "      defence answers a move of the opponent: --move FROM TO gives its two bytes\n"
    "      (FROM a square or 100+ for a drop, TO + 128 promotes, TO 0 answers none),\n"
    "      made or only threatened on the board; without it the last of --moves, else\n"
    "      the last move of the --file record (none at a start position)",
    run_gen);

}  // namespace quendo::cli
