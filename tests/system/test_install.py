#!/usr/bin/env python3
"""`cmake --install` into a temporary prefix yields the program, the manual
page and the README (and the Python module, when it was built); the manual
page renders without warnings (groff -ww -man), and the installed program
and module run.

usage: test_install.py BUILD_DIR
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile


ONE_LINE = "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79"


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
        # With the Python module built, its package goes where Debian's
        # python3 finds it under the prefix, and imports from there.
        if os.path.isdir(os.path.join(build, "python", "vok")):
            found = glob.glob(os.path.join(prefix, "lib", "python3*", "*-packages", "vok", "_vok*.so"))
            if not found:
                failures.append("not installed: the Python package vok")
            else:
                packages = os.path.dirname(os.path.dirname(found[0]))
                r = subprocess.run(["/usr/bin/python3", "-c", "import vok; print(vok.solve(%r)['result'])" % ONE_LINE],
                                   capture_output=True, env=dict(os.environ, PYTHONPATH=packages), cwd=prefix)
                if r.stdout != b"solved\n":
                    failures.append("installed module vok: %r %r" % (r.stdout, r.stderr[-500:]))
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
