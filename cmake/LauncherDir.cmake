# SPDX-License-Identifier: MIT
# The launcher's folder under a prefix: games/ under /usr and /usr/local,
# whose games folders Debian puts on every normal user's PATH, bin/ under
# any other prefix (a login shell finds ~/.local/bin, never ~/.local/games).
# Read twice: when configuring, for the configured prefix (the manual page
# names the launcher's path), and when installing, for the prefix then given
# (`cmake --install --prefix`), so this file holds nothing but the rule.
function(kelvaron_launcher_dir prefix result)
  cmake_path(SET normal NORMALIZE "${prefix}/")
  if(normal MATCHES "^/usr/(local/)?$")
    set(${result} games PARENT_SCOPE)
  else()
    set(${result} bin PARENT_SCOPE)
  endif()
endfunction()
