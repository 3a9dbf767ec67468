// quendo-cli engine answers: the side's answers to the opponent's plans on a position: the
// plans from the opponent's detection in answer mode, or from a file; then the threat answers
// under a threshold, with the trace of the answers they dispatched.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_node_values.h"
#include "engine_subcommand.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/threat_answers.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/node_state.h"

namespace quendo::cli {
namespace {

bool is_number(const std::string& text, std::size_t max_digits) {
    return !text.empty() && text.size() <= max_digits &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

// Reads a plan file: per line "code score from to [extra_square [extra_value]]", each a
// number 0-255, the extras 0 when left out; blank lines and lines starting with '#' are
// skipped. At most the list's twelve plans, kept in the file's order. False with a message
// naming the line; the list is untouched then.
bool read_plan_file(const std::string& path, plan_list_t& plans, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    static const char* const fields[] = {"code", "score",        "from",
                                         "to",   "extra_square", "extra_value"};
    plan_list_t read;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> items;
        for (std::string w; words >> w;) items.push_back(w);
        if (items.empty() || items[0][0] == '#') continue;
        const std::string where = path + " line " + std::to_string(number) + ": ";
        if (items.size() < 4 || items.size() > 6) {
            error = where + "expected 'code score from to [extra_square [extra_value]]'";
            return false;
        }
        int value[6] = {};
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!is_number(items[i], 3) || std::stoi(items[i]) > 255) {
                error = where + fields[i] + " takes 0-255, not '" + items[i] + "'";
                return false;
            }
            value[i] = std::stoi(items[i]);
        }
        if (read.count == plan_list_capacity) {
            error = where + "more than " + std::to_string(plan_list_capacity) + " plans";
            return false;
        }
        read.entry[read.count++] = {
            static_cast<std::uint8_t>(value[2]), static_cast<std::uint8_t>(value[3]),
            static_cast<std::uint8_t>(value[1]), static_cast<std::uint8_t>(value[0]),
            static_cast<std::uint8_t>(value[4]), static_cast<std::uint8_t>(value[5])};
    }
    plans = read;
    return true;
}

int run_answers(const Args& args) {
    // --plans, --threshold, --ply and --trace are this command's own; the rest set up the node
    // as engine analyse does.
    Args rest;
    std::string plans_path, threshold_text, ply_text = "0";
    bool trace = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--plans" || a == "--threshold" || a == "--ply") {
            if (i + 1 >= args.size()) return fail(a + " takes a value");
            (a == "--plans"       ? plans_path
             : a == "--threshold" ? threshold_text
                                  : ply_text) = args[++i];
        } else if (a == "--trace") {
            trace = true;
        } else {
            rest.push_back(a);
        }
    }
    if (!threshold_text.empty() && !is_number(threshold_text, 3))
        return fail("--threshold takes 0-999");
    int ply = 0;
    if (!read_ply(ply_text, ply)) return fail("--ply takes 0-99");
    // The whole file is read before anything is set up or printed.
    plan_list_t file_plans;
    std::string error;
    if (!plans_path.empty() && !read_plan_file(plans_path, file_plans, error)) return fail(error);

    int side = sente;
    if (!set_up_engine_node(rest, side, error)) return fail(error);
    lift_node_to_ply(ply);
    prepare_node_values(side);
    if (plans_path.empty())
        plan_detect(opponent_of(side), 0, 1);
    else
        plan_list = file_plans;
    // As the search hands it over: the node's best gain, raised to a quarter of the
    // opponent's best plan.
    int threshold = best_gain;
    if (plan_list.count) threshold = std::max(threshold, plan_list.entry[0].score / 4);
    if (!threshold_text.empty()) threshold = std::stoi(threshold_text);

    threat_max = 0;
    cur_movlist().count = 0;
    answer_trace_on = trace;
    answer_threats(side, threshold);
    answer_trace_on = false;

    std::printf("plans %d\n", plan_list.count);
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        std::printf("%d %d %d %d %d %d\n", e.reason, e.score, e.from, e.to, e.extra_square,
                    e.extra_value);
    }
    std::printf("threshold %d\n", threshold);
    const movlist_t& list = cur_movlist();
    std::printf("candidates %d\n", list.count);
    for (int i = 0; i < list.count; ++i)
        std::printf("%d %d %d %d\n", list.entry[i].from, list.entry[i].to, list.entry[i].priority,
                    list.entry[i].tag);
    if (trace)
        for (const std::string& line : answer_trace) std::printf("trace %s\n", line.c_str());
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "answers",
    "  engine answers [--teai N | --file FILE] [--moves M1,...] [--side b|w] [--ply N]\n"
    "                 [--stage S] [--level L] [--depth D] [--plans PLANFILE]\n"
    "                 [--threshold T] [--trace]\n"
    "      the side's answers to the opponent's plans: the plans of the opponent's full\n"
    "      detector in answer mode, or those of PLANFILE, one per line 'code score from to\n"
    "      [extra_square [extra_value]]' (numbers 0-255, the same six fields engine plans\n"
    "      prints; the extras are the plan's extra square and extra value, 0 when left out;\n"
    "      '#' starts a comment line; at most 12, taken in the file's order, strongest\n"
    "      first). T defaults to the node's best gain raised to a quarter of the first plan's\n"
    "      score. Prints 'plans COUNT' and the plans, 'threshold T', 'candidates COUNT' and\n"
    "      the candidates as 'from to priority tag' in list order; --trace adds 'trace CODE\n"
    "      GENERATOR' per plan answered ('trace CODE fork_answer MODE' for the fork answer)",
    run_answers);

}  // namespace quendo::cli
