# SPDX-License-Identifier: MIT
# Where an installed Kelvaron 2 keeps its parts, relative to the prefix.
# The install rules and the install tests read the same values from here.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/LauncherDir.cmake)

# A packager may name the launcher's folder (Fedora and Arch keep games in
# bin/). Left empty, it follows the prefix, which is known for sure only when
# installing: the folder for the configured prefix is what the build names,
# and the install rules choose again at install time.
set(KELVARON_INSTALL_GAMESDIR "" CACHE STRING
    "Folder of the launcher, relative to the prefix; empty: games under /usr and /usr/local, bin elsewhere")
if(KELVARON_INSTALL_GAMESDIR STREQUAL "")
  kelvaron_launcher_dir("${CMAKE_INSTALL_PREFIX}" KELVARON_LAUNCHER_DIR)
else()
  set(KELVARON_LAUNCHER_DIR "${KELVARON_INSTALL_GAMESDIR}")
endif()

set(KELVARON_INSTALL_PROGRAMDIR "${CMAKE_INSTALL_LIBEXECDIR}/kelvaron" CACHE STRING
    "Private folder of the game program, relative to the prefix")
set(KELVARON_INSTALL_DATADIR "${CMAKE_INSTALL_DATAROOTDIR}/games/kelvaron" CACHE STRING
    "Folder of the two textures, relative to the prefix")
set(KELVARON_ASSETS_DIR "${PROJECT_SOURCE_DIR}/assets" CACHE PATH
    "Folder holding the wall texture 1.bmp and the floor texture 2.bmp to install")

foreach(dir KELVARON_INSTALL_GAMESDIR KELVARON_INSTALL_PROGRAMDIR KELVARON_INSTALL_DATADIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix, so that the "
                        "installed tree can move; got ${${dir}}")
  endif()
endforeach()

# The same folders as full paths, for the prefix the build is configured
# with (/usr for the Debian package): the tests find the files there.
cmake_path(SET KELVARON_FULL_GAMESDIR NORMALIZE "${CMAKE_INSTALL_PREFIX}/${KELVARON_LAUNCHER_DIR}")
foreach(dir PROGRAMDIR DATADIR)
  cmake_path(SET KELVARON_FULL_${dir} NORMALIZE
             "${CMAKE_INSTALL_PREFIX}/${KELVARON_INSTALL_${dir}}")
endforeach()
