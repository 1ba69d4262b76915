// One run of the WebAssembly vok: a fresh instance of the compiled module,
// its files written to the instance's in-memory file system, main called
// with the arguments, standard output and standard error gathered as bytes.
// Used by the page's worker (importScripts) and by node (require).
'use strict';

// A growable byte buffer for one stream.
function byteSink() {
  let bytes = new Uint8Array(4096);
  let length = 0;
  return {
    put(b) {
      if (length === bytes.length) {
        const grown = new Uint8Array(bytes.length * 2);
        grown.set(bytes);
        bytes = grown;
      }
      bytes[length++] = b & 255;  // the device hands over signed bytes
    },
    take() { return bytes.slice(0, length); },
  };
}

// createVok: the factory of vok.js; wasm: a compiled WebAssembly.Module.
// run: {args, files: {path: text or bytes}, cwd, env: {name: value or
// undefined to remove}, stdin: bytes}. Resolves to {status, stdout, stderr}
// (Uint8Array each).
async function runVok(createVok, wasm, run) {
  const out = byteSink();
  const err = byteSink();
  const input = run.stdin || new Uint8Array(0);
  let read = 0;
  const vok = await createVok({
    noInitialRun: true,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance));
      return {};
    },
    // No stream is a terminal.
    stdin: () => (read < input.length ? input[read++] : null),
    stdout: (b) => out.put(b),
    stderr: (b) => err.put(b),
    // The end of main ends this instance, never the process around it.
    quit: (status, toThrow) => { throw toThrow; },
    // The environment is read when the instance starts.
    preRun: [(m) => {
      for (const [name, value] of Object.entries(run.env || {})) m.setEnv(name, value);
    }],
  });
  for (const [path, data] of Object.entries(run.files || {})) {
    const folder = path.slice(0, path.lastIndexOf('/'));
    if (folder) vok.FS.mkdirTree(folder);
    vok.FS.writeFile(path, data);
  }
  if (run.cwd) {
    vok.FS.mkdirTree(run.cwd);
    vok.FS.chdir(run.cwd);
  }
  const status = vok.callMain(run.args);
  return { status, stdout: out.take(), stderr: err.take() };
}

if (typeof module !== 'undefined') module.exports = { runVok };
