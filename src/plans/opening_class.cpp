/*
 * Works out the numeric class of a side's opening from the kings, rooks, silvers, hands and
 * previous class. classify_senkei settles the special cases first, then collects kings and rooks
 * in a classifier and passes on to branch_a, branch_b, bishop_in_hand or tail. In these the order
 * of the tests is the priority, since the first match returns. The previous class often decides
 * when the shape does not, so the same position can give different results. Some paths also
 * measure the distance to a castle plan, which installs that plan for the side, and one path
 * overwrites current_senkei.
 */
#include "plans/opening_class.h"

#include <initializer_list>

#include "plans/castle_plans.h"
#include "platform/platform.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// The last decimal digit of the wall clock, so repeated calls in the same position may take
// different random choices.
int clock_digit() {
    return static_cast<int>(platform::wall_clock() % 10);
}

}  // namespace

// Replaceable source of the random digit. Pointing it at a function with a fixed result makes the
// random choices repeatable.
int (*senkei_random_digit)() = clock_digit;

// Membership is by listed code, so a new code returned by classifier::yagura has to be added here
// too. The 49 that tail_by_previous gives for a bishop at home with the king on 68 or 78 (gote 42
// or 32) counts as well.
int is_yagura_senkei(int senkei_code) {
    for (int c : {2, 8, 28, 31, 32, 33, 37, 46, 49})
        if (senkei_code == c) return 1;
    return 0;
}

namespace {

// Says that no shape fitted, so the caller goes on to the previous class and the later tests
// instead of returning.
constexpr int undecided = -1;

// Squares are file * 10 + rank: 76 is file 7, rank 6.
int file_of_square(int s) {
    return s / 10;
}
int rank_of_square(int s) {
    return s % 10;
}
bool one_of(int value, std::initializer_list<int> list) {
    for (int v : list)
        if (v == value) return true;
    return false;
}

// One classification: the side, the two kings and rooks, and the board tests. Squares in
// the absolute tests are absolute; the sub-classifiers written for one colour take the
// other's form through `at` (110 - s) with the colours exchanged.
struct classifier {
    int side;    // side colour the class is for
    // A copy taken at the start, because tail_by_previous writes to current_senkei while it
    // compares plans.
    int prev;    // the previous class
    int ks = 0;  // sente's king square
    int kg = 0;  // gote's king square
    int rs = 0;  // sente's rook square (0 none on the board)
    int rg = 0;  // gote's rook square

    // Squares off the board read as wall_code, so a computed square never indexes cur_board out of
    // range.
    static int code(int s) { return is_board_square(s) ? cur_board[s] : wall_code; }
    static bool piece(int s, int side_colour, int kind) {
        const int c = code(s);
        return is_side_piece(c, side_colour) && kind_of(c) == kind;
    }
    static bool S(int s, int kind) { return piece(s, sente, kind); }
    static bool G(int s, int kind) { return piece(s, gote, kind); }
    static bool empty(int s) { return code(s) == empty_code; }
    static int holds(int side_colour, int kind) {
        return hand_count(side_index(side_colour), kind);
    }
    static int choice(int side_colour) { return book_choice[side_colour == sente ? 0 : 1]; }
    // The square of a slot's piece when it stands on the board as a piece of the colour.
    static bool slot_on(int slot, int side_colour, std::initializer_list<int> squares) {
        // The kind of the piece is not tested, only its square and owner. A slot in hand fails the
        // board test before cur_board is read.
        const int s = cur_piece_list[slot];
        return is_board_square(s) && is_side_piece(cur_board[s], side_colour) && one_of(s, squares);
    }
    static bool random_allowed() { return (random_mode & 2) != 0; }
    // Each call draws anew, so callers that compare one digit with several limits keep it in a
    // local. With no source set the digit is 0, which falls in the lowest band of every random
    // choice.
    static int digit() { return senkei_random_digit ? senkei_random_digit() % 10 : 0; }

    int KS() const { return file_of_square(ks); }
    int KG() const { return file_of_square(kg); }

    // The view of a one-colour rule for `who`: sente's squares as written, gote's turned.
    struct view {
        int who;
        // A half turn of the board: gote's form of 88 is 110 - 88 = 22, and of 76 it is 34.
        // Turning twice gives the first square back.
        int at(int s) const { return who == sente ? s : 110 - s; }
        bool own(int s, int kind) const { return piece(at(s), who, kind); }
        bool enemy(int s, int kind) const { return piece(at(s), opponent_of(who), kind); }
        int king() const { return cur_piece_list[king_slot(who)]; }
        bool king_on(int s) const { return king() == at(s); }
        // The king's file in sente's form.
        int king_file() const { return file_of_square(who == sente ? king() : 110 - king()); }
    };

    // Squares are in sente's form and turned by the view. Several shapes can hold at once, and the
    // earliest test wins: a bishop on 26 or 37 is asked about before the pawn shapes.
    int yagura(int who) const {
        const view v{who};
        if (v.own(26, kind_bishop)) return 37;
        if (v.own(26, kind_silver) && v.own(29, kind_knight)) return 33;
        if (v.own(37, kind_bishop) && !v.own(25, kind_knight)) return 37;
        if (v.own(29, kind_knight) &&
            (v.own(59, kind_bishop) ||
             (v.own(46, kind_bishop) && (v.own(48, kind_silver) || v.own(57, kind_silver)))))
            return 37;
        // The enemy rook has come to 62 or 61 and its bishop is on 33, or still on 22 with 33
        // empty. When who is gote these squares are 48, 49, 77 and 88.
        if ((v.enemy(62, kind_rook) || v.enemy(61, kind_rook)) &&
            (v.enemy(33, kind_bishop) || (v.enemy(22, kind_bishop) && empty(v.at(33)))))
            return 31;
        if (v.own(45, kind_pawn)) return 46;
        if ((v.own(26, kind_pawn) || v.own(27, kind_pawn)) && v.own(47, kind_pawn)) return 32;
        // A silver on 26 counts here only when the knight has left 29, because the pair of them
        // has already returned 33 above.
        if (v.own(47, kind_pawn) && (((v.enemy(64, kind_pawn) || v.enemy(64, kind_silver)) &&
                                      (v.own(26, kind_silver) || v.own(37, kind_silver))) ||
                                     (v.enemy(14, kind_pawn) && v.own(29, kind_knight))))
            return 33;
        return senkei_yagura;
    }

    // Reached when the side holds a bishop and neither king and rook placement led to a branch. An
    // advanced silver picks 40 or 41, with the 40 squares asked first.
    int bishop_in_hand(int who) const {
        const view v{who};
        if (v.own(15, kind_silver) || v.own(26, kind_silver) || v.own(27, kind_silver)) return 40;
        if (v.own(37, kind_silver) || v.own(46, kind_silver)) return 41;
        return senkei_yagura_bishop_in_hand;
    }

    // The ranging side's set-up. The hand tests read gote's hand for both sides.
    int ranging(int who) const {
        const view v{who};
        const bool g = who == gote;
        // The names carry sente's codes. Gote's are one lower, except that 7 becomes 4, so a
        // result must be read together with the side it was made for.
        const int c45 = g ? 44 : 45, c24 = g ? 23 : 24, c43 = g ? 42 : 43, c48 = g ? 47 : 48,
                  c7 = g ? 4 : 7;
        const bool gote_bishop = holds(gote, kind_bishop) > 0;
        const bool gote_big = gote_bishop || holds(gote, kind_rook) > 0;
        const bool silver78_rook68_58 =
            v.own(78, kind_silver) && (v.own(68, kind_rook) || v.own(58, kind_rook));
        const bool silver68_rook58 = v.own(68, kind_silver) && v.own(58, kind_rook);
        // With the king in the corner (gote 91) the answer is always c45 or c24. A rook on 76
        // comes first, then the bishop in hand, then the silver and rook pairs, and only then the
        // pawn on the seventh file.
        if (v.king_on(19)) {
            if (v.own(76, kind_rook)) return c45;
            if (gote_bishop) return c24;
            if (silver78_rook68_58 || silver68_rook58) return c24;
            // Either the pawn already stands on 75, or it has gone on to 73 with 74 empty and the
            // rook behind it on 78.
            if (v.own(75, kind_pawn) ||
                (empty(v.at(74)) && v.own(73, kind_pawn) && v.own(78, kind_rook)))
                return c45;
            return c24;
        }
        if (v.own(38, kind_silver) || v.own(27, kind_silver) || v.own(47, kind_silver) ||
            v.own(26, kind_pawn)) {
            if (v.own(76, kind_rook)) return c43;
            if ((v.own(88, kind_rook) || v.own(89, kind_rook)) && v.own(78, kind_gold)) return c48;
            return c7;
        }
        if (v.own(18, kind_lance)) {
            if (gote_bishop || silver78_rook68_58) return c24;
            // Past the tests above, c45 needs a rook on 76 or a pawn on 75, and no silver on 68
            // with a rook on 58.
            if (silver68_rook58 || (!v.own(76, kind_rook) && !v.own(75, kind_pawn))) return c24;
            return c45;
        }
        if (gote_big) return c7;
        if (choice(who) == 12) return c24;
        // Digits 0 to 2 give c24, three in ten; the rest give c7.
        if (random_allowed()) return digit() <= 2 ? c24 : c7;
        return c7;
    }

    // For both sides ranging, called from branch_a for either side. The unfinished king shapes
    // that give 15 are asked before the silver on 38, so a silver on 28 with the king off 19 wins
    // over it.
    int double_ranging(int who) const {
        const view v{who};
        const int c7 = who == gote ? 4 : 7;
        if (v.own(28, kind_silver) && !v.king_on(19)) return 15;
        if (v.king_file() > 3 && v.own(38, kind_gold)) return 15;
        if (v.own(38, kind_silver)) return c7;
        if (v.own(18, kind_lance) || v.king_on(28) || v.king_on(19)) return 25;
        return 15;
    }

    // Gote's static-rook set-up against sente's ranging rook.
    int gote_versus_ranging() const {
        // Sente's hand is looked at before the board shapes. A bishop there gives 35 if slot 30
        // stands on 33 or 22, and otherwise any rook or bishop in sente's hand gives 10 at once.
        if (holds(sente, kind_bishop) && slot_on(30, gote, {33, 22})) return 35;
        if (holds(sente, kind_rook) || holds(sente, kind_bishop)) return 10;
        if (G(33, kind_bishop) && G(31, kind_silver)) return 20;
        if (G(43, kind_silver)) return 10;
        if (G(35, kind_pawn)) return 39;
        if (G(42, kind_gold) && G(52, kind_gold)) return 17;
        if (G(53, kind_bishop) && kg == 32) return 36;
        const int c = choice(gote);
        if (c == 7 || c == 12) return 20;
        if (KG() > 3) return 7;
        if (c == 6) return 10;
        if (c == 5 || kg == 22) {
            if (!random_allowed()) return 10;
            return digit() <= 2 ? 20 : 10;
        }
        // One digit splits three ways: 0 and 1 give 20, 2 to 4 give 17 if the slot 28 piece allows
        // it, and everything else gives 10.
        if (one_of(c, {0, 1, 3})) {
            if (!random_allowed()) return 10;
            const int d = digit();
            if (d <= 1) return 20;
            if (d <= 4) {
                const int first = cur_piece_list[28];
                // Passing the slot's own square makes the square list match trivially, leaving the
                // tests for being on the board and belonging to gote. They run first, so the file
                // is taken from a real square.
                if (slot_on(28, gote, {first}) && file_of_square(first) >= 6) return 17;
            }
            return 10;
        }
        if (c == 4) return 17;
        return senkei_none;
    }

    // Sente's static-rook set-up against gote's ranging rook.
    int sente_versus_ranging() const {
        // Written out for sente with its own codes and limits instead of going through the view,
        // so a change in gote's version is not carried over to this one.
        if (holds(gote, kind_bishop) && slot_on(29, sente, {77, 88})) return 35;
        if (holds(gote, kind_rook) || holds(gote, kind_bishop)) return 9;
        if (S(77, kind_bishop) && S(79, kind_silver)) return 19;
        if (S(67, kind_silver)) return 9;
        if (S(75, kind_pawn)) return 38;
        if (S(68, kind_gold) && S(58, kind_gold)) return 16;
        if (S(57, kind_bishop) && ks == 78) return 36;
        const int c = choice(sente);
        if (c == 7 || c == 12) return 19;
        if (KS() < 7) return 4;
        auto choice_six = [&] {
            return S(78, kind_silver) &&
                           (S(77, kind_silver) || S(68, kind_silver) || S(66, kind_silver))
                       ? 29
                       : 9;
        };
        if (c == 6) return choice_six();
        if (c == 5 || ks == 88) {
            if (!random_allowed()) return 9;
            return digit() <= 2 ? 19 : 9;
        }
        if (one_of(c, {0, 1, 3})) {
            if (!random_allowed()) return 9;
            const int d = digit();
            if (d <= 1) return 19;
            if (d <= 4) {
                const int first = cur_piece_list[27];
                if (slot_on(27, sente, {first}) && file_of_square(first) < 5) return 16;
            }
            return choice_six();
        }
        if (c == 4) return 16;
        return senkei_none;
    }

    // Gote's static-rook shapes in branch A; undecided when none fits.
    int gote_static_shape() const {
        // Squares are absolute, for gote's pieces alone. The order settles overlaps: silvers on 32
        // and 42 with the king on 22 give 30, although the next test would give 14.
        if (slot_on(22, gote, {12}) && kg == 11) return 20;
        if (kg == 21) return 36;
        if (G(32, kind_silver) && (G(33, kind_silver) || G(42, kind_silver) || G(44, kind_silver)))
            return 30;
        if (((G(23, kind_silver) || G(32, kind_silver)) && KG() < 3) || G(22, kind_silver))
            return 14;
        // The later test gives 17 for slot 30 on 53 as well. This one comes first so that a pawn
        // on 24 does not turn the shape into 10 when the king is on 32.
        if (kg == 32 && slot_on(30, gote, {53})) return 17;
        if (G(32, kind_silver) || kg == 23 || G(24, kind_pawn)) return 10;
        if (slot_on(30, gote, {42, 53, 64})) return 17;
        if (G(12, kind_lance)) return 20;
        if (slot_on(30, gote, {31}) && kg == 22 && G(33, kind_bishop)) return 20;
        return undecided;
    }

    // Sente's static-rook shapes in branch B; undecided when none fits.
    int sente_static_shape() const {
        // Sente's shapes, with the double silver again ahead of the single one: silvers on 78 and
        // 68 with the king on 88 give 29, not 13.
        if (slot_on(21, sente, {98}) && ks == 99) return 19;
        if (ks == 89) return 36;
        if (S(78, kind_silver) && (S(77, kind_silver) || S(68, kind_silver) || S(66, kind_silver)))
            return 29;
        if (((S(87, kind_silver) || S(78, kind_silver)) && KS() > 7) || S(88, kind_silver))
            return 13;
        // Placed before the pawn on 86 is asked about, which would otherwise give 9 to this king
        // and slot 29 pair.
        if (ks == 78 && slot_on(29, sente, {57})) return 16;
        if (S(78, kind_silver) || ks == 87 || S(86, kind_pawn)) return 9;
        if (slot_on(29, sente, {46, 57, 68})) return 16;
        if (S(98, kind_lance)) return 19;
        if (slot_on(29, sente, {79}) && ks == 88 && S(77, kind_bishop)) return 19;
        return undecided;
    }

    // Installs the side's plan of the class and measures the distance to it.
    int trial_distance(int senkei_code) const {
        // The index must be set first, as its result is what gets installed, and the distance is
        // measured against the installed plan. Nothing is put back afterwards: the side is left
        // with the trial plan, even though the method is const.
        install_castle_plan(side, set_castle_plan_index(side, senkei_code));
        return castle_plan_distance(side);
    }

    // The square is in sente's form: for gote, 88 asks about 22 and 97 about 13.
    int own_bishop_on(int sente_square) const {
        const view v{side};
        return v.own(sente_square, kind_bishop);
    }

    int branch_a();
    int branch_b();
    int tail();
    int tail_by_previous();
};

// Sente's king and rook look like a ranging rook. If gote ranges too the result is double_ranging;
// otherwise sente gets a ranging class and gote a static answer to it.
int classifier::branch_a() {
    // A rook on the fifth file ahead of its own pawn on 57, say on 56, is not taken as ranging
    // unless the class is already 7.
    if (prev != 7 && file_of_square(rs) == 5 && rank_of_square(rs) <= 6 && S(57, kind_pawn))
        return tail();
    int below = 0;
    // Finds the first piece behind sente's rook, towards rank 9. The rank test ends the walk at
    // the board's edge: after 79 comes 80, whose rank is 0. Then below stays 0, meaning nothing
    // was found.
    for (int s = rs + 1; rank_of_square(s) >= 1 && rank_of_square(s) <= 9; ++s)
        if (!empty(s)) {
            below = s;
            break;
        }
    if (below && S(below, kind_pawn)) {
        if (prev == senkei_bishop_home) return senkei_bishop_home;
        if (S(48, kind_silver)) return tail();
    }
    // The further gote's rook is towards the high files, the further its king must have gone as
    // well: rook on file 5 or lower needs king file 5, rook on file 6 needs king file 7, and king
    // file 8 is enough for any rook.
    if ((file_of_square(rg) <= 5 && KG() >= 5) || (file_of_square(rg) == 6 && KG() > 6) || KG() > 7)
        return double_ranging(side);
    if (side == sente) {
        if (prev == 7) return 7;
        if (prev != 24) return ranging(sente);
        // Class 24 is kept until the lance is on 19 and a silver is on 38 or 27; then it changes
        // to 7.
        return !S(19, kind_lance) || !(S(38, kind_silver) || S(27, kind_silver)) ? 24 : 7;
    }
    const int shape = gote_static_shape();
    // Class 10 moves on to 14 when its plan is less than 4 away and a silver is on 32. The
    // distance is asked first, so plan 10 is installed whether or not the silver is there.
    if (shape == 10 || (shape == undecided && prev == 10))
        return trial_distance(10) < 4 && G(32, kind_silver) ? 14 : 10;
    if (shape != undecided) return shape;
    if (one_of(prev, {14, 20, 24, 17})) return prev;
    if (prev == 7) {
        if (G(32, kind_silver) || kg == 23) return 10;
        if (slot_on(30, gote, {42, 53, 64})) return 17;
        if (slot_on(22, gote, {12}) && kg == 11) return 20;
        // A king beyond file 3 keeps class 7 without a trial. Otherwise 7 is also kept while its
        // plan is more than 5 away, and only a nearly reached one is classified afresh.
        if (KG() > 3 || trial_distance(7) > 5) return 7;
        return gote_versus_ranging();
    }
    if (G(12, kind_lance) && kg == 11) return 20;
    if (G(23, kind_silver) || G(32, kind_silver)) {
        if (KG() <= 2) return 14;
        if (G(32, kind_silver)) return 10;
    }
    if (kg == 23 || G(24, kind_pawn)) return 10;
    if (slot_on(30, gote, {42, 53, 64})) return 17;
    return gote_versus_ranging();
}

// Gote's king and rook look like a ranging rook, and sente's do not, because classify_senkei tries
// branch_a first. That is why no double ranging test is needed here.
int classifier::branch_b() {
    if (prev != 4 && file_of_square(rg) == 5 && rank_of_square(rg) >= 4 && G(53, kind_pawn))
        return tail();
    int above = 0;
    // The same walk for gote, whose own edge is rank 1: after 71 comes 70, with rank 0, and the
    // loop ends.
    for (int s = rg - 1; rank_of_square(s) >= 1 && rank_of_square(s) <= 9; --s)
        if (!empty(s)) {
            above = s;
            break;
        }
    if (above && G(above, kind_pawn)) {
        if (prev == senkei_bishop_home) return senkei_bishop_home;
        if (G(62, kind_silver)) return tail();
    }
    if (side == gote) {
        if (prev == 4) return 4;
        if (prev != 23) return ranging(gote);
        return !G(91, kind_lance) || !(G(72, kind_silver) || G(83, kind_silver)) ? 23 : 4;
    }
    // Sente's right side and king have not moved and the book choice asks for 7. It stands before
    // the shape tests because any shape found there would return first.
    if (S(27, kind_pawn) && S(39, kind_silver) && S(49, kind_gold) && ks == 59 &&
        one_of(choice(sente), {2, 8, 9}))
        return 7;
    const int shape = sente_static_shape();
    if (shape == 9 || (shape == undecided && prev == 9))
        return trial_distance(9) < 4 && S(78, kind_silver) ? 13 : 9;
    if (shape != undecided) return shape;
    if (one_of(prev, {13, 19, 23, 16})) return prev;
    if (prev == 4) {
        if (S(78, kind_silver) || ks == 87) return 9;
        if (slot_on(29, sente, {46, 57, 68})) return 16;
        if (slot_on(21, sente, {98}) && ks == 99) return 19;
        if (KS() < 7 || trial_distance(4) > 5) return 4;
        return sente_versus_ranging();
    }
    if (S(98, kind_lance) && ks == 99) return 19;
    if (S(87, kind_silver) || S(78, kind_silver)) {
        if (KS() > 7) return 13;
        if (S(78, kind_silver)) return 9;
    }
    if (ks == 87 || S(86, kind_pawn)) return 9;
    if (slot_on(29, sente, {46, 57, 68})) return 16;
    return sente_versus_ranging();
}

// Neither side is taken as ranging. The pawns on the two rook files are looked at first, then each
// side's unmoved set-up with the book choices, and what is left goes to tail_by_previous.
int classifier::tail() {
    bool sente_pawn = false, gote_pawn = false;
    for (int s = 22; s <= 27; ++s) sente_pawn = sente_pawn || S(s, kind_pawn);
    for (int s = 83; s <= 88; ++s) gote_pawn = gote_pawn || G(s, kind_pawn);
    // Open only when both are gone: sente's pawn from the second file and gote's from the eighth.
    if (!sente_pawn && !gote_pawn) return senkei_static_open;

    if (S(27, kind_pawn) && S(39, kind_silver) && S(49, kind_gold) && !S(77, kind_silver) &&
        !S(78, kind_gold)) {
        if (KS() >= 6) return tail_by_previous();
        // Both rook pawns are at home, so the side's book choice alone decides: sente gets 7 or
        // 18, gote 4, 23 or 12.
        if (G(83, kind_pawn)) {
            if (side == sente) return one_of(choice(sente), {2, 8, 9}) ? 7 : 18;
            const int c = choice(gote);
            return one_of(c, {2, 8, 9}) ? 4 : c == 12 ? 23 : 12;
        }
        if (side == sente) {
            const int c = choice(sente);
            if (c == 2 || c > 7) return 7;
        }
        if (!(ks == 59 && S(67, kind_silver))) return 12;
        const int c = choice(gote);
        return c == 7 || c == 12 ? 20 : 7;
    }
    if (KG() >= 5 && G(83, kind_pawn) && G(71, kind_silver) && G(61, kind_gold)) {
        if (side == gote) {
            if (G(33, kind_silver)) return senkei_bishop_home;
            const int c = choice(gote);
            if (c == 12) {
                if (holds(gote, kind_rook)) return 4;
                return holds(gote, kind_bishop) ? 4 : 23;
            }
            if (c == 2 || c >= 8) return 4;
        }
        // Reached for sente only when this silver is there, since gote has already returned
        // senkei_bishop_home for it.
        if (G(33, kind_silver)) return yagura(side);
        if (!(kg == 51 && G(43, kind_silver))) return 11;
        const int c = choice(sente);
        return c == 7 || c == 12 ? 19 : 4;
    }
    return tail_by_previous();
}

int classifier::tail_by_previous() {
    if (prev == senkei_yagura || prev == senkei_yagura_bishop_in_hand) return yagura(side);
    // The class holds while the bishop is at home. Once it has left, a plan less than 4 away
    // counts as done and becomes a yagura class; otherwise the tests below decide.
    if (prev == senkei_bishop_home) {
        if (own_bishop_on(88)) return senkei_bishop_home;
        if (trial_distance(senkei_bishop_home) < 4) return yagura(side);
    }
    const int b35 = cur_piece_list[35], b36 = cur_piece_list[36];
    if (is_board_square(b35) && is_board_square(b36)) {
        // Sorts the two bishops by owner. The next test checks both owners again, because one side
        // may have both on the board.
        const int sb = is_side_piece(cur_board[b35], sente) ? b35 : b36;
        const int gb = sb == b35 ? b36 : b35;
        if (is_side_piece(cur_board[sb], sente) && is_side_piece(cur_board[gb], gote) &&
            attack_map.free.first(gb, side_index(sente)) == sb)
            return senkei_static_open;
    }
    if (side == sente) {
        if (S(77, kind_pawn) && !G(83, kind_pawn)) return senkei_static_open;
        if (S(88, kind_bishop)) return ks == 68 || ks == 78 ? 49 : senkei_bishop_home;
        if (is_board_square(b35) && file_of_square(b35) < 8) return yagura(side);
    } else {
        if (G(33, kind_pawn) && !S(27, kind_pawn)) return senkei_static_open;
        if (G(22, kind_bishop)) return kg == 42 || kg == 32 ? 49 : senkei_bishop_home;
        if (is_board_square(b35) && file_of_square(b35) > 2) return yagura(side);
    }
    // Both plans are tried under their own class. current_senkei is left at senkei_bishop_home
    // whichever class is returned, so the caller has to store the result itself.
    current_senkei = senkei_yagura;
    const int b = trial_distance(senkei_yagura);
    current_senkei = senkei_bishop_home;
    const int c = trial_distance(senkei_bishop_home);
    // The home class needs to be nearer but still more than 3 away: distances 6 and 5 give it,
    // while 6 and 3 give yagura.
    if (c < b && c > 3) return senkei_bishop_home;
    return yagura(side);
}

}  // namespace

// Any nonzero argument means sente. The board, piece list and hand tallies of the current ply must
// be ready, and on some paths the free attack map too.
int classify_senkei(int side_arg) {
    refresh_cur_pointers();
    const int side = side_arg ? sente : gote;
    if (game_stage > 2) return senkei_none;
    if (teai >= teai_bishop) {
        if (side == sente) return teai <= teai_six_pieces ? senkei_static_open : senkei_none;
        return teai >= teai_rook && teai <= teai_two_pieces ? senkei_static_open : senkei_none;
    }
    classifier k{side, current_senkei};
    k.ks = cur_piece_list[sente_king_slot];
    k.kg = cur_piece_list[gote_king_slot];
    // Every branch reads both kings' files: without one the class stays as it was.
    if (!is_board_square(k.ks) || !is_board_square(k.kg)) return k.prev;

    if (side == gote && classifier::holds(gote, kind_bishop) &&
        !classifier::holds(sente, kind_bishop)) {
        // Gote holds one bishop and sente none, so this picks the slot of the other one.
        const int b = is_hand_slot(cur_piece_list[35]) ? cur_piece_list[36] : cur_piece_list[35];
        if ((classifier::G(67, kind_bishop) && b == 67) ||
            (classifier::G(78, kind_bishop) && b == 78)) {
            for (int slot : {37, 38})
                if (cur_piece_list[slot] == 28 && classifier::S(28, kind_rook)) return 34;
        }
    }

    int rooks_on_board = 0;
    for (int slot : {37, 38}) {
        const int s = cur_piece_list[slot];
        // A rook slot counts only while its piece is still of kind_rook. Anything else, such as a
        // rook in hand, leaves the count below two.
        if (!is_board_square(s) || kind_of(cur_board[s]) != kind_rook) continue;
        ++rooks_on_board;
        (is_side_piece(cur_board[s], sente) ? k.rs : k.rg) = s;
    }

    if (k.prev == senkei_yagura) {
        // Asked before the rook count, so an enemy rook off the board has square 0, is on none of
        // the listed squares and makes this true. It is false only when the opponent looks like
        // ranging, and the branches below then take over.
        const bool open = side == sente ? !one_of(k.rg, {22, 32, 42, 52}) || k.KG() < 5
                                        : !one_of(k.rs, {58, 68, 78, 88}) || k.KS() >= 6;
        if (open) {
            if (classifier::holds(side, kind_bishop)) return senkei_yagura_bishop_in_hand;
            if (k.own_bishop_on(88) || k.own_bishop_on(97)) return senkei_bishop_home;
            return k.yagura(side);
        }
    }

    // With a rook missing the class is kept as it was. With both on the board but owned by one
    // side, the other's square is still 0 and there is no class.
    if (rooks_on_board < 2) return k.prev;
    if (!k.rs || !k.rg) return senkei_none;

    // Pawns have been exchanged and the side's rook has gone forward past its pawn rank; the king
    // and gold then choose 26 or 27.
    if ((hand_count(0, kind_pawn) || hand_count(1, kind_pawn)) &&
        (side == sente ? rank_of_square(k.rs) < 7 : rank_of_square(k.rg) > 3)) {
        using C = classifier;
        if (side == sente) {
            if (k.ks == 58 || (k.ks == 59 && C::S(38, kind_gold))) return 26;
            if (k.ks == 69 && C::S(59, kind_gold)) return 27;
        } else {
            if (k.kg == 52 || (k.kg == 51 && C::G(72, kind_gold))) return 26;
            if (k.kg == 41 && C::G(51, kind_gold)) return 27;
        }
    }

    const int fs = file_of_square(k.rs), fg = file_of_square(k.rg);
    // Rook on 68 with king on 38 goes to branch_a. In the starting position, kings on 59 and 51
    // with rooks on 28 and 82, both tests fail and tail decides.
    if ((fs >= 5 && k.KS() < 6) || k.KS() < 4) return k.branch_a();
    if ((fg <= 5 && k.KG() >= 5) || k.KG() > 6) return k.branch_b();
    if (classifier::holds(side, kind_bishop)) return k.bishop_in_hand(side);
    return k.tail();
}

}  // namespace quendo
