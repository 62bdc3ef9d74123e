// Text of a parse result. The engine's text members are views of the input
// bytes; here each becomes a string decoded the standard way (every maximal
// invalid UTF-8 sequence becomes one U+FFFD, as browsers, .NET and Rust's
// lossy conversion do), and its exact bytes stay available as a copy.

// ignoreBOM keeps a byte-order mark that stands inside a value: the text is
// the value's bytes, decoded, with nothing taken away.
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });

/** The string of `size` bytes at `data` of `heap`; null for a null view. */
export function decodeText(heap, data, size) {
  if (data === 0) return null;
  // Most texts of a map are short and ASCII; building those directly saves
  // the decoder's fixed cost per call.
  if (size <= 16) {
    let ascii = '';
    for (let i = 0; i < size; ++i) {
      const byte = heap[data + i];
      if (byte >= 0x80) return decoder.decode(heap.subarray(data, data + size));
      ascii += String.fromCharCode(byte);
    }
    return ascii;
  }
  return decoder.decode(heap.subarray(data, data + size));
}

/** A copy of the `size` bytes at `data` of `heap`; null for a null view. */
export function copyBytes(heap, data, size) {
  return data === 0 ? null : heap.slice(data, data + size);
}

/** One byte as text by the same rule: itself when ASCII, else U+FFFD. */
export function decodeChar(byte) {
  return byte < 0x80 ? String.fromCharCode(byte) : '\uFFFD';
}

/** Text made in the module (JSON, SVG), which is valid UTF-8 by construction. */
export function decodeOwnText(heap, data, size) {
  return decoder.decode(heap.subarray(data, data + size));
}
