#!/usr/bin/env python3
"""Ctrl+C pressed while lexitally-rank.exe writes its results file ends it and
leaves the old file as it was and nothing beside it, as a signal does on
Linux. Wine runs the program in a pseudo-terminal, whose Ctrl+C Wine's console
turns into the console control event that a Windows console sends.

usage: interrupt-check.py RANK_EXE -- RUNNER [ARG...]
RUNNER runs a Windows program (scripts/windows/wine.sh run).
"""
import os
import pty
import select
import shutil
import sys
import tempfile
import time

OLD = b"results of an earlier run\r\n"
TEMPORARY_MARK = ".out.txt.lexitally-"


def many_distinct_words():
    # About 12 MB of results: writing them takes long enough for the key to
    # arrive while the new file still has its temporary name.
    return b" ".join(b"w%07d" % i for i in range(1_000_000))


def run_once(rank_exe, runner, folder):
    with open(os.path.join(folder, "out.txt"), "wb") as out:
        out.write(OLD)
    pid, terminal = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execvp(runner[0], runner + [rank_exe, "-o", "out.txt", "text.txt"])
    pressed = False
    deadline = time.monotonic() + 120
    output = b""
    while time.monotonic() < deadline:
        if not pressed and any(name.startswith(TEMPORARY_MARK) for name in os.listdir(folder)):
            os.write(terminal, b"\x03")
            pressed = True
        ready, _, _ = select.select([terminal], [], [], 0.001)
        if ready:
            try:
                chunk = os.read(terminal, 4096)
            except OSError:
                break
            if not chunk:
                break
            output += chunk
        finished, status = os.waitpid(pid, os.WNOHANG)
        if finished:
            break
    else:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        return ["the program did not end within 120 s"]
    if not finished:
        _, status = os.waitpid(pid, 0)
    failures = []
    if not pressed:
        failures.append("the results file never had its temporary name")
        return failures
    if os.waitstatus_to_exitcode(status) == 0:
        failures.append("the program ended as if not interrupted (exit code 0)")
    with open(os.path.join(folder, "out.txt"), "rb") as out:
        if out.read() != OLD:
            failures.append("out.txt changed")
    left = sorted(set(os.listdir(folder)) - {"out.txt", "text.txt"})
    if left:
        failures.append("left behind: " + ", ".join(left))
    if failures:
        failures.append("what the console showed: %r" % output[-500:])
    return failures


def main():
    if "--" not in sys.argv[2:]:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        for end in os.openpty():
            os.close(end)
    except OSError as error:
        # A root without /dev/pts (a bare chroot) has no terminal to press
        # Ctrl+C in: skipped, as CTest's SKIP_RETURN_CODE says.
        print("skipped: no pseudo-terminal here (%s)" % error)
        return 77
    rank_exe = os.path.abspath(sys.argv[1])
    runner = sys.argv[sys.argv.index("--") + 1:]
    folder = tempfile.mkdtemp(prefix="lexitally-interrupt-")
    try:
        with open(os.path.join(folder, "text.txt"), "wb") as text:
            text.write(many_distinct_words())
        failures = run_once(rank_exe, runner, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
