#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Build-time step: turns the icon's PNG sizes into the C++ source of one
array in the layout that the window's _NET_WM_ICON property takes: for each
picture its width, its height, then one ARGB value per pixel, rows from the
top. It runs on the build machine whatever the game is built for, so it is
a script, not a program of the build. Needs: python3-png.

    icon_cardinals.py OUTPUT.cpp ICON.png...
"""
import sys

import png

# Far beyond any icon a window names; keeps a broken PNG from asking for
# gigabytes.
LARGEST_SIDE = 1024


def picture_cardinals(path):
    """One picture's cardinals, or a reason why the file is no icon."""
    try:
        width, height, rows, _ = png.Reader(filename=path).asRGBA8()
    except (OSError, png.Error) as error:
        raise ValueError(f"{path}: {error}") from error
    if not (0 < width <= LARGEST_SIDE and 0 < height <= LARGEST_SIDE):
        raise ValueError(f"{path}: {width}x{height} is no icon size")
    cardinals = [width, height]
    for row in rows:
        for i in range(0, len(row), 4):
            red, green, blue, alpha = row[i:i + 4]
            cardinals.append(alpha << 24 | red << 16 | green << 8 | blue)
    return cardinals


def source(cardinals):
    lines = ["// Made by icon_cardinals (src/desktop) from the icon's PNG sizes; "
             "not to be edited.\n"
             "#include \"desktop/window_icon.h\"\n\n"
             "const unsigned long window_icon[] = {\n"]
    for i, value in enumerate(cardinals):
        lines.append(("\n    " if i % 8 == 0 else " ") + f"0x{value:08x},")
    lines.append(f"\n}};\nconst std::size_t window_icon_length = {len(cardinals)};\n")
    return "".join(lines)


def main(argv):
    if len(argv) < 3:
        print("usage: icon_cardinals.py OUTPUT.cpp ICON.png...", file=sys.stderr)
        return 2
    cardinals = []
    try:
        for path in argv[2:]:
            cardinals += picture_cardinals(path)
    except ValueError as error:
        print(f"icon_cardinals.py: {error}", file=sys.stderr)
        return 1
    with open(argv[1], "w", encoding="ascii") as out:
        out.write(source(cardinals))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
