# The Debian package, built by CPack from the install rules: `cpack -G DEB`
# in the build folder. Its dependencies come from the shared libraries the
# game links (dpkg-shlibdeps), its version from the project() call.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvaron)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${KELVARON_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "Kelvaron 2 developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D maze game: roll the red ball to the black goal")
# Debian shows the description as it is: lines are broken here, an empty
# line starts a new paragraph.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Kelvaron 2 builds a new random maze on every start and shows it in 3D,"
    "from a camera that follows the player's red ball from behind and above."
    "The arrow keys roll the ball one cell at a time towards the black goal,"
    "which lies among the cells farthest from the start."
    ""
    "When the ball reaches the goal, or the player quits, the console shows a"
    "report with the length of the shortest path and the number of steps"
    "taken.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVARON_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
