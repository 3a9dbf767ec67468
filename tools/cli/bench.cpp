// quendo-cli bench: the search signature. For a fixed list of positions (perft from handicap
// starts and moves), mate problems and think positions, it prints the perft leaf counts; for
// every mate method, its result, the node count of its proof and the line it found; for every
// think, the engine's deterministic answer and its node count; then the sum of them all as
// "nodes N". A change that does not mean to change what the searches do must leave every
// line the same; tests compare it with the committed value. The moves the line's extraction
// made are summed apart on the last line ("extraction nodes N"), outside the signature, so
// the extraction can get faster without a proof looking changed.
#include <cctype>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "command.h"
#include "engine_think.h"
#include "position/board_edit.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/perft.h"
#include "position/position_stack.h"
#include "position/root_snapshot.h"
#include "position/setup.h"
#include "position/sfen_board.h"
#include "position/snapshot.h"
#include "position/zobrist.h"
#include "position_setup.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"
#include "solution_text.h"
#include "tsume/tsume_solve.h"
#include "tsume/tsume_state.h"

#ifndef QUENDO_BENCH_FILE
#define QUENDO_BENCH_FILE "tests/data/bench/signature.txt"
#endif

namespace quendo::cli {
namespace {

// SFEN board, side, hands (the move number is not read) onto ply 0 as the record's start.
bool load_sfen(const std::string& board, const std::string& side, const std::string& hands) {
    static const std::string letters = " plnsgbrk";
    init_board_tables();
    if (kifu_pool.empty() && kifu_alloc_pool() != 0) return false;
    kifu_clear();
    kifu_clear_header();
    cur_ply = 0;
    edit_clear_board();
    refresh_cur_pointers();
    std::size_t end = 0;
    const bool placed = read_sfen_board(board, end, [](int square, int code) {
        ply_board[0][square] = static_cast<std::uint8_t>(code);
        return true;
    });
    if (!placed) return false;
    int count[2][8] = {};
    int n = 0;
    for (char c : hands) {
        if (c == '-') continue;
        if (c >= '0' && c <= '9') {
            n = n * 10 + (c - '0');
            continue;
        }
        const auto k = letters.find(static_cast<char>(std::tolower(c)));
        if (k == std::string::npos || k == 0 || k > kind_rook) return false;
        count[std::isupper(static_cast<unsigned char>(c)) ? 1 : 0][k] += n ? n : 1;
        n = 0;
    }
    int slot = first_hand_slot;
    for (int s : {1, 0})
        for (int kind = kind_pawn; kind <= kind_rook; ++kind)
            for (int i = 0; i < count[s][kind]; ++i) {
                if (slot >= hand_slot_limit) return false;
                ply_board[0][slot++] =
                    static_cast<std::uint8_t>(make_piece(side_of_index(s), kind));
            }
    hand_end[0] = static_cast<std::uint8_t>(slot);
    if (classify_handicap() == two_kings_of_one_side) return false;
    teban = side == "b" ? sente : gote;
    cur_move_no = 0;
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
    save_start_position();
    custom_start_flag = 1;
    return true;
}

// The think's position: position options (--teai N, --moves ...) as engine think reads them,
// or "sfen BOARD SIDE HANDS NUMBER" and optionally "--moves ...", played as game moves.
bool set_up_think_position(const Args& words, std::string& error) {
    if (words.empty() || words[0] != "sfen") {
        for (const std::string& w : words)
            if (w.rfind("--", 0) == 0 && w != "--teai" && w != "--moves") {
                error = "think takes --teai, --moves or sfen";
                return false;
            }
        return set_up_game_position(words, error);
    }
    if (words.size() != 5 && !(words.size() == 7 && words[5] == "--moves")) {
        error = "think sfen takes BOARD SIDE HANDS NUMBER [--moves M1,...]";
        return false;
    }
    if ((words[2] != "b" && words[2] != "w") || !load_sfen(words[1], words[2], words[3])) {
        error = "bad position";
        return false;
    }
    kifu_current = kifu_start_node();
    take_root_snapshot();
    return play_move_list(words.size() == 7 ? words[6] : "", error, [](const parsed_move& m) {
        play_game_move({static_cast<std::uint8_t>(m.from), static_cast<std::uint8_t>(m.to)});
        return true;
    });
}

std::string join(const std::string& a, const std::string& b) {
    return a.empty() ? b : a + " " + b;
}

int run_bench(const Args& args) {
    const Args rest = positional(args, {});
    if (rest.size() > 1) return fail("usage: bench [FILE]");
    const std::string path = rest.empty() ? QUENDO_BENCH_FILE : rest[0];
    std::ifstream in(path);
    if (!in) return fail("cannot read " + path);
    std::uint64_t total = 0;
    std::uint64_t extraction_total = 0;
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string what;
        words >> what;
        const std::string where = path + ":" + std::to_string(line_no) + ": ";
        if (what == "perft") {
            // perft DEPTH [position options]: the leaf counts of depths 1..DEPTH.
            int depth = 0;
            words >> depth;
            Args options;
            for (std::string w; words >> w;) options.push_back(w);
            std::string error;
            if (depth < 1 || depth > 6) return fail(where + "perft depth must be 1..6");
            if (!set_up_position(options, error)) return fail(where + error);
            const perft_result result = perft(depth, teban, false);
            std::string counts;
            for (std::uint64_t c : result.counts) counts = join(counts, std::to_string(c));
            total += result.counts.back();
            std::printf("%s: %s\n", line.c_str(), counts.c_str());
        } else if (what == "mate") {
            // mate BOARD SIDE HANDS [NUMBER]: every method's result and proof node count, then
            // each method's line. The proof's count is every move made, the solution written
            // into the record included, less those of the extraction.
            std::string board, side, hands;
            words >> board >> side >> hands;
            std::string out;
            std::string lines;
            for (int method = 0; method <= 3; ++method) {
                if (!load_sfen(board, side, hands)) return fail(where + "bad position");
                tsume_method = method;
                node_count = 0;
                tsume_extraction_nodes = 0;
                const int attacker = teban;
                int seconds = 0;
                const int result = tsume_solve(attacker, 1599, 0, &seconds);
                const std::uint32_t proof = node_count - tsume_extraction_nodes;
                total += proof;
                extraction_total += tsume_extraction_nodes;
                const std::string name = "m" + std::to_string(method);
                out = join(out, name + "=" + std::to_string(result) + "/" + std::to_string(proof));
                lines +=
                    "  " + name + " line " + (result > 0 ? solution_csa(attacker) : "-") + "\n";
            }
            std::printf("%s: %s\n%s", line.c_str(), out.c_str(), lines.c_str());
        } else if (what == "think") {
            // think LEVEL [--seconds S] POSITION: one deterministic think of the side to move
            // at the level, with cleared tables and the clock that moves 1 ms per reading, so
            // that the answer and its node count depend on nothing but the search. S is the
            // think's limit in seconds (思考制限); without it the think has its upper limit.
            int level = -1;
            words >> level;
            Args options;
            for (std::string w; words >> w;) options.push_back(w);
            std::string error;
            if (level < 0 || level > 7) return fail(where + "think level must be 0..7");
            int seconds = 0;
            if (!options.empty() && options[0] == "--seconds") {
                std::size_t used = 0;
                try {
                    if (options.size() >= 2) seconds = std::stoi(options[1], &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                if (used == 0 || used != options[1].size() || seconds < 1 || seconds > 86400)
                    return fail(where + "think --seconds must be 1..86400");
                options.erase(options.begin(), options.begin() + 2);
            }
            if (!set_up_think_position(options, error)) return fail(where + error);
            use_driver_clock(true);
            prepare_driver_engine(level);
            driver_think_args think_args;
            think_args.clear_tables = true;
            think_args.seconds = seconds;
            const driver_think_result r = driver_think(teban, think_args);
            release_driver_engine();
            use_driver_clock(false);
            total += r.nodes;
            std::printf("%s: %d %s %u\n", line.c_str(), r.status, think_move_text(r).c_str(),
                        r.nodes);
        } else {
            return fail(where + "expected perft, mate or think");
        }
    }
    std::printf("nodes %llu\n", static_cast<unsigned long long>(total));
    std::printf("extraction nodes %llu\n", static_cast<unsigned long long>(extraction_total));
    return 0;
}

}  // namespace

QUENDO_CLI_COMMAND("bench",
                   "  bench [FILE]\n"
                   "      the search signature: for each line of FILE (default the committed\n"
                   "      tests/data/bench/signature.txt), 'perft DEPTH [--teai N] [--moves ...]'\n"
                   "      prints the leaf counts, 'mate SFEN' each mate method's result/proof\n"
                   "      node count and, below, each method's line in CSA moves, 'think LEVEL\n"
                   "      [--seconds S] [--teai N] [--moves ...]' or 'think LEVEL [--seconds S]\n"
                   "      sfen SFEN [--moves ...]' a deterministic think's status, move and node\n"
                   "      count (S: the think's limit in seconds); then 'nodes N', the\n"
                   "      sum of the last perft counts, the proof nodes and the think nodes, and\n"
                   "      'extraction nodes N', the moves the line extractions made (not part of\n"
                   "      the signature). Unchanged output shows the searches unchanged",
                   run_bench);

}  // namespace quendo::cli
