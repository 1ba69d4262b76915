#!/usr/bin/env python3
"""Checks that two vok builds differ only in the chains of the trial steps.

usage: compare_chains_only.py REF_VOK NEW_VOK FILE[:LIMIT] ...

For each question file (one-line files cut to their first LIMIT questions)
runs both binaries with /Oj /P, /Oj /P /R, /E /N9 and /E /Y9 (each with
/T999) and compares their output, exit status included: in the records the
new build's trial steps may have one member more (the chains), and the ms
field is not compared; in /E the lines of the chains under a trial step are
dropped before comparing (the assumption lines, "  if rXcY = n:" or
"  rXcY = n とすると:", and every line indented by four blanks or more, up
to the next line indented less). Prints one line per run and "N runs, N
same but the chains, N differ"; exits 1 when any run differs otherwise.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

ASSUME = re.compile(r'^  (if r\d+c\d+ = \d+:|r\d+c\d+ = \d+ とすると:)$')
FAMILIES = (['/Oj', '/P'], ['/Oj', '/P', '/R'], ['/E', '/N9'], ['/E', '/Y9'])


def run(vok, path, args):
    r = subprocess.run([vok, path, '/T999'] + args, capture_output=True, env={'LC_ALL': 'C.UTF-8'})
    return r.returncode, r.stdout.decode('utf-8', 'replace').splitlines()


def records_without_chains(lines, strip):
    out = []
    for line in lines:
        if not line.startswith('{'):
            out.append(line)
            continue
        rec = json.loads(line)
        rec.pop('ms', None)
        if strip:
            rec['steps'] = [s[:9] if len(s) == 10 and str(s[4]).startswith('m9:') else s
                            for s in rec.get('steps', [])]
        out.append(json.dumps(rec, sort_keys=True, ensure_ascii=False))
    return out


def explained_without_chains(lines):
    out = []
    in_chains = False
    for line in lines:
        if in_chains and (ASSUME.match(line) or line.startswith('    ')):
            continue
        in_chains = False
        out.append(line)
        if re.match(r'^r\d+c\d+ = \d+ \(Hard\+*\) ', line) and ('Trial search' in line or '試行' in line):
            in_chains = True
    return out


def main():
    ref, new = sys.argv[1], sys.argv[2]
    runs = same = differ = 0
    for spec in sys.argv[3:]:
        path, _, limit = spec.partition(':')
        source = path
        if limit:
            with open(path) as f:
                lines = [l for l in f if l.strip() and not l.startswith('#')][:int(limit)]
            tmp = tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False)
            tmp.writelines(lines)
            tmp.close()
            source = tmp.name
        for args in FAMILIES:
            rc_old, old = run(ref, source, args)
            rc_new, now = run(new, source, args)
            if args[0] == '/Oj':
                old, now = records_without_chains(old, False), records_without_chains(now, True)
            else:
                now = explained_without_chains(now)
            runs += 1
            name = '%s %s' % (os.path.basename(spec), ' '.join(args))
            if rc_old == rc_new and old == now:
                same += 1
                print('%-50s same but the chains' % name)
            else:
                differ += 1
                print('%-50s DIFFER' % name)
        if source != path:
            os.unlink(source)
    print('%d runs, %d same but the chains, %d differ' % (runs, same, differ))
    sys.exit(1 if differ else 0)


if __name__ == '__main__':
    main()
