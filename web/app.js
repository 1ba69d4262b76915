// The page: a question typed, pasted, edited on the board, opened from a
// link or made by the generator; played by hand (own numbers, pencil marks,
// Check) or solved by vok in a Web Worker (worker.js), its steps walked one
// at a time with their reasons; printed and shared. Everything shown is
// drawn by render() from the one state object below.
import { say, browserLanguage, TEXTS } from './texts.js';
import {
  sideOf, emptyBoard, shownChar, keyValue, oneLine, parseQuestion, boardFromLine,
  reasonCells, proofCells, stepCandidates, boardAtStep, buildGrid, paintGrid, unitCells, chainWalk, walkBoard,
} from './grid.js';
import {
  emptyPosition, shownValues, enterNumber, toggleMark, clearCell, fillCandidates, clearMarks,
  undo, redo, conflictCells, ownLine, marksLine, positionFrom,
} from './play.js';
import { describeFault } from './faults.js';
import { buildSheets, PER_SHEET } from './print.js';

// Solve: the steps, without the redundancy check (Redundant givens runs
// that on demand). /K turns a question vok cannot take into an error record.
const SOLVE_ARGS = ['/q.txt', '/Oj', '/P', '/K', '/T30'];
const REDUNDANT_ARGS = ['/q.txt', '/Oj', '/R', '/K', '/T30'];
const ANSWER_ARGS = ['/q.txt', '/Oj', '/K', '/T30'];
const LANGUAGE_KEY = 'vok.lang';
const POSITION_KEY = 'vok.position';
const DEFAULT_LEAST = 18;

const state = {
  lang: 'en',
  board: emptyBoard(3),   // the question: its givens
  position: emptyPosition(81), // the person's own numbers and pencil marks
  mode: 'question',        // what typing enters: 'question' (givens), 'play' or 'pencil'
  view: 'play',            // the board shows the person's position, or 'steps'
  selected: 0,
  least: DEFAULT_LEAST,    // /M: the least number of givens
  extended: false,         // /X: the extended techniques before the trial search
  textRead: true,          // the text box reads as the question on the board
  solvedText: null,        // the text of the last solve, for its Japanese run
  record: null,            // the /Oj record of the last solve (English)
  jaRecord: null,          // the same solve's record with Japanese reasons
  redundancy: null,        // the /R record of the last solve, once asked for
  k: 0,                    // the step shown: the board after k placements
  walk: { k: -1, at: -1 }, // the position shown of step k's "what if" walk (-1: none)
  showCandidates: false,
  showRedundant: false,
  outcome: null,           // {key, params} of the verdict line
  fault: null,             // what is wrong with a question vok would not take
  check: null,             // {key, params, wrong (Set)} of the last Check
  hint: null,              // {key, stage (1 to 3), item} of the hint shown (hint())
  answer: null,            // {question, least, record}: the completion Check used
  timings: { solve: null, redundant: null, check: null, hint: null },
  made: null,              // {level, givens, seed, command} of the made question
  printed: null,           // {questions, sheets} of the last print layout
  shared: null,            // {link, withPosition, copied} of the last link
  busy: null,              // {key, since} while the engine runs
  engine: 'loading',       // 'loading', 'ready' or 'failed'
  engineError: '',
};

const $ = (id) => document.getElementById(id);

// ---- The engine's worker -------------------------------------------------

let worker = null;
let nextRunId = 1;
const waiting = new Map();

class Stopped extends Error {}

function startWorker() {
  worker = new Worker('worker.js');
  worker.onmessage = (event) => {
    const data = event.data;
    if ('ready' in data) {
      state.engine = data.ready ? 'ready' : 'failed';
      state.engineError = data.error || '';
      render();
      return;
    }
    const run = waiting.get(data.id);
    if (!run) return;
    waiting.delete(data.id);
    if (data.error) run.reject(new Error(data.error));
    else run.resolve(data);
  };
  worker.onerror = (event) => {
    state.engine = 'failed';
    state.engineError = event.message || 'worker.js';
    for (const run of waiting.values()) run.reject(new Error(state.engineError));
    waiting.clear();
    render();
  };
}

// One run of the command line: resolves to {status, stdout, stderr, ms}.
function runEngine(args, input) {
  return new Promise((resolve, reject) => {
    const id = nextRunId++;
    waiting.set(id, { resolve, reject });
    worker.postMessage({ id, args, input });
  });
}

// A run cannot be interrupted: the worker is ended and a new one started.
function stopEngine() {
  worker.terminate();
  for (const run of waiting.values()) run.reject(new Stopped('stopped'));
  waiting.clear();
  startWorker();
}

// The JSON records of a run's output.
function records(run) {
  const list = [];
  for (const line of run.stdout.split('\n')) {
    if (!line.startsWith('{')) continue;
    try { list.push(JSON.parse(line)); } catch (e) { /* not a record */ }
  }
  return list;
}

function firstRecord(run) {
  return records(run)[0] || null;
}

function firstLine(text) {
  return (text || '').split('\n').map((l) => l.trim()).find((l) => l !== '') || '';
}

function leastArg() {
  return '/M' + state.least;
}

// The solve's options beyond the least givens: /X when the extended
// techniques are switched on.
function solveArgs() {
  return state.extended ? [...SOLVE_ARGS, leastArg(), '/X'] : [...SOLVE_ARGS, leastArg()];
}

// ---- Actions ---------------------------------------------------------------

async function withBusy(key, work) {
  if (state.busy) return;
  state.busy = { key, since: performance.now() };
  render();
  try {
    await work();
  } catch (e) {
    // Stopping the Japanese run keeps the solve and its English reasons.
    if (!(e instanceof Stopped)) state.outcome = { key: 'error', params: { message: e.message || String(e) } };
    else if (!state.record) state.outcome = { key: 'stopped' };
  } finally {
    state.busy = null;
    render();
  }
}

function isBoardLine(line) {
  return typeof line === 'string' && [81, 256, 625].includes(line.length);
}

function outcomeOf(record, jaRecord) {
  const message = (jaRecord && jaRecord.message) || record.message || '';
  // With /X the hardest extended technique follows the level word.
  const level = (record.level || '') + (record.level && record.technique ? ` (${record.technique})` : '');
  switch (record.result) {
    case 'solved': return { key: 'solved', params: { level } };
    case 'vague': return { key: 'vague' };
    case 'contradiction': return { key: 'contradiction' };
    case 'unfinished': return { key: 'unfinished' };
    case 'timeout':
      return level ? { key: 'solvedCheckTimedOut', params: { level, message } } : { key: 'timeout', params: { message } };
    default: return { key: 'error', params: { message } };
  }
}

// The text the engine is given: the text box, or the board when it is empty.
function questionText() {
  return $('question').value.trim() !== '' ? $('question').value : oneLine(state.board);
}

// A question vok would not take: the board cleared (or the question as vok
// read it) with the cells at fault, the words in the page's language.
function showFault(record, text) {
  const fault = describeFault(record, text, state.board.box);
  setQuestion(fault.board, false);
  state.fault = fault;
  state.outcome = { key: 'fault' };
  state.textRead = true;
  if (fault.line > 0) {
    const lines = text.split('\n');
    const start = lines.slice(0, fault.line - 1).reduce((n, l) => n + l.length + 1, 0);
    $('question').setSelectionRange(start, start + lines[fault.line - 1].length);
  }
}

function solve() {
  const text = questionText();
  return withBusy('solving', async () => {
    state.record = null;
    state.jaRecord = null;
    state.redundancy = null;
    state.showRedundant = false;
    state.outcome = null;
    state.fault = null;
    state.timings = { solve: null, redundant: null, check: null, hint: null };
    render();
    const run = await runEngine([...solveArgs(), '/N9'], text);
    state.timings.solve = run.ms;
    const record = firstRecord(run);
    if (!record) {
      state.outcome = { key: 'noRecord', params: { status: run.status, message: firstLine(run.stderr) || firstLine(run.stdout) } };
      return;
    }
    if (record.result === 'error') {
      showFault(record, text);
      return;
    }
    if (isBoardLine(record.question) && oneLine(state.board) !== record.question) setQuestion(boardFromLine(record.question), false);
    record.steps = record.steps || [];
    state.record = record;
    state.solvedText = text;
    state.view = 'steps';
    state.k = record.steps.length;
    state.outcome = outcomeOf(record, null);
    render();
    if (state.lang === 'ja') await explainInJapanese();
  });
}

// A second run under /Y9 for the Japanese reasons and messages.
async function explainInJapanese() {
  if (!state.record || state.jaRecord || state.solvedText === null) return;
  const record = state.record;
  state.busy = { key: 'explaining', since: performance.now() };
  render();
  const run = await runEngine([...solveArgs(), '/Y9'], state.solvedText);
  const jaRecord = firstRecord(run);
  if (state.record === record && jaRecord) {
    state.jaRecord = jaRecord;
    state.outcome = outcomeOf(record, jaRecord);
  }
}

// Redundant givens: vok /R on the solved question, run once when first asked.
function toggleRedundant() {
  if (state.showRedundant || state.redundancy || !state.record || state.record.result !== 'solved') {
    state.showRedundant = !state.showRedundant;
    render();
    return undefined;
  }
  const record = state.record;
  return withBusy('checkingRedundant', async () => {
    const run = await runEngine([...REDUNDANT_ARGS, leastArg(), state.lang === 'ja' ? '/Y9' : '/N9'], state.solvedText);
    const found = firstRecord(run);
    if (state.record !== record || !found) return;
    state.redundancy = found;
    state.timings.redundant = run.ms;
    state.showRedundant = true;
  });
}

// Check: the person's numbers against the question's one completion.
function check() {
  const question = oneLine(state.board);
  return withBusy('checking', async () => {
    if (state.fault) {
      state.fault = null;
      state.outcome = null;
    }
    let answer = state.answer;
    if (!answer || answer.question !== question || answer.least !== state.least) {
      const run = await runEngine([...ANSWER_ARGS, leastArg(), '/N9'], question + '\n');
      state.timings.check = run.ms;
      const record = firstRecord(run);
      if (!record) {
        state.check = { key: 'checkUnknown', wrong: new Set() };
        return;
      }
      if (record.result === 'error') {
        // The fault is shown on the board as it is: the position stays.
        state.fault = describeFault(record, question + '\n', state.board.box);
        state.outcome = { key: 'fault' };
        state.view = 'play';
        return;
      }
      answer = { question, least: state.least, record };
      state.answer = answer;
    }
    state.check = judge(answer.record);
    state.view = 'play';
  });
}

function judge(record) {
  const wrong = new Set();
  const solutions = record.solutions;
  if (record.result === 'vague' || solutions === 2) return { key: 'checkTwoCompletions', wrong };
  if (record.result === 'contradiction' || solutions === 0) return { key: 'checkNoCompletion', wrong };
  if (record.result !== 'solved' || !isBoardLine(record.solution)) return { key: 'checkUnknown', wrong };
  const answer = boardFromLine(record.solution).values;
  const own = state.position.own;
  let entered = 0;
  let empty = 0;
  for (let i = 0; i < own.length; i++) {
    if (state.board.values[i]) continue;
    if (own[i]) entered++;
    else empty++;
    if (own[i] && own[i] !== answer[i]) wrong.add(i);
  }
  if (wrong.size > 0) return { key: 'checkWrong', params: { n: wrong.size }, wrong };
  if (entered === 0) return { key: 'checkNothing', wrong };
  if (empty === 0) return { key: 'checkDone', wrong };
  return { key: 'checkNoMistakes', params: { n: entered, left: empty }, wrong };
}

// ---- Hint: the next deduction from the person's position --------------------

// The engine, as a library in the worker, on the question and the position
// as values: resolves to the hint (the engine's JSON) and its time.
function runHint(question, position, box, japanese) {
  return new Promise((resolve, reject) => {
    const id = nextRunId++;
    waiting.set(id, { resolve, reject });
    worker.postMessage({ id, hint: { question, position, box, japanese } });
  });
}

// What a hint is about: the position with its pencil marks, and the page's
// language (the reasons come in it).
function hintKey() {
  return [state.lang, oneLine(state.board), ownLine(state.position), marksLine(state.board.box, state.position)].join('|');
}

// Whether a removal of a hint still has something to take out of the
// person's pencil marks; one that their marks already made is passed over.
function removalPending(removal, marks, side) {
  return removal.removed.some(([r, c, n]) => (marks[(r - 1) * side + (c - 1)] & (1 << (n - 1))) !== 0);
}

// The item a hint shows: a wrong number, the first removal still pending in
// the marks, the step, or why there is none.
function hintItem(found, marks, side) {
  if (found.hint === 'wrong') return { type: 'wrong', cell: (found.cell[0] - 1) * side + (found.cell[1] - 1), number: found.number };
  if (found.hint !== 'step' || !Array.isArray(found.step)) return { type: found.hint };
  const step = found.step;
  for (const removal of Array.isArray(step[7]) ? step[7] : []) {
    if (removalPending(removal, marks, side)) return { type: 'removal', removal, step };
  }
  return { type: 'step', step };
}

// Hint: a first press asks the engine and shows where to look; the second
// the method and the cells that prove it; the third the number or the
// removal. A changed position (a number typed, a mark taken out) asks anew.
function hint() {
  const key = hintKey();
  if (state.hint && state.hint.key === key) {
    if (state.hint.stage < 3) state.hint.stage++;
    state.view = 'play';
    render();
    return undefined;
  }
  const question = state.board.values.slice();
  const position = shownValues(state.board, state.position);
  const marks = state.position.marks.slice();
  const side = sideOf(state.board.box);
  return withBusy('hinting', async () => {
    const answer = await runHint(question, position, state.board.box, state.lang === 'ja');
    state.timings.hint = answer.ms;
    const found = JSON.parse(answer.hint);
    state.hint = { key, stage: 1, item: hintItem(found, marks, side) };
    state.view = 'play';
  });
}

// The unit cells, proof cells and target cells of the hint shown, by stage.
function hintCells(board) {
  const cells = { look: new Set(), proof: new Set(), target: new Set(), wrong: new Set() };
  const h = state.hint;
  if (!h || h.key !== hintKey()) return cells;
  const side = sideOf(board.box);
  const item = h.item;
  if (item.type === 'wrong') {
    cells.wrong.add(item.cell);
    return cells;
  }
  if (item.type !== 'step' && item.type !== 'removal') return cells;
  const proof = item.type === 'step' ? item.step[6] : item.removal;
  const units = (proof && proof.units) || [];
  for (const [kind, n] of units) {
    if (kind === 'cell') continue;
    for (const i of unitCells(board, kind, n - 1)) cells.look.add(i);
  }
  if (item.type === 'step' && cells.look.size === 0) cells.look.add((item.step[0] - 1) * side + (item.step[1] - 1));
  if (item.type === 'removal' && cells.look.size === 0) for (const [r, c] of item.removal.cells) cells.look.add((r - 1) * side + (c - 1));
  if (h.stage >= 2) {
    if (item.type === 'step') for (const i of proofCells(board, item.step)) cells.proof.add(i);
    else for (const [r, c] of item.removal.cells) cells.proof.add((r - 1) * side + (c - 1));
  }
  if (h.stage >= 3) {
    if (item.type === 'step') cells.target.add((item.step[0] - 1) * side + (item.step[1] - 1));
    else for (const [r, c] of item.removal.removed) cells.target.add((r - 1) * side + (c - 1));
  }
  return cells;
}

// The words of the hint shown, by stage.
function hintWords(lang) {
  const h = state.hint;
  if (!h || h.key !== hintKey()) return [];
  const item = h.item;
  const simple = { complete: 'hintComplete', none: 'hintNone', many: 'hintMany', unknown: 'hintUnknown', refused: 'hintRefused' };
  if (simple[item.type]) return [say(lang, simple[item.type])];
  const side = sideOf(state.board.box);
  if (item.type === 'wrong') {
    return [say(lang, 'hintWrong', { r: Math.floor(item.cell / side) + 1, c: (item.cell % side) + 1, v: shownChar(item.number) })];
  }
  const words = [];
  const proof = item.type === 'step' ? item.step[6] : item.removal;
  const units = ((proof && proof.units) || []).filter(([kind]) => kind !== 'cell')
    .map(([kind, n]) => say(lang, { row: 'unitRow', column: 'unitColumn', box: 'unitBox' }[kind], { n }));
  if (units.length) {
    words.push(say(lang, 'hintLook', { units: units.join(say(lang, 'hintAnd')) }));
  } else if (item.type === 'step') {
    words.push(say(lang, 'hintLookCell', { r: item.step[0], c: item.step[1] }));
  } else {
    words.push(say(lang, 'hintLookCells', { cells: item.removal.cells.map(([r, c]) => `r${r}c${c}`).join(', ') }));
  }
  if (h.stage >= 2) {
    const reason = String(item.type === 'step' ? item.step[5] : item.removal.reason);
    const colon = reason.indexOf(': ');
    words.push(say(lang, 'hintMethod', { method: colon >= 0 ? reason.slice(0, colon) : reason }));
  }
  if (h.stage >= 3) {
    if (item.type === 'step') {
      const step = item.step;
      const reason = String(step[5]);
      const colon = reason.indexOf(': ');
      words.push(say(lang, 'hintPlace', { r: step[0], c: step[1], v: shownChar(step[2]) }) + ' '
        + (colon >= 0 ? reason.slice(colon + 2) : ''));
    } else {
      const marks = state.position.marks;
      const items = item.removal.removed.filter(([r, c, n]) => (marks[(r - 1) * side + (c - 1)] & (1 << (n - 1))) !== 0)
        .map(([r, c, n]) => say(lang, 'hintRemoveItem', { r, c, v: shownChar(n) }));
      words.push(say(lang, 'hintRemove', { items: items.join(', ') }) + ' ' + String(item.removal.reason));
    }
  } else {
    words.push(say(lang, 'hintMore'));
  }
  return words;
}

// A random 64-bit seed in decimal.
function randomSeed() {
  return crypto.getRandomValues(new BigUint64Array(1))[0].toString();
}

function make() {
  const box = parseInt($('make-size').value, 10);
  const level = parseInt($('level').value, 10);
  const seed = randomSeed();
  const generate = `/G1/${level}/${box}`;
  return withBusy('making', async () => {
    state.made = null;
    const run = await runEngine([generate, '/S' + seed, '/Oj', '/N9'], '');
    const record = firstRecord(run);
    if (!record || !isBoardLine(record.question)) {
      state.made = { failed: true };
      return;
    }
    setQuestion(boardFromLine(record.question), true);
    state.mode = 'play';
    state.made = {
      level: record.level,
      givens: record.givens,
      seed: record.seed,
      command: `vok ${generate} /S${record.seed}`,
    };
  });
}

function stop() {
  if (!state.busy) return;
  stopEngine();
}

// Print: every question of the text (vok reads them, and solves them for
// their answers), laid out on A4 sheets, then the browser's print dialog.
function print() {
  const text = questionText();
  const perSheet = parseInt($('print-per-sheet').value, 10);
  const withAnswers = $('print-what').value === 'answers';
  return withBusy('printing', async () => {
    state.printed = null;
    const run = await runEngine([...ANSWER_ARGS, leastArg(), '/N9'], text);
    const lang = state.lang;
    const layout = buildSheets($('print-sheets'), records(run), perSheet, withAnswers,
      (kind, n) => say(lang, kind === 'answer' ? 'printAnswer' : 'printQuestion', { n }));
    state.printed = layout;
    $('print-sheets').dataset.ready = String(layout.sheets);
    render();
    if (layout.sheets > 0) setTimeout(() => window.print(), 0);
  });
}

// A link that opens this question again, optionally with the position.
function shareLink() {
  const withPosition = $('share-position').checked;
  const parts = ['q=' + oneLine(state.board)];
  if (withPosition) {
    if (state.position.own.some((v) => v)) parts.push('p=' + ownLine(state.position));
    const marks = marksLine(state.board.box, state.position);
    if (marks) parts.push('m=' + marks);
  }
  const link = location.href.replace(/#.*$/, '') + '#' + parts.join('&');
  state.shared = { link, withPosition, copied: false };
  render();
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(link).then(() => {
      if (state.shared && state.shared.link === link) { state.shared.copied = true; render(); }
    }, () => { /* no clipboard here: the link is shown to copy by hand */ });
  }
}

// The question (and position) of a link, or null.
function fromLink(hash) {
  const fields = new URLSearchParams(hash.replace(/^#/, ''));
  const line = fields.get('q');
  if (!isBoardLine(line)) return null;
  const board = boardFromLine(line);
  return { board, position: positionFrom(board, fields.get('p'), fields.get('m')) };
}

// A new question on the board: the solve shown so far and the position on
// the question before are dropped.
function setQuestion(board, writeText) {
  if (board.box !== state.board.box) state.selected = 0;
  state.board = board;
  state.position = emptyPosition(board.values.length);
  state.record = null;
  state.jaRecord = null;
  state.redundancy = null;
  state.showRedundant = false;
  state.solvedText = null;
  state.outcome = null;
  state.fault = null;
  state.check = null;
  state.timings = { solve: null, redundant: null, check: null, hint: null };
  state.view = 'play';
  state.k = 0;
  state.textRead = true;
  state.shared = null;
  if (writeText) $('question').value = oneLine(board);
  savePosition();
}

// Givens typed on the board (mode 'question').
function setGiven(value) {
  if (state.busy) return;
  const values = state.board.values.slice();
  values[state.selected] = value;
  setQuestion({ box: state.board.box, values }, true);
  state.made = null;
  render();
}

// A change of the person's position: shown at once, kept in storage; a
// Check's marks go, as the numbers they judged may have changed.
function changePosition(change) {
  const before = state.position;
  state.position = change(state.position);
  state.view = 'play';
  if (state.position !== before) {
    state.check = null;
    savePosition();
  }
  render();
}

// A number key or pad button on the selected cell, by the mode (Shift or
// the Pencil mode switch marks).
function enter(value, pencil) {
  if (state.mode === 'question') {
    setGiven(value);
    return;
  }
  const i = state.selected;
  if (value === 0) changePosition((p) => clearCell(state.board, p, i));
  else if (pencil || state.mode === 'pencil') changePosition((p) => toggleMark(state.board, p, i, value));
  else changePosition((p) => enterNumber(state.board, p, i, value));
}

function setMode(mode) {
  state.mode = mode;
  if (mode !== 'question') state.view = 'play';
  savePosition();
  render();
}

function showStep(k) {
  if (!state.record) return;
  state.k = Math.max(0, Math.min(state.record.steps.length, k));
  state.view = 'steps';
  render();
}

function setLanguage(lang) {
  state.lang = lang;
  try { localStorage.setItem(LANGUAGE_KEY, lang); } catch (e) { /* private mode */ }
  render();
  if (lang === 'ja' && state.record && !state.jaRecord && !state.busy) {
    withBusy('explaining', explainInJapanese);
  }
}

// ---- The position in the browser's storage -------------------------------------

function savePosition() {
  try {
    localStorage.setItem(POSITION_KEY, JSON.stringify({
      question: oneLine(state.board), own: ownLine(state.position),
      marks: marksLine(state.board.box, state.position), mode: state.mode,
    }));
  } catch (e) { /* private mode or full: the position is not kept */ }
}

function savedPosition() {
  try {
    const saved = JSON.parse(localStorage.getItem(POSITION_KEY) || 'null');
    if (!saved || !isBoardLine(saved.question)) return null;
    const board = boardFromLine(saved.question);
    const mode = ['question', 'play', 'pencil'].includes(saved.mode) ? saved.mode : 'play';
    return { board, position: positionFrom(board, saved.own, saved.marks), mode };
  } catch (e) {
    return null;
  }
}

// ---- Keyboard and pointer ----------------------------------------------------

function moveSelection(dr, dc) {
  const side = sideOf(state.board.box);
  const r = Math.floor(state.selected / side);
  const c = state.selected % side;
  const nr = Math.max(0, Math.min(side - 1, r + dr));
  const nc = Math.max(0, Math.min(side - 1, c + dc));
  state.selected = nr * side + nc;
  render();
}

// The number of a key with Shift held: from the key's place on the keyboard,
// as Shift turns the digits into signs.
function shiftedValue(event, side) {
  const m = /^(?:Digit|Numpad)([0-9])$|^Key([A-Z])$/.exec(event.code || '');
  if (!m) return keyValue(event.key, side);
  return keyValue(m[1] || m[2].toLowerCase(), side);
}

function onGridKey(event) {
  if (event.altKey) return;
  if (event.ctrlKey || event.metaKey) {
    const key = event.key.toLowerCase();
    if (key === 'z' && !event.shiftKey) changePosition(undo);
    else if (key === 'y' || (key === 'z' && event.shiftKey)) changePosition(redo);
    else return;
    event.preventDefault();
    return;
  }
  const moves = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
  const key = event.key;
  const side = sideOf(state.board.box);
  const value = event.shiftKey ? shiftedValue(event, side) : keyValue(key, side);
  if (moves[key]) {
    moveSelection(...moves[key]);
  } else if (key === 'Backspace' || key === 'Delete' || key === ' ' || key === '.' || key === '0') {
    enter(0, false);
  } else if (key === 'PageDown') {
    showStep(state.k + 1);
  } else if (key === 'PageUp') {
    showStep(state.k - 1);
  } else if (value > 0) {
    enter(value, event.shiftKey);
  } else {
    return;
  }
  event.preventDefault();
}

function pickCell(i) {
  state.selected = i;
  $('grid').focus();
  render();
}

// ---- Drawing -------------------------------------------------------------------

let builtBox = 0;

function applyTexts() {
  const lang = state.lang;
  document.documentElement.lang = lang;
  document.title = say(lang, 'title');
  for (const el of document.querySelectorAll('[data-t]')) el.textContent = say(lang, el.dataset.t);
  for (const el of document.querySelectorAll('[data-t-label]')) el.setAttribute('aria-label', say(lang, el.dataset.tLabel));
  const help = $('help');
  help.replaceChildren(...TEXTS[lang].help.map((line) => {
    const li = document.createElement('li');
    li.textContent = line;
    return li;
  }));
}

function redundantCells(side) {
  const cells = new Set();
  if (state.showRedundant && state.redundancy && Array.isArray(state.redundancy.redundancy)) {
    for (const chain of state.redundancy.redundancy) {
      for (const [r, c] of chain) cells.add((r - 1) * side + (c - 1));
    }
  }
  return cells;
}

// What the board shows: the person's position (givens, own numbers, pencil
// marks, clashes, Check's marks, the cells of a fault), or the board of the
// solve's step in view with the placed cell and its reason's unit.
function gridView() {
  const question = state.board;
  const side = sideOf(question.box);
  const record = state.view === 'steps' ? state.record : null;
  const lang = state.lang;
  const view = {
    board: question,
    kinds: question.values.map((v) => (v ? 'given' : '')),
    current: -1,
    unit: new Set(),
    redundant: redundantCells(side),
    differ: new Set(),
    conflicts: new Set(),
    wrong: new Set(),
    fault: state.fault ? state.fault.cells : new Set(),
    marks: null,
    selected: state.selected,
    candidates: false,
  };
  const placedAt = new Map();
  if (record) {
    view.candidates = state.showCandidates;
    const steps = record.steps;
    const board = boardAtStep(question, steps, state.k);
    view.board = board;
    for (let s = 0; s < state.k; s++) {
      const i = (steps[s][0] - 1) * side + (steps[s][1] - 1);
      view.kinds[i] = 'placed';
      placedAt.set(i, s + 1);
    }
    const walkAt = walkPosition();
    if (walkAt) {
      // A chain's board: the board before the trial step with what the
      // chain has placed and taken so far.
      const step = steps[state.k - 1];
      const before = boardAtStep(question, steps, state.k - 1);
      const shown = walkBoard(before, stepCandidates(step), walkAt);
      view.board = shown.board;
      for (const [r, c] of walkAt.placed) view.kinds[(r - 1) * side + (c - 1)] = 'placed';
      view.kinds[(step[0] - 1) * side + (step[1] - 1)] = 'placed';
      view.current = walkAt.cell ? (walkAt.cell[0] - 1) * side + (walkAt.cell[1] - 1) : -1;
      view.unit = walkAt.unit ? new Set(unitCells(before, walkAt.unit[0], walkAt.unit[1] - 1)) : new Set();
      view.proof = new Set(walkAt.proof.map(([r, c]) => (r - 1) * side + (c - 1)));
      view.stepCandidates = shown.candidates;
    } else if (state.k > 0) {
      const step = steps[state.k - 1];
      view.current = (step[0] - 1) * side + (step[1] - 1);
      view.unit = new Set(reasonCells(board, step));
      view.proof = proofCells(board, step);
      view.stepCandidates = stepCandidates(step);
    }
    const atEnd = state.k === steps.length;
    if (atEnd && record.result === 'vague' && isBoardLine(record.solution) && isBoardLine(record.alternative)) {
      const one = boardFromLine(record.solution).values;
      const other = boardFromLine(record.alternative).values;
      for (let i = 0; i < one.length; i++) {
        if (board.values[i] === 0 && one[i]) {
          board.values[i] = one[i];
          view.kinds[i] = 'answer';
        }
        if (one[i] !== other[i]) view.differ.add(i);
      }
    }
  } else {
    const values = shownValues(question, state.position);
    view.board = { box: question.box, values };
    for (let i = 0; i < values.length; i++) if (!question.values[i] && values[i]) view.kinds[i] = 'own';
    view.marks = state.position.marks;
    view.conflicts = conflictCells(question.box, values);
    if (state.check) view.wrong = state.check.wrong;
    const hinted = hintCells(view.board);
    if (hinted.wrong.size) view.wrong = new Set([...view.wrong, ...hinted.wrong]);
    view.unit = hinted.look;
    view.proof = hinted.proof;
    view.targets = hinted.target;
  }
  view.label = (i, v, kind) => {
    let text = say(lang, 'cellLabel', { r: Math.floor(i / side) + 1, c: (i % side) + 1, v: v ? shownChar(v) : say(lang, 'cellEmpty') });
    if (kind === 'given') text += ', ' + say(lang, 'given');
    if (kind === 'placed') text += ', ' + say(lang, 'placedAt', { k: placedAt.get(i) });
    return text;
  };
  return view;
}

function renderGrid() {
  const grid = $('grid');
  if (builtBox !== state.board.box) {
    buildGrid(grid, state.board.box, pickCell);
    buildPad(state.board.box);
    builtBox = state.board.box;
  }
  paintGrid(grid, gridView());
  grid.setAttribute('aria-activedescendant', 'cell-' + state.selected);
  grid.classList.toggle('with-marks', state.showCandidates);
  grid.dataset.view = state.record && state.view === 'steps' ? 'steps' : 'play';
  $('grid-size').value = String(state.board.box);
}

function buildPad(box) {
  const pad = $('pad');
  pad.replaceChildren();
  // The pad's buttons leave the focus on the board, so typing goes on there.
  const keepFocus = (event) => event.preventDefault();
  for (let v = 1; v <= sideOf(box); v++) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = shownChar(v);
    b.addEventListener('mousedown', keepFocus);
    b.addEventListener('click', () => enter(v, false));
    pad.appendChild(b);
  }
  const clear = document.createElement('button');
  clear.type = 'button';
  clear.className = 'pad-clear';
  clear.textContent = '⌫';
  clear.dataset.tLabel = 'padClear';
  clear.setAttribute('aria-label', say(state.lang, 'padClear'));
  clear.addEventListener('mousedown', keepFocus);
  clear.addEventListener('click', () => enter(0, false));
  pad.appendChild(clear);
}

// The position of the "what if" walk shown for the step in view, or null.
function walkPosition() {
  if (!state.record || state.view !== 'steps' || state.k === 0 || state.walk.k !== state.k) return null;
  const walk = chainWalk(state.record.steps[state.k - 1]);
  return state.walk.at >= 0 && state.walk.at < walk.length ? walk[state.walk.at] : null;
}

function moveWalk(by, length) {
  const at = state.walk.k === state.k ? state.walk.at : -1;
  state.walk = { k: state.k, at: Math.max(-1, Math.min(length - 1, at + by)) };
  render();
}

// A trial step's chains, link by link: the buttons, the position, and its
// line (Japanese from the Japanese record when it has the same walk).
function renderWalk(box, lang, step, ja) {
  const walk = chainWalk(step);
  if (walk.length === 0) return;
  const at = state.walk.k === state.k ? state.walk.at : -1;
  const part = document.createElement('div');
  part.className = 'what-if';
  const title = document.createElement('p');
  title.className = 'what-if-title';
  title.textContent = say(lang, 'whatIf', { r: step[0], c: step[1], n: step[9].length });
  const prev = document.createElement('button');
  prev.type = 'button';
  prev.id = 'walk-back';
  prev.textContent = say(lang, 'walkBack');
  prev.disabled = at < 0;
  prev.addEventListener('click', () => moveWalk(-1, walk.length));
  const next = document.createElement('button');
  next.type = 'button';
  next.id = 'walk-next';
  next.textContent = say(lang, 'walkNext');
  next.disabled = at >= walk.length - 1;
  next.addEventListener('click', () => moveWalk(1, walk.length));
  const count = document.createElement('output');
  count.id = 'walk-count';
  count.dataset.at = String(at + 1);
  count.dataset.n = String(walk.length);
  count.textContent = at < 0 ? say(lang, 'walkStart') : say(lang, 'walkOf', { k: at + 1, n: walk.length });
  const line = document.createElement('p');
  line.id = 'walk-text';
  line.className = 'walk-text';
  if (at >= 0) {
    const position = walk[at];
    const jaWalk = ja ? chainWalk(ja) : [];
    const own = jaWalk.length === walk.length ? jaWalk[at] : position;
    line.textContent = position.kind === 'assume'
      ? say(lang, 'walkIf', { r: position.assume[0], c: position.assume[1], v: shownChar(position.assume[2]) })
      : own.text;
    line.style.paddingLeft = (position.depth * 1.5) + 'em';
    line.dataset.depth = String(position.depth);
  }
  part.append(title, prev, ' ', count, ' ', next, line);
  box.append(part);
}

function renderSteps() {
  const lang = state.lang;
  const record = state.record;
  const box = $('step-text');
  const count = $('step-count');
  box.replaceChildren();
  if (!record) {
    count.textContent = '';
    count.dataset.k = '0';
    count.dataset.n = '0';
    return;
  }
  const steps = record.steps;
  const n = steps.length;
  count.textContent = say(lang, 'stepOf', { k: state.k, n });
  count.dataset.k = String(state.k);
  count.dataset.n = String(n);
  const p = document.createElement('p');
  if (n === 0) {
    p.textContent = say(lang, 'noSteps');
    box.appendChild(p);
    return;
  }
  if (state.k === 0) {
    p.textContent = say(lang, 'stepZero');
    box.appendChild(p);
    return;
  }
  const step = steps[state.k - 1];
  const ja = lang === 'ja' && state.jaRecord && state.jaRecord.steps && state.jaRecord.steps.length === n
    ? state.jaRecord.steps[state.k - 1] : null;
  const reason = String((ja || step)[5]);
  const colon = reason.indexOf(': ');
  const head = document.createElement('p');
  head.className = 'placement';
  const cell = document.createElement('strong');
  cell.textContent = say(lang, 'placement', { r: step[0], c: step[1], v: shownChar(step[2]) });
  const level = document.createElement('span');
  level.className = 'level';
  level.textContent = step[3];
  head.append(cell, ' ', level);
  const name = document.createElement('p');
  name.className = 'method';
  name.textContent = colon >= 0 ? reason.slice(0, colon) : reason;
  p.className = 'reason';
  p.textContent = colon >= 0 ? reason.slice(colon + 2) : '';
  box.append(head, name, p);
  renderWalk(box, lang, step, ja);
}

function faultText(lang, fault) {
  const params = { ...fault.params };
  if (params.unit) params.where = say(lang, { row: 'unitRow', column: 'unitColumn', box: 'unitBox' }[params.unit], { n: params.n });
  return say(lang, fault.key, params);
}

function renderOutcome() {
  const lang = state.lang;
  const verdict = $('verdict');
  const outcome = state.outcome;
  let text = say(lang, 'noVerdict');
  if (outcome && outcome.key === 'fault' && state.fault) text = faultText(lang, state.fault);
  else if (outcome) text = say(lang, outcome.key, outcome.params);
  else if (state.busy && state.busy.key === 'solving') text = say(lang, 'solvingVerdict');
  verdict.textContent = text;
  verdict.dataset.result = state.record ? state.record.result : (outcome ? (outcome.key === 'fault' ? 'error' : outcome.key) : '');
  verdict.dataset.fault = state.fault ? state.fault.key : '';
  verdict.className = 'verdict ' + (state.record ? 'is-' + state.record.result : (state.fault ? 'is-error' : ''));

  const faultLine = $('fault-line');
  faultLine.hidden = !(state.fault && state.fault.line > 0);
  faultLine.replaceChildren();
  if (state.fault && state.fault.line > 0) {
    const where = document.createElement('span');
    where.textContent = say(lang, 'faultLine', { line: state.fault.line }) + ' ';
    const code = document.createElement('code');
    code.textContent = state.fault.lineText;
    faultLine.append(where, code);
    faultLine.dataset.line = String(state.fault.line);
  }

  const timing = $('timing');
  const t = state.timings;
  const parts = [];
  if (t.solve !== null) parts.push(say(lang, 'timingSolve', { ms: Math.round(t.solve) }));
  if (t.redundant !== null) parts.push(say(lang, 'timingRedundant', { ms: Math.round(t.redundant) }));
  if (t.check !== null) parts.push(say(lang, 'timingCheck', { ms: Math.round(t.check) }));
  if (t.hint !== null) parts.push(say(lang, 'timingHint', { ms: Math.round(t.hint) }));
  timing.textContent = parts.length ? parts.join(' · ') + ' ' + say(lang, 'timingIn') : '';
  timing.dataset.ms = t.solve !== null ? String(t.solve) : '';
  timing.dataset.redundantMs = t.redundant !== null ? String(t.redundant) : '';

  const hintText = $('hint-text');
  const words = hintWords(lang);
  hintText.hidden = words.length === 0;
  hintText.replaceChildren(...words.map((w) => {
    const p = document.createElement('p');
    p.textContent = w;
    return p;
  }));
  hintText.dataset.stage = state.hint && words.length ? String(state.hint.stage) : '';
  hintText.dataset.kind = state.hint && words.length ? state.hint.item.type : '';

  const checkText = $('check-text');
  checkText.hidden = !state.check;
  checkText.textContent = state.check ? say(lang, state.check.key, state.check.params) : '';
  checkText.dataset.result = state.check ? state.check.key : '';

  const note = $('redundant-text');
  const found = state.redundancy;
  note.hidden = !(state.showRedundant && state.record);
  if (state.record && state.showRedundant) {
    if (!found || state.record.result !== 'solved' || !Array.isArray(found.redundancy)) {
      note.textContent = found && found.result === 'timeout'
        ? say(lang, 'solvedCheckTimedOut', { level: found.level || '', message: found.message || '' })
        : say(lang, 'redundantUnchecked');
    } else if (found.redundancy.length === 0) {
      note.textContent = say(lang, 'redundantNone');
    } else {
      const cells = found.redundancy.map((chain) => chain.map(([r, c, v]) => `r${r}c${c} = ${shownChar(v)}`).join(' + '));
      note.textContent = say(lang, 'redundantSome', { n: cells.length, cells: cells.join(', ') });
    }
  }
}

function renderMade() {
  const lang = state.lang;
  const made = state.made;
  const text = $('made-text');
  const command = $('made-command');
  if (!made) {
    text.textContent = '';
    command.textContent = '';
    command.hidden = true;
  } else if (made.failed) {
    text.textContent = say(lang, 'makeFailed');
    command.textContent = '';
    command.hidden = true;
  } else {
    text.textContent = say(lang, 'made', made);
    command.textContent = made.command;
    command.hidden = false;
  }
  const slow = $('make-size').value === '5' && $('level').value !== '1';
  $('slow-make').hidden = !slow;
}

function renderPrintAndShare() {
  const lang = state.lang;
  $('print-text').textContent = state.printed ? say(lang, 'printReady', state.printed) : say(lang, 'printNote');
  const shared = state.shared;
  $('share-link').hidden = !shared;
  $('share-link').value = shared ? shared.link : '';
  $('share-text').textContent = shared
    ? say(lang, 'shareNote', { position: shared.withPosition ? say(lang, 'sharePosition') : '' })
      + (shared.copied ? ' ' + say(lang, 'shareCopied') : '')
    : '';
}

function renderBusy() {
  const lang = state.lang;
  const busy = $('busy');
  if (state.busy) {
    const s = Math.floor((performance.now() - state.busy.since) / 1000);
    busy.textContent = say(lang, state.busy.key, { s });
    busy.hidden = false;
  } else if (state.engine !== 'ready') {
    busy.textContent = state.engine === 'failed'
      ? say(lang, 'engineFailed', { message: state.engineError })
      : say(lang, 'loading');
    busy.hidden = false;
  } else {
    busy.textContent = '';
    busy.hidden = true;
  }
  document.body.classList.toggle('is-busy', !!state.busy);
}

function renderControls() {
  const busy = !!state.busy;
  const record = state.record;
  const n = record ? record.steps.length : 0;
  for (const id of ['solve', 'make', 'clear', 'check', 'hint', 'print', 'min-givens', 'extended']) $(id).disabled = busy;
  $('stop').disabled = !busy;
  $('first').disabled = !record || state.k === 0;
  $('back').disabled = !record || state.k === 0;
  $('step').disabled = !record || state.k >= n;
  $('last').disabled = !record || state.k >= n;
  $('candidates').setAttribute('aria-pressed', String(state.showCandidates));
  $('redundant').setAttribute('aria-pressed', String(state.showRedundant));
  $('redundant').disabled = !record || (busy && !state.redundancy);
  const playing = !(record && state.view === 'steps');
  $('my-board').setAttribute('aria-pressed', String(playing));
  $('my-board').disabled = !record;
  for (const b of document.querySelectorAll('#entry button')) b.setAttribute('aria-pressed', String(b.dataset.mode === state.mode));
  $('undo').disabled = state.position.undo.length === 0;
  $('redo').disabled = state.position.redo.length === 0;
  if (document.activeElement !== $('min-givens')) $('min-givens').value = String(state.least);
  const note = $('question-note');
  note.textContent = say(state.lang, state.textRead ? 'questionHint' : 'textNotRead');
  note.classList.toggle('warning', !state.textRead);
}

function render() {
  applyTexts();
  renderGrid();
  renderSteps();
  renderOutcome();
  renderMade();
  renderPrintAndShare();
  renderBusy();
  renderControls();
}

// ---- Start -----------------------------------------------------------------------

function savedLanguage() {
  try {
    const saved = localStorage.getItem(LANGUAGE_KEY);
    if (saved === 'en' || saved === 'ja') return saved;
  } catch (e) { /* private mode */ }
  return browserLanguage(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language]);
}

// A question and position from a link, or else the one kept from the last
// visit.
function restore() {
  const linked = fromLink(location.hash);
  const found = linked ? { ...linked, mode: 'play' } : savedPosition();
  if (!found) return;
  setQuestion(found.board, true);
  state.position = found.position;
  state.mode = found.mode;
  if (linked) history.replaceState(null, '', location.href.replace(/#.*$/, ''));
  savePosition();
}

function start() {
  state.lang = savedLanguage();
  $('language').addEventListener('click', () => setLanguage(state.lang === 'ja' ? 'en' : 'ja'));
  $('grid').addEventListener('keydown', onGridKey);
  $('question').addEventListener('input', () => {
    const parsed = parseQuestion($('question').value);
    if (parsed) {
      if (oneLine(parsed) !== oneLine(state.board)) {
        setQuestion(parsed, false);
        if (parsed.values.some((v) => v) && state.mode === 'question') state.mode = 'play';
        savePosition();
      }
      state.made = null;
      state.textRead = true;
    } else {
      state.textRead = $('question').value.trim() === '';
    }
    render();
  });
  $('clear').addEventListener('click', () => {
    setQuestion(emptyBoard(parseInt($('grid-size').value, 10)), false);
    $('question').value = '';
    state.mode = 'question';
    state.made = null;
    savePosition();
    render();
  });
  // A question file read into the text box (the board shows its first
  // question; Print takes all of them).
  $('open-file').addEventListener('change', async () => {
    const file = $('open-file').files[0];
    if (!file) return;
    $('question').value = await file.text();
    $('open-file').value = '';
    $('question').dispatchEvent(new Event('input'));
  });
  $('grid-size').addEventListener('change', () => {
    const box = parseInt($('grid-size').value, 10);
    if (box !== state.board.box) {
      setQuestion(emptyBoard(box), false);
      $('question').value = '';
      state.mode = 'question';
      state.made = null;
      savePosition();
      render();
    }
  });
  $('extended').addEventListener('change', () => {
    state.extended = $('extended').checked;
    render();
  });
  $('min-givens').addEventListener('change', () => {
    const n = parseInt($('min-givens').value, 10);
    state.least = Number.isInteger(n) && n >= 1 && n <= 625 ? n : DEFAULT_LEAST;
    render();
  });
  for (const b of document.querySelectorAll('#entry button')) b.addEventListener('click', () => setMode(b.dataset.mode));
  $('undo').addEventListener('click', () => changePosition(undo));
  $('redo').addEventListener('click', () => changePosition(redo));
  $('fill-marks').addEventListener('click', () => changePosition((p) => fillCandidates(state.board, p)));
  $('clear-marks').addEventListener('click', () => changePosition(clearMarks));
  $('check').addEventListener('click', check);
  $('hint').addEventListener('click', hint);
  $('my-board').addEventListener('click', () => { state.view = state.view === 'steps' ? 'play' : 'steps'; render(); });
  $('solve').addEventListener('click', solve);
  $('stop').addEventListener('click', stop);
  $('make').addEventListener('click', make);
  $('make-size').addEventListener('change', render);
  $('level').addEventListener('change', render);
  $('first').addEventListener('click', () => showStep(0));
  $('back').addEventListener('click', () => showStep(state.k - 1));
  $('step').addEventListener('click', () => showStep(state.k + 1));
  $('last').addEventListener('click', () => showStep(Infinity));
  $('candidates').addEventListener('click', () => { state.showCandidates = !state.showCandidates; state.view = 'steps'; render(); });
  $('redundant').addEventListener('click', toggleRedundant);
  $('print').addEventListener('click', print);
  $('share').addEventListener('click', shareLink);
  for (const n of PER_SHEET) $('print-per-sheet').add(new Option(String(n), String(n), n === 4, n === 4));
  window.addEventListener('hashchange', () => { restore(); render(); });
  setInterval(() => { if (state.busy) renderBusy(); }, 250);
  restore();
  startWorker();
  render();
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(() => { /* no offline copy: the page works online */ });
  }
}

start();
