#!/usr/bin/env python3
"""Extracts the threat answers' dispatch table: which answer generator each reason code gets.

  extract_threat_answer_dispatch.py DOC [OUTPUT]
      Reads the dispatch table of the threat-answer driver from a markdown document (the table
      whose header is "| code | the enemy's plan | answer | Part |"; a row may list several
      codes, "2, 7") and writes data/engine/threat_answer_dispatch.txt: one line "CODE
      GENERATOR" per answered code, by code. The generator is the first name in backticks of
      the answer cell; its arguments ("(i, mode)", "(side, i)") are left to the driver.

The driver's own table (src/plans/threat_answer_driver.cpp) is compared with the data file by
the test AnswerDispatch.TableEqualsItsDataFile.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
HEADER = ["code", "the enemy's plan", "answer", "Part"]
EXPECTED_CODES = 70


def cells_of(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def extract(text):
    rows = {}
    in_table = False
    found = False
    for line in text.splitlines():
        cells = cells_of(line) if line.startswith("|") else None
        if cells == HEADER:
            if found:
                raise ValueError("more than one dispatch table")
            in_table = found = True
            continue
        if not in_table:
            continue
        if cells is None:
            in_table = False
            continue
        if set(cells[0]) <= {"-"}:
            continue
        if len(cells) != 4:
            raise ValueError(f"cannot read row {line!r}")
        name = re.search(r"`([a-z_0-9]+)`", cells[2])
        if not name:
            raise ValueError(f"no generator name in row {line!r}")
        for code in cells[0].split(","):
            code = int(code)
            if code in rows:
                raise ValueError(f"code {code} appears twice")
            rows[code] = name[1]
    if not found:
        raise ValueError("no dispatch table found")
    if len(rows) != EXPECTED_CODES:
        raise ValueError(f"{len(rows)} answered codes, expected {EXPECTED_CODES}")
    return rows


def write_data(rows):
    out = ["# The threat answers' dispatch: per answered reason code the answer generator that",
           "# answer_threats calls for an enemy plan of that code; codes not listed get no answer.",
           "# Made by tools/data/extract_threat_answer_dispatch.py.", ""]
    out += [f"{code} {rows[code]}" for code in sorted(rows)]
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    dst = Path(argv[2]) if len(argv) > 2 else ROOT / "data/engine/threat_answer_dispatch.txt"
    dst.write_text(write_data(extract(Path(argv[1]).read_text(encoding="utf-8"))),
                   encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv)
