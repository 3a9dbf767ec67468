#include "position/repetition.h"

#include "position/position_stack.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "settings/settings.h"

namespace quendo {

ply_hash_record ply_hash_table[1600];
std::vector<ply_hash_record> move_hash_table;

void store_ply_hash(int side) {
    ply_hash_table[cur_ply] = {zobrist_key.stored, pack_hand(side)};
}

void store_move_hash(int side, int move_no) {
    compute_hash();
    if (move_no < 0) return;
    if (static_cast<std::size_t>(move_no) >= move_hash_table.size())
        move_hash_table.resize(static_cast<std::size_t>(move_no) + 1);
    move_hash_table[static_cast<std::size_t>(move_no)] = {zobrist_key.stored, pack_hand(side)};
}

namespace {

// The side to move after n moves of the game: the start position's side at even n.
int side_to_move_after(int n) {
    const int start = start_position.side_to_move;
    return n % 2 == 0 ? start : opponent_of(start);
}

const ply_hash_record* game_record(int n) {
    if (n < 0 || static_cast<std::size_t>(n) >= move_hash_table.size()) return nullptr;
    return &move_hash_table[static_cast<std::size_t>(n)];
}

}  // namespace

int count_hash_repeats(int side) {
    const std::uint32_t stored = zobrist_key.stored;
    const packed_hand hand = pack_hand(side);
    const int first = side_to_move_after(0) == side ? 0 : 1;
    int count = 0;
    for (int n = first; n <= cur_move_no; n += 2) {
        const ply_hash_record* record = game_record(n);
        if (record && record->stored == stored && record->hand == hand) ++count;
    }
    return count;
}

namespace {

enum class verdict { repeat, no_repeat, go_on };

// Each search test: where the path starts, the window width, whether the window looks at the
// other side's move numbers, whose hand is compared, and what a comparison says.
struct repeat_test {
    int path_back;
    int window;
    bool opponent_parity;
    bool compare_opponent;
    verdict (*judge)(const packed_hand& now, const packed_hand& then, bool on_path);
};

// The first path ply the test looks at whose record has the stored word, or -1.
int first_path_match(const repeat_test& test, std::uint32_t stored) {
    for (int ply = cur_ply - test.path_back; ply >= 0; ply -= 2)
        if (ply_hash_table[ply].stored == stored) return ply;
    return -1;
}

// The first game record of the test's window with the stored word, or none.
const ply_hash_record* first_window_match(const repeat_test& test, std::uint32_t stored) {
    const int k = cur_ply;
    const int c = cur_move_no;
    const int parity = (c + k + (test.opponent_parity ? 1 : 0)) & 1;
    int n = c - test.window < 0 ? 0 : c - test.window;
    if ((n & 1) != parity) ++n;
    for (; n <= c; n += 2) {
        const ply_hash_record* record = game_record(n);
        if (record && record->stored == stored) return record;
    }
    return nullptr;
}

// The test's answer for the side's hand from the first path ply with the key (ply, -1 for
// none) and, when the path record sends the test on, the first window record with the key, which
// `window()` finds (asked at most once).
template <typename Window>
bool judge_first_matches(const repeat_test& test, int side, int ply, Window window) {
    const int compared = test.compare_opponent ? opponent_of(side) : side;
    if (ply >= 0) {
        const verdict v = test.judge(pack_hand(compared), ply_hash_table[ply].hand, true);
        if (v == verdict::repeat) return true;
        if (v == verdict::no_repeat) return false;
    }
    const ply_hash_record* record = window();
    return record && test.judge(pack_hand(compared), record->hand, false) == verdict::repeat;
}

// The test's answer, 1 or 0; key_seen, when given, tells whether its walks met a record with
// the present key.
int run_repeat_test(const repeat_test& test, int side, bool* key_seen = nullptr) {
    const std::uint32_t stored = zobrist_key.stored;
    const int ply = first_path_match(test, stored);
    bool seen = ply >= 0;
    const bool repeat = judge_first_matches(test, side, ply, [&] {
        const ply_hash_record* record = first_window_match(test, stored);
        seen = seen || record != nullptr;
        return record;
    });
    if (key_seen) *key_seen = seen;
    return repeat ? 1 : 0;
}

bool no_more_of_any(const packed_hand& now, const packed_hand& then, int except_kind) {
    for (int kind = kind_pawn; kind <= kind_rook; ++kind)
        if (kind != except_kind && packed_count(now, kind) > packed_count(then, kind)) return false;
    return true;
}

bool no_less_of_any(const packed_hand& now, const packed_hand& then, int except_kind) {
    for (int kind = kind_pawn; kind <= kind_rook; ++kind)
        if (kind != except_kind && packed_count(now, kind) < packed_count(then, kind)) return false;
    return true;
}

verdict judge_same(const packed_hand& now, const packed_hand& then, bool /*on_path*/) {
    return now == then ? verdict::repeat : verdict::no_repeat;
}

verdict judge_opponent_not_richer(const packed_hand& now, const packed_hand& then, bool on_path) {
    if (no_more_of_any(now, then, 0)) return verdict::repeat;
    if (!on_path) return verdict::no_repeat;
    // On the path, more pawns ends the test; any other gain lets the game window decide.
    return packed_count(now, kind_pawn) > packed_count(then, kind_pawn) ? verdict::no_repeat
                                                                        : verdict::go_on;
}

// The side may hold exactly one pawn more than then when it now holds fewer lances: a lance
// traded for a pawn is no real gain.
verdict judge_side_not_richer(const packed_hand& now, const packed_hand& then, bool /*on_path*/) {
    if (!no_more_of_any(now, then, kind_pawn)) return verdict::no_repeat;
    const int pawns_now = packed_count(now, kind_pawn);
    const int pawns_then = packed_count(then, kind_pawn);
    if (pawns_now <= pawns_then) return verdict::repeat;
    const bool fewer_lances = packed_count(now, kind_lance) < packed_count(then, kind_lance);
    return pawns_now == pawns_then + 1 && fewer_lances ? verdict::repeat : verdict::no_repeat;
}

verdict judge_side_not_poorer(const packed_hand& now, const packed_hand& then, bool on_path) {
    bool passes = false;
    if (no_less_of_any(now, then, kind_pawn)) {
        const int pawns_now = packed_count(now, kind_pawn);
        const int pawns_then = packed_count(then, kind_pawn);
        const bool more_lances = packed_count(now, kind_lance) > packed_count(then, kind_lance);
        passes = pawns_now >= pawns_then || (pawns_now == pawns_then - 1 && more_lances);
    }
    if (passes) return verdict::repeat;
    return on_path ? verdict::go_on : verdict::no_repeat;
}

constexpr repeat_test same_hands_test{2, 10, false, false, judge_same};
constexpr repeat_test opponent_not_richer_test{5, 6, true, true, judge_opponent_not_richer};
constexpr repeat_test side_not_richer_test{2, 6, false, false, judge_side_not_richer};
constexpr repeat_test side_not_poorer_test{2, 6, false, false, judge_side_not_poorer};

// The two tests of the side's own hand look at the same path plies and game records with the
// same hand, so one walk finds the record each of them would judge first.
static_assert(side_not_richer_test.path_back == side_not_poorer_test.path_back &&
              side_not_richer_test.window == side_not_poorer_test.window &&
              side_not_richer_test.opponent_parity == side_not_poorer_test.opponent_parity &&
              side_not_richer_test.compare_opponent == side_not_poorer_test.compare_opponent);

// The walk of the test with equal hands covers the side tests' records: the same path plies and
// a window at least as wide on the same move numbers.
static_assert(same_hands_test.path_back == side_not_richer_test.path_back &&
              same_hands_test.window >= side_not_richer_test.window &&
              same_hands_test.opponent_parity == side_not_richer_test.opponent_parity);

}  // namespace

int is_repeat_same_hands(int side) {
    return run_repeat_test(same_hands_test, side);
}
int is_repeat_opponent_not_richer(int side) {
    return run_repeat_test(opponent_not_richer_test, side);
}
int is_repeat_side_not_richer(int side) {
    return run_repeat_test(side_not_richer_test, side);
}
int is_repeat_side_not_poorer(int side) {
    return run_repeat_test(side_not_poorer_test, side);
}

int repeat_same_hands_seen(int side, bool& key_seen) {
    return run_repeat_test(same_hands_test, side, &key_seen);
}

int repeat_side_hands(int side) {
    const std::uint32_t stored = zobrist_key.stored;
    const int ply = first_path_match(side_not_richer_test, stored);
    bool window_walked = false;
    const ply_hash_record* record = nullptr;
    // What run_repeat_test answers for the test, from the walks' first matches.
    auto answer = [&](const repeat_test& test) {
        return judge_first_matches(test, side, ply, [&] {
            if (!window_walked) {
                record = first_window_match(test, stored);
                window_walked = true;
            }
            return record;
        });
    };
    if (answer(side_not_richer_test)) return 1;
    return answer(side_not_poorer_test) ? 2 : 0;
}

void count_hand_kinds(int ply, int counts[16]) {
    for (int kind = 1; kind <= 7; ++kind) counts[kind] = counts[8 + kind] = 0;
    const std::uint8_t* board = ply_board[ply];
    for (int hand = first_hand_slot; hand < hand_end[ply]; ++hand) {
        const int code = board[hand];
        if (code == 0) continue;
        const int kind = code & 7;
        if (kind == 0) continue;  // a king in hand has no hand count
        ++counts[(is_sente_piece(code) ? 8 : 0) + kind];
    }
}

int compare_plies(int a, int b) {
    for (int square = 11; square <= 99; ++square)
        if (ply_board[a][square] != ply_board[b][square]) return square;
    int counts_a[16];
    int counts_b[16];
    count_hand_kinds(a, counts_a);
    count_hand_kinds(b, counts_b);
    for (int kind = 1; kind <= 7; ++kind)
        if (counts_a[kind] != counts_b[kind] || counts_a[8 + kind] != counts_b[8 + kind])
            return kind;
    return 0;
}

int sennichi_count(int ply, int side) {
    if (cur_move_no >= record_pool_size) return 0;
    // The scratch ply must stay on the stack.
    if (ply < 0 || ply + 1 > max_ply) return 0;
    const int scratch = ply + 1;
    copy_ply(ply, scratch);
    const int saved_ply = cur_ply;
    cur_ply = scratch;
    int count = 1;
    int node = record_link.current_node ? record_link.current_node() : -1;
    for (int n = cur_move_no; n > 0 && node >= 0;) {
        record_line_move move;
        if (!record_link.node_move || !record_link.node_move(node, move)) break;
        unmake_move(move.from, move.to, move.piece, move.captured);
        --n;
        if (side_to_move_after(n) == side && compare_plies(ply, scratch) == 0) ++count;
        node = move.parent;
    }
    cur_ply = saved_ply;
    refresh_cur_pointers();
    return count;
}

}  // namespace quendo
