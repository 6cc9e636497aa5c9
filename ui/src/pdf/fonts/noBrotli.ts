// The font engine reads WOFF2 files through a brotli decoder. Tovrin refuses WOFF2 fonts before
// they reach the engine (they embed in a PDF without outlines), so the renderer is built with this
// stand-in instead of the decoder: less code to load and no dictionary to unpack at start.
export function decompress(): never {
  throw new Error('WOFF2 fonts cannot be used. Use the TTF or OTF file.');
}
