// SPDX-License-Identifier: MIT
// The three standard streams as the caller left them: descriptors it closed
// are filled before anything else opens, and output that did not reach
// standard output is told on standard error.
#pragma once

#include <string>

// Opens /dev/null, read-only, on each of descriptors 0, 1 and 2 that is
// closed, so no file or X connection the game opens later takes its place,
// and writes there still fail as they would have. False when /dev/null
// cannot be opened.
bool fill_closed_standard_streams();

// Clears standard output's error flag and errno, so that
// standard_output_error tells of the writes that follow and of no others.
void begin_standard_output();

// Flushes standard output and clears its error flag. Returns 0 when every
// write since begin_standard_output went through, otherwise the errno of
// the failure.
int standard_output_error();

// The line for standard error when some output was lost: what could not be
// written and why, from the errno of the progress lines and of the report
// (0 for one that was written). Empty when both were written.
std::string unwritten_output_line(int progress_error, int report_error);
