# SPDX-License-Identifier: MIT
"""What the game prints on its console: the two progress lines, the boxed
report at the end of the game and the line after it on standard error that
names the maze's seed, as the tests expect to read them. The
report's free lines (the words under the box's top, the list of the series)
are the game's own to choose, so they are known by their shape only."""

import collections

from .waiting import RigError

LOADING = "Loading... Please Wait."
LOADED = "Loading complete."

LINE_WIDTH = 53
SEPARATOR = "-" * LINE_WIDTH
BANNER = "#                    Kelvaron 2.1                   #"
SERIES = "# Series found:                                     #"
CONGRATULATE = "# Congratulate you passed the game.                 #"
BEST = "#           YOU BEST PLAYER OF THE WORLD.           #"
DEDICATION = "#         Denoted to Birth day of my sister.        #"
REPORT_END = DEDICATION + "\n" + SEPARATOR + "\n"  # the report's last two lines


def shortest_line(n):
    return f"# The shortest path {n}.                            #"


def your_path_line(n):
    return f"# Your path {n}.                                    #"


class FreeLine(collections.namedtuple("FreeLine", "indent")):
    """A boxed line of free text: 53 characters, "#" at both ends and, if
    `indent` is given, its text that many spaces in."""

    def problem(self, line):
        """Why `line` is not such a line, or None."""
        if len(line) != LINE_WIDTH or line[0] != "#" or line[-1] != "#":
            return f"expected {LINE_WIDTH} characters with '#' at both ends"
        if self.indent and not (line[1:1 + self.indent] == " " * self.indent
                                and line[1 + self.indent] != " "):
            return f"expected its text indented by {self.indent} spaces"
        return None


def expected_report(won=False, shortest=None, moves=None):
    """Every line of the report, in order: a string where the line is fixed,
    a FreeLine where only its shape is. A win shows the two counts; a win by
    the shortest path adds the best player's line."""
    lines = [SEPARATOR, BANNER]
    if won:
        lines += [SEPARATOR, shortest_line(shortest), your_path_line(moves), CONGRATULATE]
        if shortest == moves:
            lines += [SEPARATOR, BEST]
    return lines + [SEPARATOR, FreeLine(0), FreeLine(0), SERIES, FreeLine(8), FreeLine(8),
                    SEPARATOR, DEDICATION, SEPARATOR]


def report_problems(got, expected):
    """Every way the report's lines `got` differ from `expected` (as
    expected_report gives it), each naming the line, what was expected and
    what came; empty when they agree."""
    problems = []
    if len(got) != len(expected):
        problems.append(f"expected {len(expected)} lines, got {len(got)}")
    for number, (line, want) in enumerate(zip(got, expected), 1):
        if isinstance(want, FreeLine):
            problem = want.problem(line)
            if problem:
                problems.append(f"line {number} {line!r}: {problem}")
        elif line != want:
            problems.append(f"line {number}: expected {want!r}, got {line!r}")
    return problems


def check_report(got, won=False, shortest=None, moves=None):
    """Raises RigError unless the report's lines `got` are, every one of
    them, the report expected_report gives for the same arguments; the
    message lists every difference and the whole report."""
    problems = report_problems(got, expected_report(won, shortest, moves))
    if problems:
        kind = f"the win report ({shortest}, {moves})" if won else "the quit report"
        raise RigError(f"expected {kind}: " + "; ".join(problems) + f"; got {got}")


def replay_line(seed):
    """The line on standard error after the report that names the maze's
    seed and the command that plays it again."""
    return f"kelvaron: seed {seed}; play this maze again with kelvaron --seed {seed}"


def report_of(output):
    """The report's lines: everything after the progress lines, up to the
    report's last line. On a terminal the seed's line follows, from standard
    error: after_report(output) gives it."""
    before, found, report = output.partition(LOADED + "\n")
    if not found:
        raise RigError(f"expected the progress line {LOADED!r} before the report, "
                       f"got {output!r}")
    end = report.find(REPORT_END)
    return (report[:end + len(REPORT_END)] if end >= 0 else report).splitlines()


def after_report(output):
    """Everything printed after the report's last line ("" before the
    report has ended)."""
    end = output.find(REPORT_END)
    return output[end + len(REPORT_END):] if end >= 0 else ""
