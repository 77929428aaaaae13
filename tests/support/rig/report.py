# SPDX-License-Identifier: MIT
"""What the game prints on its console, as the tests of the real game read
it: the two progress lines, the boxed report at the end of the game and the
line after it on standard error that names the maze's seed.

The report's words are held by its unit test (tests/shell/report_test.cpp),
which prints it from the game's own code. Here the report is known by its
form alone: a box of 53 columns whose parts stand between rules of 53
dashes, and what only the running game can tell is read from it: the two
counts of a win, and whether the best player's line is there. A quit shows
three parts (the banner, five lines of notices and the series, the
dedication); a win adds the counts' part of three lines after the banner,
and a win by the shortest path one line more after that."""

import re

from .waiting import RigError

LOADING = "Loading... Please Wait."
LOADED = "Loading complete."
PROGRESS = f"{LOADING}\n{LOADED}\n"  # standard output once the maze is built

BOX_WIDTH = 53
SEPARATOR = "-" * BOX_WIDTH  # the rule between the report's parts

# The sizes of the report's parts, by how the game ended.
QUIT_PARTS = [1, 5, 1]
WIN_PARTS = [1, 3, 5, 1]
BEST_PARTS = [1, 3, 1, 5, 1]  # the best player's line after the counts
CLOSING_PARTS = QUIT_PARTS[1:]  # every report ends with these


def _report_span(output):
    """(start, end) of the report in `output`: from its first rule after
    the progress lines to just past its last line; end is None while the
    report is not complete, and start too before the report has begun."""
    _, found, rest = output.partition(LOADED + "\n")
    if not found:
        return None, None
    base = len(output) - len(rest)
    begin = re.search(rf"(?m)^{SEPARATOR}$", rest)
    if not begin:
        return None, None
    parts = []
    at = begin.end() + 1  # past the first rule's newline
    current = 0
    while at <= len(rest):
        newline = rest.find("\n", at)
        if newline < 0:
            break
        line = rest[at:newline]
        at = newline + 1
        if line != SEPARATOR:
            current += 1
            continue
        parts.append(current)
        current = 0
        if parts[-len(CLOSING_PARTS):] == CLOSING_PARTS and len(parts) > len(CLOSING_PARTS):
            return base + begin.start(), base + at
    return base + begin.start(), None


def report_complete(output):
    """`output` if the whole report is in it, else None: for waiting on it."""
    return output if _report_span(output)[1] is not None else None


def report_of(output):
    """The report's lines: everything after the progress lines up to the
    report's last line (to the end of `output` while it is not complete).
    On a terminal the seed's line follows, from standard error:
    after_report(output) gives it."""
    before, found, report = output.partition(LOADED + "\n")
    if not found:
        raise RigError(f"expected the progress line {LOADED!r} before the report, "
                       f"got {output!r}")
    _, end = _report_span(output)
    return (output[len(before) + len(found):end] if end is not None else report).splitlines()


def after_report(output):
    """Everything printed after the report's last line ("" before the
    report has ended)."""
    _, end = _report_span(output)
    return output[end:] if end is not None else ""


def _parts(lines):
    """The lines between the rules, part by part; None unless the lines
    begin and end with a rule."""
    if len(lines) < 2 or lines[0] != SEPARATOR or lines[-1] != SEPARATOR:
        return None
    parts = [[]]
    for line in lines[1:-1]:
        if line == SEPARATOR:
            parts.append([])
        else:
            parts[-1].append(line)
    return parts


def _count(line):
    """The one number in a count line, or None."""
    numbers = re.findall(r"-?\d+", line)
    return int(numbers[0]) if len(numbers) == 1 else None


def report_problems(got, won=False, shortest=None, moves=None):
    """Every way the report's lines `got` are not the report of that end of
    the game: not a box, parts of other sizes (the best player's line
    missing or unearned), other counts. Empty when it is that report."""
    parts = _parts(got)
    if parts is None:
        return [f"expected the box's rule of {BOX_WIDTH} dashes first and last"]
    problems = []
    for number, line in enumerate(got, 1):
        if line != SEPARATOR and not (line.startswith("#") and line.endswith("#")):
            problems.append(f"line {number} {line!r}: expected '#' at both ends")
    sizes = [len(part) for part in parts]
    if not won:
        expected, what = QUIT_PARTS, "a quit"
    elif shortest == moves:
        expected, what = BEST_PARTS, "a win with the best player's line"
    else:
        expected, what = WIN_PARTS, "a win without the best player's line"
    if sizes != expected:
        problems.append(f"expected the parts of {what}, {expected} lines, got {sizes}")
    elif won:
        for line, want, what in ((parts[1][0], shortest, "shortest path"),
                                 (parts[1][1], moves, "steps taken")):
            if _count(line) != want:
                problems.append(f"expected the {what} {want}, got {line!r}")
    return problems


def check_report(got, won=False, shortest=None, moves=None):
    """Raises RigError unless the report's lines `got` are the report of a
    quit, or of a win with these counts (report_problems); the message lists
    every problem and the whole report."""
    problems = report_problems(got, won, shortest, moves)
    if problems:
        kind = f"the win report ({shortest}, {moves})" if won else "the quit report"
        raise RigError(f"expected {kind}: " + "; ".join(problems) + f"; got {got}")


def replay_line(seed):
    """The line on standard error after the report that names the maze's
    seed and the command that plays it again."""
    return f"kelvaron: seed {seed}; play this maze again with kelvaron --seed {seed}"
