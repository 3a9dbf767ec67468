// quendo-cli engine match: the engine against itself. Games alternate the colours and the
// start positions (the even start and handicap starts); each move is a think on ply 0 for
// the side to move, checked by the rules and then added to the record and played as a game's
// move is. A game ends by resignation, mate, a fourth repetition or the move cap; each is
// written as KIF when an output folder is given.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "book/book_graph.h"
#include "book/book_load.h"
#include "book/book_store.h"
#include "engine_subcommand.h"
#include "engine_think.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/repetition.h"
#include "position/setup.h"
#include "record/kif_writer.h"
#include "record/kifu_tree.h"
#include "record/players.h"
#include "search/think.h"
#include "settings/settings.h"

namespace quendo::cli {
namespace {

// The start positions a pair of games shares (each played once with either colour): even,
// 香落ち, 角落ち, 飛車落ち.
constexpr int match_starts[] = {teai_even, 1, 2, 3};

// Random plies at the start of each game of a seeded match.
constexpr int seeded_opening_plies = 4;

enum class game_end { resignation, mate, repetition, move_cap, illegal };

const char* end_word(game_end end) {
    switch (end) {
        case game_end::resignation:
            return "resignation";
        case game_end::mate:
            return "mate";
        case game_end::repetition:
            return "repetition";
        case game_end::move_cap:
            return "move-cap";
        case game_end::illegal:
            return "illegal-move";
    }
    return "";
}

struct match_options {
    int games = 2;
    int level_a = 0;
    int level_b = 0;
    int seconds = 0;
    int max_plies = 256;
    int seed = -1;
    bool deterministic = false;
    bool book = false;
    int teai = -1;  // every game from this handicap; -1: the starts in turn
    std::string out;
};

struct game_outcome {
    game_end end = game_end::move_cap;
    int winner = -1;  // side code, -1 for a draw
    int plies = 0;
    int illegal = 0;
    int book_plies = 0;  // the plies from the start that follow the book's moves
};

// Follows a move about to be played through the book graph: the child of the entry that
// holds it, none when the book does not have it.
const book_node* book_step(const book_node* node, const move_pair& m, int side) {
    if (!node) return nullptr;
    for (int i = 0; i < book_entries; ++i)
        if (book_entry_live(*node, i) &&
            book_entry_matches(*node, i, move_word(m.from, m.to), side))
            return book_child(node, i);
    return nullptr;
}

// The moves the rules accept for the side on ply 0: board moves with and without promotion,
// then drops from each hand slot.
std::vector<move_pair> legal_moves(int side) {
    std::vector<move_pair> out;
    cur_ply = 0;
    refresh_cur_pointers();
    const auto add = [&](int from) {
        for (int to = 11; to <= 99; ++to)
            for (int promote : {0, promote_flag})
                if (is_board_square(to) && check_move(from, to | promote, side) == move_legal)
                    out.push_back(
                        {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to | promote)});
    };
    for (int from = 11; from <= 99; ++from)
        if (is_board_square(from) && cur_board[from] != 0 && (cur_board[from] & sente_bit) == side)
            add(from);
    for (int from = first_hand_slot; from < hand_end[0]; ++from)
        if (cur_board[from] != 0 && (cur_board[from] & sente_bit) == side) add(from);
    return out;
}

// Plays one game from the record's start position; sente's level is com_level[0], gote's
// com_level[1].
game_outcome play_game(const match_options& o, std::mt19937& random) {
    game_outcome g;
    driver_think_args think_args;
    think_args.seconds = o.seconds;
    think_args.random_mode = o.seed >= 0 ? 3 : 0;
    think_args.mode = think_mode_hint;
    const book_node* in_book = o.book ? book_root() : nullptr;
    const auto play = [&](const move_pair& m, int seconds) {
        cur_ply = 0;
        refresh_cur_pointers();
        in_book = book_step(in_book, m, teban);
        if (in_book) ++g.book_plies;
        play_game_move(m, seconds);
    };
    while (true) {
        const int side = teban;
        if (is_checkmated(side)) {
            play_game_move({0, kifu_mated});
            g.end = game_end::mate;
            g.winner = opponent_of(side);
            return g;
        }
        if (g.plies >= o.max_plies) {
            play_game_move({0, kifu_interrupt});
            g.end = game_end::move_cap;
            return g;
        }
        // A seeded match opens each game with random plies, so that its games differ; with
        // the book, its random choice among the book moves does that instead.
        if (o.seed >= 0 && !o.book && g.plies < seeded_opening_plies) {
            const std::vector<move_pair> moves = legal_moves(side);
            if (!moves.empty()) {
                play(moves[random() % moves.size()], 0);
                ++g.plies;
                continue;
            }
        }
        const driver_think_result r = driver_think(side, think_args);
        const move_pair m = r.move;
        if (r.status < 1) {
            // A resignation, or any answer that is not a move, loses the game for the side.
            play_game_move({1, kifu_resign});
            g.end = game_end::resignation;
            g.winner = opponent_of(side);
            return g;
        }
        cur_ply = 0;
        refresh_cur_pointers();
        if (m.to < 11 || check_move(m.from, m.to, side) != move_legal) {
            ++g.illegal;
            std::fprintf(stderr, "quendo-cli: illegal move %d-%d by %s at ply %d\n", m.from, m.to,
                         side == sente ? "sente" : "gote", g.plies + 1);
            play_game_move({1, kifu_resign});
            g.end = game_end::illegal;
            g.winner = opponent_of(side);
            return g;
        }
        // The think's time goes into the record when it is the real one.
        play(m, o.deterministic ? 0 : static_cast<int>(r.ms / 1000));
        ++g.plies;
        if (sennichi_count(0, teban) >= 4) {
            play_game_move({0, kifu_sennichite});
            g.end = game_end::repetition;
            return g;
        }
    }
}

bool read_levels(const std::string& text, int& a, int& b) {
    if (text.size() != 3 || text[1] != ',' || text[0] < '0' || text[0] > '7' || text[2] < '0' ||
        text[2] > '7')
        return false;
    a = text[0] - '0';
    b = text[2] - '0';
    return true;
}

int run_match(const Args& args) {
    if (!positional(
             args, {"--games", "--levels", "--seconds", "--seed", "--out", "--max-plies", "--teai"})
             .empty())
        return fail("engine match takes only options");
    match_options o;
    std::string error;
    if (!int_option(args, "--games", 1, 10000, o.games, error) ||
        !int_option(args, "--seconds", 0, 3600, o.seconds, error) ||
        !int_option(args, "--seed", 0, 1000000, o.seed, error) ||
        !int_option(args, "--max-plies", 1, 1000, o.max_plies, error) ||
        !int_option(args, "--teai", 0, 9, o.teai, error))
        return fail(error);
    if (!read_levels(option_value(args, "--levels", "0,0"), o.level_a, o.level_b))
        return fail("--levels takes A,B with levels 0-7");
    o.deterministic = has_flag(args, "--deterministic");
    o.book = has_flag(args, "--book");
    o.out = option_value(args, "--out", "");
    if (!o.out.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.out, ec);
        if (ec || !std::filesystem::is_directory(o.out))
            return fail("cannot create the folder " + o.out);
    }

    use_driver_clock(o.deterministic);
    std::mt19937 random(static_cast<std::uint32_t>(o.seed >= 0 ? o.seed : 0));
    // The KIF headers tell the time rule the games were played with.
    com_main_time = 0;
    think_seconds = o.seconds;
    int wins = 0, losses = 0, draws = 0, illegal = 0;
    for (int game = 0; game < o.games; ++game) {
        const int start = o.teai >= 0 ? o.teai : match_starts[(game / 2) % std::size(match_starts)];
        // A takes sente in the even games of a pair, gote in the odd ones.
        const bool a_sente = game % 2 == 0;
        start_driver_game(start);
        prepare_driver_engine(-1);
        if (o.book) {
            // The shipped standard book of the game's handicap, for both sides with every
            // opening allowed.
            std::string& path = book_file_table[static_cast<std::size_t>(start)];
            if (!path.empty() && path.front() != '/')
                path = std::string(QUENDO_BUILD_RESOURCE_DIR) + "/" + path;
            book_choice = {1, 1};
            if (book_load_play(book_for_play_silent) != 0) {
                release_driver_engine();
                return fail("定跡ファイル'" + path + "'が読めません。");
            }
        }
        kifu_clear_header();
        const auto name = [](const char* who, int level) {
            return std::string(who) + " (level " + std::to_string(level) + ")";
        };
        player_names[1] = a_sente ? name("A", o.level_a) : name("B", o.level_b);
        player_names[0] = a_sente ? name("B", o.level_b) : name("A", o.level_a);
        com_level = {static_cast<std::uint8_t>(a_sente ? o.level_a : o.level_b),
                     static_cast<std::uint8_t>(a_sente ? o.level_b : o.level_a)};
        if (o.seed >= 0)
            if (auto* recording = dynamic_cast<platform::RecordingBackend*>(&platform::backend()))
                recording->set_wall_clock(static_cast<std::time_t>(o.seed) * 1000 + game);
        const game_outcome g = play_game(o, random);
        if (o.book) book_release_play();
        illegal += g.illegal;
        const int a_side = a_sente ? sente : gote;
        const char* result = g.winner < 0 ? "draw" : g.winner == a_side ? "A" : "B";
        if (g.winner < 0)
            ++draws;
        else if (g.winner == a_side)
            ++wins;
        else
            ++losses;
        std::string file;
        if (!o.out.empty()) {
            char file_name[32];
            std::snprintf(file_name, sizeof file_name, "game-%03d.kif", game + 1);
            file = (std::filesystem::path(o.out) / file_name).string();
            if (kifu_write_kif(file) != 0) {
                release_driver_engine();
                return fail("棋譜保存エラー(" + file + ")\n" + kifu_write_error);
            }
        }
        std::printf("game %d teai %d sente %s plies %d end %s winner %s%s%s%s\n", game + 1, start,
                    a_sente ? "A" : "B", g.plies, end_word(g.end), result,
                    o.book ? (" book " + std::to_string(g.book_plies)).c_str() : "",
                    file.empty() ? "" : " file ", file.c_str());
        std::fflush(stdout);
    }
    release_driver_engine();
    std::printf("wins A %d losses %d draws %d illegal %d\n", wins, losses, draws, illegal);
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "match",
    "  engine match [--games N] [--levels A,B] [--seconds S] [--seed K] [--out DIR]\n"
    "               [--max-plies P] [--teai N] [--deterministic] [--book]\n"
    "      the engine at level A against itself at level B for N games (default 2, levels\n"
    "      0,0): colours alternate, pairs of games start from the even start, 香落ち, 角落ち\n"
    "      and 飛車落ち in turn (--teai N: every game from handicap N). Each move is a think\n"
    "      of S seconds (default: the upper think time), checked by the rules before it is\n"
    "      played. A game ends by resignation,\n"
    "      mate, a fourth repetition or P plies (default 256, a draw). Prints one line a\n"
    "      game and 'wins A N losses N draws N illegal N'; --out writes game-001.kif ...;\n"
    "      --seed K: each game opens with 4 random legal plies drawn from K, and book and\n"
    "      search randomness are on; --deterministic: a clock that moves 1 ms per reading;\n"
    "      --book: both sides play from the shipped standard book of the game's handicap\n"
    "      (with --seed its random choice replaces the random plies), and each game's line\n"
    "      tells how many plies from the start followed the book ('book N')",
    run_match);

}  // namespace quendo::cli
