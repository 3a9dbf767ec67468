/*
 * Looks at the squares around the defending king and raises the priority of checks already in
 * check_list when a piece can step or drop there in a known mating shape. oute_gen_raw has to run
 * first, since it fills both check_list and the king and side fields of oute_state that the
 * helpers here read. bonus_patterns picks the single-square rules by attacker, king rank, king
 * file and escape flags, and stops at the first one that returns 1; the side-gold, close-in and
 * corner rules stand on their own. Each change goes through check_list_bonus, so a shape whose
 * move was not listed changes nothing.
 */
#include "tsume/check_bonus.h"

#include <cstdlib>
#include <initializer_list>

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "tsume/check_gen.h"
#include "tsume/check_order.h"

namespace quendo {

namespace {

const attack_table& full() {
    return attack_map.full;
}
int K() {
    return oute_state.king;
}
int att() {
    return oute_state.attacker_index;
}
int def() {
    return oute_state.defender_index;
}
bool flag(int i) {
    return king_escape_flags[i] != 0;
}
bool on_board(int s) {
    return is_board_square(s);
}
// The mask drops the owner bit and keeps promotion, so a tokin and a pawn give different kinds.
int kind_at(int s) {
    return cur_board[s] & 15;
}
// The is_piece test comes first because an empty square has no owner bit and would otherwise read
// as gote's.
bool attacker_piece_on(int s) {
    const int c = cur_board[s];
    return is_piece(c) && owner_of(c) == oute_state.attacker;
}
bool defender_piece_on(int s) {
    const int c = cur_board[s];
    return is_piece(c) && owner_of(c) == oute_state.defender;
}
// Only the king defends the square (the defender's count there is exactly one).
bool king_only(int s) {
    // The rules ask this of squares next to the king, which the king itself attacks, so a count of
    // one leaves no other defender. The board test must come first: callers pass king offsets that
    // can fall off the edge.
    return on_board(s) && full().count(s, def()) == 1;
}
// Two attackers are needed when one of them moves to s: it leaves the count, and the other still
// guards the square. A drop needs only one.
bool supported(int s) {
    return full().count(s, att()) >= 2;
}
// The range test relies on the kinds from tokin to promoted silver being numbered in one unbroken
// run.
bool gold_like(int kind) {
    return kind == kind_gold || (kind >= kind_tokin && kind <= kind_promoted_silver);
}
int distance(int a, int b) {
    return distance_table[a][b];
}
// A defender's lance, bishop, rook, horse or dragon attacks the piece on s (one standing on
// the target square P itself not counted).
bool exposed(int s, int P) {
    for (int i = 0; i < full().count(s, def()); ++i) {
        // A piece on P is skipped because the move to P captures it. Other sliders matter because
        // their line runs on past s once the piece has left it.
        const int x = full().attacker(s, def(), i);
        if (x != P && is_slider_code(cur_board[x])) return true;
    }
    return false;
}
// The listed drop of a kind onto s, when the attacker holds one.
void drop_bonus(int kind, int s, int amount) {
    // Drops are listed with the hand slot as their from value, so the same slot finds the entry
    // again.
    if (hand_count(att(), kind)) check_list_bonus(hand_slot(att(), kind), s, amount);
}
bool holds(int kind) {
    return hand_count(att(), kind) > 0;
}

// The attacker on s may move to P without being taken by a defender's slider, or by more
// than one non-slider.
bool safe_from_sliders(int s) {
    // Unlike exposed, this also counts a slider standing on P, and it refuses two attackers even
    // when neither slides.
    const int n = full().count(s, def());
    if (n == 0) return true;
    return n == 1 && !is_slider_code(cur_board[full().first(s, def())]);
}

}  // namespace

// The target is compared with its promotion flag, so the promoting and plain forms of a move are
// separate entries. Only the first match changes, and a move not in the list is ignored.
void check_list_bonus(int from, int to, int amount) {
    for (int i = 0; i < check_list.count; ++i) {
        check_entry& e = check_list.entries[i];
        if (e.from != from || e.to != to) continue;
        if (amount == 255) {
            e.priority = 255;
        } else {
            // The sum is taken as int so that it cannot wrap in a byte: 200 + 100 gives 300 and is
            // stored as 254, below a forced 255.
            const int p = e.priority + amount;
            e.priority = static_cast<std::uint8_t>(p > 254 ? 254 : p);
        }
        return;
    }
}

// A board move to P gets 255 and returns 1; a drop gets +100 and returns 0, so bonus_patterns goes
// on to its next rule. The 1 reports the shape and does not tell whether the list held the move.
int bonus_front_square(int attacker, int P, int g) {
    if (!king_only(P) || !full().count(P, att())) return 0;
    const bool sente_attacks = attacker != 0;
    if (supported(P) && !attacker_piece_on(P)) {
        // Only the first two attackers in the map's order are looked at; the count bound keeps the
        // index inside the list.
        for (int n = 0; n < 2 && n < full().count(P, att()); ++n) {
            const int s = full().attacker(P, att(), n);
            if (exposed(s, P)) continue;
            const int k = kind_at(s);
            if (gold_like(k)) {
                check_list_bonus(s, P, 255);
                return 1;
            }
            if (k == kind_horse) {
                // With the king on 52 and P on 53, a horse on 64 is passed over (other file,
                // distance 2), while one on 54 qualifies by sharing P's file.
                if (s / 10 != P / 10 && distance(s, K()) == 2) continue;
                check_list_bonus(s, P, 255);
                return 1;
            }
            if (k == kind_dragon) {
                if (distance(s, K()) == 2) continue;
                check_list_bonus(s, P, 255);
                return 1;
            }
            // Sente moves towards lower ranks, so a silver on a lower rank than P would have to
            // retreat to reach it; for gote the comparison is reversed.
            if (k == kind_silver && (sente_attacks ? s % 10 < P % 10 : s % 10 > P % 10)) continue;
            if (promotion_status_nodrop(s, P, cur_board[s]) != promo_never) {
                if (k == kind_bishop && distance(s, K()) == 2) continue;
                if (k == kind_rook && distance(s, K()) == 1) continue;
                // The flag makes this match the promoting entry; the plain move keeps its own
                // priority.
                check_list_bonus(s, P | promote_flag, 255);
                return 1;
            }
            // A silver that cannot promote qualifies only as the first attacker, and only if the
            // square behind P, seen from the attacker, holds a strong enough piece of its side.
            // The silver itself standing there does not count.
            if (n == 0 && k == kind_silver) {
                const int behind = sente_attacks ? P + 1 : P - 1;
                if (s == behind || !on_board(behind)) continue;
                const int c = cur_board[behind];
                const bool backed =
                    sente_attacks ? c >= 136 && c != wall_code
                                  : is_piece(c) && !(c & 0x80) && (c & 15) >= 8 && (c & 15) <= 14;
                if (backed) {
                    check_list_bonus(s, P, 255);
                    return 1;
                }
            }
        }
    }
    // The guard already required on P protects a dropped piece. Gold is preferred; silver is
    // raised only when no gold is in hand and the king has no escape, or a single one at flag 0 or
    // 4.
    if (cur_board[P] == empty_code) {
        if (holds(kind_gold))
            drop_bonus(kind_gold, P, 100);
        else if (g == 0 || (g == 1 && (flag(0) || flag(4))))
            drop_bonus(kind_silver, P, 100);
    }
    return 0;
}

// Only a horse or dragon earns this bonus. With the king on 59 and P on 58, a horse on 57 passes
// by sharing the king's file and one on 36 by being 3 away, but one on 47 is refused at distance
// 2.
int bonus_back_square(int, int P) {
    if (!king_only(P) || !supported(P) || attacker_piece_on(P)) return 0;
    for (int n = 0; n < 2 && n < full().count(P, att()); ++n) {
        const int s = full().attacker(P, att(), n);
        if (!safe_from_sliders(s)) continue;
        const int k = kind_at(s);
        const bool horse_ok = k == kind_horse && (s / 10 == K() / 10 || distance(s, K()) > 2);
        if (k == kind_dragon || horse_ok) {
            check_list_bonus(s, P, 255);
            return 1;
        }
    }
    return 0;
}

int bonus_dragon_horse_square(int, int P) {
    if (!king_only(P)) return 0;
    if (supported(P) && !attacker_piece_on(P)) {
        for (int n = 0; n < 2 && n < full().count(P, att()); ++n) {
            const int s = full().attacker(P, att(), n);
            const int k = kind_at(s);
            if ((k == kind_horse || k == kind_dragon) && !exposed(s, P)) {
                check_list_bonus(s, P, 255);
                return 1;
            }
        }
    }
    // The gold drop is raised only while flag 2 is clear, and it returns 0 so that later rules
    // still run.
    if (cur_board[P] == empty_code && !flag(2)) drop_bonus(kind_gold, P, 100);
    return 0;
}

// Returns 0 in every case, which is why bonus_patterns ignores the result; a lance bonus never
// ends the pass.
int bonus_lance_front(int P) {
    if (king_only(P) && cur_board[P] == empty_code && full().count(P, att()))
        drop_bonus(kind_lance, P, 100);
    return 0;
}

int bonus_dragon_approach() {
    const bool sente_attacks = oute_state.attacker != 0;
    struct square_rule {
        int offset;
        int f1, f2;
    };
    // Each row gives a square beside, before or behind the king and the two escape flags that must
    // be clear for it. The flags are numbered relative to the attacker: for the king's square + 1,
    // sente tests 3 and 1, gote 5 and 7.
    const square_rule rules[4] = {
        {10, 1, 7},
        {-10, 3, 5},
        {1, sente_attacks ? 3 : 5, sente_attacks ? 1 : 7},
        {-1, sente_attacks ? 5 : 3, sente_attacks ? 7 : 1},
    };
    for (const square_rule& r : rules) {
        const int X = K() + r.offset;
        if (!king_only(X) || !supported(X) || attacker_piece_on(X)) continue;
        if (flag(r.f1) || flag(r.f2)) continue;
        const int n = full().count(X, att());
        // supported guarantees at least two attackers, so n - 1 is a valid index. Only the last
        // attacker in the list is tried as the dragon.
        const int last = full().attacker(X, att(), n - 1);
        if (kind_at(last) != kind_dragon) continue;
        check_list_bonus(last, X, 255);
        return 1;
    }
    return 0;
}

// The order of the rules decides the result, because the first one to return 1 hides all later
// ones. Drop bonuses given on the way stay in the list.
int bonus_patterns(int attacker, int g) {
    const int k = K();
    const int rank = k % 10, file = k / 10;
    if (attacker) {
        if (rank == 1) {
            if (bonus_front_square(attacker, k + 1, g)) return 1;
            // In the corner the one diagonal square in front of the king is tried as well: 82 for
            // a king on 91, 22 for one on 11.
            if ((k == 91 || k == 11) && bonus_front_square(attacker, k == 91 ? 82 : 22, g))
                return 1;
        } else if (rank == 9) {
            if (bonus_back_square(attacker, k - 1)) return 1;
            if ((k == 19 || k == 99) && bonus_back_square(attacker, k == 19 ? 28 : 88)) return 1;
        } else {
            if (!flag(1) && !flag(2) && !flag(3) && bonus_front_square(attacker, k + 1, g))
                return 1;
            if (!flag(0) && !flag(7) && cur_board[k + 11] == empty_code &&
                bonus_front_square(attacker, k + 11, g))
                return 1;
            if (!flag(4) && !flag(5) && cur_board[k - 9] == empty_code &&
                bonus_front_square(attacker, k - 9, g))
                return 1;
            // The squares behind the king are tried only if it has no escape, or just the one at
            // flag 2. The lance drop in front of the king shares that condition.
            if (g == 0 || (g == 1 && flag(2))) {
                for (int P : {k - 1, k - 11, k + 9})
                    if (bonus_back_square(attacker, P)) return 1;
                bonus_lance_front(k + 1);
            }
        }
        // On an edge file only one neighbour on the king's rank is on the board, so just that side
        // is tried.
        if (file == 1 && bonus_dragon_horse_square(attacker, k + 10)) return 1;
        if (file == 9 && bonus_dragon_horse_square(attacker, k - 10)) return 1;
        if (rank == 9 || (rank >= 2 && !flag(5) && !flag(6) && !flag(7)))
            if (bonus_dragon_horse_square(attacker, k - 1)) return 1;
        return bonus_dragon_approach();
    }
    // Against a king attacked by gote the edge files are tried before the front squares, the
    // reverse of sente's order, so a shape there wins over a front move.
    if (file == 1 && bonus_dragon_horse_square(attacker, k + 10)) return 1;
    if (file == 9 && bonus_dragon_horse_square(attacker, k - 10)) return 1;
    if (rank == 9) {
        if (bonus_front_square(attacker, k - 1, g)) return 1;
        if ((k == 99 || k == 19) && bonus_front_square(attacker, k == 99 ? 88 : 28, g)) return 1;
    } else if (rank >= 2) {
        if (!flag(1) && !flag(2) && !flag(3) && bonus_front_square(attacker, k - 1, g)) return 1;
        if (!flag(0) && !flag(7) && cur_board[k + 9] == empty_code &&
            bonus_front_square(attacker, k + 9, g))
            return 1;
        if (!flag(4) && !flag(5) && cur_board[k - 11] == empty_code &&
            bonus_front_square(attacker, k - 11, g))
            return 1;
        if (g == 0 || (g == 1 && flag(2))) {
            for (int P : {k + 1, k - 9, k + 11})
                if (bonus_back_square(attacker, P)) return 1;
            bonus_lance_front(k - 1);
        }
    }
    return bonus_dragon_approach();
}

// For sente only, and only while flag 6 is clear. Here the gold drop also returns 1, unlike the
// drops in the front and back rules.
int bonus_side_gold(int attacker) {
    if (!attacker || flag(6)) return 0;
    const int k = K();
    const int file = k / 10;
    const auto side_ok = [&](int X) { return king_only(X) && full().count(X, att()) > 0; };
    int X = 0;
    bool edge = false;
    // On file 1 the flags are not asked; on files 2 to 8 flags 7, 0 and 1 must be clear. Once this
    // side qualifies, the other is not tried, even if no bonus follows.
    if ((file == 1 || (file <= 8 && !flag(7) && !flag(0) && !flag(1))) && side_ok(k + 10)) {
        X = k + 10;
        edge = file == 1;
    } else if ((file == 9 || (file >= 2 && !flag(5) && !flag(4) && !flag(3))) && side_ok(k - 10)) {
        X = k - 10;
        edge = file == 9;
    } else {
        return 0;
    }
    if (supported(X) && !attacker_piece_on(X)) {
        const int f = full().first(X, att());
        bool slider_on_f = false;
        for (int i = 0; i < full().count(f, def()); ++i)
            slider_on_f = slider_on_f || is_slider_code(cur_board[full().attacker(f, def(), i)]);
        const int kf = kind_at(f);
        const bool fits = kf == kind_gold || kf > kind_king;
        // The first attacker must be a gold or a promoted piece that no defending slider attacks,
        // and must come from more than 2 squares away unless the king is on the edge file.
        if ((edge || distance(f, k) > 2) && !slider_on_f && fits) {
            check_list_bonus(f, X, 255);
            return 1;
        }
    }
    if (cur_board[X] == empty_code && holds(kind_gold)) {
        drop_bonus(kind_gold, X, 100);
        return 1;
    }
    return 0;
}

// Accepts a knight on X when at most one other sente piece attacks that square and the knight
// would not close an important line of it. A knight on the board is itself in the count, so its
// limits are one higher than a drop's.
bool knight_support_ok(int origin, int X) {
    const int c = full().count(X, 1);
    if (origin) {
        if (c < 2) return true;
        if (c > 2) return false;
    } else {
        if (c == 0) return true;
        if (c > 1) return false;
    }
    int other = 0;
    for (int i = 0; i < c; ++i) {
        const int s = full().attacker(X, 1, i);
        if (s != origin) {
            other = s;
            break;
        }
    }
    if (!other) return true;
    const int k = kind_at(other);
    // These pieces reach X along a rank or file, and a knight landing there would stand in their
    // way.
    if (k == kind_lance || k == kind_rook || k == kind_dragon) return false;
    if (k == kind_bishop || k == kind_horse) {
        const int st = step_between(other, X);
        // Both cases are a diagonal that runs through X to the square K() + 1. With the king on
        // 55, X = 47 with step 9 leads to 56, and so does X = 67 with step -11.
        if (X == K() - 8 && st == 9) return false;
        if (X == K() + 12 && st == -11) return false;
    }
    return true;
}

// The literal indexes 0 and 1 mean gote and sente, so this works only for a sente attacker; X must
// not be attacked by any gote piece.
int bonus_knight_square(int X) {
    if (!on_board(X) || full().count(X, 0) || attacker_piece_on(X)) return 0;
    // The two squares a sente knight can come from: for X = 47 they are 39 and 59.
    for (int y : {X - 8, X + 12}) {
        if (on_board(y) && cur_board[y] == (sente | kind_knight) && step_from(y, X - y) == X) {
            // A refusal here ends the rule at once, so neither the other knight nor a drop is
            // tried.
            if (!knight_support_ok(y, X)) return 0;
            check_list_bonus(y, X, 150);
            return 1;
        }
    }
    if (cur_board[X] == empty_code && hand_count(1, kind_knight) && knight_support_ok(0, X)) {
        check_list_bonus(hand_slot(1, kind_knight), X, 100);
        return 1;
    }
    return 0;
}

int bonus_close_in() {
    const bool sente_attacks = oute_state.attacker != 0;
    const int k = K();
    if (sente_attacks)
        for (int X : {k - 8, k + 12})
            if (bonus_knight_square(X)) return 1;
    // king_only runs first and rejects squares off the board before the other two tests index by
    // them.
    const auto x_ok = [&](int X) { return king_only(X) && supported(X) && !attacker_piece_on(X); };
    const auto unattacked = [&](int s) { return full().count(s, def()) == 0; };
    // Beside the king.
    if (x_ok(k + 10)) {
        for (int n = 0; n < 2 && n < full().count(k + 10, att()); ++n) {
            const int e = full().attacker(k + 10, att(), n);
            const int ke = kind_at(e);
            // From k + 20 the piece stands on the king's rank with only X between them, and no
            // defender may attack it there.
            if (e == k + 20 && unattacked(e) && (ke == kind_gold || ke > kind_king)) {
                check_list_bonus(e, k + 10, 100);
                return 1;
            }
            if (sente_attacks && e == k + 21 && unattacked(e) &&
                (ke == kind_gold || (ke >= kind_tokin && ke <= kind_horse))) {
                check_list_bonus(e, k + 10, 100);
                return 1;
            }
        }
    }
    if (x_ok(k - 10)) {
        const int e = full().first(k - 10, att());
        const int ke = kind_at(e);
        if (e == k - 20 && (ke == kind_gold || ke > kind_king)) {
            check_list_bonus(e, k - 10, 100);
            return 1;
        }
        if (!sente_attacks) return 0;
        if (e == k - 19 && (ke == kind_gold || (ke >= kind_tokin && ke <= kind_horse))) {
            check_list_bonus(e, k - 10, 100);
            return 1;
        }
    }
    if (!sente_attacks) return 0;
    // The forward diagonals, for sente only.
    const auto diagonal = [&](int X, int near21, int near22, int near12, int not_dragon) {
        // The near squares are X's neighbours away from the king: for a king on 55 and X = 66 they
        // are 76, 77 and 67, each with its own set of accepted pieces. Only X's first attacker is
        // compared with them.
        if (!x_ok(X)) return 0;
        const int m = full().first(X, att());
        const int cm = cur_board[m];
        if (unattacked(m)) {
            const bool gold_or_promoted = (cm > 136 && cm != 142) || cm == 133;
            const bool gold_silver_promoted = cm > 136 || cm == 133 || cm == 132;
            const bool gold_minor_dragon =
                cm == 133 || (cm >= 137 && cm <= 140) || cm == (sente | kind_dragon);
            if ((m == near21 && gold_or_promoted) || (m == near22 && gold_silver_promoted) ||
                (m == near12 && gold_minor_dragon)) {
                check_list_bonus(m, X, 100);
                return 1;
            }
        }
        if (full().count(X, att()) >= 2) {
            const int o = full().attacker(X, att(), 1);
            // The second attacker qualifies as a dragon sliding along X's rank, except from the
            // one square given as not_dragon; for the king on 55 and X = 66 that is 36.
            if (cur_board[o] == (sente | kind_dragon) && o % 10 == X % 10 && o != not_dragon) {
                check_list_bonus(o, X, 100);
                return 1;
            }
        }
        return 0;
    };
    if (diagonal(k + 11, k + 21, k + 22, k + 12, k - 19)) return 1;
    return diagonal(k - 9, k - 19, k - 18, k - 8, k + 21);
}

int bonus_corner_gold(int attacker) {
    if (!attacker || !holds(kind_gold)) return 0;
    const int k = K();
    struct corner {
        int king, dragon, target, guard;
    };
    // The two rows mirror each other across file 5: king 12 with dragon 32 and drop on 23 becomes
    // king 92 with dragon 72 and drop on 83.
    for (const corner& c : {corner{12, 32, 23, 22}, corner{92, 72, 83, 82}}) {
        if (k != c.king || cur_board[c.dragon] != (sente | kind_dragon)) continue;
        if (cur_board[c.target] != empty_code) continue;
        if (full().count(c.guard, def()) != 1) continue;
        const int n23 = full().count(c.target, def());
        if (n23 > 2) continue;
        // Two defenders of the target are accepted unless the guard square holds a defending
        // bishop or knight; three or more have already been refused.
        if (n23 == 2) {
            const int gk = cur_board[c.guard];
            if (defender_piece_on(c.guard) &&
                ((gk & 15) == kind_bishop || (gk & 15) == kind_knight))
                continue;
        }
        check_list_bonus(hand_slot(att(), kind_gold), c.target, 255);
        return 1;
    }
    return 0;
}

}  // namespace quendo
