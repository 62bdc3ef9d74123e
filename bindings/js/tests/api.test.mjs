// The package's entry points: load() once, parse() at the top level after
// it, disposal.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { bytes, bytesOf, examplePath, zembra } from './support.mjs';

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

test('headerFound: a beatmap by its header line, as the helper decides; the JSON says the same', async () => {
  const engine = await zembra.load();
  const header = bytesOf(examplePath).toString('latin1').split('\n')[0];
  const cases = [
    ['the example', bytesOf(examplePath), true],
    ['the header line after a byte-order mark and blank lines', bytes(`\\xef\\xbb\\xbf\n\n${header}\n[General]\n`), true],
    ['an empty input', new Uint8Array(0), false],
    ['sections without the header line', bytes('[Metadata]\nTitle:x\n[HitObjects]\n1,2,3,1,0\n'), false],
    ['the header line only after a section', bytes(`[General]\n${header}\n`), false],
    ['bytes that are no text', Uint8Array.from({ length: 3000 }, (_, i) => (i * 7919 + 13) % 256), false],
  ];
  for (const [what, input, expected] of cases) {
    const map = engine.parse(input);
    assert.equal(map.headerFound, expected, what);
    assert.equal(map.toJSON().format_header, expected, `${what}: the JSON`);
    map.free();
    assert.equal(map.headerFound, expected, `${what}: still readable after free()`);
  }
});

test('sectionNames: the helper\'s names, each one a section parse() takes, all of them together "all"', async () => {
  const engine = await zembra.load();
  const names = engine.sectionNames;
  assert.ok(Object.isFrozen(names));
  assert.ok(names.includes('HitObjects') && names.at(-1) === 'Unknown', names.join(','));
  const input = bytesOf(examplePath);
  const all = engine.parse(input);
  const every = engine.parse(input, { sections: names });
  assert.equal(every.jsonText(), all.jsonText());
  for (const name of names) engine.parse(input, { sections: [name] }).free();
  all.free();
  every.free();
});
