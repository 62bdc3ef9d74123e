// The JSON of a parse result is zembra-dump's: the same writer, compiled
// into the module. Held to the native tool byte for byte.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { bytesOf, corpusFiles, dumpJson, examplePath, zembra } from './support.mjs';

const engine = await zembra.load();

test("jsonText() is zembra-dump's output and toJSON() its value, on the example and the generated corpus", () => {
  for (const path of [examplePath, ...corpusFiles()]) {
    const expected = dumpJson(path);
    const map = engine.parse(bytesOf(path));
    try {
      assert.equal(map.jsonText(), expected, path);
      assert.deepEqual(map.toJSON(), JSON.parse(expected), path);
      assert.deepEqual(JSON.parse(map.jsonText({ indent: false })), JSON.parse(expected), path);
      assert.equal(map.jsonText({ indent: false }).includes('\n  '), false);
    } finally {
      map.free();
    }
  }
});

test('a subset of sections gives what zembra-dump --sections gives, by array or by string', () => {
  const paths = [examplePath, ...corpusFiles().slice(0, 3)];
  for (const sections of [['General'], ['Metadata', 'HitObjects'], ['TimingPoints', 'Events', 'Unknown'], ['all']]) {
    for (const path of paths) {
      const expected = dumpJson(path, sections.join(','));
      for (const form of [sections, sections.join(',')]) {
        const map = engine.parse(bytesOf(path), { sections: form });
        assert.equal(map.jsonText(), expected, `${path} ${sections}`);
        map.free();
      }
    }
  }
});

test('JSON.stringify of a result is its JSON', () => {
  const map = engine.parse(bytesOf(examplePath));
  assert.deepEqual(JSON.parse(JSON.stringify(map)), JSON.parse(dumpJson(examplePath)));
  map.free();
});
