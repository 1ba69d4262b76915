// The print layout: A4 sheets of one, two, four or six questions each,
// black grids on white, optionally followed by sheets of their answers in
// the same order. Each grid is an SVG drawing, so it prints sharp at any
// size.

import { sideOf, shownChar, boardFromLine } from './grid.js';

const SVG = 'http://www.w3.org/2000/svg';
export const PER_SHEET = [1, 2, 4, 6];

// One grid: thin lines between cells, thick ones between boxes and around.
export function gridDrawing(board) {
  const side = sideOf(board.box);
  const cell = 10;
  const size = side * cell;
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('viewBox', `-1 -1 ${size + 2} ${size + 2}`);
  svg.setAttribute('class', 'print-grid');
  const add = (name, attributes, text) => {
    const el = document.createElementNS(SVG, name);
    for (const [k, v] of Object.entries(attributes)) el.setAttribute(k, String(v));
    if (text !== undefined) el.textContent = text;
    svg.appendChild(el);
    return el;
  };
  for (let k = 1; k < side; k++) {
    const thick = k % board.box === 0;
    const w = thick ? 0.9 : 0.25;
    add('line', { x1: k * cell, y1: 0, x2: k * cell, y2: size, stroke: '#000', 'stroke-width': w });
    add('line', { x1: 0, y1: k * cell, x2: size, y2: k * cell, stroke: '#000', 'stroke-width': w });
  }
  add('rect', { x: 0, y: 0, width: size, height: size, fill: 'none', stroke: '#000', 'stroke-width': 1.4 });
  const fontSize = side > 9 ? 5.6 : 6.4;
  for (let i = 0; i < board.values.length; i++) {
    const v = board.values[i];
    if (!v) continue;
    const r = Math.floor(i / side);
    const c = i % side;
    add('text', {
      x: c * cell + cell / 2, y: r * cell + cell / 2, 'font-size': fontSize, 'text-anchor': 'middle',
      'dominant-baseline': 'central', fill: '#000', 'font-weight': board.given && !board.given[i] ? 400 : 700,
    }, shownChar(v));
  }
  return svg;
}

// The sheets for the records of a run (one per question; a record without a
// board is passed over). perSheet: 1, 2, 4 or 6; withAnswers: add the
// answers' sheets. label(kind, n) gives each grid's caption.
export function buildSheets(container, records, perSheet, withAnswers, label) {
  container.replaceChildren();
  const items = records.filter((r) => typeof r.question === 'string' && [81, 256, 625].includes(r.question.length));
  const pieces = items.map((r) => ({ kind: 'question', n: r.index, board: boardFromLine(r.question) }));
  if (withAnswers) {
    for (const r of items) {
      if (typeof r.solution !== 'string' || r.solution.length !== r.question.length || r.result !== 'solved') continue;
      const question = boardFromLine(r.question);
      const answer = boardFromLine(r.solution);
      answer.given = question.values.map((v) => v > 0);
      pieces.push({ kind: 'answer', n: r.index, board: answer });
    }
  }
  let sheet = null;
  let kind = null;
  let count = 0;
  for (const piece of pieces) {
    if (!sheet || count === perSheet || piece.kind !== kind) {
      sheet = document.createElement('section');
      sheet.className = `sheet per-${perSheet}`;
      container.appendChild(sheet);
      kind = piece.kind;
      count = 0;
    }
    const figure = document.createElement('figure');
    figure.className = 'print-item';
    figure.appendChild(gridDrawing(piece.board));
    const caption = document.createElement('figcaption');
    caption.textContent = label(piece.kind, piece.n);
    figure.appendChild(caption);
    sheet.appendChild(figure);
    count++;
  }
  return { questions: items.length, sheets: container.children.length };
}
