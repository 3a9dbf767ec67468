// Fork plans: a piece moved or dropped where it attacks two enemy pieces at once.
#include "plans/rules_forks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "movegen/material_tests.h"
#include "plans/fork_squares.h"
#include "plans/plan_list.h"
#include "plans/target_generators.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

namespace {

using target::distance;
using target::file_distance;
using target::is_major_kind;

// By board index, 0x0F for a board square or hand slot and 0 for the rest; by piece code, its
// kind, 0 for the empty and wall codes. The fork rules ask for kinds at every attacker and
// target, so the lookup is two table reads instead of three tests.
struct kind_lookup_table {
    std::uint8_t index_mask[board_bytes] = {};
    std::uint8_t kind[256] = {};
};
constexpr kind_lookup_table kind_lookup = [] {
    kind_lookup_table t;
    for (int i = 0; i < board_bytes; ++i)
        t.index_mask[i] = is_board_square(i) || is_hand_slot(i) ? 0x0F : 0;
    for (int code = 0; code < 256; ++code) t.kind[code] = is_piece(code) ? kind_of(code) : 0;
    return t;
}();

// The kind (with promotion) of the piece on a square, 0 for anything else.
inline int kind_at(int square) {
    if (static_cast<unsigned>(square) >= static_cast<unsigned>(board_bytes)) [[unlikely]]
        return 0;
    return kind_lookup.kind[cur_board[square]] & kind_lookup.index_mask[square];
}

int value_of(int kind) {
    return capture_value[kind & 0x0F];
}

// The enemy king's square of the context, 0 when that king is not on the board (every
// distance to it then reads as far).
int enemy_king() {
    const int k = plan_context.enemy_king_sq;
    return is_board_square(k) && cur_board[k] == make_piece(plan_context.enemy_colour, kind_king)
               ? k
               : 0;
}
int own_king() {
    const int k = plan_context.own_king_sq;
    return is_board_square(k) && cur_board[k] == make_piece(plan_context.side_colour, kind_king)
               ? k
               : 0;
}

// True when the square is the target of an entry of the side to move's capture list.
bool in_capture_list(int square) {
    const capture_list_t& list = capture_list[0];
    const int n = std::min<int>(list.count, capture_list_capacity);
    for (int i = 0; i < n; ++i)
        if (list.entry[i].target == square) return true;
    return false;
}

// square is a board square.
bool is_among_attackers(int square, int index, int piece_square) {
    const attack_cell& cell = attack_map.free.cell[square][index];
    for (int i = 0; i < cell.count; ++i)
        if (cell.from[i] == piece_square) return true;
    return false;
}

// Puts the moved piece on its square for the time of fork_value and the old byte back on
// every way out.
class piece_on_square {
  public:
    piece_on_square(int square, int code) : square_(square), old_(cur_board[square]) {
        cur_board[square] = static_cast<std::uint8_t>(code);
    }
    ~piece_on_square() { restore(); }
    piece_on_square(const piece_on_square&) = delete;
    piece_on_square& operator=(const piece_on_square&) = delete;
    void restore() {
        if (square_) cur_board[square_] = old_;
        square_ = 0;
    }
    int old() const { return old_; }

  private:
    int square_;
    std::uint8_t old_;
};

// The squares the piece rates from `to`. A rook or bishop that slides on along the line it
// came by is rated only on its other line: the targets ahead on its own line it attacked
// before the move.
void fork_targets(bool board_move, int from, int to, int piece, bool promoting, int old_to,
                  sq_list& out) {
    const int side = plan_context.side_colour;
    const bool quiet = board_move && old_to == empty_code && !promoting;
    if (quiet && kind_of(piece) == kind_rook) {
        if (file_of(from) == file_of(to))
            ray_horizontal(to, side, out);
        else
            ray_vertical(to, side, out);
        return;
    }
    if (quiet && kind_of(piece) == kind_bishop) {
        if (std::abs(step_between(from, to)) == 11)
            ray_diagonal_9(to, side, out);
        else
            ray_diagonal_11(to, side, out);
        return;
    }
    move_targets(to, side, out);
}

// fork_may_rate_two for the tries of one rule call on one board: the enemy squares are found
// on the first try that needs them.
class fork_bound {
  public:
    // may_rate_two for the move of a gold, the king or a promoted minor piece to the board
    // square s, and for the move of an unpromoted knight or silver that cannot promote: the
    // test of two words alone.
    bool gold_step_may_rate_two(int s) { return gold_step_rates_two(s, enemies()); }
    bool minor_step_may_rate_two(int kind, int s) {
        return minor_step_rates_two(kind, plan_context.side_index, s, enemies(), game_stage);
    }

    bool may_rate_two(int from, int to) {
        const int piece = fork_stepper(from, to);
        if (piece == 0) return slider_may_rate_two(from, to);
        const int sq = to;
        const int si = plan_context.side_index;
        // fork_value rates an enemy piece, and from stage 2 down, for a piece that has not
        // come from the zone, an empty square where taking promotes: one in the zone, or any
        // square once the piece stands in it.
        fork_square_set rated = enemies();
        const int side = plan_context.side_colour;
        if (stepper_may_promote(piece) && game_stage <= 2 &&
            !(is_board_square(from) && in_promotion_zone(side, from))) {
            if (in_promotion_zone(side, sq)) return true;
            rated = rated | fork_reach.zone[si];
        }
        return share_two(fork_stepper_reach(piece, si, sq), rated);
    }

  private:
    // A piece that moves along lines and does not promote: fork_value's count of rated
    // targets, walked on the board as fork_targets walks it but without the list, and stopped
    // at two. Anything else (a promoting try, where every target is rated, or a try
    // fork_value turns down by itself) goes to the rating. Out of line, so that the stepping
    // pieces' test of two words stays small.
    [[gnu::noinline]] static bool slider_may_rate_two(int from, int to) {
        if (promotes(to) || !is_board_square(to) || from == to) return true;
        const int piece = cur_board[from];
        const int side = plan_context.side_colour, si = plan_context.side_index;
        if (!is_piece(piece) || owner_of(piece) != side) return true;
        const bool drop = is_hand_slot(from);
        if (!drop && !is_board_square(from)) return true;
        // An empty target is rated where taking on it would promote: from stage 2 down, for
        // an unpromoted piece that has not come from the zone, a target in the zone, or any
        // target once the piece stands in it.
        const bool zone_rated =
            game_stage <= 2 && !(!drop && in_promotion_zone(side, from)) && !(piece & promoted_bit);
        const bool all_rated = zone_rated && in_promotion_zone(side, to);
        const int kind = kind_of(piece);
        int line = 0;
        if (!drop && cur_board[to] == empty_code && (kind == kind_rook || kind == kind_bishop)) {
            // A quiet rook or bishop is rated on its other line only.
            if (kind == kind_rook)
                line = file_of(from) == file_of(to) ? 10 : 1;
            else
                line = std::abs(step_between(from, to)) == 11 ? 9 : 11;
        }
        return fork_targets_rate_two(si, piece, to, line, zone_rated, all_rated, false);
    }

    const fork_square_set& enemies() {
        if (!found_) {
            enemies_ = enemy_squares(plan_context.side_index, enemy_piece);
            found_ = true;
        }
        return enemies_;
    }
    bool found_ = false;
    fork_square_set enemies_;
};

// By side (0 gote, 1 sente) and piece code: 1 unless the code is a piece of that side.
struct not_own_code_table {
    std::uint8_t of[2][256] = {};
};
constexpr not_own_code_table not_own_code = [] {
    not_own_code_table t;
    for (int code = 0; code < 256; ++code) {
        t.of[0][code] = !(is_piece(code) && owner_of(code) == gote);
        t.of[1][code] = !(is_piece(code) && owner_of(code) == sente);
    }
    return t;
}();

// By kind (with promotion): the gold, the king and the promoted pawn, lance, knight and
// silver, which step like a gold or the king and never promote.
constexpr unsigned gold_stepper_kinds = 1u << kind_gold | 1u << kind_king | 1u << kind_tokin |
                                        1u << kind_promoted_lance | 1u << kind_promoted_knight |
                                        1u << kind_promoted_silver;
// An unpromoted knight or silver, and an unpromoted pawn or lance, which promote only on a move
// touching the zone.
constexpr unsigned minor_stepper_kinds = 1u << kind_knight | 1u << kind_silver;
constexpr unsigned pawn_lance_kinds = 1u << kind_pawn | 1u << kind_lance;

// A pawn, lance or knight (promoted or not) or the king.
bool is_small_or_king(int kind) {
    const int k = kind == kind_king ? kind_king : kind & 7;
    return k == kind_pawn || k == kind_lance || k == kind_knight || k == kind_king;
}

// Some enemy attacker of s that, taking there, gives up at least `worth` (with
// `small_excluded`, not counting one that gives up exactly `worth` when that is 2 or less).
// Out of line: it is asked for few squares, and its loop would weigh on the fork move's walk.
[[gnu::noinline]] bool enemy_taker_gives_up(int s, int ei, int worth, bool small_excluded) {
    const attack_table& map = attack_map.free;
    const int ec = map.count(s, ei);
    for (int j = 0; j < ec; ++j) {
        const int tv = threat_value(map.attacker(s, ei, j), s);
        if (small_excluded && tv == worth && tv <= 2) continue;
        if (tv >= worth) return true;
    }
    return false;
}

// Whether the drop of the side's bishop or rook (kind m, in hand slot `slot`) on the empty
// board square sq may rate at least `minimum`. fork_value answers at most the value of its
// second best target, a different one than the best, so two targets must each be worth
// `minimum`. The targets are those fork_value lists (each line to its first piece, an enemy
// piece listed), and each is bounded from above by fork_value's own value terms with every
// skip of the rating taken as not taken. Only a target its enemy defends once more than the
// side attacks it needs the threat test: fork_value keeps its full value when the defender is
// busy, and at most the trade of the defender for the piece otherwise; that test is asked,
// with the piece on sq as fork_value puts it there, only when the other targets leave it to
// decide. Out of line, so that the drop loop stays small.
[[gnu::noinline]] bool drop_may_rate(int m, int slot, int sq, int minimum) {
    const int si = plan_context.side_index, ei = plan_context.enemy_index;
    const attack_table& map = attack_map.free;
    const int stage = game_stage;
    const int ek = enemy_king();
    const int v_piece = value_of(m);
    const std::uint8_t* zone = promotion_zone_squares.of[si];
    // What capturing with promotion adds on a target: from stage 2 down, on every target once
    // the piece stands in the zone, and on the zone's targets otherwise.
    int promo_x = 0;
    if (stage <= 2) {
        promo_x = promo_gain[m];
        if (m == kind_rook && !zone[sq]) promo_x += 2;
        if (distance(sq, ek) <= 2) promo_x += 5;
    }
    const bool zone_promotes = stage <= 2, all_promote = stage <= 2 && zone[sq] != 0;
    int reached = 0;
    // The targets the threat test decides, with their defenders.
    int open_count = 0;
    std::uint8_t open_target[20], open_defender[20];
    // t is a board square, empty or holding an enemy piece.
    auto weigh = [&](int t) __attribute__((always_inline)) {
        const int k = kind_at(t);
        const int x = all_promote || (zone_promotes && zone[t]) ? promo_x : 0;
        if (k == 0 && x == 0) return;
        const attack_cell& own_cell = map.cell[t][si];
        const attack_cell& enemy_cell = map.cell[t][ei];
        const int oc = own_cell.count, ec = enemy_cell.count;
        const int near_king = distance(t, ek) <= 2 ? 5 : 0;
        // An own pawn, lance or knight that may promote on t in an even exchange.
        if (k <= kind_pawn && oc == ec && oc > 0) {
            const int ka = kind_at(own_cell.from[0]);
            if ((ka == kind_pawn || ka == kind_lance || ka == kind_knight) &&
                promo_gain[ka] + value_of(k) + near_king >= minimum) {
                ++reached;
                return;
            }
        }
        if (k <= kind_pawn && stage >= 2 && x == 0) return;
        const int vk = value_of(k);
        const bool outnumbered = ec > oc;
        if (vk < v_piece && outnumbered && ec != oc + 1) return;
        if (k == m && ec > 0) return;
        int value = x + vk;
        if (k >= kind_lance && k <= kind_gold) value += near_king;
        if (is_major_kind(k)) value += 5;
        if (outnumbered) {
            if (vk < v_piece) {
                // Busy, the full value; else at most the trade of the defender for the piece.
                const int d = enemy_cell.from[0];
                if (value + value_of(kind_at(d)) - v_piece >= minimum) {
                    ++reached;
                } else if (value >= minimum) {
                    open_target[open_count] = static_cast<std::uint8_t>(t);
                    open_defender[open_count] = static_cast<std::uint8_t>(d);
                    ++open_count;
                }
                return;
            }
            value -= v_piece;
        } else if (ec > 0) {
            const int e = value_of(kind_at(enemy_cell.from[0]));
            if (e < v_piece) value += e - v_piece;
        }
        reached += value >= minimum;
    };
    const std::uint8_t* board = cur_board;
    const std::uint8_t* enemy = enemy_codes.of[si];
    // An empty target is weighed only where taking on it would promote.
    const std::uint8_t* promotes_if_empty = all_promote     ? rated_empty.every
                                            : zone_promotes ? rated_empty.zone[si]
                                                            : rated_empty.none;
    // The targets to weigh, gathered first: the walk's only branch is its loop's exit, which
    // keeps the weighing's branches out of it.
    std::uint8_t weighed[24];
    int n = 0;
    const square_walk& w = walk_starts.walk[si][m][sq];
    for (int line = 0; line < w.count; ++line) {
        const int step = w.slide[line];
        int t = w.first[line];
        int code = board[t];
        while (code == empty_code) {
            weighed[n] = static_cast<std::uint8_t>(t);
            n += promotes_if_empty[t];
            if (step == 0) break;
            t += step;
            code = board[t];
        }
        weighed[n] = static_cast<std::uint8_t>(t);
        n += enemy[code] & enemy_piece;
    }
    if (n < 2) return false;
    for (int i = 0; i < n; ++i) {
        weigh(weighed[i]);
        if (reached >= 2) return true;
    }
    if (reached + open_count < 2) return false;
    piece_on_square placed(sq, cur_board[slot]);
    for (int i = 0; i < open_count && reached < 2; ++i)
        reached += threat_value(open_defender[i], open_target[i]) >= v_piece;
    return reached >= 2;
}

}  // namespace

int fork_value(int from, int to) {
    refresh_cur_pointers();
    const int sq = target_of(to);
    const bool drop = is_hand_slot(from);
    if (!is_board_square(sq) || (!drop && !is_board_square(from)) || from == sq) return 0;
    const int on_from = cur_board[from];
    const int side = plan_context.side_colour;
    if (!is_piece(on_from) || owner_of(on_from) != side) return 0;
    const int si = plan_context.side_index, ei = plan_context.enemy_index;
    const attack_table& map = attack_map.free;
    const int ek = enemy_king();
    const int stage = game_stage;

    int piece = on_from;
    int move_gain = 0;
    const bool promoting = promotes(to);
    if (promoting) {
        move_gain = promo_gain[kind_of(on_from)];
        piece = promote_code(on_from);
    }
    const int km = kind_of(piece);
    const int v_piece = value_of(km);

    piece_on_square placed(sq, piece);
    sq_list targets;
    fork_targets(!drop, from, sq, piece, promoting, placed.old(), targets);

    int best = 0, second = 0, first_sq = 0, second_sq = 0;
    const bool from_in_zone = !drop && in_promotion_zone(side, from);
    // Only an enemy piece, or a square where taking would promote, is ever rated; with fewer
    // than two the second best stays 0 and the answer is 0. The callers ask the fork bound
    // first, which lets through almost only tries with two, so they are not counted again.
    for (int i = 0; i < targets.count; ++i) {
        const int t = targets.square[i];
        if (best_gain >= 25 && in_capture_list(t)) continue;
        const int k = kind_at(t);
        // t is a board square: its lists are read directly, each first entry only below its
        // count.
        const attack_cell& own_cell = map.cell[t][si];
        const attack_cell& enemy_cell = map.cell[t][ei];
        const int oc = own_cell.count, ec = enemy_cell.count;
        if (stage == 3 && k >= kind_bishop && oc > 0 && is_small_or_king(kind_at(own_cell.from[0])))
            continue;
        if ((stage == 2 || stage == 3) && (k == kind_lance || k == kind_knight) &&
            file_distance(t, ek) > 4) {
            if (stage == 3) continue;
            if (ec == 0 && oc > 0) continue;
            if (drop && (km == kind_gold || km == kind_silver)) continue;
        }
        if (stage == 3 && k == kind_tokin) {
            if (file_distance(t, ek) > 4 && ec == 0 && oc > 0) continue;
            if (zone_attack_level(side, t) <= 1) continue;
        }
        // What capturing on t with a promotion would add, the piece standing on `to`.
        int x = move_gain;
        if (stage <= 2 && !from_in_zone && promotion_status_nodrop(sq, t, piece) > 0) {
            x = promo_gain[km];
            if (km == kind_rook && !in_promotion_zone(side, sq)) x += 2;
            if (distance(sq, ek) <= 2) x += 5;
        }
        if (k == 0 && x == 0) continue;

        int value = 0;
        const int a = oc > 0 ? own_cell.from[0] : 0;
        const int ka = kind_at(a);
        if (k <= kind_pawn && oc == ec && oc > 0 &&
            (ka == kind_pawn || ka == kind_lance || ka == kind_knight) &&
            promotion_status_nodrop(a, t, cur_board[a]) > 0) {
            // An own pawn, lance or knight already promotes on t in an even exchange.
            value = promo_gain[ka] + value_of(k);
            if (distance(t, ek) <= 2) value += 5;
        } else {
            if (k <= kind_pawn) {
                if (stage >= 2 && x == 0) continue;
                if (stage == 3 && x == move_gain) continue;
            }
            if (!drop && is_among_attackers(t, si, from)) continue;
            bool busy = false, xray = false;
            int d = 0;
            if (value_of(k) < v_piece && ec > oc) {
                if (ec != oc + 1) continue;
                d = enemy_cell.from[0];
                if (threat_value(d, t) >= v_piece) {
                    busy = true;
                } else {
                    // An own rook or dragon behind the defender on its file or rank.
                    const int r = map.first(d, si);
                    const int kr = kind_at(r);
                    const int step = step_between(r, d);
                    if (map.count(d, si) == 0 || (kr != kind_rook && kr != kind_dragon) ||
                        step != step_between(d, t) || (std::abs(step) != 1 && std::abs(step) != 10))
                        continue;
                    xray = true;
                }
            }
            if (k == km && ec > 0) continue;
            value = x + value_of(k);
            if (k >= kind_lance && k <= kind_gold && distance(t, ek) <= 2) value += 5;
            if (is_major_kind(k)) value += 5;
            if (ec > oc) {
                if (xray)
                    value += value_of(kind_at(d)) - v_piece;
                else if (!busy)
                    value -= v_piece;
            } else if (ec > 0) {
                const int e = value_of(kind_at(enemy_cell.from[0]));
                if (e < v_piece) value = value - v_piece + e;
            }
        }
        // Keep the two best, one per direction from `to`.
        const bool same_line = first_sq != 0 && step_between(sq, first_sq) == step_between(sq, t);
        if (value > best) {
            if (!same_line) {
                second = best;
                second_sq = first_sq;
            }
            best = value;
            first_sq = t;
        } else if (value > second && !same_line) {
            second = value;
            second_sq = t;
        }
    }
    placed.restore();

    // A rook between its two targets on one file: a lance dropped in front of it, where the
    // enemy covers the square, saves the target ahead.
    if ((kind_of(on_from) == kind_rook || kind_of(on_from) == kind_dragon) &&
        hand_count(ei, kind_lance) > 0 && first_sq && second_sq) {
        const int d1 = step_between(sq, first_sq);
        if ((d1 == 1 || d1 == -1) && d1 == step_between(second_sq, sq)) {
            const int fwd = plan_context.forward_step;
            for (int s = sq + fwd; is_board_square(s) && s != first_sq && s != second_sq;
                 s += fwd) {
                if (map.count(s, ei) > 0) {
                    second = 0;
                    break;
                }
            }
        }
    }
    if (second <= move_gain) return 0;
    if (drop && kind_of(on_from) == kind_silver && kind_at(first_sq) == kind_tokin &&
        kind_at(second_sq) == kind_tokin)
        return 0;
    plan_context.fork_first_sq = static_cast<std::uint8_t>(first_sq);
    plan_context.fork_second_sq = static_cast<std::uint8_t>(second_sq);

    // The enemy may take the forking piece: the fork then wins at most what that capture
    // costs the enemy.
    if (map.count(sq, si) > 0 && map.count(sq, ei) > 0) {
        const int e = map.first(sq, ei);
        if (threat_value(e, sq) < v_piece) {
            const int ke = kind_at(e);
            int c = value_of(ke) - v_piece;
            if ((ke == kind_gold || ke == kind_silver) && distance(e, ek) <= 2) c += 5;
            if (c > 0) {
                if (drop) {
                    const int a = map.first(sq, si);
                    if (promotion_status_at(a, sq) != 0) c += promo_gain[kind_at(a)];
                }
                if (c < second) second = c;
            }
        }
    }
    return second;
}

bool fork_may_rate_two(int from, int to) {
    refresh_cur_pointers();
    fork_bound bound;
    return bound.may_rate_two(from, to);
}

bool fork_drop_may_reach(int slot, int to, int minimum) {
    refresh_cur_pointers();
    return drop_may_rate(kind_of(cur_board[slot]), slot, to, minimum);
}

void plan_fork_move(int quick) {
    refresh_cur_pointers();
    const int side = plan_context.side_colour;
    const int si = plan_context.side_index, ei = plan_context.enemy_index;
    const attack_table& map = attack_map.free;
    const int stage = game_stage;
    const int lance_value = value_of(kind_lance);
    fork_bound bound;
    const std::uint8_t* zone_squares = promotion_zone_squares.of[si];
    // The squares the side attacks that do not hold its own piece, gathered first without a
    // branch per square: which squares pass follows no pattern a predictor could learn, and
    // nothing the walk below does changes the board or the maps for good.
    std::uint8_t targets[81];
    int n = 0;
    const std::uint8_t* not_own = not_own_code.of[side != 0];
    for (int file = 10; file <= 90; file += 10) {
#pragma GCC unroll 9
        for (int s = file + 1; s <= file + 9; ++s) {
            targets[n] = static_cast<std::uint8_t>(s);
            n += (map.cell[s][si].count != 0) & not_own[cur_board[s]];
        }
    }
    for (int t = 0; t < n; ++t) {
        const int s = targets[t];
        // s is a board square, and every index below read is below its list's count: the
        // lists are read directly, without the accessors' range tests.
        const attack_cell& own_cell = map.cell[s][si];
        const attack_cell& enemy_cell = map.cell[s][ei];
        const int oc = own_cell.count;
        const int k = kind_at(s);
        const int ec = enemy_cell.count;
        const int ek_kind = ec != 0 ? kind_at(enemy_cell.from[0]) : 0;
        const int s_in_zone = zone_squares[s];
        auto enemy_taker_busy = [&](int worth, bool late_small_excluded) {
            return enemy_taker_gives_up(s, ei, worth, late_small_excluded && stage == 3);
        };
        for (int i = 0; i < oc; ++i) {
            const int p = own_cell.from[i];
            // An x-ray repeats the front piece's square.
            if ((i >= 1 && own_cell.from[i - 1] == p) || (i >= 2 && own_cell.from[i - 2] == p))
                continue;
            const int pk = kind_at(p);
            if (pk == 0) continue;
            // A gold, the king or a promoted minor piece never promotes: its one try is the move
            // to s, and nothing below adds a plan for a try the bound turns down. Asked first,
            // the bound's two-word test spares the promotion status and the exchange's tests on
            // the many squares with fewer than two enemy pieces around.
            if (((gold_stepper_kinds >> pk) & 1u) && !bound.gold_step_may_rate_two(s)) continue;
            // An unpromoted pawn, lance, knight or silver promotes only on a move touching the
            // zone. Without promotion a pawn or lance has no try, and a knight or silver the
            // move to s alone, passed by as above when the bound turns it down: both are asked
            // before the promotion status.
            const bool stays_out = !(s_in_zone | zone_squares[p]);
            if (stays_out && ((pawn_lance_kinds >> pk) & 1u)) continue;
            if (stays_out && ((minor_stepper_kinds >> pk) & 1u) &&
                !bound.minor_step_may_rate_two(pk, s))
                continue;
            const int pv = value_of(pk);
            // p is a board square and s an unmarked target: the status of the piece itself.
            const int promo = promotion_status_nodrop(p, s, cur_board[p]);
            // Without promotion the move to s is the only try, and a try the bound turns down
            // adds nothing: asking the bound before the exchange's threat tests spares them.
            bool bounded = false;
            auto turned_down = [&] {
                if (promo != 0) return false;
                bounded = true;
                return !bound.may_rate_two(p, s);
            };
            bool busy = false, may_go = false;
            if (oc == 1 && ec == 2) {
                if (turned_down() || threat_value(enemy_cell.from[0], s) < pv ||
                    threat_value(enemy_cell.from[1], s) < pv)
                    continue;
                busy = may_go = true;
            } else if (oc < ec) {
                continue;
            } else if (oc == ec) {
                if (oc > 1) {
                    const int q = own_cell.from[i != 0 ? 0 : 1];
                    if (q != p && value_of(ek_kind) + value_of(k) >= value_of(kind_at(q)) + pv)
                        busy = may_go = true;
                }
            }
            // A piece the enemy may take back on s goes only where that costs the enemy as
            // much: the king never, nor anything but a pawn to an empty square a pawn guards.
            if (!may_go && ec > 0) {
                if (pk == kind_king) continue;
                if (k == 0 && ek_kind == kind_pawn && pk != kind_pawn) continue;
                if (pv > value_of(ek_kind)) continue;
            }
            // Asked after those tests of two values, which pass most tries by.
            if (oc == ec && !may_go && (turned_down() || !enemy_taker_busy(pv, true))) continue;
            // The tries: with promotion where it may or must happen, then for a knight or
            // silver that may promote also without. A try that ends the piece's turn stops
            // the retry.
            const int tries = promo == 1 && (pk == kind_knight || pk == kind_silver) ? 2 : 1;
            for (int j = 0; j < tries; ++j) {
                const int to = j == 0 && promo ? promote_to(s) : s;
                if (!(bounded && to == s) && !bound.may_rate_two(p, to)) continue;
                int v = fork_value(p, to);
                if (v < 1 || (quick && v < lance_value)) continue;
                v -= threat_value(p, to);
                if (v < 1 || (quick && v < lance_value)) continue;
                if (!(value_of(k) >= pv || oc > ec || busy) && !enemy_taker_busy(pv, false)) {
                    if (cur_ply > 1) break;
                    if (oc > 1)
                        v = v + value_of(k) - value_of(kind_at(own_cell.from[1])) - pv;
                    else
                        v = base_value[k] / 2 + 1;
                    if (k == 0 && v < 2) continue;
                }
                plan_add(p, to, std::min(v, 255), plan_reason::fork_move,
                         plan_context.fork_first_sq, plan_context.fork_second_sq);
            }
        }
    }
}

void plan_fork_drop(int quick) {
    refresh_cur_pointers();
    const int side = plan_context.side_colour;
    const int si = plan_context.side_index, ei = plan_context.enemy_index;
    if (hand_total(si) == 0) return;
    // The kinds in hand, knight to rook: the hands do not change while the squares are tried.
    int held[kind_rook - kind_knight + 1];
    int held_count = 0;
    for (int m = kind_knight; m <= kind_rook; ++m)
        if (hand_count(si, m) > 0) held[held_count++] = m;
    if (held_count == 0) return;
    const attack_table& map = attack_map.free;
    const int stage = game_stage;
    const int ek = enemy_king(), ok = own_king();
    const bool shallow = cur_ply <= 1;
    int weak_bishop = 0, weak_rook = 0;
    int minimum = stage <= 1 ? 2 : stage == 2 ? 3 : 4;
    if (quick) minimum = stage <= 1 ? 3 : 8;
    fork_bound bound;
    // The empty squares, gathered first without a branch per square (fork_value puts back the
    // board it changes for a try before it returns).
    std::uint8_t empties[81];
    int n = 0;
    for (int file = 10; file <= 90; file += 10) {
#pragma GCC unroll 9
        for (int s = file + 1; s <= file + 9; ++s) {
            empties[n] = static_cast<std::uint8_t>(s);
            n += cur_board[s] == empty_code;
        }
    }
    for (int e = 0; e < n; ++e) {
        const int s = empties[e];
        // s is a board square: its lists are read directly, each first entry only below its
        // count.
        const attack_cell& own_cell = map.cell[s][si];
        const attack_cell& enemy_cell = map.cell[s][ei];
        const int oc = own_cell.count, ec = enemy_cell.count;
        const int e0 = ec > 0 ? enemy_cell.from[0] : 0;
        const int e0_kind = ec > 0 ? kind_at(e0) : 0;
        const int a0 = oc > 0 ? own_cell.from[0] : 0;
        const int a0_kind = oc > 0 ? kind_at(a0) : 0;
        // What the enemy's first attacker gives up taking on s, the same for every kind dropped
        // there (asked once; the board fork_value changes for a try is put back before it
        // returns).
        int e0_threat = 0;
        bool e0_threat_known = false;
        auto e0_threat_value = [&] {
            if (!e0_threat_known) {
                e0_threat = threat_value(e0, s);
                e0_threat_known = true;
            }
            return e0_threat;
        };
        for (int h = 0; h < held_count; ++h) {
            const int m = held[h];
            // Of the kinds dropped here only a knight can be refused an empty board square
            // (on the last two ranks, where it could not move).
            if (m == kind_knight && !can_place_piece(m, s, side)) continue;
            const int mv = value_of(m);
            if (king_danger_code[si] == 1 && (m == kind_gold || m == kind_silver) &&
                distance(s, ek) > 3 && distance(s, ok) > 3)
                continue;
            const int slot = hand_slot(si, m);
            // A drop the bound turns down adds nothing: for a stepping piece, whose bound is a
            // test of two words, it is asked before the threat tests.
            bool bounded = false;
            auto turned_down = [&] {
                if (m == kind_bishop || m == kind_rook) return false;
                bounded = true;
                return !bound.may_rate_two(slot, s);
            };
            bool accept = false;
            if (ec == 1) {
                if (oc > 0 && e0_kind == kind_king) {
                    accept = true;
                } else {
                    if (turned_down()) continue;
                    const int t = e0_threat_value();
                    if (shallow)
                        accept = stage == 3 ? t > mv / 2 : t + 5 > mv / 2;
                    else
                        accept = t + 5 > mv;
                }
            }
            if (!accept) {
                if (oc < ec) {
                    if (oc == 0) continue;
                    if (value_of(e0_kind) >= value_of(a0_kind) + mv) {
                        accept = true;
                    } else if (ec == oc + 1) {
                        if (!bounded && turned_down()) continue;
                        accept = e0_threat_value() > mv;
                    }
                } else {
                    accept = ec == 0 || mv < value_of(e0_kind) ||
                             (a0_kind == kind_pawn && promotion_status_at(a0, s) != 0) ||
                             (e0_kind == kind_bishop && m == kind_rook &&
                              (a0_kind == kind_rook || a0_kind == kind_dragon));
                }
                if (!accept) continue;
            }
            // A bishop or rook drop asks the bound of its targets' values alone: it walks the
            // lines the slider bound would walk and needs two of the targets that bound counts.
            if (m >= kind_bishop ? !drop_may_rate(m, slot, s, minimum)
                                 : !bounded && !bound.may_rate_two(slot, s))
                continue;
            int v = fork_value(slot, s);
            if (v < minimum) continue;
            // Forks worth no more than the piece's own promotion gain: halved, and from stage
            // 2 on below ply 1 only the first five of each kind are kept (the test reads the
            // count of the forks before this one).
            const bool crowded_late = stage >= 2 && !shallow;
            if (m == kind_bishop && v <= promo_gain[kind_bishop]) {
                if (best_gain >= 30) continue;
                if (weak_bishop++ > 4 && crowded_late) continue;
                v /= 2;
            } else if (m == kind_rook && v <= promo_gain[kind_rook]) {
                if (weak_rook++ > 4 && crowded_late) continue;
                v /= 2;
            }
            plan_add(slot, s, std::min(v, 255), plan_reason::fork_drop, plan_context.fork_first_sq,
                     plan_context.fork_second_sq);
        }
    }
}

}  // namespace quendo
