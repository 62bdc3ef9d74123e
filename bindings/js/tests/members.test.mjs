// The properties and columns of a result, which the package reads from the
// module's memory at the offsets of the generated layouts, against the
// values of the JSON writer, which the C++ compiler lays out: two ways to
// the same record, member by member (matched by C name).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { bytesOf, corpusFiles, examplePath, records, zembra } from './support.mjs';

const engine = await zembra.load();

// A JSON value against what the package gives for a member of `kind`.
function assertSame(kind, actual, json, where) {
  if (json === 'NaN') return assert.ok(Number.isNaN(actual), where);
  if (json === 'Infinity' || json === '-Infinity') return assert.equal(actual, Number(json), where);
  // The JSON has a float's shortest text, which reads back to that float.
  if (kind === 'float32') return assert.equal(actual, Math.fround(json), where);
  return assert.equal(actual, json, where);
}

function checkMap(path) {
  const map = engine.parse(bytesOf(path));
  const json = map.toJSON();
  try {
    for (const member of records.BEATMAP_MEMBERS) {
      assert.ok(member.cName in json, `${member.cName} is in the JSON`);
      assertSame(member.kind, map[member.name], json[member.cName], `${path} ${member.name}`);
      if (member.kind === 'StrView') {
        const bytes = map.bytes[member.name];
        assert.equal(bytes === null ? null : Buffer.from(bytes).toString('utf8'), json[member.cName]);
      }
    }
    for (const array of records.BEATMAP_ARRAYS) {
      const elements = json[array.cName];
      const table = map[array.name];
      const layout = records.ELEMENT_RECORDS[array.element];
      if (!layout) {
        assert.equal(table.length, elements.length, `${path} ${array.name}`);
        elements.forEach((value, i) => assertSame(array.element, table[i], value, `${path} ${array.name}[${i}]`));
        continue;
      }
      assert.equal(table.count, elements.length, `${path} ${array.name}`);
      for (const field of layout.fields) {
        const column = table[field.name];
        assert.equal(column.length, elements.length);
        elements.forEach((element, i) => {
          // A degree the file does not give is left undefined in the record
          // and written as null.
          if (element[field.cName] === null && field.kind !== 'StrView') return;
          assertSame(field.kind, column[i], element[field.cName], `${path} ${array.name}[${i}].${field.name}`);
        });
      }
      const rows = table.toArray();
      assert.equal(rows.length, elements.length);
      if (rows.length > 0) {
        assert.deepEqual(rows[0], table.row(0));
        assert.deepEqual([...table][rows.length - 1], table.row(rows.length - 1));
        assert.deepEqual(Object.keys(rows[0]), layout.fields.map((f) => f.name));
      }
      assert.equal(table.row(rows.length), undefined);
    }
  } finally {
    map.free();
  }
}

test('every member and column equals its JSON value, on the example and the generated corpus', () => {
  for (const path of [examplePath, ...corpusFiles()]) checkMap(path);
});

test('names: camelCase of the C names, the typed arrays by kind', () => {
  const map = engine.parse(bytesOf(examplePath));
  try {
    assert.equal(map.hpDrainRate, 4.5);
    assert.equal(map.beatmapSetId, map.toJSON().BeatmapSetID);
    assert.ok(map.hitObjects.x instanceof Float32Array);
    assert.ok(map.hitObjects.time instanceof Float64Array);
    assert.ok(map.hitObjects.sliderIndex instanceof Int32Array);
    assert.ok(map.hitObjects.newCombo instanceof Uint8Array);
    assert.ok(map.sliders.firstPoint instanceof Uint32Array);
    assert.ok(map.comboColours instanceof Uint32Array);
    assert.ok(map.velocityPresets instanceof Float64Array);
    assert.deepEqual(map.sliders.curveType, ['P', 'B', 'L']);
    assert.equal(typeof map.sliders.length[0], 'number');
  } finally {
    map.free();
  }
});
