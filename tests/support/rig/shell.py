# SPDX-License-Identifier: MIT
"""A player's shell: a real `bash --norc --noprofile -i` leading the session
of a pty, typed to as a player types, with a prompt that tells the status of
the command before it. The game runs there as a job (`kelvaron &`, then
`fg`), in a process group of its own, so it can be stopped and resumed as
from any terminal. While the game is in the foreground the shell reads
nothing, and Ctrl-Z is a key to the game's own wait, so signals come from
outside, as from a player's other terminal."""

import os
import re
import shlex
import signal
import termios

from . import children
from .waiting import DEFAULT_TIMEOUT, RigError, wait_until

# The prompt, with the status of the command it follows ($? of bash: 128 + N
# for a job stopped or killed by signal N).
PROMPT = "(shell $?) "
PROMPT_PATTERN = re.compile(r"\(shell (\d+)\) ")
JOB_STARTED = re.compile(r"^\[(\d+)\] (\d+)$", re.MULTILINE)
# What `jobs -l` says of a stopped job: the C library's name of the signal
# that stopped it (bash prints strsignal), in the C locale.
STOPPED_BY = {signal.strsignal(sig): sig
              for sig in (signal.SIGTSTP, signal.SIGSTOP, signal.SIGTTIN, signal.SIGTTOU)}
JOB_LINE = re.compile(r"^\[\d+\][+-]? +\d+ +(\S.*?) {2,}", re.MULTILINE)

# The shell's environment on top of the game's: the prompt above, no start
# files, no history written, no line editing settings from the system, a
# terminal that the line editor draws on with plain text alone, and UTF-8
# with the C locale's messages, as a player's terminal has: the line editor
# then takes a stray byte as text, where the C locale would drop it.
SHELL_ENVIRONMENT = {"PS1": PROMPT, "PS2": "", "INPUTRC": "/dev/null", "HISTFILE": "",
                     "TERM": "dumb", "LC_ALL": "C.UTF-8"}
SHELL_ARGV = ("bash", "--norc", "--noprofile", "-i")


def settings_from_stty(text):
    """`stty -g` output as [iflag, oflag, cflag, lflag, [control chars]]:
    the first four at their places in a termios.tcgetattr list."""
    fields = [int(field, 16) for field in text.strip().split(":")]
    if len(fields) < 5:
        raise RigError(f"expected stty -g settings, got {text!r}")
    return [*fields[:4], fields[4:]]


def _process_state(pid):
    """The state letter of /proc/PID/stat ("R", "S", "T", ...), or None once
    the process is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return None


class Shell:
    """bash in `terminal` (a Terminal running SHELL_ARGV with
    SHELL_ENVIRONMENT), from its first prompt on."""

    def __init__(self, terminal, timeout=DEFAULT_TIMEOUT):
        self.terminal = terminal
        self.pid = terminal.pid
        self.job_pid = None  # the game's, once start_job has started it
        self.settings_before = None  # stty -g just before the job started
        self._looked = 0  # how far into the output prompts have been looked for
        self.status = self.wait_for_prompt(timeout)
        self.run("bind 'set enable-bracketed-paste off'")

    # -- typing ---------------------------------------------------------------

    def type(self, text):
        """Types `text` on the terminal now, whatever reads it."""
        self.terminal.write(text)

    def wait_for_prompt(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the shell's next prompt (after those already waited
        for) and returns the status it shows."""
        def next_prompt(text):
            return PROMPT_PATTERN.search(text, self._looked)
        found = self.terminal.wait_for(next_prompt, "the shell's prompt", timeout,
                                       self._raise_if_ended)
        self._looked = found.end()
        self._prompt_start = found.start()
        self.status = int(found[1])
        return self.status

    def run(self, line, timeout=DEFAULT_TIMEOUT):
        """Types the command line `line` at the prompt and waits for the next
        one; returns what the command printed (without the echoed line)."""
        start = self._looked
        self.type(line + "\n")
        self.wait_for_prompt(timeout)
        text = self.terminal.output[start:self._prompt_start]
        return text.split("\n", 1)[1] if "\n" in text else ""

    def settings(self):
        """The terminal's settings as the shell leaves them to a command:
        `stty -g`, typed at the prompt."""
        return self.run("stty -g").strip()

    def _raise_if_ended(self):
        status = self.terminal.status()
        if status is not None:
            raise RigError(f"the shell ended with status {status}; "
                           f"output {self.terminal.output!r}")
        return False

    # -- the job --------------------------------------------------------------

    def start_job(self, argv, redirections="", term=None):
        """Starts `argv` (with the shell's `redirections`, e.g. "2>/dev/full")
        as a background job, then brings it to the foreground; returns its
        pid, as the shell printed it. `term`: the job's TERM, where it is not
        the shell's own (whose line editor draws on a dumb terminal)."""
        self.settings_before = self.settings()
        assignment = f"TERM={shlex.quote(term)} " if term else ""
        printed = self.run(f"{assignment}{shlex.join(argv)} {redirections} &".replace("  ", " "))
        started = JOB_STARTED.search(printed)
        if not started:
            raise RigError(f"expected the shell to name the job it started, got {printed!r}")
        self.job_pid = int(started[2])
        children.track(self.job_pid, signal.SIGKILL)
        self.foreground()
        return self.job_pid

    def signal(self, sig):
        """Sends `sig` to the job's process group, as kill -SIG %1 would from
        another terminal."""
        os.killpg(self.job_pid, sig)

    def job_state(self):
        """The job's state letter in /proc ("T" stopped), None once gone."""
        return _process_state(self.job_pid)

    def stop(self, sig):
        """Sends `sig` with the shell itself held (SIGSTOP), waits until the
        job has stopped and returns the terminal's settings as the job left
        them, before the shell can put its own back; then lets the shell go
        on. A shell that puts nothing back would leave the player these."""
        os.kill(self.pid, signal.SIGSTOP)
        try:
            wait_until("the shell to be held", lambda: self.terminal_held(self.pid))
            self.signal(sig)
            wait_until(f"the job to stop on {signal.Signals(sig).name}",
                       lambda: self.job_state() in ("T", "t") or self._raise_if_job_gone(),
                       last_seen=lambda: f"state {self.job_state()}")
            return termios.tcgetattr(self.terminal.fd)
        finally:
            os.kill(self.pid, signal.SIGCONT)

    @staticmethod
    def terminal_held(pid):
        return _process_state(pid) in ("T", "t")

    def _raise_if_job_gone(self):
        if self.job_state() in (None, "Z"):
            raise RigError(f"the job has ended; output {self.terminal.output!r}")
        return False

    def wait_stopped(self, timeout=DEFAULT_TIMEOUT):
        """Waits until the job has stopped and the shell is at its prompt,
        and returns the signal that stopped it, as `jobs` tells."""
        wait_until("the job to stop", lambda: self.job_state() in ("T", "t")
                   or self._raise_if_job_gone(), timeout,
                   lambda: f"state {self.job_state()}")
        if self._foreground:
            self.wait_for_prompt(timeout)  # the shell takes the terminal back
            self._foreground = False
        # The shell may hear of a background job's stop only after the stop.
        said = wait_until("the shell to tell the job stopped",
                          lambda: self._stopped_by(self.run("jobs -l")), timeout,
                          lambda: self.terminal.output[-300:])
        return said

    @staticmethod
    def _stopped_by(jobs):
        state = JOB_LINE.search(jobs)
        return STOPPED_BY.get(state[1]) if state else None

    def foreground(self):
        """fg: back once the shell has given the job the terminal, which it
        does after its line editor has put the terminal back as it was."""
        self.type("fg\n")
        wait_until("the shell to bring the job to the foreground",
                   lambda: os.tcgetpgrp(self.terminal.fd) == self.job_pid
                   or self._raise_if_ended() or self._raise_if_job_gone(),
                   last_seen=lambda: f"foreground group {os.tcgetpgrp(self.terminal.fd)}")
        self._foreground = True

    def background(self):
        """bg: the shell continues the job where it is, in the background."""
        self.run("bg")

    def wait_job_end(self, timeout=DEFAULT_TIMEOUT):
        """The job's exit status once it has ended in the foreground, as the
        shell's prompt tells it (negative: killed by that signal)."""
        self.wait_for_prompt(timeout)
        self._foreground = False
        if self.job_state() not in (None, "Z"):
            raise RigError(f"expected the job to have ended at the shell's prompt, but it is "
                           f"in state {self.job_state()}; output {self.terminal.output!r}")
        return -(self.status - 128) if self.status > 128 else self.status

    _foreground = False
