/*
 * Looks for other mates beside a recorded solution: at each checked position the recorded move is
 * excluded, a mate search runs, and a mate found is compared with the recorded line, counted and
 * noted in the record's comment. run_yozume_check walks the record forwards or backwards two plies
 * at a time; check_one_position repeats the search with a growing exclusion list;
 * yozume_check_position owns the tables and search flags. Ply 0 holds the record's current
 * position and plies 1 and 2 are scratch boards, so helpers that leave ply 0 must make it current
 * again. The move found travels back to the exclusion list in cur_move.
 */
#include "tsume/alt_mate.h"

#include <cstdio>
#include <ctime>

#include "platform/platform.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/repetition.h"
#include "position/zobrist.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "search/engine_flags.h"
#include "search/thinking_text.h"
#include "settings/settings.h"
#include "tsume/long_hash.h"
#include "tsume/long_search.h"
#include "tsume/mate_result.h"
#include "tsume/pn_hash.h"
#include "tsume/pn_search.h"
#include "tsume/short_search.h"
#include "tsume/table_alloc.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_solve.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {

// The four counters cover one run and are cleared once its position and line are accepted. Only
// yozume_count becomes the run's answer; the others appear just in the status texts.
int yozume_count = 0;
int higentei_count = 0;
int tejun_zengo_count = 0;
int ukai_count = 0;
int yozume_limit_mode = 0;
int yozume_n_relative = 4;
int yozume_n_absolute = 15;
int yozume_method = 0;

void yozume_reset_counts() {
    yozume_count = higentei_count = tejun_zengo_count = ukai_count = 0;
}

std::string yozume_counts_text() {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "余詰：%d 非限定：%d 手順前後：%d 迂回：%d", yozume_count,
                  higentei_count, tejun_zengo_count, ukai_count);
    return buffer;
}

namespace {

// Both tests accept null, so a walk along child links can ask about the node after the last one.
bool is_mate_move(const kifu_node* n) {
    return n && n->is_result() && n->to == kifu_mated;
}
bool is_board_move(const kifu_node* n) {
    return n && !n->is_result();
}

// The exclusion form of a record move: origin square, or the kind of a drop.
tsume_excluded_move excluded_form(int from, int to) {
    // A record's drop origin is 0x80, a side bit 0x10 and the kind in the low three bits: 0x93
    // becomes 3. Board squares start at 11, so a kind cannot be mistaken for a square, and an
    // origin already reduced to its kind passes through unchanged.
    tsume_excluded_move m;
    m.from = static_cast<std::uint8_t>(from >= 0x80 ? (from & 7) : from);
    m.to = static_cast<std::uint8_t>(to);
    return m;
}

// Arguments and answer of one search in a single object, because the large-stack runner hands its
// function just one pointer. The object lives in the caller's frame, which reads result after the
// runner returns.
struct search_call {
    int method;
    int attacker;
    int limit;
    int time_ms;
    int progress;
    int result;
};

// The limits are not used alike: progress reaches only the search of method 2, and every method
// other than 1 and 2 falls to the short search.
void run_search(void* p) {
    auto* c = static_cast<search_call*>(p);
    switch (c->method) {
        case 1:
            c->result = tsume_long_search(c->attacker, 0, c->time_ms, c->limit);
            break;
        case 2:
            c->result = tsume_pn_search(c->attacker, c->time_ms, c->limit, c->progress);
            break;
        default:
            c->result = tsume_short_search(c->attacker, 0, c->limit, c->time_ms);
            break;
    }
}

// Gives 0 on success, also for the short search, which needs no table beyond the two its caller
// allocates. The tables of methods 1 and 2 are both sized from long_mate_memory.
int alloc_method_table(int method) {
    if (method == 1) {
        tsume_long_requested_entries = clamp_table_entries(long_mate_memory);
        return tsume_long_hash_alloc();
    }
    if (method == 2) {
        pn_hash_requested_entries = clamp_table_entries(long_mate_memory);
        return pn_hash_alloc();
    }
    return 0;
}

void free_method_table(int method) {
    if (method == 1) tsume_long_hash_free();
    if (method == 2) pn_hash_free();
}

// The order matters: the pointers must follow cur_ply before the hash and the hand counts are
// computed, or these would describe the scratch ply used last.
void put_back_ply0() {
    cur_ply = 0;
    refresh_cur_pointers();
    compute_hash();
    count_hands();
}

// The pattern must take exactly one int. A text longer than the buffer is cut, not overrun.
std::string format_count(const char* pattern, int n) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, n);
    return buffer;
}

// Plays a record move on cur_ply (a drop takes the lowest slot of its kind).
void play_node(const kifu_node* n, int side) {
    // The record names a dropped piece by kind, while make_move wants the slot of an actual piece
    // in hand. The side therefore has to be the one moving, and callers flip it after every move.
    int from = n->from;
    if (n->is_drop()) from = find_hand_slot(side, n->from & 7);
    make_move(move_word(from, n->to));
}

}  // namespace

// Plays the recorded line on ply 1 and the variation on ply 2, the latter with a lead of skip
// moves, and compares the boards after each pair of moves. Gives 1 at the first equal position and
// -1 when either line runs out of board moves first. With skip 2, a match means the variation
// needed two plies more to reach the same position. An even skip keeps the same side to move in
// both.
int yozume_same_after(const kifu_node* author, const kifu_node* variation, int skip) {
    const int saved_ply = cur_ply;
    copy_ply(0, 1);
    copy_ply(0, 2);
    int side_a = teban;
    int side_v = teban;
    int result = -1;
    const kifu_node* v = variation;
    for (int i = 0; i < skip; ++i) {
        if (!is_board_move(v)) goto done;
        cur_ply = 2;
        refresh_cur_pointers();
        play_node(v, side_v);
        side_v = opponent_of(side_v);
        v = v->child;
    }
    for (const kifu_node* a = author;;) {
        // Positions are compared only after a move by each side. In two lines of three moves there
        // is one comparison, after the second; the third is played but the next node ends the
        // walk.
        for (int k = 0; k < 2; ++k) {
            if (!is_board_move(a) || !is_board_move(v)) goto done;
            cur_ply = 1;
            refresh_cur_pointers();
            play_node(a, side_a);
            side_a = opponent_of(side_a);
            cur_ply = 2;
            refresh_cur_pointers();
            play_node(v, side_v);
            side_v = opponent_of(side_v);
            a = a->child;
            v = v->child;
        }
        if (compare_plies(1, 2) == 0) {
            result = 1;
            goto done;
        }
    }
// Every exit passes here, since the moves played on plies 1 and 2 leave another ply current and
// the hash no longer that of ply 0.
done:
    (void)saved_ply;
    cur_ply = 0;
    refresh_cur_pointers();
    compute_hash();
    return result;
}

namespace {

// Same first origin: the variation reaches the author's moves one attacker move later in
// another order (a piece moved on along the same path).
int classify_same_origin(const kifu_node* p, const kifu_node* v0) {
    // The walk starts at the reply, i = 2, so odd i are the attacker's moves. Only the answer 2
    // counts for the caller; -1 lets its other tests go on.
    const kifu_node* a = p->child;
    const kifu_node* v = v0->child;
    bool noted = false;
    for (int i = 2; a && v; ++i, a = a->child, v = v->child) {
        // Tested before the moves are compared, because a result node would never match a board
        // move. The recorded line has ended in mate here while the variation still plays on.
        if (is_mate_move(a) && is_board_move(v)) return 2;
        if (i % 2 == 1 && !noted) {
            if (a->to != v->to) return -1;
            if (a->from != v->from) {
                // The same piece went on from two different squares to one: 55-54 then 54-63
                // against 55-64 then 64-63 meets on 63 and gives 2.
                if (a->from == p->to && v->from == v0->to) return 2;
                // A promoting first move carries 0x80 in its destination, while the next origin is
                // a plain square, so the comparison is repeated without that mark. Later than the
                // third move such a difference is allowed once, and from then on the lines must
                // agree exactly.
                if (a->from == target_of(p->to) && v->from == target_of(v0->to)) {
                    if (i == 3) return 2;
                    noted = true;
                    continue;
                }
                return -1;
            }
        } else if (a->from != v->from || a->to != v->to) {
            return -1;
        }
    }
    return -1;
}

// What the promotion walk answers when it neither classifies nor reaches a line's end: the
// position tests decide.
constexpr int walk_stopped = -2;

// Same first move but for the promotion: a mate that only differs in promoting or not. The end
// of either line is final (-1, not found); another difference stops the walk (walk_stopped).
int classify_promotion(const kifu_node* p, const kifu_node* v0) {
    // Expects two first moves with the same origin and square whose destinations differ only by
    // the promotion mark.
    const kifu_node* a = p->child;
    const kifu_node* v = v0->child;
    bool noted = false;
    for (int i = 2;; ++i, a = a->child, v = v->child) {
        if (!a || !v) return -1;
        if (is_mate_move(a) && is_board_move(v)) return 1;
        if (a->from == v->from && a->to == v->to) {
            // The reply lands on the square just moved to, so the piece is captured at once. A
            // captured piece goes to the hand unpromoted, so the choice made no difference.
            if (i == 2 && target_of(a->to) == target_of(p->to)) return 1;
            continue;
        }
        // The attacker moves the same piece on to the same square, again differing only in
        // promotion. This is accepted once; a second difference stops the walk.
        if (!noted && i % 2 == 1 && a->from == v->from && a->from == target_of(p->to) &&
            target_of(a->to) == target_of(v->to)) {
            // At the third move the two lines may have swapped the moment of promotion: one
            // promotes on its first move, the other on its next. Both then have the same promoted
            // piece on the same square.
            if (i == 3) {
                const bool pp = promotes(p->to), ap = promotes(a->to);
                const bool vp = promotes(v0->to), wp = promotes(v->to);
                if ((pp && !ap && !vp && wp) || (!pp && ap && vp && !wp)) return 1;
            }
            noted = true;
            continue;
        }
        return walk_stopped;
    }
}

}  // namespace

// Compares a variation already written to the record with the recorded move, the current node's
// first child; from must be in the record's form, drops included. Gives 4 for a detour, 3 for a
// changed order of moves, 1 or 2 for a choice that makes no real difference, and 0 or -1 when none
// of these applies.
int yozume_classify(int from, int to) {
    if (!kifu_branching || !kifu_current) return 0;
    const kifu_node* p = kifu_current->child;
    if (!p) return -1;
    const kifu_node* v = nullptr;
    for (const kifu_node* s = p->sibling; s; s = s->sibling)
        if (s->from == from && s->to == to) {
            v = s;
            break;
        }
    if (!v) return -1;
    if (p->from == v->from) {
        if (classify_same_origin(p, v) == 2) return 2;
        // Exactly 0x80 means the same square with and without promotion, such as 0x17 and 0x97.
        // Any answer of the walk except walk_stopped is final, so -1 skips the position tests
        // below.
        if ((p->to ^ v->to) == 0x80) {
            const int r = classify_promotion(p, v);
            if (r != walk_stopped) return r;
        }
    }
    if (yozume_same_after(p, v, 0) == 1) return p->from != v->from ? 3 : 2;
    // Tried only after the comparison at equal length failed. The steps are even so that the same
    // side is to move in both positions, and a detour of up to eight plies is recognised.
    for (int skip = 2; skip <= 8; skip += 2)
        if (yozume_same_after(p, v, skip) == 1) return 4;
    return 0;
}

namespace {

// The compact text of a solution move with what it needs no more: no origin for a pawn, lance
// or king move, a knight move onto the far ranks, or the promotions of pawn, lance, knight (onto
// the far ranks) and bishop (onto a corner); no 打 for a pawn drop, nor for drops no board
// piece could make: a lance onto its owner's own back rank, a knight onto its own last two.
std::string tidy_move_text(int from, int to, int piece, int previous_to) {
    std::string text = short_move_text(from, to, piece, previous_to);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const int kind = kind_of(piece);
    // Squares are file times ten plus rank, so 91 is file 9, rank 1, and the remainder by ten is
    // the rank.
    const int target = target_of(to);
    const int rank = target % 10;
    const bool far_rank = rank == 1 || rank == 9;
    if (is_drop_from(from)) {
        const bool own_sente = owner_of(piece) == sente;
        const bool plain = kind == kind_pawn ||
                           (kind == kind_lance && rank == (own_sente ? 9 : 1)) ||
                           (kind == kind_knight && (own_sente ? rank >= 8 : rank <= 2));
        const std::string drop = "打";
        // The size test comes first because the subtraction is unsigned: for a shorter text it
        // would wrap and compare would throw.
        if (plain && text.size() >= drop.size() &&
            text.compare(text.size() - drop.size(), drop.size(), drop) == 0)
            text.erase(text.size() - drop.size());
        return text;
    }
    const bool corner = target == 11 || target == 19 || target == 91 || target == 99;
    bool plain = kind == kind_pawn || kind == kind_lance || kind == kind_king ||
                 (kind == kind_knight && far_rank);
    // For a promoting move this list replaces the one above instead of adding to it, which is why
    // pawn, lance and knight are named again.
    if (promotes(to))
        plain = kind == kind_pawn || kind == kind_lance || (kind == kind_knight && far_rank) ||
                (kind == kind_bishop && corner);
    if (plain && !text.empty() && text.back() == ')') {
        const std::size_t open = text.rfind('(');
        if (open != std::string::npos) text.erase(open);
    }
    return text;
}

}  // namespace

// Words the line in tsume_solution from the current position without touching the record; used
// when the record takes no branches. An entry with origin 0 ends the line.
std::string yozume_line_text() {
    cur_ply = 0;
    refresh_cur_pointers();
    std::string text;
    int side = teban;
    int previous_to = 0;
    int played = 0;
    // The line is played on ply 1 so that each move's text sees its own position.
    copy_ply(0, 1);
    cur_ply = 1;
    refresh_cur_pointers();
    for (int i = 0; i < tsume_max_ply && tsume_solution[i].from; ++i) {
        const tsume_solution_move& m = tsume_solution[i];
        int from = m.from;
        if (is_drop_from(from)) from = find_hand_slot(side, m.piece & 7);
        // The first move is worded on ply 0, where nothing has been played. A hand slot found on
        // ply 1 is still valid there, as ply 1 is at this point an exact copy.
        if (i == 0) {
            cur_ply = 0;
            refresh_cur_pointers();
            text += move_text_on_board(3, 1, from, m.to, 0);
            cur_ply = 1;
            refresh_cur_pointers();
        } else {
            text += side == sente ? "▲" : "△";
            // cur_board[from] must be read before make_move, which takes the piece away from its
            // origin.
            text += tidy_move_text(from, m.to, cur_board[from], previous_to);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        make_move(move_word(from, m.to));
        side = opponent_of(side);
        previous_to = target_of(m.to);
        ++played;
    }
    cur_ply = 0;
    refresh_cur_pointers();
    compute_hash();
    // A line of 5 moves found at move 4 ends in "まで5手詰（計9手詰）"; at move 0 the total is left out.
    text += format_count("まで%d手詰", played);
    if (cur_move_no > 0) text += format_count("（計%d手詰）", cur_move_no + played);
    return text;
}

// Searches the current position once, with the moves in yozume_excluded barred. Gives 1 for a
// genuine other mate, 2 for one that was classified as a detour, changed order or free choice, and
// otherwise the search's code of 0 or below. After a positive answer cur_move holds the mate's
// first move, ready to be excluded.
int yozume_check_position(int attacker, int limit, int seconds, int method) {
    const std::time_t start = platform::wall_clock();
    const int saved_normal_play = normal_play;
    normal_play = 0;
    cur_ply = 0;
    refresh_cur_pointers();
    sort_ties_reversed = 0;
    compute_hash();
    count_hands();
    kai_requested_nodes = clamp_kai_nodes(kai_hash_memory);
    mate_hash_requested_entries = clamp_table_entries(short_mate_memory);
    if (kai_hash_alloc() != 0) {
        normal_play = saved_normal_play;
        return tsume_no_memory;
    }
    // From here on each return has to free the kai table, which stays allocated until the mate
    // found has been written to the record.
    if (mate_hash_alloc() != 0 || alloc_method_table(method) != 0) {
        mate_hash_free();
        kai_hash_free();
        normal_play = saved_normal_play;
        return tsume_no_memory;
    }
    const int saved_method = tsume_method;
    tsume_mode = tsume_mode_kind::solution_wanted;
    mate_result_store_on = 0;
    tsume_exclude_on = 1;
    tsume_method = method;
    // Cleared beforehand because the test after the search reads the first entry: a line left from
    // an earlier position would pass for a mate found now.
    tsume_solution[0] = {};
    tsume_solve_error = 0;
    const int progress = yozume_progress_limit_on ? yozume_progress_limit : 2047;
    search_call call{method, attacker, limit, seconds * 1000, progress, 0};
    // An exception becomes a result code, so that the flags are reset and the tables freed below
    // in this case too. The line is emptied since it may be half written.
    try {
        tsume_run_with_large_stack(run_search, &call);
    } catch (...) {
        call.result = tsume_caught_code();
        tsume_solution[0] = {};
    }
    tsume_method = saved_method;
    tsume_exclude_on = 0;
    tsume_mode = tsume_mode_kind::off;
    free_method_table(method);
    mate_hash_free();
    normal_play = 1;
    put_back_ply0();
    const int result = call.result;

    // A mate proven without a line is still an alternative first move; a line the
    // verification refuted is none.
    if (result <= 0 && (result != tsume_no_line || !tsume_solution[0].from)) {
        kai_hash_free();
        // Running out of time or progress is noted at the position itself, so the reader of the
        // record can see where the check is incomplete. Other failures leave no comment.
        if (result == tsume_time_over) {
            kifu_add_comment_to(kifu_current,
                                format_count("余詰検査：時間オーバ(%d秒)\n", seconds));
            platform::play_warning_beep();
        } else if (result == tsume_progress_over) {
            kifu_add_comment_to(kifu_current,
                                format_count("余詰検査：進行度オーバ(%d)\n", progress));
            platform::play_warning_beep();
        }
        return result;
    }

    const int elapsed = static_cast<int>(platform::wall_clock() - start);
    int from = cur_move.from;
    const int to = cur_move.to;
    // For a drop, from is a hand slot, which means something only on this board. It is turned into
    // a kind now, before the solution is written, and that kind is what the record and the
    // exclusion list use.
    const int kind = is_drop_from(from) ? (cur_board[from] & 7) : 0;
    std::string comment;
    int classified = -1;
    if (kifu_branching) {
        const int written = tsume_write_solution(kind ? kind : from, to, elapsed, method);
        put_back_ply0();
        // With -2 the record had no room for the line, so there is nothing to compare; the mate is
        // counted as a genuine one and its text is kept in the comment.
        if (written == -2) {
            ++yozume_count;
            comment = "余詰？（***棋譜サイズオーバ）" + tsume_solution_text + "\n";
        } else {
            // Rebuilds the record's form of a drop, which yozume_classify looks for among the
            // siblings: kind 3 is 0x93 for sente and 0x83 for gote.
            const int node_from = kind ? (0x80 | kind | (attacker == sente ? 0x10 : 0)) : from;
            classified = yozume_classify(node_from, to);
            const char* label = "余詰";
            if (classified == 4) {
                ++ukai_count;
                label = "迂回";
            } else if (classified == 3) {
                ++tejun_zengo_count;
                label = "手順前後";
            } else if (classified == 1 || classified == 2) {
                ++higentei_count;
                label = "非限定";
            } else {
                // Both 0 and -1 end here: a mate that could not be explained by the recorded line
                // counts as another solution.
                ++yozume_count;
            }
            comment = std::string(label) + tsume_solution_text + "\n";
        }
    } else {
        ++yozume_count;
        comment = "余詰" + yozume_line_text() + "\n";
    }
    kifu_add_comment_to(kifu_current, comment);
    kai_hash_free();
    put_back_ply0();
    // Set last, after the record and ply 0 have been worked on, because check_one_position takes
    // the next move to exclude from here.
    cur_move = {static_cast<std::uint8_t>(kind ? kind : from), static_cast<std::uint8_t>(to)};
    return classified >= 1 ? 2 : 1;
}

namespace {

// The move n plies ahead of the current node on its line (n >= 1), or none.
const kifu_node* ahead(int n) {
    const kifu_node* node = kifu_current;
    for (int i = 0; i < n && node; ++i) node = node->child;
    return node;
}

// The searches at one position: the author's move and each alternative found are excluded
// in turn. The last search's result.
int check_one_position(int attacker, int limit, int seconds, int method) {
    // The current node must have a board move as its child; both callers test ahead(1) before
    // calling.
    const kifu_node* author = kifu_current->child;
    yozume_excluded_count = 1;
    yozume_excluded[0] = excluded_form(author->from, author->to);
    for (;;) {
        const int r = yozume_check_position(attacker, limit, seconds, method);
        // The loop normally ends here, when no further mate exists beside the excluded moves. Each
        // pass is a complete new search, so the time limit applies to every pass, not to the
        // position.
        if (r <= 0) return r;
        show_cook_check_counts(yozume_count, higentei_count, tejun_zengo_count, ukai_count);
        platform::set_status_right(yozume_counts_text());
        platform::play_warning_beep();
        // Without yozume_check_all the first alternative is enough. The size test keeps the write
        // below inside the array.
        if (!yozume_check_all || yozume_excluded_count >= static_cast<int>(yozume_excluded.size()))
            return r;
        yozume_excluded[yozume_excluded_count++] = excluded_form(cur_move.from, cur_move.to);
    }
}

// A result that ends the whole check. A search thread that could not be started is told
// by the command's own ending.
bool ends_check(int r) {
    if (r == tsume_no_memory) {
        platform::show_error("メモリ不足のため中止します。", tsume_product_name);
        return true;
    }
    return r == tsume_stopped || r == tsume_no_thread;
}

int final_answer(int last) {
    // These codes describe only the last position searched, and the check as a whole still ran to
    // its end, so the count is the answer. Other codes are passed on.
    if (last >= 0 || last == tsume_time_over || last == tsume_no_mate ||
        last == tsume_progress_over || last == tsume_no_line)
        return yozume_count;
    return last;
}

int check_from_current(int limit_mode, int attacker, int n, int seconds, int method) {
    const int start = cur_move_no;
    // The number of the last board move of the line.
    int last = cur_move_no;
    for (const kifu_node* node = kifu_current->child; is_board_move(node); node = node->child)
        ++last;
    // The limit is the moves left plus n: with 7 moves ahead and n = 4 it is 11, then 9 two plies
    // on. With limit_mode 1 it stays n, and methods 1 and 2 use a fixed limit instead.
    int f = last - cur_move_no + n;
    int r = 0;
    for (;;) {
        if (!is_board_move(ahead(1))) break;
        const int limit = method != 0 ? 1599 : limit_mode == 1 ? n : f;
        r = check_one_position(attacker, limit, seconds, method);
        // ends_check is asked first because it also shows the memory message. A stop returns with
        // the record at the position being searched; the two failures below leave the loop, so the
        // record goes back to the start.
        if (ends_check(r) && r == tsume_stopped) return r;
        if (r == tsume_no_memory || r == tsume_no_thread) break;
        f -= 2;
        // Four more board moves are required, so a position with only the mating move left is not
        // searched. In a 7-move line the checks are made at moves 0, 2 and 4.
        if (!is_board_move(ahead(4))) break;
        kifu_susumeru();
        kifu_susumeru();
    }
    kifu_modosu_to(start);
    return final_answer(r);
}

}  // namespace

int run_yozume_check(int limit_mode, int attacker, int n, int promo_free, int seconds, int method,
                     int order, int drop_free) {
    yozume_promo_free = promo_free;
    yozume_drop_free = drop_free;
    attacker = attacker ? sente : gote;
    put_back_ply0();
    // The defender's king must be on the board and not yet attacked, otherwise there is no problem
    // to solve and the counters keep their old values.
    const int king = cur_piece_list[opponent_king_slot(attacker)];
    if (!is_board_square(king)) return tsume_no_king;
    if (is_attacked(king, attacker)) return tsume_in_check;
    const kifu_node* end = kifu_current;
    while (end && end->child) end = end->child;
    // A line may simply stop, or end in mate or an interruption. Any other result means it is no
    // mate solution to compare with.
    if (end && end != kifu_current && end->is_result() && end->to != kifu_mated &&
        end->to != kifu_interrupt)
        return yozume_bad_line;

    yozume_reset_counts();
    if (order == 1) return check_from_current(limit_mode, attacker, n, seconds, method);

    const int start = cur_move_no;
    // Goes to the last position worth checking: in a 7-move line from move 0 it stops at move 4,
    // with three moves left. That is where the 3 in h comes from.
    while (is_board_move(ahead(4)))
        if (kifu_susumeru() != 0) break;
    int h = n + 3;
    int r = 0;
    for (;;) {
        if (is_board_move(ahead(1))) {
            const int limit = method != 0 ? 1599 : limit_mode == 1 ? n : h;
            r = check_one_position(attacker, limit, seconds, method);
            // Nothing was checked when no search could start: the record goes back to where
            // the command found it.
            if (r == tsume_no_thread) kifu_modosu_to(start);
            if (ends_check(r)) return r;
        }
        // Two plies back there are two more moves to the mate, so the limit grows by 2, giving
        // each position the same limit as in the forward order.
        h += 2;
        // Tested before each single step, so the record never goes back beyond the move at which
        // the command was given.
        if (cur_move_no <= start) break;
        kifu_modosu();
        if (cur_move_no <= start) break;
        kifu_modosu();
    }
    return final_answer(r);
}

}  // namespace quendo
