# SPDX-License-Identifier: MIT
"""How CTest runs a test method: declared beside it, so a new case is
registered just by being written. tests/support/list_cases finds every test
method of a script and reads what case() declared (the method's `ctest`
attribute); tests/CMakeLists.txt adds one CTest test for each.

    @rig.case("perfect_game", timeout=300)
    def test_shortest_route_is_a_perfect_game(self): ...

registers gui.play.perfect_game for tests/gui/play_test.py. Without case(),
or with no name, the case is named for its method without "test_"; its
timeout is its folder's default, and its processors
KELVARON_GUI_TEST_SLOTS (tests/CMakeLists.txt)."""


def case(name=None, timeout=None, processors=None):
    """Declares the method's CTest name (the part after its script's: NAME
    in gui.play.NAME), its timeout in seconds, and the processors it keeps
    busy (CTest's PROCESSORS: the -j slots it takes). Each left out takes
    the default."""
    def declare(method):
        method.ctest = {"name": name, "timeout": timeout, "processors": processors}
        return method
    return declare
