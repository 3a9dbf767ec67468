// quendo-cli engine eval: the static evaluation of a position for one side, as the think main
// asks for it (full window, nothing stored in the node hash), with the node state set from
// flags; --terms also prints what each term contributed.
#include <cstdio>
#include <string>

#include "command.h"
#include "engine_node_values.h"
#include "engine_subcommand.h"
#include "eval/evaluate.h"
#include "plans/castle_plans.h"
#include "plans/opening_class.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position_setup.h"
#include "search/engine_flags.h"
#include "search/node_cache.h"
#include "search/node_state.h"

namespace quendo::cli {
namespace {

// The opening class and both castle plans as a think sets them from a fresh game state. The
// side to move's class is classified last, so current_senkei ends as the class of the side the
// engine thinks for. An undecided class takes the random digit 0, so that the output does not
// depend on the clock.
void install_opening(const Args& args) {
    int (*const saved_digit)() = senkei_random_digit;
    senkei_random_digit = [] { return 0; };
    install_castle_plans(args, opponent_of(teban), teban);
    senkei_random_digit = saved_digit;
}

void print_terms(const eval_breakdown& b) {
    const std::pair<const char*, int> rows[] = {
        {"phase", b.phase},
        {"weight", b.weight},
        {"zone_factor", b.zone_factor},
        {"tactical", b.tactical},
        {"material", b.material},
        {"potential", b.potential},
        {"king_zone", b.king_zone},
        {"big_pieces", b.big_pieces},
        {"loose", b.loose},
        {"placement", b.placement},
        {"castle", b.castle},
        {"shapes", b.shapes},
        {"hands", b.hands},
        {"noise", b.noise},
        {"entry", b.entry},
        {"before_adjust", b.before_adjust},
        {"adjust", b.adjust},
        {"king_lost", b.king_lost ? 1 : 0},
    };
    for (const auto& [name, value] : rows) std::printf("%s %d\n", name, value);
    std::printf("lazy cut %d\n", b.lazy_cut);
}

int run_eval(const Args& args) {
    Args rest;
    for (const std::string& a : args)
        if (a != "--terms") rest.push_back(a);
    int side = sente;
    std::string error;
    if (!set_up_engine_node(rest, side, error)) return fail(error);
    install_opening(rest);
    score_inf = score_inf_for(teai);
    eval_noise_flag = 0;
    eval_count = 0;

    eval_breakdown breakdown;
    eval_breakdown_sink = &breakdown;
    node_cache_t cache;
    const int value = evaluate(side, 1, cache, -score_inf, score_inf);
    eval_breakdown_sink = nullptr;
    std::printf("eval %d\n", value);
    if (has_flag(args, "--terms")) print_terms(breakdown);
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "eval",
    "  engine eval [--teai N | --file FILE] [--moves M1,...] [--side b|w] [--stage S]\n"
    "              [--level L] [--depth D] [--terms]\n"
    "      prints 'eval N', the static evaluation for the side (default the side to move)\n"
    "      over the full window, storing nothing; --terms then prints each term's points\n"
    "      ('NAME N'), the phase, weight and king-zone factor, and 'lazy cut 0|1|2'",
    run_eval);

}  // namespace quendo::cli
