/* SPDX-License-Identifier: MIT */
/* Preloaded into the game by bench/measure, never linked into it. Mesa draws
 * no frame counter of its own under Xvfb's software path, so this notes
 * every completed buffer swap as one line in the file named by
 * KELVARON_SWAP_LOG; the script reads the first frame, the first full-screen
 * frame and the frame rate from it. The swap itself is passed on unchanged.
 *
 * With KELVARON_PROBE_NO_SPHERES=1 the two spheres are left out of every
 * frame, so that comparing frame rates shows what the spheres cost. That is
 * a measurement only: the game itself always draws them.
 *
 * It also notes when the program reaches each step of its start-up that
 * goes through GLUT, so the script can split the time to the first frame
 * into loading, generation, window, textures and first frames, for the game
 * and for the bare window alike.
 *
 * Lines are written as they happen, not at exit: the game ends through
 * exit() after a key wait, or may be killed, and nothing must be lost then.
 *   mark <name> <monotonic ns>              loaded (before main), glut_init,
 *                                           window_made, full_screen, main_loop
 *   renderer <GL_RENDERER>                  once, before the first swap line
 *   version <GL_VERSION>                    once
 *   screen <width> <height>                 the X screen the window is on
 *   swap <monotonic ns> <width> <height>    one a frame: time and viewport
 */
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*swap_function)(Display*, GLXDrawable);
typedef void (*sphere_function)(double, GLint, GLint);
typedef void (*init_function)(int*, char**);
typedef int (*create_window_function)(const char*);
typedef void (*void_function)(void);

enum { LINE_SIZE = 512 };

static swap_function real_swap;     /* the driver's glXSwapBuffers */
static sphere_function real_sphere; /* freeglut's glutSolidSphere */
static int log_fd = -1;             /* the swap log, opened at the first line */
static int log_unavailable;         /* none named, or it cannot be opened */
static int header_written;          /* renderer, version and screen noted */
static int spheres_wanted = -1;     /* -1 until the environment is read */

/* Stores the next library's `name` into the function pointer at `function`.
 * A data pointer from dlsym becomes a function pointer through memcpy: ISO C
 * has no cast between the two. */
static void find_next(const char* name, void* function, size_t size)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) abort(); /* the library we stand in front of is missing */
    memcpy(function, (const void*)&symbol, size);
}

/* One write per line with O_APPEND, so a reader never sees a line torn. */
__attribute__((format(printf, 1, 2))) static void write_line(const char* format, ...)
{
    char line[LINE_SIZE];
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length <= 0) return;
    if (length >= LINE_SIZE) length = LINE_SIZE - 1;
    ssize_t written = write(log_fd, line, (size_t)length);
    (void)written; /* a lost line only shortens the measurement */
}

static const char* gl_string(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? (const char*)text : "unknown";
}

/* Opened at the first line to write, so that nothing is created for a
 * program that never reaches a mark or a swap. */
static int log_ready(void)
{
    if (log_fd >= 0) return 1;
    if (log_unavailable) return 0;
    const char* path = getenv("KELVARON_SWAP_LOG");
    if (path && *path) log_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    log_unavailable = log_fd < 0;
    return log_fd >= 0;
}

/* Needs the GL context, so it waits for the first swap. */
static void write_header(Display* display)
{
    write_line("renderer %s\n", gl_string(GL_RENDERER));
    write_line("version %s\n", gl_string(GL_VERSION));
    const int screen = DefaultScreen(display);
    write_line("screen %d %d\n", DisplayWidth(display, screen), DisplayHeight(display, screen));
    header_written = 1;
}

static long long monotonic_ns(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

/* The viewport is what the frame was drawn into: the game's reshape sets it
 * to the window's size, and asking GL costs no round trip to the X server. */
static void record_swap(Display* display, long long done_ns)
{
    if (!log_ready()) return;
    if (!header_written) write_header(display);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    write_line("swap %lld %d %d\n", done_ns, viewport[2], viewport[3]);
}

void glXSwapBuffers(Display* dpy, GLXDrawable drawable)
{
    if (!real_swap) find_next("glXSwapBuffers", (void*)&real_swap, sizeof real_swap);
    real_swap(dpy, drawable);
    record_swap(dpy, monotonic_ns()); /* after the swap: the frame is out */
}

void glutSolidSphere(double radius, GLint slices, GLint stacks)
{
    if (spheres_wanted < 0) {
        const char* setting = getenv("KELVARON_PROBE_NO_SPHERES");
        spheres_wanted = !(setting && strcmp(setting, "1") == 0);
    }
    if (!spheres_wanted) return;
    if (!real_sphere) find_next("glutSolidSphere", (void*)&real_sphere, sizeof real_sphere);
    real_sphere(radius, slices, stacks);
}

static void record_mark(const char* name)
{
    const long long now_ns = monotonic_ns();
    if (!log_ready()) return;
    write_line("mark %s %lld\n", name, now_ns);
}

/* After the program and its libraries are loaded, before its main runs. */
__attribute__((constructor)) static void note_loaded(void)
{
    record_mark("loaded");
}

/* The game calls glutInit once generation is done; the bare window at once. */
void glutInit(int* argc, char** argv)
{
    record_mark("glut_init");
    init_function real_init;
    find_next("glutInit", (void*)&real_init, sizeof real_init);
    real_init(argc, argv);
}

int glutCreateWindow(const char* title)
{
    create_window_function real_create;
    find_next("glutCreateWindow", (void*)&real_create, sizeof real_create);
    const int window = real_create(title);
    record_mark("window_made");
    return window;
}

/* Between the window and this call the game sets its render state, wires its
 * callbacks and loads both textures. */
void glutFullScreen(void)
{
    record_mark("full_screen");
    void_function real_full_screen;
    find_next("glutFullScreen", (void*)&real_full_screen, sizeof real_full_screen);
    real_full_screen();
}

void glutMainLoop(void)
{
    record_mark("main_loop");
    void_function real_main_loop;
    find_next("glutMainLoop", (void*)&real_main_loop, sizeof real_main_loop);
    real_main_loop();
}
