// Text measuring with the very font files that will be embedded: glyph-by-glyph
// fallback through a fixed chain of families, greedy line wrapping.

import * as fontkit from 'fontkit';
import { getScript } from 'unicode-properties';
import { catalogueFamily, fallbackChain, familyFaces, pickFace } from './catalogue';
import type { ParsedFont } from './parsedFont';
import { setUserFontParser, userFamilyFont } from './userFamilies';

export type { ParsedFont } from './parsedFont';

export interface TextStyle {
  face: string;
  weight: number;
  italic?: boolean;
  size: number;
  letterSpacing?: number;
}

export interface Measurer {
  measureWidth(text: string, face: string, weight: number, italic: boolean | undefined, size: number, letterSpacing?: number): number;
  wrapLines(text: string, width: number, style: TextStyle): string[];
  missing(text: string, face?: string): number[];
  /** The font that draws a family at a weight and style, or none. */
  fontFor(family: string, weight: number, italic: boolean): ParsedFont | undefined;
}

export type FontFileReader = (relativePath: string) => Uint8Array;

export const parseFontBytes = (bytes: Uint8Array): ParsedFont => fontkit.create(bytes as Buffer) as unknown as ParsedFont;
setUserFontParser(parseFontBytes);

const SOFT_HYPHEN = 0xad;
const SCRIPTLESS = new Set(['Common', 'Inherited', 'Unknown']);

/** UTF-16 offsets at which a new script run starts (never 0). */
export function scriptRunStarts(text: string): Set<number> {
  const starts = new Set<number>();
  let last = 'Unknown';
  for (let i = 0; i < text.length; i += 1) {
    const script = getScript(text.charCodeAt(i));
    if (script !== last && !SCRIPTLESS.has(script)) {
      if (i > 0) starts.add(i);
      last = script;
    }
  }
  return starts;
}
const NEVER_MISSING = new Set([0xad, 0x200c, 0x200d]);

/** Pieces of a text as line breaking sees them: after a hyphen-minus inside a word, or a word with its spaces. */
export const BREAK_PIECE = /[^ -]+-(?=[^ ])|[^ ]+ *|^ +/gy;

export function breakPieces(text: string): string[] {
  const pieces: string[] = [];
  BREAK_PIECE.lastIndex = 0;
  let guard = 0;
  while (BREAK_PIECE.lastIndex < text.length && guard++ <= text.length) {
    const at = BREAK_PIECE.lastIndex;
    const m = BREAK_PIECE.exec(text);
    if (!m || m[0] === '') {
      // spaces that are not at the start: attach them to the previous piece
      const rest = /^ +/.exec(text.slice(at));
      const len = rest ? rest[0].length : 1;
      if (pieces.length) pieces[pieces.length - 1] += text.slice(at, at + len);
      else pieces.push(text.slice(at, at + len));
      BREAK_PIECE.lastIndex = at + len;
      continue;
    }
    pieces.push(m[0]);
  }
  return pieces;
}

/** Splits a word (no spaces) after each hyphen-minus that a character follows, as wrapLines does. */
export function hyphenateWord(word: string): string[] {
  if (!word.includes('-')) return [word];
  const parts = breakPieces(word);
  return parts.length > 0 ? parts : [word];
}

export function createMeasurer(reader: FontFileReader): Measurer {
  const parsed = new Map<string, ParsedFont>();
  const widthCache = new Map<ParsedFont, Map<string, { units: number; glyphs: number }>>();

  function catalogueFont(family: string, weight: number, italic: boolean): ParsedFont | undefined {
    const fam = catalogueFamily(family);
    if (!fam) return undefined;
    const face = pickFace(familyFaces(fam), weight, italic ? 'italic' : 'normal');
    if (!face) return undefined;
    const path = `${fam.folder}/${face.file}`;
    let font = parsed.get(path);
    if (!font) {
      font = parseFontBytes(reader(path));
      parsed.set(path, font);
    }
    return font;
  }

  function fontFor(family: string, weight: number, italic: boolean): ParsedFont | undefined {
    const user = userFamilyFont(family, weight, italic);
    if (user !== 'not-a-user-family') return user ?? undefined;
    return catalogueFont(family, weight, italic);
  }

  const chainCache = new Map<string, ParsedFont[]>();
  function fontsOf(face: string, weight: number, italic: boolean): ParsedFont[] {
    const key = `${face}|${weight}|${italic}`;
    let list = chainCache.get(key);
    if (!list) {
      list = fallbackChain(face).map((f) => fontFor(f, weight, italic)).filter((f): f is ParsedFont => f !== undefined);
      if (!face.startsWith('user:')) chainCache.set(key, list);
    }
    return list;
  }

  function runs(text: string, fonts: ParsedFont[]): Array<[ParsedFont, string]> {
    // A run ends where the font changes and, as the renderer itemizes text,
    // where a new script starts (characters common to all scripts join the run
    // they are in), so that every run is shaped the way it will be drawn.
    const starts = scriptRunStarts(text);
    const out: Array<[ParsedFont, string]> = [];
    let current: ParsedFont | undefined;
    let buf = '';
    let index = 0;
    for (const ch of text) {
      const cp = ch.codePointAt(0) as number;
      let font: ParsedFont;
      if (cp === SOFT_HYPHEN && current) font = current;
      else font = fonts.find((f) => f.hasGlyphForCodePoint(cp)) ?? fonts[fonts.length - 1];
      if ((font !== current || starts.has(index)) && buf) {
        out.push([current as ParsedFont, buf]);
        buf = '';
      }
      current = font;
      buf += ch;
      index += ch.length;
    }
    if (buf && current) out.push([current, buf]);
    return out;
  }

  function runUnits(font: ParsedFont, text: string): { units: number; glyphs: number } {
    let cache = widthCache.get(font);
    if (!cache) {
      cache = new Map();
      widthCache.set(font, cache);
    }
    let hit = cache.get(text);
    if (!hit) {
      const layout = font.layout(text, undefined, undefined, undefined, 'ltr');
      let units = 0;
      for (const p of layout.positions) units += p.xAdvance;
      hit = { units, glyphs: layout.positions.length };
      cache.set(text, hit);
    }
    return hit;
  }

  function measureWidth(text: string, face: string, weight: number, italic = false, size: number, letterSpacing = 0): number {
    if (!text) return 0;
    const fonts = fontsOf(face, weight, italic);
    if (fonts.length === 0) throw new Error(`no font for ${face}`);
    let width = 0;
    for (const [font, run] of runs(text, fonts)) {
      const { units, glyphs } = runUnits(font, run);
      width += (units * size) / font.unitsPerEm + glyphs * letterSpacing;
    }
    return width;
  }

  /**
   * Pieces as the renderer breaks them: it hyphenates the part of a word in
   * each run (font or script) on its own, so within a run the pieces are those
   * of breakPieces, and at a run boundary inside a word a line may break only
   * when the run ends with a hyphen-minus.
   */
  function linePieces(text: string, style: TextStyle): string[] {
    const fonts = fontsOf(style.face, style.weight, style.italic ?? false);
    const all = runs(text, fonts);
    if (all.length <= 1) return breakPieces(text);
    const cuts: number[] = [];
    let s = 0;
    for (const [, runText] of all) {
      const e = s + runText.length;
      let at = s;
      for (const piece of breakPieces(runText)) {
        at += piece.length;
        if (at < e) cuts.push(at);
      }
      if (e < text.length) {
        const before = text[e - 1];
        if (before === ' ' || (before === '-' && text[e] !== ' ')) cuts.push(e);
      }
      s = e;
    }
    const pieces: string[] = [];
    let from = 0;
    for (const cut of cuts) {
      pieces.push(text.slice(from, cut));
      from = cut;
    }
    pieces.push(text.slice(from));
    return pieces.filter((p) => p !== '');
  }

  function wrapLines(text: string, width: number, style: TextStyle): string[] {
    const measure = (t: string) => measureWidth(t, style.face, style.weight, style.italic ?? false, style.size, style.letterSpacing ?? 0);
    // A line that ends at a hyphen is as wide as the renderer sees it: its last glyph's
    // advance includes the kerning with the first character of the next line.
    const lineWidth = (candidate: string, next: string | undefined): number => {
      const trimmed = candidate.replace(/\s+$/, '');
      if (next === undefined || !trimmed.endsWith('-') || trimmed !== candidate) return measure(trimmed);
      const first = Array.from(next)[0];
      return measure(trimmed + first) - measure(first);
    };
    const pieces = linePieces(text, style);
    const lines: string[] = [];
    let line = '';
    for (let i = 0; i < pieces.length; i += 1) {
      const piece = pieces[i];
      if (line === '' || lineWidth(line + piece, pieces[i + 1]) <= width + 0.000001) {
        line += piece;
        continue;
      }
      lines.push(line.replace(/\s+$/, ''));
      line = piece;
    }
    if (line !== '') lines.push(line.replace(/\s+$/, ''));
    return lines;
  }

  function missing(text: string, face = 'IBM Plex Sans'): number[] {
    const fonts = fontsOf(face, 400, false);
    const out: number[] = [];
    for (const ch of text) {
      const cp = ch.codePointAt(0) as number;
      if (NEVER_MISSING.has(cp) || out.includes(cp)) continue;
      if (!fonts.some((f) => f.hasGlyphForCodePoint(cp))) out.push(cp);
    }
    return out;
  }

  return { measureWidth, wrapLines, missing, fontFor };
}

let installed: Measurer | null = null;

export const setMeasurer = (m: Measurer | null): void => {
  installed = m;
};

export function getMeasurer(): Measurer {
  if (!installed) throw new Error('No text measurer installed; call setMeasurer(createMeasurer(...)) first');
  return installed;
}
