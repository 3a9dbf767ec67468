#include "book/book_vet.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "eval/pattern_sequences.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/game_position.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/snapshot.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "search/node_hash.h"
#include "search/node_search_run.h"
#include "search/pv_table.h"
#include "search/think.h"
#include "search/think_rules.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "tsume/mate_result.h"

namespace quendo {

namespace {

// Deep enough for every exchange an opening position holds; a longer chain of captures is
// cut where it stands.
constexpr int exchange_depth = 14;
// A side in check without an answer.
constexpr int mated = 1000;
constexpr int unbounded = 100000;

// Installs the opening value set for the life of the object and puts back the set a game
// left installed.
class opening_values {
  public:
    opening_values() : saved_(piece_values) {
        saved_base_ = std::to_array(base_value);
        saved_hand_ = std::to_array(hand_value);
        select_piece_values(0);
    }
    ~opening_values() {
        piece_values = saved_;
        std::copy(saved_base_.begin(), saved_base_.end(), base_value);
        std::copy(saved_hand_.begin(), saved_hand_.end(), hand_value);
    }
    opening_values(const opening_values&) = delete;
    opening_values& operator=(const opening_values&) = delete;

  private:
    piece_value_table saved_;
    std::array<std::uint8_t, 16> saved_base_{};
    std::array<std::uint8_t, 8> saved_hand_{};
};

struct vet_move {
    move_pair move;
    int gain = 0;
};

// What the move (on cur_ply, not yet made) gains at once: the captured piece and the
// promotion.
int gain_of(int from, int to) {
    const int captured = cur_board[target_of(to)];
    int gain = is_piece(captured) ? capture_value[captured & 15] : 0;
    if (promotes(to)) gain += promo_gain[cur_board[from] & 15];
    return gain;
}

// The moves the exchange plays out for the side on cur_ply: its legal captures and
// promotions, or every legal move when it stands in check; the largest gain first.
std::vector<vet_move> exchange_moves(int side, bool in_check) {
    std::vector<vet_move> moves;
    const auto add = [&](int from, int to) {
        moves.push_back(
            {{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)}, gain_of(from, to)});
    };
    if (in_check) {
        for_each_candidate(side, [&](int from, int to, int code) {
            if (code == move_legal) add(from, to);
            return false;
        });
    } else {
        for (int slot = 1; slot <= 40; ++slot) {
            refresh_cur_pointers();
            const int from = cur_piece_list[slot];
            if (!is_board_square(from) || !is_side_piece(cur_board[from], side)) continue;
            sq_list targets;
            move_targets(from, side, targets);
            for (int i = 0; i < targets.count; ++i) {
                const int to = targets.square[i];
                if (is_piece(cur_board[to]) && check_move(from, to, side) == move_legal)
                    add(from, to);
                if (check_move(from, to | promote_flag, side) == move_legal)
                    add(from, to | promote_flag);
            }
        }
    }
    std::stable_sort(moves.begin(), moves.end(),
                     [](const vet_move& a, const vet_move& b) { return a.gain > b.gain; });
    return moves;
}

// The captures and promotions of both sides played out from cur_ply.
class exchange_search {
  public:
    // The material the side to move on cur_ply wins from here (0 when it does best to stop;
    // below 0 only in check), with its line in line().
    int run(int side) {
        line_.clear();
        return search(side, -unbounded, unbounded, 0, line_);
    }
    const std::vector<move_pair>& line() const { return line_; }

  private:
    int search(int side, int alpha, int beta, int depth, std::vector<move_pair>& line) {
        line.clear();
        refresh_cur_pointers();
        if (depth >= exchange_depth) return 0;
        const bool in_check = is_in_check(side) != 0;
        int best = in_check ? -mated : 0;
        if (best >= beta) return best;
        alpha = std::max(alpha, best);
        const std::vector<vet_move> moves = exchange_moves(side, in_check);
        if (in_check && moves.empty()) return best;
        std::vector<move_pair> below;
        for (const vet_move& m : moves) {
            const int from = m.move.from, to = m.move.to;
            refresh_cur_pointers();
            const int piece = cur_board[from];
            const int captured = cur_board[target_of(to)];
            if (push_move(from, to, piece, captured) != 0) break;
            const int value =
                m.gain - search(opponent_of(side), m.gain - beta, m.gain - alpha, depth + 1, below);
            pop_move(from, to, piece, captured);
            if (value > best) {
                best = value;
                line.assign(1, m.move);
                line.insert(line.end(), below.begin(), below.end());
            }
            alpha = std::max(alpha, best);
            if (alpha >= beta) break;
        }
        return best;
    }

    std::vector<move_pair> line_;
};

// What the move of the side on cur_ply keeps: its gain less what the opponent then wins. The
// opponent's line goes to `line`; `quiet_check` tells whether it is a check that takes
// nothing.
int value_after(int side, const move_pair& m, std::vector<move_pair>* line,
                bool* quiet_check = nullptr) {
    refresh_cur_pointers();
    const int piece = cur_board[m.from];
    const int captured = cur_board[target_of(m.to)];
    const int gain = gain_of(m.from, m.to);
    if (push_move(m.from, m.to, piece, captured) != 0) return gain;
    if (quiet_check) *quiet_check = gain == 0 && is_in_check(opponent_of(side)) != 0;
    exchange_search reply;
    const int value = gain - reply.run(opponent_of(side));
    if (line) *line = reply.line();
    pop_move(m.from, m.to, piece, captured);
    return value;
}

const char* const kind_names[8] = {"", "歩", "香", "桂", "銀", "金", "角", "飛"};
const char* const csa_kinds[16] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                   "OU", "TO", "NY", "NK", "NG", "",   "UM", "RY"};

// Plays the line from cur_ply on the plies above it, writing its CSA texts and what the
// taker comes out with: the pieces it takes, less those taken back, by kind ("歩", "歩2枚・角");
// every ply is put back.
void describe(const std::vector<move_pair>& line, int first_side, int taker, std::string& text,
              std::string& pieces) {
    struct made {
        move_pair move;
        int piece, captured;
    };
    std::vector<made> stack;
    int net[8] = {};
    int side = first_side;
    for (const move_pair& m : line) {
        refresh_cur_pointers();
        const int piece = cur_board[m.from];
        const int captured = cur_board[target_of(m.to)];
        int kind = kind_of(piece);
        if (promotes(m.to)) kind |= promoted_bit;
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%c%02d%02d%s", side == sente ? '+' : '-',
                      is_hand_slot(m.from) ? 0 : m.from, target_of(m.to), csa_kinds[kind & 15]);
        text += (text.empty() ? "" : " ") + std::string(buffer);
        if (is_piece(captured)) net[kind_of(captured) & 7] += side == taker ? 1 : -1;
        if (push_move(m.from, m.to, piece, captured) != 0) break;
        stack.push_back({m, piece, captured});
        side = opponent_of(side);
    }
    while (!stack.empty()) {
        const made& s = stack.back();
        pop_move(s.move.from, s.move.to, s.piece, s.captured);
        stack.pop_back();
    }
    for (int kind = kind_rook; kind >= kind_pawn; --kind) {
        if (net[kind] <= 0) continue;
        pieces += (pieces.empty() ? "" : "・") + std::string(kind_names[kind]);
        if (net[kind] > 1) pieces += std::to_string(net[kind]) + "枚";
    }
}

}  // namespace

book_vet_result book_vet_move(int from, int to) {
    const int saved_ply = cur_ply;
    cur_ply = 0;
    refresh_cur_pointers();
    const opening_values values;
    const int side = teban;
    const move_pair move{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    book_vet_result result;

    refresh_cur_pointers();
    const bool takes = gain_of(from, to) > 0;
    std::vector<move_pair> reply;
    const int kept = value_after(side, move, &reply);
    // A move that takes material and keeps it misses nothing: which of two exchanges to open
    // first is a judgment the captures alone cannot make (the drops that follow a trade
    // decide it).
    if (takes && kept >= 0) {
        cur_ply = saved_ply;
        refresh_cur_pointers();
        return result;
    }
    // What the side could win by captures alone bounds what any move keeps (a quiet check
    // that wins material aside), so only a move below it needs the others tried.
    exchange_search own;
    const int bound = own.run(side);
    if (kept > bound - book_vet_threshold) {
        cur_ply = saved_ply;
        refresh_cur_pointers();
        return result;
    }
    int best = kept;
    move_pair best_move = move;
    // A check that takes nothing only puts the exchange off past the evasion, where the test
    // lets the checking side stop: it is no better move.
    for_each_candidate(side, [&](int f, int t, int code) {
        if (code != move_legal) return false;
        bool quiet_check = false;
        const int value =
            value_after(side, {static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(t)}, nullptr,
                        &quiet_check);
        if (!quiet_check && value > best) {
            best = value;
            best_move = {static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(t)};
        }
        return false;
    });
    cur_ply = 0;
    refresh_cur_pointers();
    result.loss = best - kept;
    if (result.passed()) {
        result.loss = 0;
    } else if (kept < 0) {
        // The opponent's line after the move, and what it takes.
        result.line = reply;
        refresh_cur_pointers();
        const int piece = cur_board[from];
        const int captured = cur_board[target_of(to)];
        push_move(from, to, piece, captured);
        describe(reply, opponent_of(side), opponent_of(side), result.line_text, result.pieces);
        pop_move(from, to, piece, captured);
    } else {
        // The side's better move and the rest of its line.
        result.missed = true;
        std::vector<move_pair> rest;
        value_after(side, best_move, &rest);
        result.line.assign(1, best_move);
        result.line.insert(result.line.end(), rest.begin(), rest.end());
        cur_ply = 0;
        describe(result.line, side, side, result.line_text, result.pieces);
    }
    cur_ply = saved_ply;
    refresh_cur_pointers();
    return result;
}

namespace {

// What the engine's check changes beyond ply 0 and puts back: the opening value set, the
// learning switch (a check teaches the learning file nothing), and the engine's tables, which
// it allocates for its searches and frees when they were not there before.
class engine_check_scope {
  public:
    engine_check_scope()
        : learning_(learning_enabled),
          had_tt_(tt != nullptr),
          had_node_hash_(node_hash != nullptr),
          had_mate_result_(mate_result != nullptr) {
        learning_enabled = 0;
    }
    ~engine_check_scope() {
        learning_enabled = learning_;
        if (!had_tt_) tt_free();
        if (!had_node_hash_) node_hash_free();
        if (!had_mate_result_) mate_result_free();
    }
    engine_check_scope(const engine_check_scope&) = delete;
    engine_check_scope& operator=(const engine_check_scope&) = delete;

  private:
    const opening_values values_;
    std::uint8_t learning_;
    bool had_tt_, had_node_hash_, had_mate_result_;
};

struct searched {
    int status = think_resigns;
    move_pair move;
    int score = 0;  // for the side that searched
    std::vector<move_pair> line;
};

// One think_search of the side to move on ply 0, from the state a new game's first think
// has (tables cleared, castle plans and pattern state reset), so that its answer depends on
// the position alone.
searched search_ply0(int side) {
    engine_reset();
    node_search_tables(true);
    pattern_table_reset();
    searched r;
    r.status = think_search(side, book_engine_level, r.move);
    cur_ply = 0;
    refresh_cur_pointers();
    if (r.status == think_resigns) {
        r.score = -score_inf;
    } else {
        r.score = think_score_valid ? think_score : 0;
    }
    for (int i = 0; i < pv_row_length && pv_table[0][i].from != 0; ++i) {
        const pv_move& m = pv_table[0][i];
        if (m.from == 1 && m.to == 0) break;
        r.line.push_back({m.from, m.to});
    }
    return r;
}

struct judged_move {
    int score = 0;                // the search's score for the side
    std::vector<move_pair> line;  // the move and the opponent's expected line after it
};

// The side's move on ply 0 judged by the opponent's search after it; ply 0 is put back.
judged_move judge_move(int side, const move_pair& m) {
    position_snapshot saved;
    save_position_snapshot(saved);
    const int move_no = cur_move_no;
    refresh_cur_pointers();
    advance_game_position(m.from, m.to);
    const searched reply = search_ply0(opponent_of(side));
    load_snapshot(saved, 0);
    cur_move_no = move_no;
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
    build_attack_maps();
    judged_move j;
    j.score = -reply.score;
    j.line.assign(1, m);
    j.line.insert(j.line.end(), reply.line.begin(), reply.line.end());
    return j;
}

// The CSA texts of a line from ply 0, the side moving first.
std::string line_text_of(int side, const std::vector<move_pair>& line) {
    std::string text, pieces;
    describe(line, side, side, text, pieces);
    return text;
}

}  // namespace

book_engine_result book_engine_check(int from, int to) {
    const int saved_ply = cur_ply;
    cur_ply = 0;
    refresh_cur_pointers();
    const engine_check_scope scope;
    const int side = teban;
    const move_pair move{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    book_engine_result result;
    const searched own = search_ply0(side);
    cur_ply = 0;
    refresh_cur_pointers();
    if (own.move.to >= 11 && (own.move.from != move.from || own.move.to != move.to)) {
        const judged_move choice = judge_move(side, own.move);
        const judged_move kept = judge_move(side, move);
        result.loss = std::max(0, choice.score - kept.score);
        result.choice = own.move;
        cur_ply = 0;
        refresh_cur_pointers();
        result.choice_text = line_text_of(side, choice.line);
        result.line_text = line_text_of(side, kept.line);
    }
    cur_ply = saved_ply;
    refresh_cur_pointers();
    return result;
}

std::string book_engine_message(const book_engine_result& r) {
    return "は探索の手より劣ります（" + r.line_text + "、探索の手 " + r.choice_text + " との差 " +
           std::to_string(r.loss) + "）";
}

std::string book_vet_message(const book_vet_result& r) {
    // A line that wins no piece outright wins by a promotion.
    const std::string pieces = r.pieces.empty() ? "成り駒" : r.pieces;
    if (r.missed)
        return "ではただで取れる駒を取りません（" + r.line_text + " で" + pieces + "を得る、差 " +
               std::to_string(r.loss) + "）";
    return "で駒を損します（" + r.line_text + " で" + pieces + "を失う、損 " +
           std::to_string(r.loss) + "）";
}

}  // namespace quendo
