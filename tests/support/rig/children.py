# SPDX-License-Identifier: MIT
"""Child processes that must not outlive the test: killed on exit, on the
usual ending signals, and by the kernel when this process dies
(PR_SET_PDEATHSIG). The signal handlers go in with the first child, so a
tool that imports the harness only to write files keeps its own."""

import atexit
import contextlib
import ctypes
import os
import signal
import threading

_live = {}  # pid: the signal that ends it (Xvfb cleans up on SIGTERM)
_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1
_handlers_installed = False


def die_with_parent(ending=signal.SIGKILL):
    """For a child between fork and exec: the kernel sends it `ending` when
    this process dies, however it dies."""
    _libc.prctl(_PR_SET_PDEATHSIG, ending, 0, 0, 0)


def track(pid, ending):
    """Kills `pid` with `ending` if this process ends before forget(pid)."""
    _install_handlers()
    _live[pid] = ending


def forget(pid):
    _live.pop(pid, None)


def kill(pid):
    """Ends a tracked child with its signal (SIGKILL if it is not tracked)."""
    ending = _live.pop(pid, signal.SIGKILL)
    with contextlib.suppress(ProcessLookupError):
        os.kill(pid, ending)
        os.kill(pid, signal.SIGCONT)  # a paused game must still get it


def _kill_all():
    for pid in list(_live):
        kill(pid)


def _exit_on_signal(signum, _frame):
    raise SystemExit(128 + signum)  # unwinds the context managers


def _install_handlers():
    global _handlers_installed
    if _handlers_installed or threading.current_thread() is not threading.main_thread():
        return  # only the main thread may set signal handlers
    _handlers_installed = True
    atexit.register(_kill_all)
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, _exit_on_signal)
