# SPDX-License-Identifier: MIT
# Install rules: the game installs the way a Debian game does. The program
# itself lives in a private folder, the textures in a data folder of its
# own, and a launcher on the PATH starts the program inside the data folder,
# since the game reads "1.bmp" and "2.bmp" from its working directory. The
# launcher finds both folders relative to its own location, so an installed
# tree keeps working wherever it is moved or unpacked. Beside them: the
# desktop entry, the software-centre metadata, the icon at every size a
# desktop asks for, and the manual page.
include(${CMAKE_CURRENT_LIST_DIR}/InstallDirs.cmake)

# Directories made along the way must not take the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# The launcher goes where a login shell looks for commands under the prefix
# it is installed into (LauncherDir.cmake). The prefix is known only when
# installing, so the rule runs then, and the launcher's DESTINATION names
# the variable it sets.
file(READ ${CMAKE_CURRENT_LIST_DIR}/LauncherDir.cmake kelvaron_launcher_rule)
install(CODE "${kelvaron_launcher_rule}
kelvaron_launcher_dir(\"\${CMAKE_INSTALL_PREFIX}\" kelvaron_launcher_folder)")

# Paths from the launcher's folder to the other two. Either launcher folder
# lies one level below the prefix, so one pair of paths serves both.
file(RELATIVE_PATH KELVARON_LAUNCHER_TO_PROGRAM "/games" "/${KELVARON_INSTALL_PROGRAMDIR}")
file(RELATIVE_PATH KELVARON_LAUNCHER_TO_DATA "/games" "/${KELVARON_INSTALL_DATADIR}")

set(kelvaron_packaging_out "${PROJECT_BINARY_DIR}/packaging")
configure_file(packaging/kelvaron.sh.in "${kelvaron_packaging_out}/kelvaron" @ONLY)
configure_file(packaging/kelvaron.6.in "${kelvaron_packaging_out}/kelvaron.6" @ONLY)

# Debian wants manual pages compressed, and compressed the same way on every
# build (-n: no name or time stamp).
add_custom_command(
    OUTPUT "${kelvaron_packaging_out}/kelvaron.6.gz"
    COMMAND gzip -9 -n -k -f "${kelvaron_packaging_out}/kelvaron.6"
    DEPENDS "${kelvaron_packaging_out}/kelvaron.6"
    VERBATIM)

# The icon is drawn once, as a picture that scales; the fixed sizes that
# desktops and software centres look up first are made from it here.
find_program(KELVARON_RSVG_CONVERT rsvg-convert REQUIRED
             DOC "rsvg-convert (Debian package librsvg2-bin), which makes the PNG icons")
set(kelvaron_icon_svg "${PROJECT_SOURCE_DIR}/packaging/kelvaron.svg")
set(kelvaron_icon_sizes 16 32 48 64 128 256)
set(kelvaron_icon_pngs "")
foreach(size ${kelvaron_icon_sizes})
  set(png "${kelvaron_packaging_out}/icons/${size}x${size}/kelvaron.png")
  add_custom_command(
      OUTPUT "${png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${kelvaron_packaging_out}/icons/${size}x${size}"
      COMMAND "${KELVARON_RSVG_CONVERT}" --width ${size} --height ${size}
              --output "${png}" "${kelvaron_icon_svg}"
      DEPENDS "${kelvaron_icon_svg}"
      VERBATIM)
  list(APPEND kelvaron_icon_pngs "${png}")
endforeach()
add_custom_target(kelvaron_install_files ALL
                  DEPENDS "${kelvaron_packaging_out}/kelvaron.6.gz" ${kelvaron_icon_pngs})

install(TARGETS kelvaron RUNTIME DESTINATION "${KELVARON_INSTALL_PROGRAMDIR}")
install(PROGRAMS "${kelvaron_packaging_out}/kelvaron" DESTINATION "\${kelvaron_launcher_folder}")
install(FILES "${KELVARON_ASSETS_DIR}/1.bmp" "${KELVARON_ASSETS_DIR}/2.bmp"
        DESTINATION "${KELVARON_INSTALL_DATADIR}")
install(FILES packaging/kelvaron.desktop DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")
install(FILES packaging/kelvaron.metainfo.xml DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo")
set(kelvaron_hicolor "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor")
install(FILES "${kelvaron_icon_svg}" DESTINATION "${kelvaron_hicolor}/scalable/apps")
foreach(size ${kelvaron_icon_sizes})
  install(FILES "${kelvaron_packaging_out}/icons/${size}x${size}/kelvaron.png"
          DESTINATION "${kelvaron_hicolor}/${size}x${size}/apps")
endforeach()
install(FILES "${kelvaron_packaging_out}/kelvaron.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
