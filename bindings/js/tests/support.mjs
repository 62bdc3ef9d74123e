// What the package's tests share: the package under test (put together by
// the WebAssembly build), the native tools they are held against, and the
// generated corpus.
//
//   ZEMBRA_JS_PACKAGE   the package folder (default: build-wasm/bindings/js/package)
//   ZEMBRA_NATIVE_BUILD the native build with zembra-dump, zembra-draw and
//                       zembra-corpus (default: build)
//   ZEMBRA_TEST_CORPUS  a folder of generated maps (default: generated into
//                       a temporary folder, once per test file)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const repository = resolve(fileURLToPath(new URL('../../..', import.meta.url)));
export const packageDir = resolve(repository, process.env.ZEMBRA_JS_PACKAGE ?? 'build-wasm/bindings/js/package');
export const nativeBuild = resolve(repository, process.env.ZEMBRA_NATIVE_BUILD ?? 'build');
export const examplePath = join(repository, 'examples/example_map.txt');

/** The package's exports. */
export const zembra = await import(pathToFileURL(join(packageDir, 'index.js')).href);

/** A scratch folder, removed when the process ends. */
export const scratch = mkdtempSync(join(tmpdir(), 'zembra-js-test-'));
process.on('exit', () => rmSync(scratch, { recursive: true, force: true }));

/** Output of a native tool (stdout as a string), which must succeed. */
export function runTool(tool, args) {
  return execFileSync(join(nativeBuild, tool), args, { encoding: 'utf8', maxBuffer: 1 << 30 });
}

/** zembra-dump's JSON of a file, as text. */
export function dumpJson(path, sections) {
  return runTool('zembra-dump', sections === undefined ? [path] : [`--sections=${sections}`, path]);
}

/** `bytes` written to a scratch file; its path. */
export function writeScratch(name, bytes) {
  const path = join(scratch, name);
  writeFileSync(path, bytes);
  return path;
}

let corpus = null;
/** The generated corpus's files, as paths. */
export function corpusFiles() {
  if (!corpus) {
    let dir = process.env.ZEMBRA_TEST_CORPUS;
    if (!dir) {
      dir = join(scratch, 'corpus');
      // Seed 7 at 16 KiB has maps of format versions 4 to 128 (typed path
      // segments), column mode and NaN beat lengths among its 40.
      runTool('zembra-corpus', ['--out', dir, '--count', '40', '--size', '16k', '--seed', '7']);
    }
    corpus = readdirSync(dir).sort().map((name) => join(dir, name));
  }
  return corpus;
}

/** The bytes of a file. */
export function bytesOf(path) {
  return readFileSync(path);
}

/** Text as UTF-8 bytes, with \xNN standing for raw bytes (for text that is not UTF-8). */
export function bytes(text) {
  const parts = [];
  for (const piece of text.split(/(\\x[0-9a-fA-F]{2})/)) {
    if (/^\\x[0-9a-fA-F]{2}$/.test(piece)) parts.push(Buffer.from([parseInt(piece.slice(2), 16)]));
    else parts.push(Buffer.from(piece, 'utf8'));
  }
  return Buffer.concat(parts);
}

/** The package's generated record layouts. */
export const records = await import(pathToFileURL(join(packageDir, 'records.js')).href);
