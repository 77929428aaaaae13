# SPDX-License-Identifier: MIT
# Where an installed Kelvaron 2 keeps its parts, relative to the prefix.
# The install rules and the install tests read the same values from here.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/LauncherDir.cmake)

# The launcher's folder depends on the prefix, which is known for sure only
# when installing: this is the folder for the configured prefix, for what
# names the launcher's path. The install rules choose again at install time.
kelvaron_launcher_dir("${CMAKE_INSTALL_PREFIX}" KELVARON_INSTALL_GAMESDIR)

set(KELVARON_INSTALL_PROGRAMDIR "${CMAKE_INSTALL_LIBEXECDIR}/kelvaron" CACHE STRING
    "Private folder of the game program, relative to the prefix")
set(KELVARON_INSTALL_DATADIR "${CMAKE_INSTALL_DATAROOTDIR}/games/kelvaron" CACHE STRING
    "Folder of the two textures, relative to the prefix")
set(KELVARON_ASSETS_DIR "${PROJECT_SOURCE_DIR}/assets" CACHE PATH
    "Folder holding the wall texture 1.bmp and the floor texture 2.bmp to install")

foreach(dir KELVARON_INSTALL_PROGRAMDIR KELVARON_INSTALL_DATADIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix, so that the "
                        "installed tree can move; got ${${dir}}")
  endif()
endforeach()

# The same folders as full paths, for the prefix the build is configured
# with (/usr for the Debian package): the manual page names them so.
foreach(dir GAMESDIR PROGRAMDIR DATADIR)
  set(KELVARON_FULL_${dir} "${CMAKE_INSTALL_PREFIX}/${KELVARON_INSTALL_${dir}}")
endforeach()
