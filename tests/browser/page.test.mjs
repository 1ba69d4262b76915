// The page in a real browser: node tests/browser/page.test.mjs WEB VOK [CORPUS]
//   WEB    the built page (build-wasm/web)
//   VOK    the native vok, whose records the page's results are checked against
//   CORPUS the question collections (default: ../shared/corpus beside the
//          repository)
// Serves WEB on 127.0.0.1, drives the system Chromium headless through
// playwright-core (no browser is downloaded), and checks solving, stepping,
// verdicts, making a question, the language switch and stopping, playing by
// hand and with Hint alone. Writes a
// screenshot of a stepped board beside WEB (page-step.png) and prints the
// time of a 25 x 25 solve in the page against the native one (printed, not
// checked). Exit 0: passed; 1: a check failed; 77: skipped (no Chromium, no
// node_modules, no built page or no corpus).
import { createServer } from 'node:http';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const repository = resolve(here, '..', '..');
const CHROMIUM = process.env.VOK_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const SOLVE_ARGS = ['/Oj', '/P', '/R', '/T30'];

function skip(why) {
  console.log(`SKIP: ${why}`);
  process.exit(77);
}

const [webArg, vokArg, corpusArg] = process.argv.slice(2);
if (!webArg || !vokArg) {
  console.log('usage: node page.test.mjs BUILD-WASM/web NATIVE-VOK [CORPUS]');
  process.exit(1);
}
const web = resolve(webArg);
const vok = resolve(vokArg);
const corpus = resolve(corpusArg || join(repository, '..', 'shared', 'corpus'));
if (!existsSync(CHROMIUM)) skip(`no Chromium at ${CHROMIUM}`);
if (!existsSync(join(web, 'index.html')) || !existsSync(join(web, 'vok.wasm'))) skip(`no built page in ${web}`);
if (!existsSync(join(corpus, 'forum_hardest_1106.txt')) || !existsSync(join(corpus, 'generated_25x25.txt'))) skip(`no corpus in ${corpus}`);
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch (e) {
  skip('playwright-core is not installed (cd tests/browser && npm ci)');
}
if (!existsSync(vok)) {
  console.log(`FAIL: no native vok at ${vok}`);
  process.exit(1);
}

// ---- Helpers -------------------------------------------------------------------

const failures = [];
function check(ok, what, detail) {
  if (ok) {
    console.log(`ok   ${what}`);
  } else {
    console.log(`FAIL ${what}${detail === undefined ? '' : ': ' + detail}`);
    failures.push(what);
  }
  return ok;
}

const scratch = mkdtempSync(join(tmpdir(), 'vok-page-'));

// The native vok's first record for a question text (or arguments alone).
function nativeRecord(text, args) {
  const file = join(scratch, 'native.txt');
  const argv = text === null ? args : [file, ...args];
  if (text !== null) writeFileSync(file, text);
  const start = process.hrtime.bigint();
  const run = spawnSync(vok, argv, { encoding: 'utf8', maxBuffer: 64 << 20 });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  const line = (run.stdout || '').split('\n').find((l) => l.startsWith('{'));
  return { record: line ? JSON.parse(line) : null, status: run.status, ms };
}

function valuesOf(line) {
  const digits = '123456789abcdefghijklmnop';
  return Array.from(line, (ch) => digits.indexOf(ch.toLowerCase()) + 1);
}

// The first question of a collection: its first line when that is a
// one-line question, else its rows up to the next comment after them.
function firstQuestion(path) {
  const lines = readFileSync(path, 'utf8').split('\n');
  const start = lines.findIndex((l) => l.trim() !== '' && !l.trim().startsWith('#'));
  const first = lines[start].trim().split(/\s+/);
  if ([81, 256, 625].includes(first[0].length)) return first[0] + '\n';
  const side = first.length;
  const rows = [];
  for (let i = start; rows.length < side; i++) {
    if (lines[i].trim() !== '' && !lines[i].trim().startsWith('#')) rows.push(lines[i]);
  }
  return rows.join('\n') + '\n';
}

// ---- The static server and the browser -----------------------------------------

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png', '.json': 'application/json',
};

const server = createServer((request, response) => {
  const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  const file = resolve(web, '.' + (path.endsWith('/') ? path + 'index.html' : path));
  if (!(file === web || file.startsWith(web + sep)) || !existsSync(file) || !statSync(file).isFile()) {
    response.writeHead(404);
    response.end('not found');
    return;
  }
  response.writeHead(200, { 'content-type': TYPES[extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' });
  response.end(readFileSync(file));
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const url = `http://127.0.0.1:${server.address().port}/`;

const profile = mkdtempSync(join(tmpdir(), 'vok-chromium-'));
const browserProcess = spawn(CHROMIUM, [...CHROMIUM_FLAGS, `--user-data-dir=${profile}`, '--remote-debugging-port=0', 'about:blank'],
  { stdio: ['ignore', 'ignore', 'pipe'] });
const endpoint = await new Promise((ok, fail) => {
  let text = '';
  const timer = setTimeout(() => fail(new Error('Chromium did not start: ' + text.slice(-500))), 30000);
  browserProcess.stderr.on('data', (chunk) => {
    text += chunk;
    const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
    if (m) { clearTimeout(timer); ok(m[1]); }
  });
  browserProcess.on('exit', (code) => { clearTimeout(timer); fail(new Error(`Chromium ended (${code}): ${text.slice(-500)}`)); });
});
const browser = await chromium.connectOverCDP(endpoint);

async function finish(code) {
  try { await browser.close(); } catch (e) { /* already gone */ }
  // Chromium writes to its profile until it has ended: wait for that (at
  // most 10 s) before the profile is removed.
  if (browserProcess.exitCode === null && browserProcess.signalCode === null) {
    const ended = new Promise((ok) => browserProcess.once('exit', ok));
    browserProcess.kill();
    await Promise.race([ended, new Promise((ok) => setTimeout(ok, 10000))]);
  }
  server.close();
  try {
    rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  } catch (e) {
    console.log(`note: the profile ${profile} was left: ${e.message}`);
  }
  rmSync(scratch, { recursive: true, force: true });
  process.exit(code);
}

// ---- The page's state, read from its elements ------------------------------------

async function openPage(locale) {
  const context = await browser.newContext({ locale, viewport: { width: 1200, height: 820 } });
  const page = await context.newPage();
  page.on('pageerror', (e) => check(false, 'no script error in the page', e.message));
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('busy').hidden, null, { timeout: 60000 });
  return { context, page };
}

const idle = (page, timeout = 120000) =>
  page.waitForFunction(() => !document.body.classList.contains('is-busy'), null, { timeout });

async function gridValues(page) {
  return page.$$eval('#grid .cell', (cells) => cells.map((c) => Number(c.dataset.value)));
}

async function stepCount(page) {
  return page.$eval('#step-count', (o) => ({ k: Number(o.dataset.k), n: Number(o.dataset.n) }));
}

async function solveText(page, text) {
  await page.fill('#question', text);
  await page.click('#solve');
  await idle(page);
  return page.$eval('#verdict', (v) => ({ result: v.dataset.result, text: v.textContent }));
}

// The n-th question (from 1) of a collection of row-form questions of one
// size: item lines (n - 1) * side to n * side - 1.
function nthQuestion(path, n) {
  const rows = readFileSync(path, 'utf8').split('\n').filter((l) => l.trim() !== '' && !l.trim().startsWith('#'));
  const side = rows[0].trim().split(/\s+/).length;
  return rows.slice((n - 1) * side, n * side).join('\n') + '\n';
}

// The numbers that row, column and box leave open for cell i of a 9 x 9
// board (values row by row, 0 for empty), as a string of digits.
function allowedAt(values, i) {
  const r = Math.floor(i / 9);
  const c = i % 9;
  const seen = new Set();
  for (let k = 0; k < 9; k++) {
    seen.add(values[r * 9 + k]);
    seen.add(values[k * 9 + c]);
    seen.add(values[(Math.floor(r / 3) * 3 + Math.floor(k / 3)) * 9 + Math.floor(c / 3) * 3 + (k % 3)]);
  }
  return [1, 2, 3, 4, 5, 6, 7, 8, 9].filter((v) => !seen.has(v)).join('');
}

async function classed(page, name) {
  return page.$$eval(`#grid .cell.${name}`, (cells) => cells.map((c) => c.id).sort());
}

async function cellMarks(page) {
  return page.$$eval('#grid .cell', (cells) => cells.map((c) => c.dataset.marks));
}

async function typeAt(page, i, key) {
  await page.click(`#cell-${i}`);
  await page.keyboard.press(key);
}

// Play by hand on forum_hardest_1106 #1 (line: its one-line form, solution:
// its native answer): clashes while typing, pencil marks, undo and redo,
// Check, the position across a reload and in a link; then the errors, the
// least number of givens and the print layout.
async function playChecks(page, hardest, solution) {
  const line = hardest.trim();
  const values = valuesOf(line);
  const answer = valuesOf(solution);
  await page.fill('#question', hardest);
  await page.click('#entry [data-mode="play"]');

  // r1c1 = 8 clashes with the given 8 of r1c9 (column 1 and box 1 hold no 8).
  await typeAt(page, 0, '8');
  check(JSON.stringify(await classed(page, 'conflict')) === JSON.stringify(['cell-0', 'cell-8']),
    'a number typed twice in a row marks both cells at once', (await classed(page, 'conflict')).join(' '));
  check(JSON.stringify(await classed(page, 'own')) === JSON.stringify(['cell-0']) && (await gridValues(page))[0] === 8,
    'an own number is shown apart from the givens');
  await page.keyboard.press('Backspace');
  check((await classed(page, 'conflict')).length === 0 && (await gridValues(page))[0] === 0, 'Backspace takes the number out and the clash goes');

  // Pencil marks: Shift and a number switches one; Fill all candidates
  // writes what the units allow; a number entered leaves its peers' marks.
  await page.keyboard.press('Shift+5');
  check((await cellMarks(page))[0] === '5', 'Shift+5 puts a pencil mark 5', (await cellMarks(page))[0]);
  await page.keyboard.press('Shift+5');
  check((await cellMarks(page))[0] === '', 'Shift+5 again takes it off');
  await page.click('#fill-marks');
  const filled = await cellMarks(page);
  const expected = values.map((v, i) => (v ? '' : allowedAt(values, i)));
  check(JSON.stringify(filled) === JSON.stringify(expected), 'Fill all candidates writes what each row, column and box allow',
    filled.findIndex((m, i) => m !== expected[i]));
  await typeAt(page, 0, String(answer[0]));
  const afterEntry = await cellMarks(page);
  const peers = [1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 36, 45, 54, 63, 72, 10, 11, 19, 20];
  check(peers.every((j) => !afterEntry[j].includes(String(answer[0]))) && afterEntry[0] === '',
    'a number entered leaves the pencil marks of its row, column and box');
  await page.keyboard.press('Control+z');
  check((await gridValues(page))[0] === 0 && JSON.stringify(await cellMarks(page)) === JSON.stringify(filled), 'Ctrl+Z undoes the entry and its marks');
  await page.keyboard.press('Control+y');
  check((await gridValues(page))[0] === answer[0] && JSON.stringify(await cellMarks(page)) === JSON.stringify(afterEntry), 'Ctrl+Y redoes it');

  // Check: a planted wrong number (open in its units, but not the answer's).
  const second = values.findIndex((v, i) => i > 0 && v === 0);
  await typeAt(page, second, String(answer[second]));
  const played = values.slice();
  played[0] = answer[0];
  played[second] = answer[second];
  const third = played.findIndex((v, i) => v === 0 && allowedAt(played, i).replace(String(answer[i]), '') !== '');
  const wrongValue = Number(allowedAt(played, third).replace(String(answer[third]), '')[0]);
  await typeAt(page, third, String(wrongValue));
  check((await classed(page, 'conflict')).length === 0, 'the planted number clashes with nothing');
  await page.click('#check');
  await idle(page);
  check(JSON.stringify(await classed(page, 'wrong')) === JSON.stringify([`cell-${third}`]), 'Check marks the planted wrong number alone',
    (await classed(page, 'wrong')).join(' '));
  check(await page.textContent('#check-text') === '1 of your numbers do not agree with the answer (marked on the board).',
    'Check says how many numbers are wrong', await page.textContent('#check-text'));
  await shoot(page, 'page-check.png');
  await typeAt(page, third, 'Backspace');
  await page.click('#check');
  await idle(page);
  const left = values.filter((v) => v === 0).length - 2;
  check(await page.textContent('#check-text') === `No mistakes so far: your 2 numbers agree with the answer (${left} cells to go).`
    && (await classed(page, 'wrong')).length === 0, 'with the wrong number gone, no mistakes so far', await page.textContent('#check-text'));
  await shoot(page, 'page-play.png');

  // The position stays across a reload, and a link holds it.
  const before = { values: await gridValues(page), marks: await cellMarks(page) };
  await page.reload();
  await page.waitForFunction(() => document.getElementById('busy').hidden);
  const after = { values: await gridValues(page), marks: await cellMarks(page) };
  check(JSON.stringify(after) === JSON.stringify(before) && JSON.stringify(await classed(page, 'own')) === JSON.stringify([`cell-0`, `cell-${second}`].sort()),
    'the position is the same after a reload');
  await page.check('#share-position');
  await page.click('#share');
  const link = await page.inputValue('#share-link');
  check(link.includes('#q=' + line.replace(/\./g, '.')), 'the link holds the question', link);
  const other = await browser.newContext({ locale: 'en-US', viewport: { width: 1200, height: 820 } });
  const opened = await other.newPage();
  await opened.goto(link);
  await opened.waitForFunction(() => document.getElementById('busy').hidden, null, { timeout: 60000 });
  const reopened = { values: await gridValues(opened), marks: await cellMarks(opened) };
  check(JSON.stringify(reopened) === JSON.stringify(before) && JSON.stringify(await classed(opened, 'own')) === JSON.stringify([`cell-0`, `cell-${second}`].sort()),
    'a shared link opens the same question and position in another browser profile');
  await other.close();

  // Errors in the page's language with the cells or the line at fault.
  const ja = await openPage('ja-JP');
  const clash = '8' + line.slice(1) + '\n';
  const jaVerdict = await solveText(ja.page, clash);
  check(jaVerdict.text === 'ヒントの 8 が 1 行目に二つあります (r1c1 と r1c9)。同じ数字は各行・各列・各ブロックに一つだけです。',
    'the Japanese page names a clash in Japanese', jaVerdict.text);
  check(JSON.stringify(await classed(ja.page, 'fault')) === JSON.stringify(['cell-0', 'cell-8']), 'both cells of the clash are marked',
    (await classed(ja.page, 'fault')).join(' '));
  await ja.context.close();
  const rows = [];
  for (let r = 0; r < 9; r++) rows.push(line.slice(r * 9, r * 9 + 9).split('').join(' '));
  rows[2] = rows[2].slice(0, -2);
  await page.fill('#question', line);
  const short = await solveText(page, rows.join('\n') + '\n');
  check(short.text === 'Row 3 of the question (line 3) has 8 numbers, but its first row has 9: every row needs the same number.',
    'a short row is named with its line', short.text);
  check(await page.$eval('#fault-line', (p) => p.dataset.line + '|' + p.hidden) === '3|false'
    && (await gridValues(page)).every((v) => v === 0), 'the line is shown and the last board cleared');

  // 17 givens: refused at the default least number, solved with 17.
  const seventeen = firstQuestion(join(corpus, 'royle17_sample.txt'));
  const refused = await solveText(page, seventeen);
  check(refused.text === 'The question has 17 givens, but at least 18 are needed. Lower "Least givens" next to Solve to solve it anyway.',
    'a 17-clue question asks for a lower least number of givens', refused.text);
  await page.fill('#min-givens', '17');
  await page.dispatchEvent('#min-givens', 'change');
  const taken = await solveText(page, seventeen);
  check(taken.result === 'solved', 'with 17 least givens it is solved', taken.text);
  await page.fill('#min-givens', '18');
  await page.dispatchEvent('#min-givens', 'change');

  // Print: four questions of a file opened in the page on one A4 page, and
  // their answers on a second.
  const four = readFileSync(join(corpus, 'forum_hardest_1106.txt'), 'utf8').split('\n').slice(0, 4).join('\n') + '\n';
  writeFileSync(join(scratch, 'four.txt'), four);
  await page.setInputFiles('#open-file', join(scratch, 'four.txt'));
  await page.waitForFunction((text) => document.getElementById('question').value === text, four);
  check((await gridValues(page)).join('') === valuesOf(line).join(''), 'a file opened shows its first question on the board');
  await page.evaluate(() => { window.print = () => { document.body.dataset.printed = 'yes'; }; });
  for (const [what, pages] of [['questions', 1], ['answers', 2]]) {
    await page.selectOption('#print-what', what);
    await page.selectOption('#print-per-sheet', '4');
    await page.click('#print');
    await idle(page);
    await page.waitForFunction(() => document.body.dataset.printed === 'yes');
    await page.evaluate(() => { delete document.body.dataset.printed; });
    const grids = await page.$$eval('#print-sheets svg', (s) => s.length);
    const pdf = await page.pdf({ format: 'A4' });
    const pdfPages = (pdf.toString('latin1').match(/\/Type\s*\/Page(?![s\w])/g) || []).length;
    check(grids === 4 * pages && pdfPages === pages, `the print layout of four ${what} is ${pages} A4 page(s) of PDF`, `${grids} grids, ${pdfPages} pages`);
    if (what === 'questions') {
      writeFileSync(join(dirname(web), 'page-print.pdf'), pdf);
      await page.emulateMedia({ media: 'print' });
      await page.setViewportSize({ width: 794, height: 1123 });
      await shoot(page, 'page-print.png');
      await page.emulateMedia({ media: null });
      await page.setViewportSize({ width: 1200, height: 820 });
    }
  }
}

// Hint from where you are: forum_hardest_1106 #1 played to its end with
// Hint alone. The pencil marks are filled once; then each hint is pressed
// through its three stages (where to look, the method with its proof cells,
// the move) and applied as a person would: the number typed, or the pencil
// marks taken out. A planted wrong number is pointed out first. The time
// from the press to the first stage on screen is printed for 9 x 9 and for
// generated_25x25 #4.
async function hintChecks(hardest, solution) {
  const { context, page } = await openPage('en-US');
  const answer = valuesOf(solution);
  const values = valuesOf(hardest.trim());
  await page.fill('#question', hardest);
  await page.click('#entry [data-mode="play"]');
  const stageShown = (stage) => page.waitForFunction((s) => document.getElementById('hint-text').dataset.stage === s
    && !document.body.classList.contains('is-busy'), String(stage), { timeout: 30000 });
  // A press of Hint, timed in the page from the click to the frame that
  // shows the stage.
  const press = async (stage) => {
    const ms = await page.evaluate((s) => new Promise((ok, fail) => {
      const text = document.getElementById('hint-text');
      const start = performance.now();
      const shown = () => text.dataset.stage === s && !document.body.classList.contains('is-busy');
      const watch = new MutationObserver(() => {
        if (!shown()) return;
        watch.disconnect();
        clearTimeout(timer);
        requestAnimationFrame(() => ok(performance.now() - start));
      });
      const timer = setTimeout(() => { watch.disconnect(); fail(new Error('no hint stage ' + s)); }, 30000);
      watch.observe(document.body, { attributes: true, childList: true, subtree: true });
      document.getElementById('hint').click();
    }), String(stage));
    await stageShown(stage);
    return Math.round(ms);
  };
  const hintKind = () => page.$eval('#hint-text', (h) => h.dataset.kind);
  const hintLines = () => page.$$eval('#hint-text p', (ps) => ps.map((p) => p.textContent));

  // A wrong number first: an open cell given a number its units allow but
  // the answer does not have.
  const open = values.findIndex((v, i) => v === 0 && allowedAt(values, i).replace(String(answer[i]), '') !== '');
  const wrong = allowedAt(values, open).replace(String(answer[open]), '')[0];
  await typeAt(page, open, wrong);
  await press(1);
  const r0 = Math.floor(open / 9) + 1;
  const c0 = (open % 9) + 1;
  check(await hintKind() === 'wrong' && JSON.stringify(await classed(page, 'wrong')) === JSON.stringify([`cell-${open}`])
    && (await hintLines())[0] === `Your r${r0}c${c0} = ${wrong} does not agree with the answer: take it out first.`,
  'Hint points out a wrong own number first, with its cell marked', (await hintLines()).join(' | '));
  await typeAt(page, open, 'Backspace');

  await page.click('#fill-marks');
  const times = [];
  let placed = 0;
  let removals = 0;
  let shots = false;
  let stuck = '';
  for (let n = 0; n < 400 && !stuck; n++) {
    times.push(await press(1));
    const kind = await hintKind();
    if (kind === 'complete') break;
    if (kind !== 'step' && kind !== 'removal') {
      stuck = `hint ${n}: ${kind} ${(await hintLines()).join(' | ')}`;
      break;
    }
    const look = await classed(page, 'unit');
    if (!shots) await shoot(page, 'page-hint-1.png');
    await press(2);
    const proof = await classed(page, 'proof');
    if (!shots) await shoot(page, 'page-hint-2.png');
    await press(3);
    const targets = (await classed(page, 'target')).map((id) => Number(id.slice(5)));
    if (!shots) await shoot(page, 'page-hint-3.png');
    shots = true;
    const lines = await hintLines();
    if (n === 0) {
      check(look.length > 0 && proof.length > 0 && targets.length === 1 && lines.length === 3,
        'the first hint shows where to look, then the proof cells, then the move', `${look.length} ${proof.length} ${targets} ${lines.join(' | ')}`);
    }
    if (kind === 'step') {
      const m = /^r(\d+)c(\d+) = (\d)\./.exec(lines[2]);
      if (!m || targets.length !== 1 || (Number(m[1]) - 1) * 9 + Number(m[2]) - 1 !== targets[0]) {
        stuck = `hint ${n}: no move in "${lines[2]}"`;
        break;
      }
      await typeAt(page, targets[0], m[3]);
      placed++;
    } else {
      const items = [...lines[2].matchAll(/(\d) in r(\d)c(\d)/g)];
      if (items.length === 0) {
        stuck = `hint ${n}: no removal in "${lines[2]}"`;
        break;
      }
      for (const [, v, r, c] of items) await typeAt(page, (Number(r) - 1) * 9 + Number(c) - 1, `Shift+${v}`);
      removals++;
    }
  }
  check(stuck === '', 'every hint is a step or a removal until the end', stuck);
  const final = await gridValues(page);
  check(final.join('') === answer.join('') && await hintKind() === 'complete',
    `forum_hardest_1106 #1 is completed by Hint alone (${placed} numbers typed, ${removals} removals made)`, final.join(''));
  check((await classed(page, 'own')).length === values.filter((v) => v === 0).length, 'every number on the board is the person\'s own');
  const sorted = times.slice().sort((a, b) => a - b);
  console.log(`Hint on 9 x 9: ${times.length} presses, median ${sorted[Math.floor(sorted.length / 2)]} ms, slowest ${sorted[sorted.length - 1]} ms from the press to the hint on screen (goal 100 ms)`);

  // 25 x 25: the first hint of generated_25x25 #4 (Hard++).
  await page.fill('#question', nthQuestion(join(corpus, 'generated_25x25.txt'), 4));
  await page.click('#entry [data-mode="play"]');
  const bigMs = await press(1);
  check(await hintKind() === 'step', 'generated_25x25 #4 gets a hint', (await hintLines()).join(' | '));
  console.log(`Hint on 25 x 25 (generated_25x25 #4, Hard++): ${bigMs} ms from the press to the hint on screen (goal 500 ms)`);
  await context.close();
}

// A screenshot beside the built page.
async function shoot(page, name) {
  await page.evaluate(() => window.scrollTo(0, 0));
  const size = page.viewportSize();
  await page.screenshot({ path: join(dirname(web), name), fullPage: true, clip: { x: 0, y: 0, width: size.width, height: Math.max(size.height, 1000) } });
}

// Offline: after a first visit (the service worker has copied the page), the
// page reloads and solves with the network cut off, in the bundled font.
async function offlineChecks() {
  const { context, page } = await openPage('ja-JP');
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    for (let n = 0; n < 300; n++) {
      const cache = await caches.open('vok-page');
      if (await cache.match('vok.wasm') && await cache.match('fonts.css')) return;
      await new Promise((ok) => setTimeout(ok, 100));
    }
  });
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => document.getElementById('busy').hidden, null, { timeout: 60000 });
  check(await page.textContent('h1') === 'vok: ナンバープレース ソルバー', 'the page reloads offline');
  const fonts = await page.evaluate(async () => (await document.fonts.load('16px "Noto Sans JP"', '日本語 解く')).length);
  check(fonts > 0, 'the bundled Japanese font is there offline', fonts);
  const solved = await solveText(page, firstQuestion(join(corpus, 'forum_hardest_1106.txt')));
  check(solved.result === 'solved', 'and solves offline', solved.text);
  await context.close();
}

// ---- The checks ---------------------------------------------------------------------

try {
  const { page } = await openPage('en-US');
  check(await page.textContent('h1') === 'vok: Number Place solver', 'an English browser gets the English page');

  // The board's keyboard: arrows move, numbers and letters enter, Backspace clears.
  await page.click('#clear');
  await page.focus('#grid');
  for (const key of ['ArrowRight', '5', 'ArrowDown', 'ArrowDown', '9', 'ArrowLeft', 'a', '7', 'ArrowUp', '3', 'Backspace']) {
    await page.keyboard.press(key);
  }
  check(await page.inputValue('#question') === '.5' + '.'.repeat(16) + '79' + '.'.repeat(61),
    'arrows, digits and Backspace edit the board and its one-line text', await page.inputValue('#question'));
  await page.selectOption('#grid-size', '4');
  await page.focus('#grid');
  for (const key of ['g', 'ArrowRight', 'A', 'ArrowRight', 'h']) await page.keyboard.press(key);
  check(JSON.stringify((await gridValues(page)).slice(0, 3)) === '[16,10,0]' && (await gridValues(page)).length === 256,
    'a 16 x 16 board takes the letters a to g', JSON.stringify((await gridValues(page)).slice(0, 3)));

  // forum_hardest_1106's first question, solved and stepped to its end.
  const hardest = firstQuestion(join(corpus, 'forum_hardest_1106.txt'));
  const native = nativeRecord(hardest, [...SOLVE_ARGS, '/N9']).record;
  const nativeAnswer = nativeRecord(hardest, ['/Oj', '/N9']).record;
  await page.fill('#question', hardest);
  const givens = (await gridValues(page)).filter((v) => v > 0).length;
  check(givens === nativeAnswer.givens, 'the pasted question shows its givens on the board', `${givens} != ${nativeAnswer.givens}`);
  await page.click('#solve');
  await idle(page);
  const verdict = await page.$eval('#verdict', (v) => ({ result: v.dataset.result, text: v.textContent }));
  check(verdict.result === 'solved' && verdict.text === `Solved. Level: ${nativeAnswer.level}.`,
    'forum_hardest_1106 #1 is solved at the native level', JSON.stringify(verdict));
  let count = await stepCount(page);
  check(count.n === native.steps.length && count.n > 0, 'the page has the native run\'s steps', `${count.n} != ${native.steps.length}`);

  await page.click('#first');
  count = await stepCount(page);
  check(count.k === 0 && (await gridValues(page)).filter((v) => v > 0).length === givens, 'First shows the question');
  await page.click('#step');
  const first = native.steps[0];
  const side = 9;
  const current = await page.$$eval('#grid .cell.current', (cells) => cells.map((c) => [c.id, Number(c.dataset.value)]));
  check(JSON.stringify(current) === JSON.stringify([[`cell-${(first[0] - 1) * side + first[1] - 1}`, first[2]]]),
    'step 1 highlights its placed cell with its number', JSON.stringify(current));
  const unitCount = await page.$$eval('#grid .cell.unit', (cells) => cells.length);
  check(unitCount === 8, 'step 1 highlights the rest of the unit of its reason', `${unitCount} cells (${first[4]})`);
  const stepText = await page.textContent('#step-text');
  const sentence = first[5].slice(first[5].indexOf(': ') + 2);
  check(stepText.includes(sentence) && stepText.includes(`r${first[0]}c${first[1]} = ${first[2]}`),
    'step 1 shows its cell and reason beside the board', stepText);
  check(await page.textContent('#step-count') === `Step 1 of ${native.steps.length}`, '"Step 1 of n" is shown');

  // Candidates on the board of step 1, as the step saw them (before it):
  // at its start, the numbers the units of the question allow.
  await page.click('#candidates');
  const before = valuesOf(hardest.trim());
  const emptyCell = before.indexOf(0);
  const r = Math.floor(emptyCell / side);
  const c = emptyCell % side;
  const seen = new Set();
  for (let k = 0; k < side; k++) {
    seen.add(before[r * side + k]);
    seen.add(before[k * side + c]);
    seen.add(before[(Math.floor(r / 3) * 3 + Math.floor(k / 3)) * side + Math.floor(c / 3) * 3 + (k % 3)]);
  }
  const expectedMarks = [1, 2, 3, 4, 5, 6, 7, 8, 9].filter((v) => !seen.has(v)).join('');
  const marks = await page.$eval(`#cell-${emptyCell}`, (cell) => cell.textContent);
  check(marks === expectedMarks, 'Candidates shows what the row, column and box allow before step 1', `${marks} != ${expectedMarks}`);
  await page.click('#candidates');

  // A step after removals marks its proof: the pattern cells of the
  // removals before it and the placed cells that keep its number out.
  const proven = native.steps.findIndex((s) => Array.isArray(s[7]) && s[7].length > 0 && s[6] && s[6].cells.length > 0);
  check(proven >= 0, 'the native run has a step after removals, with proof cells');
  if (proven >= 0) {
    for (let k = 1; k <= proven; k++) await page.click('#step');
    const step = native.steps[proven];
    const want = new Set();
    for (const [pr, pc] of step[6].cells) want.add(`cell-${(pr - 1) * side + pc - 1}`);
    for (const removal of step[7]) for (const [pr, pc] of removal.cells) want.add(`cell-${(pr - 1) * side + pc - 1}`);
    const marked = await page.$$eval('#grid .cell.proof', (cells) => cells.map((cell) => cell.id));
    check(JSON.stringify([...marked].sort()) === JSON.stringify([...want].sort()),
      `step ${proven + 1} marks its proof cells`, `${marked} != ${[...want]}`);
    await page.click('#first');
    await page.click('#step');
  }

  // Through every step to the end.
  for (let k = 1; k < native.steps.length; k++) await page.click('#step');
  count = await stepCount(page);
  check(count.k === count.n && await page.isDisabled('#step'), 'Step walks to the last step and stops there');
  const finalGrid = await gridValues(page);
  check(finalGrid.join('') === valuesOf(nativeAnswer.solution).join(''),
    'the board after the last step is the native answer', finalGrid.join(''));

  // A stepped board for the build folder, and a look at it.
  await page.click('#first');
  for (let k = 0; k < 12; k++) await page.click('#step');
  await page.evaluate(() => window.scrollTo(0, 0));
  const shot = join(dirname(web), 'page-step.png');
  await page.screenshot({ path: shot });
  console.log(`screenshot: ${shot}`);

  // Redundant givens: the page marks what /R lists.
  const redundantText = readFileSync(join(here, 'redundant.txt'), 'utf8');
  const redundantNative = nativeRecord(redundantText, [...SOLVE_ARGS, '/N9']).record;
  await solveText(page, redundantText);
  await page.click('#redundant');
  await idle(page);
  const marked = await page.$$eval('#grid .cell.redundant', (cells) => cells.map((cell) => cell.id).sort());
  const listed = redundantNative.redundancy.flat().map(([row, col]) => `cell-${(row - 1) * 9 + col - 1}`).sort();
  check(listed.length > 0 && JSON.stringify(marked) === JSON.stringify(listed), 'Redundant marks the givens /R lists',
    `${marked} != ${listed}`);
  await page.click('#redundant');

  // A trial step's chains walked on the board ("what if"): the question of
  // tests/data/chain_case.txt, whose first step is a trial at r1c7 (2 or
  // 9). With 9 there, 9 goes to r6c8 (box 6: r1c7, r7c9 and r5c2 keep it
  // out of the box's other open cells), 3 to r5c8 (column 8), and 5 has no
  // place left in column 8.
  const chainCase = readFileSync(join(repository, 'tests', 'data', 'chain_case.txt'), 'utf8');
  await solveText(page, chainCase);
  await page.click('#first');
  await page.click('#step');
  const walkCount = async () => page.$eval('#walk-count', (o) => ({ at: Number(o.dataset.at), n: Number(o.dataset.n) }));
  const walkShown = async () => ({
    text: await page.textContent('#walk-text'),
    current: await page.$$eval('#grid .cell.current', (cells) => cells.map((c) => [c.id, Number(c.dataset.value)])),
    proof: await page.$$eval('#grid .cell.proof', (cells) => cells.map((c) => c.id).sort()),
    unit: await page.$$eval('#grid .cell.unit', (cells) => cells.length),
  });
  let walked = await walkCount();
  check(walked.at === 0 && walked.n === 4 && await page.isDisabled('#walk-back'),
    'a trial step offers its chain, 4 positions, before the first', JSON.stringify(walked));
  const expected = [
    { text: 'If r1c7 = 9:', current: [['cell-6', 9]], proof: [], unit: 0 },
    { text: 'r6c8 = 9 (Only place in the box: 9 can go nowhere else in box 6)', current: [['cell-52', 9]],
      proof: ['cell-37', 'cell-6', 'cell-62'], unit: 8 },
    { text: 'r5c8 = 3 (Only place in the column: 3 can go nowhere else in column 8)', current: [['cell-43', 3]],
      proof: ['cell-11', 'cell-60'], unit: 8 },
    { text: '5 has no place left in column 8, so r1c7 is not 9', current: [], proof: [], unit: 9 },
  ];
  for (const [k, want] of expected.entries()) {
    await page.click('#walk-next');
    const shown = await walkShown();
    check(JSON.stringify(shown) === JSON.stringify(want), `what if, position ${k + 1}: its line, cell, proof and unit`,
      JSON.stringify(shown));
  }
  check(await page.isDisabled('#walk-next'), 'the walk stops at the contradiction');
  const chainBoard = await gridValues(page);
  check(chainBoard[6] === 9 && chainBoard[52] === 9 && chainBoard[43] === 3, 'the chain\'s board holds what it placed');
  await shoot(page, 'page-what-if.png');
  await page.click('#walk-back');
  check((await walkCount()).at === 3, 'Previous link goes back one position');
  await page.click('#step');
  const afterStep = await walkCount();
  check(afterStep.at === 0, 'the next step starts its own walk from the beginning', JSON.stringify(afterStep));

  // The verdicts of a vague and a contradictory question.
  const vague = await solveText(page, readFileSync(join(here, 'vague.txt'), 'utf8'));
  check(vague.result === 'vague' && vague.text.startsWith('Vague:'), 'a question with two answers is vague', JSON.stringify(vague));
  const differ = await page.$$eval('#grid .cell.differ', (cells) => cells.map((cell) => cell.id).sort());
  check(JSON.stringify(differ) === JSON.stringify(['cell-9', 'cell-10', 'cell-45', 'cell-46'].sort()),
    'the cells where the two answers differ are outlined', differ.join(' '));
  const contradiction = await solveText(page, readFileSync(join(here, 'contradiction.txt'), 'utf8'));
  check(contradiction.result === 'contradiction' && contradiction.text.startsWith('Contradiction:'),
    'a question without an answer is a contradiction', JSON.stringify(contradiction));
  const error = await solveText(page, '1 2 3\n');
  check(error.result === 'error' && error.text === 'Line 1 has 3 items, but a question\'s rows have 9, 16 or 25 numbers each'
    + ' (or the whole question is one line of 81, 256 or 625 characters).',
  'a text that is no question says so in plain words', error.text);

  // The Extended techniques switch: the solve runs with /X, and the verdict
  // names the hardest technique after the level, as the native run does.
  const extendedNative = nativeRecord(hardest, [...SOLVE_ARGS, '/X', '/N9']).record;
  await page.check('#extended');
  const extended = await solveText(page, hardest);
  check(extendedNative.technique && extended.result === 'solved'
    && extended.text === `Solved. Level: ${extendedNative.level} (${extendedNative.technique}).`
    && (await stepCount(page)).n === extendedNative.steps.length,
  'Extended techniques solves with /X and names its hardest technique', `${extended.text} (${extendedNative.technique})`);
  await page.uncheck('#extended');
  const plain = await solveText(page, hardest);
  check(plain.text === `Solved. Level: ${nativeAnswer.level}.`, 'switched off, the solve is the ordinary one again', plain.text);

  // Make a 9 x 9 question, remake it natively from the seed shown, solve it.
  await page.selectOption('#make-size', '3');
  await page.selectOption('#level', '2');
  await page.click('#make');
  await idle(page);
  const command = await page.textContent('#made-command');
  const made = /^vok \/G1\/2\/3 \/S(\d+)$/.exec(command);
  if (check(made !== null, 'Make shows the command line that makes the question again', command)) {
    const line = (await page.inputValue('#question')).trim();
    const remade = nativeRecord(null, ['/G1/2/3', '/S' + made[1], '/Oj', '/N9']).record;
    check(remade && remade.question === line, 'the native /G1 with the seed shown makes the same question', line);
    const solved = await solveText(page, line);
    check(solved.result === 'solved' && solved.text === 'Solved. Level: Medium.', 'the made question solves at its level', solved.text);
    check(await page.isDisabled('#last'), 'a solve shows its last step');
    check((await gridValues(page)).join('') === valuesOf(remade.solution).join(''), 'the made question\'s last step is its answer');
  }

  // Japanese: the switch, the reasons of a /Y9 run, remembered on reload.
  await page.click('#language');
  await idle(page);
  check(await page.textContent('h1') === 'vok: ナンバープレース ソルバー', 'the language button switches to Japanese');
  check((await page.textContent('#verdict')) === '解けました。レベル: Medium', 'the verdict is Japanese', await page.textContent('#verdict'));
  await page.click('#first');
  await page.click('#step');
  const jaStep = await page.textContent('#step-text');
  check(/[ぁ-んァ-ン]/.test(jaStep) && !/only|nowhere|empty cell/.test(jaStep), 'the step\'s reason is Japanese', jaStep);
  await page.reload();
  await page.waitForFunction(() => document.getElementById('busy').hidden);
  check(await page.textContent('h1') === 'vok: ナンバープレース ソルバー', 'the language is remembered');
  await page.click('#language');
  check(await page.textContent('h1') === 'vok: Number Place solver', 'and switches back to English');
  const ja = await openPage('ja-JP');
  check(await ja.page.textContent('h1') === 'vok: ナンバープレース ソルバー', 'a Japanese browser gets the Japanese page');
  await ja.context.close();

  // Stop: a long make is ended, and the engine runs again afterwards.
  await page.selectOption('#make-size', '5');
  await page.selectOption('#level', '5');
  await page.click('#make');
  await page.waitForTimeout(1500);
  check(await page.evaluate(() => document.body.classList.contains('is-busy')), 'a 25 x 25 Hard++ make shows that it runs');
  await page.click('#stop');
  await idle(page, 5000);
  check(await page.isDisabled('#stop') && !(await page.isDisabled('#solve')), 'Stop ends the run');

  await playChecks(page, hardest, nativeAnswer.solution);
  await hintChecks(hardest, nativeAnswer.solution);

  // A 25 x 25 question: the page's time against the native one (printed only).
  const big = firstQuestion(join(corpus, 'generated_25x25.txt'));
  const bigNative = nativeRecord(big, ['/Oj', '/P', '/T30', '/N9']);
  const bigVerdict = await solveText(page, big);
  const pageMs = Number(await page.$eval('#timing', (t) => t.dataset.ms));
  check(bigVerdict.result === 'solved' && (await gridValues(page)).join(',') === valuesOf(bigNative.record.solution).join(','),
    'generated_25x25 #1 solves in the page to the native answer');
  console.log(`25 x 25 solve: page ${pageMs.toFixed(0)} ms, native ${bigNative.ms.toFixed(0)} ms, ratio ${(pageMs / bigNative.ms).toFixed(2)}`);

  // generated_25x25 #4 (Hard++): Solve from the click to the verdict on
  // screen (printed; the goal is 1 s), then Redundant givens on demand.
  const hardBig = nthQuestion(join(corpus, 'generated_25x25.txt'), 4);
  await page.fill('#question', hardBig);
  const clicked = Date.now();
  await page.click('#solve');
  await page.waitForFunction(() => document.getElementById('verdict').dataset.result === 'solved', null, { timeout: 60000 });
  const onScreenMs = Date.now() - clicked;
  await idle(page);
  check(await page.textContent('#verdict') === 'Solved. Level: Hard++.', 'generated_25x25 #4 solves at Hard++ in the page');
  console.log(`generated_25x25 #4 (Hard++) Solve in the page: ${onScreenMs} ms from the click to the verdict on screen (goal 1000 ms)`);
  check(!/Redundant/.test(await page.textContent('#timing')), 'Solve alone runs no redundancy check', await page.textContent('#timing'));

  await offlineChecks();
} catch (e) {
  check(false, 'the checks ran to their end', e.stack || e);
}

if (failures.length) {
  console.log(`${failures.length} check(s) failed: ${failures.join('; ')}`);
  await finish(1);
}
console.log('all checks passed');
await finish(0);
