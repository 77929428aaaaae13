// SPDX-License-Identifier: MIT
// The one stand-in for the GL, GLU and GLUT calls that the scene, the render
// state and the texture upload make. A program links it instead of libGL,
// libGLU and libglut: the render tests to read back each call with its
// arguments, the frame benchmark with recording off, so that each call costs
// a real call and a count and nothing more.
#pragma once

#include <string>
#include <vector>

struct GlCall {
    std::string name;
    std::vector<double> args;
};

extern bool gl_recording;  // keep each call in gl_calls; on unless a program turns it off
extern std::vector<GlCall> gl_calls;  // the calls kept, oldest first
extern long gl_call_count;            // every call, kept or not, since the program reset it
