#!/usr/bin/env python3
"""Checks the level words of the trial search's placements on the main board.

Runs vok with /P /Yt on a question file and follows the trace: every step
line of the main board tagged "m9:%2d" (the number found by the trial search,
D levels deep) must show the level of D (1: Hard, 2-3: Hard+, 4 and more:
Hard++), raised to the level of any candidate removal made on the main board
since its previous placement. Each answer's success line must show the
hardest level of its main-board steps. The questions must between them need
trials of depth 1, 2 or 3, and 4 or more.

usage: check_levels.py VOK QUESTIONS
"""
import re
import subprocess
import sys

WORDS = ['Easy', 'Medium', 'Hard', 'Hard+', 'Hard++']
TAGS = r'm1R|m1C|m1B|m2B|m1x|m2R|m2C|m3R|m3B|m4 |m9:[ \d]\d|m9'
STEP = re.compile(r'^Seq=\+\s*(\d+) \(\s*(\d+)\) \((Easy|Medium|Hard|Hard\+|Hard\+\+)\)'
                  r' (' + TAGS + r') (\S*)---$')
DROPC = re.compile(r'^dropc row=\d+,col=\d+,mask=[0-9a-f]{4,},case=(m3sr|m3sc|m3sbr|m3sbc|m6r|,m6c|m6b)$')
SUCCESS = re.compile(r'^# ====== Success ======  (Easy|Medium|Hard|Hard\+|Hard\+\+) !!$')


def depth_word(d):
    return 'Hard' if d == 1 else 'Hard+' if d <= 3 else 'Hard++'


def removal_word(case):
    return 'Hard' if case.startswith('m3') else 'Hard+'


def harder(a, b):
    return a if WORDS.index(a) >= WORDS.index(b) else b


def main():
    vok, questions = sys.argv[1], sys.argv[2]
    run = subprocess.run([vok, questions, '/Np', '/P', '/Yt', '/T600'], capture_output=True,
                         stdin=subprocess.DEVNULL)
    if run.returncode != 0:
        print('exit status %d' % run.returncode)
        return 1
    errors = []
    depths = []
    answers = 0
    in_trial = False
    pending = 'Easy'    # level of the removals since the last main-board placement
    hardest = 'Easy'    # hardest main-board step of the question
    last_seq = None     # seq of the last main-board placement
    last_success = None
    lines = run.stdout.decode('latin-1').split('\n')

    def close_question():
        nonlocal answers
        if last_seq is None:
            return
        if last_success != hardest:
            errors.append('success line shows %s, hardest main step was %s' % (last_success, hardest))
        answers += 1

    for n, line in enumerate(lines, 1):
        if line.startswith('# ------ Question'):
            close_question()
            in_trial, pending, hardest, last_seq, last_success = False, 'Easy', 'Easy', None, None
            continue
        m = SUCCESS.match(line)
        if m:
            last_success = m.group(1)   # the question's own answer is the last one
            continue
        m = DROPC.match(line)
        if m:
            if not in_trial:
                pending = harder(pending, removal_word(m.group(1)))
            continue
        m = STEP.match(line)
        if not m:
            continue
        seq, word, tag, drop = int(m.group(2)), m.group(3), m.group(4), m.group(5)
        if tag == 'm9':
            in_trial = True     # a placement on a trial board
            continue
        if in_trial and not tag.startswith('m9:'):
            continue
        # A placement on the main board.
        if last_seq is not None and seq != last_seq + 1:
            errors.append('line %d: main-board seq %d after %d' % (n, seq, last_seq))
        last_seq = seq
        if tag.startswith('m9:'):
            d = int(tag[3:])
            depths.append(d)
            want = harder(depth_word(d), pending)
            if word != want:
                errors.append('line %d: %r shows %s, expected %s' % (n, line, word, want))
            if drop != '':
                errors.append('line %d: removal tag %r after the trial search' % (n, drop))
            in_trial = False
        hardest = harder(hardest, word)
        pending = 'Easy'
    close_question()

    if answers == 0:
        errors.append('no question was solved')
    for label, ok in (('1', lambda d: d == 1), ('2 or 3', lambda d: 2 <= d <= 3), ('4 or more', lambda d: d >= 4)):
        if not any(ok(d) for d in depths):
            errors.append('no main-board trial of depth %s in the questions' % label)
    for e in errors:
        print(e)
    print('%d questions, main-board trial depths %s' % (answers, depths))
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
