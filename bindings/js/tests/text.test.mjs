// Text members: strings decoded the standard way, one U+FFFD for each
// maximal invalid UTF-8 sequence (as browsers, .NET and Rust's lossy
// conversion do), and the exact bytes beside them.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { bytes, zembra } from './support.mjs';

const engine = await zembra.load();

// [title bytes (\xNN: a raw byte), the string, why]
const CASES = [
  ['plain', 'plain', 'ASCII'],
  ['caf\\xc3\\xa9 \\xe6\\x97\\xa5 \\xf0\\x9f\\x8e\\xb5', 'café 日 🎵', 'valid sequences of 2, 3 and 4 bytes'],
  ['a\\xffb', 'a\uFFFDb', 'a byte that never starts a sequence'],
  ['a\\x80\\x80b', 'a\uFFFD\uFFFDb', 'stray continuation bytes: one each'],
  ['a\\xc3(b', 'a\uFFFD(b', 'a lead byte whose continuation is missing'],
  ['a\\xe2\\x82b', 'a\uFFFDb', 'a cut 3-byte sequence is one maximal subpart'],
  ['a\\xf0\\x9f\\x8e', 'a\uFFFD', 'a cut 4-byte sequence at the end of the value'],
  ['a\\xc0\\xafb', 'a\uFFFD\uFFFDb', 'an overlong form: each byte alone'],
  ['a\\xed\\xa0\\x80b', 'a\uFFFD\uFFFD\uFFFDb', 'a surrogate: each byte alone'],
  ['a\\xf4\\x90\\x80\\x80b', 'a\uFFFD\uFFFD\uFFFD\uFFFDb', 'past U+10FFFF: each byte alone'],
  ['\\xef\\xbb\\xbfmark', '\uFEFFmark', 'a byte-order mark inside a value is kept'],
  ['long enough to leave the short path \\xff here', 'long enough to leave the short path \uFFFD here', 'a longer text'],
  ['x\\x00y\\x1b[2J', 'x\u0000y\u001b[2J', 'control bytes are text too (escaping is for whoever prints)'],
];

function mapWithTitle(title) {
  return bytes(`osu file format v14\n\n[Metadata]\nTitle:${title}\nVersion:\n\n[HitObjects]\n`
    + `256,192,1000,1,0,0:0:0:0:${title}\n`);
}

test('text members and text columns decode each maximal invalid sequence to one U+FFFD; bytes stay exact', () => {
  for (const [raw, expected, why] of CASES) {
    const map = engine.parse(mapWithTitle(raw));
    try {
      assert.equal(map.title, expected, why);
      assert.deepEqual(Buffer.from(map.bytes.title), bytes(raw), why);
      assert.equal(map.hitObjects.hitSample[0], `0:0:0:0:${expected}`, why);
      assert.deepEqual(Buffer.from(map.hitObjects.bytes.hitSample[0]), bytes(`0:0:0:0:${raw}`), why);
    } finally {
      map.free();
    }
  }
});

test('a member the file leaves out is null, an empty one is an empty string', () => {
  const map = engine.parse(mapWithTitle('t'));
  try {
    assert.equal(map.artist, null);
    assert.equal(map.bytes.artist, null);
    assert.equal(map.version, '');
    assert.equal(map.bytes.version.length, 0);
  } finally {
    map.free();
  }
});

test('the bytes are copies: changing them changes nothing else', () => {
  const map = engine.parse(mapWithTitle('copy'));
  map.bytes.title[0] = 0x58;
  assert.equal(map.title, 'copy');
  assert.equal(Buffer.from(map.bytes.title).toString(), 'Xopy');
  assert.equal(map.jsonText().includes('"Title": "copy"'), true);
  map.free();
});
