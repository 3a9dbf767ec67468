// Setting up mate problems for the solver's tests: the record pool, an empty record with the
// problem's position as its start, and the committed problem suite.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "load_position.h"
#include "position/hand_tally.h"
#include "position/snapshot.h"
#include "position/zobrist.h"
#include "record/kif_writer.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "support/paths.h"
#include "tsume/mate_hash.h"
#include "tsume/short_search.h"
#include "tsume/tsume_state.h"

namespace quendo::test {

// An empty record whose start is the problem. pool_nodes > 0 sizes the record pool anew (the
// default pool holds 4000 nodes).
inline void set_up_problem(const ref::Pos& p, int pool_nodes = 0) {
    ensure_tables();
    static int pool = 0;
    if (pool_nodes > 0 || pool == 0) {
        pool = pool_nodes > 0 ? pool_nodes : 4000;
        kifu_alloc_pool_sized(pool);
        kifu_install_record_link();
    }
    kifu_clear();
    kifu_clear_header();
    load_ref_position(p);
    cur_move_no = 0;
    save_start_position();
    custom_start_flag = 1;
}

// The position of the SFEN set up as a problem and saved as a KIF file of that name in a fresh
// temporary folder; the file's path.
inline std::string save_problem_kif(const char* sfen, const std::string& name) {
    ref::Pos p;
    EXPECT_TRUE(ref::parse_sfen(sfen, p));
    set_up_problem(p);
    const std::string path = make_temp_dir() + name;
    EXPECT_EQ(kifu_write_kif(path), 0);
    return path;
}

struct suite_problem {
    int length = 0;
    std::string first;
    std::string sfen;
    std::string line;  // empty in the short suite
};

// Names a problem in test listings.
inline void PrintTo(const suite_problem& p, std::ostream* os) {
    *os << p.length << " " << p.sfen;
}

// Lines of the suite's form: length, first move, the position's four SFEN fields and, in the
// long problems' file, the verified line as comma-separated CSA texts.
inline std::vector<suite_problem> read_suite_file(const std::string& path) {
    std::ifstream in(path);
    std::vector<suite_problem> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        suite_problem p;
        std::string board, side, hands, number;
        words >> p.length >> p.first >> board >> side >> hands >> number >> p.line;
        p.sfen = board + " " + side + " " + hands + " " + number;
        out.push_back(p);
    }
    return out;
}

inline std::vector<suite_problem> read_suite(const std::string& name) {
    return read_suite_file(data_dir() + "tsume/" + name);
}

}  // namespace quendo::test

namespace quendo::test {

// The solver's line as moves of the independent engine, replayed from the problem.
inline std::vector<ref::Move> solution_moves(const ref::Pos& start) {
    std::vector<ref::Move> out;
    ref::Pos p = start;
    for (int i = 0; i < 1600 && tsume_solution[i].from; ++i) {
        const auto& s = tsume_solution[i];
        ref::Move m;
        if (s.from >= 100) {
            m.from = 0;
            m.kind = s.piece & 7;
        } else {
            m.from = s.from;
        }
        m.to = s.to & 0x7F;
        m.promote = (s.to & 0x80) != 0;
        out.push_back(m);
        p = ref::make(p, m);
    }
    return out;
}

// The moves of a line written by line_text, each matched against the legal moves of its
// position; stops at the first text no legal move has (the result is then shorter).
inline std::vector<ref::Move> line_moves(const ref::Pos& start, const std::string& text) {
    std::vector<ref::Move> out;
    ref::Pos p = start;
    std::istringstream in(text);
    std::string word;
    while (std::getline(in, word, ',')) {
        bool found = false;
        for (const auto& m : ref::legal_moves(p)) {
            if (ref::csa_text(p, m) != word) continue;
            out.push_back(m);
            p = ref::make(p, m);
            found = true;
            break;
        }
        if (!found) break;
    }
    return out;
}

inline std::string line_text(const ref::Pos& start, const std::vector<ref::Move>& line) {
    std::string out;
    ref::Pos p = start;
    for (const auto& m : line) {
        if (!out.empty()) out += ",";
        out += ref::csa_text(p, m);
        p = ref::make(p, m);
    }
    return out;
}

}  // namespace quendo::test

namespace quendo::test {

// The independent check of a solution line: every attacker move is a legal check, every
// defence is legal, the last position is mate, the line is as long as stated, and at every
// defender's move no other defence survives longer than the one played (each is mated within
// the plies the line leaves). With `shortest` the attacker's moves are also checked to mate as
// fast as possible, which costs a full proof at every attacker's position.
inline std::string validate_line(const ref::Pos& start, const std::vector<ref::Move>& line,
                                 int length, bool shortest) {
    if (static_cast<int>(line.size()) != length)
        return "line has " + std::to_string(line.size()) + " moves, not " + std::to_string(length);
    ref::Pos p = start;
    for (int i = 0; i < length; ++i) {
        const ref::Move& m = line[static_cast<std::size_t>(i)];
        const auto legal = ref::legal_moves(p);
        bool found = false;
        for (const auto& l : legal) found |= l == m;
        const std::string where = "move " + std::to_string(i + 1) + " " + ref::csa_text(p, m);
        if (!found) return where + " is not legal";
        const int remaining = length - i;  // plies from here until the mate, this move included
        if (i % 2 == 0) {
            if (!ref::in_check(ref::make(p, m), p.stm ^ ref::S)) return where + " gives no check";
            if (shortest && remaining > 2) {
                ref::Prover prover;
                if (prover.mate_length(p, remaining - 2)) return where + ": a quicker mate exists";
            }
        } else {
            ref::Prover prover;
            for (const auto& d : legal) {
                if (d == m) continue;
                if (!prover.or_node(ref::make(p, d), remaining - 1))
                    return where + ": " + ref::csa_text(p, d) + " holds out longer";
            }
        }
        p = ref::make(p, m);
    }
    if (!ref::is_mate(p)) return "the last position is not mate";
    return {};
}

}  // namespace quendo::test

namespace quendo::test {

// The solver as a source of suggestions for the independent prover: for a position with the
// attacker to move it proposes the first move of the short search's mate within the depth.
// The prover still proves every suggestion itself, so a wrong one costs time, never a wrong
// verdict.
class solver_oracle {
  public:
    solver_oracle() {
        ensure_tables();
        mate_hash_alloc_for({});
    }
    ~solver_oracle() { mate_hash_free(); }
    bool operator()(const ref::Pos& p, int depth, ref::Move& out) {
        load_ref_position(p);
        normal_play = 0;
        tsume_mode = tsume_mode_kind::off;
        mate_hash_key0 = {zobrist_key.stored, zobrist_key.index};
        const int r = tsume_short_search(p.stm, 0, depth, 0);
        normal_play = 1;
        if (r <= 0) return false;
        out = {};
        if (cur_move.from >= 100) {
            out.kind = ply_board[0][cur_move.from] & 7;
        } else {
            out.from = cur_move.from;
        }
        out.to = cur_move.to & 0x7F;
        out.promote = (cur_move.to & 0x80) != 0;
        return true;
    }
};

// validate_line with the solver's suggestions ordering the independent proofs.
inline std::string validate_line_guided(const ref::Pos& start, const std::vector<ref::Move>& line,
                                        int length, long node_limit = 1L << 62) {
    if (static_cast<int>(line.size()) != length)
        return "line has " + std::to_string(line.size()) + " moves, not " + std::to_string(length);
    solver_oracle oracle;
    ref::Pos p = start;
    for (int i = 0; i < length; ++i) {
        const ref::Move& m = line[static_cast<std::size_t>(i)];
        const auto legal = ref::legal_moves(p);
        bool found = false;
        for (const auto& l : legal) found |= l == m;
        const std::string where = "move " + std::to_string(i + 1) + " " + ref::csa_text(p, m);
        if (!found) return where + " is not legal";
        const int remaining = length - i;
        if (i % 2 == 0) {
            if (!ref::in_check(ref::make(p, m), p.stm ^ ref::S)) return where + " gives no check";
        } else {
            ref::Prover prover;
            prover.node_limit = node_limit;
            prover.hint = [&](const ref::Pos& q, int depth, ref::Move& out) {
                return oracle(q, depth, out);
            };
            for (const auto& d : legal) {
                if (d == m) continue;
                try {
                    if (!prover.or_node(ref::make(p, d), remaining - 1))
                        return where + ": " + ref::csa_text(p, d) + " holds out longer";
                } catch (const std::length_error&) {
                    return where + ": " + ref::csa_text(p, d) + " takes too long to prove";
                }
            }
        }
        p = ref::make(p, m);
    }
    if (!ref::is_mate(p)) return "the last position is not mate";
    return {};
}

}  // namespace quendo::test

namespace quendo::test {

// Ply 0 as a search must give it back: board, piece list, hand end, key and hand tallies.
struct ply0_copy {
    std::uint8_t board[board_bytes];
    std::uint8_t list[piece_slots];
    std::uint8_t end;
    zobrist_words key;
    std::uint8_t tally[2][16];
    static ply0_copy take() {
        ply0_copy c;
        std::memcpy(c.board, ply_board[0], sizeof c.board);
        std::memcpy(c.list, piece_list[0], sizeof c.list);
        c.end = hand_end[0];
        c.key = zobrist_key;
        std::memcpy(c.tally, hand_tally, sizeof c.tally);
        return c;
    }
    // The slot bytes of kinds not in hand are stale by design and never read.
    bool operator==(const ply0_copy& o) const {
        if (std::memcmp(board, o.board, sizeof board) || std::memcmp(list, o.list, sizeof list) ||
            end != o.end || !(key == o.key))
            return false;
        for (int s = 0; s < 2; ++s) {
            if (tally[s][0] != o.tally[s][0]) return false;
            for (int kind = 1; kind <= 7; ++kind)
                if (tally[s][2 * kind] != o.tally[s][2 * kind] ||
                    (tally[s][2 * kind] && tally[s][2 * kind + 1] != o.tally[s][2 * kind + 1]))
                    return false;
        }
        return true;
    }
};

}  // namespace quendo::test

namespace quendo::test {

// The validator of solve_support.h, with the one rule it does not know: a defence that holds
// out longer only by an interposition the attacker simply takes, then mating as quickly as
// the line does (無駄合), is no defence. The prover checks the capture and the mate after it:
// the interposition and its capture add their two plies and no more.
inline bool useless_interposition(const ref::Pos& p, const ref::Move& d, int remaining,
                                  ref::Prover& prover) {
    if (p.b[d.to] || (d.from != 0 && (p.b[d.from] & 15) == 8)) return false;
    const ref::Pos after = ref::make(p, d);
    for (const auto& x : ref::checking_moves(after))
        if (x.to == d.to && prover.and_node(ref::make(after, x), remaining + 1)) return true;
    return false;
}

inline std::string validate_line_allowing_useless_interpositions(const ref::Pos& start,
                                                                 const std::vector<ref::Move>& line,
                                                                 int length) {
    if (static_cast<int>(line.size()) != length) return "line has the wrong length";
    solver_oracle oracle;
    ref::Pos p = start;
    for (int i = 0; i < length; ++i) {
        const ref::Move& m = line[static_cast<std::size_t>(i)];
        const auto legal = ref::legal_moves(p);
        const std::string where = "move " + std::to_string(i + 1) + " " + ref::csa_text(p, m);
        if (std::find(legal.begin(), legal.end(), m) == legal.end()) return where + " is not legal";
        const int remaining = length - i;
        if (i % 2 == 0) {
            if (!ref::in_check(ref::make(p, m), p.stm ^ ref::S)) return where + " gives no check";
        } else {
            ref::Prover prover;
            prover.hint = [&](const ref::Pos& q, int depth, ref::Move& out) {
                return oracle(q, depth, out);
            };
            for (const auto& d : legal) {
                if (d == m) continue;
                if (prover.or_node(ref::make(p, d), remaining - 1)) continue;
                if (!useless_interposition(p, d, remaining, prover))
                    return where + ": " + ref::csa_text(p, d) + " holds out longer";
            }
        }
        p = ref::make(p, m);
    }
    // The last position is mate, or every move left is such an interposition.
    if (!ref::in_check(p, p.stm)) return "the last position is not mate";
    ref::Prover prover;
    for (const auto& d : ref::legal_moves(p))
        if (!useless_interposition(p, d, 0, prover)) return "the last position is not mate";
    return {};
}

}  // namespace quendo::test
