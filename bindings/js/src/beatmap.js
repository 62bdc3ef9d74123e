// One parse result: the record's numbers and texts as properties, its
// arrays as tables of columns, its JSON and its picture. The result holds
// memory in the WebAssembly module until free().
import {
  BEATMAP_ARRAYS, BEATMAP_MEMBERS, BEATMAP_SIZE, ELEMENT_RECORDS, OUT_ARRAY, STR_VIEW,
} from './records.js';
import { ZembraError } from './errors.js';
import { makeTableClass, readColumn } from './table.js';
import { copyBytes, decodeChar, decodeOwnText, decodeText } from './text.js';

const TABLE_CLASSES = Object.fromEntries(
  Object.entries(ELEMENT_RECORDS).map(([name, layout]) => [name, makeTableClass(name, layout)]));

function readNumber(view, offset, kind) {
  switch (kind) {
    case 'int32': return view.getInt32(offset, true);
    case 'uint32': return view.getUint32(offset, true);
    case 'int64': return Number(view.getBigInt64(offset, true));
    case 'uint64': return Number(view.getBigUint64(offset, true));
    case 'float32': return view.getFloat32(offset, true);
    case 'float64': return view.getFloat64(offset, true);
    case 'uint8': return view.getUint8(offset);
    case 'char': return decodeChar(view.getUint8(offset));
    default: throw new Error(`no reader for members of kind ${kind}`);
  }
}

export class Beatmap {
  #engine;
  #handle;
  #record;
  #tables = new Map();

  /** @internal Use Engine.parse(). */
  constructor(engine, handle) {
    this.#engine = engine;
    this.#handle = handle;
    engine.adopt(this, handle);
    const heap = engine.heap;
    const base = engine.module._zembra_js_beatmap(handle) >>> 0;
    this.#record = new DataView(heap.slice(base, base + BEATMAP_SIZE).buffer);
    const bytes = {};
    for (const member of BEATMAP_MEMBERS) {
      if (member.kind === 'StrView') {
        const data = this.#record.getUint32(member.offset + STR_VIEW.data, true);
        const size = this.#record.getUint32(member.offset + STR_VIEW.size, true);
        this[member.name] = decodeText(heap, data, size);
        bytes[member.name] = copyBytes(heap, data, size);
      } else {
        this[member.name] = readNumber(this.#record, member.offset, member.kind);
      }
    }
    /** Each text member's exact bytes (a copy), or null where the text is null. */
    this.bytes = Object.freeze(bytes);
    /**
     * Whether the input is a beatmap by its header line: any bytes parse,
     * and an empty file, an image or text without the header line give a
     * record of defaults with no elements and false here.
     */
    this.headerFound = engine.module._zembra_js_header_found(handle) !== 0;
  }

  /** Whether free() has been called. */
  get freed() {
    return this.#handle === 0;
  }

  /**
   * Frees the result's memory in the module. Properties and columns read
   * before stay valid; tables and JSON not yet read can no longer be.
   */
  free() {
    if (this.#handle === 0) return;
    this.#engine.release(this, this.#handle);
    this.#handle = 0;
  }

  [Symbol.dispose ?? Symbol.for('Symbol.dispose')]() {
    this.free();
  }

  /** @internal The module's memory, while the result still holds its part of it. */
  liveHeap() {
    if (this.#handle === 0) throw new ZembraError('freed', 'this result was freed: read what you need before free()');
    return this.#engine.heap;
  }

  /**
   * The record as zembra-dump writes it: the text of its JSON, indented as
   * `zembra-dump FILE` prints it (the default) or on one line
   * (`{ indent: false }`), ending in a newline.
   */
  jsonText(options = {}) {
    this.liveHeap();
    const indented = options.indent === undefined ? true : Boolean(options.indent);
    return this.#engine.json(this.#handle, !indented);
  }

  /** The record as zembra-dump's JSON has it, as a value (JSON.stringify uses this). */
  toJSON() {
    return JSON.parse(this.jsonText({ indent: false }));
  }

  /**
   * The picture zembra-draw draws of the map, as SVG text: the playfield
   * showing the objects from `from` to `to` (milliseconds; a bound left out
   * takes the tool's default), the whole map on a timeline. `source` is the
   * file name the picture names.
   */
  svg(options = {}) {
    this.liveHeap();
    const from = options.from ?? Number.NaN;
    const to = options.to ?? Number.NaN;
    if (typeof from !== 'number' || typeof to !== 'number') throw new TypeError('svg: from and to are numbers');
    const source = String(options.source ?? 'input');
    const engine = this.#engine;
    const text = engine.withString(source, (at) => engine.module._zembra_js_draw(this.#handle, from, to, at));
    return this.#takeText(text, 'picture');
  }

  /**
   * The time the picture's timeline spans, and the window its playfield
   * shows when given no bounds, in milliseconds: { span: [begin, end],
   * window: [begin, end] }.
   */
  timeRanges() {
    this.liveHeap();
    const [spanBegin, spanEnd, windowBegin, windowEnd] =
      this.#engine.callForDoubles((at) => this.#engine.module._zembra_js_time_ranges(this.#handle, at));
    return { span: [spanBegin, spanEnd], window: [windowBegin, windowEnd] };
  }

  #table(array) {
    let table = this.#tables.get(array.name);
    if (table !== undefined) return table;
    const heap = this.liveHeap();
    const items = this.#record.getUint32(array.offset + OUT_ARRAY.items, true);
    const count = this.#record.getUint32(array.offset + OUT_ARRAY.count, true);
    const Table = TABLE_CLASSES[array.element];
    if (Table) {
      table = new Table(this, items, count);
    } else {
      // Arrays of plain numbers are one typed array.
      table = count === 0
        ? readColumn(new Uint8Array(0), 0, 0, array.elementSize, 0, array.element)
        : readColumn(heap, items, count, array.elementSize, 0, array.element);
    }
    this.#tables.set(array.name, table);
    return table;
  }

  #takeText(text, what) {
    const module = this.#engine.module;
    const at = text >>> 0;
    if (at === 0) throw new ZembraError('memory', `out of memory for the ${what} of this map`);
    try {
      const data = module._zembra_js_text_data(at) >>> 0;
      const size = module._zembra_js_text_size(at) >>> 0;
      try {
        return decodeOwnText(this.#engine.heap, data, size);
      } catch (error) {
        if (error instanceof RangeError) {
          throw new ZembraError('memory', `the ${what} of this map (${size} bytes) is longer than a string can be`);
        }
        throw error;
      }
    } finally {
      module._zembra_js_text_free(at);
    }
  }

  static {
    // The record's members become properties beside the methods and `bytes`:
    // a member whose name is taken would be hidden, so it stops the package
    // from loading instead.
    const taken = new Set(['bytes', 'headerFound', ...Object.getOwnPropertyNames(this.prototype)]);
    for (const member of [...BEATMAP_MEMBERS, ...BEATMAP_ARRAYS]) {
      if (taken.has(member.name)) throw new Error(`record member ${member.cName} would hide Beatmap.${member.name}`);
    }
    for (const array of BEATMAP_ARRAYS) {
      Object.defineProperty(this.prototype, array.name, {
        get() {
          return this.#table(array);
        },
      });
    }
  }
}
