// quendo-cli engine plans: runs one of the plan detectors for a side on a position with the
// node state set from flags, and prints the plan list in list order (sorted only by the full
// detector); with --trace, first every registry row the detector reached and what became of it.
#include <cstdio>
#include <string>

#include "command.h"
#include "engine_node_values.h"
#include "engine_subcommand.h"
#include "plans/plan_detect.h"
#include "position/attack_maps.h"
#include "position/position_stack.h"

namespace quendo::cli {
namespace {

// --name N within 0..limit (default when absent); false with a message otherwise.
bool bounded_option(const Args& args, const char* name, int limit, int& value, std::string& error) {
    const std::string text = option_value(args, name, "");
    if (text.empty()) return true;
    if (text.size() > 4 || text.find_first_not_of("0123456789") != text.npos ||
        std::stoi(text) > limit) {
        error = std::string(name) + " takes 0-" + std::to_string(limit);
        return false;
    }
    value = std::stoi(text);
    return true;
}

void print_trace_row(plan_order order, const plan_rule_row& row, bool ran) {
    std::printf("row %s %d %s %s\n", plan_order_name(order), row.row, row.call,
                ran ? "run" : "skipped");
}

// Under its row: every plan the rule handed to plan_add and what became of it.
void print_trace_add(const plan_entry& e, plan_add_outcome outcome, const char* why) {
    std::printf("  plan %d %d %d %d %d %d %s%s%s\n", e.reason, e.score, e.from, e.to,
                e.extra_square, e.extra_value, plan_add_outcome_name(outcome), *why ? " " : "",
                why);
}

int run_plans(const Args& args) {
    static const char* own_options[] = {"--quick", "--answer", "--ply", "--first"};
    // The detector comes first; the options follow.
    const std::string detector = args.empty() ? "" : args[0];
    Args rest;
    for (std::size_t i = 1; i < args.size(); ++i) {
        bool own = false;
        for (const char* o : own_options) own |= args[i] == o;
        if (own) {
            ++i;  // its value is read below
        } else if (args[i] != "--trace") {
            rest.push_back(args[i]);
        }
    }
    if (detector != "full" && detector != "short" && detector != "mid" && detector != "king")
        return fail("engine plans takes a detector: full, short, mid or king");
    int quick = 0, answer = 0, ply = 0, first = 0;
    std::string error;
    if (!bounded_option(args, "--quick", 1, quick, error) ||
        !bounded_option(args, "--answer", 1, answer, error) ||
        !bounded_option(args, "--ply", 99, ply, error) ||
        !bounded_option(args, "--first", 1, first, error))
        return fail(error);
    int side = sente;
    if (!set_up_engine_node(rest, side, error)) return fail(error);
    // Deeper plies hold the same position, so that the ply conditions can be tried.
    for (cur_ply = 1; cur_ply <= ply; ++cur_ply) copy_parent_ply();
    cur_ply = ply;
    refresh_cur_pointers();
    build_attack_maps();

    if (has_flag(args, "--trace")) {
        plan_trace = print_trace_row;
        plan_add_trace = print_trace_add;
    }
    int count = 0;
    if (detector == "full")
        count = plan_detect(side, quick, answer);
    else if (detector == "short")
        count = plan_detect_short(side, quick);
    else if (detector == "mid")
        count = plan_detect_mid(side, quick);
    else
        count = plan_detect_king(first, side);
    plan_trace = nullptr;
    plan_add_trace = nullptr;
    std::printf("plans %d\n", count);
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        std::printf("%d %d %d %d %d %d\n", e.reason, e.score, e.from, e.to, e.extra_square,
                    e.extra_value);
    }
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "plans",
    "  engine plans full|short|mid|king [--teai N | --file FILE] [--moves M1,...] [--side b|w]\n"
    "               [--quick Q] [--answer A] [--first F] [--ply N] [--level L] [--stage S]\n"
    "               [--depth D] [--trace]\n"
    "      runs a plan detector for the side (quick and answer mode for the full detector,\n"
    "      first-only for the king plans) and prints 'plans COUNT', then one line\n"
    "      'code score from to extra_square extra_value' per plan in list order; --trace first\n"
    "      prints 'row ORDER N RULE run|skipped' for every row reached",
    run_plans);

}  // namespace quendo::cli
