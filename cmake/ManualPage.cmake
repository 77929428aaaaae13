# SPDX-License-Identifier: MIT
# The manual page's FILES names the installed files where they really are,
# which depends on the prefix: the page is written once when configuring,
# for the configured prefix (the tests read that one), and again when
# installing, for the prefix then given (`cmake --install --prefix`). Read
# both times, so this file holds nothing but the rule.
function(kelvaron_manual_page template page version prefix launcherdir programdir datadir)
  set(PROJECT_VERSION "${version}")
  cmake_path(SET KELVARON_PREFIX NORMALIZE "${prefix}/")
  cmake_path(SET KELVARON_FULL_GAMESDIR NORMALIZE "${prefix}/${launcherdir}")
  cmake_path(SET KELVARON_FULL_PROGRAMDIR NORMALIZE "${prefix}/${programdir}")
  cmake_path(SET KELVARON_FULL_DATADIR NORMALIZE "${prefix}/${datadir}")
  # The prefix as a reader writes it, without the slash that marks a folder.
  string(REGEX REPLACE "(.)/$" "\\1" KELVARON_PREFIX "${KELVARON_PREFIX}")
  configure_file("${template}" "${page}" @ONLY)
endfunction()
