// A stand-in for the GL, GLU and GLUT calls of the scene that records each
// call with its arguments instead of drawing.
#pragma once

#include <string>
#include <vector>

struct GlCall {
    std::string name;
    std::vector<double> args;
};

extern std::vector<GlCall> gl_calls;
