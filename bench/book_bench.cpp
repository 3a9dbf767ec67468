// The opening book: registering the first 32 moves of every record of a folder into a new
// book (records per second), and the engine's search of the whole graph for a position that
// is in the book and for one that is not (searches per second). The records are random legal
// games from a fixed seed, written once as KIF files into a temporary folder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "book/book_engine.h"
#include "book/book_graph.h"
#include "book/book_load.h"
#include "book/book_record_line.h"
#include "book/book_store.h"
#include "platform/files.h"
#include "platform/headless/recording_backend.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "record/kif_writer.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/record_files.h"
#include "settings/settings.h"

namespace {

using namespace quendo;

constexpr int game_count = 64;
constexpr int game_length = 48;

platform::RecordingBackend& backend() {
    static platform::RecordingBackend b;
    return b;
}

void start_position() {
    kifu_clear();
    teai = teai_even;
    setup_new_game(teai_even);
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
}

// Plays a random legal game into the record: the first moves are chosen among few
// candidates so that the games share openings, as the games of a real folder do.
void play_random_game(std::uint32_t& seed) {
    start_position();
    for (int ply = 0; ply < game_length; ++ply) {
        std::vector<int> legal;
        for_each_candidate(teban, [&](int from, int to, int code) {
            if (code == move_legal) legal.push_back(move_word(from, to));
            return false;
        });
        if (legal.empty()) break;
        seed = seed * 1103515245u + 12345u;
        const std::size_t choices = ply < 8 ? 3 : legal.size();
        const int move = legal[(seed >> 16) % std::min(choices, legal.size())];
        const int from = move_from(move);
        const int piece = ply_board[0][from];
        const int captured = ply_board[0][target_of(move_to(move))];
        kifu_add_move(0, from, move_to(move), 0);
        make_move(move);
        hand_tally_make(from, piece, captured);
        ++cur_move_no;
        teban = opponent_of(teban);
    }
}

struct Folder {
    std::string path;
    std::vector<std::string> files;
};

const Folder& record_folder() {
    static const Folder folder = [] {
        platform::set_backend(&backend());
        init_board_tables();
        kifu_alloc_pool_sized(4000);
        kifu_install_record_link();
        book_max_positions = 20000;
        Folder f;
        f.path = (std::filesystem::temp_directory_path() / "quendo_book_bench").string() + "/";
        files::make_directories(f.path);
        std::uint32_t seed = 2026;
        for (int g = 0; g < game_count; ++g) {
            play_random_game(seed);
            const std::string name = f.path + "game" + std::to_string(g) + ".kif";
            if (kifu_write_any(name) != 0) std::abort();
            f.files.push_back(name);
        }
        return f;
    }();
    return folder;
}

void register_folder(const Folder& folder) {
    book_close();
    if (book_new(teai_even) != 0) std::abort();
    for (const std::string& file : folder.files) {
        if (kifu_read_any(file) != 0) std::abort();
        book_regist_record_line(32);
    }
}

void BM_RegisterFolder(benchmark::State& state) {
    const Folder& folder = record_folder();
    for (auto _ : state) register_folder(folder);
    state.counters["positions"] = book_count_nodes();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(folder.files.size()));
}
BENCHMARK(BM_RegisterFolder)->Unit(benchmark::kMillisecond);

// The positions at move 24 of the games (in the book) and at move 40 (past what was added).
void BM_SearchEngine(benchmark::State& state) {
    const Folder& folder = record_folder();
    register_folder(folder);
    book_store.ref_count = 1;
    const int move_number = static_cast<int>(state.range(0));
    std::size_t game = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (kifu_read_any(folder.files[game++ % folder.files.size()]) != 0) std::abort();
        kifu_go_to_start();
        while (cur_move_no < move_number && kifu_susumeru() == 0) {
        }
        cur_ply = 0;
        refresh_cur_pointers();
        state.ResumeTiming();
        benchmark::DoNotOptimize(book_search_engine(1));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearchEngine)->Arg(24)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
