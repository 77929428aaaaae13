# SPDX-License-Identifier: MIT
"""A job-control shell in miniature, for tests that stop and resume the game.

    job_control_shell.py CONTROL_FD EVENT_FD [--ignore N,N...] -- COMMAND [ARG...]

Run it as the leader of a session whose controlling terminal is a pty (the
rig's pty child). It starts COMMAND as a job in a process group of its own,
in the terminal's foreground, and then does what a shell does on request:
a stopped job gives the terminal back to the shell, `fg` hands it to the job
again and continues it, `bg` continues it where it is. A game that led its
own session would be an orphaned process group, whose SIGTSTP the kernel
discards; under this shell it is an ordinary job.

Commands, one a line on CONTROL_FD:
    signal N    sends signal N to the job's process group (kill -N %1)
    fg          makes the job the terminal's foreground and sends SIGCONT
    bg          sends SIGCONT, leaving the terminal with the shell
    restore     puts back the terminal settings found at start, as a shell
                puts its own back when a job stops
End of file on CONTROL_FD kills the job and ends the shell.

Events, one a line on EVENT_FD, as they happen:
    started PID, stopped N (the signal that stopped it), continued,
    exited STATUS, killed N (the signal that ended it), and "did COMMAND"
    once a command has been carried out, so its sender can wait for it
    ("failed COMMAND: WHY" if it could not be)
The shell ends after the job, with the job's status (128 + N for a signal).

The job starts with every signal at its default action except those listed
with --ignore, which it starts ignored (as under nohup or `trap "" N`).
"""

import ctypes
import os
import select
import signal
import sys
import termios

# What this shell ignores for itself, as interactive shells do: it takes the
# terminal back while in the background of its own session, and it is not
# the one to stop. Python itself ignores SIGPIPE and SIGXFSZ.
SHELL_IGNORES = (signal.SIGTTOU, signal.SIGTTIN, signal.SIGTSTP, signal.SIGPIPE,
                 signal.SIGXFSZ)
PR_SET_PDEATHSIG = 1


def start_job(argv, ignored, terminal):
    pid = os.fork()
    if pid == 0:
        try:
            os.setpgid(0, 0)
            os.tcsetpgrp(terminal, os.getpgrp())
            for sig in SHELL_IGNORES:
                signal.signal(sig, signal.SIG_DFL)
            for sig in ignored:
                signal.signal(sig, signal.SIG_IGN)
            ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
            os.close(terminal)
            os.execvp(argv[0], argv)
        except BaseException as error:  # never return into the shell's loop
            os.write(2, f"job_control_shell: cannot start {argv[0]}: {error}\n".encode())
        os._exit(127)
    # Both sides set the group and the foreground, so neither order races.
    try:
        os.setpgid(pid, pid)
    except OSError:
        pass  # the child has exec'd already, having set it itself
    os.tcsetpgrp(terminal, pid)
    return pid


def event(out, text):
    os.write(out, (text + "\n").encode())


def obey(line, job, terminal, settings, out):
    try:
        done = carry_out(line.split(), job, terminal, settings)
    except OSError as error:  # the job has gone, say
        event(out, f"failed {line}: {error}")
        return
    if not done:
        sys.stderr.write(f"job_control_shell: unknown command {line!r}\n")
        event(out, f"failed {line}: unknown command")
        return
    event(out, f"did {line}")


def carry_out(words, job, terminal, settings):
    if words[:1] == ["signal"] and len(words) == 2:
        os.killpg(job, int(words[1]))
    elif words == ["fg"]:
        os.tcsetpgrp(terminal, job)
        os.killpg(job, signal.SIGCONT)
    elif words == ["bg"]:
        os.killpg(job, signal.SIGCONT)
    elif words == ["restore"]:
        termios.tcsetattr(terminal, termios.TCSANOW, settings)
    else:
        return False
    return True


def reap(job, terminal, out):
    """Reports every change of the job; its final status once it has ended."""
    while True:
        try:
            pid, status = os.waitpid(job, os.WNOHANG | os.WUNTRACED | os.WCONTINUED)
        except ChildProcessError:
            return 127
        if pid == 0:
            return None
        if os.WIFSTOPPED(status):
            os.tcsetpgrp(terminal, os.getpgrp())  # the shell takes the terminal back
            event(out, f"stopped {os.WSTOPSIG(status)}")
        elif os.WIFCONTINUED(status):
            event(out, "continued")
        elif os.WIFEXITED(status):
            event(out, f"exited {os.WEXITSTATUS(status)}")
            return os.WEXITSTATUS(status)
        elif os.WIFSIGNALED(status):
            event(out, f"killed {os.WTERMSIG(status)}")
            return 128 + os.WTERMSIG(status)


def run(control, out, ignored, argv):
    for sig in SHELL_IGNORES:
        signal.signal(sig, signal.SIG_IGN)
    terminal = os.open("/dev/tty", os.O_RDWR)
    settings = termios.tcgetattr(terminal)
    wake_read, wake_write = os.pipe()
    os.set_blocking(wake_write, False)
    signal.set_wakeup_fd(wake_write)
    signal.signal(signal.SIGCHLD, lambda *_: None)
    for fd in (control, out):
        os.set_inheritable(fd, False)  # the job's end of file must not wait for it
    job = start_job(argv, ignored, terminal)
    event(out, f"started {job}")
    watched = [control, wake_read]
    pending = b""
    while True:
        status = reap(job, terminal, out)
        if status is not None:
            return status
        ready, _, _ = select.select(watched, [], [])
        if wake_read in ready:
            os.read(wake_read, 512)
        if control in ready:
            chunk = os.read(control, 512)
            if not chunk:  # the test has gone: so does the job
                watched.remove(control)
                os.killpg(job, signal.SIGKILL)
                os.killpg(job, signal.SIGCONT)
                continue
            pending += chunk
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                obey(line.decode(), job, terminal, settings, out)


def main(args):
    control, out = int(args[0]), int(args[1])
    rest = args[2:]
    ignored = []
    if rest[:1] == ["--ignore"]:
        ignored = [int(n) for n in rest[1].split(",") if n]
        rest = rest[2:]
    if rest[:1] != ["--"] or len(rest) < 2:
        sys.exit(__doc__)
    sys.exit(run(control, out, ignored, rest[1:]))


if __name__ == "__main__":
    main(sys.argv[1:])
