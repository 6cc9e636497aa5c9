// Text cleaning, line splitting and chunking of long unspaced texts.

export function cleanText(text: string | null | undefined): string {
  return String(text ?? '')
    .replace(/\r\n?/g, '\n')
    .replace(/[\t\n\v\f\u00a0]/g, ' ')
    .replace(/[\u0000-\u001f\u007f-\u009f\u200b\ufeff]/g, '')
    .replace(/ {2,}/g, ' ')
    .trim();
}

export function textLines(text: string | null | undefined): string[] {
  return String(text ?? '')
    .replace(/\r/g, '\n')
    .split('\n')
    .map(cleanText)
    .filter((line) => line !== '');
}

/** Cuts a text after "@", ".", "/", "-" or "_" and packs the pieces into chunks of at most n characters. */
export function chunkText(text: string, n: number): string[] {
  const size = Math.max(1, Math.floor(n));
  const pieces = text.match(/[^@./\-_]*[@./\-_]|[^@./\-_]+$/g) ?? [];
  const chunks: string[] = [];
  let current = '';
  for (let piece of pieces) {
    if (current.length + piece.length <= size) {
      current += piece;
      continue;
    }
    if (current) chunks.push(current);
    current = '';
    while (piece.length > size) {
      chunks.push(piece.slice(0, size));
      piece = piece.slice(size);
    }
    current = piece;
  }
  if (current) chunks.push(current);
  return chunks;
}
