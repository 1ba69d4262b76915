// One run of the WebAssembly vok: a fresh instance of the compiled module,
// the question written to /q.txt of its in-memory file system, main called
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
// Resolves to {status, stdout, stderr} (stdout and stderr Uint8Array).
async function runVok(createVok, wasm, args, input) {
  const out = byteSink();
  const err = byteSink();
  const vok = await createVok({
    noInitialRun: true,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance));
      return {};
    },
    // Neither stream is a terminal, and standard input is empty.
    stdin: () => null,
    stdout: (b) => out.put(b),
    stderr: (b) => err.put(b),
    // The end of main ends this instance, never the process around it.
    quit: (status, toThrow) => { throw toThrow; },
  });
  vok.FS.writeFile('/q.txt', input);
  const status = vok.callMain(args);
  return { status, stdout: out.take(), stderr: err.take() };
}

if (typeof module !== 'undefined') module.exports = { runVok };
