/*
 * Picks a castle plan for one side, installs it and measures how far the side is from completing
 * it. choose_castle_plan takes a fixed plan for some handicaps, otherwise looks up the opening
 * class and may swap the result after a look at the board. install_castle_plan then turns the
 * template record into the side's active copy, and the distance and lookup functions read that
 * copy, so installation has to come first. The plan rules read the board through board_view, whose
 * constructor refreshes the current-position pointers. The active copies, the plan indexes and
 * plan_one_settled persist between calls until reset or overwritten.
 */
#include "plans/castle_plans.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "settings/settings.h"

namespace quendo {

#include "plans/castle_plan_data.inc"

std::uint8_t castle_template[castle_plan_count][castle_plan_bytes];
active_castle_plan_t active_castle_plan[2];
int castle_plan_index[2] = {-1, -1};
int castle_plan_senkei = 0;
bool plan_one_settled = false;

namespace {

// The template starts as the compiled-in records, before any game is set up.
const bool template_ready = [] {
    // Both arrays are declared with the same dimensions, so the size of the destination also
    // covers the whole source. The template holds zeros until this initialiser has run.
    std::memcpy(castle_template, castle_plan, sizeof castle_template);
    return true;
}();

// Accepts a colour or a side index: whatever is non-zero becomes sente, so index 1 and the sente
// colour give the same answer.
int colour(int side) {
    return side ? sente : gote;
}

// Squares are absolute here: a rule names the sente square and its gote form when the side
// matters.
struct board_view {
    int side;
    // The refresh must come before cur_board or cur_piece_list is read, so functions here build a
    // board_view first.
    explicit board_view(int s) : side(colour(s)) { refresh_cur_pointers(); }
    int pick(int sente_square, int gote_square) const {
        return side == sente ? sente_square : gote_square;
    }
    // Squares off the board, such as 0, answer wall_code instead of indexing cur_board.
    static int code(int s) { return is_board_square(s) ? cur_board[s] : wall_code; }
    // The kind is compared with its promotion, so a promoted piece does not match its unpromoted
    // kind.
    bool own(int s, int kind) const {
        const int c = code(s);
        return is_side_piece(c, side) && kind_of(c) == kind;
    }
    bool enemy(int s, int kind) const {
        const int c = code(s);
        return is_enemy_piece(c, side) && kind_of(c) == kind;
    }
    static bool sente_piece(int s, int kind) {
        const int c = code(s);
        return is_side_piece(c, sente) && kind_of(c) == kind;
    }
    static bool gote_piece(int s, int kind) {
        const int c = code(s);
        return is_side_piece(c, gote) && kind_of(c) == kind;
    }
    // Any own silver on the square (the plan rules name "the side's silver").
    bool own_silver(int s) const { return own(s, kind_silver); }
    // The result may be off the board when the king is missing; test it before taking a file from
    // it.
    int own_king() const { return cur_piece_list[king_slot(side)]; }
};

int file_of_square(int s) {
    return s / 10;
}

bool one_of(int value, std::initializer_list<int> list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The side's plan from the class-to-plan table (-1 none, also for a class out of range).
int plan_for_class(int side, int senkei_code) {
    if (senkei_code < 0 || senkei_code >= senkei_code_count) return -1;
    return senkei_castle_table[senkei_code][colour(side) == sente ? 0 : 3];
}

// Sente's target t adjusted to the position, for the side (gote: tests and result mirrored
// by the caller's view; t is still sente's form here).
int adjusted_target(const board_view& v, int plan, int entry, int t) {
    const int enemy_index = side_index(v.side) ^ 1;
    // Mirrors a test square for gote: 22 becomes 110 - 22 = 88. Only the tests are mirrored; the
    // returned target stays in sente's form.
    auto sq = [&](int s) { return v.pick(s, 110 - s); };
    if (plan == 4 && t == 58 && hand_count(enemy_index, kind_bishop) == 0) return 67;
    // The target is drawn in from 98 to 88 only while no unpromoted enemy bishop stands on 22, 33
    // or 44, squares of the diagonal that runs through 88. Only the first entry of the record is
    // affected.
    if (plan == 8 && entry == 0 && t == 98 && !v.enemy(sq(22), kind_bishop) &&
        !v.enemy(sq(33), kind_bishop) && !v.enemy(sq(44), kind_bishop))
        return 88;
    if (plan == 8 && t == 67 && v.enemy(sq(65), kind_pawn) && v.own(sq(67), kind_pawn)) return 68;
    if (plan == 14 && t == 67) {
        const int enemy_king = cur_piece_list[opponent_king_slot(v.side)];
        if (enemy_king == sq(11)) return 56;
    }
    return t;
}

}  // namespace

int install_castle_plan(int side, int plan) {
    // A rejected plan number leaves the side's index and active copy as they were.
    if (plan < 0 || plan >= castle_plan_count) return 0;
    const board_view v(side);
    const int index = side_index(v.side);
    castle_plan_index[index] = plan;
    active_castle_plan_t& active = active_castle_plan[index];
    const std::uint8_t* record = castle_template[plan];
    active.plan = plan;
    active.count = std::min<int>(record[0], castle_plan_entry_limit);
    for (int j = 0; j < castle_plan_entry_limit; ++j) {
        const bool used = j < active.count;
        const int slot = record[castle_plan_slot_offset + j];
        // The adjustment works on sente's form and has to precede the mirroring below. For gote, a
        // plan 8 target of 98 that is adjusted to 88 is stored as 110 - 88 = 22.
        const int t = adjusted_target(v, plan, j, record[castle_plan_target_offset + j]);
        // Gote's piece sits one slot after sente's, so the king entry 39 becomes 40. Entries past
        // the count are zeroed, which clears leftovers of a longer plan installed before.
        active.slot[j] = static_cast<std::uint8_t>(used ? slot + (v.side == gote ? 1 : 0) : 0);
        active.target[j] = static_cast<std::uint8_t>(used ? v.pick(t, 110 - t) : 0);
        active.flag[j] = used ? record[castle_plan_flag_offset + j] : 0;
    }
    return active.count;
}

// Changes the index alone. The active copy, which the distance and target lookups read, keeps the
// plan installed earlier.
int set_castle_plan_index(int side, int senkei_code) {
    return castle_plan_index[side_index(colour(side))] = plan_for_class(side, senkei_code);
}

void reset_castle_plans() {
    castle_plan_index[0] = castle_plan_index[1] = -1;
    active_castle_plan[0] = active_castle_plan[1] = active_castle_plan_t{};
    current_senkei = senkei_none;
    castle_plan_senkei = 0;
    plan_one_settled = false;
}

void reset_castle_template() {
    std::memcpy(castle_template, castle_plan, sizeof castle_template);
}

int choose_castle_plan(int side) {
    const board_view v(side);
    const bool is_gote = v.side == gote;
    int fixed = -1;
    // Handicaps listed here bypass the class table, and also leave castle_plan_senkei and
    // plan_one_settled untouched. Other values of teai go on to the table.
    switch (teai) {
        case 2:
            fixed = 15;
            break;
        case 3:
            fixed = is_gote ? 30 : 16;
            break;
        case 4:
            fixed = is_gote ? 30 : 17;
            break;
        case 5:
            fixed = is_gote ? 29 : 18;
            break;
        case 6:
            fixed = 19;
            break;
        case 7:
            fixed = 12;
            break;
        default:
            break;
    }
    if (fixed >= 0) {
        install_castle_plan(v.side, fixed);
        return fixed;
    }
    castle_plan_senkei = current_senkei;
    int c = plan_for_class(v.side, current_senkei);
    // Stored before the refinements so that a class without a plan leaves -1 here; otherwise the
    // installation at the end overwrites it with the final choice.
    castle_plan_index[side_index(v.side)] = c;
    if (c == 1) {
        if (!plan_one_settled) {
            // A silver already on 27 (83 for gote) settles plan 1 at once, without measuring the
            // distance.
            if (!v.own_silver(v.pick(27, 83))) {
                // Plan 1 must be installed before the test below, because castle_plan_distance
                // measures the active copy and would otherwise score whatever plan was there
                // before.
                install_castle_plan(v.side, 1);
                if (castle_plan_distance(v.side) >= 8 || !v.own_silver(v.pick(38, 72)) ||
                    v.own_king() != v.pick(28, 82)) {
                    install_castle_plan(v.side, 1);
                    return 1;
                }
            }
            // From here on a class that maps to plan 1 gives plan 10 for either side, even if the
            // silver or king later leaves its square, until reset_castle_plans.
            plan_one_settled = true;
        }
        c = 10;
    } else if (c == 4) {
        // The silver test comes first, so plan 25 wins when the conditions for plan 28 hold as
        // well.
        if (v.own_silver(v.pick(27, 83)) || v.own_silver(v.pick(26, 84)))
            c = 25;
        else if ((v.own(v.pick(56, 54), kind_pawn) && v.own(v.pick(47, 63), kind_pawn)) ||
                 v.own_silver(v.pick(57, 53)))
            c = 28;
    } else if (c == 0) {
        if (v.own_silver(v.pick(37, 73)) || v.own_silver(v.pick(26, 84))) c = 26;
    }
    if (c < 0) return -1;
    install_castle_plan(v.side, c);
    return c;
}

namespace {

// What every entry of one distance reads besides its own piece: whether the plan is a Yagura
// plan and the files of both kings (0 for a king not on the board), worked out once a call.
struct entry_context {
    bool yagura;
    int sente_king_file, gote_king_file;

    explicit entry_context(int plan) : yagura(is_yagura_plan(plan) != 0) {
        const int sente_king = cur_piece_list[sente_king_slot],
                  gote_king = cur_piece_list[gote_king_slot];
        sente_king_file = is_board_square(sente_king) ? file_of_square(sente_king) : 0;
        gote_king_file = is_board_square(gote_king) ? file_of_square(gote_king) : 0;
    }
};

// The term of an entry whose piece stands on the board as the side's: steps 2 to 5 of the
// distance (king, other pieces, the Yagura bishop case, the plan corrections).
int entry_term(const board_view& v, const entry_context& context, int plan, int slot, int s,
               int T) {
    // L is the table distance from the piece's square to its target. The king branch returns
    // early; for other pieces later assignments override earlier ones, so the order of the tests
    // below matters.
    const int L = distance_table[s][T];
    // The promotion is dropped, so a promoted bishop is still charged by the bishop rules.
    const int kind = unpromoted_kind(cur_board[s]);
    const bool yagura = context.yagura;
    const int sente_king_file = context.sente_king_file;
    const int gote_king_file = context.gote_king_file;
    int t;
    // Slots 39 and 40 are the kings. Plan 6 is tested before the Yagura family because it belongs
    // to that family too and would otherwise get the general rule. With L = 2 the king costs 10
    // under plan 10 but 6 under the default.
    if (slot == 39 || slot == 40) {
        if (plan == 10 || plan == 11)
            t = 5 * L;
        else if (one_of(plan, {13, 14, 21}))
            t = 6 * L;
        else if (plan == 6)  // a Yagura plan with its own king rule
            t = s == v.pick(68, 42) ? 6 : 3 * L;
        else if (yagura)
            t = s == v.pick(77, 33) ? 7 : 5 * L;
        else if (plan == 4)
            t = s == v.pick(77, 33) ? 6 : 4 * L;
        else if (plan == 3)
            t = s == v.pick(77, 33) ? 5 : 3 * L;
        else
            t = 3 * L;
        return t;
    }
    t = 2 * L;
    // Being first in this chain, the bishop case shuts out the plan squares below it, though the
    // later Yagura and plan corrections can still replace its term. The default caps a distant
    // bishop: L = 2 costs 4 and so does L = 6.
    if (kind == kind_bishop) {
        if (plan == 1 || plan == 14)
            t = L;
        else if (plan == 2 || plan == 24)
            t = (s == v.pick(86, 24) || s == v.pick(64, 46)) ? 0 : (L < 2 ? 2 * L : 1);
        else if (plan == 6)
            t = L > 2 ? 2 : 2 * L;
        else if (plan == 13)
            t = (T == 77 && s == 66) || (T == 33 && s == 44) ? 5 : 2 * L;
        else
            t = L > 2 ? 4 : 2 * L;
    } else if (plan == 1) {
        if ((T == 67 && s == 77) || (T == 43 && s == 33)) t = 4;
    } else if (plan == 10) {
        // Targets are absolute, so rules come in mirrored pairs, such as 27 from 37 for sente and
        // 83 from 73 for gote.
        if (kind == kind_knight) t = L;
        if (T == 12 && s == 13) t = 0;
        if (T == 27 && s == 37) t = 3;
        if (T == 36 && s == 37 && v.own(47, kind_gold)) t = 4;
        if (T == 36 && s == 36 && v.own(47, kind_pawn)) t = 2;
        if (T == 43 && (s == 32 || s == 42)) t = 3;
        if (T == 67 && (s == 78 || s == 68)) t = 3;
        if (T == 74 && s == 73 && v.own(63, kind_gold)) t = 4;
        if (T == 74 && s == 74 && v.own(63, kind_pawn)) t = 2;
        if (T == 83 && s == 73) t = 3;
        if (T == 98 && s == 97) t = 0;
    } else if (plan == 13) {
        if (T == 21 || T == 89) t = 4 * L;
        if (T == 22) t = s == 22 && gote_king_file > 2 ? 5 : s == 32 ? 10 : 3 * L;
        if (T == 88) t = (s == 88 && sente_king_file <= 7) || s == 78 ? 5 : 3 * L;
    } else if (plan == 14) {
        if (T == 12 || T == 98) t = L;
        // A piece already on 28 still costs 5 while sente's king is on file 3 or higher; the
        // charge ends once the king reaches file 2 or 1.
        if (T == 28) t = s == 28 && sente_king_file > 2 ? 5 : s == 38 ? 10 : 3 * L;
        if (T == 29 || T == 81) t = 4 * L;
        if ((T == 43 && s == 33) || (T == 67 && s == 77)) t = 4;
        if (T == 82) t = s == 82 && gote_king_file <= 7 ? 5 : s == 72 ? 10 : 3 * L;
    } else if (plan == 21) {
        if (T == 29 || T == 81) t = 4 * L;
        if (T == 38) t = s == 38 && sente_king_file >= 3 ? 5 : 3 * L;
        if (T == 72) t = s == 72 && gote_king_file <= 7 ? 5 : 3 * L;
    } else if (plan == 42) {
        if (T == 29 || T == 81) t = 4 * L;
        if (T == 33 && s == 33 && kind_of(board_view::code(34)) != kind_rook) t = 4;
        if ((T == 43 && s == 33) || (T == 67 && s == 77)) t = 5;
        if (T == 77 && s == 77 && !board_view::sente_piece(76, kind_rook)) t = 4;
    } else if (teai == teai_six_pieces && kind == kind_rook) {
        // Only the files count: a rook on 28 with target 48 costs 2, whatever the ranks. Plans
        // with a branch of their own above do not get here.
        t = std::abs(file_of_square(s) - file_of_square(T));
    }

    // The side's own bishop still occupies the target square, so the entry costs a flat 3.
    if (yagura && ((T == 77 && s == 68 && v.own(77, kind_bishop)) ||
                   (T == 33 && s == 42 && board_view::gote_piece(33, kind_bishop))))
        t = 3;

    if (plan == 2 || plan == 24) {
        if ((T == 23 || T == 87) && s != T) t += 1;
        if ((T == 32 && s == 33) || (T == 33 && s == 32)) t = 3;
        if (T == 33 && s == 22) t = 4;
        if (T == 36 && s == 36 && board_view::sente_piece(37, kind_pawn)) t = 2;
        if (T == 74 && s == 74 && board_view::gote_piece(73, kind_pawn)) t = 2;
        if ((T == 77 && s == 78) || (T == 78 && s == 77)) t = 3;
        if (T == 77 && s == 88) t = 4;
    } else if (plan == 3 || plan == 4) {
        if (T == 21 && s == 33) t = 10;
        if (T == 32 && (s == 33 || s == 41)) t = 4;
        if (T == 33 && s == 32) t = 3;
        if (T == 53 && s == 54) t = 4;
        // Standing on the target earns -1 here, so this entry lowers the sum instead of merely
        // adding nothing.
        if (T == 54) t = s == 73 ? 6 : s == 54 ? -1 : t;
        if (T == 56) t = s == 37 ? 6 : s == 56 ? -1 : t;
        if (T == 57 && s == 56) t = 4;
        if (T == 77 && s == 78) t = 3;
        if (T == 78 && (s == 77 || s == 69)) t = 4;
        if (T == 89 && s == 77) t = 10;
    } else if (plan == 6) {
        if ((T == 32 && s == 33) || (T == 33 && s == 32) || (T == 77 && s == 78) ||
            (T == 78 && s == 77))
            t = 3;
        if ((T == 48 && s == 57) || (T == 52 && s == 43) || (T == 58 && s == 67) ||
            (T == 62 && s == 53))
            t = 0;
    } else if (plan == 22) {
        if ((T == 68 && s == 79) || (T == 48 && s == 39) || (T == 42 && s == 31) ||
            (T == 62 && s == 71))
            t = 7;
    } else if (plan == 25) {
        // The silver costs 6 wherever it stands, even on its target, as long as the own pawn
        // remains on the square behind it.
        if (kind == kind_silver && ((v.side == sente && T == 36 && v.own(37, kind_pawn)) ||
                                    (v.side == gote && T == 74 && v.own(73, kind_pawn))))
            t = 6;
    }
    return t;
}

}  // namespace

int castle_plan_distance(int side) {
    const board_view v(side);
    const active_castle_plan_t& p = active_castle_plan[side_index(v.side)];
    if (p.plan < 0) return 0;
    const int plan = p.plan;
    const entry_context context(plan);
    int n = 0;
    for (int j = 0; j < p.count; ++j) {
        const int slot = p.slot[j], T = p.target[j];
        // Skipped before the missing-piece test, so these targets add neither a distance nor a
        // penalty from game stage 2 on.
        if ((plan == 1 || plan == 10 || plan == 14) && game_stage >= 2 && (T == 89 || T == 21))
            continue;
        const int s = slot < piece_slots ? cur_piece_list[slot] : 0;
        // The slot's piece is off the board or no longer the side's. It costs 6 for target 87 (23
        // for gote) in the plans named below, otherwise -2 when the entry is flagged and 4 when it
        // is not.
        if (!is_board_square(s) || !is_side_piece(cur_board[s], v.side)) {
            const bool six_for_87 =
                ((plan == 1 || plan == 14) && game_stage <= 1) || plan == 2 || plan == 6;
            n += six_for_87 && T == v.pick(87, 23) ? 6 : p.flag[j] ? -2 : 4;
            continue;
        }
        n += entry_term(v, context, plan, slot, s, T);
    }
    // The cap precedes the corrections below, so they can still lift n past 100.
    n = std::min(n, 100);
    if (plan == 1 || plan == 14) {
        const int rook = cur_piece_list[v.side == sente ? 37 : 38];
        const int king = v.own_king();
        if (is_board_square(rook) && is_side_piece(cur_board[rook], v.side)) {
            const int f = file_of_square(rook);
            const int kf = is_board_square(king) ? file_of_square(king) : 0;
            // For sente a rook on files 1 to 4 costs 5, and one on a lower file than the king 10
            // more: rook on file 2 with the king on file 3 adds 15. Gote's comparisons are
            // mirrored.
            if (v.side == sente ? f < 5 : f > 5) n += 5;
            if (kf && (v.side == sente ? f < kf : f > kf)) n += 10;
            const int choice = book_choice[v.side == sente ? 0 : 1];
            if ((choice == 8 && f == v.pick(6, 4)) || (choice == 9 && f == v.pick(7, 3))) n -= 2;
        }
    } else if (plan == 9) {
        if (!v.own(v.pick(37, 73), kind_pawn)) n += 2;
        if (!v.own(v.pick(27, 83), kind_pawn)) n += 2;
    }
    // With n = 14 the side to move gets 4 and the other side -4, so an unfinished castle pushes
    // the two sides' answers in opposite directions.
    return v.side == teban ? n - 10 : 10 - n;
}

// The first matching entry answers. The slot must be the side's own, so gote asks with its shifted
// slot number.
int castle_plan_target(int side, int piece_slot) {
    if (game_stage > 2) return 0;
    const active_castle_plan_t& p = active_castle_plan[side_index(colour(side))];
    if (p.plan < 0) return 0;
    for (int j = 0; j < p.count; ++j)
        if (p.slot[j] == piece_slot) return p.target[j];
    return 0;
}

int castle_plan_slot_target(int side, int piece_slot, int* flag) {
    // Cleared before the early returns, so a caller reads 0 rather than a stale flag when nothing
    // is found.
    if (flag) *flag = 0;
    if (game_stage > 2) return 0;
    const active_castle_plan_t& p = active_castle_plan[side_index(colour(side))];
    if (p.plan < 0) return 0;
    for (int j = 0; j < p.count; ++j)
        if (p.slot[j] == piece_slot) {
            if (flag) *flag = p.flag[j];
            return p.target[j];
        }
    return 0;
}

// Answers -1 for "no entry" because 0 is a valid flag.
int castle_plan_slot_flag(int side, int piece_slot) {
    if (game_stage > 2 || teai != teai_even) return -1;
    const active_castle_plan_t& p = active_castle_plan[side_index(colour(side))];
    if (p.plan < 0) return -1;
    for (int j = 0; j < p.count; ++j)
        if (p.slot[j] == piece_slot) return p.flag[j];
    return -1;
}

// Plan numbers are row positions in castle_plan, so reordering the records would require changing
// these lists and the plan tests in the distance rules together.
int is_yagura_plan(int plan_index) {
    return one_of(plan_index, {2, 6, 24, 31, 32, 33, 37, 43, 45}) ? 1 : 0;
}

int is_corner_19_plan(int plan_index) {
    return one_of(plan_index, {14, 21, 42}) ? 1 : 0;
}

}  // namespace quendo
