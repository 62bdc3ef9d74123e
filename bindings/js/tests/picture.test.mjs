// The picture of a result is zembra-draw's: the same figure code, compiled
// into the module, gives the same SVG for the same file and window.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { bytesOf, corpusFiles, examplePath, runTool, zembra } from './support.mjs';

const engine = await zembra.load();

test("svg() is zembra-draw's SVG, with its default window and with a window given", () => {
  const paths = [examplePath, ...corpusFiles().filter((_, i) => i % 8 === 0)];
  for (const path of paths) {
    const map = engine.parse(bytesOf(path));
    try {
      assert.equal(map.svg({ source: path }), runTool('zembra-draw', [path]), path);
      assert.equal(map.svg({ from: 2500, to: 4000.5, source: path }),
        runTool('zembra-draw', ['--from', '2500', '--to', '4000.5', path]), path);
      assert.equal(map.svg({ from: 5000, source: path }), runTool('zembra-draw', ['--from', '5000', path]), path);
    } finally {
      map.free();
    }
  }
});

test('timeRanges() gives the span of the timeline and the default window', () => {
  const map = engine.parse(bytesOf(examplePath));
  const { span, window } = map.timeRanges();
  assert.deepEqual(window, [1200, 11200]);
  assert.ok(span[0] <= window[0] && span[1] >= 36000);
  assert.throws(() => map.svg({ from: '1000' }), TypeError);
  map.free();
});
