// The mate solver on a fixed set of problems: time per solve and nodes per second (made
// moves, the position stack's node count), one benchmark per problem and one for the set.
#include <benchmark/benchmark.h>

#include <cctype>
#include <string>

#include "platform/headless/recording_backend.h"
#include "position/board_edit.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "position/zobrist.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "tsume/tsume_solve.h"

namespace {

using namespace quendo;

struct bench_problem {
    const char* sfen;
    int length;
};

// From the committed suite: short, middle and long ones.
const bench_problem problems[] = {
    {"8k/9/6N2/6R2/9/9/9/8S/9 b RBG 1", 3},        {"9/5B3/6SkN/8r/9/9/9/9/9 b RSP 1", 7},
    {"9/2R6/kL7/9/9/9/9/9/9 b BG 1", 9},           {"b+n7/9/k8/3S5/9/9/9/9/b8 b 2RP 1", 13},
    {"6+r2/6lk1/5+Pn2/8+N/9/9/9/9/9 b 2NL 1", 17}, {"9/6k2/8l/9/8n/9/9/9/9 b R2L 1", 21},
};

// Puts a position in the common SFEN form on ply 0 as the start of an empty record.
void load(const char* sfen) {
    static bool ready = false;
    if (!ready) {
        init_board_tables();
        kifu_alloc_pool_sized(4000);
        kifu_install_record_link();
        ready = true;
    }
    static const std::string letters = " plnsgbrk";
    kifu_clear();
    cur_ply = 0;
    edit_clear_board();
    refresh_cur_pointers();
    const std::string text = sfen;
    std::size_t i = 0;
    int rank = 1, file = 9;
    bool promoted = false;
    for (; i < text.size() && text[i] != ' '; ++i) {
        const char c = text[i];
        if (c == '/') {
            ++rank;
            file = 9;
        } else if (c >= '1' && c <= '9') {
            file -= c - '0';
        } else if (c == '+') {
            promoted = true;
        } else {
            int code = static_cast<int>(letters.find(static_cast<char>(std::tolower(c))));
            if (std::isupper(static_cast<unsigned char>(c))) code |= sente;
            if (promoted) code |= promoted_bit;
            ply_board[0][file * 10 + rank] = static_cast<std::uint8_t>(code);
            promoted = false;
            --file;
        }
    }
    teban = text[i + 1] == 'b' ? sente : gote;
    int slot = first_hand_slot, count = 0;
    for (i += 3; i < text.size() && text[i] != ' '; ++i) {
        const char c = text[i];
        if (c == '-') continue;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            count = count * 10 + (c - '0');
            continue;
        }
        const int kind = static_cast<int>(letters.find(static_cast<char>(std::tolower(c))));
        const int side = std::isupper(static_cast<unsigned char>(c)) ? sente : gote;
        for (int n = count ? count : 1; n > 0; --n)
            ply_board[0][slot++] = static_cast<std::uint8_t>(side | kind);
        count = 0;
    }
    hand_end[0] = static_cast<std::uint8_t>(slot);
    classify_handicap();
    cur_move_no = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
    save_start_position();
}

platform::RecordingBackend& backend() {
    static platform::RecordingBackend b;
    platform::set_backend(&b);
    return b;
}

void solve_one(const bench_problem& p, benchmark::State& state) {
    load(p.sfen);
    int seconds = 0;
    const int r = tsume_solve(sente, 1599, 0, &seconds);
    if (r != p.length) state.SkipWithError("the solver answered another length");
}

void BM_SolveProblem(benchmark::State& state) {
    backend();
    const bench_problem& p = problems[state.range(0)];
    const std::uint32_t start = node_count;
    for (auto _ : state) solve_one(p, state);
    state.counters["plies"] = p.length;
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(node_count - start), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolveProblem)
    ->DenseRange(0, static_cast<int>(std::size(problems)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SolveSet(benchmark::State& state) {
    backend();
    const std::uint32_t start = node_count;
    for (auto _ : state)
        for (const bench_problem& p : problems) solve_one(p, state);
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(node_count - start), benchmark::Counter::kIsRate);
}
// The search runs on its own thread with a large stack: real time is what counts.
BENCHMARK(BM_SolveSet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
