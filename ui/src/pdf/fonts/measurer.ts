// Text measuring with the very font files that will be embedded: glyph-by-glyph
// fallback through a fixed chain of families, greedy line wrapping.

import * as fontkit from 'fontkit';
import { getScript } from 'unicode-properties';
import { fallbackChain, familyCovers } from './catalogue';
import { catalogueFace, isDiscovering, isLoaded, loadedFile, loadedGeneration, want, type CatalogueFaceRef } from './loadedFaces';
import { hasParts, isCombiningMark, markClusters, mayHaveParts, typedOffsets } from './markClusters';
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
  /**
   * The text as it is handed to the renderer: each letter with combining marks, and each letter a
   * font holds only as its parts, in the form of the font that draws it (see markClusters).
   */
  drawnForm(text: string, face: string, weight: number, italic?: boolean): string;
  /** The characters of a text that no font of the family's chain can print, each once. */
  missing(text: string, face?: string, weight?: number, italic?: boolean): number[];
  /** The font that draws a family at a weight and style, or none. */
  fontFor(family: string, weight: number, italic: boolean): ParsedFont | undefined;
  /**
   * How a one-line text stands on its line, in ems: `ascent`, where the renderer puts the
   * baseline under the line's top (the largest ascent of the fonts drawing it), `depth`,
   * how far its lowest glyph's outline reaches under the baseline, and `top`, how far its
   * highest glyph's outline reaches above it.
   */
  lineExtent(text: string, face: string, weight: number, italic?: boolean): LineExtent;
  /** How many texts each of its caches keeps now (for watching its memory). */
  kept(): { runs: number; widths: number; extents: number; lines: number };
}

export interface LineExtent {
  ascent: number;
  depth: number;
  top: number;
}

/** Loads a catalogue face at once, where the platform can (Node reads the file). */
export type FaceLoader = (ref: CatalogueFaceRef) => ParsedFont;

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

/**
 * Characters drawn in the font of the character before them: the soft hyphen, control characters
 * (a line feed between the lines of a text) and the zero-width joiners that shape Indian scripts.
 * The renderer does the same, so a line feed never opens a run in a font of its own.
 */
export const keepsPreviousFont = (cp: number): boolean => cp === SOFT_HYPHEN || cp < 0x20 || cp === 0x7f || cp === 0x200c || cp === 0x200d;

/**
 * The dandas, shared by the scripts of India: drawn in the face of the run they
 * end when it has them (as the renderer does), so that a Bengali or Gurmukhi
 * text does not bring in a Devanagari face for its full stops.
 */
export const isSharedDanda = (cp: number): boolean => cp === 0x0964 || cp === 0x0965;

/** Where a word starts after a space: before a character that picks its own font (not one that keeps the previous font, nor a danda). */
const WORD_START = /(?<= )(?=[^ \u0000-\u001f\u007f\u00ad\u200c\u200d\u0964\u0965])/u;

/** Whether a character needs a glyph to be printed (controls and invisible joiners do not). */
export const needsGlyph = (cp: number): boolean => !NEVER_MISSING.has(cp) && cp >= 0x20 && cp !== 0x7f;

/**
 * A stand-in for a face that is not loaded yet, while a render finds out which faces it needs:
 * it knows the family's characters from the catalogue; its widths are of no use and never drawn.
 */
function placeholderFont(family: string): ParsedFont {
  return {
    unitsPerEm: 1000,
    numGlyphs: 0,
    characterSet: [],
    hasGlyphForCodePoint: (cp) => familyCovers(family, cp),
    glyphForCodePoint: () => ({ id: 0 }),
    layout: (text) => ({ positions: Array.from(text, () => ({ xAdvance: 500 })) }),
    ascent: 1000,
    descent: -300,
    lineGap: 0,
  };
}

/**
 * Scripts whose letters the renderer shapes decomposed (NFD), keeping the text as typed for the
 * PDF's text: a run is measured in that form, as a long syllable shaped composed may come out
 * another width.
 */
const SHAPED_DECOMPOSED = ['Bengali', 'Devanagari', 'Gujarati', 'Gurmukhi', 'Kannada', 'Khmer', 'Malayalam', 'Myanmar', 'Oriya', 'Sinhala', 'Tamil', 'Telugu', 'Tibetan']
  .map((s) => `\\p{Script=${s}}`).join('|');
const HAS_SHAPED_DECOMPOSED = new RegExp(SHAPED_DECOMPOSED, 'u');
/** The blocks of those scripts: a quick look whether a text may hold one of their letters. */
const MAY_BE_SHAPED_DECOMPOSED = /[\u0900-\u0dff\u0f00-\u109f\u1780-\u17ff]/;
const SHAPED_DECOMPOSED_CHARS = new RegExp(`(?:${SHAPED_DECOMPOSED})+`, 'gu');

/** A run's text as the renderer shapes it: the letters of the scripts above decomposed, others as they are. */
const shapedForm = (run: string): string =>
  (MAY_BE_SHAPED_DECOMPOSED.test(run) && HAS_SHAPED_DECOMPOSED.test(run) ? run.replace(SHAPED_DECOMPOSED_CHARS, (m) => m.normalize('NFD')) : run);

/** The offsets just after each space and hyphen-minus of a text, in order. */
function breakerEnds(text: string): number[] {
  const ends: number[] = [];
  for (let i = 0; i < text.length; i += 1) if (text[i] === ' ' || text[i] === '-') ends.push(i + 1);
  return ends;
}

/** For each offset of a text, how many spaces and hyphen-minuses come before it. */
function breakerCounts(text: string): Int32Array {
  const counts = new Int32Array(text.length + 1);
  for (let i = 0; i < text.length; i += 1) counts[i + 1] = counts[i] + (text[i] === ' ' || text[i] === '-' ? 1 : 0);
  return counts;
}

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

/** Texts each cache of a measurer keeps at most, before it starts over. */
export const TEXTS_KEPT = 20_000;

/** A text's key in the measurer's caches: the text with its face, weight and style. */
const textKey = (text: string, face: string, weight: number, italic: boolean): string => `${face}\u0000${weight}\u0000${italic ? 1 : 0}\u0000${text}`;

/**
 * Values kept for texts while the loaded faces stay the same (their generation), at most TEXTS_KEPT:
 * a read with another generation, or a full cache, starts it afresh, so that typing new texts
 * does not grow it without end.
 */
function keptWhileFacesStay<T>(): { get: (key: string, generation: number) => T | undefined; set: (key: string, value: T) => void; size: () => number } {
  const kept = new Map<string, T>();
  let keptGeneration = -1;
  return {
    get(key, generation) {
      if (generation !== keptGeneration || kept.size >= TEXTS_KEPT) {
        kept.clear();
        keptGeneration = generation;
      }
      return kept.get(key);
    },
    set: (key, value) => void kept.set(key, value),
    size: () => kept.size,
  };
}

export function createMeasurer(loadNow?: FaceLoader): Measurer {
  // The advances of the runs measured: for each run's text, by the font that drew it (keyed by the text
  // itself, whose hash the engine keeps, as a long note is measured again and again while it is broken).
  const widthCache = keptWhileFacesStay<Map<ParsedFont, { units: number; glyphs: number }>>();
  const placeholders = new Map<string, ParsedFont>();
  const standIns = new Set<ParsedFont>();

  /**
   * A catalogue face: the loaded font; while a render finds its faces, a placeholder (the face is
   * noted and loaded before the render runs again); else loaded at once where that is possible.
   */
  function catalogueFont(family: string, weight: number, italic: boolean): ParsedFont | undefined {
    const ref = catalogueFace(family, weight, italic);
    if (!ref) return undefined;
    if (isLoaded(ref)) return loadedFile(ref.path);
    if (isDiscovering()) {
      want(ref);
      let p = placeholders.get(family);
      if (!p) {
        p = placeholderFont(family);
        placeholders.set(family, p);
        standIns.add(p);
      }
      return p;
    }
    if (loadNow) return loadNow(ref);
    throw new Error(`font ${ref.path} was not preloaded`);
  }

  function fontFor(family: string, weight: number, italic: boolean): ParsedFont | undefined {
    const user = userFamilyFont(family, weight, italic);
    if (user !== 'not-a-user-family') return user ?? undefined;
    return catalogueFont(family, weight, italic);
  }

  // The runs of the texts measured with the faces loaded now (a plan measures the same texts many
  // times); runs that took a stand-in face are not kept, so every render that meets them notes the face.
  const runsCache = keptWhileFacesStay<Array<[ParsedFont, string]>>();

  /**
   * A text's runs as the renderer shapes them: its fonts are picked for the letters of the scripts
   * it decomposes, decomposed (a font may have "ऩ" and not the nukta of "न" + "़").
   */
  function runs(text: string, face: string, weight: number, italic: boolean): Array<[ParsedFont, string]> {
    const generation = loadedGeneration();
    const key = textKey(text, face, weight, italic);
    const kept = runsCache.get(key, generation);
    if (kept) return kept;
    const out = textRuns(shapedForm(drawnForm(text, face, weight, italic)), face, weight, italic);
    if (loadedGeneration() === generation && !out.some(([font]) => standIns.has(font))) runsCache.set(key, out);
    return out;
  }

  /**
   * The font of each code point: the first family of the chain whose font has a glyph for it, else
   * the last font of the chain that is loaded (the renderer's last font for the text). A catalogue
   * face that is not loaded is looked at only when its family has the character, so a text loads
   * the fallback faces of its own scripts and no others. Characters that keep the previous font
   * stay in it.
   */
  function textRuns(text: string, face: string, weight: number, italic: boolean): Array<[ParsedFont, string]> {
    // A run ends where the font changes and, as the renderer itemizes text,
    // where a new script starts (characters common to all scripts join the run
    // they are in), so that every run is shaped the way it will be drawn.
    const chain = fallbackChain(face);
    const fonts: Array<ParsedFont | null | undefined> = new Array(chain.length);
    const at = (i: number): ParsedFont | undefined => {
      if (fonts[i] === undefined) fonts[i] = fontFor(chain[i], weight, italic) ?? null;
      return fonts[i] ?? undefined;
    };
    /** A catalogue face not loaded yet (its coverage tells whether it is worth loading). */
    const unloaded = chain.map((family) => {
      const ref = catalogueFace(family, weight, italic);
      return ref !== undefined && !isLoaded(ref);
    });
    const pick = (cp: number): ParsedFont => {
      for (let i = 0; i < chain.length; i += 1) {
        if (unloaded[i] && !familyCovers(chain[i], cp)) continue;
        const f = at(i);
        if (f?.hasGlyphForCodePoint(cp)) return f;
      }
      for (let i = chain.length - 1; i > 0; i -= 1) {
        if (unloaded[i]) continue;
        const f = at(i);
        if (f) return f;
      }
      const own = at(0);
      if (!own) throw new Error(`no font for ${face}`);
      return own;
    };
    /** The first font of the chain that has every character of a letter and its marks. */
    const pickWhole = (cps: readonly number[]): ParsedFont | undefined => {
      for (let i = 0; i < chain.length; i += 1) {
        if (unloaded[i] && !cps.every((cp) => familyCovers(chain[i], cp))) continue;
        const f = at(i);
        if (f && cps.every((cp) => f.hasGlyphForCodePoint(cp))) return f;
      }
      return undefined;
    };
    const starts = scriptRunStarts(text);
    const out: Array<[ParsedFont, string]> = [];
    let current: ParsedFont | undefined;
    let buf = '';
    let index = 0;
    // A letter with combining marks is drawn whole in the first font that has it all, so that its
    // marks are attached to it; its marks follow it into that font.
    let letterFont: ParsedFont | undefined;
    let marksLeft = 0;
    for (const ch of text) {
      const cp = ch.codePointAt(0) as number;
      let font: ParsedFont;
      if (marksLeft > 0) {
        marksLeft -= 1;
        font = letterFont as ParsedFont;
      } else {
        font = current && (keepsPreviousFont(cp) || (isSharedDanda(cp) && current.hasGlyphForCodePoint(cp))) ? current : pick(cp);
        const after = index + ch.length;
        if (after < text.length && isCombiningMark(text.charCodeAt(after)) && !isCombiningMark(cp)) {
          const letter = [cp];
          for (let k = after; k < text.length && isCombiningMark(text.charCodeAt(k)); k += 1) letter.push(text.charCodeAt(k));
          const whole = pickWhole(letter);
          if (whole) {
            font = whole;
            letterFont = whole;
            marksLeft = letter.length - 1;
          }
        }
      }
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

  const forms = keptWhileFacesStay<string>();

  /**
   * A letter (with its marks) in the form of the first font of the chain that draws all of it: as
   * the font library shapes it there (composed where that font has the composed letter, else as
   * its parts); as typed when no font draws it; null while a font it may need is not loaded yet.
   */
  function letterForm(letter: string, face: string, weight: number, italic: boolean): string | null {
    const parts = Array.from(letter.normalize('NFD'), (c) => c.codePointAt(0) as number);
    const whole = Array.from(letter.normalize('NFC'), (c) => c.codePointAt(0) as number);
    for (const family of fallbackChain(face)) {
      const ref = catalogueFace(family, weight, italic);
      if (ref && !isLoaded(ref) && !parts.every((cp) => familyCovers(family, cp)) && !whole.every((cp) => familyCovers(family, cp))) continue;
      const font = fontFor(family, weight, italic);
      if (!font) continue;
      if (standIns.has(font)) return null;
      const cps = (font.layout(letter, undefined, undefined, undefined, 'ltr').glyphs ?? []).flatMap((g) => g.codePoints ?? []);
      if (cps.length > 0 && cps.every((cp) => font.hasGlyphForCodePoint(cp))) return String.fromCodePoint(...cps);
    }
    return letter;
  }

  /** A text's letters as typed and in the form they are drawn in, pair by pair. */
  function letterForms(text: string, face: string, weight: number, italic: boolean): Array<[string, string]> {
    const generation = loadedGeneration();
    return markClusters(text).map((letter) => {
      if (!hasParts(letter)) return [letter, letter];
      const key = textKey(letter, face, weight, italic);
      let form = forms.get(key, generation);
      if (form === undefined) {
        const found = letterForm(letter, face, weight, italic);
        if (found === null) return [letter, letter];
        form = found;
        if (loadedGeneration() === generation) forms.set(key, form);
      }
      return [letter, form];
    });
  }

  function drawnForm(text: string, face: string, weight: number, italic = false): string {
    if (!mayHaveParts(text)) return text;
    let out = '';
    for (const [, form] of letterForms(text, face, weight, italic)) out += form;
    return out;
  }

  function runUnits(font: ParsedFont, text: string): { units: number; glyphs: number } {
    let byFont = widthCache.get(text, loadedGeneration());
    if (!byFont) {
      byFont = new Map();
      widthCache.set(text, byFont);
    }
    let hit = byFont.get(font);
    if (!hit) {
      const layout = font.layout(text, undefined, undefined, undefined, 'ltr');
      let units = 0;
      for (const p of layout.positions) units += p.xAdvance;
      hit = { units, glyphs: layout.positions.length };
      byFont.set(font, hit);
    }
    return hit;
  }

  function measureWidth(text: string, face: string, weight: number, italic = false, size: number, letterSpacing = 0): number {
    if (!text) return 0;
    let width = 0;
    for (const [font, run] of runs(text, face, weight, italic)) {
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
    const italic = style.italic ?? false;
    const all = runs(text, style.face, style.weight, italic);
    if (all.length <= 1) return breakPieces(text);
    // The runs are of the text as shaped, and every break found in them comes just after a space or
    // a hyphen-minus, which the decomposition leaves in their order: each is found in the text as
    // drawn by its count, and between letters, in the text as typed.
    const shaped = all.map(([, r]) => r).join('');
    const drawn = drawnForm(text, style.face, style.weight, italic);
    const forms = drawn === text ? null : letterForms(text, style.face, style.weight, italic);
    const typedAt = forms ? typedOffsets(forms.map(([t]) => t), forms.map(([, d]) => d)) : null;
    const drawnAfter = shaped === drawn ? null : breakerEnds(drawn);
    const shapedCount = drawnAfter ? breakerCounts(shaped) : null;
    const cuts: number[] = [];
    const cut = (at: number) => {
      const inDrawn = drawnAfter && shapedCount ? drawnAfter[shapedCount[at] - 1] : at;
      const typed = typedAt ? typedAt.get(inDrawn) : inDrawn;
      if (typed !== undefined) cuts.push(typed);
    };
    let s = 0;
    for (const [, runText] of all) {
      const e = s + runText.length;
      let at = s;
      for (const piece of breakPieces(runText)) {
        at += piece.length;
        if (at < e) cut(at);
      }
      if (e < shaped.length) {
        const before = shaped[e - 1];
        if (before === ' ' || (before === '-' && shaped[e] !== ' ')) cut(e);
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

  // The lines of the texts broken, while the loaded faces stay the same: a plan breaks the same
  // texts at the same widths again for each form it tries.
  const wrapped = keptWhileFacesStay<readonly string[]>();

  function wrapLines(text: string, width: number, style: TextStyle): string[] {
    const generation = loadedGeneration();
    const key = `${textKey(text, style.face, style.weight, style.italic ?? false)}\u0000${style.size}\u0000${style.letterSpacing ?? 0}\u0000${width}`;
    const kept = wrapped.get(key, generation);
    if (kept) return [...kept];
    const lines = breakLines(text, width, style);
    if (loadedGeneration() === generation) wrapped.set(key, [...lines]);
    return lines;
  }

  function breakLines(text: string, width: number, style: TextStyle): string[] {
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

  const extents = keptWhileFacesStay<LineExtent>();

  /** The extent of a piece of text as shaped in its runs; null while a run took a stand-in face. */
  function shapedExtent(text: string, face: string, weight: number, italic: boolean): LineExtent | null {
    let ascent = 0;
    let depth = 0;
    let top = 0;
    let standIn = false;
    for (const [font, run] of runs(text, face, weight, italic)) {
      if (standIns.has(font)) standIn = true;
      if (!font.unitsPerEm) continue;
      ascent = Math.max(ascent, font.ascent / font.unitsPerEm);
      const { glyphs = [], positions } = font.layout(run, undefined, undefined, undefined, 'ltr');
      glyphs.forEach((g, i) => {
        // A glyph the shaper moves down or up (a letter stacked under a conjunct, under another
        // stacked one) inks there; the room of its outline where it stands is kept as well.
        const rise = positions[i]?.yOffset ?? 0;
        const box = g.cbox;
        if (Number.isFinite(box.minY)) depth = Math.max(depth, -Math.min(box.minY, box.minY + rise) / font.unitsPerEm);
        if (Number.isFinite(box.maxY)) top = Math.max(top, Math.max(box.maxY, box.maxY + rise) / font.unitsPerEm);
      });
    }
    return standIn ? null : { ascent, depth, top };
  }

  /**
   * A text's extent from those of its words (each with the spaces after it), each shaped once and
   * kept: no mark reaches across a space, and each word takes the fonts it takes in the whole text
   * (a break is made only before a character that picks its own font), so while a note is typed
   * only the word that changed is shaped again.
   */
  function lineExtent(text: string, face: string, weight: number, italic = false): LineExtent {
    const generation = loadedGeneration();
    const key = textKey(text, face, weight, italic);
    const kept = extents.get(key, generation);
    if (kept) return kept;
    const out = { ascent: 0, depth: 0, top: 0 };
    let whole = true;
    for (const word of text.split(WORD_START)) {
      const wordKey = textKey(word, face, weight, italic);
      let e = extents.get(wordKey, generation) ?? null;
      if (!e) {
        e = shapedExtent(word, face, weight, italic);
        if (e) extents.set(wordKey, e);
      }
      if (!e) {
        whole = false;
        e = { ascent: 0, depth: 0, top: 0 };
      }
      out.ascent = Math.max(out.ascent, e.ascent);
      out.depth = Math.max(out.depth, e.depth);
      out.top = Math.max(out.top, e.top);
    }
    if (whole) extents.set(key, out);
    return out;
  }

  /** Whether a family of a chain has a glyph: a user family by its font, a catalogue family by its coverage. */
  function familyHas(family: string, weight: number, italic: boolean, cp: number): boolean {
    const user = userFamilyFont(family, weight, italic);
    if (user !== 'not-a-user-family') return user?.hasGlyphForCodePoint(cp) ?? false;
    return familyCovers(family, cp);
  }

  function missing(text: string, face = 'IBM Plex Sans', weight = 400, italic = false): number[] {
    const chain = fallbackChain(face);
    const out: number[] = [];
    const has = (cp: number) => chain.some((f) => familyHas(f, weight, italic, cp));
    // A letter some family holds whole, composed or in its parts, is printed in that form.
    const printable = (letter: string) => hasParts(letter)
      && [letter.normalize('NFC'), letter.normalize('NFD')].some((form) => chain.some((f) => Array.from(form).every((c) => familyHas(f, weight, italic, c.codePointAt(0) as number))));
    const byLetter = mayHaveParts(text);
    for (const letter of byLetter ? markClusters(text) : [text]) {
      if (byLetter && printable(letter)) continue;
      for (const ch of letter) {
        const cp = ch.codePointAt(0) as number;
        if (!needsGlyph(cp) || out.includes(cp)) continue;
        if (!has(cp)) out.push(cp);
      }
    }
    return out;
  }

  const kept = () => ({ runs: runsCache.size(), widths: widthCache.size(), extents: extents.size(), lines: wrapped.size() });

  return { measureWidth, wrapLines, drawnForm, missing, fontFor, lineExtent, kept };
}

let installed: Measurer | null = null;

export const setMeasurer = (m: Measurer | null): void => {
  installed = m;
};

export function getMeasurer(): Measurer {
  if (!installed) throw new Error('No text measurer installed; call setMeasurer(createMeasurer(...)) first');
  return installed;
}
