#!/usr/bin/env python3
"""The rule orders of the plan detector: extraction and rendering.

  extract_plan_order.py extract DOC [OUTPUT]
      Reads the three rule-order tables of the plan detector from a markdown document (the
      tables whose header is "| # | rule | reason codes | runs only when | ... |", in the order
      full, short, mid) and writes data/engine/plan_order.txt: one line per row with the order,
      the row number, the call, the reason codes and the condition (backticks dropped). The
      three codes the written tables leave out are added here (CODES_ADDED).

  extract_plan_order.py render [INPUT [OUTPUT]]
      Turns data/engine/plan_order.txt into src/plans/plan_order_data.inc, the registry rows
      as constant C++ initialisers. Each row's rule is a function made from its call text: the
      named rule with the detector's arguments side, quick and answer_mode taken from the
      plan_rule_call and numbers passed as written ("plan_trap_piece(0, answer_mode)" calls
      plan_trap_piece(0, c.answer_mode); a bare name is called without arguments).
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ORDERS = [("full", 117), ("short", 16), ("mid", 33)]
# (order, row): codes the row's rule produces that its table line does not list.
CODES_ADDED = {("full", 10): [16], ("full", 20): [43], ("full", 49): [185]}
CONDITIONS = {
    "": "plan_when::always",
    "quick = 0": "plan_when::not_quick",
    "answer_mode = 0": "plan_when::own_plans",
    "quick = 0 and answer_mode = 0": "plan_when::not_quick_own_plans",
    "game_stage ≤ 1 or quick = 0": "plan_when::early_stage_or_not_quick",
    "game_stage ≤ 2": "plan_when::stage_at_most_2",
    "quick = 0 and cur_ply ≤ 1 and search_level > 2": "plan_when::not_quick_root_high_level",
}
HEADER = "| Order | # | Rule | Reason codes | Runs only when |"


def cells_of(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def extract(text):
    tables = []
    current = None
    for line in text.splitlines():
        cells = cells_of(line) if line.startswith("|") else None
        if cells and cells[:4] == ["#", "rule", "reason codes", "runs only when"]:
            current = []
            tables.append(current)
        elif cells and current is not None and cells[0].isdigit():
            current.append(cells)
        elif current is not None and not (cells and set(cells[0]) <= {"-"}):
            current = None
    if len(tables) != len(ORDERS):
        raise ValueError(f"expected {len(ORDERS)} rule-order tables, found {len(tables)}")
    rows = []
    for (order, count), table in zip(ORDERS, tables):
        if [int(c[0]) for c in table] != list(range(1, count + 1)):
            raise ValueError(f"the {order} table must number its rows 1..{count}")
        for c in table:
            n = int(c[0])
            call = c[1].replace("`", "")
            codes = [int(x) for x in c[2].split(",")] + CODES_ADDED.get((order, n), [])
            when = c[3].replace("`", "")
            if when not in CONDITIONS:
                raise ValueError(f"{order} row {n}: unknown condition {when!r}")
            rows.append((order, n, call, sorted(codes), when))
    return rows


def write_data(rows):
    out = ["# The rule orders of the plan detector: per order (full, short, mid) each row with the",
           "# rule as it is called, its reason codes and the condition it runs under (empty: always).",
           "# Made by tools/data/extract_plan_order.py extract; src/plans/plan_order_data.inc is made",
           "# from it by the same script's render.", "", HEADER, "|---|---|---|---|---|"]
    for order, n, call, codes, when in rows:
        out.append(f"| {order} | {n} | {call} | {', '.join(map(str, codes))} | {when} |")
    return "\n".join(out) + "\n"


def read_data(text):
    rows = []
    for line in text.splitlines():
        if not line.startswith("|"):
            continue
        c = cells_of(line)
        if len(c) != 5 or not c[1].isdigit():
            continue
        rows.append((c[0], int(c[1]), c[2], [int(x) for x in c[3].split(",")], c[4]))
    return rows


CALL_ARGUMENTS = {"side", "quick", "answer_mode"}


def rule_of(call):
    """The rule function of a row as a C++ lambda, from the call text of the data file."""
    m = re.fullmatch(r"(\w+)(?:\((.*)\))?", call)
    if not m:
        raise ValueError(f"rule call {call!r} is not name or name(arguments)")
    name, arguments = m.group(1), [a.strip() for a in (m.group(2) or "").split(",") if a.strip()]
    passed = []
    for a in arguments:
        if a in CALL_ARGUMENTS:
            passed.append(f"c.{a}")
        elif re.fullmatch(r"-?\d+", a):
            passed.append(a)
        else:
            raise ValueError(f"rule call {call!r}: unknown argument {a!r}")
    parameter = "const plan_rule_call& c" if any(p.startswith("c.") for p in passed) else "const plan_rule_call&"
    return f"[]({parameter}) {{ {name}({', '.join(passed)}); }}"


def render(rows):
    out = ["// Generated by tools/data/extract_plan_order.py render from data/engine/plan_order.txt;",
           "// do not edit: change the data file and run the script again."]
    for order, count in ORDERS:
        mine = [r for r in rows if r[0] == order]
        if len(mine) != count:
            raise ValueError(f"order {order}: {len(mine)} rows, expected {count}")
        out.append("")
        out.append(f"constexpr plan_rule_row plan_order_{order}[{count}] = {{")
        for _, n, call, codes, when in mine:
            codes_text = ", ".join(map(str, codes))
            out.append(f'    {{{n}, "{call}",')
            out.append(f"     {rule_of(call)},")
            out.append(f"     {CONDITIONS[when]}, {len(codes)}, {{{codes_text}}}}},")
        out.append("};")
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) >= 3 and argv[1] == "extract":
        dst = Path(argv[3]) if len(argv) > 3 else ROOT / "data/engine/plan_order.txt"
        dst.write_text(write_data(extract(Path(argv[2]).read_text(encoding="utf-8"))),
                       encoding="utf-8")
    elif len(argv) >= 2 and argv[1] == "render":
        src = Path(argv[2]) if len(argv) > 2 else ROOT / "data/engine/plan_order.txt"
        dst = Path(argv[3]) if len(argv) > 3 else ROOT / "src/plans/plan_order_data.inc"
        dst.write_text(render(read_data(src.read_text(encoding="utf-8"))), encoding="utf-8")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
