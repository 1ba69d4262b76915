#!/usr/bin/env node
// The WebAssembly vok as a command line under node, for checking it against
// the native build: node vok-node.js [vok arguments]. The files that the
// arguments name are copied to the same paths of the instance's file system,
// standard input is read whole first, the locale variables are passed on;
// output, messages and exit status are the program's.
'use strict';
const fs = require('fs');
const path = require('path');
const createVok = require('./vok.js');
const { runVok } = require('./runner.js');

(async () => {
  const args = process.argv.slice(2);
  const files = {};
  for (const a of args) {
    try {
      if (fs.statSync(a).isFile()) files[path.resolve(a)] = fs.readFileSync(a);
    } catch (e) { /* not a file: an option */ }
  }
  const env = {};
  for (const name of ['LANG', 'LC_ALL', 'LC_MESSAGES', 'LC_CTYPE']) env[name] = process.env[name];
  const stdin = args.includes('-') ? fs.readFileSync(0) : new Uint8Array(0);
  const wasm = await WebAssembly.compile(fs.readFileSync(path.join(__dirname, 'vok.wasm')));
  const run = await runVok(createVok, wasm, { args, files, cwd: process.cwd(), env, stdin });
  fs.writeSync(1, run.stdout);
  fs.writeSync(2, run.stderr);
  process.exitCode = run.status;
})();
