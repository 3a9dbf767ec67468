#!/usr/bin/env python3
"""Sparring: quendo-cli against gnushogi at equal time per move.

Each opening is played twice with the colours swapped. Every move of both sides goes through
quendo-cli's own rule check before it is played; mate (no legal reply, counted by quendo-cli's
perft), resignation, repetition (four times the same position; a side that checked throughout
the cycle loses) and the ply cap end a game. Each game is written as CSA and as KIF (through
quendo-cli convert), and summary.txt gives wins, losses, draws, the score and the Elo
difference with its 95 % interval, from quendo's side.

    tools/spar.py --games 4 --seconds 1 --out /tmp/spar
    tools/spar.py --games 40 --quendo-seconds 6 --gnushogi-seconds 5 --jobs 3 --out /tmp/spar5

quendo's think for each move (score, best line, nodes, milliseconds) goes to gameNNN.thinks,
which is what a study of a lost game starts from. --jobs plays that many games at once, each
with its own files; summary.txt is rewritten as each game ends, so a run cut short still has
its figures.

gnushogi is Debian's package; when it is missing the tool installs it through scripts/deps.sh.
"""
import argparse
import math
import os
import queue
import random
import re
import shutil
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Board: squares are (file, rank), 1..9 each; sente (+) moves towards rank 1.
START = {}
for f, p in zip(range(9, 0, -1), ["KY", "KE", "GI", "KI", "OU", "KI", "GI", "KE", "KY"]):
    START[(f, 9)] = ("+", p)
    START[(10 - f, 1)] = ("-", p)
for f in range(1, 10):
    START[(f, 7)] = ("+", "FU")
    START[(f, 3)] = ("-", "FU")
START[(8, 8)] = ("+", "KA")
START[(2, 8)] = ("+", "HI")
START[(2, 2)] = ("-", "KA")
START[(8, 2)] = ("-", "HI")

PROMOTED = {"FU": "TO", "KY": "NY", "KE": "NK", "GI": "NG", "KA": "UM", "HI": "RY"}
UNPROMOTED = {v: k for k, v in PROMOTED.items()}
LETTER = {"FU": "P", "KY": "L", "KE": "N", "GI": "S", "KI": "G", "KA": "B", "HI": "R", "OU": "K"}
PIECE_OF_LETTER = {v: k for k, v in LETTER.items()}

GOLD_STEPS = [(-1, -1), (0, -1), (1, -1), (-1, 0), (1, 0), (0, 1)]
KING_STEPS = [(df, dr) for df in (-1, 0, 1) for dr in (-1, 0, 1) if (df, dr) != (0, 0)]
DIAGONALS = [(-1, -1), (1, -1), (-1, 1), (1, 1)]
ORTHOGONALS = [(0, -1), (0, 1), (-1, 0), (1, 0)]
# Steps and slides of each piece for sente; gote's are mirrored in rank.
STEPS = {
    "FU": [(0, -1)], "KY": [], "KE": [(-1, -2), (1, -2)],
    "GI": [(-1, -1), (0, -1), (1, -1), (-1, 1), (1, 1)],
    "KI": GOLD_STEPS, "TO": GOLD_STEPS, "NY": GOLD_STEPS, "NK": GOLD_STEPS, "NG": GOLD_STEPS,
    "KA": [], "HI": [], "OU": KING_STEPS, "UM": ORTHOGONALS, "RY": DIAGONALS,
}
SLIDES = {"KY": [(0, -1)], "KA": DIAGONALS, "HI": ORTHOGONALS, "UM": DIAGONALS,
          "RY": ORTHOGONALS}


def other(side):
    return "-" if side == "+" else "+"


class Game:
    """The position as the tool tracks it: enough to translate moves and to see checks and
    repetitions; legality itself is quendo-cli's."""

    def __init__(self):
        self.board = dict(START)
        self.hands = {"+": {}, "-": {}}
        self.moves = []  # CSA move texts
        self.times = []  # seconds each move took, 0 for the opening's
        self.side = "+"
        self.history = [self.state()]
        self.in_check = [False]

    def state(self):
        hands = tuple((s, tuple(sorted(self.hands[s].items()))) for s in "+-")
        return (tuple(sorted(self.board.items())), hands, self.side)

    def targets(self, sq, side, piece):
        sign = 1 if side == "+" else -1
        f, r = sq
        for df, dr in STEPS[piece]:
            yield (f + df, r + dr * sign)
        for df, dr in SLIDES.get(piece, []):
            t = (f + df, r + dr * sign)
            while 1 <= t[0] <= 9 and 1 <= t[1] <= 9:
                yield t
                if t in self.board:
                    break
                t = (t[0] + df, t[1] + dr * sign)

    def attacked(self, sq, by):
        return any(s == by and sq in self.targets(at, s, p) for at, (s, p) in self.board.items())

    def checked(self, side):
        kings = [sq for sq, (s, p) in self.board.items() if s == side and p == "OU"]
        return bool(kings) and self.attacked(kings[0], other(side))

    def play(self, csa, seconds=0.0):
        self.times.append(seconds)
        side, f0, r0, f1, r1, piece = csa[0], int(csa[1]), int(csa[2]), int(csa[3]), int(csa[4]), csa[5:7]
        if f0 == 0:
            base = piece
            self.hands[side][base] -= 1
            if not self.hands[side][base]:
                del self.hands[side][base]
        else:
            del self.board[(f0, r0)]
        taken = self.board.get((f1, r1))
        if taken:
            base = UNPROMOTED.get(taken[1], taken[1])
            self.hands[side][base] = self.hands[side].get(base, 0) + 1
        self.board[(f1, r1)] = (side, piece)
        self.moves.append(csa)
        self.side = other(side)
        self.history.append(self.state())
        self.in_check.append(self.checked(self.side))

    def from_gnushogi(self, text):
        """'7g7f', '2d2c+' or 'P*5e' to CSA, for the side to move."""
        m = re.fullmatch(r"([PLNSGBRK])\*([1-9])([a-i])", text)
        if m:
            return "%s00%s%d%s" % (self.side, m.group(2), ord(m.group(3)) - 96,
                                   PIECE_OF_LETTER[m.group(1)])
        m = re.fullmatch(r"([1-9])([a-i])([1-9])([a-i])(\+?)", text)
        if not m:
            return None
        f0, r0, f1, r1 = int(m.group(1)), ord(m.group(2)) - 96, int(m.group(3)), ord(m.group(4)) - 96
        owner = self.board.get((f0, r0))
        if not owner or owner[0] != self.side:
            return None
        piece = PROMOTED.get(owner[1], owner[1]) if m.group(5) else owner[1]
        return "%s%d%d%d%d%s" % (self.side, f0, r0, f1, r1, piece)

    def to_gnushogi(self, csa):
        f0, r0, f1, r1, piece = int(csa[1]), int(csa[2]), int(csa[3]), int(csa[4]), csa[5:7]
        if f0 == 0:
            return "%s*%d%s" % (LETTER[piece], f1, chr(96 + r1))
        promotes = self.board[(f0, r0)][1] != piece
        return "%d%s%d%s%s" % (f0, chr(96 + r0), f1, chr(96 + r1), "+" if promotes else "")

    def quiet_moves(self):
        """Board moves of the side to move that take nothing and do not promote: the pool the
        random opening plies come from (quendo-cli then checks each)."""
        out = []
        for sq, (s, p) in sorted(self.board.items()):
            if s != self.side:
                continue
            for t in self.targets(sq, s, p):
                if 1 <= t[0] <= 9 and 1 <= t[1] <= 9 and t not in self.board:
                    out.append("%s%d%d%d%d%s" % (s, sq[0], sq[1], t[0], t[1], p))
        return out

    def repetition(self):
        """None, or the result of a fourth repetition: 'draw', or the side that loses by
        checking throughout the cycle."""
        now = self.history[-1]
        seen = [i for i, s in enumerate(self.history) if s == now]
        if len(seen) < 4:
            return None
        span = range(seen[0] + 1, len(self.history))
        for checker in "+-":
            # Positions after the checker's moves have the other side to move.
            after = [i for i in span if self.history[i][2] != checker]
            if after and all(self.in_check[i] for i in after):
                return checker
        return "draw"


class Quendo:
    def __init__(self, cli, seconds, level):
        self.cli, self.seconds, self.level = cli, seconds, level

    def run(self, *args):
        r = subprocess.run([self.cli, *args], capture_output=True, text=True)
        return r.returncode, r.stdout

    def legal(self, moves, move):
        rc, out = self.run("check", "--moves", ",".join(moves), move)
        return rc == 0 and out.strip() == "0"

    def reply_count(self, moves):
        rc, out = self.run("perft", "1", "--moves", ",".join(moves))
        return int(out.split()[0]) if rc == 0 else -1

    def think(self, game, names, workdir):
        """(move, the think's output lines); the move is 'error' when quendo-cli fails."""
        path = os.path.join(workdir, "think.csa")
        write_csa(path, game.moves, names, None, game.times)
        args = ["engine", "think", "--file", path, "--seconds", str(self.seconds)]
        if self.level is not None:
            args += ["--level", str(self.level)]
        rc, out = self.run(*args)
        fields = dict(line.split(" ", 1) for line in out.splitlines() if " " in line)
        return (fields.get("move", "none").strip() if rc == 0 else "error"), fields


class Gnushogi:
    """gnushogi in its text mode: the moves go in under force, 'go' asks for one move (and
    leaves force), 'force' again keeps it from answering the next move by itself."""

    def __init__(self, path, seconds, workdir):
        self.proc = subprocess.Popen([path, "-a", "-h"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, bufsize=1, cwd=workdir)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.seconds = seconds
        self.send("level 1 %d:%02d" % (seconds // 60, seconds % 60))
        self.send("force")

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def tell(self, move):
        self.send(move)

    def ask(self, log):
        """Its move in its own notation, 'resign', or None when it gives no move."""
        self.send("go")
        deadline = time.time() + 10 * self.seconds + 30
        while True:
            try:
                line = self.lines.get(timeout=max(0.1, deadline - time.time()))
            except queue.Empty:
                return None
            if line is None:
                return None
            m = re.match(r"^\d+\. \.\.\. (\S+)", line)
            if m:
                self.send("force")
                return m.group(1)
            if re.match(r"^\d+\. \S+", line) or line.startswith(("Clocks:", "GNU Shogi")) \
                    or not line.strip():
                continue  # the echo of a move it was told
            log.append("gnushogi: " + line)
            if "resign" in line.lower():
                return "resign"
            if "illegal" in line.lower():
                return None

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()


def write_csa(path, moves, names, result, times):
    lines = ["V2.2", "N+" + names[0], "N-" + names[1], "PI", "+"]
    for move, seconds in zip(moves, times):
        lines += [move, "T%d" % round(seconds)]
    if result:
        lines.append(result)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


FIXED_LINES = [
    [],
    ["+7776FU", "-3334FU"],
    ["+7776FU", "-8384FU"],
    ["+2726FU", "-8384FU"],
    ["+2726FU", "-3334FU"],
    ["+7776FU", "-3334FU", "+6766FU"],
    ["+5756FU", "-3334FU"],
    ["+7776FU", "-5354FU"],
]


def make_opening(rng, quendo, plies):
    """A fixed short line, then random quiet plies that quendo-cli accepts."""
    game = Game()
    for m in rng.choice(FIXED_LINES):
        game.play(m)
    for _ in range(plies):
        pool = game.quiet_moves()
        rng.shuffle(pool)
        for m in pool:
            if quendo.legal(game.moves, m):
                game.play(m)
                break
    return game.moves


def play_game(opening, quendo_side, args, quendo, workdir, thinks):
    """Plays one game; returns (result from quendo's side 1 / 0.5 / 0, reason, game, log, the
    record's ending). quendo's thinks are appended to `thinks`, one line each."""
    game = Game()
    log = []
    names = ("quendo", "gnushogi") if quendo_side == "+" else ("gnushogi", "quendo")
    gnu = Gnushogi(args.gnushogi, args.gnushogi_seconds, workdir)
    try:
        for m in opening:
            gnu.tell(game.to_gnushogi(m))
            game.play(m)
        while True:
            mover = game.side
            started = time.time()
            if len(game.moves) >= args.max_plies:
                return 0.5, "ply cap", game, log, "%CHUDAN"
            if mover == quendo_side:
                move, fields = quendo.think(game, names, workdir)
                thinks.append("ply %d move %s score %s nodes %s ms %s line %s" % (
                    len(game.moves) + 1, move, fields.get("score", "-").strip(),
                    fields.get("nodes", "-").strip(), fields.get("ms", "-").strip(),
                    fields.get("line", "").strip()))
                if move == "%TORYO":
                    return 0, "quendo resigns", game, log, "%TORYO"
            else:
                text = gnu.ask(log)
                if text == "resign":
                    return 1, "gnushogi resigns", game, log, "%TORYO"
                move = game.from_gnushogi(text) if text else None
                if move is None:
                    log.append("gnushogi gave no move (%r)" % text)
                    return 1, "gnushogi gave no move", game, log, "%ILLEGAL_MOVE"
            who = "quendo" if mover == quendo_side else "gnushogi"
            if not re.fullmatch(r"[+-]\d{4}[A-Z]{2}", move or "") or move[0] != mover \
                    or not quendo.legal(game.moves, move):
                log.append("%s played an illegal move %s after %d plies" % (who, move, len(game.moves)))
                return (0 if who == "quendo" else 1), who + " illegal move", game, log, "%ILLEGAL_MOVE"
            if mover == quendo_side:
                gnu.tell(game.to_gnushogi(move))
            game.play(move, time.time() - started)
            if quendo.reply_count(game.moves) == 0:
                return (1 if who == "quendo" else 0), who + " mates", game, log, "%TSUMI"
            rep = game.repetition()
            if rep == "draw":
                return 0.5, "repetition", game, log, "%SENNICHITE"
            if rep:
                loser = "quendo" if rep == quendo_side else "gnushogi"
                return (0 if loser == "quendo" else 1), loser + " checks perpetually", game, log, \
                    "%OUTE_SENNICHITE"
    finally:
        gnu.close()


def elo(score):
    if score <= 0:
        return -math.inf
    if score >= 1:
        return math.inf
    return -400 * math.log10(1 / score - 1) + 0.0  # no "-0"


def score_interval(score, n, z=1.96):
    """The Wilson interval of a score over n games: unlike mean +- z*sd it stays informative
    when every game went one way (40 wins of 40 still bound the score from below)."""
    denom = 1 + z * z / n
    centre = (score + z * z / (2 * n)) / denom
    half = z * math.sqrt(score * (1 - score) / n + z * z / (4 * n * n)) / denom
    return max(0.0, centre - half), min(1.0, centre + half)


def summary(results):
    n = len(results)
    wins = sum(1 for r in results if r == 1)
    losses = sum(1 for r in results if r == 0)
    draws = n - wins - losses
    mean = sum(results) / n
    low, high = score_interval(mean, n)
    return ("games %d wins %d losses %d draws %d score %.3f elo %+.0f (95%% %+.0f .. %+.0f)"
            % (n, wins, losses, draws, mean, elo(mean), elo(low), elo(high)))


def ensure_gnushogi(path):
    if shutil.which(path) or os.path.exists(path):
        return
    subprocess.run(["bash", "-c", 'source "$1/scripts/deps.sh" && quendo_install_missing gnushogi',
                    "deps", ROOT], check=True)


def play_numbered(number, opening, quendo_side, args, quendo):
    """Plays game `number` in its own folder and writes its CSA, KIF and thinks; returns its
    summary line and result."""
    workdir = os.path.join(args.out, "work%03d" % number)
    os.makedirs(workdir, exist_ok=True)
    thinks = []
    score, reason, game, log, end = play_game(opening, quendo_side, args, quendo, workdir, thinks)
    names = ("quendo", "gnushogi") if quendo_side == "+" else ("gnushogi", "quendo")
    base = os.path.join(args.out, "game%03d" % number)
    write_csa(base + ".csa", game.moves, names, end, game.times)
    subprocess.run([args.quendo, "convert", base + ".csa", base + ".kif"], capture_output=True)
    with open(base + ".thinks", "w", encoding="utf-8") as f:
        f.write("\n".join(thinks) + "\n")
    shutil.rmtree(workdir, ignore_errors=True)
    own = game.times[len(opening):]
    first = 0 if (len(opening) % 2 == 0) == (quendo_side == "+") else 1
    mean = lambda xs: sum(xs) / len(xs) if xs else 0.0
    line = ("game %d quendo %s opening %s: %s after %d plies, %s; seconds a move "
            "quendo %.2f gnushogi %.2f") % (
        number, "sente" if quendo_side == "+" else "gote", ",".join(opening) or "-",
        {1: "win", 0: "loss", 0.5: "draw"}[score], len(game.moves), reason,
        mean(own[first::2]), mean(own[1 - first::2]))
    for entry in log:
        line += "\n    " + entry
    return line, score


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--games", type=int, default=2, help="games (rounded up to pairs)")
    ap.add_argument("--seconds", type=int, default=1, help="seconds per move, both sides")
    ap.add_argument("--quendo-seconds", type=int, default=None,
                    help="quendo's limit per move (default --seconds)")
    ap.add_argument("--gnushogi-seconds", type=int, default=None,
                    help="gnushogi's time per move (default --seconds)")
    ap.add_argument("--jobs", type=int, default=1, help="games played at once")
    ap.add_argument("--first-game", type=int, default=1,
                    help="start at this game of the seed's series (to go on with a run cut short)")
    ap.add_argument("--level", type=int, default=None, help="quendo's level (default: settings)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--random-plies", type=int, default=2,
                    help="random quiet plies after the fixed opening line")
    ap.add_argument("--max-plies", type=int, default=256)
    ap.add_argument("--out", default="spar-out")
    ap.add_argument("--quendo", default=os.path.join(ROOT, "build/release/tools/quendo-cli"))
    ap.add_argument("--gnushogi", default="/usr/games/gnushogi")
    args = ap.parse_args()
    if args.quendo_seconds is None:
        args.quendo_seconds = args.seconds
    if args.gnushogi_seconds is None:
        args.gnushogi_seconds = args.seconds
    ensure_gnushogi(args.gnushogi)
    os.makedirs(args.out, exist_ok=True)
    quendo = Quendo(args.quendo, args.quendo_seconds, args.level)
    rng = random.Random(args.seed)
    # The openings are drawn first, so a seed gives the same games whatever --jobs is.
    todo = []
    for pair in range((args.games + 1) // 2):
        opening = make_opening(rng, quendo, args.random_plies)
        for quendo_side in "+-":
            todo.append((len(todo) + 1, opening, quendo_side))
    todo = [t for t in todo if t[0] >= args.first_game]
    header = "quendo seconds %d gnushogi seconds %d level %s seed %d jobs %d" % (
        args.quendo_seconds, args.gnushogi_seconds, args.level, args.seed, args.jobs)
    done = {}
    lock = threading.Lock()

    def write_summary():
        ordered = [done[n] for n in sorted(done)]
        text = [header] + [line for line, _ in ordered]
        if ordered:
            text.append(summary([score for _, score in ordered]))
        with open(os.path.join(args.out, "summary.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(text) + "\n")

    def worker():
        while True:
            with lock:
                if not todo:
                    return
                number, opening, quendo_side = todo.pop(0)
            line, score = play_numbered(number, opening, quendo_side, args, quendo)
            with lock:
                done[number] = (line, score)
                print(line, flush=True)
                write_summary()

    workers = [threading.Thread(target=worker) for _ in range(max(1, args.jobs))]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    write_summary()
    if done:
        print(summary([done[n][1] for n in sorted(done)]))


if __name__ == "__main__":
    main()
