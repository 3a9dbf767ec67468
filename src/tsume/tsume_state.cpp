#include "tsume/tsume_state.h"

#include "platform/clocks.h"
#include "platform/platform.h"
#include "position/position_stack.h"

namespace quendo {

std::array<tsume_solution_move, tsume_max_ply + 1> tsume_solution;
std::string tsume_solution_text;
int tsume_leftover = 0;
int tsume_solve_error = 0;
std::uint32_t tsume_extraction_nodes = 0;
std::int64_t tsume_extraction_cpu_ns = 0;

namespace {
// Open extraction scopes on the solver's thread: one solve runs at a time.
int extraction_depth = 0;

// The process's CPU time: while a solve runs, the caller waits for the solver's thread, so
// this is the solver's time.
std::int64_t cpu_ns() {
    return platform::process_cpu_ns();
}
}  // namespace

extraction_count_scope::extraction_count_scope()
    : start_(node_count), outermost_(extraction_depth++ == 0) {
    if (outermost_) start_cpu_ns_ = cpu_ns();
}

extraction_count_scope::~extraction_count_scope() {
    --extraction_depth;
    if (!outermost_) return;
    tsume_extraction_nodes += node_count - start_;
    tsume_extraction_cpu_ns += cpu_ns() - start_cpu_ns_;
}
tsume_mode_kind tsume_mode = tsume_mode_kind::off;

int tsume_base_ply = 0;
int tsume_attacker = 1;
int tsume_defender = 0;
int tsume_own_king = 0;
std::int64_t tsume_time_limit = 0;
std::int64_t tsume_start_tick = 0;
int tsume_search_mode = 0;
tsume_mode_kind tsume_want_solution = tsume_mode_kind::off;
int tsume_verify_state = 0;
std::int64_t tsume_verify_limit = 30000;
std::int64_t tsume_verify_start_tick = 0;
int tsume_path_dep = 0;
int tsume_exclude_on = 0;
std::int64_t tsume_solve_deadline = 0;

bool tsume_deadline_passed() {
    return tsume_solve_deadline > 0 && platform::monotonic_ms() > tsume_solve_deadline;
}

tsume_deadline_scope::tsume_deadline_scope(std::int64_t start_ms, std::int64_t limit_ms)
    : saved_(tsume_solve_deadline) {
    // A search started inside a solve keeps the solve's deadline when that ends sooner.
    const std::int64_t own = limit_ms > 0 ? start_ms + limit_ms : 0;
    if (own > 0 && (saved_ == 0 || own < saved_)) tsume_solve_deadline = own;
}

tsume_deadline_scope::~tsume_deadline_scope() {
    tsume_solve_deadline = saved_;
}

std::array<tsume_path_record, tsume_max_ply> tsume_path_keys;
std::array<tsume_hint_move, tsume_max_ply + 1> tsume_hint;
std::array<tsume_root_check, 128> tsume_root_checks;

int yozume_excluded_count = 0;
std::array<tsume_excluded_move, 128> yozume_excluded;
int yozume_check_all = 0;

int tsume_root_only = 0;
std::uint8_t tsume_root_only_from = 0;
std::uint8_t tsume_root_only_to = 0;

}  // namespace quendo
