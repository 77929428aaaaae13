# SPDX-License-Identifier: MIT
"""The console key wait's timings, read from their one home in the game's
source (src/shell/key_wait_timings.h), so that the cases that hold the wait
to its bounds follow them."""

import functools
import pathlib
import re

from .waiting import RigError

HOME = pathlib.Path(__file__).resolve().parents[3] / "src" / "shell" / "key_wait_timings.h"


@functools.lru_cache(maxsize=None)
def key_wait_timings():
    """{NAME: milliseconds} for every `constexpr int NAME_MS = N;` there."""
    try:
        text = HOME.read_text()
    except OSError as error:
        raise RigError(f"cannot read the key wait's timings from {HOME}: {error}") from None
    found = dict(re.findall(r"(?m)^constexpr int (\w+_MS) = (\d+);", text))
    if not found:
        raise RigError(f"no timing found in {HOME}")
    return {name: int(value) for name, value in found.items()}


def key_wait_seconds(name):
    """One of them, in seconds."""
    timings = key_wait_timings()
    if name not in timings:
        raise RigError(f"no timing {name} in {HOME}; it has {sorted(timings)}")
    return timings[name] / 1000
