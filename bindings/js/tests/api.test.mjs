// The package's entry points: load() once, parse() at the top level after
// it, disposal.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { bytesOf, examplePath, zembra } from './support.mjs';

test('parse() before load() says to call load() first; after it, parses', async () => {
  assert.throws(() => zembra.parse(bytesOf(examplePath)), (e) => e.code === 'load' && /await load\(\)/.test(e.message));
  const engine = await zembra.load();
  assert.equal(await zembra.load(), engine, 'load() gives the same engine again');
  const map = zembra.parse(bytesOf(examplePath));
  assert.equal(map.title, 'Morning Walk');
  map.free();
});

test('disposal: Symbol.dispose frees, where the runtime has it', async () => {
  const engine = await zembra.load();
  const map = engine.parse(bytesOf(examplePath));
  const dispose = Symbol.dispose ?? Symbol.for('Symbol.dispose');
  map[dispose]();
  assert.equal(map.freed, true);
});

test('a second engine from its own .wasm bytes parses alike', async () => {
  const { readFileSync } = await import('node:fs');
  const { packageDir } = await import('./support.mjs');
  const own = await zembra.load({ wasmBinary: readFileSync(`${packageDir}/zembra_wasm.wasm`) });
  assert.notEqual(own, await zembra.load());
  const map = own.parse(bytesOf(examplePath));
  const other = (await zembra.load()).parse(bytesOf(examplePath));
  assert.equal(map.jsonText(), other.jsonText());
  map.free();
  other.free();
});
