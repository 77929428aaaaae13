# Install rules: the game installs the way a Debian game does. The program
# itself lives in a private folder, the textures in a data folder of its
# own, and a launcher on the PATH starts the program inside the data folder,
# since the game reads "1.bmp" and "2.bmp" from its working directory. The
# launcher finds both folders relative to its own location, so an installed
# tree keeps working wherever it is moved or unpacked.
include(${CMAKE_CURRENT_LIST_DIR}/InstallDirs.cmake)

# Directories made along the way must not take the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# Paths from the launcher's folder to the other two; any common root works,
# since all three hang off the same prefix.
file(RELATIVE_PATH KELVARON_LAUNCHER_TO_PROGRAM
     "/${KELVARON_INSTALL_GAMESDIR}" "/${KELVARON_INSTALL_PROGRAMDIR}")
file(RELATIVE_PATH KELVARON_LAUNCHER_TO_DATA
     "/${KELVARON_INSTALL_GAMESDIR}" "/${KELVARON_INSTALL_DATADIR}")

set(kelvaron_packaging_out "${PROJECT_BINARY_DIR}/packaging")
configure_file(packaging/kelvaron.sh.in "${kelvaron_packaging_out}/kelvaron" @ONLY)
configure_file(packaging/kelvaron.6.in "${kelvaron_packaging_out}/kelvaron.6" @ONLY)
configure_file(packaging/changelog.in "${kelvaron_packaging_out}/changelog" @ONLY)
configure_file(packaging/copyright.in "${kelvaron_packaging_out}/copyright" @ONLY)

# Debian wants manual pages and changelogs compressed, and compressed the
# same way on every build (-n: no name or time stamp).
set(kelvaron_compressed "")
foreach(doc kelvaron.6 changelog)
  add_custom_command(
      OUTPUT "${kelvaron_packaging_out}/${doc}.gz"
      COMMAND gzip -9 -n -k -f "${kelvaron_packaging_out}/${doc}"
      DEPENDS "${kelvaron_packaging_out}/${doc}"
      VERBATIM)
  list(APPEND kelvaron_compressed "${kelvaron_packaging_out}/${doc}.gz")
endforeach()
add_custom_target(kelvaron_docs ALL DEPENDS ${kelvaron_compressed})

install(TARGETS kelvaron RUNTIME DESTINATION "${KELVARON_INSTALL_PROGRAMDIR}")
install(PROGRAMS "${kelvaron_packaging_out}/kelvaron" DESTINATION "${KELVARON_INSTALL_GAMESDIR}")
install(FILES "${KELVARON_ASSETS_DIR}/1.bmp" "${KELVARON_ASSETS_DIR}/2.bmp"
        DESTINATION "${KELVARON_INSTALL_DATADIR}")
install(FILES packaging/kelvaron.desktop DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")
install(FILES packaging/kelvaron.svg
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps")
install(FILES "${kelvaron_packaging_out}/kelvaron.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${kelvaron_packaging_out}/copyright" "${kelvaron_packaging_out}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
