// SPDX-License-Identifier: MIT
// Linked into the X test programs of the sanitizer build alone. Xlib is not
// built with AddressSanitizer, so a buffer of ours too small for what an X
// call writes into it goes unseen: the write is Xlib's own, inlined, and no
// interceptor meets it. Standing in front of Xlib's function, each call here
// lets Xlib write into a buffer of its full size and copies that into the
// caller's in checked code, which reports a buffer too small where it is.
// Needs: Xlib, the C library's dlsym.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstring>

#include "desktop/keymap.h"

namespace {

using QueryKeymap = int (*)(Display*, char*);

}  // namespace

extern "C" int XQueryKeymap(Display* display, char keys_return[KEYMAP_BYTES])
{
    static const auto xlib_own = reinterpret_cast<QueryKeymap>(dlsym(RTLD_NEXT, "XQueryKeymap"));
    char keys[KEYMAP_BYTES] = {};
    const int status = xlib_own ? xlib_own(display, keys) : 0;
    std::memcpy(keys_return, keys, sizeof keys);
    return status;
}
