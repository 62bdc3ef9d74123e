// zembra for JavaScript: the beatmap parsing engine compiled to WebAssembly.
//
//   import { load } from 'zembra';
//   const zembra = await load();
//   const map = zembra.parse(bytes, { sections: ['Metadata', 'HitObjects'] });
//   map.title; map.hitObjects.time;  // a string; a Float64Array
//   map.free();
export { load, parse, Engine } from './engine.js';
export { Beatmap } from './beatmap.js';
export { ZembraError } from './errors.js';
