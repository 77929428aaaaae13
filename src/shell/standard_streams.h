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

// Set once some output to standard output was lost and told; the game then
// ends with status 1. Written by tell_lost_standard_output only.
extern bool standard_output_lost;

// Clears standard output's error flag and errno, so that
// tell_lost_standard_output judges the writes that follow and no others.
void begin_standard_output();

// Flushes standard output and clears its error flag. If a write since
// begin_standard_output failed, tells it on standard error at once, naming
// `what` ("the report"), and sets standard_output_lost.
void tell_lost_standard_output(const char* what);

// The line for standard error when `what` could not be written to standard
// output, for the errno of the failure; empty for 0.
std::string unwritten_output_line(const char* what, int error);
