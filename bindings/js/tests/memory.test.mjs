// Memory: every parse gives back what it took, so many parses in a row
// leave the module's memory as it was; a result dropped without free() is
// freed once it is collected.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { bytesOf, corpusFiles, runTool, writeScratch, zembra } from './support.mjs';

const engine = await zembra.load();

test('hundreds of parses, freed, leave the allocator and the memory as they were', () => {
  const files = corpusFiles().slice(0, 10).map(bytesOf);
  const big = bytesOf(writeScratch('big.txt', runTool('zembra-corpus', ['--stdout', '--size', '1m', '--seed', '3'])));
  const round = () => {
    for (const f of files) {
      const map = engine.parse(f);
      void map.hitObjects.x;
      void map.sliders.edgeSets;
      map.jsonText();
      map.svg();
      map.free();
    }
    const map = engine.parse(big);
    void map.hitObjects.time;
    map.free();
  };
  round(); // the memory grows once to what one parse needs
  const allocated = engine.allocatedBytes;
  const memory = engine.memoryBytes;
  for (let i = 0; i < 30; ++i) round();
  assert.equal(engine.allocatedBytes, allocated);
  assert.equal(engine.memoryBytes, memory);
});

test('results dropped without free() are freed when collected', { skip: typeof gc !== 'function' && 'needs --expose-gc' },
  async () => {
    const input = bytesOf(corpusFiles()[0]);
    const before = engine.allocatedBytes;
    for (let i = 0; i < 50; ++i) engine.parse(input);
    assert.ok(engine.allocatedBytes > before);
    for (let i = 0; i < 20 && engine.allocatedBytes !== before; ++i) {
      await new Promise((done) => setTimeout(done, 10));
      gc();
    }
    assert.equal(engine.allocatedBytes, before);
  });
