// Inputs an attacker or an accident gives, and wrong use of the package:
// every parse ends with a result whose JSON is zembra-dump's and whose
// memory comes back; every misuse ends in a clear error.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { test } from 'node:test';

import { bytes, dumpJson, packageDir, writeScratch, zembra } from './support.mjs';

const engine = await zembra.load();

// A fixed stream of pseudo-random bytes (xorshift), so a failure repeats.
function randomBytes(n, seed) {
  const out = new Uint8Array(n);
  let x = seed >>> 0 || 1;
  for (let i = 0; i < n; ++i) {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    out[i] = x & 0xff;
  }
  return out;
}

const header = 'osu file format v14\n';
// [name, bytes, why]
const HOSTILE = [
  ['empty', new Uint8Array(0), 'nothing at all'],
  ['bom-only', bytes('\\xef\\xbb\\xbf'), 'a byte-order mark and nothing else'],
  ['random', randomBytes(256 * 1024, 7), '256 KiB of noise'],
  ['binary-image', Buffer.concat([bytes('\\x89PNG\r\n\\x1a\n'), randomBytes(4096, 3)]), 'an image, not a map'],
  ['one-long-line', Buffer.alloc(4 << 20, 0x61), '4 MiB without a line end'],
  ['cr-only', bytes(`${header}[HitObjects]\r1,2,3,1,0\r4,5,6,1,0\r`), 'lines ended by CR alone'],
  ['nul-bytes', bytes(`${header}[Metadata]\nTitle:a\\x00b\n[HitObjects]\n1,2\\x00,3,1,0\n\\x00\\x00\n`), 'NUL inside lines'],
  ['many-headers', bytes(header + '[HitObjects]\n'.repeat(50000)), '50,000 section headers'],
  ['long-slider', bytes(`${header}[HitObjects]\n1,1,1,2,0,B${'|1:2|3:4'.repeat(20000)},1,100\n`), 'one slider of 40,000 points'],
  ['huge-numbers', bytes(`${header}[Difficulty]\nHPDrainRate:1e400\nCircleSize:-0\n[TimingPoints]\n`
    + `1e308,1e-400,4,1,0,100,1,0\nNaN,Infinity,4,1,0,100,1,0\n[HitObjects]\n99999999999999999999,-1e9,1,1,0\n`),
  'numbers out of every range'],
];

test('hostile inputs parse, give zembra-dump\'s JSON, and give their memory back', () => {
  const before = engine.allocatedBytes;
  for (const [name, input, why] of HOSTILE) {
    const path = writeScratch(`${name}.txt`, input);
    const map = engine.parse(input);
    try {
      assert.equal(map.jsonText(), dumpJson(path), `${name}: ${why}`);
    } finally {
      map.free();
    }
    assert.equal(engine.allocatedBytes, before, `${name}: memory freed`);
  }
});

test('bytes of every kind: Uint8Array, Buffer, ArrayBuffer, shared, other views, the same result', () => {
  const text = bytes(`${header}[Metadata]\nTitle:kinds\n[HitObjects]\n1,2,3,1,0\n`);
  const padded = new Uint8Array(text.length + 8);
  padded.set(text, 4);
  const shared = new SharedArrayBuffer(text.length);
  new Uint8Array(shared).set(text);
  const inputs = [
    new Uint8Array(text), text, new Uint8Array(text).buffer, new DataView(padded.buffer, 4, text.length),
    new Uint8Array(padded.buffer, 4, text.length), shared,
  ];
  for (const input of inputs) {
    const map = engine.parse(input);
    assert.equal(map.title, 'kinds');
    assert.equal(map.hitObjects.count, 1);
    map.free();
  }
});

test('misuse ends in clear errors', () => {
  for (const wrong of ['osu file format v14', 42, null, undefined, [1, 2, 3], {}]) {
    assert.throws(() => engine.parse(wrong), TypeError);
  }
  const input = bytes(header);
  for (const sections of [['General', 'Nowhere'], 'General\0Nowhere', ['general']]) {
    assert.throws(() => engine.parse(input, { sections }),
      (e) => e instanceof zembra.ZembraError && e.code === 'argument', String(sections));
  }
  for (const sections of [7, [1], { General: true }]) {
    assert.throws(() => engine.parse(input, { sections }), TypeError);
  }
  const map = engine.parse(bytes(`${header}[HitObjects]\n1,2,3,1,0\n`));
  const x = map.hitObjects.x; // read before free: stays
  map.free();
  map.free(); // twice is harmless
  assert.equal(map.freed, true);
  assert.deepEqual([...x], [1]);
  assert.equal(map.formatVersion, 14);
  for (const use of [() => map.timingPoints, () => map.jsonText(), () => map.toJSON(), () => map.svg(), () => map.timeRanges()]) {
    assert.throws(use, (e) => e instanceof zembra.ZembraError && e.code === 'freed');
  }
});

test('a module that cannot be loaded is a rejected load(), not a hang', async () => {
  await assert.rejects(zembra.load({ wasmBinary: new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 99]) }),
    (e) => e instanceof zembra.ZembraError && e.code === 'load');
  await assert.rejects(zembra.load({ wasmUrl: new URL('file:///nonexistent/zembra.wasm') }),
    (e) => e instanceof zembra.ZembraError && e.code === 'load' && /nonexistent/.test(e.message));
});

test('over HTTP: a missing module rejects load(); one served without the wasm type still loads', async () => {
  const wasm = readFileSync(join(packageDir, 'zembra_wasm.wasm'));
  const server = createServer((request, response) => {
    if (request.url === '/plain.wasm') {
      response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      response.end(wasm);
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    await assert.rejects(zembra.load({ wasmUrl: `${base}/missing.wasm` }),
      (e) => e instanceof zembra.ZembraError && e.code === 'load' && /404/.test(e.message));
    const engine = await zembra.load({ wasmUrl: `${base}/plain.wasm` });
    const map = engine.parse(bytes('osu file format v7\n'));
    assert.equal(map.formatVersion, 7);
    map.free();
  } finally {
    server.close();
  }
});
