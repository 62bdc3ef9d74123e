// Types of the zembra package. The record's members, columns and rows come
// from records.d.ts, which is generated from the C headers.
import type { BeatmapArrays, BeatmapMembers, TextBytes } from './records.js';

export type * from './records.js';

/** Options of load(). */
export interface LoadOptions {
  /** Where to fetch (or, for a file: URL, read) the .wasm file; default: beside this module. */
  wasmUrl?: string | URL;
  /** The .wasm file's bytes, when the caller has them already. */
  wasmBinary?: ArrayBuffer | Uint8Array;
}

/** Options of parse(). */
export interface ParseOptions {
  /**
   * The sections to parse: names of Engine.sectionNames, or "all", as an
   * array or a comma-separated string. Default: all.
   */
  sections?: readonly string[] | string;
}

/** The bytes parse() takes: a Uint8Array (a Node.js Buffer is one), an ArrayBuffer (shared or not) or a view of one. */
export type Bytes = Uint8Array | ArrayBufferLike | ArrayBufferView;

/** The engine in one instance of the WebAssembly module. */
export declare class Engine {
  private constructor();
  /** Parses one beatmap file. Throws ZembraError for an unknown section name or an input the memory cannot hold. */
  parse(bytes: Bytes, options?: ParseOptions): Beatmap;
  /**
   * The section names parse() takes, in the order of the engine's section
   * ids, as the engine's helper defines them: General ... HitObjects, and
   * Unknown for every other section.
   */
  readonly sectionNames: readonly string[];
  /** Bytes of the module's memory handed out and not yet freed (results not freed count here). */
  readonly allocatedBytes: number;
  /** Size of the module's memory in bytes; it grows as inputs need and never shrinks. */
  readonly memoryBytes: number;
}

/**
 * Loads the WebAssembly module. Later calls without options give the same
 * engine. In Node.js the .wasm file beside this module is read from disk, in
 * a browser it is fetched from beside this module's URL.
 */
export declare function load(options?: LoadOptions): Promise<Engine>;

/** Parses with the engine of the first load() that succeeded; call `await load()` first. */
export declare function parse(bytes: Bytes, options?: ParseOptions): Beatmap;

/**
 * A table of records: one column per member, copied out of the module's
 * memory the first time it is read (then valid after free()), rows as plain
 * objects.
 */
export type Table<Columns, Row, TextBytesOf> = Columns & {
  /** Number of records (not `length`: a slider has a member named Length). */
  readonly count: number;
  /** Record `i` as a plain object, or undefined past the end. */
  row(i: number): Row | undefined;
  /** Every record as a plain object. */
  toArray(): Row[];
  [Symbol.iterator](): Iterator<Row>;
  /** The exact bytes of the text members (copies; null where the text is null). */
  readonly bytes: TextBytesOf;
};

/** Options of Beatmap.jsonText(). */
export interface JsonTextOptions {
  /** Indented as `zembra-dump FILE` prints it (default), or one line. */
  indent?: boolean;
}

/** Options of Beatmap.svg(). */
export interface SvgOptions {
  /** Start of the window the playfield shows, in ms; default as zembra-draw. */
  from?: number;
  /** End of that window, in ms; default as zembra-draw. */
  to?: number;
  /** The file name the picture names; default "input". */
  source?: string;
}

/** The map's time as the picture draws it, in ms. */
export interface TimeRanges {
  /** What the timeline spans: the whole map. */
  span: [number, number];
  /** What the playfield shows when no window is given. */
  window: [number, number];
}

/**
 * One parse result. The numbers and texts of the record are properties,
 * read when the result is made; the arrays are tables (or typed arrays for
 * arrays of numbers) read on first use. Holds memory in the module until
 * free().
 */
export declare class Beatmap {
  private constructor();
  /** Each text member's exact bytes (a copy), or null where the text is null. */
  readonly bytes: TextBytes;
  /**
   * Whether the input is a beatmap by its header line. Any bytes parse: an
   * empty file, an image or text without the header line give a record of
   * defaults with no elements, and false here.
   */
  readonly headerFound: boolean;
  /** Whether free() has been called. */
  readonly freed: boolean;
  /**
   * Frees the result's memory in the module; what was read before stays
   * valid. (`using` calls it too where the runtime has Symbol.dispose; it is
   * left out here so that these types need no newer TypeScript library.)
   */
  free(): void;
  /** The text of zembra-dump's JSON for this record, ending in a newline. */
  jsonText(options?: JsonTextOptions): string;
  /** zembra-dump's JSON for this record, as a value: equal value for value. */
  toJSON(): Record<string, unknown>;
  /** zembra-draw's picture of the map, as SVG text. */
  svg(options?: SvgOptions): string;
  /** The span of the picture's timeline and its default window. */
  timeRanges(): TimeRanges;
}
export interface Beatmap extends BeatmapMembers, BeatmapArrays {}

/** A failure of the package or of the engine's helper. */
export declare class ZembraError extends Error {
  /** 'memory', 'argument', 'freed', 'load', or another status of the helper. */
  readonly code: string;
}
