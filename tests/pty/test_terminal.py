#!/usr/bin/env python3
"""The terminal at the page prompt: its mode is put back on every way out
(a key, 'q', Ctrl-C, every catchable signal that ends the process, Ctrl-Z,
SIGTTIN and SIGTTOU and resumption), and a key that
sends several bytes (arrow and function keys) counts as one key and leaves
nothing behind in the terminal's input.

vok runs in a pseudo-terminal of 10 rows whose slave side this test keeps
open too, so that the terminal's mode can be read after vok has gone. For
Ctrl-Z, a small job-control parent (as a shell is) runs vok in a process
group of its own in the foreground, reports the stop, and resumes it.

usage: test_terminal.py VOK
"""
import fcntl
import os
import resource
import select
import signal
import struct
import sys
import termios

ROWS = 10
WAIT = 30  # seconds; a guard against a hung run only
PROMPT = b"continue--   Press Any Key"

failures = []


def check(name, got, want):
    if got != want:
        failures.append("%s:\n  expected %r\n  got      %r" % (name, want, got))


class Run:
    """vok /? on a pseudo-terminal; with job_control, under a parent that
    reports a stop on `report` and resumes vok when the test says so."""

    def __init__(self, vok, job_control=False):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, 80, 0, 0))
        self.initial = termios.tcgetattr(self.slave)
        self.report_r, report_w = os.pipe()
        self.go_r, self.go_w = os.pipe()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(self.master)
                os.close(self.report_r)
                os.close(self.go_w)
                os.setsid()
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # no core files of the dumping signals
                for sig in (signal.SIGPIPE, signal.SIGXFSZ):  # Python ignores these; vok starts with the defaults
                    signal.signal(sig, signal.SIG_DFL)
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(self.slave, fd)
                if not job_control:
                    os.execv(vok, [vok, "/?"])
                signal.signal(signal.SIGTTOU, signal.SIG_IGN)
                child = os.fork()
                if child == 0:
                    os.setpgid(0, 0)
                    os.tcsetpgrp(0, os.getpid())
                    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
                    os.execv(vok, [vok, "/?"])
                # Both sides set the child's group, as a shell does; when the
                # child has already run vok, the parent's call fails and the
                # group is already right.
                try:
                    os.setpgid(child, child)
                except OSError:
                    pass
                os.tcsetpgrp(0, child)
                while True:
                    _, status = os.waitpid(child, os.WUNTRACED)
                    if os.WIFSTOPPED(status):
                        echo = termios.tcgetattr(0)[3] & termios.ECHO != 0
                        os.write(report_w, b"stopped echo=%d\n" % echo)
                        os.read(self.go_r, 1)
                        os.tcsetpgrp(0, child)
                        os.killpg(child, signal.SIGCONT)
                        continue
                    os.write(report_w, b"exit=%d\n" % os.waitstatus_to_exitcode(status))
                    os._exit(0)
            finally:
                os._exit(127)
        os.close(report_w)
        os.close(self.go_r)
        self.pid = pid
        self.data = b""

    def pump(self, seconds):
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            self.data += os.read(self.master, 4096)
            return True
        return False

    def read_until(self, what, start=0):
        while what not in self.data[start:]:
            if not self.pump(WAIT):
                raise AssertionError("no %r for %d s; got %r" % (what, WAIT, self.data[-200:]))

    def wait_echo(self, on):
        for _ in range(WAIT * 100):
            self.pump(0)
            if bool(termios.tcgetattr(self.slave)[3] & termios.ECHO) == on:
                return
            select.select([], [], [], 0.01)
        raise AssertionError("the terminal's echo never became %s" % on)

    def prompt(self, count):
        """Waits for the count-th prompt and for the key read behind it."""
        while self.data.count(PROMPT) < count:
            if not self.pump(WAIT):
                raise AssertionError("no prompt %d; got %r" % (count, self.data[-200:]))
        self.wait_echo(False)

    def report(self):
        line = b""
        while not line.endswith(b"\n"):
            line += os.read(self.report_r, 1)
        return line.decode().strip()

    def finish(self):
        """Waits for vok (or its job-control parent) to end; returns the exit
        status, then the terminal's mode and the bytes left in its input."""
        while True:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                break
            self.pump(0.01)
        while self.pump(0):
            pass
        mode = termios.tcgetattr(self.slave)
        pending = struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0"))[0]
        for fd in (self.master, self.slave, self.report_r, self.go_w):
            os.close(fd)
        return os.waitstatus_to_exitcode(status), mode, pending

    def check_mode(self, name, mode):
        def cc(m, i):  # bytes in canonical mode, a number otherwise
            v = m[6][i]
            return v[0] if isinstance(v, bytes) else v
        check(name + ": terminal flags", mode[3], self.initial[3])
        check(name + ": VMIN and VTIME", (cc(mode, termios.VMIN), cc(mode, termios.VTIME)),
              (cc(self.initial, termios.VMIN), cc(self.initial, termios.VTIME)))


def scenario(name, body):
    try:
        body()
    except AssertionError as e:
        failures.append("%s: %s" % (name, e))


def ends(vok):
    # Ways out of the prompt that end vok: each leaves the terminal's mode
    # as it was found.
    cases = [
        ("q", lambda r: os.write(r.master, b"q"), 1),
        ("Ctrl-C", lambda r: os.write(r.master, b"\x03"), -signal.SIGINT),
        ("SIGTERM", lambda r: os.kill(r.pid, signal.SIGTERM), -signal.SIGTERM),
        ("SIGHUP", lambda r: os.kill(r.pid, signal.SIGHUP), -signal.SIGHUP),
    ]
    # Every other catchable signal whose default action ends the process.
    names = ["SIGQUIT", "SIGUSR1", "SIGUSR2", "SIGALRM", "SIGPIPE", "SIGVTALRM", "SIGPROF", "SIGXCPU",
             "SIGXFSZ", "SIGIO", "SIGPWR", "SIGSTKFLT", "SIGSYS", "SIGABRT", "SIGRTMIN", "SIGRTMAX"]
    for name in names:
        sig = getattr(signal, name, None)
        if sig is not None:
            cases.append((name, lambda r, sig=sig: os.kill(r.pid, sig), -sig))
    for name, act, want in cases:
        r = Run(vok)
        r.prompt(1)
        act(r)
        status, mode, pending = r.finish()
        check(name + ": status", status, want)
        r.check_mode(name, mode)


def key_then_q(vok):
    # An ordinary key: the mode is back while the text goes on.
    r = Run(vok)
    r.prompt(1)
    os.write(r.master, b"x")
    r.prompt(2)
    os.write(r.master, b"q")
    status, mode, pending = r.finish()
    check("key then q: status", status, 1)
    r.check_mode("key then q", mode)


def escape_keys(vok):
    # Arrow and function keys are one key each: three keys, three prompts
    # passed, and nothing left over for the shell.
    r = Run(vok)
    for page, key in ((1, b"\x1b[B"), (2, b"\x1bOP"), (3, b"\x1b[15~")):
        r.prompt(page)
        os.write(r.master, key)
    status, mode, pending = r.finish()
    check("escape sequences: status after the whole text", status, 8)
    check("escape sequences: prompts", r.data.count(PROMPT), 3)
    check("escape sequences: bytes left in the terminal's input", pending, 0)
    check("escape sequences: nothing echoed", b"[B" in r.data or b"15~" in r.data, False)
    r.check_mode("escape sequences", mode)


def stop_and_resume(vok):
    # Ctrl-Z, SIGTTIN or SIGTTOU at the prompt: stopped with the terminal as
    # found; resumed, it takes its key mode again and waits for the key.
    def to_foreground(sig):
        return lambda r: os.killpg(os.tcgetpgrp(r.master), sig)
    for name, act in (("Ctrl-Z", lambda r: os.write(r.master, b"\x1a")),
                      ("SIGTTIN", to_foreground(signal.SIGTTIN)), ("SIGTTOU", to_foreground(signal.SIGTTOU))):
        r = Run(vok, job_control=True)
        r.prompt(1)
        act(r)
        check(name + ": stop reported", r.report(), "stopped echo=1")
        r.check_mode(name + " while stopped", termios.tcgetattr(r.slave))
        os.write(r.go_w, b"g")
        r.wait_echo(False)
        os.write(r.master, b"q")
        check(name + ": status after resumption and q", r.report(), "exit=1")
        status, mode, pending = r.finish()
        r.check_mode(name + " then q", mode)


def main():
    vok = os.path.abspath(sys.argv[1])
    for name, body in (("ends", ends), ("key then q", key_then_q), ("escape keys", escape_keys),
                       ("Ctrl-Z", stop_and_resume)):
        scenario(name, lambda: body(vok))
    if failures:
        print("\n".join(failures))
        return 1
    print("terminal: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
