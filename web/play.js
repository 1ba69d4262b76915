// A person's own position on a question: the numbers they entered (apart
// from the givens) and their pencil marks, with undo and redo. A position
// is a plain object {own, marks, undo, redo}: own the numbers row by row
// (0 where the person has none), marks one bit mask per cell (bit v - 1 for
// the number v), undo and redo lists of earlier {own, marks}. Every change
// returns a new position; the one before it goes on the undo list.

import { sideOf, valueChar, keyValue, candidatesOf } from './grid.js';

const UNDO_DEPTH = 500;

export function emptyPosition(cells) {
  return { own: new Array(cells).fill(0), marks: new Array(cells).fill(0), undo: [], redo: [] };
}

function changed(position, own, marks) {
  const undo = position.undo.concat([{ own: position.own, marks: position.marks }]);
  if (undo.length > UNDO_DEPTH) undo.shift();
  return { own, marks, undo, redo: [] };
}

// The board a person sees: the givens with their own numbers on top.
export function shownValues(question, position) {
  return question.values.map((v, i) => v || position.own[i]);
}

// Enters number v (0 clears) in cell i. A given cannot change. Entering a
// number takes it out of the pencil marks of the cell's row, column and box,
// as one does on paper.
export function enterNumber(question, position, i, v) {
  if (question.values[i] || position.own[i] === v) return position;
  const own = position.own.slice();
  own[i] = v;
  const marks = position.marks.slice();
  if (v) {
    const bit = 1 << (v - 1);
    for (const j of peersOf(question.box, i)) marks[j] &= ~bit;
  }
  return changed(position, own, marks);
}

// Switches the pencil mark v of an empty cell on or off.
export function toggleMark(question, position, i, v) {
  if (question.values[i] || position.own[i]) return position;
  const marks = position.marks.slice();
  marks[i] ^= 1 << (v - 1);
  return changed(position, position.own, marks);
}

// Clears a cell: its own number, or when it has none its pencil marks.
export function clearCell(question, position, i) {
  if (question.values[i]) return position;
  if (position.own[i]) return enterNumber(question, position, i, 0);
  if (!position.marks[i]) return position;
  const marks = position.marks.slice();
  marks[i] = 0;
  return changed(position, position.own, marks);
}

// Every empty cell gets as pencil marks the numbers its row, column and box
// still allow on the board as it stands.
export function fillCandidates(question, position) {
  const board = { box: question.box, values: shownValues(question, position) };
  const marks = board.values.map((v, i) => (v ? 0 : candidatesOf(board, i).reduce((m, n) => m | (1 << (n - 1)), 0)));
  return changed(position, position.own, marks);
}

export function clearMarks(position) {
  if (position.marks.every((m) => m === 0)) return position;
  return changed(position, position.own, position.marks.map(() => 0));
}

export function undo(position) {
  if (position.undo.length === 0) return position;
  const before = position.undo[position.undo.length - 1];
  return { own: before.own, marks: before.marks, undo: position.undo.slice(0, -1),
    redo: position.redo.concat([{ own: position.own, marks: position.marks }]) };
}

export function redo(position) {
  if (position.redo.length === 0) return position;
  const after = position.redo[position.redo.length - 1];
  return { own: after.own, marks: after.marks, redo: position.redo.slice(0, -1),
    undo: position.undo.concat([{ own: position.own, marks: position.marks }]) };
}

// The other cells of cell i's row, column and box.
export function peersOf(box, i) {
  const side = sideOf(box);
  const r = Math.floor(i / side);
  const c = i % side;
  const r0 = r - (r % box);
  const c0 = c - (c % box);
  const peers = new Set();
  for (let k = 0; k < side; k++) {
    peers.add(r * side + k);
    peers.add(k * side + c);
    peers.add((r0 + Math.floor(k / box)) * side + c0 + (k % box));
  }
  peers.delete(i);
  return peers;
}

// The cells whose number is also in another cell of their row, column or
// box: both cells of every such pair.
export function conflictCells(box, values) {
  const conflicts = new Set();
  for (let i = 0; i < values.length; i++) {
    if (!values[i]) continue;
    for (const j of peersOf(box, i)) {
      if (values[j] === values[i]) {
        conflicts.add(i);
        conflicts.add(j);
      }
    }
  }
  return conflicts;
}

// ---- Text forms: for the browser's storage and for a shared link ----------

// The own numbers in the one-line form ('.' where none).
export function ownLine(position) {
  return position.own.map(valueChar).join('');
}

// The pencil marks as one fixed-width base-36 field per cell (2 characters
// on 9 x 9, 4 on 16 x 16, 5 on 25 x 25), or '' when there are none.
export function marksLine(box, position) {
  if (position.marks.every((m) => m === 0)) return '';
  const width = markWidth(box);
  return position.marks.map((m) => m.toString(36).padStart(width, '0')).join('');
}

function markWidth(box) {
  return { 3: 2, 4: 4, 5: 5 }[box];
}

// A position from its text forms for the question, or an empty one where
// they do not fit it: numbers on givens and marks outside 1..side dropped.
export function positionFrom(question, own, marks) {
  const side = sideOf(question.box);
  const cells = question.values.length;
  const position = emptyPosition(cells);
  if (typeof own === 'string' && own.length === cells) {
    for (let i = 0; i < cells; i++) {
      const v = keyValue(own[i], side);
      if (v > 0 && !question.values[i]) position.own[i] = v;
    }
  }
  const width = markWidth(question.box);
  if (typeof marks === 'string' && marks.length === cells * width && /^[0-9a-z]*$/.test(marks)) {
    const all = 2 ** side - 1;
    for (let i = 0; i < cells; i++) {
      if (question.values[i] || position.own[i]) continue;
      position.marks[i] = parseInt(marks.slice(i * width, (i + 1) * width), 36) & all;
    }
  }
  return position;
}
