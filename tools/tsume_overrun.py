#!/usr/bin/env python3
"""How far a mate solve runs past its time limit, on generated positions.

Each position is solved by `quendo-cli solve FILE --method M --time-ms T` with every binary
given (--cli, once or more), the binaries one after the other on the same position so that a
pair sees the same machine load. The position families are the ones where the escape tests
nest deepest: the defending king in the open or on an edge, long sliders of both sides around
it, many pieces in both hands; and the mate problems of tests/data/tsume with their free
pieces moved into the defender's hand and an attacker's slider or two added.

    tools/tsume_overrun.py --cli build/release/tools/quendo-cli --count 200 --ms 1000
    tools/tsume_overrun.py --cli /tmp/before/quendo-cli --cli build/release/tools/quendo-cli \\
        --count 300 --seed 7 --ms 1000 --keep /tmp/overruns

Prints one line a position (wall and CPU milliseconds of each run, the result code, the SFEN)
when it overran by more than --show ms, then per binary: positions, how many ran past the
limit by more than 50 ms, the worst wall and CPU overrun with its position, and the median
and 90th percentile of the wall overrun. --keep writes each shown position as CSA there.
The wall time is the process's, so it includes start-up (a few ms) and the table set-up.
"""
import argparse
import os
import random
import resource
import subprocess
import sys
import tempfile
import time

KINDS = {"p": "FU", "l": "KY", "n": "KE", "s": "GI", "g": "KI", "b": "KA", "r": "HI", "k": "OU"}
PROMOTED = {"p": "TO", "l": "NY", "n": "NK", "s": "NG", "b": "UM", "r": "RY"}
TOTALS = {"r": 2, "b": 2, "g": 4, "s": 4, "n": 4, "l": 4, "p": 18}
ORDER = "rbgsnlp"


# A board is a dict (file, rank) -> (side, letter, promoted); side 'b' sente, 'w' gote.
def parse_sfen(sfen):
    board_text, side, hands = sfen.split()[:3]
    board = {}
    for r, row in enumerate(board_text.split("/"), start=1):
        f = 9
        promoted = False
        for ch in row:
            if ch.isdigit():
                f -= int(ch)
            elif ch == "+":
                promoted = True
            else:
                board[(f, r)] = ("b" if ch.isupper() else "w", ch.lower(), promoted)
                promoted = False
                f -= 1
    hand = {"b": {}, "w": {}}
    count = 0
    if hands != "-":
        for ch in hands:
            if ch.isdigit():
                count = count * 10 + int(ch)
            else:
                s = "b" if ch.isupper() else "w"
                hand[s][ch.lower()] = hand[s].get(ch.lower(), 0) + (count or 1)
                count = 0
    return board, side, hand


def to_sfen(board, side, hand):
    rows = []
    for r in range(1, 10):
        row, empty = "", 0
        for f in range(9, 0, -1):
            if (f, r) not in board:
                empty += 1
                continue
            if empty:
                row += str(empty)
                empty = 0
            s, k, pr = board[(f, r)]
            row += ("+" if pr else "") + (k.upper() if s == "b" else k)
        rows.append(row + (str(empty) if empty else ""))
    hands = ""
    for s in "bw":
        for k in ORDER:
            n = hand[s].get(k, 0)
            if n:
                hands += (str(n) if n > 1 else "") + (k.upper() if s == "b" else k)
    return "/".join(rows) + f" {side} {hands or '-'} 1"


def to_csa(board, side, hand):
    lines = ["V2.2"]
    for r in range(1, 10):
        row = f"P{r}"
        for f in range(9, 0, -1):
            if (f, r) not in board:
                row += " * "
            else:
                s, k, pr = board[(f, r)]
                row += ("+" if s == "b" else "-") + (PROMOTED[k] if pr else KINDS[k])
        lines.append(row)
    for s, mark in (("b", "+"), ("w", "-")):
        pieces = "".join(f"00{KINDS[k]}" * hand[s].get(k, 0) for k in ORDER)
        if pieces:
            lines.append(f"P{mark}{pieces}")
    lines.append("+" if side == "b" else "-")
    return "\n".join(lines) + "\n"


def steps(side, kind, promoted):
    fwd = -1 if side == "b" else 1  # rank step towards the other side
    gold = [(0, fwd), (1, fwd), (-1, fwd), (1, 0), (-1, 0), (0, -fwd)]
    king = [(a, b) for a in (-1, 0, 1) for b in (-1, 0, 1) if a or b]
    orth = [(1, 0), (-1, 0), (0, 1), (0, -1)]
    diag = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
    if kind == "r":
        return orth, diag if promoted else []
    if kind == "b":
        return diag, orth if promoted else []
    if promoted or kind == "g":
        return [], gold
    if kind == "l":
        return [(0, fwd)], []
    if kind == "p":
        return [], [(0, fwd)]
    if kind == "n":
        return [], [(1, 2 * fwd), (-1, 2 * fwd)]
    if kind == "s":
        return [], [(0, fwd), (1, fwd), (-1, fwd), (1, -fwd), (-1, -fwd)]
    return [], king


def attacked(board, square, by):
    for (f, r), (s, k, pr) in board.items():
        if s != by:
            continue
        slides, jumps = steps(s, k, pr)
        for df, dr in jumps:
            if (f + df, r + dr) == square:
                return True
        for df, dr in slides:
            x, y = f + df, r + dr
            while 1 <= x <= 9 and 1 <= y <= 9:
                if (x, y) == square:
                    return True
                if (x, y) in board:
                    break
                x, y = x + df, y + dr
    return False


def placeable(side, kind, promoted, rank):
    if promoted:
        return True
    last = 1 if side == "b" else 9
    if kind in "pl" and rank == last:
        return False
    if kind == "n" and (rank == last or rank == last + (1 if side == "b" else -1)):
        return False
    return True


def left_over(board, hand):
    used = {k: 0 for k in TOTALS}
    for s, k, _ in board.values():
        if k != "k":
            used[k] += 1
    for s in "bw":
        for k, n in hand[s].items():
            used[k] += n
    return {k: TOTALS[k] - used[k] for k in TOTALS}


def legal(board, side):
    defender = "w" if side == "b" else "b"
    kings = [sq for sq, (s, k, _) in board.items() if k == "k" and s == defender]
    if len(kings) != 1:
        return False
    for (f, r), (s, k, pr) in board.items():
        if not placeable(s, k, pr, r):
            return False
    for s in "bw":
        files = [f for (f, r), (t, k, pr) in board.items() if t == s and k == "p" and not pr]
        if len(files) != len(set(files)):
            return False
    return not attacked(board, kings[0], side)


def add_piece(rng, board, side, kind, near=None, spread=3):
    for _ in range(40):
        if near:
            f = max(1, min(9, near[0] + rng.randint(-spread, spread)))
            r = max(1, min(9, near[1] + rng.randint(-spread, spread)))
        else:
            f, r = rng.randint(1, 9), rng.randint(1, 9)
        promoted = kind in "rbslnp" and rng.random() < 0.35
        if (f, r) in board or not placeable(side, kind, promoted, r):
            continue
        board[(f, r)] = (side, kind, promoted)
        return True
    return False


def open_king(rng):
    """Gote's king in the open or on an edge, sliders of both sides, full hands."""
    board = {}
    king = (rng.randint(1, 9), rng.choice([1, 1, 2, 2, 3, 4, 5]))
    board[king] = ("w", "k", False)
    pool = {k: n for k, n in TOTALS.items()}
    for _ in range(rng.randint(2, 4)):
        kind = rng.choice("rrbbll")
        if pool[kind]:
            if add_piece(rng, board, "b", kind):
                pool[kind] -= 1
    for _ in range(rng.randint(1, 4)):
        kind = rng.choice("gsnp" if rng.random() < 0.7 else "rbl")
        if pool[kind] and add_piece(rng, board, "b", kind, king, 3):
            pool[kind] -= 1
    for _ in range(rng.randint(0, 4)):
        kind = rng.choice("gsrbl")
        if pool[kind] and add_piece(rng, board, "w", kind, king, 2):
            pool[kind] -= 1
    hand = {"b": {}, "w": {}}
    for kind in "rbgsnl":
        for _ in range(pool[kind]):
            if rng.random() < 0.3:
                hand["b"][kind] = hand["b"].get(kind, 0) + 1
                pool[kind] -= 1
    return board, hand


def corridor(rng):
    """Gote's king at the end of an open line, boxed in by its own pieces, with sente's sliders
    covering the line's squares and a slider in hand to check along it: every interposition
    is answered by a capture that renews the check."""
    board = {}
    pool = {k: n for k, n in TOTALS.items()}
    king = (rng.randint(1, 9), 1) if rng.random() < 0.7 else (rng.choice([1, 9]), rng.randint(1, 5))
    board[king] = ("w", "k", False)
    for df in (-1, 0, 1):
        for dr in (0, 1):
            sq = (king[0] + df, king[1] + dr)
            if sq != king and 1 <= sq[0] <= 9 and 1 <= sq[1] <= 9 and rng.random() < 0.6:
                kind = rng.choice("gsp")
                if pool[kind]:
                    board[sq] = ("w", kind, False)
                    pool[kind] -= 1
    for _ in range(rng.randint(3, 8)):
        kind = rng.choice("rrbbllsgn")
        if pool[kind] and add_piece(rng, board, "b", kind, king, 5):
            pool[kind] -= 1
    hand = {"b": {}, "w": {}}
    for kind in rng.sample("rlbl", rng.randint(1, 3)):
        if pool[kind]:
            hand["b"][kind] = hand["b"].get(kind, 0) + 1
            pool[kind] -= 1
    return board, hand


def perturbed(rng, problems):
    board, _, hand = parse_sfen(rng.choice(problems))
    hand = {"b": dict(hand["b"]), "w": {}}
    kings = [sq for sq, (s, k, _) in board.items() if s == "w" and k == "k"]
    for _ in range(rng.randint(0, 3)):
        add_piece(rng, board, "b", rng.choice("rbl"))
    if rng.random() < 0.5:
        add_piece(rng, board, "w", rng.choice("rbgs"), kings[0], 2)
    return board, hand


def position(rng, problems):
    for _ in range(1000):
        pick = rng.random()
        if pick < 0.3:
            board, hand = perturbed(rng, problems)
        elif pick < 0.6:
            board, hand = open_king(rng)
        else:
            board, hand = corridor(rng)
        rest = left_over(board, hand)
        if any(n < 0 for n in rest.values()):
            continue
        # Every piece not on the board or in sente's hand is gote's (pawns included).
        hand["w"] = {k: n for k, n in rest.items() if n > 0}
        if legal(board, "b"):
            return board, "b", hand
    raise RuntimeError("no legal position generated")


def solve(cli, path, method, ms):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    done = subprocess.run([cli, "solve", path, "--method", str(method), "--time-ms", str(ms)],
                          capture_output=True, text=True)
    wall = (time.monotonic() - start) * 1000
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1000
    result = done.stdout.split()[0] if done.stdout else f"exit={done.returncode}"
    return wall, cpu, result


def load_problems(root):
    out = []
    for name in ("problems.txt", "long_problems.txt"):
        path = os.path.join(root, "tests", "data", "tsume", name)
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    out.append(" ".join(line.split()[2:6]))
    return out


def percentile(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, int(q * len(values)))] if values else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--cli", action="append", required=True)
    ap.add_argument("--count", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--ms", type=int, default=1000)
    ap.add_argument("--method", type=int, default=0)
    ap.add_argument("--show", type=int, default=100, help="print positions over by this many ms")
    ap.add_argument("--keep", help="folder for the CSA files of the positions shown")
    ap.add_argument("--sfen", action="append", default=[], help="a position to solve first")
    args = ap.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = load_problems(root)
    rng = random.Random(args.seed)
    runs = {cli: [] for cli in args.cli}
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "p.csa")
        for i in range(len(args.sfen) + args.count):
            if i < len(args.sfen):
                board, side, hand = parse_sfen(args.sfen[i])
            else:
                board, side, hand = position(rng, problems)
            with open(path, "w", encoding="utf-8") as f:
                f.write(to_csa(board, side, hand))
            sfen = to_sfen(board, side, hand)
            row = []
            for cli in args.cli:
                wall, cpu, result = solve(cli, path, args.method, args.ms)
                runs[cli].append((wall - args.ms, cpu - args.ms, sfen))
                row.append(f"{wall:7.0f} {cpu:7.0f} {result:>10}")
            if max(r[0] for r in (runs[c][-1] for c in args.cli)) > args.show:
                print(f"{i:4d} " + " | ".join(row) + f"  {sfen}", flush=True)
                if args.keep:
                    with open(os.path.join(args.keep, f"over-{i:04d}.csa"), "w") as f:
                        f.write(to_csa(board, side, hand))
    for cli in args.cli:
        over = [r[0] for r in runs[cli]]
        worst = max(runs[cli], key=lambda r: r[0])
        worst_cpu = max(runs[cli], key=lambda r: r[1])
        print(f"{cli}: positions {len(over)}, over by >50 ms {sum(o > 50 for o in over)}, "
              f"worst wall {worst[0]:.0f} ms ({worst[2]}), worst cpu {worst_cpu[1]:.0f} ms "
              f"({worst_cpu[2]}), median {percentile(over, 0.5):.0f}, "
              f"p90 {percentile(over, 0.9):.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
