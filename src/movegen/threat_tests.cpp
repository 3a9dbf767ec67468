// Threat values: what a piece gives the opponent by leaving its square, either because it
// stops defending something (direct) or because it uncovers an enemy slider's line (line).
#include <cstdlib>
#include <cstring>

#include "movegen/material_tests.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/walk_meets.h"
#include "search/engine_flags.h"

namespace quendo {

int threat_square = 0;

namespace {

int V(int code) {
    return piece_values.value[code & 0x0F];
}
int G(int code) {
    return piece_values.promo_gain[code & 0x0F];
}
const attack_table& free_map() {
    return attack_map.free;
}
int F(int square, int index) {
    return free_map().count(square, index);
}

int own_king_square(int side) {
    const int k = cur_piece_list[king_slot(side)];
    return is_board_square(k) ? k : 0;
}

// b lies strictly between g and p on the line from g to p.
bool strictly_between(int g, int b, int p) {
    const int line = step_between(g, p);
    if (line == no_step || is_knight_step(line) || b == g) return false;
    return step_between(g, b) == line && distance_table[g][b] < distance_table[g][p];
}

bool is_diagonal(int step) {
    return step == 9 || step == -9 || step == 11 || step == -11;
}
bool is_orthogonal(int step) {
    return step == 1 || step == -1 || step == 10 || step == -10;
}

// The defence of p by the piece on a matters (p is contested) when the opponent's count
// there equals ours, or when it is the only guard against a cheap enough attacker.
bool direct_threat_counts(int a, int b, int p, int piece, int g, int side) {
    const int k = side_index(side);
    const int o = 1 - k;
    const int on_p = cur_board[p];
    const int attacker = cur_board[g];
    const int h = F(p, k), e = F(p, o);
    const bool contested = e == h || (e > 1 && h == 1 && V(piece) + V(on_p) < V(attacker));
    if (contested) {
        if (on_p == empty_code) {
            // An empty square matters only as a promotion square of one of its attackers
            // (in the endgame not for a bishop or rook already in its zone).
            for (int i = 0; i < e; ++i) {
                const int x = free_map().attacker(p, o, i);
                const int xc = cur_board[x];
                if (promotion_status_nodrop(x, p, xc) == promo_never) continue;
                const int xk = kind_of(xc);
                if (game_stage == 3 && (xk == kind_bishop || xk == kind_rook) &&
                    in_promotion_zone(owner_of(xc), x))
                    continue;
                return true;
            }
            return false;
        }
        if (h > 0) {
            const int d1 = free_map().first(p, k);
            const int other = d1 != a ? d1 : (h > 1 ? free_map().attacker(p, k, 1) : 0);
            if (other != 0 && V(cur_board[other]) + V(on_p) < V(attacker)) return false;
        }
        return true;
    }
    // One attacker against two entries of ours that are one front piece recorded twice (an
    // own slider behind it): the square counts when b is among that piece's own guards.
    if (e != 1 || h != 2) return false;
    const int l = free_map().attacker(p, k, 0);
    if (l != free_map().attacker(p, k, 1)) return false;
    for (int i = 0; i < F(l, k); ++i)
        if (free_map().attacker(l, k, i) == b) return true;
    return false;
}

}  // namespace

int threat_loss(int a, int b, int p, int piece) {
    refresh_cur_pointers();
    b = target_of(b);
    if (!is_board_square(a) || !is_board_square(b) || !is_board_square(p)) return 0;
    std::uint8_t* board = cur_board;
    const int side = owner_of(piece);
    const int k = side_index(side);
    const int o = 1 - k;
    const int saved_a = board[a], saved_b = board[b];
    // Does the piece, moved to b, still attack p? Its own square is empty then.
    board[b] = static_cast<std::uint8_t>(piece);
    board[a] = empty_code;
    const bool still = code_attacks_on(board, piece, b, p);
    board[a] = static_cast<std::uint8_t>(saved_a);
    board[b] = static_cast<std::uint8_t>(saved_b);
    if (still) return 0;
    const int g = free_map().first(p, o);
    if (g == 0 || g == b) return 0;
    const int gc = board[g];
    const int king = own_king_square(side);
    int loss = V(board[p]);
    if (promotion_status_nodrop(g, p, gc) != promo_never) {
        loss += G(gc);
        const int gk = kind_of(gc);
        if (game_stage == 3 && (gk == kind_pawn || gk == kind_lance || gk == kind_knight) && king) {
            const int d = distance_table[p][king];
            if (d <= 2)
                loss += 5;
            else if (d == 3)
                loss += 2;
        }
    } else {
        if (board[p] == empty_code) return 0;
        if (king && distance_table[p][king] <= 1) loss += 5;
    }
    return loss;
}

namespace {

// What leaving a costs on the contested square p that passed the cheap tests (g its enemy
// first attacker), 0 for nothing. Few squares get this far; kept out of line so that the
// loop over all of them keeps its values in registers.
[[gnu::noinline]] int contested_square_loss(int a, int b, int p, int piece, int g, int side) {
    // Moving to b in between blocks the slider's attack on p.
    if (is_slider_code(cur_board[g]) && strictly_between(g, b, p)) return 0;
    if (!direct_threat_counts(a, b, p, piece, g, side)) return 0;
    return threat_loss(a, b, p, piece);
}

// The weighing of threat_gain_direct: the squares of the piece's walk that the opponent
// attacks, in walk order, against the target b (on the board) and the ignored attacker c.
[[gnu::always_inline]] inline int weigh_contested(const std::uint8_t* contested, int n, int a,
                                                  int b, int c, int piece) {
    // Such a square matters when it is not b, it is empty or holds one of our pieces other
    // than the king, and its first attacker is not the one ignored, nor a pawn against more
    // than a pawn. An empty square can cost something only when that first attacker
    // promotes there (threat_loss answers 0 otherwise), so the other tests are spared for it.
    const std::uint8_t* board = cur_board;
    const int side = owner_of(piece);
    const int o = 1 - side_index(side);
    const int own_king = make_piece(side, kind_king);
    const attack_table& map = free_map();
    int best = 0;
    for (int i = 0; i < n; ++i) {
        const int p = contested[i];
        if (p == b) continue;
        const int on_p = board[p];
        if (on_p != empty_code && (owner_of(on_p) != side || on_p == own_king)) continue;
        const int g = map.cell[p][o].from[0];
        const int attacker = board[g];
        if (g == c || attacker == empty_code) continue;
        if (kind_of(attacker) == kind_pawn && kind_of(on_p) > kind_pawn) continue;
        if (on_p == empty_code && promotion_status_nodrop(g, p, attacker) == promo_never) continue;
        const int loss = contested_square_loss(a, b, p, piece, g, side);
        if (loss > best) {
            best = loss;
            threat_square = p;
        }
    }
    return best;
}

// The walk of threat_gain_direct, for a piece above a lance on a: the squares it attacks that
// the opponent attacks too, in walk order, into `contested` (room for sq_list_capacity + 1);
// answers their count.
[[gnu::always_inline]] inline int gather_contested(int a, int piece, std::uint8_t* contested) {
    const std::uint8_t* board = cur_board;
    const int k = side_index(owner_of(piece));
    const int o = 1 - k;
    const attack_table& map = free_map();
    // The piece's own walk: every square it attacks, rays ending at the first piece, in step
    // order (the first of equal losses is kept). It only gathers the squares the opponent
    // attacks too, so that its loop stays small; they are weighed after it, in the same
    // order. Each square is written and then kept or not by the count, which costs no
    // branch (whether the opponent attacks a square follows no pattern); a piece attacks at
    // most 20 squares (a dragon or horse on an open board), hence one entry more.
    int n = 0;
    // A copy: the byte stores into `contested` could otherwise alias the table entry.
    const square_walk w = walk_starts.walk[k][kind_of(piece)][a];
    // Pieces with no sliding step (the knight, silver, gold, king and the promoted minor
    // pieces) take a loop of single steps.
    if (!is_slider_code(piece)) {
        for (int i = 0; i < w.count; ++i) {
            const int p = w.first[i];
            contested[n] = static_cast<std::uint8_t>(p);
            n += map.cell[p][o].count != 0;
        }
    } else {
        for (int i = 0; i < w.count; ++i) {
            int p = w.first[i];
            const int step = w.slide[i];
            if (step == 0) {
                contested[n] = static_cast<std::uint8_t>(p);
                n += map.cell[p][o].count != 0;
                continue;
            }
            for (;; p += step) {
                const int on_p = board[p];
                if (on_p == wall_code) break;
                contested[n] = static_cast<std::uint8_t>(p);
                n += map.cell[p][o].count != 0;
                if (on_p != empty_code) break;
            }
        }
    }
    return n;
}

// The walk and the weighing of threat_gain_direct, for a piece above a lance (a pawn or lance
// leaving its square gives nothing here) and a target on the board. Kept out of line so that
// the many calls answered by those two tests alone do not pay for its frame.
[[gnu::noinline]] int direct_gain_walk(int a, int b, int c, int piece) {
    std::uint8_t contested[sq_list_capacity + 1];
    const int n = gather_contested(a, piece, contested);
    return weigh_contested(contested, n, a, b, c, piece);
}

// threat_gain_direct on cur_board as it stands (the caller has refreshed it), a on the board.
inline int direct_gain(int a, int b, int c) {
    const int piece = cur_board[a];
    if (kind_of(piece) <= kind_lance) return 0;
    b = target_of(b);
    if (!is_board_square(b)) return 0;
    return direct_gain_walk(a, b, c, piece);
}

}  // namespace

int threat_gain_direct(int a, int b, int c) {
    refresh_cur_pointers();
    if (!is_board_square(a)) return 0;
    return direct_gain(a, b, c);
}

void walk_piece_escapes(int from, piece_escapes& out) {
    refresh_cur_pointers();
    out.targets.clear();
    out.from = from;
    out.piece = empty_code;
    out.contested_count = 0;
    if (!is_board_square(from) || !is_piece(cur_board[from])) return;
    const std::uint8_t* board = cur_board;
    const int piece = board[from];
    const int side = owner_of(piece);
    const int k = side_index(side);
    const int o = 1 - k;
    const attack_table& map = free_map();
    out.piece = piece;
    // The walk of piece_targets and of direct_gain_walk at once, both in step order: every
    // square up to the first piece of each ray is attacked, and a move target unless it holds
    // one of the side's own pieces. Both lists are written and then kept or not by a count,
    // without a branch, into local arrays (byte stores through `out` could alias the board);
    // the first square of each step is on the board.
    std::uint8_t contested[sq_list_capacity + 1];
    std::uint8_t targets[sq_list_capacity + 1];
    const std::uint8_t* meets = walk_meets.of[k];
    const square_walk w = walk_starts.walk[k][kind_of(piece)][from];
    int n = 0, t = 0;
    if (!is_slider_code(piece)) {
        for (int i = 0; i < w.count; ++i) {
            const int p = w.first[i];
            contested[n] = static_cast<std::uint8_t>(p);
            n += map.cell[p][o].count != 0;
            targets[t] = static_cast<std::uint8_t>(p);
            t += meets[board[p]] & walk_records;
        }
    } else {
        for (int i = 0; i < w.count; ++i) {
            int p = w.first[i];
            const int step = w.slide[i];
            for (;; p += step) {
                const int on_p = board[p];
                contested[n] = static_cast<std::uint8_t>(p);
                n += map.cell[p][o].count != 0;
                targets[t] = static_cast<std::uint8_t>(p);
                t += meets[on_p] & walk_records;
                if (step == 0 || on_p != empty_code || board[p + step] == wall_code) break;
            }
        }
    }
    std::memcpy(out.contested, contested, sizeof contested);
    std::memcpy(out.targets.square, targets, sq_list_capacity);
    out.contested_count = static_cast<std::uint8_t>(n);
    out.targets.count = static_cast<std::uint8_t>(t);
}

int piece_escapes::direct_gain(int to) const {
    refresh_cur_pointers();
    if (kind_of(piece) <= kind_lance) return 0;
    const int b = target_of(to);
    if (!is_board_square(b)) return 0;
    return weigh_contested(contested, contested_count, from, b, 0, piece);
}

namespace {

struct line_context {
    int a, b, piece, moved, side, k, o;
};

// Evaluates the square y behind the piece on a (its own piece T there, or an empty square
// before the board's edge): the value the uncovered slider x wins there, or -1 for none.
int line_value(const line_context& m, int x, int y, int target_code) {
    const int X = cur_board[x];
    const int xk = kind_of(X);
    const int e = F(y, m.o);
    int d_count = F(y, m.k);
    int defender = free_map().first(y, m.k);
    const int vt = V(target_code);
    enum { at_b, at_c, at_d } step = at_b;
    if (d_count == 1 && e == 0) {
        if (defender == m.a) {
            d_count = 0;
            step = at_c;
        } else {
            bool backed = false;
            for (int i = 0; i < F(x, m.o) && !backed; ++i) {
                const int w = kind_of(cur_board[free_map().attacker(x, m.o, i)]);
                if ((xk == kind_rook || xk == kind_dragon) && (w == kind_rook || w == kind_dragon))
                    backed = true;
                if ((xk == kind_bishop || xk == kind_horse) &&
                    (w == kind_bishop || w == kind_horse))
                    backed = true;
            }
            if (backed) {
                defender = x;
                step = at_c;
            }
        }
    }
    if (step == at_b) {
        if (d_count == e + 1) {
            if (e > 0 && free_map().first(y, m.o) == m.b) return -1;
            if (piece_can_reach(m.piece, m.a, y) && !piece_can_reach(m.piece, m.b, y)) {
                step = at_d;
            } else {
                const int v = vt - V(X);
                return v > 0 ? v : -1;
            }
        } else if (d_count == e) {
            step = at_c;
        } else {
            return -1;
        }
    }
    if (step == at_c) {
        if (piece_can_reach(m.moved, m.b, y)) {
            if (xk == kind_lance && kind_of(target_code) > kind_lance)
                return vt - piece_values.value[kind_lance];
            return -1;
        }
        step = at_d;
    }
    // With no other attacker of y, the uncovered slider itself is the one that takes there.
    const int taker = e > 0 ? cur_board[free_map().first(y, m.o)] : X;
    if (d_count > 0 && V(taker) >= V(cur_board[defender]) + vt) return -1;
    return vt + (promotion_status_at(x, y) != promo_never ? G(X) : 0);
}

// The slider lines through the piece on a, which the opponent attacks.
[[gnu::noinline]] int line_gain_attacked(int a, int b, int c, int piece) {
    const int side = owner_of(piece);
    line_context m{a,
                   target_of(b),
                   piece,
                   promotes(b) ? promote_code(piece) : piece,
                   side,
                   side_index(side),
                   1 - side_index(side)};
    if (!is_board_square(m.b)) return 0;
    int best = 0;
    for (int i = 0; i < F(a, m.o); ++i) {
        const int x = free_map().attacker(a, m.o, i);
        if (x == c) continue;
        const int X = cur_board[x];
        if (!is_slider_code(X)) continue;
        const int h = step_between(x, a);
        if (h == no_step || is_knight_step(h)) continue;
        const int xk = kind_of(X);
        if (xk == kind_horse && !is_diagonal(h)) continue;
        if (xk == kind_dragon && !is_orthogonal(h)) continue;
        const int leaving = step_between(a, m.b);
        if (leaving == h || leaving == -h) continue;
        int z = a + h;
        while (cur_board[z] == empty_code) z += h;
        int value = -1, square = 0;
        if (cur_board[z] == wall_code) {
            // Towards the edge only an unpromoted rook or bishop gains: it may now promote on
            // a square we do not guard and the moved piece will not cover.
            if (xk != kind_rook && xk != kind_bishop) continue;
            for (int y = z - h; y != a; y -= h) {
                if (F(y, m.k) != 0 || promotion_status_at(x, y) == promo_never ||
                    piece_can_reach(m.moved, m.b, y))
                    continue;
                value = line_value(m, x, y, empty_code);
                square = y;
                break;
            }
        } else if (is_enemy_piece(cur_board[z], side)) {
            const int pk = kind_of(piece);
            if (pk != kind_king && pk != kind_horse && pk != kind_dragon &&
                promotion_status_at(x, a + h) != promo_never) {
                value = G(X);
                square = z;
            }
        } else {
            value = line_value(m, x, z, cur_board[z]);
            square = z;
        }
        if (value > best) {
            best = value;
            threat_square = square;
        }
    }
    return best;
}

// threat_gain_line on cur_board as it stands (the caller has refreshed it). Most pieces
// asked about are not attacked at all; they leave before the walk's set-up.
inline int line_gain(int a, int b, int c) {
    if (!is_board_square(a)) return 0;
    const int piece = cur_board[a];
    if (!is_piece(piece)) return 0;
    // Only a piece the opponent attacks can stand in front of an enemy slider.
    if (F(a, 1 - side_index(owner_of(piece))) == 0) return 0;
    return line_gain_attacked(a, b, c, piece);
}

}  // namespace

int threat_gain_line(int a, int b, int c) {
    refresh_cur_pointers();
    return line_gain(a, b, c);
}

namespace {

// The direct gain, or else the line gain, for a square on the board (the caller has refreshed
// the board pointers); `direct_walk(b, piece)` gives the direct gain of the piece for a target
// b on the board.
template <typename DirectWalk>
[[gnu::always_inline]] inline int direct_or_line_gain(int from, int to, int ignored_attacker,
                                                      DirectWalk direct_walk) {
    const int piece = cur_board[from];
    if (kind_of(piece) > kind_lance) {
        const int b = target_of(to);
        // Neither gain is anything for a target off the board.
        if (!is_board_square(b)) return 0;
        const int direct = direct_walk(b, piece);
        if (direct > 0) return direct;
    }
    if (!is_piece(piece) || F(from, 1 - side_index(owner_of(piece))) == 0) return 0;
    return line_gain_attacked(from, to, ignored_attacker, piece);
}

inline int value_ex(int from, int to, int ignored_attacker) {
    return direct_or_line_gain(from, to, ignored_attacker, [&](int b, int piece) {
        return direct_gain_walk(from, b, ignored_attacker, piece);
    });
}

}  // namespace

int threat_value_ex(int from, int to, int ignored_attacker) {
    refresh_cur_pointers();
    if (!is_board_square(from)) return 0;
    return value_ex(from, to, ignored_attacker);
}

int threat_value(int from, int to) {
    if (!is_board_square(from) || target_of(to) >= 100) return 0;
    refresh_cur_pointers();
    return value_ex(from, to, 0);
}

kept_threat_gains::kept_threat_gains(int from) : from_(from) {
    std::memset(known_, 0, sizeof known_);
}

int kept_threat_gains::ask(int test, int to) {
    if (static_cast<unsigned>(to) >= 256u)
        return test == 0 ? threat_gain_direct(from_, to, 0) : threat_gain_line(from_, to, 0);
    kept& k = answer_[test][to];
    if (known_[test][to]) {
        if (k.value > 0) threat_square = k.square;
        return k.value;
    }
    k.value = test == 0 ? threat_gain_direct(from_, to, 0) : threat_gain_line(from_, to, 0);
    k.square = threat_square;
    known_[test][to] = 1;
    return k.value;
}

int kept_threat_gains::direct(int to) {
    return ask(0, to);
}

int kept_threat_gains::line(int to) {
    return ask(1, to);
}

int kept_threat_walk::direct_walk(int b, int ignored_attacker, int piece) {
    if (!walked_) {
        // Walked into a local array: byte stores through `this` could alias the board.
        std::uint8_t contested[sq_list_capacity + 1];
        contested_count_ = static_cast<std::uint8_t>(gather_contested(from_, piece, contested));
        std::memcpy(contested_, contested, sizeof contested);
        walked_ = true;
    }
    return weigh_contested(contested_, contested_count_, from_, b, ignored_attacker, piece);
}

int kept_threat_walk::gain(int to, int ignored_attacker) {
    return direct_or_line_gain(from_, to, ignored_attacker, [&](int b, int piece) {
        return direct_walk(b, ignored_attacker, piece);
    });
}

int kept_threat_walk::value(int to) {
    if (!is_board_square(from_) || target_of(to) >= 100) return 0;
    refresh_cur_pointers();
    return gain(to, 0);
}

int kept_threat_walk::value_ex(int to, int ignored_attacker) {
    refresh_cur_pointers();
    if (!is_board_square(from_)) return 0;
    return gain(to, ignored_attacker);
}

int kept_threat_walk::direct(int to) {
    refresh_cur_pointers();
    if (!is_board_square(from_)) return 0;
    const int piece = cur_board[from_];
    if (kind_of(piece) <= kind_lance) return 0;
    const int b = target_of(to);
    if (!is_board_square(b)) return 0;
    return direct_walk(b, 0, piece);
}

}  // namespace quendo
