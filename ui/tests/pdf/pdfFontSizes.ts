// The font sizes a PDF draws its text at: every size set by a text operator
// ("/F1 7.5 Tf") in the file's content streams, inflated where compressed.
import { inflateSync } from 'node:zlib';

const latin1 = (b: Uint8Array) => Buffer.from(b).toString('latin1');

export function pdfFontSizes(bytes: Uint8Array): number[] {
  const buf = Buffer.from(bytes);
  const sizes: number[] = [];
  let at = 0;
  for (;;) {
    const s = buf.indexOf('stream', at, 'latin1');
    if (s < 0) break;
    at = s + 6;
    if (latin1(buf.subarray(s - 3, s)) === 'end') continue;
    let start = at;
    if (buf[start] === 0x0d) start += 1;
    if (buf[start] === 0x0a) start += 1;
    const end = buf.indexOf('endstream', start, 'latin1');
    if (end < 0) break;
    const body = buf.subarray(start, end);
    let text: string;
    try {
      text = latin1(inflateSync(body));
    } catch {
      text = latin1(body);
    }
    for (const m of text.matchAll(/\/F\d+ ([\d.]+) Tf/g)) sizes.push(Number(m[1]));
    at = end + 9;
  }
  return sizes;
}
