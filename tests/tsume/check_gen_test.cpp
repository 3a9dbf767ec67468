// The check generator against brute force: on generated positions the full-mode list must
// hold exactly the legal checking moves (pawn-drop mates excluded), each tagged as direct,
// discovered or double check as it really is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "load_position.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/step_table.h"
#include "search/engine_flags.h"
#include "tsume/check_gen.h"

namespace quendo {
namespace {

using test::RefMoveKey;

// A random position with both kings, the attacker (sente or gote) to move and neither king
// in check; pieces respect the counts of a set and the placement rules.
ref::Pos random_position(std::mt19937& rng) {
    auto rnd = [&](int n) { return static_cast<int>(rng() % n); };
    static const int limit[8] = {0, 18, 4, 4, 4, 4, 2, 2};
    for (;;) {
        ref::Pos p;
        int used[8] = {};
        int bk = 0;
        const int defender = rnd(2) ? ref::G : ref::S;
        const int attacker = defender ^ ref::S;
        const int kf = 1 + rnd(9), kr = 1 + rnd(9);
        const int dk = kf * 10 + kr;
        p.b[dk] = static_cast<std::uint8_t>(defender | 8);
        if (rnd(3)) {
            do bk = (1 + rnd(9)) * 10 + 1 + rnd(9);
            while (p.b[bk] || (std::abs(bk / 10 - kf) <= 1 && std::abs(bk % 10 - kr) <= 1));
            p.b[bk] = static_cast<std::uint8_t>(attacker | 8);
        }
        const int pieces = 3 + rnd(14);
        for (int i = 0; i < pieces; ++i) {
            const int kind = 1 + rnd(7);
            if (used[kind] >= limit[kind]) continue;
            const int side = rnd(5) < 3 ? attacker : defender;
            // Most pieces near the defender's king, where the checks are.
            int s;
            if (rnd(4)) {
                const int f = kf + rnd(7) - 3, r = kr + rnd(7) - 3;
                s = f * 10 + r;
            } else {
                s = (1 + rnd(9)) * 10 + 1 + rnd(9);
            }
            if (!ref::on_board(s) || p.b[s]) continue;
            int code = side | kind;
            if (kind != 5 && rnd(4) == 0) code |= 8;
            if (!(code & 8) && !ref::can_stand(side, kind, s)) continue;
            if (kind == 1 && !(code & 8)) {
                bool twice = false;
                for (int r = 1; r <= 9; ++r) twice |= p.b[s / 10 * 10 + r] == (side | 1);
                if (twice) continue;
            }
            p.b[s] = static_cast<std::uint8_t>(code);
            ++used[kind];
        }
        for (int i = rnd(6); i > 0; --i) {
            const int kind = 1 + rnd(7);
            if (used[kind] >= limit[kind]) continue;
            ++p.hand[ref::idx(rnd(4) ? attacker : defender)][kind];
            ++used[kind];
        }
        p.stm = attacker;
        if (ref::in_check(p, defender) || ref::in_check(p, attacker)) continue;
        return p;
    }
}

struct Listed {
    int tag;
    int priority;
};

std::map<RefMoveKey, Listed> generate(const ref::Pos& p, int mode) {
    test::load_ref_position(p);
    build_attack_map_raw();
    const int king = cur_piece_list[opponent_king_slot(p.stm)];
    oute_gen_raw(king, p.stm, mode);
    std::map<RefMoveKey, Listed> out;
    for (int i = 0; i < check_list.count; ++i) {
        const check_entry& e = check_list.entries[i];
        const bool drop = e.from >= 100;
        const RefMoveKey k{drop ? 0 : e.from, drop ? (cur_board[e.from] & 7) : 0, e.to & 0x7f,
                           (e.to & 0x80) != 0};
        out[k] = {e.tag, e.priority};
    }
    return out;
}

// The tag a check really has: 0 when the moved piece alone checks, the slider's square when
// only another piece checks, that square + 0x80 when both do.
int real_tag(const ref::Pos& p, const ref::Move& m) {
    const ref::Pos q = ref::make(p, m);
    const int king = ref::king_square(q, q.stm);
    bool mover = false;
    int other = 0;
    for (int s = 11; s <= 99; ++s) {
        if (!ref::on_board(s) || !q.b[s] || (q.b[s] & ref::S) != p.stm) continue;
        if (!ref::attacks(q, s, king)) continue;
        if (s == m.to)
            mover = true;
        else
            other = s;
    }
    if (mover && other) return other | 0x80;
    return mover ? 0 : other;
}

TEST(CheckGenerator, FullModeEqualsBruteForceOnGeneratedPositions) {
    std::mt19937 rng(20240601);
    normal_play = 0;
    int compared = 0, checks = 0;
    for (int n = 0; n < 2000; ++n) {
        const ref::Pos p = random_position(rng);
        const auto listed = generate(p, 4);
        std::set<RefMoveKey> brute;
        for (const auto& m : ref::checking_moves(p)) brute.insert(test::ref_move_key(m));
        const std::string where = ref::to_sfen(p);
        for (const auto& m : ref::checking_moves(p)) {
            const auto it = listed.find(test::ref_move_key(m));
            ASSERT_NE(it, listed.end())
                << "missing check " << ref::csa_text(p, m) << " in " << where;
            EXPECT_EQ(it->second.tag, real_tag(p, m)) << ref::csa_text(p, m) << " in " << where;
            EXPECT_GE(it->second.priority, 1);
        }
        // Anything more must be a move that leaves the attacker's own king attacked.
        for (const auto& [k, l] : listed) {
            if (brute.count(k)) continue;
            const auto [from, kind, to, promote] = k;
            const ref::Move m{from, kind, to, promote};
            bool pseudo = false;
            for (const auto& q : ref::pseudo_moves(p)) pseudo |= q == m;
            ASSERT_TRUE(pseudo) << "not a move: " << ref::csa_text(p, m) << " in " << where;
            EXPECT_TRUE(ref::in_check(ref::make(p, m), p.stm))
                << "listed non-check " << ref::csa_text(p, m) << " in " << where;
        }
        checks += static_cast<int>(brute.size());
        ++compared;
    }
    EXPECT_EQ(compared, 2000);
    EXPECT_GT(checks, 4000) << "the positions should offer plenty of checks";
    normal_play = 1;
}

// The sliders' walk cut to the squares they could check from must list what piece_targets
// lists, in its order, less the squares off the king's lines that suit the kind and not next
// to the king: for every lance, bishop, rook, horse and dragon of generated positions and
// every king square.
TEST(CheckGenerator, CheckingTargetsArePieceTargetsThatMayCheck) {
    std::mt19937 rng(20261217);
    int compared = 0;
    for (int n = 0; n < 400; ++n) {
        test::load_ref_position(random_position(rng));
        for (int from = 11; from <= 99; ++from) {
            if (!is_board_square(from) || !is_piece(cur_board[from])) continue;
            const int kind = cur_board[from] & 15;
            const bool straight = kind == kind_rook || kind == kind_dragon;
            const bool diagonal = kind == kind_bishop || kind == kind_horse;
            if (!straight && !diagonal && kind != kind_lance) continue;
            sq_list all;
            piece_targets(from, all);
            for (int king = 11; king <= 99; ++king) {
                if (!is_board_square(king)) continue;
                std::vector<int> expected;
                for (int i = 0; i < all.count; ++i) {
                    const int to = all.square[i];
                    const int line = std::abs(line_step_between(to, king));
                    const bool may_check = distance_table[to][king] == 1 ||
                                           (straight   ? line == 1 || line == 10
                                            : diagonal ? line == 9 || line == 11
                                                       : to != king && to / 10 == king / 10);
                    if (may_check) expected.push_back(to);
                }
                sq_list got;
                ASSERT_EQ(checking_targets(from, king, got), got.count);
                ASSERT_EQ(std::vector<int>(got.square, got.square + got.count), expected)
                    << "piece " << int{cur_board[from]} << " on " << from << ", king on " << king;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 50000);
}

}  // namespace
}  // namespace quendo
