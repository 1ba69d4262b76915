#!/usr/bin/env python3
"""Paging of the usage text in a real terminal.

vok runs in a pseudo-terminal of 10 rows, so a page holds 9 lines and the
prompt takes the 10th. Standard output and standard error both go to the
terminal; keys are read from the terminal (/dev/tty of the child).

usage: test_paging.py VOK
"""
import fcntl
import os
import pty
import re
import select
import struct
import sys
import termios

ROWS = 10
WAIT = 30  # seconds; only a guard against a hung run, never a measure

PROMPT_EN = b"continue--   Press Any Key"
PROMPT_JP = "--続き-- キーをどれか押して下さい．．．".encode("cp932")
BANNER_EN = b"#vok:v1.2(W):Oct 12 2005: ==== Number Place Puzzle =============== by Tolven-ard\n"
BANNER_JP = "#vok:v1.2(W):Oct 12 2005: ==== ナンバープレース パズル ======== by Tolven-ard ==\n".encode("cp932")

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "..", "e2e", "cases")


def usage_calls(lang):
    """The text of every paged call of the usage text, banner first. The English
    text is the expected output of the e2e case for a run without arguments;
    the Japanese one that of the case /Y9 /?. Call 31 is two screen lines."""
    name = "usage_no_args" if lang == "en" else "cli_usage_japanese"
    with open(os.path.join(CASES, name, "expected.out"), "rb") as f:
        lines = f.read().splitlines(True)
    if lang == "en":
        # the two screen lines of call 31 are one call
        i = next(k for k, l in enumerate(lines) if l.startswith(b"             .Another input format"))
        lines[i:i + 2] = [lines[i] + lines[i + 1]]
    assert len(lines) == 33, len(lines)
    return lines


class Run:
    def __init__(self, vok, args, stdout_file=None, rows=ROWS):
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 0 if rows == 0 else 80, 0, 0))
                if stdout_file:
                    out = os.open(stdout_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                    os.dup2(out, 1)
                    os.close(out)
                os.execv(vok, [vok] + args)
            finally:
                os._exit(127)
        self.pid = pid
        self.fd = fd
        self.data = b""
        self.mark = 0  # output up to here was there before the last key

    def read_until(self, what):
        """Reads terminal output until what arrived after the last key (or the
        run ends)."""
        while not self.data[self.mark:].endswith(what):
            ready, _, _ = select.select([self.fd], [], [], WAIT)
            if not ready:
                raise AssertionError("no output for %d s; got %r" % (WAIT, self.data[-200:]))
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:  # EIO: the child closed the terminal
                chunk = b""
            if not chunk:
                break
            self.data += chunk
        return self.data

    def wait_for_key_read(self):
        """Waits until vok has switched the terminal's echo off for its key
        read, so that the key is neither echoed nor read too early."""
        for _ in range(WAIT * 100):
            if not (termios.tcgetattr(self.fd)[3] & termios.ECHO):
                return
            select.select([], [], [], 0.01)
        raise AssertionError("the terminal never left echo mode")

    def key(self, k):
        self.wait_for_key_read()
        self.mark = len(self.data)
        os.write(self.fd, k)

    def finish(self):
        self.read_until(b"\x00never\x00")
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return os.waitstatus_to_exitcode(status)


def screen(data):
    # The terminal turns every "\n" into "\r\n".
    return data.replace(b"\r\n", b"\n")


def expected_pages(calls, prompt, pages):
    """What the terminal shows for the first `pages` pages of calls, each
    followed by the prompt: 9 lines, the prompt, then (after the key) a
    newline on standard error and the next call opens the new page."""
    out = b""
    for p in range(pages):
        chunk = calls[p * (ROWS - 1):(p + 1) * (ROWS - 1)]
        if p > 0:
            out += b"\n"
        out += b"".join(chunk) + prompt
    return out


failures = []


def check(name, got, want):
    if got != want:
        failures.append("%s:\n  expected %r\n  got      %r" % (name, want, got))


def main():
    vok = os.path.abspath(sys.argv[1])
    en = usage_calls("en")
    jp = usage_calls("jp")

    # No arguments: 33 calls, prompts before calls 10, 19 and 28; any key
    # (Enter, a blank, a letter) goes on; exit status 4 at the end.
    r = Run(vok, [])
    for page, k in ((1, b"\r"), (2, b" "), (3, b"x")):
        check("page %d" % page, screen(r.read_until(PROMPT_EN)), expected_pages(en, PROMPT_EN, page))
        r.key(k)
    rc = r.finish()
    check("whole text", screen(r.data), expected_pages(en, PROMPT_EN, 3) + b"\n" + b"".join(en[27:]))
    check("status after the whole text", rc, 4)

    # 'q' at the first prompt ends the run at once with status 1.
    r = Run(vok, ["/?"])
    check("before q", screen(r.read_until(PROMPT_EN)), expected_pages(en, PROMPT_EN, 1))
    r.key(b"q")
    rc = r.finish()
    check("output after q", screen(r.data), expected_pages(en, PROMPT_EN, 1))
    check("status after q", rc, 1)

    # 'Q' at the second prompt, in Japanese.
    r = Run(vok, ["/Y9", "-h"])
    check("Japanese page 1", screen(r.read_until(PROMPT_JP)), expected_pages(jp, PROMPT_JP, 1))
    r.key(b"n")
    check("Japanese page 2", screen(r.read_until(PROMPT_JP)), expected_pages(jp, PROMPT_JP, 2))
    r.key(b"Q")
    rc = r.finish()
    check("Japanese output after Q", screen(r.data), expected_pages(jp, PROMPT_JP, 2))
    check("Japanese status after Q", rc, 1)
    check("Japanese banner", jp[0], BANNER_JP)

    # Standard output redirected: the whole text in the file, no prompt, and
    # nothing at all on the terminal.
    out_file = os.path.join(os.environ.get("TMPDIR", "/tmp"), "vok_paging_%d.out" % os.getpid())
    try:
        r = Run(vok, ["/h"], stdout_file=out_file)
        rc = r.finish()
        with open(out_file, "rb") as f:
            check("redirected output", f.read(), b"".join(en))
        check("terminal with output redirected", r.data, b"")
        check("status with output redirected", rc, 8)
    finally:
        if os.path.exists(out_file):
            os.unlink(out_file)

    # A terminal whose size was never set reports 0 rows (as container and CI
    # pseudo-terminals may): no paging, the whole text, no failure.
    r = Run(vok, [], rows=0)
    rc = r.finish()
    check("terminal of 0 rows", screen(r.data), b"".join(en))
    check("status in a terminal of 0 rows", rc, 4)

    check("English banner", en[0], BANNER_EN)
    if failures:
        print("\n".join(failures))
        return 1
    print("paging: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
