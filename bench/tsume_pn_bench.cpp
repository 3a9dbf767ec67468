// The proof-number mate search (method 2) on suite problems, most of them ended by long-range
// checks that the defender can meet with interpositions: time per solve and the positions made
// (the position stack's node count) per solve.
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
#include "settings/settings.h"
#include "tsume/tsume_solve.h"

namespace {

using namespace quendo;

struct bench_problem {
    const char* sfen;
    int length;
};

// From the committed suite.
const bench_problem problems[] = {
    {"9/2R6/kL7/9/9/9/9/9/9 b BG 1", 9},           {"3+R5/9/5k3/9/9/9/9/9/9 b R 1", 11},
    {"b+n7/9/k8/3S5/9/9/9/9/b8 b 2RP 1", 13},      {"k8/1+r7/G1+b6/9/9/9/9/1G7/9 b RGPl 1", 15},
    {"6+r2/6lk1/5+Pn2/8+N/9/9/9/9/9 b 2NL 1", 17}, {"9/9/7kl/9/8n/9/9/9/9 b R2L 1", 19},
    {"9/6k2/8l/9/8n/9/9/9/9 b R2L 1", 21},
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

void BM_PnSolve(benchmark::State& state) {
    backend();
    const bench_problem& p = problems[state.range(0)];
    const int saved_method = tsume_method;
    tsume_method = 2;
    double nodes = 0;
    for (auto _ : state) {
        load(p.sfen);
        const std::uint32_t start = node_count;
        int seconds = 0;
        const int r = tsume_solve(sente, 1599, 0, &seconds);
        nodes += static_cast<double>(node_count - start);
        if (r != p.length) state.SkipWithError("the solver answered another length");
    }
    tsume_method = saved_method;
    state.counters["plies"] = p.length;
    state.counters["nodes"] = benchmark::Counter(nodes, benchmark::Counter::kAvgIterations);
}
// The search runs on its own thread with a large stack: real time is what counts.
BENCHMARK(BM_PnSolve)
    ->DenseRange(0, static_cast<int>(std::size(problems)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
