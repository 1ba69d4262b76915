#!/usr/bin/env python3
"""Checks the records of /Oc (CSV) and /Oj (JSON Lines) by parsing them with
Python's csv and json modules: field by field against the values expected
for the questions of the data file, the same values in both formats, the
steps of /P and the chains of /R, the trials of the redundancy check apart
from the solve's, Japanese messages under /Y9, and the end of a run without
/K. The wall time `ms` is only checked to be a number.

usage: check_records.py VOK RECORDS_TXT ONE_LINE_TXT
RECORDS_TXT holds the mixed questions described in EXPECTED below;
ONE_LINE_TXT holds a first question of 80 givens whose ninth cell is open.
"""
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile

FIELDS = ['index', 'line', 'size', 'givens', 'result', 'level', 'solutions', 'trials', 'question',
          'solution', 'alternative', 'redundancy_level', 'redundancy_listed', 'message', 'ms']
# A run with /R has the check's trials after its closing figures.
FIELDS_R = FIELDS[:13] + ['redundancy_trials'] + FIELDS[13:]
NUMBERS = {'index', 'line', 'size', 'givens', 'solutions', 'trials', 'redundancy_level', 'redundancy_listed',
           'redundancy_trials'}

GRID = '534678912672195348198342567859761423426853791713924856961537284287419635345286179'
UNFINISHED = ('1...2...........' '.2..............' '..3.............' '...4............'
              '6...5...........' '.....6..........' '......7.........' '.......8........'
              '........9.......' '.........a......' '..........b.....' '...........c....'
              '............d...' '.............e..' '..............f.' '...............g')
CONFLICT = '.34678912......678.........9........1...6....2..............5.........3.........4'
VAGUE = '53467891267219534819834256785976.42.42685.79.713924856961537284287419635345286179'
HARD = '........8..3...4...9..2..6.....79.......612...6.5.2.7...8...5...1.....2.4.5.....3'
# Its solve and its redundancy check both make trials (21 without /R).
HARD_R = '.8...3.6..3.....1..975..38.....9.2....8.7.4....3.6.....16..289..49....2..521.964.'
BAD_LINE = 'Maxtrix size err,9 or 16 or 25 number per line is OK\n1,"\\ \x01\xff 2 \u3042'
TRUTH16 = ('EMFPDNGLBHACJIKOOKIJAHCBLNDGPFMEAHCBEMFPJKOILGNDDNGLOKIJPMEFBCHA'
           'LFNEJGKDACPMOHIBJGKDBIHOEFLNAMCPPCMALFNEOIBHDKGJBIHOPCMADGJKENFL'
           'KLDGHJOIFPNECABMNPEFKLDGCBMAIOJHMBACNPEFIJHOGDLKHJOIMBACGLKDFEPN'
           'COBHFAPMKDIJNLEGIDJKCOBHNEGLMPAFFAPMGELNHOCBKJDIGELNIDJKMAFPHBOC')


def letters(truth):
    """A truth solution (A = 1 ... P = 16) in the one-line form of records."""
    return ''.join(str(ord(c) - 64) if ord(c) - 64 <= 9 else chr(ord('a') + ord(c) - 64 - 10) for c in truth)


def common(index, line, size, givens, result, level=None, solutions=None, trials=0, question=None,
           solution=None, alternative=None, message=None):
    return {'index': index, 'line': line, 'size': size, 'givens': givens, 'result': result, 'level': level,
            'solutions': solutions, 'trials': trials, 'question': question, 'solution': solution,
            'alternative': alternative, 'redundancy_level': None, 'redundancy_listed': None, 'message': message}


EXPECTED = [
    common(1, 2, 9, 30, 'solved', 'Easy', 1, 0,
           '53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79', GRID),
    common(2, 4, 16, 18, 'unfinished', None, 2, 1, UNFINISHED, UNFINISHED),
    common(3, 25, 9, 18, 'contradiction', None, 0, 0, CONFLICT),
    common(4, 38, 9, 77, 'vague', None, 2, 1, VAGUE, GRID,
           GRID[:45].replace('859761423426853791', '859763421426851793') + GRID[45:]),
    common(5, 50, 9, 30, 'error', None, None, 0,
           '55..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79',
           message='Initial data error(rc=4) at row 1, column 2'),
    common(6, 52, 9, 22, 'timeout', None, 1, 10, HARD, message=re.compile(r'^Timeout; +\d+ sec expired\. ===$')),
    common(7, 54, None, None, 'error', trials=None, message=BAD_LINE),
    common(8, 56, 16, 150, 'solved', 'Easy', 1, 0),
]


def run(vok, args):
    # The C locale: Japanese texts in Shift-JIS, the output's character set here.
    env = dict(os.environ, LC_ALL='C')
    return subprocess.run([vok] + args, capture_output=True, stdin=subprocess.DEVNULL, env=env)


def unescape_bytes(text):
    """Bytes that are not UTF-8 (read with surrogateescape) as the characters
    U+0080..U+00FF, the way the JSON records escape them."""
    return ''.join(chr(ord(c) - 0xDC00) if 0xDC80 <= ord(c) <= 0xDCFF else c for c in text)


def from_csv(data, encoding='utf-8', fields=FIELDS):
    rows = list(csv.reader(io.StringIO(data.decode(encoding, 'surrogateescape'), newline='')))
    if rows[0] != fields:
        raise ValueError('CSV header %r' % rows[0])
    records = []
    for row in rows[1:]:
        if len(row) != len(fields):
            raise ValueError('CSV record of %d fields' % len(row))
        rec = {}
        for name, value in zip(fields, row):
            if name == 'ms':
                rec[name] = float(value)
            elif value == '':
                rec[name] = None
            else:
                rec[name] = int(value) if name in NUMBERS else unescape_bytes(value)
        records.append(rec)
    return records


def from_json(data, fields=FIELDS):
    if not data.endswith(b'\n'):
        raise ValueError('JSON Lines output does not end with a line break')
    records = []
    for line in data.split(b'\n')[:-1]:
        rec = json.loads(line.decode('ascii', 'strict') if all(b < 0x80 for b in line) else line.decode('utf-8'))
        keys = list(rec.keys())
        if keys[:len(fields)] != fields:
            raise ValueError('JSON members %r' % keys)
        for name in NUMBERS & set(fields):
            if rec[name] is not None and type(rec[name]) is not int:
                raise ValueError('%s is not an integer: %r' % (name, rec[name]))
        if type(rec['ms']) not in (int, float):
            raise ValueError('ms is not a number')
        records.append(rec)
    return records


def compare(records, expected, where, errors):
    if len(records) != len(expected):
        errors.append('%s: %d records, expected %d' % (where, len(records), len(expected)))
        return
    for rec, want in zip(records, expected):
        if rec['ms'] < 0:
            errors.append('%s: record %s: ms %r' % (where, rec['index'], rec['ms']))
        for name, value in want.items():
            got = rec[name]
            ok = value.match(got or '') if isinstance(value, re.Pattern) else got == value
            if not ok:
                errors.append('%s: record %s: %s is %r, expected %r' % (where, want['index'], name, got, value))


def check_mixed(vok, data, errors):
    csv_run = run(vok, [data, '/K', '/T-1', '/Oc'])
    json_run = run(vok, [data, '/K', '/T-1', '/Oj'])
    for name, r in (('/Oc', csv_run), ('/Oj', json_run)):
        if r.returncode != 0 or r.stderr:
            errors.append('%s: exit status %d, standard error %r' % (name, r.returncode, r.stderr))
    if not csv_run.stdout.endswith(b'\r\n'):
        errors.append('/Oc: the last record does not end with CRLF')
    expected = [dict(e) for e in EXPECTED]
    with open(data, encoding='latin-1') as f:
        sixteen = f.read().split('\n')[55]
    expected[7]['question'] = sixteen.lower()
    expected[7]['solution'] = letters(TRUTH16)
    csv_records = from_csv(csv_run.stdout)
    json_records = from_json(json_run.stdout)
    compare(csv_records, expected, '/Oc', errors)
    compare(json_records, expected, '/Oj', errors)
    for c, j in zip(csv_records, json_records):
        for name in FIELDS[:-1]:
            if c[name] != j[name]:
                errors.append('record %s: %s differs: CSV %r, JSON %r' % (c['index'], name, c[name], j[name]))
        if 'steps' in j or 'redundancy' in j:
            errors.append('record %s: steps or redundancy without /P or /R' % j['index'])


def check_japanese(vok, data, errors):
    want = {5: '問題データに誤りがあります(rc=4): 1 行, 2 列', 6: re.compile('^時間切れ; +\\d+ 秒経過 ===$'),
            7: BAD_LINE.replace('Maxtrix size err,9 or 16 or 25 number per line is OK',
                                '行列サイズは 9(3*3),16(4*4),25(5*5)でなければなりません。')}
    json_records = from_json(run(vok, [data, '/K', '/T-1', '/Oj', '/Y9']).stdout)
    csv_out = run(vok, [data, '/K', '/T-1', '/Oc', '/Y9']).stdout
    # CSV: in the output's character set (Shift-JIS); record 7 also carries
    # bytes of the file's line, which are not Shift-JIS: only its start counts.
    csv_records = from_csv(csv_out.replace(b'\xff', b''), 'cp932')
    for index, text in want.items():
        for where, records in (('/Oj /Y9', json_records), ('/Oc /Y9', csv_records)):
            got = records[index - 1]['message'] if len(records) >= index else None
            if where == '/Oc /Y9' and index == 7:
                got, text = (got or '')[:40], text[:40]
            ok = text.match(got or '') if isinstance(text, re.Pattern) else got == text
            if not ok:
                errors.append('%s: record %d: message %r, expected %r' % (where, index, got, text))


def check_steps_and_chains(vok, one_line, errors):
    r = run(vok, [one_line, '/Oj', '/P', '/R'])
    records = from_json(r.stdout, FIELDS_R)
    if len(records) < 1:
        errors.append('/P /R: no record')
        return
    rec = records[0]
    grid = GRID[:8] + '.' + GRID[9:]
    chains = [[[i // 9 + 1, i % 9 + 1, int(grid[i])]] for i in range(81) if grid[i] != '.']
    # The step, its proof (the row; no cell needed), no removals, and the
    # candidates before it: the row's last cell alone has one, 2.
    cands = ','.join(['2' if i == 8 else '' for i in range(81)])
    if rec['steps'] != [[1, 9, 2, 'Easy', 'm1R', 'Last empty cell: the only empty cell of row 1',
                         {'units': [['row', 1]], 'numbers': [2], 'cells': []}, [], cands]]:
        errors.append('/P: steps %r' % rec['steps'])
    if rec['redundancy'] != chains:
        errors.append('/R: chains %r' % rec['redundancy'][:3])
    if (rec['redundancy_level'], rec['redundancy_listed']) != (1, 80):
        errors.append('/R: closing figures %r %r' % (rec['redundancy_level'], rec['redundancy_listed']))
    for later in records[1:]:
        if later['result'] == 'error' and (later['redundancy'] != [] or later['redundancy_level'] is not None):
            errors.append('/R: an error record with redundancy data')


def check_redundancy_trials(vok, data, errors):
    """With /R, trials stays the ordinary solve's (as without /R) and
    redundancy_trials holds the check's: a number for a solved question, empty
    where no check ran; the same in both formats. No progress line on
    standard error in record mode, although the check of the hard question
    makes trials."""
    plain = from_json(run(vok, [data, '/K', '/T-1', '/Oj']).stdout)
    csv_run = run(vok, [data, '/K', '/T-1', '/Oc', '/R'])
    json_run = run(vok, [data, '/K', '/T-1', '/Oj', '/R'])
    for name, r in (('/Oc /R', csv_run), ('/Oj /R', json_run)):
        if r.returncode != 0 or r.stderr:
            errors.append('%s: exit status %d, standard error %r' % (name, r.returncode, r.stderr))
    in_csv, in_json = from_csv(csv_run.stdout, fields=FIELDS_R), from_json(json_run.stdout, FIELDS_R)
    if len(plain) != len(in_json) or len(in_csv) != len(in_json):
        errors.append('/R: %d, %d and %d records' % (len(plain), len(in_csv), len(in_json)))
        return
    checked = 0
    for without, rec, row in zip(plain, in_json, in_csv):
        where = '/R: record %d' % rec['index']
        if rec['trials'] != without['trials']:
            errors.append('%s: trials %r, without /R %r' % (where, rec['trials'], without['trials']))
        if (row['trials'], row['redundancy_trials']) != (rec['trials'], rec['redundancy_trials']):
            errors.append('%s: CSV trials %r %r, JSON %r %r' % (where, row['trials'], row['redundancy_trials'],
                                                                rec['trials'], rec['redundancy_trials']))
        if rec['result'] == 'solved':
            checked += 1
            if type(rec['redundancy_trials']) is not int or rec['redundancy_trials'] < 0:
                errors.append('%s: redundancy_trials %r' % (where, rec['redundancy_trials']))
        elif rec['redundancy_trials'] is not None:
            errors.append('%s: redundancy_trials %r without a check' % (where, rec['redundancy_trials']))
    if checked == 0:
        errors.append('/R: no solved question')
    if any('redundancy_trials' in r for r in plain):
        errors.append('without /R: a redundancy_trials member')
    with tempfile.NamedTemporaryFile('w', suffix='.txt') as f:
        f.write(HARD_R + '\n')
        f.flush()
        figures = []
        for args in ([], ['/R'], ['/R2']):
            r = run(vok, [f.name, '/Oj'] + args)
            rec = from_json(r.stdout, FIELDS_R if args else FIELDS)[0]
            figures.append((rec['trials'], rec.get('redundancy_trials')))
            if r.stderr:
                errors.append('/Oj %s: standard error %r' % (' '.join(args), r.stderr))
        trials = figures[0][0]
        if trials != 21 or figures[1][0] != trials or figures[2][0] != trials:
            errors.append('hard question: trials %r with /R, /R2 (21 without)' % [t for t, _ in figures])
        if not 0 < figures[1][1] < figures[2][1]:
            errors.append('hard question: the check\'s trials %r with /R, /R2' % [c for _, c in figures[1:]])


def check_fatal_end(vok, data, errors):
    r = run(vok, [data, '/T-1', '/Oj'])
    if r.returncode != 8 or r.stderr != b'# vok:v1.2: Initial data error(rc=4)\n':
        errors.append('without /K: exit status %d, standard error %r' % (r.returncode, r.stderr))
    if [rec['index'] for rec in from_json(r.stdout)] != [1, 2, 3, 4]:
        errors.append('without /K: the records before the error are not all there')


def main():
    vok, data, one_line = sys.argv[1], sys.argv[2], sys.argv[3]
    errors = []
    for check in (lambda: check_mixed(vok, data, errors), lambda: check_japanese(vok, data, errors),
                  lambda: check_steps_and_chains(vok, one_line, errors),
                  lambda: check_redundancy_trials(vok, data, errors), lambda: check_fatal_end(vok, data, errors)):
        try:
            check()
        except (ValueError, KeyError, IndexError, TypeError) as e:
            errors.append('unreadable records: %r' % e)
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
