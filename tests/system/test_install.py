#!/usr/bin/env python3
"""`cmake --install` into a temporary prefix yields the program, the manual
page and the README; the manual page renders without warnings
(groff -ww -man), and the installed program runs.

usage: test_install.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    build = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, capture_output=True)
        for path in ("bin/vok", "share/man/man1/vok.1", "share/doc/vok/README.md"):
            if not os.path.isfile(os.path.join(prefix, path)):
                failures.append("not installed: " + path)
        page = os.path.join(prefix, "share/man/man1/vok.1")
        if os.path.isfile(page):
            if shutil.which("groff"):
                for device in ("utf8", "ps"):
                    r = subprocess.run(["groff", "-ww", "-man", "-T" + device, "-z", page], capture_output=True)
                    if r.returncode != 0 or r.stderr:
                        failures.append("groff -T%s: status %d\n%s" % (device, r.returncode, r.stderr.decode()))
            else:
                failures.append("groff is missing: the manual page cannot be checked")
        exe = os.path.join(prefix, "bin/vok")
        if os.path.isfile(exe):
            r = subprocess.run([exe, "--version"], capture_output=True)
            if r.stdout != b"vok v1.2\n" or r.returncode != 0:
                failures.append("installed vok --version: %r, status %d" % (r.stdout, r.returncode))
    if failures:
        print("\n".join(failures))
        return 1
    print("install: bin/vok, the manual page and the README")
    return 0


if __name__ == "__main__":
    sys.exit(main())
