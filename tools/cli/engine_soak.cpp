// quendo-cli engine soak-game: one whole game of the computer against a scripted person,
// through the game flow the program runs for a person's game, with pondering on and the real
// clock. The person's moves enter by the board's input code (a piece picked up at its view
// point and put down on its target, Shift or Ctrl for the promotion), chosen at random among
// the legal moves of the position the person sees; at a pondered turn the predicted reply is
// often chosen, so pondering hits and misses both happen. After the game the record is
// replayed from its start and every move is checked against the rules.
//
// It prints one line for the game (its result, plies, pondering counts, illegal moves, waits
// over the time limit and the longest wait) and writes the record as KIF when --out is given.
// tools/soak/game_soak.sh runs it over levels, colours and handicaps.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "command.h"
#include "engine_subcommand.h"
#include "headless_game.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "play/engine_game.h"
#include "play/engine_link.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "play/new_game_rules.h"
#include "play/ponder.h"
#include "position/board_tables.h"
#include "position/move_rules.h"
#include "position/root_snapshot.h"
#include "program/shell_state.h"
#include "record/kif_writer.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/players.h"
#include "search/engine_flags.h"
#include "search/node_leaf.h"
#include "search/think.h"
#include "settings/env_file.h"
#include "settings/settings.h"
#include "shell/board_geometry.h"
#include "shell/board_play.h"

namespace quendo::cli {
namespace {

// The recording backend on the real clock: the pondering worker reads the time on its own
// thread, so the clock may not wait for the UI thread to pump.
class RealTimeBackend : public platform::RecordingBackend {
  public:
    std::int64_t monotonic_ms() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

bool read_number(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(text);
    return value >= low && value <= high;
}

struct person_move {
    int from = 0;         // a square, or a hand slot of the shown board
    int to = 0;           // with promote_flag when the move promotes
    bool choice = false;  // the promotion was the person's to choose
};

struct soak_counts {
    int person_moves = 0;
    int pondered_turns = 0;
    int hits = 0;
    int hits_while_searching = 0;
    int misses = 0;
    int predictions = 0;  // person's turns with a reply the engine expects
    int refused = 0;      // a legal move the input code would not take
    int over_limit = 0;   // waits for the computer longer than its limit per move
    std::int64_t longest_wait_ms = 0;
    int thinks = 0;             // the computer's turns thought on the UI thread
    int thinks_over_limit = 0;  // of those, searches longer than the limit
    std::int64_t longest_think_ms = 0;
};

bool in_game() {
    return app_mode == shell_mode::game || app_mode == shell_mode::game_piece_held;
}

// Every legal move of the side to move on the board the person sees: the snapshot while a
// provisional move stands, else ply 0 (no worker runs then).
std::vector<person_move> legal_moves(int side) {
    const bool on_snapshot = human_ponder_active();
    if (!on_snapshot) {
        cur_ply = 0;
        refresh_cur_pointers();
    }
    const std::uint8_t* board = shown_board();
    const auto legal = [&](int from, int target) {
        return (on_snapshot ? snap_check_move(from, target, side)
                            : check_move(from, target, side)) == move_legal;
    };
    std::vector<person_move> out;
    for (int from = 11; from <= 99; ++from) {
        if (!is_board_square(from) || !is_piece(board[from]) || owner_of(board[from]) != side)
            continue;
        for (int to = 11; to <= 99; ++to) {
            if (!is_board_square(to)) continue;
            const int status = promotion_status(from, to, board[from]);
            if (status != promo_must && legal(from, to)) out.push_back({from, to, false});
            if (status != promo_never && legal(from, to | promote_flag))
                out.push_back({from, to | promote_flag, status == promo_may});
        }
    }
    // One slot per kind: the stand offers a kind, not a slot.
    bool kind_seen[8] = {};
    for (int slot = first_hand_slot; slot < shown_hand_end() && slot < hand_slot_limit; ++slot) {
        const int piece = board[slot];
        if (!is_piece(piece) || owner_of(piece) != side) continue;
        const int kind = unpromoted_kind(piece);
        if (kind < 1 || kind > 7 || kind_seen[kind]) continue;
        kind_seen[kind] = true;
        for (int to = 11; to <= 99; ++to)
            if (is_board_square(to) && legal(slot, to)) out.push_back({slot, to, false});
    }
    return out;
}

view_point centre(view_point p) {
    return {p.x + cell_w / 2, p.y + cell_h / 2};
}

// Enters the move as the mouse does: press on the piece, release on the target. True when
// the input code took it.
bool enter_move(const person_move& m, int side) {
    const std::uint8_t* board = shown_board();
    const view_point at = is_hand_slot(m.from)
                              ? centre(stand_cell_pos(side, unpromoted_kind(board[m.from])))
                              : centre(square_image_pos(m.from));
    if (!pick_up_piece(side, at.x, at.y)) return false;
    const view_point target = centre(square_image_pos(m.to & 0x7F));
    drop_keys keys;
    if (m.choice) {
        // Mostly promote, as a person does; the declined promotions test the near misses.
        keys.shift = (m.to & promote_flag) != 0;
        keys.ctrl = !keys.shift;
    }
    return human_move(target.x, target.y, keys) == 1;
}

// The pondered reply as the person would enter it, when one stands.
bool predicted_move(int side, person_move& out) {
    if (!human_ponder_active() || ponder_context.side != side) return false;
    out.from = ponder_context.played.from;
    out.to = ponder_context.played.to;
    return true;
}

const person_move* find_move(const std::vector<person_move>& moves, const person_move& want) {
    const std::uint8_t* board = shown_board();
    for (const person_move& m : moves) {
        if (m.to != want.to) continue;
        if (m.from == want.from) return &m;
        // A drop: the list keeps one slot per kind.
        if (is_hand_slot(m.from) && is_hand_slot(want.from) &&
            unpromoted_kind(board[m.from]) == unpromoted_kind(board[want.from]))
            return &m;
    }
    return nullptr;
}

// A rough worth of a piece by kind, for the person's choice only.
int rough_worth(int piece) {
    static constexpr int worth[16] = {0, 1, 3, 4, 5, 6, 8, 10, 50, 6, 6, 6, 6, 0, 12, 14};
    return worth[kind_of(piece)];
}

// The person's move: the prediction half of the time at a pondered turn, else a random legal
// move. The chance of a move grows with what it wins and shrinks when the piece would stand
// where the other side attacks it, so the person keeps its pieces a while and games reach the
// middle game. The snapshot of the person's turn holds the position it sees.
person_move choose_move(const std::vector<person_move>& moves, int side, std::mt19937& rng,
                        bool& chose_prediction) {
    chose_prediction = false;
    person_move predicted;
    if (predicted_move(side, predicted)) {
        if (const person_move* m = find_move(moves, predicted); m && rng() % 2 == 0) {
            chose_prediction = true;
            return *m;
        }
    }
    const std::uint8_t* board = shown_board();
    std::vector<double> weights;
    for (const person_move& m : moves) {
        const int to = m.to & 0x7F;
        int gain = rough_worth(board[to]);
        if (m.to & promote_flag) gain += 2;
        sq_list attackers;
        if (snap_attackers_of(to, opponent_of(side), 1, attackers) > 0) {
            int moved = rough_worth(board[m.from]);
            if (m.to & promote_flag) moved += 2;
            gain -= std::min(moved, 12);
        }
        double w = 1.0;
        for (int g = 0; g < gain; ++g) w *= 2.0;
        for (int g = 0; g > gain; --g) w /= 2.0;
        // A declined optional promotion now and then.
        if (m.choice && !(m.to & promote_flag)) w /= 4.0;
        weights.push_back(w);
    }
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    return moves[static_cast<std::size_t>(pick(rng))];
}

// Replays the record from its start and counts the moves the rules refuse.
int illegal_moves_in_record(int& plies) {
    plies = 0;
    kifu_go_to_start();
    int illegal = 0;
    while (kifu_current && kifu_current->child) {
        const kifu_node* next = kifu_current->child;
        if (next->to < 11) break;  // the result
        cur_ply = 0;
        refresh_cur_pointers();
        const int from = hand_slot_of_record_from(next->from);
        if (check_move(from, next->to, teban) != move_legal) {
            ++illegal;
            std::fprintf(stderr, "illegal move %d: %d-%d\n", plies + 1, next->from, next->to);
        }
        if (kifu_susumeru() != 0) break;
        ++plies;
    }
    return illegal;
}

std::string result_name() {
    const kifu_node* n = kifu_start_node();
    while (n->child) n = n->child;
    if (n == kifu_start_node() || n->to >= 11) return "none";
    static const char* const names[] = {"resign",  "interrupt", "take-back", "take-back-one",
                                        "foul",    "jishogi",   "mate",      "sennichite",
                                        "no-mate", "time-loss", "nyugyoku"};
    return n->to < 11 ? names[n->to] : "none";
}

int run_soak_game(const Args& args) {
    int handicap = 0, level = 0, seconds = 1, max_moves = 300, seed = 1;
    if (!read_number(option_value(args, "--teai", "0"), 0, 9, handicap))
        return fail("--teai takes 0-9");
    if (!read_number(option_value(args, "--level", "0"), 0, 7, level))
        return fail("--level takes 0-7");
    if (!read_number(option_value(args, "--seconds", "1"), 1, 600, seconds))
        return fail("--seconds takes 1-600");
    if (!read_number(option_value(args, "--max-moves", "300"), 2, 5000, max_moves))
        return fail("--max-moves takes 2-5000");
    if (!read_number(option_value(args, "--seed", "1"), 0, 999999999, seed))
        return fail("--seed takes 0-999999999");
    const std::string computer = option_value(args, "--computer", "sente");
    if (computer != "sente" && computer != "gote") return fail("--computer takes sente or gote");
    const std::string out = option_value(args, "--out", "");

    RealTimeBackend backend;
    platform::Backend& previous = platform::backend();
    platform::set_backend(&backend);
    std::mt19937 rng(static_cast<std::uint32_t>(seed));

    if (!prepare_headless_game(max_moves, seconds)) return fail("no memory for the record");
    // Pondering is on, as by default.
    ponder_enabled = 1;
    const int computer_index = computer == "sente" ? 0 : 1;
    player_type = {player_human, player_human};
    player_type[static_cast<std::size_t>(computer_index)] = player_computer;
    com_level = {static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level)};
    // player_names is indexed gote 0, sente 1.
    player_names = {"人", computer_display_name(level)};
    if (computer_index == 1) player_names = {computer_display_name(level), "人"};
    install_engine_game();
    install_pondering();
    app_mode = shell_mode::normal;

    soak_counts counts;
    // The search alone, apart from the playing of its move: tells the engine's time from the
    // flow's.
    const auto engine_think = game_links.think;
    game_links.think = [&](int side, move_pair& move) {
        const std::int64_t before = backend.monotonic_ms();
        engine_think(side, move);
        const std::int64_t took = backend.monotonic_ms() - before;
        ++counts.thinks;
        if (took > counts.longest_think_ms) counts.longest_think_ms = took;
        if (took > seconds * 1000LL) ++counts.thinks_over_limit;
    };
    const std::int64_t limit_ms = seconds * 1000LL;
    const auto timed = [&](auto&& action) {
        const std::int64_t before = backend.monotonic_ms();
        action();
        const std::int64_t waited = backend.monotonic_ms() - before;
        if (waited > counts.longest_wait_ms) counts.longest_wait_ms = waited;
        if (waited > limit_ms) ++counts.over_limit;
    };
    // The computer's first move, when it moves first, is part of the start.
    timed([&] { start_new_game(handicap); });

    while (in_game()) {
        const int side = human_ponder_active() ? root_snapshot.position.side_to_move : teban;
        const std::vector<person_move> moves = legal_moves(side);
        if (moves.empty()) break;  // mated with detection off: nothing the person can enter
        bool chose_prediction = false;
        const person_move m = choose_move(moves, side, rng, chose_prediction);
        const bool pondered = human_ponder_active() && ponder_started.load() != 0;
        // A running worker's think rewrites predicted_reply: it is read only without one.
        if (pondered ||
            (!human_ponder_active() && predicted_reply.from >= 11 && predicted_reply.to >= 11))
            ++counts.predictions;
        // Half the pondered turns the person thinks until the worker has ended, so the answers
        // to a finished search (hit, miss, near miss) are played too.
        if (pondered && rng() % 2 == 0) {
            for (int waited = 0; ponder_done.load() == 0 && waited < 3 * seconds * 1000;
                 waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const bool searching = pondered && ponder_done.load() == 0;
        if (pondered) {
            ++counts.pondered_turns;
            if (chose_prediction) {
                ++counts.hits;
                if (searching) ++counts.hits_while_searching;
            } else {
                ++counts.misses;
            }
        }
        ++counts.person_moves;
        const int moves_before = cur_move_no;
        bool taken = false;
        timed([&] { taken = enter_move(m, side); });
        if (!taken) {
            ++counts.refused;
            std::fprintf(stderr, "refused input at move %d: %d-%d (%s)\n", moves_before + 1, m.from,
                         m.to, backend.last_status().c_str());
            game_result_command(kifu_interrupt);
        }
    }
    if (in_game()) game_result_command(kifu_interrupt);
    stop_pondering();

    const std::string result = result_name();
    if (!out.empty()) {
        std::string error;
        if (!files::write_atomic(out, codec::to_cp932(kifu_kif_text(out)), &error))
            std::fprintf(stderr, "%s: %s\n", out.c_str(), error.c_str());
    }
    int plies = 0;
    const int illegal = illegal_moves_in_record(plies);
    std::printf(
        "game teai=%d level=%d computer=%s seed=%d result=%s plies=%d person_moves=%d "
        "predictions=%d pondered=%d hits=%d hits_searching=%d misses=%d refused=%d illegal=%d "
        "over_limit=%d longest_wait_ms=%lld thinks=%d thinks_over_limit=%d "
        "longest_think_ms=%lld\n",
        handicap, level, computer.c_str(), seed, result.c_str(), plies, counts.person_moves,
        counts.predictions, counts.pondered_turns, counts.hits, counts.hits_while_searching,
        counts.misses, counts.refused, illegal, counts.over_limit,
        static_cast<long long>(counts.longest_wait_ms), counts.thinks, counts.thinks_over_limit,
        static_cast<long long>(counts.longest_think_ms));
    for (const auto& e : backend.events())
        if (e.type == platform::RecordedEvent::Type::message_box)
            std::fprintf(stderr, "message: %s\n", e.text.c_str());
    platform::set_backend(&previous);
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "soak-game",
    "  engine soak-game [--teai N] [--level L] [--computer sente|gote] [--seconds S]\n"
    "                   [--max-moves M] [--seed K] [--out FILE]\n"
    "      plays one game of the computer (level L, 0-7; S seconds per move, default 1)\n"
    "      against a scripted person through the game flow with pondering on and the real\n"
    "      clock; the person's moves are random legal moves (the predicted reply half of\n"
    "      the time) entered through the board's input code. Prints one summary line,\n"
    "      checks every recorded move against the rules, and writes the KIF to FILE",
    run_soak_game);

}  // namespace quendo::cli
