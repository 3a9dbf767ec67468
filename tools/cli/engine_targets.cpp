// quendo-cli engine targets: the target generators' candidates for one of the opponent's
// threats, in the order the node's target loop calls them.
#include <cstdio>
#include <string>

#include "engine_node_values.h"
#include "engine_subcommand.h"
#include "plans/target_replies.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/node_state.h"

namespace quendo::cli {
namespace {

// A failed parse or set-up returns through fail, while a threat number outside the capture list is
// printed as an answer and returns 0.
int run_targets(const Args& args) {
    // --index is this command's own; the rest set up the node as engine analyse does.
    Args rest;
    std::string index_text = "1";
    // Splits the arguments in two: --index with its value stays here and the rest goes on to
    // set_up_engine_node in its old order. A repeated --index overwrites the earlier one, so the
    // last counts.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--index") {
            if (i + 1 >= args.size()) return fail("--index takes a number");
            index_text = args[++i];
        } else {
            rest.push_back(args[i]);
        }
    }
    // At most two digits keeps std::stoi from throwing. "0" and "00" pass this test and are turned
    // away by the range check on the capture list instead.
    if (index_text.empty() || index_text.size() > 2 ||
        index_text.find_first_not_of("0123456789") != std::string::npos)
        return fail("--index takes a number from 1");
    const int index = std::stoi(index_text);
    int side = sente;
    std::string error;
    if (!set_up_engine_node(rest, side, error)) return fail(error);
    prepare_node_values(side);
    threat_max = 0;
    // Emptied before the generators run, so that the list printed at the end holds only their
    // candidates.
    cur_movlist().count = 0;
    const capture_list_t& threats = capture_list[1];
    if (index < 1 || index > threats.count) {
        std::printf("no threat %d (the opponent has %d)\n", index, threats.count);
        return 0;
    }
    // The option counts from 1 and the entries from 0: --index 1 reads entry[0]. The generator
    // call below is given the number counted from 1.
    const capture_entry& e = threats.entry[index - 1];
    // The mask drops the target's top bit, so 0xB3 prints as 51. The score is four times the
    // entry's net: a net of 25 prints 100.
    std::printf("threat %d %d %d\n", e.attacker, e.target & 0x7F, 4 * e.net);
    gen_target_replies(index, side);
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        std::printf("%d %d %d\n", list.entry[i].from, list.entry[i].to, list.entry[i].priority);
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "targets",
    "  engine targets [--teai N | --file FILE] [--moves M1,...] [--side b|w] [--index I]\n"
    "                 [--stage S] [--level L] [--depth D]\n"
    "      runs the target generators for entry I (from 1) of the opponent's capture list:\n"
    "      prints 'threat attacker target score', then the candidates as 'from to priority'\n"
    "      in list order",
    run_targets);

}  // namespace quendo::cli
