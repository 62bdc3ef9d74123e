// The arrays of a parse result as tables of columns: one typed array per
// number member (strings for the texts), each copied out of the module's
// memory the first time it is read, and then the caller's to keep.
import { STR_VIEW } from './records.js';
import { copyBytes, decodeChar, decodeText } from './text.js';

const TYPED_ARRAYS = {
  int32: Int32Array, uint32: Uint32Array, float32: Float32Array, float64: Float64Array, uint8: Uint8Array,
};

/**
 * The member at `offset` of `count` records of `stride` bytes from `base`,
 * as a typed array (numbers) or an array of strings (texts, characters).
 */
export function readColumn(heap, base, count, stride, offset, kind) {
  const Typed = TYPED_ARRAYS[kind];
  if (Typed) {
    const out = new Typed(count);
    const width = Typed.BYTES_PER_ELEMENT;
    if (count > 0 && (base + offset) % width === 0 && stride % width === 0) {
      const step = stride / width;
      const source = new Typed(heap.buffer, base + offset, (count - 1) * step + 1);
      for (let i = 0, j = 0; i < count; ++i, j += step) out[i] = source[j];
    } else {
      const view = new DataView(heap.buffer);
      const get = `get${Typed.name.replace('Array', '')}`;
      for (let i = 0; i < count; ++i) out[i] = view[get](base + offset + i * stride, true);
    }
    return out;
  }
  if (kind === 'int64' || kind === 'uint64') {
    const view = new DataView(heap.buffer);
    const out = new Float64Array(count);
    for (let i = 0; i < count; ++i) {
      const at = base + offset + i * stride;
      out[i] = Number(kind === 'int64' ? view.getBigInt64(at, true) : view.getBigUint64(at, true));
    }
    return out;
  }
  if (kind === 'char') {
    const out = new Array(count);
    for (let i = 0; i < count; ++i) out[i] = decodeChar(heap[base + offset + i * stride]);
    return out;
  }
  if (kind === 'StrView') return readViews(heap, base, count, stride, offset, decodeText);
  throw new Error(`no reader for members of kind ${kind}`);
}

/** The exact bytes of a text member of `count` records (copies; null for a null view). */
export function readBytesColumn(heap, base, count, stride, offset) {
  return readViews(heap, base, count, stride, offset, copyBytes);
}

// Each view's data pointer is the low word of its 8-byte slot (wasm32); its
// size is below 4 GiB, so the low word of the size says it all.
function readViews(heap, base, count, stride, offset, convert) {
  const words = new Uint32Array(heap.buffer);
  const out = new Array(count);
  for (let i = 0; i < count; ++i) {
    const at = (base + offset + i * stride) >>> 2;
    out[i] = convert(heap, words[at + STR_VIEW.data / 4], words[at + STR_VIEW.size / 4]);
  }
  return out;
}

/**
 * A table class for arrays of records laid out as `layout` says: a getter
 * per member (camelCase), `count`, `row(i)`, `toArray()`, iteration over
 * rows as plain objects, and `bytes` with the exact bytes of text members.
 * (The number of records is `count`, not `length`: a slider has a member
 * named Length.)
 */
export function makeTableClass(recordName, layout) {
  const texts = layout.fields.filter((field) => field.kind === 'StrView');

  class Table {
    #owner;
    #base;
    #count;
    #columns = new Map();
    #bytes = null;

    /** @internal */
    constructor(owner, base, count) {
      this.#owner = owner;
      this.#base = base;
      this.#count = count;
    }

    /** Number of records. */
    get count() {
      return this.#count;
    }

    /** Record `i` as a plain object (undefined past the end). */
    row(i) {
      if (!Number.isInteger(i) || i < 0 || i >= this.#count) return undefined;
      const row = {};
      for (const field of layout.fields) row[field.name] = this[field.name][i];
      return row;
    }

    /** Every record as a plain object. */
    toArray() {
      const rows = new Array(this.#count);
      for (let i = 0; i < this.#count; ++i) rows[i] = this.row(i);
      return rows;
    }

    *[Symbol.iterator]() {
      for (let i = 0; i < this.#count; ++i) yield this.row(i);
    }

    /** The exact bytes of each text member (copies), by member name. */
    get bytes() {
      if (!this.#bytes) {
        const bytes = {};
        for (const field of texts) {
          bytes[field.name] = readBytesColumn(this.#owner.liveHeap(), this.#base, this.#count, layout.size,
            field.offset);
        }
        this.#bytes = Object.freeze(bytes);
      }
      return this.#bytes;
    }

    get [Symbol.toStringTag]() {
      return `${recordName}Table`;
    }

    #column(field) {
      let column = this.#columns.get(field.name);
      if (column === undefined) {
        column = this.#count === 0
          ? readColumn(new Uint8Array(0), 0, 0, layout.size, field.offset, field.kind)
          : readColumn(this.#owner.liveHeap(), this.#base, this.#count, layout.size, field.offset, field.kind);
        this.#columns.set(field.name, column);
      }
      return column;
    }

    static {
      // A member named like the table's own properties would hide them: it
      // stops the package from loading instead.
      const taken = new Set(Object.getOwnPropertyNames(this.prototype));
      for (const field of layout.fields) {
        if (taken.has(field.name)) throw new Error(`${recordName} member ${field.cName} would hide table.${field.name}`);
      }
      for (const field of layout.fields) {
        Object.defineProperty(this.prototype, field.name, {
          get() {
            return this.#column(field);
          },
          enumerable: true,
        });
      }
    }
  }
  Object.defineProperty(Table, 'name', { value: `${recordName}Table` });
  return Table;
}
