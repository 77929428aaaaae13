# SPDX-License-Identifier: MIT
# The usual hardening of a Debian program: checked libc calls where the
# optimiser can see buffer sizes, and a read-only table of resolved symbols.
# A toolchain or the package build (dpkg-buildflags) may define
# _FORTIFY_SOURCE already, at its own level; a second definition would clash
# with it, so ours comes only where the compiler, given the flags in use,
# defines none.
include(CheckCXXSourceCompiles)

set(CMAKE_REQUIRED_QUIET ON)
set(CMAKE_REQUIRED_FLAGS "-O2")  # some compilers define it only when optimising
check_cxx_source_compiles("
#ifdef _FORTIFY_SOURCE
#error the toolchain fortifies already
#endif
int main() { return 0; }" KELVARON_FORTIFY_UNSET)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_QUIET)

if(KELVARON_FORTIFY_UNSET)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
# The package build's LDFLAGS (CMake's linker flags from the first
# configure) carry relro and now already: each is added only where they do
# not, so that a link line names it once.
foreach(kelvaron_link_flag -Wl,-z,relro -Wl,-z,now)
  if(NOT " ${CMAKE_EXE_LINKER_FLAGS} " MATCHES " ${kelvaron_link_flag} ")
    add_link_options(${kelvaron_link_flag})
  endif()
endforeach()
