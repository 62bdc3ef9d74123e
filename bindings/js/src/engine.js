// Loading the WebAssembly module and parsing with it.
import createZembraModule from './zembra_wasm.mjs';
import { Beatmap } from './beatmap.js';
import { ZembraError } from './errors.js';
import { decodeOwnText } from './text.js';

// The helper's status numbers (zembra_host.h) as codes.
const STATUS_CODES = ['ok', 'cpu', 'load', 'io', 'memory', 'argument'];

// The module's memory is 32-bit: an input must leave room for the result
// beside it.
const MAX_INPUT_BYTES = 0x40000000;

// Scratch space in the module's memory for the calls' small results: the
// handle a parse writes, four doubles, section names, and last an error
// message of the size the helper's messages need (ZEMBRA_ERROR_SIZE, asked
// of the module).
const SCRATCH = { handle: 0, doubles: 8, names: 40, namesSize: 200, error: 240 };

const encoder = new TextEncoder();

// Emscripten's loader is handed the module, never left to find it: its own
// search fails in Node.js 20 (it fetches a file path) and in ES modules.
const QUIET = { print() {}, printErr() {} };

async function createModule(options) {
  if (options.wasmBinary) return createZembraModule({ ...QUIET, wasmBinary: options.wasmBinary });
  const url = new URL(options.wasmUrl ?? './zembra_wasm.wasm', import.meta.url);
  if (url.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return createZembraModule({ ...QUIET, wasmBinary: await readFile(url) });
  }
  // Over HTTP: compiled while it downloads, and the browser may keep the
  // compiled code for the next visit. The loader waits for the instance
  // until it is given one, so a failure here must end load() itself.
  let fail;
  const failed = new Promise((_, reject) => { fail = reject; });
  const instantiateWasm = (imports, receive) => {
    instantiateFrom(url, imports).then(({ instance, module }) => receive(instance, module), fail);
    return {};
  };
  return Promise.race([createZembraModule({ ...QUIET, instantiateWasm }), failed]);
}

async function instantiateFrom(url, imports) {
  const response = await fetch(url);
  if (!response.ok) throw new ZembraError('load', `cannot fetch ${url}: HTTP ${response.status}`);
  // Streaming needs the server to say application/wasm; any other type
  // still works, a little later.
  if (response.headers.get('Content-Type')?.startsWith('application/wasm')) {
    return WebAssembly.instantiateStreaming(response, imports);
  }
  return WebAssembly.instantiate(await response.arrayBuffer(), imports);
}

/** The engine in one instance of the WebAssembly module. */
export class Engine {
  #module;
  #engine;
  #scratch;
  #errorSize;
  #masks = new Map();
  #sectionNames;
  // Frees a result that was dropped without free(), once the garbage
  // collector has taken it: a backstop, not the way to free.
  #finalizer;

  /** @internal Use load(). */
  constructor(module) {
    this.#module = module;
    this.#errorSize = module._zembra_js_error_size() >>> 0;
    this.#scratch = module._malloc(SCRATCH.error + this.#errorSize) >>> 0;
    if (this.#scratch === 0) throw new ZembraError('memory', 'out of memory');
    this.#engine = module._zembra_js_load_engine(this.#scratch + SCRATCH.error, this.#errorSize) >>> 0;
    if (this.#engine === 0) throw new ZembraError('load', this.#errorText());
    this.#finalizer = new FinalizationRegistry((handle) => module._zembra_js_free(handle));
  }

  /** @internal A new result's handle, freed with its owner if never freed by hand. */
  adopt(owner, handle) {
    this.#finalizer.register(owner, handle, owner);
  }

  /** @internal Frees a result's handle now. */
  release(owner, handle) {
    this.#finalizer.unregister(owner);
    this.#module._zembra_js_free(handle);
  }

  /** @internal The module, for the results' readers. */
  get module() {
    return this.#module;
  }

  /** @internal The module's memory as bytes (a new view after the memory grew). */
  get heap() {
    return this.#module.HEAPU8;
  }

  /**
   * Parses one beatmap file given as bytes. `options.sections`: the sections
   * to parse, as an array of names or a comma-separated string ("all" for
   * every one; default all).
   */
  parse(bytes, options) {
    const input = asBytes(bytes);
    const mask = this.#sectionMask(options?.sections);
    if (input.length > MAX_INPUT_BYTES) {
      throw new ZembraError('memory', `input of ${input.length} bytes is too large (at most ${MAX_INPUT_BYTES})`);
    }
    const m = this.#module;
    const data = m._malloc(Math.max(input.length, 1)) >>> 0;
    if (data === 0) throw new ZembraError('memory', `out of memory for an input of ${input.length} bytes`);
    let status;
    try {
      m.HEAPU8.set(input, data);
      status = m._zembra_js_parse(this.#engine, data, input.length, mask, this.#scratch + SCRATCH.handle,
        this.#scratch + SCRATCH.error, this.#errorSize);
    } finally {
      m._free(data);
    }
    if (status !== 0) throw new ZembraError(STATUS_CODES[status] ?? 'unknown', this.#errorText());
    const handle = new DataView(m.HEAPU8.buffer).getUint32(this.#scratch + SCRATCH.handle, true);
    return new Beatmap(this, handle);
  }

  /**
   * The section names parse() takes, in the order of the engine's section
   * ids, as the helper defines them (zembra_section_name): General ...
   * HitObjects, and Unknown for every other section.
   */
  get sectionNames() {
    if (this.#sectionNames === undefined) {
      const names = [];
      // Section ids are the bits of a 32-bit mask.
      for (let id = 0; id < 32; ++id) {
        const at = this.#module._zembra_section_name(id) >>> 0;
        if (at !== 0) names.push(this.#cString(at));
      }
      this.#sectionNames = Object.freeze(names);
    }
    return this.#sectionNames;
  }

  /** Bytes of the module's memory the allocator has handed out and not taken back. */
  get allocatedBytes() {
    return this.#module._zembra_js_allocated_bytes() >>> 0;
  }

  /** Size of the module's memory in bytes; it grows as inputs need and never shrinks. */
  get memoryBytes() {
    return this.#module.HEAPU8.length;
  }

  /**
   * @internal The JSON the helper writes of a result (zembra_write_json, the
   * one definition of the form), indented or on one line.
   */
  json(handle, oneLine) {
    const m = this.#module;
    const out = this.#scratch + SCRATCH.doubles;
    const status = m._zembra_js_json(handle, oneLine ? 1 : 0, out, this.#scratch + SCRATCH.error, SCRATCH.errorSize);
    if (status !== 0) throw new ZembraError(STATUS_CODES[status] ?? 'unknown', this.#errorText());
    const words = new Uint32Array(m.HEAPU8.buffer, out, 2);
    const [data, size] = [words[0], words[1]];
    try {
      return decodeOwnText(m.HEAPU8, data, size);
    } catch (error) {
      if (error instanceof RangeError) {
        throw new ZembraError('memory', `the JSON of this map (${size} bytes) is longer than a string can be`);
      }
      throw error;
    } finally {
      m._zembra_free(data);
    }
  }

  /** @internal Four doubles the module wrote into the scratch space. */
  callForDoubles(call) {
    const at = this.#scratch + SCRATCH.doubles;
    call(at);
    return Array.from(new Float64Array(this.#module.HEAPU8.buffer, at, 4));
  }

  /** @internal A string passed in through the scratch space, or a buffer of its own. */
  withString(text, call) {
    const bytes = encoder.encode(`${text}\0`);
    const m = this.#module;
    const fits = bytes.length <= SCRATCH.namesSize;
    const at = fits ? this.#scratch + SCRATCH.names : m._malloc(bytes.length) >>> 0;
    if (at === 0) throw new ZembraError('memory', 'out of memory');
    try {
      m.HEAPU8.set(bytes, at);
      return call(at);
    } finally {
      if (!fits) m._free(at);
    }
  }

  #sectionMask(sections) {
    if (sections === undefined) sections = 'all';
    if (Array.isArray(sections)) {
      if (!sections.every((name) => typeof name === 'string')) {
        throw new TypeError('sections: an array of section names or a comma-separated string');
      }
      sections = sections.join(',');
    } else if (typeof sections !== 'string') {
      throw new TypeError('sections: an array of section names or a comma-separated string');
    }
    let mask = this.#masks.get(sections);
    if (mask === undefined) {
      // The helper reads a C string: a NUL would end the list early.
      mask = sections.includes('\0') ? -1
        : this.withString(sections, (at) => this.#module._zembra_js_section_mask(at));
      if (mask < 0) throw new ZembraError('argument', `unknown section name in '${sections}'`);
      if (this.#masks.size < 64) this.#masks.set(sections, mask);
    }
    return mask;
  }

  #errorText() {
    return this.#cString(this.#scratch + SCRATCH.error, this.#errorSize);
  }

  // A NUL-terminated string of the module's memory, at most `limit` bytes.
  #cString(at, limit = 4096) {
    const heap = this.#module.HEAPU8;
    let end = at;
    while (end < at + limit && heap[end] !== 0) ++end;
    return new TextDecoder().decode(heap.subarray(at, end));
  }
}

// The bytes of a Uint8Array, an ArrayBuffer (shared or not) or any view (a
// Node.js Buffer is a Uint8Array).
function asBytes(bytes) {
  if (bytes instanceof Uint8Array) return bytes;
  if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
  if (typeof SharedArrayBuffer !== 'undefined' && bytes instanceof SharedArrayBuffer) return new Uint8Array(bytes);
  if (ArrayBuffer.isView(bytes)) return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  throw new TypeError('parse takes the file as bytes: a Uint8Array, an ArrayBuffer or a view of one '
    + '(encode a string with TextEncoder first)');
}

let loaded = null;

/**
 * Loads the WebAssembly module (once: later calls without options give the
 * same engine). In Node.js the .wasm file beside this module is read from
 * disk; in a browser it is fetched from beside this module's URL.
 * `options.wasmUrl` or `options.wasmBinary` give it another way.
 */
export function load(options = {}) {
  const custom = options.wasmUrl !== undefined || options.wasmBinary !== undefined;
  if (!custom && loaded) return loaded;
  const engine = (async () => {
    let module;
    try {
      module = await createModule(options);
    } catch (error) {
      if (error instanceof ZembraError) throw error;
      throw new ZembraError('load', `cannot load the WebAssembly module: ${error.message}`);
    }
    return new Engine(module);
  })();
  if (!custom) loaded = engine;
  engine.then((e) => { defaultEngine ??= e; }, () => { if (!custom) loaded = null; });
  return engine;
}

let defaultEngine = null;

/** Parses with the engine of the first load() that succeeded; call `await load()` first. */
export function parse(bytes, options) {
  if (!defaultEngine) throw new ZembraError('load', 'call `await load()` before parse()');
  return defaultEngine.parse(bytes, options);
}
