#include "tsume/check_gen.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "position/walk_meets.h"
#include "search/engine_flags.h"
#include "tsume/tsume_state.h"

namespace quendo {

check_list_t check_list;
oute_state_t oute_state;

namespace {

int value_of(int code) {
    return piece_values.value[code & 15];
}
int gain_of(int code) {
    return piece_values.promo_gain[code & 15];
}
int count_at(int sq, int index) {
    return attack_map.full.count(sq, index);
}
int first_at(int sq, int index) {
    return attack_map.full.first(sq, index);
}
int list_at(int sq, int index, int i) {
    return attack_map.full.attacker(sq, index, i);
}
int clamp_priority(int p) {
    return p < 1 ? 1 : p > 255 ? 255 : p;
}

// Files 6..9 are cut off when the position is its own mirror image around file 5.
bool mirror_cut(int sq) {
    return oute_state.mirror_prune && sq / 10 >= 6;
}

// The forward step of the attacker (towards the defender's side).
int forward() {
    return oute_state.attacker ? -1 : 1;
}

// ---- Drops ----------------------------------------------------------------------------

int drop_priority(int kind, int m) {
    const int a = oute_state.attacker_index, d = oute_state.defender_index;
    const int K = oute_state.king;
    const int vd = count_at(m, d), va = count_at(m, a);
    const int P = value_of(kind);
    const int t = vd ? first_at(m, d) : 0;
    const int kt = t ? (cur_board[t] & 15) : 0;
    bool case_a = va >= vd;
    if (!case_a && vd == va + 1 && t && count_at(t, a) > 0) {
        const int s = first_at(t, a);
        const int ks = cur_board[s] & 15;
        const bool gold_like = kt == kind_silver || kt == kind_gold || kt >= 9;
        if (kt == kind_lance && kind <= kind_knight && (ks == kind_rook || ks == kind_dragon) &&
            s / 10 == t / 10)
            case_a = true;
        const int st = step_between(t, s);
        const bool diag = std::abs(st) == 9 || std::abs(st) == 11;
        const bool orth = std::abs(st) == 1 || std::abs(st) == 10;
        if (gold_like &&
            (((ks == kind_bishop || ks == kind_horse) && diag) ||
             ((ks == kind_rook || ks == kind_dragon) && orth)) &&
            st == step_between(K, t))
            case_a = true;
        if (gold_like && ks == kind_lance) case_a = true;
    }
    int D;
    if (case_a) {
        D = (vd == 0 || P <= value_of(kt)) ? 50 : value_of(kt) - P + 50;
    } else if (va == 0) {
        D = 50 - P;
    } else {
        const int v1 = value_of(kt) - value_of(cur_board[first_at(m, a)]) - P + 50;
        D = v1 > 50 - P ? v1 : 50 - P;
        if (va >= 2 && vd >= 2) {
            const int a2 = value_of(cur_board[list_at(m, a, 1)]);
            const int d2 = value_of(cur_board[list_at(m, d, 1)]);
            if (a2 < d2) D += d2 - a2;
        }
        if (D > 50) D = 50;
    }
    if (kind == kind_lance || kind == kind_bishop || kind == kind_rook)
        D += 5 - distance_table[m][K];
    return D;
}

// 1 when the pass ended early at a drop onto the pawn-mate square, else 0.
int gen_drops(int mode) {
    const int a = oute_state.attacker_index;
    if (!hand_tally[a][0]) return 0;
    const int K = oute_state.king;
    int pawn_mate_square = 0;
    for (int kind = 1; kind <= 7; ++kind) {
        if (!hand_count(a, kind)) continue;
        if (kind == kind_knight &&
            (oute_state.attacker ? oute_state.king_rank > 7 : oute_state.king_rank < 3))
            continue;
        const int slot = hand_slot(a, kind);
        const int code = oute_state.attacker | kind;
        for (int i = 0; i < piece_step_count[code & 15]; ++i) {
            const int step = signed_step(code, i);
            for (int m = K - step; is_board_square(m) && !cur_board[m]; m -= step) {
                if (kind == kind_knight && std::abs(m % 10 - K % 10) != 2) break;
                if (mirror_cut(m)) break;
                if (kind == kind_pawn) {
                    if (has_pawn_in_file(m, oute_state.attacker)) break;
                    if (pawn_drop_mates(m)) {
                        ++tsume_path_dep;
                        pawn_mate_square = m;
                        break;
                    }
                }
                if (kind != kind_pawn && m == pawn_mate_square) {
                    --tsume_path_dep;
                    check_list_add(slot, m, 255);
                    if (mode != 4) return 1;
                }
                if (check_list_add(slot, m, drop_priority(kind, m))) return 0;
                if (!piece_slides[code & 15][i]) break;
            }
        }
    }
    return 0;
}

// ---- Board moves ----------------------------------------------------------------------

// The piece's one-square steps to squares that are empty or hold a defender piece and, unless
// it is an unpromoted knight, lie next to the king.
void king_near_targets(int from, sq_list& out) {
    out.clear();
    const int code = cur_board[from];
    const bool knight = (code & 15) == kind_knight;
    for (int i = 0; i < piece_step_count[code & 15]; ++i) {
        const int t = step_from(from, signed_step(code, i));
        if (!is_board_square(t)) continue;
        const int c = cur_board[t];
        if (c && owner_of(c) != oute_state.defender) continue;
        if (!knight && distance_table[t][oute_state.king] > 1) continue;
        out.push(t);
    }
}

bool checks_from(int code, int to) {
    return piece_code_attacks(code, to, oute_state.king);
}

inline bool on_king_line(int kind, int to) {
    const int st = step_between(to, oute_state.king);
    if (kind == kind_rook) return st == 1 || st == -1 || st == 10 || st == -10;
    return st == 9 || st == -9 || st == 11 || st == -11;
}

// Adds the variants of one board move; false when the list is full.
bool add_board_variants(int from, int to) {
    const int code = cur_board[from];
    const int kind = code & 15;
    const int K = oute_state.king;
    const bool slider_piece = kind == kind_bishop || kind == kind_rook || kind >= kind_horse;
    const int status = promotion_status_nodrop(from, target_of(to), code);
    int e = -1;
    auto base = [&](bool promoted_form) {
        if (e < 0) {
            e = check_move_value(from, to, value_of(code));
            if (slider_piece && (promoted_form || is_promoted(code)))
                e += 5 - distance_table[to][K];
        }
        return e;
    };
    auto promoted_priority = [&](int ev) {
        if (kind == kind_bishop || kind == kind_rook) return ev + gain_of(code);
        return ev < 50 ? ev + 1 : ev + gain_of(code);
    };
    const bool near = distance_table[to][K] == 1;
    if (kind == kind_pawn) {
        const int far = oute_state.attacker ? from % 10 : 10 - from % 10;
        const bool in_front = to == K - forward();
        if (far <= 2) {
            if (checks_from(promote_code(code), to))
                return !check_list_add(from, promote_to(to), promoted_priority(base(true)));
            return true;
        }
        if (far <= 4 && status) {
            if (checks_from(promote_code(code), to) &&
                check_list_add(from, promote_to(to), promoted_priority(base(true))))
                return false;
            if (in_front && checks_from(code, to) && check_list_add(from, to, base(false)))
                return false;
            return true;
        }
        if (in_front && checks_from(code, to)) return !check_list_add(from, to, base(false));
        return true;
    }
    if (kind == kind_lance) {
        const bool plain_ok = from / 10 == K / 10 && cur_board[to] != 0;
        if (status && checks_from(promote_code(code), to) &&
            check_list_add(from, promote_to(to), promoted_priority(base(true))))
            return false;
        if (status != 2 && plain_ok && checks_from(code, to) &&
            check_list_add(from, to, base(false)))
            return false;
        return true;
    }
    if (kind == kind_bishop || kind == kind_rook) {
        if (status) {
            if ((near || checks_from(promote_code(code), to)) &&
                check_list_add(from, promote_to(to), promoted_priority(base(true))))
                return false;
            if (on_king_line(kind, to) && checks_from(code, to) &&
                check_list_add(from, to, base(false)))
                return false;
            return true;
        }
        if (!on_king_line(kind, to)) return true;
        if (checks_from(code, to)) return !check_list_add(from, to, base(false));
        return true;
    }
    if (kind == kind_horse || kind == kind_dragon) {
        if (near || checks_from(code, to)) return !check_list_add(from, to, base(false));
        return true;
    }
    // Knights, silvers, golds and the promoted minor pieces.
    if (status && checks_from(promote_code(code), to) &&
        check_list_add(from, promote_to(to), promoted_priority(base(true))))
        return false;
    if (status != 2 && checks_from(code, to) && check_list_add(from, to, base(false))) return false;
    return true;
}

// For each king square and each index a piece list may hold (board squares, hand slots, 0),
// the distance filters of the board-move pass that a piece there passes: file and rank within
// 1 and 2 (near_1_2), both within 2 (near_2_2), the file within 1 or within 2 at any rank;
// and for the discovered-check pass, whether the square shares the king's file, a diagonal,
// or a rank or file with it; and whether a target there may give check along a line (the
// king's own square, or one sharing a rank, file or diagonal with it); nothing off the board.
// Each slot of every check generation is
// filtered, and most pieces stand far from the king, so the passes read the king's row
// before the board.
enum near_bits : std::uint8_t {
    near_1_2 = 1,
    near_2_2 = 2,
    file_1 = 4,
    file_2 = 8,
    same_file = 16,
    diagonal_line = 32,
    straight_line = 64,
    king_line = 128
};
struct near_box_table {
    std::uint8_t of[100][256] = {};
};
constexpr near_box_table near_box = [] {
    near_box_table t;
    for (int k = 0; k < 100; ++k)
        for (int s = 0; s < 100; ++s) {
            if (!is_board_square(s)) continue;
            const int df = k / 10 > s / 10 ? k / 10 - s / 10 : s / 10 - k / 10;
            const int dr = k % 10 > s % 10 ? k % 10 - s % 10 : s % 10 - k % 10;
            const bool apart = s != k;
            t.of[k][s] = static_cast<std::uint8_t>(
                (df <= 1 && dr <= 2 ? near_1_2 : 0) | (df <= 2 && dr <= 2 ? near_2_2 : 0) |
                (df <= 1 ? file_1 : 0) | (df <= 2 ? file_2 : 0) |
                (apart && df == 0 ? same_file : 0) | (apart && df == dr ? diagonal_line : 0) |
                (apart && (df == 0 || dr == 0) ? straight_line : 0) |
                (!apart || df == 0 || dr == 0 || df == dr ? king_line : 0));
        }
    return t;
}();

// By the king's square and a square, the sliders that could check the king from there: a rook
// or dragon from the king's rank or file, a bishop or horse from its diagonals, a lance from
// its file, and each of them (promoted or promoting, or by the dragon's and horse's steps)
// from a square next to the king; none from the king's own square. Rows are read for any
// index a walk meets, walls included.
enum : std::uint8_t { rook_lines = 1, bishop_lines = 2, lance_lines = 4 };
struct check_square_table {
    std::uint8_t of[100][128] = {};
};
constexpr check_square_table check_squares = [] {
    check_square_table t;
    for (int k = 0; k < 100; ++k)
        for (int s = 0; s < 100; ++s) {
            if (!is_board_square(s) || !is_board_square(k) || s == k) continue;
            const int df = k / 10 > s / 10 ? k / 10 - s / 10 : s / 10 - k / 10;
            const int dr = k % 10 > s % 10 ? k % 10 - s % 10 : s % 10 - k % 10;
            const bool next_to = df <= 1 && dr <= 1;
            t.of[k][s] = static_cast<std::uint8_t>(
                (next_to || df == 0 || dr == 0 ? rook_lines : 0) |
                (next_to || df == dr ? bishop_lines : 0) | (next_to || df == 0 ? lance_lines : 0));
        }
    return t;
}();
// The row of check_squares a kind reads; a kind that is none of the five reads all three.
struct check_line_kind_table {
    std::uint8_t of[16] = {};
};
constexpr check_line_kind_table check_line_kinds = [] {
    check_line_kind_table t;
    for (int kind = 0; kind < 16; ++kind)
        t.of[kind] = kind == kind_lance                          ? lance_lines
                     : kind == kind_bishop || kind == kind_horse ? bishop_lines
                     : kind == kind_rook || kind == kind_dragon
                         ? rook_lines
                         : rook_lines | bishop_lines | lance_lines;
    return t;
}();

// The near_box bits a piece of the pawn group (slots 1-18) and of the knight-to-gold group
// (23-34) must have to give check, by the attacker (0 gote, 1 sente) and the code on the
// piece's square: a pawn within a file and two ranks, a promoted one within two of each; a
// knight within two files, the others within two of each; nothing for a code the attacker's
// side test refuses. The side test is the owner bit as the passes read it, so an empty square
// counts as gote's. One read of this and one of the king's row decide a slot.
struct group_need_table {
    std::uint8_t pawns[2][256] = {};
    std::uint8_t minors[2][256] = {};
};
constexpr group_need_table group_needs = [] {
    group_need_table t;
    for (int attacker = 0; attacker < 2; ++attacker)
        for (int code = 0; code < 256; ++code) {
            if (owner_of(code) != (attacker ? sente : gote)) continue;
            t.pawns[attacker][code] = is_promoted(code) ? near_2_2 : near_1_2;
            t.minors[attacker][code] = (code & 15) == kind_knight ? file_2 : near_2_2;
        }
    return t;
}();

// The slots of [first, last] whose piece passes its group's filter, as bits by slot number,
// gathered without a branch per slot: most slots fail, and which ones do changes from call to
// call. A list byte that is not a board square (a hand slot, 0) has no bits in the king's box
// row, so whatever its board byte reads, it fails; the index is masked to stay on the board.
template <int first, int last>
std::uint64_t group_candidates(const std::uint8_t* list, const std::uint8_t* board,
                               const std::uint8_t* near, const std::uint8_t* need) {
    std::uint64_t found = 0;
#pragma GCC unroll 18
    for (int slot = first; slot <= last; ++slot) {
        const int a = list[slot];
        found |= static_cast<std::uint64_t>((near[a] & need[board[a & 0x7F]]) != 0) << slot;
    }
    return found;
}

void gen_board(int) {
    const int K = oute_state.king;
    const std::uint8_t* const near = near_box.of[K];
    const int attacker = oute_state.attacker;
    const std::uint8_t* const list = cur_piece_list;
    const std::uint8_t* const board = cur_board;
    sq_list targets;
    // The checks of the piece on `from` to the targets listed for it; false when the list is
    // full, which ends the pass except in the pawn group, where it simply stops adding.
    const auto add_targets = [&](int from, int kind, bool pawn_group) {
        // A lance, bishop or rook (moving with or without promotion), horse or dragon gives
        // check from `to` only along a line through the king or from a square next to it: a
        // target sharing no line with the king adds nothing, as most of a slider's do not.
        const bool line_checker = kind == kind_lance || kind == kind_bishop || kind == kind_rook ||
                                  kind == kind_horse || kind == kind_dragon;
        for (int i = 0; i < targets.count; ++i) {
            const int to = targets.square[i];
            if (line_checker && !(near[to] & king_line)) continue;
            if (mirror_cut(to) || (to / 10 == 5 && mirror_cut(from))) continue;
            if (!add_board_variants(from, to) && !pawn_group) return false;
        }
        return true;
    };
    // The slot groups in slot order: pawns, lances, knights to golds, bishops and rooks. The
    // pawns and the knights to golds are sifted into a set of slots first; the lances ask the
    // loosest of their filters, then the owner, then the exact one.
    const int attacker_row = attacker ? 1 : 0;
    for (std::uint64_t pawns =
             group_candidates<1, 18>(list, board, near, group_needs.pawns[attacker_row]);
         pawns != 0; pawns &= pawns - 1) {
        const int from = list[std::countr_zero(pawns)];
        king_near_targets(from, targets);
        add_targets(from, board[from] & 15, true);
    }
    for (int slot = 19; slot <= 22; ++slot) {
        const int from = list[slot];
        const int box = near[from];
        if (!(box & (near_2_2 | file_1))) continue;
        const int code = board[from];
        const bool promoted = is_promoted(code);
        if (owner_of(code) != attacker || !(box & (promoted ? near_2_2 : file_1))) continue;
        if (promoted)
            king_near_targets(from, targets);
        else if ((code & 15) == kind_lance)
            checking_targets(from, K, targets);
        else
            piece_targets(from, targets);
        if (!add_targets(from, code & 15, false)) return;
    }
    for (std::uint64_t minors =
             group_candidates<23, 34>(list, board, near, group_needs.minors[attacker_row]);
         minors != 0; minors &= minors - 1) {
        const int from = list[std::countr_zero(minors)];
        king_near_targets(from, targets);
        if (!add_targets(from, board[from] & 15, false)) return;
    }
    for (int slot = 35; slot <= 38; ++slot) {
        const int from = list[slot];
        if (!is_board_square(from) || owner_of(board[from]) != attacker) continue;
        const int kind = board[from] & 15;
        if (kind == kind_bishop || kind == kind_rook || kind == kind_horse || kind == kind_dragon)
            checking_targets(from, K, targets);
        else
            piece_targets(from, targets);
        if (!add_targets(from, kind, false)) return;
    }
}

// ---- Discovered checks --------------------------------------------------------------

void gen_discovered() {
    const int K = oute_state.king;
    const int d = oute_state.defender_index;
    sq_list targets;
    const std::uint8_t* const near = near_box.of[K];
    // The lances (slots 19-22), then the bishops and rooks (35-38); a piece off the lines they
    // look along is passed over before the board is read. Each slot comes with its line, read
    // rather than told apart by the slot's range on every pass.
    struct discoverer {
        std::uint8_t slot, line;
    };
    static constexpr discoverer discoverers[8] = {
        {19, same_file},     {20, same_file},     {21, same_file},     {22, same_file},
        {35, diagonal_line}, {36, diagonal_line}, {37, straight_line}, {38, straight_line}};
    for (const discoverer& dc : discoverers) {
        const int slot = dc.slot;
        const int sl = cur_piece_list[slot];
        if (!(near[sl] & dc.line)) continue;
        const int scode = cur_board[sl];
        if (owner_of(scode) != oute_state.attacker) continue;
        const int sk = scode & 15;
        const int st = step_between(sl, K);
        if (slot <= 22) {
            if (sk != kind_lance || st != forward()) continue;
        } else if (slot <= 36) {
            if (std::abs(st) != 9 && std::abs(st) != 11) continue;
        } else if (std::abs(st) != 1 && std::abs(st) != 10) {
            continue;
        }
        int blocker = sl + st;
        while (blocker != K && !cur_board[blocker]) blocker += st;
        if (blocker == K) continue;
        const int bcode = cur_board[blocker];
        if (owner_of(bcode) != oute_state.attacker) continue;
        const int bk = bcode & 15;
        if (sk == kind_lance && (bk == kind_lance || bk == kind_rook || bk == kind_dragon))
            continue;
        if ((sk == kind_bishop || sk == kind_horse) && (bk == kind_bishop || bk == kind_horse))
            continue;
        if ((sk == kind_rook || sk == kind_dragon) && (bk == kind_rook || bk == kind_dragon))
            continue;
        int s = blocker + st;
        while (s != K && !cur_board[s]) s += st;
        if (s != K) continue;
        piece_targets(blocker, targets);
        for (int i = 0; i < targets.count; ++i) {
            const int to = targets.square[i];
            const int mv = step_between(blocker, to);
            if (mv == st || mv == -st) continue;
            if (is_king(bcode) && count_at(to, d)) continue;
            if (mirror_cut(to) || (to / 10 == 5 && mirror_cut(blocker))) continue;
            int g = value_of(cur_board[to]) + 50;
            if (count_at(sl, d)) g -= value_of(scode);
            const int status = promotion_status_nodrop(blocker, to, bcode);
            if (status != 2) {
                int p = g;
                if (bk == kind_lance && oute_state.attacker && to % 10 == 2) --p;
                check_list_merge(blocker, to, p, sl);
            }
            if (status) check_list_merge(blocker, promote_to(to), g + gain_of(bcode), sl);
        }
    }
}

}  // namespace

int checking_targets(int from, int king, sq_list& out) {
    refresh_cur_pointers();
    out.clear();
    const std::uint8_t* const board = cur_board;
    const int code = is_board_square(from) ? board[from] : empty_code;
    if (!is_piece(code) || !is_board_square(king)) return 0;
    const int index = owner_of(code) ? 1 : 0;
    const square_walk& w = walk_starts.walk[index][code & 15][from];
    const std::uint8_t* const meets = walk_meets.of[index];
    const std::uint8_t* const lines = check_squares.of[king];
    const int kind_lines = check_line_kinds.of[code & 15];
    // Like the move walk, each square is stored at the next free place and counted only when
    // it is listed and may check, so a square costs one branch (does the walk end here).
    std::uint8_t* squares = out.square;
    int n = 0;
    for (int k = 0; k < w.count; ++k) {
        int t = w.first[k];
        const int step = w.slide[k];
        const int passes = step != 0 ? walk_goes_on : 0;
        for (;; t += step) {
            const int m = meets[board[t]];
            if (n < sq_list_capacity) [[likely]]
                squares[n] = static_cast<std::uint8_t>(t);
            n += m & static_cast<int>((lines[t] & kind_lines) != 0);
            if ((m & passes) == 0) break;
        }
    }
    if (n > sq_list_capacity) [[unlikely]]
        n = sq_list_capacity;
    out.count = static_cast<std::uint8_t>(n);
    return n;
}

int check_list_add(int from, int to, int priority) {
    if (check_list.count >= check_list_capacity) return 1;
    check_list.entries[check_list.count++] = {
        static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
        static_cast<std::uint8_t>(clamp_priority(priority)), 0};
    return 0;
}

int check_list_merge(int from, int to, int priority, int slider) {
    for (int i = 0; i < check_list.count; ++i) {
        check_entry& e = check_list.entries[i];
        if (e.from == from && e.to == to) {
            e.priority = static_cast<std::uint8_t>(clamp_priority(e.priority + priority));
            e.tag = static_cast<std::uint8_t>(slider | 0x80);
            return 0;
        }
    }
    if (check_list.count >= check_list_capacity) return 1;
    check_list.entries[check_list.count++] = {
        static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
        static_cast<std::uint8_t>(clamp_priority(priority)), static_cast<std::uint8_t>(slider)};
    return 0;
}

int check_move_value(int from, int to, int a) {
    to &= 0x7f;
    const int ai = oute_state.attacker_index, di = oute_state.defender_index;
    const int cap = cur_board[to];
    int c = cap ? value_of(cap) : 0;
    if (normal_play == 1 && cap && ((cap & 15) == kind_silver || (cap & 15) == kind_gold)) c += 5;
    const int na = count_at(to, ai), nd = count_at(to, di);
    const int h = nd ? value_of(cur_board[first_at(to, di)]) : 0;
    if (na > nd) return (nd != 0 && h < a) ? h - a + c + 50 : c + 50;
    if (na >= 2) {
        int other = 0;
        for (int i = 0; i < na; ++i)
            if (list_at(to, ai, i) != from) {
                other = list_at(to, ai, i);
                break;
            }
        if (!other || value_of(cur_board[other]) + a > h) return c - a + 50;
        return c + 50;
    }
    if (normal_play == 1 && nd == 1 && is_king(cur_board[first_at(to, di)])) {
        const int g = first_at(to, di);
        const int beyond = 2 * g - to;
        if (is_board_square(beyond)) {
            const int pc = cur_board[beyond];
            if (pc && owner_of(pc) == oute_state.defender && count_at(beyond, di) == 1 &&
                count_at(beyond, ai) > 0) {
                const int v1 = c + 50, v2 = value_of(pc) - a + c + 50;
                return v1 < v2 ? v1 : v2;
            }
        }
    }
    return c - a + 50;
}

bool pawn_drop_mates(int m) {
    const int K = oute_state.king;
    const int a = oute_state.attacker_index, d = oute_state.defender_index;
    for (int step : {-10, -11, -1, 9, 10, 11, 1, -9}) {
        const int n = K + step;
        if (!is_board_square(n)) continue;
        const int c = cur_board[n];
        if (c && owner_of(c) == oute_state.defender) continue;
        if (count_at(n, a)) continue;
        return false;
    }
    const int nd = count_at(m, d);
    for (int i = 0; i + 1 < nd; ++i) {
        const int s = list_at(m, d, i);
        const pin_entry* pin = pin_list[d].find(s);
        if (!pin) return false;
        if (std::abs(step_between(s, m)) == pin->step) return false;
    }
    cur_board[m] = static_cast<std::uint8_t>(oute_state.attacker | kind_pawn);
    cur_board[K] = 0;
    bool mate = true;
    for (int step : {-10, -11, -1, 9, 10, 11, 1, -9}) {
        const int n = K + step;
        if (!is_board_square(n) || n == m) continue;
        const int c = cur_board[n];
        if (c && owner_of(c) == oute_state.defender) continue;
        if (!is_attacked(n, oute_state.attacker)) {
            mate = false;
            break;
        }
    }
    cur_board[K] = static_cast<std::uint8_t>(oute_state.defender | kind_king);
    cur_board[m] = 0;
    return mate;
}

bool is_mirror_position(int king) {
    if (king / 10 != 5) return false;
    // Each file's ten bytes (rank 0 is the wall) against its mirror file's, a block at a time.
    for (int f = 1; f <= 4; ++f)
        if (std::memcmp(cur_board + f * 10, cur_board + (10 - f) * 10, 10) != 0) return false;
    return true;
}

int oute_gen_raw(int king, int attacker, int mode) {
    refresh_cur_pointers();
    // No king on the board, nothing to check: the rules below index tables by its square.
    if (!is_board_square(king)) {
        check_list.count = 0;
        return 0;
    }
    oute_state.king = king;
    oute_state.king_file = king / 10;
    oute_state.king_rank = king % 10;
    oute_state.attacker = attacker;
    oute_state.defender = opponent_of(attacker);
    oute_state.attacker_index = side_index(attacker);
    oute_state.defender_index = side_index(oute_state.defender);
    check_list.count = 0;
    oute_state.mirror_prune = normal_play == 0 && mode != 4 && is_mirror_position(king);
    if (gen_drops(mode) == 0 || mode == 4) {
        gen_board(mode);
        gen_discovered();
    }
    return check_list.count;
}

}  // namespace quendo
