// The engine's thread: the page posts {id, args, input} and gets back
// {id, status, stdout, stderr, ms} (output as text, UTF-8), one run at a
// time; or {id, hint: {question, position, box, japanese}} (values as
// arrays) and gets back {id, hint: the engine's JSON text, ms}. A run that
// must stop is stopped by ending this worker.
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

// Hint calls the engine as a library: one instance, kept between hints.
let hinter = null;

function hintEngine() {
  if (!hinter) {
    hinter = engine().then((wasm) => createVok({
      noInitialRun: true,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance));
        return {};
      },
      print: () => {},
      printErr: () => {},
    }));
  }
  return hinter;
}

async function hint(id, request, start) {
  try {
    const vok = await hintEngine();
    const json = vok.ccall('vokHintJson', 'string', ['array', 'array', 'number', 'number'],
      [Uint8Array.from(request.question), Uint8Array.from(request.position), request.box, request.japanese ? 1 : 0]);
    self.postMessage({ id, hint: json, ms: performance.now() - start });
  } catch (e) {
    // An instance that failed is not used again.
    hinter = null;
    self.postMessage({ id, error: String(e && e.message ? e.message : e), ms: performance.now() - start });
  }
}

self.onmessage = async (event) => {
  const { id, args, input } = event.data;
  const start = performance.now();
  if (event.data.hint) {
    await hint(id, event.data.hint, start);
    return;
  }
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

// Compile while the page is read, and make the instance for Hint ready.
engine().then(() => {
  self.postMessage({ ready: true });
  hintEngine().catch(() => { hinter = null; });
}, (e) => self.postMessage({ ready: false, error: String(e) }));
