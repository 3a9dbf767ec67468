// quendo-cli engine estimate, and the node values engine analyse prints: the king-danger
// state, the capture lists with their gains, the hanging targets.
#include "engine_node_values.h"

#include <cstdio>
#include <string>

#include "engine_subcommand.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "position_setup.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/king_danger_state.h"
#include "search/node_state.h"

namespace quendo::cli {

// Fills the shared globals that the generators and estimate_move_value are run on. The position
// and ply must be final first, which is why run_gen calls lift_node_to_ply before this. Slot 0 of
// capture_list belongs to the side and slot 1 to its opponent; print_node_values relies on that
// order.
void prepare_node_values(int side) {
    assess_king_danger(side);
    capture_list_build(side, capture_list[0]);
    capture_list_build(opponent_of(side), capture_list[1]);
    update_exchange_flag();
    // Emptied even when the search below is skipped: at depth 3 or more nothing refills the list,
    // and squares from an earlier node would remain.
    hanging_targets.count = 0;
    if (search_depth < 3) list_hanging_pieces(side);
}

void print_node_values(int side) {
    const king_danger_state_t& k = king_danger_state;
    std::printf("king-danger b %d w %d own %d enemy %d escape %d pressure %d weight %d\n",
                king_danger_code[side_index(sente)], king_danger_code[side_index(gote)], k.own_king,
                k.enemy_king, k.enemy_escape, k.enemy_pressure, k.own_weight);
    for (int role = 0; role < 2; ++role) {
        const capture_list_t& list = capture_list[role];
        const int s = role == 0 ? side : opponent_of(side);
        // The side code serves as a truth value: sente is the non-zero code, gote is 0.
        std::printf("%s captures %d best %d\n", s ? "b" : "w", list.count,
                    role == 0 ? own_best_gain : opp_best_gain);
        for (int i = 0; i < list.count; ++i)
            std::printf("  %d %d %d %d\n", list.entry[i].attacker, list.entry[i].target,
                        list.entry[i].net, list.entry[i].gross);
    }
    std::printf("best-gain %d exchange-rich %d\n", best_gain, exchange_rich);
    std::printf("hanging");
    for (int i = 0; i < hanging_targets.count; ++i) std::printf(" %d", hanging_targets.square[i]);
    std::printf("\n");
}

// Turns typed text into move bytes without judging whether the move is legal. With promote_flag at
// 128, "88" and "22+" give from 88 and to 150. It reads cur_board and the side's hand, so the node
// must be set up before the call.
bool read_move(const std::string& from_text, const std::string& to_text, int side, int& from,
               int& to, std::string& error) {
    static const char* const kinds[] = {"FU", "KY", "KE", "GI", "KI", "KA", "HI"};
    // 0 means that no kind name has matched; a hand slot found below replaces it and keeps the
    // text from being read as a square.
    from = 0;
    for (int k = 0; k < 7; ++k)
        if (from_text == kinds[k]) {
            // Kind codes start at 1 in the order of the table, so KA at index 5 is looked up as 6.
            from = find_hand_slot(side, k + 1);
            if (!is_hand_slot(from)) {
                error = "no " + from_text + " in hand";
                return false;
            }
        }
    const auto square = [](const std::string& text) {
        // Anything but two digits becomes 0, which the board test below rejects; checking first
        // also keeps stoi from throwing.
        return text.size() == 2 && text.find_first_not_of("0123456789") == text.npos
                   ? std::stoi(text)
                   : 0;
    };
    if (from == 0) from = square(from_text);
    std::string target = to_text;
    const bool promote = !target.empty() && target.back() == '+';
    if (promote) target.pop_back();
    to = square(target);
    if ((!is_board_square(from) && !is_hand_slot(from)) || !is_board_square(to)) {
        error = "FROM is a square or FU..HI and TO a square (+ to promote)";
        return false;
    }
    // Drops skip this test, since their slot was already looked up in the side's own hand.
    if (is_board_square(from) &&
        (!is_piece(cur_board[from]) || owner_of(cur_board[from]) != side)) {
        error = "no piece of the side on " + from_text;
        return false;
    }
    // The flag goes on last because the checks above need the bare square number.
    if (promote) to |= promote_flag;
    return true;
}

namespace {

int run_estimate(const Args& args) {
    // The first two arguments that are no option or option value are FROM and TO.
    std::vector<std::string> options = position_options;
    for (const char* o : {"--stage", "--level", "--depth", "--side"}) options.push_back(o);
    const Args free_args = positional(args, options);
    if (free_args.size() != 2) return fail("engine estimate takes FROM TO and options");
    Args rest;
    int skipped = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool valued = false;
        for (const std::string& o : options) valued |= args[i] == o;
        // An option and its value are copied together, so the 2 of "--depth 2" is not dropped as
        // FROM or TO. A valued option at the very end goes on alone to the setup.
        if (valued && i + 1 < args.size()) {
            rest.push_back(args[i]);
            rest.push_back(args[++i]);
        } else if (skipped < 2 && args[i].rfind("--", 0) != 0) {
            ++skipped;
        } else {
            rest.push_back(args[i]);
        }
    }
    int side = sente;
    std::string error;
    if (!set_up_engine_node(rest, side, error)) return fail(error);
    int from = 0, to = 0;
    if (!read_move(free_args[0], free_args[1], side, from, to, error)) return fail(error);
    prepare_node_values(side);
    // Cleared so that the printed target cannot be left over from an earlier estimate.
    move_value_best_target = 0;
    const int value = estimate_move_value(from, to, side);
    std::printf("estimate %d check %d target %d\n", value, move_value_gives_check,
                move_value_best_target);
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "estimate",
    "  engine estimate FROM TO [--teai N | --file FILE] [--moves M1,...] [--side b|w]\n"
    "                  [--stage S] [--level L] [--depth D]\n"
    "      prints the move-value estimate of the side's move (FROM a square or FU..HI for a\n"
    "      drop, TO a square with + to promote) on the node values engine analyse shows, then\n"
    "      whether the moved piece attacks the king and the square of its best target",
    run_estimate);

// Accepts one or two digits, so 0 to 99; on failure ply keeps its old value.
bool read_ply(const std::string& text, int& ply) {
    if (text.empty() || text.size() > 2 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    ply = std::stoi(text);
    return true;
}

// Moves the prepared node from ply 0 to the given ply. The copy comes before cur_ply changes, and
// the pointers are refreshed before hands and maps are rebuilt, so that both describe the new ply.
// For ply 0 only the rebuild happens.
void lift_node_to_ply(int ply) {
    if (ply > 0) {
        copy_ply(0, ply);
        cur_ply = ply;
        refresh_cur_pointers();
    }
    count_hands();
    build_attack_maps();
}

}  // namespace quendo::cli
