#!/usr/bin/env python3
"""Runs a command on a pseudo-terminal of its own, as a terminal emulator
does: the command leads a new session whose controlling terminal it is.

    in_terminal.py LOG -- COMMAND [ARGS...]

Everything the command writes on the terminal is copied to LOG.  Lines read
from standard input are typed into the terminal, except the line "hangup",
which closes the terminal as closing its window would (the kernel then
sends SIGHUP).  Ends with the command's exit status (128 + N for signal N).
"""
import os
import select
import signal
import sys

# The signals that end a program, as a terminal emulator leaves them for its
# child: default actions, unblocked, whatever this script inherited (nohup
# ignores SIGHUP) or Python set itself (it ignores SIGPIPE).
ENDING_SIGNALS = (signal.SIGHUP, signal.SIGINT, signal.SIGTERM, signal.SIGPIPE, signal.SIGQUIT)


def default_signals():
    for sig in ENDING_SIGNALS:
        signal.signal(sig, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, ENDING_SIGNALS)


def main():
    log_path, rest = sys.argv[1], sys.argv[2:]
    if rest[:1] == ["--"]:
        rest = rest[1:]
    pid, master = os.forkpty()
    if pid == 0:
        try:
            default_signals()
            os.execvp(rest[0], rest)
        finally:
            os._exit(127)
    log = open(log_path, "ab", buffering=0)
    commands = sys.stdin.fileno()
    watching = [master, commands]
    pending = b""
    while True:
        ready, _, _ = select.select(watching, [], [], 0.1)
        if master in ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                data = b""
            if data:
                log.write(data)
            else:
                watching.remove(master)
        if commands in ready:
            data = os.read(commands, 4096)
            if not data:
                watching.remove(commands)
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                if line == b"hangup":
                    if master in watching:
                        watching.remove(master)
                    os.close(master)
                    master = -1
                elif master >= 0:
                    os.write(master, line + b"\n")
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
    if master >= 0:
        try:
            while True:
                data = os.read(master, 4096)
                if not data:
                    break
                log.write(data)
        except OSError:
            pass
    sys.exit(os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))


main()
