// SPDX-License-Identifier: MIT
// Linked into the X test programs of the sanitizer build alone. The leak
// check reports as the program ends, by when Mesa has unloaded its driver
// (on the display's close); a leak the driver left then names no library,
// and no suppression can tell it from one of ours. Standing in front of the
// C library's dlclose for every library of the program, this unloads
// nothing, so each leak names the library it came from.
extern "C" int dlclose(void*)
{
    return 0;
}
