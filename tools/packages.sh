# SPDX-License-Identifier: MIT
# The Debian packages each command needs, named in full: a machine with
# nothing but Debian's base system is the measure. Sourced by tools/play and
# tools/test; every tool a build step or test runs is listed here.
# tests/install/package_lists_test.py holds these lists to what the tree
# uses, through its table of where each thing comes from (PACKAGE_OF).

# To build and run the game; rsvg-convert makes the icons from their SVG,
# and a Python script reads them back (python3-png) for the window's own
# icon; Xinerama tells the message box which monitor the game's window is
# on.
PLAY_PACKAGES=(
    build-essential g++ make cmake
    libglut-dev libglu1-mesa-dev libgl-dev libx11-dev libxinerama-dev
    libgl1-mesa-dri libglx-mesa0
    librsvg2-bin python3 python3-png
)

# To build and run every test and benchmark, on top of the above.
TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev
    # xvfb-run, for the package's own test, needs xauth, which xvfb only
    # recommends.
    xvfb xauth libfaketime
    binutils
    # A user whom sudo refuses is shown the commands for root.
    sudo
    # The harness and the console tests: the game and a player's bash in a
    # pseudo-terminal; the X server's windows, their properties and XTEST
    # keys.
    python3-pexpect python3-ptyprocess python3-xlib
    # The installed game and its Debian package: dpkg-buildpackage with
    # debhelper, apt's simulated install, lintian, the software-centre
    # metadata, desktop entry and manual page checks (man and mandoc), the
    # icons read back (python3-pil, which also compares the window's icon
    # with its SVG drawn by rsvg-convert) and the program's hardening
    # (hardening-check, in devscripts).
    dpkg dpkg-dev debhelper apt file lintian appstream desktop-file-utils man-db groff-base
    mandoc
    python3-pil devscripts
    gzip coreutils libc-bin tar bash
    # The BMP loader's leak check, and the whole game under memcheck.
    valgrind
    # The GUI hardening tests: setpriv runs the game as an unprivileged user.
    util-linux
    # The house style: formatting, clang-tidy, cppcheck, flake8; git lists
    # the sources.
    clang-format clang-tidy cppcheck flake8 git
    # Players' desktops (read through python-xlib, above): openbox,
    # fluxbox and awesome are three of them, Xephyr shows two monitors, xset
    # shortens the key repeat delay, and the core fonts that X brings on a
    # desktop give the message box its larger sizes for a high DPI; xterm is
    # the player's terminal that a held key's repeats fall into.
    openbox fluxbox awesome xserver-xephyr x11-xserver-utils xfonts-base xterm
    # The shell tools the tests' scripts run (all in a base system).
    dash grep sed findutils
)

# bench/measure's profile of a frame, on top of both lists above, which it
# installs too; and fuzz/run's and fuzz/coverage's clang with libFuzzer and
# its runtimes, llvm-profdata and llvm-cov. No test runs them: each script
# installs its own.
BENCH_PACKAGES=(linux-perf)
FUZZ_PACKAGES=(clang libclang-rt-dev llvm)

# Installs whichever of the named packages are missing; apt-get update runs
# only when something must be installed, so a second run needs no network.
# Installing needs root: a user gets it through sudo, and where there is no
# sudo (a minimal Debian has none) or sudo refuses the user, the user is told
# the exact commands to run as root, and the calling script stops.
install_missing_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=() refused=""
    if [ "$(id -u)" -ne 0 ]; then
        # sudo -v asks for the password where it needs one (on the terminal)
        # and says why it will not run: not in the sudoers file, no terminal
        # to ask on. Asked first, so that a refusal ends in the commands for
        # root rather than in sudo's word alone.
        if ! command -v sudo >/dev/null; then
            refused="There is no sudo to install them with."
        elif ! sudo -v; then
            refused="sudo will not install them for $(id -un)."
        fi
        if [ -n "$refused" ]; then
            {
                echo "$0: these Debian packages are missing: ${missing[*]}"
                echo "$refused Run these two commands as root,"
                echo "then $0 again:"
                echo "    apt-get update"
                echo "    apt-get install --no-install-recommends ${missing[*]}"
            } >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing missing packages: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}
