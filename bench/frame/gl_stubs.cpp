// No-op stand-ins for every call that display() and reshape() make. The
// benchmark links these instead of libGL, libGLU and libglut; the count is
// the only work, so that each call still costs a real call and a store.
#include "gl_stubs.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

long gl_call_count = 0;

void glBegin(GLenum)
{
    ++gl_call_count;
}
void glEnd()
{
    ++gl_call_count;
}
void glNormal3f(GLfloat, GLfloat, GLfloat)
{
    ++gl_call_count;
}
void glTexCoord2f(GLfloat, GLfloat)
{
    ++gl_call_count;
}
void glVertex3f(GLfloat, GLfloat, GLfloat)
{
    ++gl_call_count;
}
void glBindTexture(GLenum, GLuint)
{
    ++gl_call_count;
}
void glClear(GLbitfield)
{
    ++gl_call_count;
}
void glMatrixMode(GLenum)
{
    ++gl_call_count;
}
void glLoadIdentity()
{
    ++gl_call_count;
}
void glPushMatrix()
{
    ++gl_call_count;
}
void glPopMatrix()
{
    ++gl_call_count;
}
void glTranslated(GLdouble, GLdouble, GLdouble)
{
    ++gl_call_count;
}
void glColor3d(GLdouble, GLdouble, GLdouble)
{
    ++gl_call_count;
}
void glColor4d(GLdouble, GLdouble, GLdouble, GLdouble)
{
    ++gl_call_count;
}
void glViewport(GLint, GLint, GLsizei, GLsizei)
{
    ++gl_call_count;
}
void gluLookAt(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
               GLdouble)
{
    ++gl_call_count;
}
void gluPerspective(GLdouble, GLdouble, GLdouble, GLdouble)
{
    ++gl_call_count;
}
void glutSolidSphere(double, GLint, GLint)
{
    ++gl_call_count;
}
void glutSwapBuffers()
{
    ++gl_call_count;
}
