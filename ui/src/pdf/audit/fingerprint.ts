// The layout fingerprint: SHA-256 over the positions and texts of everything drawn.

import type { NNode, NPage } from './normalize';

/** Rounded to tenths, halves upward, in the shortest form that reads back the same. */
export function tenth(n: number): number {
  const r = Math.floor(n * 10 + 0.5) / 10;
  return Object.is(r, -0) ? 0 : r;
}

type Item = Array<string | number | string[]>;

function items(nodes: NNode[], out: Item[]): Item[] {
  for (const n of nodes) {
    const b = [tenth(n.box.x), tenth(n.box.y), tenth(n.box.w), tenth(n.box.h)];
    if (n.type === 'text') out.push(['t', ...b, (n.lines ?? []).map((l) => l.text)]);
    else if (n.type === 'image') out.push(['i', ...b]);
    items(n.children, out);
  }
  return out;
}

function jsonString(s: string): string {
  let out = '"';
  for (const ch of s) {
    const c = ch.codePointAt(0) as number;
    if (ch === '"') out += '\\"';
    else if (ch === '\\') out += '\\\\';
    else if (c < 0x20) {
      const esc: Record<number, string> = { 8: '\\b', 9: '\\t', 10: '\\n', 12: '\\f', 13: '\\r' };
      out += esc[c] ?? `\\u${c.toString(16).padStart(4, '0')}`;
    } else out += ch;
  }
  return `${out}"`;
}

function write(v: unknown): string {
  if (typeof v === 'number') return String(v);
  if (typeof v === 'string') return jsonString(v);
  if (Array.isArray(v)) return `[${v.map(write).join(',')}]`;
  throw new Error('unexpected value in fingerprint');
}

export function fingerprintText(pages: NPage[]): string {
  return write(pages.map((p) => [tenth(p.width), tenth(p.height), items(p.nodes, [])]));
}

export async function sha256Hex(bytes: Uint8Array): Promise<string> {
  const digest = await globalThis.crypto.subtle.digest('SHA-256', bytes as BufferSource);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

export async function layoutFingerprint(pages: NPage[]): Promise<string> {
  return sha256Hex(new TextEncoder().encode(fingerprintText(pages)));
}
