// The GL, GLU and GLUT calls of one frame, stubbed: each only counts itself,
// so the frame benchmark times the scene code and not a driver.
#pragma once

extern long gl_call_count;  // calls made since the last reset
