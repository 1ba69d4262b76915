// The board: reading a question's text into values, the one-line form, the
// candidates a cell's units allow, the cells a step's reason is about, and
// drawing the board as a grid of cells. A board is a plain object
// {box, values}: box the box edge (3, 4, 5), values the side * side numbers
// row by row, 0 for an empty cell.

const ONE_LINE_DIGITS = '123456789abcdefghijklmnop';

export function sideOf(box) { return box * box; }

export function emptyBoard(box) {
  return { box, values: new Array(box ** 4).fill(0) };
}

// The character of a value in the one-line form ('.' for empty).
export function valueChar(v) {
  return v > 0 ? ONE_LINE_DIGITS[v - 1] : '.';
}

// The character shown in a cell: letters in capitals for 10 to 25.
export function shownChar(v) {
  return v > 0 ? valueChar(v).toUpperCase() : '';
}

// The value of a typed key on a board of this side, or -1 when the key is
// not a number there. '0' counts as empty.
export function keyValue(key, side) {
  if (key.length !== 1) return -1;
  const i = ONE_LINE_DIGITS.indexOf(key.toLowerCase());
  if (key === '0') return 0;
  return i >= 0 && i < side ? i + 1 : -1;
}

export function oneLine(board) {
  return board.values.map(valueChar).join('');
}

const BOX_OF_CELLS = { 81: 3, 256: 4, 625: 5 };
const BOX_OF_SIDE = { 9: 3, 16: 4, 25: 5 };

// The first question of a text as vok reads it, for the board's display:
// one line whose first word is 81, 256 or 625 characters, or N rows of N
// items (a number is a given, anything else empty). Comments (#) and blank
// lines are passed over. Null when the text does not read as a question;
// the engine's reader then gives the reason.
export function parseQuestion(text) {
  const lines = text.replace(/^\uFEFF/, '').split('\n')
    .map((l) => l.replace(/\r$/, ''))
    .filter((l) => l.trim() !== '' && !l.trim().startsWith('#'));
  if (lines.length === 0) return null;
  const firstWords = lines[0].trim().split(/\s+/);
  const oneLineBox = BOX_OF_CELLS[firstWords[0].length];
  if (oneLineBox) {
    const side = sideOf(oneLineBox);
    const values = Array.from(firstWords[0], (ch) => Math.max(0, keyValue(ch, side)));
    return { box: oneLineBox, values };
  }
  const box = BOX_OF_SIDE[firstWords.length];
  if (!box) return null;
  const side = sideOf(box);
  if (lines.length < side) return null;
  const values = [];
  for (let r = 0; r < side; r++) {
    const items = lines[r].trim().split(/\s+/);
    if (items.length !== side) return null;
    for (const item of items) {
      const m = /^\d+/.exec(item);
      const v = m ? parseInt(m[0], 10) : 0;
      values.push(v >= 1 && v <= side ? v : 0);
    }
  }
  return { box, values };
}

// A board from the one-line form of a record (vok's own reading).
export function boardFromLine(line) {
  const box = BOX_OF_CELLS[line.length] || 3;
  const side = sideOf(box);
  return { box, values: Array.from(line, (ch) => Math.max(0, keyValue(ch, side))) };
}

export function rowOf(board, i) { return Math.floor(i / sideOf(board.box)); }
export function columnOf(board, i) { return i % sideOf(board.box); }
export function boxOf(board, i) {
  const b = board.box;
  return Math.floor(rowOf(board, i) / b) * b + Math.floor(columnOf(board, i) / b);
}

// The cells of unit number n (0-based) of a kind: 'row', 'column', 'box'.
export function unitCells(board, kind, n) {
  const side = sideOf(board.box);
  const b = board.box;
  const cells = [];
  for (let k = 0; k < side; k++) {
    if (kind === 'row') cells.push(n * side + k);
    else if (kind === 'column') cells.push(k * side + n);
    else cells.push((Math.floor(n / b) * b + Math.floor(k / b)) * side + (n % b) * b + (k % b));
  }
  return cells;
}

// The numbers that cell i's row, column and box still allow on the board,
// or [] for a filled cell.
export function candidatesOf(board, i) {
  if (board.values[i] !== 0) return [];
  const side = sideOf(board.box);
  const taken = new Array(side + 1).fill(false);
  const units = [['row', rowOf(board, i)], ['column', columnOf(board, i)], ['box', boxOf(board, i)]];
  for (const [kind, n] of units) {
    for (const j of unitCells(board, kind, n)) taken[board.values[j]] = true;
  }
  const open = [];
  for (let v = 1; v <= side; v++) if (!taken[v]) open.push(v);
  return open;
}

// The cells a step's reason is about, besides the placed cell: the unit
// named in the English reason ("row 4", "column 7", "box 6"); for m1x the
// cell's row, column and box; none for m4 and m9 (the cell alone).
// step: [row, column, number, level, tag, reason], row and column from 1.
export function reasonCells(board, step) {
  const side = sideOf(board.box);
  const i = (step[0] - 1) * side + (step[1] - 1);
  const tag = String(step[4]);
  if (tag.startsWith('m1x')) {
    return [...unitCells(board, 'row', rowOf(board, i)),
      ...unitCells(board, 'column', columnOf(board, i)),
      ...unitCells(board, 'box', boxOf(board, i))];
  }
  if (tag.startsWith('m4') || tag.startsWith('m9')) return [];
  const m = /\b(row|column|box) (\d+)\b/.exec(String(step[5]));
  if (!m) return [];
  const n = parseInt(m[2], 10) - 1;
  return n >= 0 && n < side ? unitCells(board, m[1], n) : [];
}

// A step's candidates before it, as vok's records give them (cells apart by
// commas, each its numbers in the one-line form's characters), as one Set
// per cell; null when the step has none.
export function stepCandidates(step) {
  if (!step || typeof step[8] !== 'string') return null;
  const digits = '.123456789abcdefghijklmnop';
  return step[8].split(',').map((part) => new Set([...part].map((ch) => digits.indexOf(ch))));
}

// The cells that prove a step: its proof's cells and the pattern cells of
// the removals since the step before (row and column from 1 in the record).
export function proofCells(board, step) {
  const side = sideOf(board.box);
  const cells = new Set();
  const add = (list) => { for (const [r, c] of list || []) cells.add((r - 1) * side + (c - 1)); };
  if (step && step[6]) add(step[6].cells);
  if (step && Array.isArray(step[7])) for (const removal of step[7]) add(removal.cells);
  return cells;
}

// The board after the first k placements of the steps.
export function boardAtStep(question, steps, k) {
  const side = sideOf(question.box);
  const values = question.values.slice();
  for (let s = 0; s < k && s < steps.length; s++) {
    values[(steps[s][0] - 1) * side + (steps[s][1] - 1)] = steps[s][2];
  }
  return { box: question.box, values };
}

// Builds the cells of an empty grid for the board's size into the element.
// onPick(i) is called when a cell is clicked.
export function buildGrid(element, box, onPick) {
  const side = sideOf(box);
  element.replaceChildren();
  element.style.setProperty('--n', String(side));
  element.style.setProperty('--b', String(box));
  element.dataset.side = String(side);
  for (let r = 0; r < side; r++) {
    const row = document.createElement('div');
    row.setAttribute('role', 'row');
    row.className = 'grid-row';
    for (let c = 0; c < side; c++) {
      const i = r * side + c;
      const cell = document.createElement('div');
      cell.id = 'cell-' + i;
      cell.setAttribute('role', 'gridcell');
      cell.className = 'cell';
      if ((c + 1) % box === 0 && c + 1 < side) cell.classList.add('box-right');
      if ((r + 1) % box === 0 && r + 1 < side) cell.classList.add('box-bottom');
      cell.addEventListener('mousedown', (event) => { event.preventDefault(); onPick(i); });
      row.appendChild(cell);
    }
    element.appendChild(row);
  }
}

// Paints a view on the grid built by buildGrid. view: {board, kinds
// (per cell: 'given', 'own', 'placed', 'answer' or ''), current (cell index
// or -1), unit, proof, targets (a hint's cells), redundant, differ,
// conflicts, wrong, fault (Sets of cells),
// marks (per cell a bit mask of pencil marks, or null), selected,
// candidates (bool: show the numbers the units allow), label(i, v, kind):
// the cell's accessible name}.
export function paintGrid(element, view) {
  const { board } = view;
  const side = sideOf(board.box);
  for (let i = 0; i < side * side; i++) {
    const cell = element.querySelector('#cell-' + i);
    const v = board.values[i];
    const kind = view.kinds[i];
    cell.dataset.value = String(v);
    cell.classList.toggle('given', kind === 'given');
    cell.classList.toggle('own', kind === 'own');
    cell.classList.toggle('placed', kind === 'placed');
    cell.classList.toggle('answer', kind === 'answer');
    cell.classList.toggle('current', i === view.current);
    cell.classList.toggle('unit', view.unit.has(i) && i !== view.current);
    cell.classList.toggle('proof', Boolean(view.proof && view.proof.has(i)));
    cell.classList.toggle('target', Boolean(view.targets && view.targets.has(i)));
    cell.classList.toggle('redundant', view.redundant.has(i));
    cell.classList.toggle('differ', view.differ.has(i));
    cell.classList.toggle('conflict', view.conflicts.has(i));
    cell.classList.toggle('wrong', view.wrong.has(i));
    cell.classList.toggle('fault', view.fault.has(i));
    cell.classList.toggle('selected', i === view.selected);
    cell.setAttribute('aria-selected', i === view.selected ? 'true' : 'false');
    cell.setAttribute('aria-label', view.label(i, v, kind));
    let open = null;
    if (view.candidates && view.stepCandidates && i !== view.current) {
      // The candidates as the step in view saw them, before it.
      open = view.stepCandidates[i].size ? view.stepCandidates[i] : null;
    } else if (v === 0 && view.candidates) open = new Set(candidatesOf(board, i));
    else if (v === 0 && view.marks && view.marks[i]) {
      open = new Set();
      for (let n = 1; n <= side; n++) if (view.marks[i] & (1 << (n - 1))) open.add(n);
    }
    cell.dataset.marks = open ? [...open].map(shownChar).join('') : '';
    if (open) {
      const marks = document.createElement('div');
      marks.className = 'marks';
      for (let n = 1; n <= side; n++) {
        const mark = document.createElement('span');
        mark.textContent = open.has(n) ? shownChar(n) : '';
        marks.appendChild(mark);
      }
      cell.replaceChildren(marks);
    } else {
      cell.textContent = shownChar(v);
    }
  }
}

// A "what if" walk through a trial step's chains (step[9] of the records,
// one chain per candidate that the trials reject): every assumption, link,
// end and closing line in the order they are printed, each with the depth
// of its chain, its cell ([row, column], from 1, or null), its proof's
// cells, its unit ([kind, index from 1] or null), its reason, and what its
// chain has placed ([row, column, number]: the assumptions and placements
// on its path) and taken ([row, column, number]) up to and with it.
export function chainWalk(step) {
  const out = [];
  if (!step || !Array.isArray(step[9])) return out;
  const walk = (chain, depth, placed, taken) => {
    const here = [...placed, chain.assume];
    const gone = taken.slice();
    const at = (kind, fields) => out.push({
      kind, depth, assume: chain.assume, cell: null, proof: [], unit: null, text: '',
      placed: here.slice(), taken: gone.slice(), ...fields,
    });
    at('assume', { cell: chain.assume.slice(0, 2) });
    for (const link of chain.links || []) {
      if (link.place) here.push(link.place);
      for (const t of link.removed || []) gone.push(t);
      at(link.place ? 'place' : 'remove', {
        cell: link.place ? link.place.slice(0, 2) : null,
        proof: link.cells || [],
        unit: (link.units || [])[0] || null,
        text: String(link.reason),
      });
    }
    const end = chain.end || {};
    at('end', { cell: end.cell || null, unit: end.unit || null, text: String(end.reason || ''), end: end.kind });
    if (end.kind === 'trials') {
      for (const nested of end.chains || []) walk(nested, depth + 1, here, gone);
      at('close', { text: String(end.close || '') });
    }
  };
  for (const chain of step[9]) walk(chain, 0, [], []);
  return out;
}

// The board of a walk's position: before (the board before the step) with
// the position's numbers placed, and the step's candidates (one Set per
// cell, or null) with what those placements and the chain's removals took.
export function walkBoard(before, candidates, position) {
  const side = sideOf(before.box);
  const values = before.values.slice();
  const open = candidates ? candidates.map((s) => new Set(s)) : null;
  for (const [r, c, n] of position.placed) {
    const i = (r - 1) * side + (c - 1);
    values[i] = n;
    if (!open) continue;
    open[i].clear();
    const peers = [...unitCells(before, 'row', rowOf(before, i)), ...unitCells(before, 'column', columnOf(before, i)),
      ...unitCells(before, 'box', boxOf(before, i))];
    for (const j of peers) open[j].delete(n);
  }
  if (open) for (const [r, c, n] of position.taken) open[(r - 1) * side + (c - 1)].delete(n);
  return { board: { box: before.box, values }, candidates: open };
}
