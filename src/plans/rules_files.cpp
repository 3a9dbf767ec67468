// Pawn drops in front of the enemy king, lance and file plans, the support for a pawn push
// and the corner bishop drop.
#include "plans/rules_files.h"

#include <algorithm>
#include <cstdlib>

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "plans/rules_traps.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

using namespace plan_view;

namespace {

// ---- Readings of the examined side's view of the current ply ---------------------------------

int value_of(int kind) {
    return capture_value[kind & 0x0F];
}
int file_gap(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? std::abs(file_of(a) - file_of(b)) : 99;
}
int king_dist(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 99;
}
// The score as plan_add stores it: a byte, so a large sum is held at its top instead of
// wrapping round to a small score.
int clamp_score(int score) {
    return std::min(score, 255);
}
bool enemy_pawn_in_file(int s) {
    return has_pawn_in_file(s, enemy_colour()) != 0;
}

// Puts a piece code on a board square for a look at the board and restores what stood there,
// and on a second square, when the guard ends on any path.
class board_write_guard {
  public:
    board_write_guard(int square, int code) : square_(square), saved_(cur_board[square]) {
        cur_board[square] = static_cast<std::uint8_t>(code);
    }
    ~board_write_guard() { cur_board[square_] = saved_; }
    board_write_guard(const board_write_guard&) = delete;
    board_write_guard& operator=(const board_write_guard&) = delete;

  private:
    int square_;
    std::uint8_t saved_;
};

// A copy of the target list, since the helpers called inside the loops may refill it.
sq_list targets_of(int square, int side) {
    list_move_targets(square, side);
    return target_list;
}

}  // namespace

// ---- Pawn drops in front of the enemy king ------------------------------------------------------

namespace {

// "Silver or above" of the exchange tests: silver, gold, bishop, rook, king and every
// promoted piece.
bool silver_or_above(int code) {
    return is_piece(code) && kind_of(code) >= kind_silver;
}
// An enemy piece above a lance: a knight or better, promoted pieces included.
bool enemy_above_lance(int s) {
    return is_enemy(s) && kind_of(cur_board[s]) > kind_lance;
}
// The enemy cannot answer on the file with a pawn drop.
bool enemy_pawn_drop_barred(int s) {
    return enemy_hand(kind_pawn) == 0 || enemy_pawn_in_file(s);
}

// Outcomes of the exchange steps of pawn_drop_near_king.
enum class drop_step { refuse, square_ahead, attack_check, add };

// The exchange on the drop square s.
drop_step drop_exchange(int s, int t) {
    const int fwd = plan_context.forward_step;
    const int oc = own(s), ec = opp(s);
    const int a = own_first(s), e = opp_first(s);
    const int e_code = code_at(e);
    const bool lance_case = oc > 0 && own_piece(a, kind_lance);
    if (lance_case) {
        // The lance backs the pawn from behind; the pawn alone holds t and the square beyond,
        // and gote would drop a pawn on t + forward.
        const int u = t + fwd;
        if (own(t) == 1 && opp(t) == 0 && enemy_hand(kind_pawn) > 0 && !enemy_pawn_in_file(s) &&
            is_empty(u) && own(u) == 1)
            return drop_step::refuse;
        if ((ec == 0 || silver_or_above(e_code)) && opp(t) == 0) return drop_step::add;
    } else if (ec > oc) {
        if (oc > 0 && own_piece(a, kind_tokin) && silver_or_above(e_code))
            return enemy_pawn_drop_barred(s) ? drop_step::add : drop_step::square_ahead;
        if (ec != 1 || threat_value(e, s) <= 0) return drop_step::refuse;
        return drop_step::square_ahead;
    }
    if (ec > 0) {
        if (kind_of(e_code) == kind_pawn && (ec != 1 || threat_value(e, s) <= 0))
            return drop_step::refuse;
        if (kind_of(e_code) == kind_lance && opp(e) == 0 && own(e) > 0) return drop_step::refuse;
    }
    return drop_step::square_ahead;
}

// The square ahead of the pawn.
drop_step drop_square_ahead(int s, int t) {
    const int fwd = plan_context.forward_step;
    const int oct = own(t), ect = opp(t);
    const int u = t + fwd;
    if (oct > 0 && own_piece(own_first(t), kind_knight) &&
        (enemy_above_lance(u) || enemy_above_lance(u + 10) || enemy_above_lance(u - 10)))
        return drop_step::add;
    if (ect > oct) return drop_step::refuse;
    if (oct > 0 && ect == 0) {
        if (enemy_pawn_drop_barred(s)) return drop_step::add;
        if (is_own(u) || enemy_above_lance(u) || (own(u) > 0 && opp(u) == 0)) return drop_step::add;
    }
    return drop_step::attack_check;
}

// No enemy move that attacks t for free: 0 when one costs it at most 2.
bool drop_attack_check(int t) {
    gen_attack_moves(t, enemy_colour(), 0);
    const attack_move_list_t moves = attack_move_list;
    const int enemy_rook = make_piece(enemy_colour(), kind_rook);
    const int enemy_knight = make_piece(enemy_colour(), kind_knight);
    for (int i = 0; i < moves.count; ++i) {
        const attack_move_entry& m = moves.entry[i];
        if (m.score < 50) continue;
        // In the opening a rook whose knight stands right behind it does not really leave.
        if (game_stage <= 1 && is_board_square(m.from) && cur_board[m.from] == enemy_rook &&
            code_at(m.from + plan_context.forward_step) == enemy_knight)
            continue;
        if (threat_value(m.from, m.to) <= 2) return false;
    }
    return true;
}

// The own rook on the knight's file corner trap square (83 for sente) that would only be
// taken by the knight: true refuses the drop.
bool rook_knight_corner(int s) {
    const bool sente_side = side_colour() != 0;
    if (s != (sente_side ? 83 : 27)) return false;
    const int knight_sq = sente_side ? 81 : 29;
    const int own_rook = make_piece(side_colour(), kind_rook);
    if (own(s) == 0 || code_at(own_first(s)) != own_rook) return false;
    if (code_at(knight_sq) != make_piece(enemy_colour(), kind_knight) || opp(knight_sq) > 0)
        return false;
    const int si = plan_context.side_index;
    for (int i = 0; i < own(knight_sq); ++i)
        if (code_at(attack_map.free.attacker(knight_sq, si, i)) == own_rook) return true;
    return false;
}

}  // namespace

int pawn_drop_square_weak(int q) {
    if (game_stage != 3) return 0;
    const int ek = plan_context.enemy_king_sq;
    const bool sente_side = side_colour() != 0;
    if (ek == (sente_side ? 11 : 19) || ek == (sente_side ? 91 : 99)) return 0;
    if (king_dist(plan_context.own_king_sq, q) <= 3) return 0;
    if (king_dist(ek, q) <= 3) {
        const int gap = rank_of(q) - rank_of(ek);
        if (std::abs(gap) <= 2) return 0;
        // Three ranks from the king toward the examined side's camp.
        if (gap == 3 * plan_context.backward_step) return 0;
    }
    return king_zone_attack_level(side_colour(), q) < 3 ? 1 : 0;
}

int pawn_drop_near_king(int s, int t, int z) {
    if (!is_empty(s) || !is_empty(t)) return 0;
    if (game_stage >= 2 && rook_knight_corner(s)) return 0;
    const int ek = plan_context.enemy_king_sq;
    const bool king_back =
        is_board_square(ek) && (side_colour() ? rank_of(ek) >= 6 : rank_of(ek) <= 4);
    if (own_best_gain > 2 || z != 0 || king_back) {
        if (king_zone_attack_level(side_colour(), t) <= 1 || pawn_drop_square_weak(t) != 0)
            return 0;
    }
    if (drop_cut_defence_value(side_colour(), s, kind_pawn) >= value_of(kind_tokin)) return 0;
    drop_step step = drop_exchange(s, t);
    if (step == drop_step::square_ahead) step = drop_square_ahead(s, t);
    if (step == drop_step::attack_check)
        step = drop_attack_check(t) ? drop_step::add : drop_step::refuse;
    if (step != drop_step::add) return 0;
    int score = promo_gain[kind_pawn];
    if (file_gap(s, ek) <= 2) score += 5;
    for (int side_sq : {t + 10, t - 10}) {
        const int c = code_at(side_sq);
        if (is_enemy(side_sq) && (c & 7) >= kind_silver) score += 10;
    }
    plan_add(own_slot(kind_pawn), s, score, plan_reason::pawn_advance, 0, 0);
    return 1;
}

void plan_pawn_drop_king_files(int mode) {
    const int ek = plan_context.enemy_king_sq;
    if (!is_board_square(ek) || own_hand(kind_pawn) == 0) return;
    const int z = mode == 4 ? 1 : plan_list.count;
    const bool sente_side = side_colour() != 0;
    // Own tokins (promoted pawns on the board) near the king narrow the scan in the endgame.
    int tokins = 0, near = 8;
    if (game_stage >= 2) {
        for (int slot = 1; slot <= 18; ++slot) {
            const int p = cur_piece_list[slot];
            if (!is_own(p) || !is_promoted(cur_board[p])) continue;
            ++tokins;
            near = std::min(near, file_gap(p, ek));
        }
    }
    const int ranks[3] = {sente_side ? 4 : 6, sente_side ? 3 : 7, sente_side ? 2 : 8};
    const int third = sente_side ? 3 : 7;
    const int king_file = file_of(ek);
    // Tries the ranks of one file; true when the scan of this direction ends here.
    auto try_file = [&](int file) {
        if (game_stage >= 2 && tokins >= 2 && std::abs(file - king_file) > near) return true;
        if (own_pawn_in_file(make_square(file, 5))) return false;
        bool found = false;
        for (int r : ranks) {
            const int s = make_square(file, r);
            if (!pawn_drop_near_king(s, s + plan_context.forward_step, z)) continue;
            if (game_stage == 3 && r == third) return true;
            found = true;
        }
        return found;
    };
    for (int file = king_file; file <= 9; ++file)
        if (try_file(file)) break;
    for (int file = king_file - 1; file >= 1; --file)
        if (try_file(file)) break;
}

// ---- Lance chains along a file -----------------------------------------------------------------

namespace {

struct chain_piece {
    int square;
    int code;
};
struct file_chain {
    int count = 0;
    chain_piece piece[9];

    const chain_piece& last() const { return piece[count - 1]; }
    const chain_piece& second_last() const { return piece[count - 2]; }
    int last_pair_value() const {
        return std::min(value_of(last().code), value_of(second_last().code));
    }
};

// The lance drop on the empty square s behind a chain of at least two pieces (the final
// test of the walk).
void chain_lance_drop(const file_chain& chain, int s) {
    const int second = chain.piece[1].code;
    if (kind_of(second) == kind_lance) return;
    if (cur_ply > 4 && kind_of(second) == kind_knight) return;
    const chain_piece& last = chain.last();
    const int lk = kind_of(last.code);
    if (cur_ply > 1 &&
        (lk == kind_bishop || lk == kind_rook || lk == kind_horse || lk == kind_dragon) &&
        own(last.square) > 0 && opp(last.square) == 0)
        return;
    plan_add(own_slot(kind_lance), s, chain.last_pair_value(), plan_reason::lance_file_chain,
             last.square, chain.second_last().square);
}

// Whether a capture exchange on s favours a lance dropped there: the enemy's first attacker
// is worth at least the own first attacker plus the lance.
bool lance_trade_pays(int s) {
    return value_at(opp_first(s)) >= value_at(own_first(s)) + value_of(kind_lance);
}

// One empty square of the walk with a chain of two or more pieces ahead of it.
void chain_empty_square(file_chain& chain, int s, int ep) {
    const int back = plan_context.backward_step;
    if ((ep > 0 || enemy_hand(kind_lance) > 0) && opp(s) > own(s)) {
        if (own(s) > 0 && own_hand(kind_lance) > 0 && lance_trade_pays(s)) {
            chain_lance_drop(chain, s);
        } else {
            // The enemy can cut the file here: only the chain's second piece stays.
            chain.piece[0] = chain.piece[1];
            chain.count = 1;
        }
        return;
    }
    if (own_hand(kind_lance) == 0) return;
    const int behind = s + back;
    if (is_empty(behind) && opp(behind) == 0) {
        const int first = chain.piece[0].code;
        const int fk = kind_of(first);
        const bool keeps = own(s) > 0 && (fk == kind_lance || unpromoted_kind(first) == kind_rook);
        if (!keeps) return;
    }
    if (own(s) >= opp(s) || (own(s) > 0 && lance_trade_pays(s))) chain_lance_drop(chain, s);
}

}  // namespace

void plan_lance_file_chain(int /*side*/) {
    refresh_cur_pointers();
    const int side = side_colour();
    const int fwd = plan_context.forward_step, back = plan_context.backward_step;
    // Without a lance in hand the walk plans only where an own lance on the board is the first
    // attacker of an enemy piece, which is in the lance's file: the files without an own lance
    // have nothing to find (lances keep slots 19-22).
    unsigned files = 0x3FE;
    if (own_hand(kind_lance) == 0) {
        files = 0;
        const int lance = make_piece(side, kind_lance);
        for (int slot = slot_range[kind_lance].first; slot <= slot_range[kind_lance].last; ++slot) {
            const int sq = cur_piece_list[slot];
            if (is_board_square(sq) && cur_board[sq] == lance) files |= 1u << file_of(sq);
        }
    }
    for (int file = 1; file <= 9; ++file) {
        if (!((files >> file) & 1u)) continue;
        const int top = make_square(file, side ? 1 : 9);
        // The enemy's pawns in hand, 0 when one of its pawns stands in the file. Few files
        // need it (a lance in hand, or a chain of two), so the file is searched on first use.
        int ep_found = -1;
        auto ep = [&] {
            if (ep_found < 0) ep_found = enemy_pawn_in_file(top) ? 0 : enemy_hand(kind_pawn);
            return ep_found;
        };
        file_chain chain;
        for (int i = 0, s = top; i < 9; ++i, s += back) {
            const int code = cur_board[s];
            if (is_side_piece(code, side)) {
                // The sandwich drop needs a lance in hand before it reads anything else.
                if (own_hand(kind_lance) > 0) plan_lance_drop_sandwich(s, code, ep());
                chain.count = 0;
            } else if (is_piece(code)) {
                const int xk = kind_of(code);
                if (chain.count >= 2 && own_piece(own_first(s), kind_lance) && own(s) > opp(s) &&
                    kind_of(chain.last().code) != kind_lance) {
                    const int ahead = s + fwd;
                    const bool pawn_covered = xk == kind_pawn && is_empty(ahead) &&
                                              enemy_hand(kind_pawn) > 0 && opp(ahead) > own(ahead);
                    if (!pawn_covered)
                        plan_add(own_first(s), s,
                                 clamp_score(std::max(0, value_of(xk) + chain.last_pair_value())),
                                 plan_reason::lance_file_chain, chain.last().square,
                                 chain.second_last().square);
                }
                if (xk == kind_pawn || xk == kind_tokin) {
                    chain.count = 0;
                } else if (!(chain.count == 0 && game_stage == 3 && xk == kind_knight &&
                             file_gap(s, plan_context.enemy_king_sq) > 4 && own(s) > 0 &&
                             opp(s) == 0)) {
                    chain.piece[chain.count++] = {s, code};
                }
            } else if (chain.count >= 2) {
                chain_empty_square(chain, s, ep());
            }
        }
    }
}

void plan_lance_drop_sandwich(int square, int code, int enemy_pawns) {
    if (own_hand(kind_lance) == 0) return;
    if (code != make_piece(side_colour(), kind_pawn) || view_rank(square) != 4) return;
    const int fwd = plan_context.forward_step, back = plan_context.backward_step;
    if (!is_empty(square + fwd)) return;
    int nearest = 0;
    for (int i = 0, q = square + back; i < 9; ++i, q += back) {
        const int c = code_at(q);
        if (c == wall_code || is_side_piece(c, side_colour())) return;
        if (is_piece(c)) {
            if (kind_of(c) == kind_pawn || kind_of(c) == kind_lance) return;
            nearest = q;
            continue;
        }
        if (nearest == 0) continue;
        if (enemy_pawns > 0 && opp(q) > own(q)) return;
        const int behind = q + back;
        if (!is_empty(behind) || opp(behind) > 0) {
            plan_add(own_slot(kind_lance), q,
                     std::min(value_at(nearest), promo_gain[kind_pawn] + 5),
                     plan_reason::lance_drop_sandwich, nearest, square);
            return;
        }
    }
}

// ---- Pawn attacks on enemy lances ------------------------------------------------------------

void plan_attack_enemy_lance(int quick) {
    const int back = plan_context.backward_step;
    const int ek = plan_context.enemy_king_sq;
    for (int slot = 19; slot <= 22; ++slot) {
        const int l = cur_piece_list[slot];
        if (!is_board_square(l) || kind_of(cur_board[l]) != kind_lance) continue;
        if (is_own(l)) {
            plan_lance_file_pin(l);
            continue;
        }
        // An enemy lance the side can simply take needs no plan.
        if (own(l) > 0 && opp(l) == 0) continue;
        const int f = l + back;
        if (!is_board_square(f)) continue;
        const int bonus = file_gap(l, ek) <= 1 ? 5 : 0;
        const int push_from = f + back;
        const bool pawn_behind = code_at(push_from) == make_piece(side_colour(), kind_pawn);
        const int score = value_of(kind_lance) - value_of(kind_pawn) + bonus;
        if (is_enemy(f)) {
            if (pawn_behind && own(f) > opp(f))
                plan_add(push_from, f, score, plan_reason::attack_enemy_lance, l, 0);
            continue;
        }
        if (!is_empty(f)) continue;
        if (pawn_behind && own(f) > opp(f)) {
            plan_add(push_from, f, score, plan_reason::attack_enemy_lance, l, 0);
            continue;
        }
        if (own_hand(kind_pawn) == 0) continue;
        if (own_pawn_in_file(f)) {
            if (quick == 0) plan_pawn_promote_edge(l, f);
            continue;
        }
        if (own(f) >= opp(f)) {
            plan_add(own_slot(kind_pawn), f, score, plan_reason::attack_enemy_lance, l, 0);
            continue;
        }
        if (quick != 0 || own_hand(kind_pawn) < 2) continue;
        // The enemy's one defender of f (or two, the first free one being its second attacker
        // in the full map, i.e. one stands behind the other) takes the first pawn; the second
        // pawn retakes on f from behind.
        const int ei = plan_context.enemy_index;
        const bool one_guard =
            opp(f) == 1 ||
            (opp(f) == 2 && attack_map.free.first(f, ei) == attack_map.full.attacker(f, ei, 1));
        if (one_guard && is_empty(push_from) && own(push_from) >= opp(push_from))
            plan_add(own_slot(kind_pawn), f, value_of(kind_lance) - 2 * value_of(kind_pawn),
                     plan_reason::attack_enemy_lance, l, 0);
    }
}

void plan_pawn_promote_edge(int lance, int front) {
    if (opp(front) != 1 || own(front) == 0) return;
    const int fwd = plan_context.forward_step;
    for (int q = lance + fwd;; q += fwd) {
        const int c = code_at(q);
        if (c == wall_code) return;
        if (c != make_piece(side_colour(), kind_pawn)) continue;
        const int g = q + fwd;
        if (view_rank(q) > 4 || !is_empty(g)) return;
        if (near_enemy_max_kind(side_colour(), g) > 1)
            plan_add(q, promote_to(g), 5, plan_reason::pawn_promote_edge, lance, front);
        return;
    }
}

void plan_lance_file_pin(int lance) {
    const int fwd = plan_context.forward_step;
    int p1 = lance + fwd;
    while (is_empty(p1)) p1 += fwd;
    if (!enemy_piece(p1, kind_pawn)) return;
    const int b = p1 + fwd;
    int x = b;
    while (is_empty(x)) x += fwd;
    if (!enemy_piece(x, kind_bishop) && !enemy_piece(x, kind_knight)) return;
    int y = x + fwd;
    while (is_empty(y)) y += fwd;
    if (!is_enemy(y)) return;
    const int yk = kind_of(cur_board[y]);
    if (yk == kind_pawn) return;
    if (yk == kind_lance && opp(y) > 0) return;
    // The enemy may answer the capture with a pawn drop between the lance and the pieces.
    if (is_empty(b) && enemy_hand(kind_pawn) > 0 && opp(b) > own(b)) return;
    const int score = yk == kind_lance ? value_of(kind_lance)
                                       : std::min(value_at(x), value_at(y)) - value_of(kind_lance);
    plan_add(lance, p1, score, plan_reason::lance_file_chain, b, y);
}

// ---- Drops in front of an enemy gold or rook
// -----------------------------------------------------

namespace {

// The square in front of the enemy piece (seen from the side) when a drop there is sound:
// empty, attacked by the side, and not more often by the enemy unless a pawn or tokin of the
// side backs it; 0 otherwise.
int drop_front_square(int square) {
    const int d = square + plan_context.backward_step;
    if (!is_empty(d) || own(d) == 0) return 0;
    const int k = kind_of(code_at(own_first(d)));
    if (k != kind_pawn && k != kind_tokin && opp(d) > own(d)) return 0;
    return d;
}

// Second rank of the enemy camp: the enemy piece stands on its back rank.
bool on_enemy_second_rank(int s) {
    return view_rank(s) == 2;
}

}  // namespace

void plan_attack_gold_rook() {
    static constexpr int slots[] = {31, 32, 33, 34, 37, 38};
    for (int slot : slots) {
        const int p = cur_piece_list[slot];
        if (!is_enemy(p)) continue;
        const int c = cur_board[p];
        const sq_list moves = targets_of(p, enemy_colour());
        int flights = 0, flight = 0;
        for (int i = 0; i < moves.count; ++i) {
            const int t = moves.square[i];
            if (own(t) == 0 && file_of(t) != file_of(p)) {
                ++flights;
                flight = t;
            }
        }
        if (flights > 1) continue;
        if (flights == 1) {
            plan_drop_in_front_flight(p, flight, c);
            continue;
        }
        plan_drop_in_front(p, c);
        plan_lance_line_attack(p);
        const int d = p + plan_context.backward_step;
        const int lance = own_first(d);
        if (own(d) >= 2 && own_piece(lance, kind_lance) && is_enemy(d))
            plan_add(lance, d, value_of(kind_of(c)) - 10, plan_reason::attack_gold_rook, 0, 0);
    }
}

void plan_drop_in_front(int square, int code) {
    const int d = drop_front_square(square);
    if (d == 0) return;
    if (on_enemy_second_rank(d) && own_hand(kind_pawn) > 0 && !own_pawn_in_file(d)) {
        plan_add(own_slot(kind_pawn), d, value_of(kind_of(code)) - 2, plan_reason::drop_in_front, 0,
                 0);
    } else if (own_hand(kind_lance) > 0) {
        plan_add(own_slot(kind_lance), d, value_of(kind_of(code)) - 10, plan_reason::drop_in_front,
                 0, 0);
    }
}

void plan_drop_in_front_flight(int square, int flight, int code) {
    const int d = drop_front_square(square);
    if (d == 0) return;
    {
        // The piece looked at from its flight: its own square left empty, so a step back to
        // it counts as a target and a slide runs through it.
        const board_write_guard vacate(square, empty_code);
        const board_write_guard moved(flight, code);
        list_move_targets(flight, enemy_colour());
        for (int i = 0; i < target_list.count; ++i) {
            const int t = target_list.square[i];
            if (t != square && own(t) == 0 && file_of(t) != file_of(flight)) return;
        }
    }
    if (on_enemy_second_rank(d) && own_hand(kind_lance) > 0 && own_hand(kind_pawn) > 0 &&
        !own_pawn_in_file(d)) {
        plan_add(own_slot(kind_pawn), d, value_of(kind_of(code)) - 2, plan_reason::drop_in_front, 0,
                 0);
    } else if (own_hand(kind_lance) >= 2) {
        plan_add(own_slot(kind_lance), d, value_of(kind_of(code)) - 10, plan_reason::drop_in_front,
                 0, 0);
    }
}

void plan_lance_line_attack(int square) {
    const int back = plan_context.backward_step;
    int b = square + back;
    while (is_empty(b)) b += back;
    if (!is_own(b)) return;
    int l = b + back;
    while (is_empty(l)) l += back;
    if (!own_piece(l, kind_lance) || own(l) == 0) return;
    const int score = value_at(square) - 10;
    const sq_list moves = targets_of(b, side_colour());
    for (int i = 0; i < moves.count; ++i) {
        const int m = moves.square[i];
        if (file_of(m) == file_of(b)) return;
        if (own(m) > opp(m))
            plan_add(b, promotion_status_at(b, m) != 0 ? promote_to(m) : m, score,
                     plan_reason::lance_line_attack, square, 0);
    }
}

// ---- Support for a pawn push
// ---------------------------------------------------------------------

int first_rook_attacker(int square) {
    const int si = plan_context.side_index;
    for (int i = 0; i < own(square); ++i) {
        const int a = attack_map.free.attacker(square, si, i);
        if (own_piece(a, kind_rook) || own_piece(a, kind_dragon)) return a;
    }
    return 0;
}

void plan_lance_drop_behind(int pawn, int front) {
    if (own_hand(kind_lance) == 0) return;
    const int fwd = plan_context.forward_step, back = plan_context.backward_step;
    // An enemy pawn dropped in front of the forward square would stop the push for good.
    const int cut = front + fwd;
    if (enemy_hand(kind_pawn) > 0 && is_empty(cut) &&
        can_place_piece(make_piece(enemy_colour(), kind_pawn), cut, enemy_colour()))
        return;
    for (int q = pawn + back; is_empty(q) && opp(q) == 0; q += back) {
        const int behind = q + back;
        if (!is_empty(behind) || opp(behind) > 0)
            plan_add(own_slot(kind_lance), q, 10, plan_reason::support_pawn_push, front, 0);
    }
}

namespace {

// The square is one of the three in front of the enemy king, seen from the side.
bool in_front_of_king(int t, int king) {
    if (!is_board_square(king)) return false;
    const int f = king + plan_context.backward_step;
    return t == f || t == f + 10 || t == f - 10;
}

void support_one_pawn(int p) {
    const int side = side_colour(), enemy = enemy_colour();
    const int fwd = plan_context.forward_step, back = plan_context.backward_step;
    const int ek = plan_context.enemy_king_sq;
    const int t = p + fwd;
    if (!is_empty(t) && !is_enemy(t)) return;
    if (code_at(t + fwd) == make_piece(enemy, kind_pawn)) return;
    plan_lance_drop_behind(p, t);
    if (own(t) != opp(t)) return;
    if (own(t) == 1) {
        const int e = opp_first(t);
        if (opp(e) == 0 && own(e) > 0) return;
    }
    if (game_stage >= 2 && king_zone_attack_level(side, t) <= 1) return;

    // The enemy can add a pawn's attack on t for free: the push is answered.
    gen_attack_moves(t, enemy, 0);
    const attack_move_list_t replies = attack_move_list;
    for (int i = 0; i < replies.count; ++i) {
        const attack_move_entry& e = replies.entry[i];
        if (e.score < 50 || threat_value(e.from, e.to) != 0) continue;
        if (kind_of(cur_board[e.from]) == kind_pawn) return;
    }

    int w = promo_gain[kind_pawn];
    if (in_front_of_king(t, ek)) {
        w += 20;
    } else {
        if (code_at(opp_first(t)) == make_piece(enemy, kind_rook)) w += 10;
        if (king_dist(t, ek) <= 2) w += 10;
    }

    int q = p + back;
    for (; is_empty(q) && opp(q) == 0; q += back) {
        if (own_hand(kind_rook) > 0)
            plan_add(own_slot(kind_rook), q, w, plan_reason::support_pawn_push, t, 0);
        const int behind = q + back;
        if (own_hand(kind_lance) > 0 && (!is_empty(behind) || opp(behind) > 0))
            plan_add(own_slot(kind_lance), q, w, plan_reason::support_pawn_push, t, 0);
        const int si = plan_context.side_index;
        for (int i = 0; i < own(q); ++i) {
            const int a = attack_map.free.attacker(q, si, i);
            if (code_at(a) == make_piece(side, kind_rook) && file_of(a) != file_of(q))
                plan_add(a, q, w, plan_reason::support_pawn_push, t, 0);
        }
    }
    if (is_enemy(q) && opp(q) == 0) {
        const int r = first_rook_attacker(q);
        if (r != 0) plan_add(r, q, w, plan_reason::support_pawn_push, t, 0);
    }

    gen_attack_moves(t, side, 0);
    const attack_move_list_t helpers = attack_move_list;
    const int limit = game_stage == 3 ? 3 : 5;
    int added = 0;
    bool pawn_promotes = false;
    for (int i = 0; i < helpers.count && added < limit; ++i) {
        const attack_move_entry& e = helpers.entry[i];
        if (e.score < 50 || threat_value(e.from, e.to) != 0) continue;
        const bool drop = is_hand_slot(e.from);
        if (drop && pawn_promotes) continue;
        plan_add(e.from, e.to, w, plan_reason::support_pawn_push, t, 0);
        ++added;
        if (!drop && kind_of(cur_board[e.from]) == kind_pawn && promotes(e.to))
            pawn_promotes = true;
    }
}

}  // namespace

void plan_support_pawn_push() {
    const int side = side_colour();
    for (int slot = 1; slot <= 18; ++slot) {
        const int p = cur_piece_list[slot];
        if (!is_board_square(p) || cur_board[p] != make_piece(side, kind_pawn)) continue;
        if (view_rank(p) > 4) continue;
        if (game_stage == 3 && file_gap(p, plan_context.enemy_king_sq) > 4) continue;
        support_one_pawn(p);
    }
}

// ---- The corner bishop drop
// ----------------------------------------------------------------------

void plan_bishop_drop_corner() {
    if (game_stage > 2 || own_hand(kind_bishop) == 0) return;
    if (enemy_hand(kind_gold) > 0 || enemy_hand(kind_rook) > 0) return;
    if (side_colour()) {
        bishop_drop_corner(22, 11, 33);
        bishop_drop_corner(82, 91, 73);
    } else {
        bishop_drop_corner(28, 19, 37);
        bishop_drop_corner(88, 99, 77);
    }
}

void bishop_drop_corner(int drop, int lance, int diagonal) {
    if (!is_empty(drop) || opp(drop) > 0) return;
    if (code_at(lance) != make_piece(enemy_colour(), kind_lance) || opp(lance) > 0) return;
    if (game_stage == 2 && own(lance) > 0) return;
    if (enemy_hand(kind_bishop) > 0 && is_empty(diagonal) && opp(diagonal) > 0) return;
    plan_add(own_slot(kind_bishop), drop, promo_gain[kind_bishop] + 5,
             plan_reason::bishop_drop_corner, 0, 0);
}

}  // namespace quendo
