#!/usr/bin/env python3
"""Checks the time limit of the trial search and of the redundancy check.

The question file holds a question whose trial search runs for minutes, then
a question that deduction alone solves but whose redundancy check (/R9) runs
for minutes. With /T1:
  - the first question ends with its board and the time-out line alone (no
    answer, failure or vague report) and counts as failed, and the run goes on;
  - without /R the second question is solved (it makes no trial, so it cannot
    run out of time);
  - with /R9 the second question's answer is followed by the check's output,
    in which the time-out line comes once, after it no further answer board,
    and the closing line last; the question counts as failed.
Only the shape of the lines is checked: the seconds in them depend on the
machine (with a clock of whole seconds, a limit of 1 may be reached after a
fraction of a second), except that they cannot be below the limit. Progress
lines on standard error, when there are any, must have their shape.
In record mode (/Oj) the first question writes no progress line with /T3
(where text mode writes one: its default interval, 3 seconds, comes round
when the limit does), and with /T1/1 (an interval given) at least one.

usage: check_timeout.py VOK QUESTIONS
"""
import re
import subprocess
import sys

ENGLISH = {
    'timeout': re.compile(r'^# Timeout;([ \d]{5,}) sec expired\. ===$'),
    'question': '# ------ Question ----',
    'answer': '# ------ Answer ------',
    'success': re.compile(r'^# ====== Success ======  (Easy|Medium|Hard|Hard\+|Hard\+\+)? !!$'),
    'list': '# ---Redundancy List',
    'closing': re.compile(r'^# (Redundancy Level=\d+\(parm=9\),Listed \d+ case\.|No Redundancy)$'),
    'verdicts': ('Aborted', 'Failure', 'vague', 'conflict'),
    'banner': '#vok:v1.2(W):Oct 12 2005: ==== Number Place Puzzle =============== by Tolven-ard',
}
JAPANESE = {
    'timeout': re.compile('^# 時間切れ;([ \\d]{5,}) 秒経過 ===$'),
    'question': '# ------ 問題 ----',
    'answer': '# ------ 答 ------',
    'success': re.compile(r'^# ====== 完了 ======  (Easy|Medium|Hard|Hard\+|Hard\+\+)? !!$'),
    'list': '# ---冗長性検査結果---',
    'closing': re.compile('^# (冗長な場所が 最大 \\d+ 個所あります\\(パラメータ指定は 9\\)。\\(\\d+ ケース\\)'
                          '|冗長な場所は有りません。)$'),
    'verdicts': ('頓挫', '失敗', 'あいまい', '矛盾'),
    'banner': '#vok:v1.2(W):Oct 12 2005: ==== ナンバープレース パズル ======== by Tolven-ard ==',
}
RUNS = [
    # arguments, texts, summary, check of the second question
    (['/N9', '/T1'], ENGLISH, '# Result: 1 success in 2 questions', False),
    (['/Y9', '/T1/1', '/R9'], JAPANESE, '# 結果: 0 問 成功 ( 2 問中)', True),
]
PROGRESS = re.compile(r'^processing \.\.\. ([ \d]{5,}) times trial,([ \d]{4,}) sec expired\.$')


def blocks(lines, t):
    """Splits the output into the questions' blocks: a question header opens a
    block unless it is the reduced question that the check shows after a list."""
    result, previous = [], ''
    for line in lines:
        if line.startswith(t['question']) and not previous.startswith('#depth='):
            result.append([])
        if result:
            result[-1].append(line)
        if line.strip():
            previous = line
    return result


def messages(block):
    """The lines of a block that are not part of a board."""
    return [l for l in block if l.strip() and not l.startswith('   ')]


def check_stamp(t, stamps, errors, where):
    if len(stamps) != 1:
        errors.append('%s: %d time-out lines, expected 1' % (where, len(stamps)))
    elif int(t['timeout'].match(stamps[0]).group(1)) < 1:
        errors.append('%s: time-out below the limit: %r' % (where, stamps[0]))


def check(vok, questions, args, t, summary, with_check):
    run = subprocess.run([vok, questions, '/Np'] + args, capture_output=True, stdin=subprocess.DEVNULL)
    errors = []
    if run.returncode != 0:
        errors.append('exit status %d' % run.returncode)
    out = run.stdout.decode('cp932').split('\n')
    if out[-3:] != [summary, t['banner'], '']:
        errors.append('the run ends with %r' % out[-3:])
    parts = blocks(out[:-3], t)
    if len(parts) != 2:
        return errors + ['%d questions in the output, expected 2' % len(parts)]

    # The question with the long trial search: its board, then the time-out.
    first = messages(parts[0])
    check_stamp(t, [l for l in first if t['timeout'].match(l)], errors, 'first question')
    if len(first) != 2 or not t['timeout'].match(first[-1]):
        errors.append('first question: expected the header and the time-out line, got %r' % first)

    # The question that deduction solves.
    second = messages(parts[1])
    stamps = [i for i, l in enumerate(second) if t['timeout'].match(l)]
    if len(second) < 3 or second[1] != t['answer'] or not t['success'].match(second[2]) \
            or t['success'].match(second[2]).group(1) is None:
        errors.append('second question: no answer with a level after its board: %r' % second[:3])
    if not with_check:
        if len(second) != 3:
            errors.append('second question: more than its answer: %r' % second[3:])
    else:
        check_stamp(t, [second[i] for i in stamps], errors, 'second question')
        if stamps:
            after = second[stamps[0] + 1:]
            if not after or not t['closing'].match(after[-1]):
                errors.append('second question: the check does not end with its closing line: %r' % after[-1:])
            if any(l == t['answer'] or t['success'].match(l) for l in after):
                errors.append('second question: an answer board after the time-out')
            for l in after[:-1]:
                if not (l == t['list'] or l == '---' or l.startswith('#depth=') or l.startswith(t['question'])):
                    errors.append('second question: unexpected line after the time-out: %r' % l)
        if sum(1 for l in second if t['closing'].match(l)) != 1:
            errors.append('second question: not exactly one closing line')
    for part in parts:
        if any(v in l for l in messages(part) for v in t['verdicts']):
            errors.append('a verdict was printed: %r' % messages(part))
    for line in run.stderr.decode('latin-1').splitlines():
        if not PROGRESS.match(line):
            errors.append('standard error line %r' % line)
    return errors


def check_records(vok, questions):
    errors = []
    for args, wanted in ((['/T3'], False), (['/T1/1'], True)):
        run = subprocess.run([vok, questions, '/Oj'] + args, capture_output=True, stdin=subprocess.DEVNULL)
        lines = run.stderr.decode('latin-1').splitlines()
        if run.returncode != 0 or b'"result":"timeout"' not in run.stdout:
            errors.append('/Oj %s: exit status %d, no time-out record' % (args[0], run.returncode))
        if bool(lines) != wanted or not all(PROGRESS.match(l) for l in lines):
            errors.append('/Oj %s: standard error %r' % (args[0], lines))
    return errors


def main():
    vok, questions = sys.argv[1], sys.argv[2]
    failed = False
    for e in check_records(vok, questions):
        print(e)
        failed = True
    for args, texts, summary, with_check in RUNS:
        errors = check(vok, questions, args, texts, summary, with_check)
        for e in errors:
            print('%s: %s' % (' '.join(args), e))
        failed = failed or bool(errors)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
