// What is wrong with a question that vok would not take, in plain words and
// with the cells or the line at fault, from the error record of a run with
// /K /N9 (the English message tells the kind of fault) and the question's
// text. The words themselves are in texts.js.

import { sideOf, boardFromLine, candidatesOf } from './grid.js';
import { peersOf } from './play.js';

const BOX_OF_SIDE = { 9: 3, 16: 4, 25: 5 };

// The items of a text line as the reader splits them (at most 25).
function itemsOf(line) {
  return line.trim().split(/[ \t]+/).filter((s) => s !== '').slice(0, 25);
}

function isItemLine(line) {
  const t = line.replace(/^ +/, '');
  return t.trim() !== '' && !t.startsWith('#');
}

function textLines(text) {
  return text.replace(/^\uFEFF/, '').split('\n').map((l) => l.replace(/\r$/, ''));
}

// The first line at or after line `from` (from 1) whose text is `quoted`;
// 0 when there is none.
function findLine(lines, from, quoted) {
  for (let n = Math.max(1, from); n <= lines.length; n++) if (lines[n - 1] === quoted) return n;
  return 0;
}

// The clashes of a board's givens: pairs of cells of one row, column or box
// with the same number, each pair once, in row-major order.
export function clashes(board) {
  const pairs = [];
  const side = sideOf(board.box);
  for (let i = 0; i < board.values.length; i++) {
    const v = board.values[i];
    if (!v) continue;
    for (const j of peersOf(board.box, i)) {
      if (j > i && board.values[j] === v) {
        const unit = Math.floor(i / side) === Math.floor(j / side) ? 'row'
          : i % side === j % side ? 'column' : 'box';
        pairs.push({ i, j, v, unit });
      }
    }
  }
  return pairs;
}

function cellName(board, i) {
  const side = sideOf(board.box);
  return `r${Math.floor(i / side) + 1}c${(i % side) + 1}`;
}

function unitNumber(board, pair) {
  const side = sideOf(board.box);
  const r = Math.floor(pair.i / side);
  const c = pair.i % side;
  if (pair.unit === 'row') return r + 1;
  if (pair.unit === 'column') return c + 1;
  return Math.floor(r / board.box) * board.box + Math.floor(c / board.box) + 1;
}

// record: the /Oj record whose result is 'error'; text: the question text.
// Returns {key, params, board, cells, line}: the text's key and parameters,
// the board to show (the question when vok read it, else an empty one),
// the cells at fault (a Set), and the line at fault (number from 1, 0 for
// none) with its text.
export function describeFault(record, text, fallbackBox) {
  const message = String(record.message || '');
  const lines = textLines(text);
  const size = BOX_OF_SIDE[record.size] ? record.size : sideOf(fallbackBox);
  const fault = {
    key: 'faultOther', params: { message: message.split('\n')[0] }, board: null, cells: new Set(), line: 0, lineText: '',
  };
  const question = typeof record.question === 'string' && [81, 256, 625].includes(record.question.length)
    ? boardFromLine(record.question) : null;
  fault.board = question || { box: BOX_OF_SIDE[size], values: new Array(size * size).fill(0) };
  let m;
  if ((m = /^Maxtrix size err[^\n]*\n([^]*)$/.exec(message))) {
    const n = findLine(lines, record.line || 1, m[1]);
    Object.assign(fault, { key: 'faultRowSize', params: { line: n || record.line, n: itemsOf(m[1]).length }, line: n, lineText: m[1] });
  } else if ((m = /^data cnt err\(prev line is (\d+)\)\n([^]*)$/.exec(message))) {
    const n = findLine(lines, record.line || 1, m[2]);
    let row = 0;
    for (let k = record.line || 1; k <= n; k++) if (isItemLine(lines[k - 1])) row++;
    Object.assign(fault, {
      key: 'faultRowLength', params: { line: n || record.line, row, n: itemsOf(m[2]).length, first: Number(m[1]) }, line: n, lineText: m[2],
    });
  } else if ((m = /^required just (\d+) line/.exec(message))) {
    let rows = 0;
    for (let k = record.line || 1; k <= lines.length; k++) {
      const l = lines[k - 1];
      if (l.trim() === '' && rows > 0) break;
      if (isItemLine(l)) rows++;
    }
    Object.assign(fault, { key: 'faultFewRows', params: { line: record.line, rows, side: Number(m[1]) }, line: record.line,
      lineText: lines[(record.line || 1) - 1] || '' });
  } else if ((m = /^Specify minimum (\d+)/.exec(message))) {
    Object.assign(fault, { key: 'faultFewGivens', params: { givens: record.givens, least: Number(m[1]) } });
  } else if (/^Initial data error/.test(message) && question) {
    const pairs = clashes(question);
    if (pairs.length > 0) {
      const first = pairs[0];
      for (const p of pairs) { fault.cells.add(p.i); fault.cells.add(p.j); }
      Object.assign(fault, {
        key: pairs.length > 1 ? 'faultClashes' : 'faultClash',
        params: { v: first.v, unit: first.unit, n: unitNumber(question, first), a: cellName(question, first.i),
          b: cellName(question, first.j), more: pairs.length - 1 },
      });
    } else {
      const stuck = question.values.findIndex((v, i) => v === 0 && candidatesOf(question, i).length === 0);
      if (stuck >= 0) {
        fault.cells.add(stuck);
        Object.assign(fault, { key: 'faultNoCandidate', params: { cell: cellName(question, stuck) } });
      } else {
        Object.assign(fault, { key: 'faultRange', params: { side: size } });
      }
    }
  }
  return fault;
}
