// Copies the parts of the bundled Noto Sans JP that the page can show into
// the built page and writes fonts.css for them:
//   node fonts.mjs FONT-PACKAGE OUT-DIR TEXT-FILE...
// FONT-PACKAGE is node_modules/@fontsource/noto-sans-jp; the TEXT-FILEs hold
// every text the page shows (its own words and the engine's Japanese
// messages and reasons). The package splits the font into subsets by
// character (each @font-face of its CSS with a unicode-range); only the
// subsets that hold a character of the texts are taken, in the weights 400
// and 700, woff2 only. Without the package an empty fonts.css is written
// and the page uses the system's fonts.
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [packageDir, outDir, ...textFiles] = process.argv.slice(2);
const WEIGHTS = ['400', '700'];

mkdirSync(outDir, { recursive: true });
if (!packageDir || !existsSync(join(packageDir, '400.css'))) {
  writeFileSync(join(outDir, 'fonts.css'), '/* The web font was not installed (npm ci in web/): system fonts. */\n');
  console.log(`fonts.mjs: no font package at ${packageDir}; the page uses the system's fonts`);
  process.exit(0);
}

const used = new Set();
for (const file of textFiles) for (const ch of readFileSync(file, 'utf8')) used.add(ch.codePointAt(0));
// Digits, letters and the signs of the board and of every English text.
for (let c = 0x20; c < 0x7f; c++) used.add(c);

function inRange(range) {
  return range.split(',').some((part) => {
    const [from, to] = part.trim().replace(/^U\+/i, '').split('-').map((h) => parseInt(h, 16));
    for (const c of used) if (c >= from && c <= (to === undefined ? from : to)) return true;
    return false;
  });
}

const faces = [];
const files = [];
for (const weight of WEIGHTS) {
  const css = readFileSync(join(packageDir, `${weight}.css`), 'utf8');
  for (const block of css.match(/@font-face\s*{[^}]*}/g) || []) {
    const range = /unicode-range:\s*([^;]+);/.exec(block);
    const woff2 = /url\(\.\/files\/([^)]+\.woff2)\)/.exec(block);
    if (!range || !woff2 || !inRange(range[1])) continue;
    files.push(woff2[1]);
    faces.push(`@font-face {
  font-family: 'Noto Sans JP';
  font-style: normal;
  font-display: swap;
  font-weight: ${weight};
  src: url(fonts/${woff2[1]}) format('woff2');
  unicode-range: ${range[1].trim()};
}`);
  }
}
mkdirSync(join(outDir, 'fonts'), { recursive: true });
for (const f of files) copyFileSync(join(packageDir, 'files', f), join(outDir, 'fonts', f));
copyFileSync(join(packageDir, 'LICENSE'), join(outDir, 'fonts', 'LICENSE'));
writeFileSync(join(outDir, 'fonts.css'),
  `/* Noto Sans JP (SIL Open Font License, fonts/LICENSE): the ${files.length / WEIGHTS.length} of its subsets that the page's texts use. */\n`
  + faces.join('\n') + '\n');
console.log(`fonts.mjs: ${files.length} font files for ${used.size} characters`);
