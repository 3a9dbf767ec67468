// An independent move generator for checking the rules library: a plain 9 x 9 array, its own
// piece numbering and move tables, copy-make moves, legality by "is my king attacked after the
// move", pawn-drop mate by "does the opponent have any legal reply". It shares no code and no
// tables with src/; only the adapters at the bottom read the library's ply bytes to set up
// the same position. Slow and simple on purpose.
#pragma once

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ref {

// Kinds: 1 pawn, 2 lance, 3 knight, 4 silver, 5 gold, 6 bishop, 7 rook, 8 king, then the
// promoted pawn, lance, knight, silver as 9..12, horse 13, dragon 14.
enum Kind { P = 1, L, N, S, G, B, R, K, PP, PL, PN, PS, H, D };

inline bool can_promote(int kind) {
    return kind == P || kind == L || kind == N || kind == S || kind == B || kind == R;
}
inline int promoted(int kind) {
    switch (kind) {
        case P:
            return PP;
        case L:
            return PL;
        case N:
            return PN;
        case S:
            return PS;
        case B:
            return H;
        case R:
            return D;
    }
    return kind;
}
inline int base_kind(int kind) {
    switch (kind) {
        case PP:
            return P;
        case PL:
            return L;
        case PN:
            return N;
        case PS:
            return S;
        case H:
            return B;
        case D:
            return R;
    }
    return kind;
}

struct Vec {
    int df, dr;
    int slide;  // 1 when the piece may go on along this line
};

// Moves as sente sees them: rank 1 is ahead (dr = -1 is forward). Gote flips dr.
inline std::vector<Vec> moves_of(int kind) {
    const std::vector<Vec> gold = {{-1, -1, 0}, {0, -1, 0}, {1, -1, 0},
                                   {-1, 0, 0},  {1, 0, 0},  {0, 1, 0}};
    switch (kind) {
        case P:
            return {{0, -1, 0}};
        case L:
            return {{0, -1, 1}};
        case N:
            return {{-1, -2, 0}, {1, -2, 0}};
        case S:
            return {{-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
        case G:
        case PP:
        case PL:
        case PN:
        case PS:
            return gold;
        case B:
            return {{1, 1, 1}, {1, -1, 1}, {-1, 1, 1}, {-1, -1, 1}};
        case R:
            return {{1, 0, 1}, {-1, 0, 1}, {0, 1, 1}, {0, -1, 1}};
        case K:
            return {{1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0},
                    {1, 0, 0}, {-1, 0, 0}, {0, 1, 0},  {0, -1, 0}};
        case H:
            return {{1, 1, 1}, {1, -1, 1}, {-1, 1, 1}, {-1, -1, 1},
                    {1, 0, 0}, {-1, 0, 0}, {0, 1, 0},  {0, -1, 0}};
        case D:
            return {{1, 0, 1}, {-1, 0, 1}, {0, 1, 1},  {0, -1, 1},
                    {1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}};
    }
    return {};
}

struct Pos {
    int cell[10][10] = {};  // [file][rank], 1..9; 0 empty, +kind sente, -kind gote
    int hand[2][8] = {};    // [0] sente, [1] gote, by base kind 1..7
    int stm = 0;            // 0 sente, 1 gote
};

struct Move {
    int from_f = 0, from_r = 0;  // 0 for a drop
    int drop = 0;                // the dropped kind
    int to_f = 0, to_r = 0;
    bool promote = false;

    // A canonical text: "77-76", "77-76+", "P*55".
    std::string text() const {
        std::ostringstream o;
        static const char* names = "?PLNSGBR";
        if (drop)
            o << names[drop] << '*' << to_f << to_r;
        else
            o << from_f << from_r << '-' << to_f << to_r << (promote ? "+" : "");
        return o.str();
    }
};

inline bool on_board(int f, int r) {
    return f >= 1 && f <= 9 && r >= 1 && r <= 9;
}
inline int owner(int v) {
    return v > 0 ? 0 : 1;
}
inline int forward(int side) {
    return side == 0 ? -1 : 1;
}

inline Pos start_position() {
    Pos p;
    const int back[10] = {0, L, N, S, G, K, G, S, N, L};
    for (int f = 1; f <= 9; ++f) {
        p.cell[f][1] = -back[f];
        p.cell[f][3] = -P;
        p.cell[f][7] = P;
        p.cell[f][9] = back[f];
    }
    p.cell[2][2] = -B;
    p.cell[8][2] = -R;
    p.cell[8][8] = B;
    p.cell[2][8] = R;
    return p;
}

// Does the side `by` attack (f, r)?
inline bool attacked(const Pos& p, int f, int r, int by) {
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            for (int k = 1;; ++k) {
                const int x = f + k * df, y = r + k * dr;
                if (!on_board(x, y)) break;
                const int v = p.cell[x][y];
                if (!v) continue;
                if (owner(v) == by) {
                    // The piece must move by (-df, -dr) back towards (f, r).
                    for (const Vec& m : moves_of(v > 0 ? v : -v)) {
                        const int mdr = by == 0 ? m.dr : -m.dr;
                        if (m.df == -df && mdr == -dr && (k == 1 || m.slide)) return true;
                    }
                }
                break;
            }
        }
    for (int df : {-1, 1}) {
        const int x = f - df, y = r - 2 * forward(by);
        if (on_board(x, y) && p.cell[x][y] == (by == 0 ? N : -N)) return true;
    }
    return false;
}

inline bool king_attacked(const Pos& p, int side) {
    for (int f = 1; f <= 9; ++f)
        for (int r = 1; r <= 9; ++r)
            if (p.cell[f][r] == (side == 0 ? K : -K)) return attacked(p, f, r, 1 - side);
    return false;  // no king: nothing to attack
}

inline bool in_zone(int side, int r) {
    return side == 0 ? r <= 3 : r >= 7;
}
// Ranks before the end a piece needs to still have a move: pawn and lance 1, knight 2.
inline bool dead_square(int kind, int side, int r) {
    const int ahead = side == 0 ? r - 1 : 9 - r;
    if (kind == P || kind == L) return ahead < 1;
    if (kind == N) return ahead < 2;
    return false;
}

inline Pos play(const Pos& p, const Move& m) {
    Pos q = p;
    const int side = p.stm;
    const int sign = side == 0 ? 1 : -1;
    if (m.drop) {
        q.hand[side][m.drop]--;
        q.cell[m.to_f][m.to_r] = sign * m.drop;
    } else {
        int v = q.cell[m.from_f][m.from_r];
        const int kind = v > 0 ? v : -v;
        q.cell[m.from_f][m.from_r] = 0;
        const int taken = q.cell[m.to_f][m.to_r];
        if (taken) q.hand[side][base_kind(taken > 0 ? taken : -taken)]++;
        q.cell[m.to_f][m.to_r] = sign * (m.promote ? promoted(kind) : kind);
    }
    q.stm = 1 - side;
    return q;
}

std::vector<Move> legal_moves(const Pos& p, bool drop_mate_rule = true);

// Any legal move at all, the pawn-drop mate rule not applied: a pawn check can only be met
// by a king move or a capture, never by a drop, so the rule cannot matter for this answer.
inline bool has_reply(const Pos& p) {
    return !legal_moves(p, false).empty();
}

inline std::vector<Move> legal_moves(const Pos& p, bool drop_mate_rule) {
    std::vector<Move> out;
    const int side = p.stm;
    auto keep_if_legal = [&](const Move& m) {
        const Pos q = play(p, m);
        if (!king_attacked(q, side)) out.push_back(m);
    };
    for (int f = 1; f <= 9; ++f)
        for (int r = 1; r <= 9; ++r) {
            const int v = p.cell[f][r];
            if (!v || owner(v) != side) continue;
            const int kind = v > 0 ? v : -v;
            for (const Vec& m : moves_of(kind)) {
                const int dr = side == 0 ? m.dr : -m.dr;
                for (int k = 1;; ++k) {
                    const int x = f + k * m.df, y = r + k * dr;
                    if (!on_board(x, y)) break;
                    const int w = p.cell[x][y];
                    if (w && owner(w) == side) break;
                    Move mv{f, r, 0, x, y, false};
                    const bool may = can_promote(kind) && (in_zone(side, r) || in_zone(side, y));
                    if (!dead_square(kind, side, y)) keep_if_legal(mv);
                    if (may) {
                        mv.promote = true;
                        keep_if_legal(mv);
                    }
                    if (w || !m.slide) break;
                }
            }
        }
    for (int kind = P; kind <= R; ++kind) {
        if (p.hand[side][kind] == 0) continue;
        for (int f = 1; f <= 9; ++f) {
            if (kind == P) {
                bool pawn = false;
                for (int r = 1; r <= 9; ++r) pawn |= p.cell[f][r] == (side == 0 ? P : -P);
                if (pawn) continue;
            }
            for (int r = 1; r <= 9; ++r) {
                if (p.cell[f][r] || dead_square(kind, side, r)) continue;
                const Move mv{0, 0, kind, f, r, false};
                const Pos q = play(p, mv);
                if (king_attacked(q, side)) continue;
                if (kind == P && drop_mate_rule && king_attacked(q, 1 - side) && !has_reply(q))
                    continue;
                out.push_back(mv);
            }
        }
    }
    return out;
}

inline void perft(const Pos& p, int depth, int level, std::vector<std::uint64_t>& counts) {
    const std::vector<Move> moves = legal_moves(p);
    counts[level] += moves.size();
    if (level + 1 == depth) return;
    for (const Move& m : moves) perft(play(p, m), depth, level + 1, counts);
}

inline std::vector<std::uint64_t> perft(const Pos& p, int depth) {
    std::vector<std::uint64_t> counts(depth, 0);
    if (depth > 0) perft(p, depth, 0, counts);
    return counts;
}

// CSA move text, "+7776FU", "-0055KA": plays it when legal; false otherwise.
inline bool play_csa(Pos& p, const std::string& text) {
    static const char* names[] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                  "OU", "TO", "NY", "NK", "NG", "UM", "RY"};
    if (text.size() != 7 || text[0] != (p.stm == 0 ? '+' : '-')) return false;
    int kind = 0;
    for (int k = 1; k <= 14; ++k)
        if (text.substr(5) == names[k]) kind = k;
    Move m;
    m.from_f = text[1] - '0';
    m.from_r = text[2] - '0';
    m.to_f = text[3] - '0';
    m.to_r = text[4] - '0';
    if (m.from_f == 0) {
        m.from_r = 0;
        m.drop = kind;
    } else {
        const int v = p.cell[m.from_f][m.from_r];
        m.promote = kind != (v > 0 ? v : -v);
    }
    for (const Move& legal : legal_moves(p))
        if (legal.text() == m.text()) {
            p = play(p, m);
            return true;
        }
    return false;
}

// ---- Adapters: the library's ply bytes (piece code: low nibble kind, +8 promoted, bit 7
// sente; 0xFF wall; hand slots from index 111) read into this representation. -------------

inline int kind_from_code(int code) {
    switch (code & 0x0F) {
        case 1:
            return P;
        case 2:
            return L;
        case 3:
            return N;
        case 4:
            return S;
        case 5:
            return G;
        case 6:
            return B;
        case 7:
            return R;
        case 8:
            return K;
        case 9:
            return PP;
        case 10:
            return PL;
        case 11:
            return PN;
        case 12:
            return PS;
        case 14:
            return H;
        case 15:
            return D;
    }
    return 0;
}

inline Pos from_ply_bytes(const std::uint8_t* board, int hand_end, int side_code) {
    Pos p;
    for (int f = 1; f <= 9; ++f)
        for (int r = 1; r <= 9; ++r) {
            const int code = board[f * 10 + r];
            if (!code) continue;
            const int kind = kind_from_code(code);
            p.cell[f][r] = (code & 0x80) ? kind : -kind;
        }
    for (int i = 111; i < hand_end; ++i) {
        const int code = board[i];
        if (!code) continue;
        p.hand[(code & 0x80) ? 0 : 1][kind_from_code(code)]++;
    }
    p.stm = side_code ? 0 : 1;
    return p;
}

inline std::set<std::string> move_texts(const std::vector<Move>& moves) {
    std::set<std::string> out;
    for (const Move& m : moves) out.insert(m.text());
    return out;
}

}  // namespace ref
