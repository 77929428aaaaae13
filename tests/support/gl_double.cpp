// SPDX-License-Identifier: MIT
// Every call counts itself; only a recording program pays for keeping it:
// the frame benchmark times our per-frame work with these in the driver's
// place, so a call that is not kept costs a count and a test, no more.
#include "gl_double.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <initializer_list>

bool gl_recording = true;
std::vector<GlCall> gl_calls;
long gl_call_count = 0;

namespace {
// Counts the call and tells whether to keep it, before its arguments are gathered.
inline bool kept()
{
    ++gl_call_count;
    return gl_recording;
}

void record(const char* name, std::initializer_list<double> args = {})
{
    gl_calls.push_back({name, std::vector<double>(args)});
}
}  // namespace

void glBegin(GLenum mode)
{
    if (kept()) record("glBegin", {double(mode)});
}
void glEnd()
{
    if (kept()) record("glEnd");
}
void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (kept()) record("glNormal3f", {x, y, z});
}
void glTexCoord2f(GLfloat s, GLfloat t)
{
    if (kept()) record("glTexCoord2f", {s, t});
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (kept()) record("glVertex3f", {x, y, z});
}
void glBindTexture(GLenum target, GLuint texture)
{
    if (kept()) record("glBindTexture", {double(target), double(texture)});
}
void glClear(GLbitfield mask)
{
    if (kept()) record("glClear", {double(mask)});
}
void glMatrixMode(GLenum mode)
{
    if (kept()) record("glMatrixMode", {double(mode)});
}
void glLoadIdentity()
{
    if (kept()) record("glLoadIdentity");
}
void glPushMatrix()
{
    if (kept()) record("glPushMatrix");
}
void glPopMatrix()
{
    if (kept()) record("glPopMatrix");
}
void glTranslated(GLdouble x, GLdouble y, GLdouble z)
{
    if (kept()) record("glTranslated", {x, y, z});
}
void glColor3d(GLdouble r, GLdouble g, GLdouble b)
{
    if (kept()) record("glColor3d", {r, g, b});
}
void glColor4d(GLdouble r, GLdouble g, GLdouble b, GLdouble a)
{
    if (kept()) record("glColor4d", {r, g, b, a});
}
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    if (kept()) record("glViewport", {double(x), double(y), double(w), double(h)});
}
void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz,
               GLdouble ux, GLdouble uy, GLdouble uz)
{
    if (kept()) record("gluLookAt", {ex, ey, ez, cx, cy, cz, ux, uy, uz});
}
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble z_near, GLdouble z_far)
{
    if (kept()) record("gluPerspective", {fovy, aspect, z_near, z_far});
}
void glutSolidSphere(double radius, GLint slices, GLint stacks)
{
    if (kept()) record("glutSolidSphere", {radius, double(slices), double(stacks)});
}
void glutSwapBuffers()
{
    if (kept()) record("glutSwapBuffers");
}

// The render state and the texture upload, for the tests of start-up's GL
// state and of the picture a texture is given.
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    if (kept()) record("glClearColor", {r, g, b, a});
}
void glEnable(GLenum capability)
{
    if (kept()) record("glEnable", {double(capability)});
}
void glPixelStorei(GLenum name, GLint value)
{
    if (kept()) record("glPixelStorei", {double(name), double(value)});
}
void glShadeModel(GLenum mode)
{
    if (kept()) record("glShadeModel", {double(mode)});
}
// Every name of the four values is recorded, so a directional light shows its w.
void glLightfv(GLenum light, GLenum name, const GLfloat* values)
{
    if (kept())
        record("glLightfv",
               {double(light), double(name), values[0], values[1], values[2], values[3]});
}
// Names count up from 1 through the whole run, as a fresh context's would.
void glGenTextures(GLsizei count, GLuint* names)
{
    static GLuint next_name = 1;
    for (GLsizei i = 0; i < count; ++i) names[i] = next_name++;
    if (kept()) record("glGenTextures", {double(count), double(names[0])});
}
void glTexParameteri(GLenum target, GLenum name, GLint value)
{
    if (kept()) record("glTexParameteri", {double(target), double(name), double(value)});
}
// The picture's first texel is recorded after its size: enough to tell the
// colour of a one-texel stand-in.
GLint gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void* data)
{
    if (kept()) {
        const auto* texel = static_cast<const unsigned char*>(data);
        record("gluBuild2DMipmaps",
               {double(target), double(components), double(width), double(height), double(format),
                double(type), double(texel[0]), double(texel[1]), double(texel[2])});
    }
    return 0;
}
