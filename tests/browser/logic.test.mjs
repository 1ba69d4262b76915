// The page's logic without a browser: node logic.test.mjs VOK [CORPUS]
// What describeFault makes of the error records that the native vok writes
// (/Oj /K /N9) for each kind of bad question, and the position's text forms
// (storage and links), clashes and undo. Exit 0: passed; 1: a check failed.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describeFault } from '../../web/faults.js';
import {
  emptyPosition, enterNumber, toggleMark, undo, redo, conflictCells, ownLine, marksLine, positionFrom,
} from '../../web/play.js';

const here = dirname(fileURLToPath(import.meta.url));
const vok = resolve(process.argv[2] || '');
const corpus = resolve(process.argv[3] || join(here, '..', '..', '..', 'shared', 'corpus'));
if (!existsSync(join(corpus, 'forum_hardest_1106.txt')) || !existsSync(join(corpus, 'royle17_sample.txt'))) {
  console.log(`SKIP: no corpus in ${corpus}`);
  process.exit(77);
}
const failures = [];
function check(ok, what, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${ok || detail === undefined ? '' : ': ' + detail}`);
  if (!ok) failures.push(what);
}

const scratch = mkdtempSync(join(tmpdir(), 'vok-logic-'));
function errorRecord(text) {
  const file = join(scratch, 'q.txt');
  writeFileSync(file, text);
  const run = spawnSync(vok, [file, '/Oj', '/K', '/N9'], { encoding: 'utf8' });
  return JSON.parse(run.stdout.split('\n').find((l) => l.startsWith('{')));
}

const row9 = '1 2 3 4 5 6 7 8 9';
const hardest = readFileSync(join(corpus, 'forum_hardest_1106.txt'), 'utf8').split('\n')[0].trim();
// Row 1 holds 1 to 8 and column 9 a 9, so nothing fits r1c9; box 4 makes
// the 18 givens, and no number is twice in a unit.
const stuck = ['1 2 3 4 5 6 7 8 _', '_ _ _ _ _ _ _ _ 9', '_ _ _ _ _ _ _ _ _', '2 3 1 _ _ _ _ _ _', '5 6 4 _ _ _ _ _ _',
  '8 9 7 _ _ _ _ _ _', '_ _ _ _ _ _ _ _ _', '_ _ _ _ _ _ _ _ _', '_ _ _ _ _ _ _ _ _'].join('\n') + '\n';
const seventeen = readFileSync(join(corpus, 'royle17_sample.txt'), 'utf8').split('\n')[0].trim() + '\n';

const faultCases = [
  // [what, text, key, params, cells, line]
  ['a first row of 3 items', '1 2 3\n', 'faultRowSize', { line: 1, n: 3 }, [], 1],
  ['a third row of 8 items after a comment', `# c\n${row9}\n${row9}\n1 2 3 4 5 6 7 8\n`, 'faultRowLength',
    { line: 4, row: 3, n: 8, first: 9 }, [], 4],
  ['a question cut short after 7 rows', `\n${`${row9}\n`.repeat(7)}`, 'faultFewRows', { line: 2, rows: 7, side: 9 }, [], 2],
  ['a given 8 twice in row 1', '8' + hardest.slice(1) + '\n', 'faultClash',
    { v: 8, unit: 'row', n: 1, a: 'r1c1', b: 'r1c9', more: 0 }, [0, 8], 0],
  ['a cell that no number fits', stuck, 'faultNoCandidate', { cell: 'r1c9' }, [8], 0],
  ['17 givens', seventeen, 'faultFewGivens', { givens: 17, least: 18 }, [], 0],
];
for (const [what, text, key, params, cells, line] of faultCases) {
  const fault = describeFault(errorRecord(text), text, 3);
  const got = { key: fault.key, params: fault.params, cells: [...fault.cells].sort((a, b) => a - b), line: fault.line };
  const want = { key, params, cells, line };
  check(JSON.stringify(got) === JSON.stringify(want), `fault: ${what}`, `${JSON.stringify(got)} != ${JSON.stringify(want)}`);
}

// Positions: the text forms give back the same numbers and marks on every
// size, marks using the top number included.
for (const box of [3, 4, 5]) {
  const side = box * box;
  const cells = side * side;
  const question = { box, values: new Array(cells).fill(0) };
  question.values[0] = side;
  let position = emptyPosition(cells);
  position = enterNumber(question, position, 1, side);
  position = enterNumber(question, position, cells - 1, 1);
  for (let v = 1; v <= side; v++) position = toggleMark(question, position, 2, v);
  position = toggleMark(question, position, side + 5, side);
  const back = positionFrom(question, ownLine(position), marksLine(box, position));
  check(JSON.stringify([back.own, back.marks]) === JSON.stringify([position.own, position.marks]),
    `the ${side} x ${side} position's text forms give it back`);
  check(enterNumber(question, position, 0, 1) === position && toggleMark(question, position, 1, 2) === position,
    `${side} x ${side}: a given and a cell with an own number take no entry or mark`);
}

// Undo and redo walk the same changes back and forth.
{
  const question = { box: 3, values: new Array(81).fill(0) };
  const steps = [emptyPosition(81)];
  steps.push(enterNumber(question, steps[0], 0, 5));
  steps.push(toggleMark(question, steps[1], 40, 3));
  steps.push(enterNumber(question, steps[2], 4, 5)); // 5 again in row 1
  check(JSON.stringify([...conflictCells(3, steps[3].own)]) === '[0,4]', 'a number twice in a row: both cells clash');
  const back = undo(undo(steps[3]));
  check(JSON.stringify(back.own) === JSON.stringify(steps[1].own) && JSON.stringify(back.marks) === JSON.stringify(steps[1].marks),
    'two undos give the position of two changes before');
  const again = redo(redo(back));
  check(JSON.stringify(again.own) === JSON.stringify(steps[3].own) && again.redo.length === 0, 'two redos give it back');
  check(enterNumber(question, back, 9, 1).redo.length === 0, 'a new change drops the redo list');
}

rmSync(scratch, { recursive: true, force: true });
if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('all checks passed');
