// quendo-cli engine sacrifice: whether a piece the side puts where the opponent can take it is
// lost, and what decided it.
#include <cstdio>
#include <string>

#include "engine_node_values.h"
#include "engine_subcommand.h"
#include "movegen/sacrifice_test.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position_setup.h"
#include "search/run_time.h"

namespace quendo::cli {
namespace {

// The word that closes the 'answer' line. The cases name the reasons one by one with no default,
// so a compiler can warn when a new reason has no word here.
const char* reason_text(sacrifice_reason r) {
    switch (r) {
        case sacrifice_reason::refused:
            return "refused";
        case sacrifice_reason::no_headroom:
            return "no-headroom";
        case sacrifice_reason::evasion_other:
            return "check-not-taken";
        case sacrifice_reason::not_attacked:
            return "not-attacked";
        case sacrifice_reason::king_defended:
            return "king-only-defended";
        case sacrifice_reason::pinned:
            return "taker-pinned";
        case sacrifice_reason::mate:
            return "mate";
        case sacrifice_reason::plan:
            return "plan";
        case sacrifice_reason::lost:
            return "lost";
    }
    return "?";
}

// The move is read and checked at ply 0, where set_up_engine_node put the position; only then is
// the node lifted to the ply asked for and the test run.
int run_sacrifice(const Args& args) {
    // FROM and TO are the first two arguments that are no option or option value; --ply is
    // this command's own.
    std::vector<std::string> options = position_options;
    for (const char* o : {"--stage", "--level", "--depth", "--side", "--ply"}) options.push_back(o);
    const Args free_args = positional(args, options);
    if (free_args.size() != 2) return fail("engine sacrifice takes FROM TO and options");
    // What is left for set_up_engine_node once FROM, TO and --ply are taken out: '77 76 --ply 3
    // --side b' leaves '--side b' here and '3' in ply_text.
    Args rest;
    std::string ply_text = "0";
    int skipped = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool valued = false;
        for (const std::string& o : options) valued |= args[i] == o;
        // Tested before the general option branch, since --ply is in options too and would
        // otherwise end up in rest.
        if (args[i] == "--ply") {
            if (i + 1 >= args.size()) return fail("--ply takes 0-99");
            ply_text = args[++i];
        } else if (valued && i + 1 < args.size()) {
            // Option and value move over as a pair; left to the next branch, the b of '--side b 77
            // 76' would be dropped as if it were FROM.
            rest.push_back(args[i]);
            rest.push_back(args[++i]);
        } else if (skipped < 2 && args[i].rfind("--", 0) != 0) {
            ++skipped;
        } else {
            rest.push_back(args[i]);
        }
    }
    int ply = 0;
    if (!read_ply(ply_text, ply)) return fail("--ply takes 0-99");
    int side = sente;
    std::string error;
    if (!set_up_engine_node(rest, side, error)) return fail(error);
    int from = 0, to = 0;
    if (!read_move(free_args[0], free_args[1], side, from, to, error)) return fail(error);
    // read_move settles the form of the move and whose piece it is, check_move whether the rules
    // allow it.
    if (check_move(from, to, side) != move_legal)
        return fail(free_args[0] + " " + free_args[1] + " is not a legal move of the side");
    // Needed with --ply 0 as well, because the call also recounts the hands and builds the attack
    // maps.
    lift_node_to_ply(ply);
    plan_cache[0].count = 0;

    sacrifice_verdict why;
    try {
        begin_stoppable_work();
        // The verdict is read only after a normal return: a search_stop thrown in here leaves the
        // command before anything is printed.
        test_piece_sacrifice_why(side, from, to, why);
    } catch (const search_stop&) {
        return fail("stopped");
    }
    std::printf("answer %d %s\n", why.answer, reason_text(why.reason));
    std::printf("price %d gained %d\n", why.price, why.gained);
    // 0 is no square, so it marks a verdict with no capture to print.
    if (why.capture_from) std::printf("capture %d %d\n", why.capture_from, why.capture_to);
    if (why.reason == sacrifice_reason::mate) std::printf("mate %d\n", why.mate_length);
    if (why.reason == sacrifice_reason::plan) {
        // The verdict holds only an index into the shared plan_list, and only this reason gives it
        // a meaning. The entry has to be printed before another detector run refills the list.
        const plan_entry& p = plan_list.entry[why.plan_index];
        std::printf("plan %d %d %d %d %d\n", p.reason, p.score, p.from, p.to, p.extra_square);
    }
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "sacrifice",
    "  engine sacrifice FROM TO [--teai N | --file FILE] [--moves M1,...] [--side b|w]\n"
    "                   [--ply N] [--stage S] [--level L] [--depth D]\n"
    "      tests the side's move (FROM a square or FU..HI for a drop, TO a square with + to\n"
    "      promote) as a sacrifice, with no plans cached: prints 'answer A REASON' (0 lost,\n"
    "      1 not lost or paid by a plan, 2 taking it lets the side mate), 'price M gained C',\n"
    "      then 'capture FROM TO' for the opponent's capture played, and 'mate N' or\n"
    "      'plan code score from to extra' for what decided it",
    run_sacrifice);

}  // namespace quendo::cli
