// The page: a question typed, pasted, edited on the board or made by the
// generator; solved by vok in a Web Worker (worker.js); its steps walked
// one at a time with their reasons. Everything shown is drawn by render()
// from the one state object below.
import { say, browserLanguage, TEXTS } from './texts.js';
import {
  sideOf, emptyBoard, shownChar, keyValue, oneLine, parseQuestion, boardFromLine,
  reasonCells, boardAtStep, buildGrid, paintGrid,
} from './grid.js';

const SOLVE_ARGS = ['/q.txt', '/Oj', '/P', '/R', '/T30'];
const LANGUAGE_KEY = 'vok.lang';

const state = {
  lang: 'en',
  board: emptyBoard(3),   // the question: its givens
  selected: 0,
  textRead: true,          // the text box reads as the question on the board
  solvedText: null,        // the text of the last solve, for its Japanese run
  record: null,            // the /Oj record of the last solve (English)
  jaRecord: null,          // the same solve's record with Japanese reasons
  k: 0,                    // the step shown: the board after k placements
  showCandidates: false,
  showRedundant: false,
  outcome: null,           // {key, params} of the verdict line
  timingMs: null,
  made: null,              // {level, givens, seed, command} of the made question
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

// The first JSON record of a run's output, or null.
function firstRecord(run) {
  const line = run.stdout.split('\n').find((l) => l.startsWith('{'));
  if (!line) return null;
  try { return JSON.parse(line); } catch (e) { return null; }
}

function firstLine(text) {
  return (text || '').split('\n').map((l) => l.trim()).find((l) => l !== '') || '';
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
  const level = record.level || '';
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

function solve() {
  const text = $('question').value.trim() !== '' ? $('question').value : oneLine(state.board);
  return withBusy('solving', async () => {
    state.record = null;
    state.jaRecord = null;
    state.outcome = null;
    state.timingMs = null;
    const run = await runEngine([...SOLVE_ARGS, '/N9'], text);
    state.timingMs = run.ms;
    const record = firstRecord(run);
    if (!record) {
      state.outcome = { key: 'noRecord', params: { status: run.status, message: firstLine(run.stderr) || firstLine(run.stdout) } };
      return;
    }
    if (isBoardLine(record.question)) state.board = boardFromLine(record.question);
    record.steps = record.steps || [];
    state.record = record;
    state.solvedText = text;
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
  const run = await runEngine([...SOLVE_ARGS, '/Y9'], state.solvedText);
  const jaRecord = firstRecord(run);
  if (state.record === record && jaRecord) {
    state.jaRecord = jaRecord;
    state.outcome = outcomeOf(record, jaRecord);
  }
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

// A new question on the board: the solve shown so far is dropped.
function setQuestion(board, writeText) {
  if (board.box !== state.board.box) state.selected = 0;
  state.board = board;
  state.record = null;
  state.jaRecord = null;
  state.solvedText = null;
  state.outcome = null;
  state.timingMs = null;
  state.k = 0;
  state.textRead = true;
  if (writeText) $('question').value = oneLine(board);
}

function setCell(value) {
  if (state.busy) return;
  const values = state.board.values.slice();
  values[state.selected] = value;
  setQuestion({ box: state.board.box, values }, true);
  state.made = null;
  render();
}

function showStep(k) {
  if (!state.record) return;
  state.k = Math.max(0, Math.min(state.record.steps.length, k));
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

function onGridKey(event) {
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  const moves = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
  const key = event.key;
  if (moves[key]) {
    moveSelection(...moves[key]);
  } else if (key === 'Backspace' || key === 'Delete' || key === ' ' || key === '.' || key === '0') {
    setCell(0);
  } else if (key === 'PageDown') {
    showStep(state.k + 1);
  } else if (key === 'PageUp') {
    showStep(state.k - 1);
  } else if (keyValue(key, sideOf(state.board.box)) > 0) {
    setCell(keyValue(key, sideOf(state.board.box)));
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

// What the board shows: the question while editing, else the board of the
// step in view with the placed cell and its reason's unit.
function gridView() {
  const question = state.board;
  const record = state.record;
  const lang = state.lang;
  const view = {
    board: question,
    kinds: question.values.map((v) => (v ? 'given' : '')),
    current: -1,
    unit: new Set(),
    redundant: new Set(),
    differ: new Set(),
    selected: state.selected,
    candidates: state.showCandidates,
  };
  const placedAt = new Map();
  if (record) {
    const steps = record.steps;
    const board = boardAtStep(question, steps, state.k);
    view.board = board;
    for (let s = 0; s < state.k; s++) {
      const i = (steps[s][0] - 1) * sideOf(question.box) + (steps[s][1] - 1);
      view.kinds[i] = 'placed';
      placedAt.set(i, s + 1);
    }
    if (state.k > 0) {
      const step = steps[state.k - 1];
      view.current = (step[0] - 1) * sideOf(question.box) + (step[1] - 1);
      view.unit = new Set(reasonCells(board, step));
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
    if (state.showRedundant && Array.isArray(record.redundancy)) {
      for (const chain of record.redundancy) {
        for (const [r, c] of chain) view.redundant.add((r - 1) * sideOf(question.box) + (c - 1));
      }
    }
  }
  view.label = (i, v, kind) => {
    const side = sideOf(question.box);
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
    b.addEventListener('click', () => setCell(v));
    pad.appendChild(b);
  }
  const clear = document.createElement('button');
  clear.type = 'button';
  clear.className = 'pad-clear';
  clear.textContent = '⌫';
  clear.dataset.tLabel = 'padClear';
  clear.setAttribute('aria-label', say(state.lang, 'padClear'));
  clear.addEventListener('mousedown', keepFocus);
  clear.addEventListener('click', () => setCell(0));
  pad.appendChild(clear);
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
}

function renderOutcome() {
  const lang = state.lang;
  const verdict = $('verdict');
  const outcome = state.outcome;
  verdict.textContent = outcome ? say(lang, outcome.key, outcome.params) : say(lang, 'noVerdict');
  verdict.dataset.result = state.record ? state.record.result : (outcome ? outcome.key : '');
  verdict.className = 'verdict ' + (state.record ? 'is-' + state.record.result : '');
  const timing = $('timing');
  timing.textContent = state.timingMs !== null ? say(lang, 'timing', { ms: Math.round(state.timingMs) }) : '';
  timing.dataset.ms = state.timingMs !== null ? String(state.timingMs) : '';

  const note = $('redundant-text');
  const record = state.record;
  note.hidden = !(state.showRedundant && record);
  if (record && state.showRedundant) {
    if (!Array.isArray(record.redundancy) || record.result !== 'solved') {
      note.textContent = say(lang, 'redundantUnchecked');
    } else if (record.redundancy.length === 0) {
      note.textContent = say(lang, 'redundantNone');
    } else {
      const cells = record.redundancy.map((chain) => chain.map(([r, c, v]) => `r${r}c${c} = ${shownChar(v)}`).join(' + '));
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
  $('solve').disabled = busy;
  $('make').disabled = busy;
  $('clear').disabled = busy;
  $('stop').disabled = !busy;
  $('first').disabled = !record || state.k === 0;
  $('back').disabled = !record || state.k === 0;
  $('step').disabled = !record || state.k >= n;
  $('last').disabled = !record || state.k >= n;
  $('candidates').setAttribute('aria-pressed', String(state.showCandidates));
  $('redundant').setAttribute('aria-pressed', String(state.showRedundant));
  $('redundant').disabled = !record;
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

function start() {
  state.lang = savedLanguage();
  $('language').addEventListener('click', () => setLanguage(state.lang === 'ja' ? 'en' : 'ja'));
  $('grid').addEventListener('keydown', onGridKey);
  $('question').addEventListener('input', () => {
    const parsed = parseQuestion($('question').value);
    if (parsed) {
      setQuestion(parsed, false);
      state.made = null;
    } else {
      state.textRead = $('question').value.trim() === '';
    }
    render();
  });
  $('clear').addEventListener('click', () => {
    setQuestion(emptyBoard(parseInt($('grid-size').value, 10)), false);
    $('question').value = '';
    state.made = null;
    render();
  });
  $('grid-size').addEventListener('change', () => {
    const box = parseInt($('grid-size').value, 10);
    if (box !== state.board.box) {
      setQuestion(emptyBoard(box), false);
      $('question').value = '';
      state.made = null;
      render();
    }
  });
  $('solve').addEventListener('click', solve);
  $('stop').addEventListener('click', stop);
  $('make').addEventListener('click', make);
  $('make-size').addEventListener('change', render);
  $('level').addEventListener('change', render);
  $('first').addEventListener('click', () => showStep(0));
  $('back').addEventListener('click', () => showStep(state.k - 1));
  $('step').addEventListener('click', () => showStep(state.k + 1));
  $('last').addEventListener('click', () => showStep(Infinity));
  $('candidates').addEventListener('click', () => { state.showCandidates = !state.showCandidates; render(); });
  $('redundant').addEventListener('click', () => { state.showRedundant = !state.showRedundant; render(); });
  setInterval(() => { if (state.busy) renderBusy(); }, 250);
  startWorker();
  render();
}

start();
