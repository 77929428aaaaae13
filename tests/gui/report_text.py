"""The game's end-of-game report as the GUI tests expect to read it."""

SEPARATOR = "-" * 53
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


def report_of(output):
    """The report's lines: everything after the progress lines."""
    return output.split("Loading complete.\n", 1)[1].splitlines()
