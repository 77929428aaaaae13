# SPDX-License-Identifier: MIT
"""How the harness waits: every wait polls with a generous timeout and, when
it gives up, says what it waited for and what it saw last. Nothing is ever
judged by elapsed time."""

import time

DEFAULT_TIMEOUT = 30.0  # seconds; generous for a loaded two-core machine
POLL = 0.005


class RigError(AssertionError):
    """The game did not do what the harness waited for; the message says both."""


def wait_until(what, probe, timeout=DEFAULT_TIMEOUT, last_seen=lambda: ""):
    """Polls probe() until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            seen = last_seen()
            raise RigError(f"timed out after {timeout:g} s waiting for {what}"
                           + (f"; last seen: {seen}" if seen else ""))
        time.sleep(POLL)
