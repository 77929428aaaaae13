// SPDX-License-Identifier: MIT
// Every call counts itself; only a recording program pays for keeping it.
#include "gl_double.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <initializer_list>

// Defines GL, GLU and GLUT functions under the libraries' own names and signatures, so a program
// linked with them draws nothing and needs no display. Each one passes its name and arguments to
// record, which counts the call and, while gl_recording is true, appends it to gl_calls in call
// order. Nothing here empties gl_calls or resets gl_call_count, so both run on until the program
// using them does so.
bool gl_recording = true;
std::vector<GlCall> gl_calls;
long gl_call_count = 0;

namespace {
void record(const char* name, std::initializer_list<double> args = {})
{
    // Counted before the flag is looked at, so the count can be larger than gl_calls.size().
    ++gl_call_count;
    if (gl_recording) gl_calls.push_back({name, std::vector<double>(args)});
}
}  // namespace

void glBegin(GLenum mode)
{
    // The cast is required: braces refuse an implicit integer to double conversion as narrowing,
    // while GLfloat widens without one and keeps its float value exactly.
    record("glBegin", {double(mode)});
}
void glEnd()
{
    record("glEnd");
}
void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    record("glNormal3f", {x, y, z});
}
void glTexCoord2f(GLfloat s, GLfloat t)
{
    record("glTexCoord2f", {s, t});
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    record("glVertex3f", {x, y, z});
}
void glBindTexture(GLenum target, GLuint texture)
{
    record("glBindTexture", {double(target), double(texture)});
}
void glClear(GLbitfield mask)
{
    record("glClear", {double(mask)});
}
void glMatrixMode(GLenum mode)
{
    record("glMatrixMode", {double(mode)});
}
void glLoadIdentity()
{
    record("glLoadIdentity");
}
void glPushMatrix()
{
    record("glPushMatrix");
}
void glPopMatrix()
{
    record("glPopMatrix");
}
void glTranslated(GLdouble x, GLdouble y, GLdouble z)
{
    record("glTranslated", {x, y, z});
}
void glColor3d(GLdouble r, GLdouble g, GLdouble b)
{
    record("glColor3d", {r, g, b});
}
void glColor4d(GLdouble r, GLdouble g, GLdouble b, GLdouble a)
{
    record("glColor4d", {r, g, b, a});
}
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    record("glViewport", {double(x), double(y), double(w), double(h)});
}
void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz,
               GLdouble ux, GLdouble uy, GLdouble uz)
{
    record("gluLookAt", {ex, ey, ez, cx, cy, cz, ux, uy, uz});
}
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble z_near, GLdouble z_far)
{
    record("gluPerspective", {fovy, aspect, z_near, z_far});
}
void glutSolidSphere(double radius, GLint slices, GLint stacks)
{
    record("glutSolidSphere", {radius, double(slices), double(stacks)});
}
void glutSwapBuffers()
{
    record("glutSwapBuffers");
}
