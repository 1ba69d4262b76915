// The engine's thread: the page posts {id, args, input} and gets back
// {id, status, stdout, stderr, ms} (output as text, UTF-8), one run at a
// time. A run that must stop is stopped by ending this worker.
'use strict';
importScripts('vok.js', 'runner.js');

let compiled = null;

function engine() {
  if (!compiled) {
    compiled = fetch('vok.wasm').then((r) => {
      if (!r.ok) throw new Error('vok.wasm: ' + r.status);
      return r.arrayBuffer();
    }).then((bytes) => WebAssembly.compile(bytes));
  }
  return compiled;
}

self.onmessage = async (event) => {
  const { id, args, input } = event.data;
  const start = performance.now();
  try {
    // The language comes from /Y9 or /N9 alone; text is UTF-8.
    const run = await runVok(createVok, await engine(),
                             { args, files: { '/q.txt': input }, env: { LANG: 'C.UTF-8', LC_ALL: undefined } });
    const text = new TextDecoder('utf-8');
    self.postMessage({
      id,
      status: run.status,
      stdout: text.decode(run.stdout),
      stderr: text.decode(run.stderr),
      ms: performance.now() - start,
    });
  } catch (e) {
    self.postMessage({ id, error: String(e && e.message ? e.message : e), ms: performance.now() - start });
  }
};

// Compile while the page is read.
engine().then(() => self.postMessage({ ready: true }), (e) => self.postMessage({ ready: false, error: String(e) }));
