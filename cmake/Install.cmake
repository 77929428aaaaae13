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
# it is installed into (LauncherDir.cmake), unless the packager named its
# folder. The prefix is known only when installing, so the rule runs then,
# and the launcher's DESTINATION names the variable it sets.
if(KELVARON_INSTALL_GAMESDIR STREQUAL "")
  file(READ ${CMAKE_CURRENT_LIST_DIR}/LauncherDir.cmake kelvaron_launcher_rule)
  install(CODE "${kelvaron_launcher_rule}
kelvaron_launcher_dir(\"\${CMAKE_INSTALL_PREFIX}\" kelvaron_launcher_folder)")
  # Either folder the rule picks lies one level below the prefix, so one
  # pair of paths from the launcher to the other two serves both.
  set(kelvaron_launcher_at "/games")
else()
  install(CODE "set(kelvaron_launcher_folder \"${KELVARON_INSTALL_GAMESDIR}\")")
  set(kelvaron_launcher_at "/${KELVARON_INSTALL_GAMESDIR}")
endif()
file(RELATIVE_PATH KELVARON_LAUNCHER_TO_PROGRAM "${kelvaron_launcher_at}"
     "/${KELVARON_INSTALL_PROGRAMDIR}")
file(RELATIVE_PATH KELVARON_LAUNCHER_TO_DATA "${kelvaron_launcher_at}"
     "/${KELVARON_INSTALL_DATADIR}")

set(kelvaron_packaging_out "${PROJECT_BINARY_DIR}/packaging")
configure_file(packaging/kelvaron.sh.in "${kelvaron_packaging_out}/kelvaron" @ONLY)

# The manual page for the configured prefix, which the tests read, and the
# one installed, written for the prefix given when installing. Debian wants
# manual pages compressed, and compressed the same way on every build (-n:
# no name or time stamp).
include(${CMAKE_CURRENT_LIST_DIR}/ManualPage.cmake)
kelvaron_manual_page("${PROJECT_SOURCE_DIR}/packaging/kelvaron.6.in"
                     "${kelvaron_packaging_out}/kelvaron.6" "${PROJECT_VERSION}"
                     "${CMAKE_INSTALL_PREFIX}" "${KELVARON_LAUNCHER_DIR}"
                     "${KELVARON_INSTALL_PROGRAMDIR}" "${KELVARON_INSTALL_DATADIR}")
set(kelvaron_installed_page "${kelvaron_packaging_out}/installed/kelvaron.6")
file(READ ${CMAKE_CURRENT_LIST_DIR}/ManualPage.cmake kelvaron_manual_page_rule)
install(CODE "${kelvaron_manual_page_rule}
kelvaron_manual_page(\"${PROJECT_SOURCE_DIR}/packaging/kelvaron.6.in\"
                     \"${kelvaron_installed_page}\" \"${PROJECT_VERSION}\"
                     \"\${CMAKE_INSTALL_PREFIX}\" \"\${kelvaron_launcher_folder}\"
                     \"${KELVARON_INSTALL_PROGRAMDIR}\" \"${KELVARON_INSTALL_DATADIR}\")
execute_process(COMMAND gzip -9 -n -f \"${kelvaron_installed_page}\"
                RESULT_VARIABLE kelvaron_gzip_status)
if(NOT kelvaron_gzip_status EQUAL 0)
  message(FATAL_ERROR \"gzip could not compress the manual page: \${kelvaron_gzip_status}\")
endif()")

# The icon scales; the fixed sizes that desktops and software centres look
# up first are drawn from it once, with the window's own (src/desktop), into
# KELVARON_ICON_DIR.
set(kelvaron_icon_svg "${PROJECT_SOURCE_DIR}/packaging/kelvaron.svg")

install(TARGETS kelvaron RUNTIME DESTINATION "${KELVARON_INSTALL_PROGRAMDIR}")
install(PROGRAMS "${kelvaron_packaging_out}/kelvaron" DESTINATION "\${kelvaron_launcher_folder}")
install(FILES "${KELVARON_ASSETS_DIR}/1.bmp" "${KELVARON_ASSETS_DIR}/2.bmp"
        DESTINATION "${KELVARON_INSTALL_DATADIR}")
install(FILES packaging/kelvaron.desktop DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")
install(FILES packaging/kelvaron.metainfo.xml DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo")
set(kelvaron_hicolor "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor")
install(FILES "${kelvaron_icon_svg}" DESTINATION "${kelvaron_hicolor}/scalable/apps")
foreach(size ${KELVARON_ICON_SIZES})
  install(FILES "${KELVARON_ICON_DIR}/${size}x${size}/kelvaron.png"
          DESTINATION "${kelvaron_hicolor}/${size}x${size}/apps")
endforeach()
install(FILES "${kelvaron_installed_page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
