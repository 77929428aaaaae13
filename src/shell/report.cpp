// SPDX-License-Identifier: MIT
// The report is a box 53 columns wide: rules of 53 dashes between its parts,
// every fixed line 53 characters with "#" at both ends. The two number lines
// are 52 characters around their "%d", so a three-digit count meets the box
// edge and other widths stand one column in or out of it.
#include "shell/report.h"

namespace {

const char SEPARATOR[] = "-----------------------------------------------------\n";

void print_closing_block(std::FILE* out)
{
    std::fprintf(out, SEPARATOR);
    std::fprintf(out, "# Every run builds a new maze: play again for       #\n");
    std::fprintf(out, "# another. Arrows roll the ball, Esc or Q quits.    #\n");
    std::fprintf(out, "# Series found:                                     #\n");
    std::fprintf(out, "#        Kelvaron 1: the maze seen from above.      #\n");
    std::fprintf(out, "#        Kelvaron 2: the maze in three dimensions.  #\n");
    std::fprintf(out, SEPARATOR);
    std::fprintf(out, "#         Denoted to Birth day of my sister.        #\n");
    std::fprintf(out, SEPARATOR);
}

}  // namespace

void print_report(std::FILE* out, bool won, int32_t shortest, int32_t moves)
{
    std::fprintf(out, SEPARATOR);
    std::fprintf(out, "#                    Kelvaron 2.1                   #\n");
    if (won) {
        std::fprintf(out, SEPARATOR);
        std::fprintf(out, "# The shortest path %d.                            #\n", shortest);
        std::fprintf(out, "# Your path %d.                                    #\n", moves);
        std::fprintf(out, "# Congratulate you passed the game.                 #\n");
        if (shortest == moves) {
            std::fprintf(out, SEPARATOR);
            std::fprintf(out, "#           YOU BEST PLAYER OF THE WORLD.           #\n");
        }
    }
    print_closing_block(out);
}
