#include "search/root_full_width.h"

#include <cstring>

#include "movegen/board_patterns.h"
#include "movegen/material_tests.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "position/zobrist.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_ply_scope.h"
#include "search/node_state.h"
#include "search/search_guard.h"
#include "tsume/mate_result.h"

namespace quendo {

namespace {

// The scored value of a mate-in-one threat; the adder caps it at 254.
constexpr int mate_threat_value = 256;

// The side's view of the board: forward is toward rank 1 for sente.
struct side_view {
    int side;
    int own;  // attack-map index of the side
    int opp;  // attack-map index of the opponent
    int forward;

    explicit side_view(int s)
        : side(s ? sente : gote), own(side_index(s)), opp(1 - side_index(s)), forward(s ? -1 : 1) {}

    int code(int square) const { return is_board_square(square) ? cur_board[square] : wall_code; }
    bool own_piece(int square) const {
        const int c = code(square);
        return is_piece(c) && owner_of(c) == side;
    }
    bool enemy_piece(int square) const {
        const int c = code(square);
        return is_piece(c) && owner_of(c) != side;
    }
    bool holds(int square, int owner, int kind) const {
        return code(square) == make_piece(owner, kind);
    }
    int own_count(int square) const { return attack_map.free.count(square, own); }
    int opp_count(int square) const { return attack_map.free.count(square, opp); }
    int opp_first(int square) const { return attack_map.free.first(square, opp); }
    // Ranks counted from the side's far end: 1 is the opponent's back rank.
    int far_rank(int square) const {
        return side == sente ? rank_of(square) : 10 - rank_of(square);
    }
};

bool hands_empty() {
    return hand_total(0) == 0 && hand_total(1) == 0;
}

// The rook moves that spoil the opening shape while nothing is in hand: into the centre in
// front of the own centre pawn (unless from the rook's home square) while the enemy's centre
// pawn is not on 55, and down beside the own corner lance.
bool fixed_rook_exception(const side_view& v, int from, int to, int piece) {
    if (kind_of(piece) != kind_rook || v.code(to) != empty_code || !hands_empty()) return false;
    const int enemy = opponent_of(v.side);
    if (v.side == sente) {
        if (to == 58 && from != 28 && v.holds(57, sente, kind_pawn) &&
            !v.holds(55, enemy, kind_pawn))
            return true;
        return to == 98 && v.holds(99, sente, kind_lance);
    }
    if (to == 52 && from != 82 && v.holds(53, gote, kind_pawn) && !v.holds(55, enemy, kind_pawn))
        return true;
    return to == 12 && v.holds(11, gote, kind_lance);
}

// A board move stays unless the opponent holds the target: a pawn may not push from its
// starting rank into a square the opponent's pawn guards as often as it is supported; any
// other piece needs more support than attack and no cheaper attacker against it.
bool board_move_safe(const side_view& v, int from, int to, int piece) {
    const int own = v.own_count(to);
    const int opp = v.opp_count(to);
    if (kind_of(piece) == kind_pawn) {
        if (opp < own) return true;
        const int first = v.opp_first(to);
        if (!is_board_square(first) || kind_of(cur_board[first]) != kind_pawn) return true;
        const int start_rank = v.side == sente ? 7 : 3;
        return rank_of(from) != start_rank;
    }
    if (opp >= own) return false;
    const int worth = capture_value[kind_of(piece)];
    for (int i = 0; i < opp; ++i) {
        const int a = attack_map.free.attacker(to, v.opp, i);
        if (is_board_square(a) && capture_value[kind_of(cur_board[a])] < worth) return false;
    }
    return true;
}

void collect_board_moves(const side_view& v, root_try_list& tries) {
    const pin_list_t& pins = pin_list[v.own];
    for (int slot = 1; slot <= 38 && !tries.full(); ++slot) {
        refresh_cur_pointers();
        const int from = cur_piece_list[slot];
        if (!is_board_square(from) || !v.own_piece(from)) continue;
        const int piece = cur_board[from];
        if (kind_of(piece) == kind_lance) continue;
        sq_list targets;
        move_targets(from, v.side, targets);
        for (int i = 0; i < targets.count && !tries.full(); ++i) {
            refresh_cur_pointers();
            const int to = targets.square[i];
            if (fixed_rook_exception(v, from, to, piece)) continue;
            if (is_threatened_drop_square(to) || is_opening_formation_move(v.side, from, to) ||
                pinned_off_line(pins, from, to))
                continue;
            refresh_cur_pointers();
            const int content = cur_board[to];
            if (is_piece(content) && kind_of(content) != kind_pawn) continue;
            if (!board_move_safe(v, from, to, piece)) continue;
            const int move_to = promotion_status(from, to, piece) != 0 ? to | promote_flag : to;
            tries.add(from, move_to, threat_value(from, move_to));
        }
    }
}

// A king of either side or an enemy piece within two files and two ranks of the square.
bool box_holds_king_or_enemy(const side_view& v, int centre) {
    if (!is_board_square(centre)) return false;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int f = file_of(centre) + df;
            const int r = rank_of(centre) + dr;
            if (f < 1 || f > 9 || r < 1 || r > 9) continue;
            const int c = cur_board[make_square(f, r)];
            if (is_piece(c) && (is_king(c) || owner_of(c) != v.side)) return true;
        }
    return false;
}

bool bishop_drop_ok(const side_view& v, int s) {
    return v.opp_count(s) == 0;
}

bool lance_drop_ok(const side_view& v, int s) {
    if (v.own_count(s) < v.opp_count(s)) return false;
    const int first = v.opp_first(s);
    if (is_board_square(first) && kind_of(cur_board[first]) == kind_pawn) return false;
    if (v.far_rank(s) <= 2) return false;
    // The square behind the lance must be occupied or under the opponent's eye: otherwise the
    // lance could simply stand one square further back.
    const int behind = s - v.forward;
    if (v.code(behind) == empty_code && v.opp_count(behind) == 0) return false;
    return !lance_drop_shape(v.side, s) && !edge_gold_attack_square(v.side, s);
}

bool knight_drop_ok(const side_view& v, int s) {
    if (v.far_rank(s) <= 2) return false;
    if (v.own_count(s) < v.opp_count(s)) return false;
    if (v.opp_count(s) > 0) {
        const int ahead = v.code(s + v.forward);
        if (is_piece(ahead) && kind_of(ahead) == kind_pawn) return false;
    }
    // An edge knight whose only jump into the board lands on a quiet square does nothing.
    const int f = file_of(s);
    if (f == 1 || f == 9) {
        const int inward = s + (f == 1 ? 10 : -10) + 2 * v.forward;
        if (is_board_square(inward) && cur_board[inward] == empty_code && v.opp_count(inward) == 0)
            return false;
    }
    return box_holds_king_or_enemy(v, s + 2 * v.forward);
}

bool pawn_drop_ok(const side_view& v, int slot, int s) {
    if (v.far_rank(s) <= 1) return false;
    const int ahead = v.code(s + v.forward);
    bool candidate;
    if (is_piece(ahead) && kind_of(ahead) == kind_pawn)
        candidate = true;
    else if (v.enemy_piece(s + v.forward))
        candidate = false;
    else
        candidate = !edge_gold_attack_square(v.side, s) && box_holds_king_or_enemy(v, s);
    return candidate && !drop_between_pawn_and_rook(v.side, slot, s);
}

void collect_drops(const side_view& v, root_try_list& tries) {
    const int kinds[4] = {kind_bishop, kind_lance, kind_knight, kind_pawn};
    for (int kind : kinds) {
        if (hand_count(v.own, kind) == 0) continue;
        const int slot = hand_slot(v.own, kind);
        for (int s = 11; s <= 99 && !tries.full(); ++s) {
            refresh_cur_pointers();
            if (!is_board_square(s) || cur_board[s] != empty_code) continue;
            bool ok = false;
            switch (kind) {
                case kind_bishop:
                    ok = bishop_drop_ok(v, s);
                    break;
                case kind_lance:
                    ok = lance_drop_ok(v, s);
                    break;
                case kind_knight:
                    ok = knight_drop_ok(v, s);
                    break;
                default:
                    ok = !has_pawn_in_file(s, v.side) && pawn_drop_ok(v, slot, s);
                    break;
            }
            if (ok) tries.add(slot, s, 0);
        }
    }
}

// A try works one ply above the node: everything of the node's ply it disturbs
// (node_ply_scope) and the node's search-line entry are put back on every way out, a stop
// included.
class try_scope {
  public:
    try_scope() = default;
    ~try_scope() { search_line[ply_] = line_; }
    try_scope(const try_scope&) = delete;
    try_scope& operator=(const try_scope&) = delete;

  private:
    node_ply_scope node_;
    int ply_ = cur_ply;
    search_line_entry line_ = search_line[cur_ply];
};

// A plan's from as the cache compares it: a board square, or for a drop the kind dropped (read
// on the board of the ply the hand slot belongs to).
int plan_from_key(int from, const std::uint8_t* board) {
    return is_hand_slot(from) ? unpromoted_kind(board[from]) : from;
}
bool is_drop_of(int from, const std::uint8_t* board, int kind) {
    return is_hand_slot(from) && unpromoted_kind(board[from]) == kind;
}

// What the root move is, as the known-plan rules ask it.
struct root_move_facts {
    int side;
    int forward;
    int mf_key;  // the from square, or the kind dropped
    int mt;
    int mf;
    bool drop;
    bool pawn_drop;
    bool rook_move;
    bool quiet_board_move;
    bool no_pawn_left;  // a pawn drop that emptied the hand of pawns
};

// 1 when the new plan only restates what the side had before the move or what the move itself
// is: such plans are no reason to play it.
bool plan_is_known(const root_move_facts& m, const plan_entry& p, const std::uint8_t* new_board,
                   const std::uint8_t* node_board) {
    const int f = plan_from_key(p.from, new_board);
    const int t = target_of(p.to);
    const int r = p.reason;
    const bool new_lance_drop = is_drop_of(p.from, new_board, kind_lance);
    if (m.pawn_drop && (r == 22 || r == 25)) return true;
    if (m.drop && f == m.mt && new_board[t] == empty_code) return true;
    if (m.quiet_board_move && ((f == m.mt && t == m.mf) || (r == 31 && f == m.mt))) return true;
    if (m.drop && ((r == 128 && f == m.mt) || (r == 77 && file_of(f) == file_of(m.mt))))
        return true;
    // Toward the opponent: a smaller rank for sente.
    const auto ahead_of = [&](int a, int b) { return (a - b) * m.forward > 0; };
    const plan_list_t& cache = plan_cache[0];
    for (int i = 0; i < cache.count && i < plan_list_capacity; ++i) {
        const plan_entry& c = cache.entry[i];
        const int cf = plan_from_key(c.from, node_board);
        const int ct = target_of(c.to);
        const int cr = c.reason;
        if (cf == f && ct == t && cr == r) return true;
        // The plan moved with the piece.
        if (cf == m.mf_key && ct == t && cr == r && f == m.mt) return true;
        if (m.pawn_drop && r == 6 && cr == 6 && cf == f) {
            const int file = file_of(m.mt);
            if (ct == make_square(file, rank_of(t) - 1) || ct == make_square(file, rank_of(t) + 1))
                return true;
        }
        const bool cached_lance_drop = is_drop_of(c.from, node_board, kind_lance);
        if (new_lance_drop && cached_lance_drop && r == cr && (r == 4 || r == 14)) {
            const int file = file_of(m.mt);
            if (file_of(t) == file && file_of(ct) == file && ahead_of(t, m.mt) &&
                !ahead_of(ct, m.mt))
                return true;
            if (m.rook_move && t == m.mf && ct == m.mf + m.forward) return true;
        }
        if (m.no_pawn_left && r == 14 && cr == 14 && ct == t && new_lance_drop &&
            is_drop_of(c.from, node_board, kind_pawn))
            return true;
    }
    return false;
}

// The best gross gain among the moved bishop's new captures and the captures the move opens
// for other pieces, leaving out what the node could already take.
int bishop_capture_value(int side, int mt) {
    capture_list_t after;
    capture_list_build(side, after);
    const capture_list_t& before = capture_list[0];
    const int opp = 1 - side_index(side);
    int bishop_gain = promo_gain[kind_bishop];
    if (game_stage == 3) bishop_gain += capture_value[kind_pawn];
    int value = 0;
    for (int i = 0; i < after.count && i < capture_list_capacity; ++i) {
        const capture_entry& e = after.entry[i];
        const int t = target_of(e.target);
        const int content = is_board_square(t) ? cur_board[t] : empty_code;
        const bool by_bishop = e.attacker == mt;
        if (by_bishop && (content == empty_code || kind_of(content) == kind_pawn)) continue;
        if (before.count > 0) {
            bool already = false;
            for (int j = 0; j < before.count && j < capture_list_capacity; ++j)
                if (before.entry[j].attacker == e.attacker && before.entry[j].target == e.target)
                    already = true;
            if (already) continue;
            if (by_bishop && (e.gross <= bishop_gain || attack_map.free.count(t, opp) == 0))
                continue;
        }
        if (e.gross > value) value = e.gross;
    }
    return value;
}

}  // namespace

int collect_root_tries(int side, root_try_list& out) {
    refresh_cur_pointers();
    const side_view v(side);
    out.count = 0;
    collect_board_moves(v, out);
    collect_drops(v, out);
    refresh_cur_pointers();
    return out.count;
}

int lance_drop_shape(int side, int square) {
    refresh_cur_pointers();
    const side_view v(side);
    if (!is_board_square(square)) return 0;
    const int f = file_of(square);
    if (f != 1 && f != 9 && v.opp_count(square) != 0) return 0;
    const int ahead = square + v.forward;
    if (!v.holds(ahead, v.side, kind_pawn) || v.opp_count(ahead) != 0) return 0;
    const int two_ahead = ahead + v.forward;
    if (v.own_piece(two_ahead)) return 1;
    if (v.code(two_ahead) != empty_code) return 0;
    // The neighbour square that decides whether the file ahead is really open: beside the
    // square two ahead, toward the centre (on the centre file, toward the side's right).
    const int toward_centre = f > 5 ? -10 : f < 5 ? 10 : (v.side == sente ? -10 : 10);
    const int beside = two_ahead + toward_centre;
    return v.code(beside) == empty_code ? 1 : 0;
}

int score_root_move(int side, int from, int to) {
    side = side ? sente : gote;
    refresh_cur_pointers();
    const int mt = target_of(to);
    if (!is_board_square(mt)) return 0;
    if (!is_board_square(from) && !(is_hand_slot(from) && from < hand_end[cur_ply])) return 0;
    const int piece = cur_board[from];
    if (!is_piece(piece) || owner_of(piece) != side) return 0;
    const int captured = cur_board[mt];
    // The try needs the ply above and the one-ply mate search above that.
    if (!has_ply_headroom(cur_ply, 3)) return 0;

    const int node = cur_ply;
    const std::uint8_t* node_board = ply_board[node];
    const bool drop = is_hand_slot(from);
    const int kind = unpromoted_kind(piece);
    root_move_facts m{};
    m.side = side;
    m.forward = side == sente ? -1 : 1;
    m.mf = from;
    m.mt = mt;
    m.mf_key = plan_from_key(from, node_board);
    m.drop = drop;
    m.pawn_drop = drop && kind == kind_pawn;
    m.rook_move = !drop && kind == kind_rook;
    m.quiet_board_move = !drop && captured == empty_code;
    m.no_pawn_left = m.pawn_drop && hand_count(side_index(side), kind_pawn) == 1;

    try_scope scope;
    search_line_entry& line = search_line[node];
    line = {};
    line.from = static_cast<std::uint8_t>(from);
    line.to = static_cast<std::uint8_t>(to);
    line.piece = static_cast<std::uint8_t>(piece);
    line.captured = static_cast<std::uint8_t>(captured);
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    if (push_move(from, to, piece, captured) == stack_full) return 0;
    build_attack_maps();

    int value = 0;
    mate_result_store_on = 1;
    if (search_tsume_short(side, 1, 1, 0) >= 1) {
        value = mate_threat_value;
    } else {
        refresh_cur_pointers();
        build_attack_maps();
        count_hands();
        if (kind_of(piece) == kind_bishop && !promotes(to)) {
            const int gain = bishop_capture_value(side, mt);
            if (gain > value) value = gain;
            refresh_cur_pointers();
        }
        plan_detect_mid(side, 0);
        refresh_cur_pointers();
        for (int i = 0; i < plan_list.count && i < plan_list_capacity; ++i) {
            const plan_entry& p = plan_list.entry[i];
            if (p.score <= value) continue;
            if (plan_is_known(m, p, cur_board, node_board)) continue;
            value = p.score;
        }
    }
    pop_move(from, to, piece, captured);
    return value;
}

void root_full_width_moves(int side) {
    side = side ? sente : gote;
    if (cur_ply >= 2 || (cur_ply == 1 && search_level < 4)) return;
    root_try_list tries;
    collect_root_tries(side, tries);

    const int half_gain = best_gain / 2;
    for (int i = 0; i < tries.count; ++i) {
        const root_try& t = tries.entry[i];
        const int score = score_root_move(side, t.from, t.to);
        if (score > 0 && score >= half_gain && score >= t.static_value)
            movlist_add_replace(t.from, t.to, score);
    }
    refresh_cur_pointers();
    build_attack_maps();
    count_hands();
}

}  // namespace quendo
