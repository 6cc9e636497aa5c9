// Text measures: widths, sizes that fit, and the lines and chunks a text breaks into; every height
// planned with them is the height the renderer lays out (the renderer breaks lines the same way).
// The items table's cells and planner are in itemsTable.ts, the rules of a column of codes in
// codeColumn.ts.

import { getMeasurer, type TextStyle } from '../fonts/measurer';
import { mayHaveParts } from '../fonts/markClusters';
import { roleLetterSpacing, roleMinSize, roleStyle, type Role, type RoleRef } from '../model/typography';
import { resolveFace } from '../model/userFonts';
import { isMoneyText } from '../model/format';
import { DIGIT_CLASS, isDigit } from '../../invoice/numberText';

export interface TextOverrides {
  family?: string;
  face?: string;
  weight?: number;
  italic?: boolean;
  size?: number;
}

export const applyCaps = (role: RoleRef, text: string): string => (roleStyle(role).caps ? text.toUpperCase() : text);

/**
 * The text as the renderer draws it: upper-cased for caps roles and without
 * soft hyphens (which the renderer drops; they are never break points here).
 */
export const drawnText = (role: RoleRef, text: string): string => applyCaps(role, text).replace(/\u00ad/g, '');
export const withoutSoftHyphens = (text: string): string => text.replace(/\u00ad/g, '');

/**
 * A text as the kit hands it to the renderer: its letters with combining marks, and letters a font
 * holds only as their parts, written in the form of the font that draws them (upper-cased first in
 * a caps role), which is the form the measurer measures; any other text as it is.
 */
export function drawnLetters(role: RoleRef, text: string, o: TextOverrides = {}): string {
  if (!mayHaveParts(text)) return text;
  const s = roleTextStyle(role, o);
  const cased = applyCaps(role, text);
  const drawn = getMeasurer().drawnForm(cased, s.face, s.weight, s.italic);
  return drawn === cased ? text : drawn;
}

/** The resolved drawing style of a role. */
export function roleTextStyle(role: RoleRef, o: TextOverrides = {}): TextStyle {
  const r = roleStyle(role);
  const size = o.size ?? r.size;
  return {
    face: o.family ?? resolveFace(o.face ?? r.face),
    weight: o.weight ?? r.weight,
    italic: o.italic ?? r.italic ?? false,
    size,
    letterSpacing: roleLetterSpacing(r, size),
  };
}

export function measureRole(role: RoleRef, text: string, o: TextOverrides = {}): number {
  const s = roleTextStyle(role, o);
  return getMeasurer().measureWidth(drawnText(role, text), s.face, s.weight, s.italic, s.size, s.letterSpacing);
}

export function widestWordTexts(texts: readonly string[], role: RoleRef, limit = 72): string[] {
  return texts.map((text) => {
    if (measureRole(role, text) <= limit) return text;
    const words = text.split(/\s+/).filter(Boolean);
    if (words.length === 0) return text;
    let best = words[0];
    let bestW = measureRole(role, best);
    for (const w of words.slice(1)) {
      const width = measureRole(role, w);
      if (width > bestW) {
        best = w;
        bestW = width;
      }
    }
    return best;
  });
}

/** A length rounded to hundredths of a point. */
export const hundredths = (x: number) => Math.round(x * 100) / 100;

export function fitTextSize(text: string, role: RoleRef, width: number, minSize?: number, o: TextOverrides = {}): { size: number; fits: boolean } {
  const r = roleStyle(role);
  const start = o.size ?? r.size;
  const least = minSize !== undefined ? Math.min(start, minSize) : Math.min(start, roleMinSize(r));
  let size = start;
  for (;;) {
    if (measureRole(role, text, { ...o, size }) <= width + 0.000001) return { size, fits: true };
    if (size <= least) return { size: least, fits: false };
    size = Math.max(least, hundredths(size - 0.25));
  }
}

/**
 * The size at which a text fits the width when even the role's least size is
 * too large: for texts that must be drawn whole (amounts, column headers,
 * numbers). Found by the width's proportion to the size, then stepped down by
 * hundredths until it measures within the width.
 */
export function wholeSize(text: string, role: RoleRef, width: number, from: number, o: TextOverrides = {}): number {
  const at = measureRole(role, text, { ...o, size: from });
  if (at <= width + 0.000001) return from;
  let size = Math.max(0.01, Math.floor((from * width) / at * 100) / 100);
  while (size > 0.01 && measureRole(role, text, { ...o, size }) > width + 0.000001) size = hundredths(size - 0.01);
  return size;
}

/** `fitTextSize`, for a text that is never cut: below the least size it keeps shrinking until it fits. */
export function fitWholeSize(text: string, role: RoleRef, width: number, minSize?: number, o: TextOverrides = {}): number {
  const fit = fitTextSize(text, role, width, minSize, o);
  return fit.fits ? fit.size : wholeSize(text, role, width, fit.size, o);
}

/**
 * A one-line text fitted into a width as FitText draws it: its size, and its
 * text, cut with "…" when it does not fit at the least size, unless it is an
 * amount or told to stay whole (a number, a date, a GSTIN), which is drawn
 * whole at whatever size fits.
 */
export function fittedLine(text: string, role: RoleRef, width: number, minSize?: number, o: TextOverrides = {}, whole = false): { text: string; size: number; cut: boolean } {
  const fit = fitTextSize(text, role, width, minSize, o);
  if (fit.fits) return { text, size: fit.size, cut: false };
  if (whole || isMoneyText(text)) return { text, size: wholeSize(text, role, width, fit.size, o), cut: false };
  return { text: ellipsize(text, role, width, fit.size, o), size: fit.size, cut: true };
}

/** The longest prefix of the text, of whole graphemes, that fits the width with "…" after it; the prefix and "…". */
export function ellipsize(text: string, role: RoleRef, width: number, size: number, o: TextOverrides = {}): string {
  const cps = graphemes(text);
  const fits = (n: number) => measureRole(role, cps.slice(0, n).join('').replace(/\s+$/, '') + '…', { ...o, size }) <= width + 0.000001;
  let lo = 0;
  let hi = cps.length;
  if (!fits(0)) return '…';
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (fits(mid)) lo = mid;
    else hi = mid - 1;
  }
  return cps.slice(0, lo).join('').replace(/\s+$/, '') + '…';
}

/**
 * The renderer's line breaker lets a line exceed its box by this much (its box
 * widths pass through single precision); planning with the same allowance keeps
 * planned and drawn lines equal.
 */
export const RENDERER_LINE_SLACK = 0.01;

export function wrapRole(text: string, role: RoleRef, width: number, o: TextOverrides = {}): string[] {
  return getMeasurer().wrapLines(drawnText(role, text), Math.max(1, width) + RENDERER_LINE_SLACK - 0.000001, roleTextStyle(role, o));
}

export const lineCount = (text: string, role: RoleRef, width: number, o: TextOverrides = {}): number =>
  Math.max(1, wrapRole(text, role, width, o).length);

export function textHeight(text: string, role: RoleRef, width: number, o: TextOverrides = {}): number {
  const r = roleStyle(role);
  if (r.leading === undefined) throw new Error('textHeight needs a role with a leading');
  return lineCount(text, role, width, o) * textLeading(role, text, o);
}

/** Devanagari to Sinhala: the scripts of India, whose vowel signs and conjuncts may reach below the letters. */
export const INDIC_SCRIPT = /[\u0900-\u0DFF]/u;

/**
 * The line height a text is drawn with: its role's leading, or, for a text in
 * a script of India whose marks reach lower, the room they need. Between two
 * of its lines a text needs the room from its highest marks to its lowest and a
 * little more. The renderer sets the baseline at the largest ascent of the
 * line's fonts under the line's top, whatever the leading (a space in the
 * role's Latin face counts), so the last line's marks reach as far as that
 * ascent and the lowest glyph's depth: the box holds them, but for the room
 * below it that they may take (`roomBelow`: a table cell's padding), keeping
 * the same little more from the box's edge. A text known to take one line (`oneLine`) needs only
 * the last.
 * Other texts keep the role's leading to the point.
 */
export function textLeading(role: RoleRef, text: string, o: TextOverrides = {}, roomBelow = 0, oneLine = false): number {
  const r = roleStyle(role);
  const leading = r.leading ?? 0;
  if (!INDIC_SCRIPT.test(text)) return leading;
  const s = roleTextStyle(role, o);
  const e = getMeasurer().lineExtent(drawnText(role, text).replace(/\n/g, ' '), s.face, s.weight, Boolean(s.italic));
  // A text known to take one line has no line under it to keep clear of.
  const between = oneLine ? 0 : (e.top + e.depth + INK_CLEARANCE) * s.size;
  const last = (e.ascent + e.depth + INK_CLEARANCE) * s.size - roomBelow;
  return Math.max(leading, Math.ceil(Math.max(between, last) * 10) / 10);
}

/**
 * The room a one-line text leaves between the top of its line and its highest marks: the renderer
 * sets the baseline at the largest ascent of the line's fonts, so a line stacked above it may
 * reach this far into its box and still keep clear of its ink.
 */
export function inkRoomAbove(role: RoleRef, text: string, o: TextOverrides = {}): number {
  const s = roleTextStyle(role, o);
  const drawn = drawnText(role, text);
  const e = getMeasurer().lineExtent(drawn.replace(/\n/g, ' '), s.face, s.weight, Boolean(s.italic));
  return Math.max(0, (lineAscent(drawn.split('\n')[0], s) - e.top) * s.size);
}

/**
 * The ascent, in ems, a line of a text is set on: the largest of its fonts'. A line with a space,
 * or followed by the space it was broken at, holds the role's Latin face; a line of one word with
 * none after it (the last, or one alone) only the fonts of that word.
 */
function lineAscent(line: string, s: TextStyle): number {
  const trimmed = line.trim();
  const full = getMeasurer().lineExtent(line.replace(/\n/g, ' '), s.face, s.weight, Boolean(s.italic)).ascent;
  return trimmed.includes(' ') ? full : getMeasurer().lineExtent(trimmed, s.face, s.weight, Boolean(s.italic)).ascent;
}

/**
 * The most room under its box a text drawn in these lines may be given: with two lines or more, a
 * line of one word with no space after it (the last, or one broken at a hyphen) may be set higher
 * than the line above it (on its own fonts' ascent, under the Latin face's), so its marks come that
 * much nearer; the room may not lower the line height under what keeps those lines clear
 * (textLeading).
 */
export function roomForLines(lines: readonly string[], role: RoleRef, room: number, o: TextOverrides = {}): number {
  if (lines.length < 2 || room <= 0) return room;
  const whole = lines.join(' ');
  if (!INDIC_SCRIPT.test(whole)) return room;
  const s = roleTextStyle(role, o);
  const e = getMeasurer().lineExtent(drawnText(role, whole), s.face, s.weight, Boolean(s.italic));
  let lowest = Infinity;
  for (const line of lines.slice(1)) lowest = Math.min(lowest, lineAscent(drawnText(role, line), s));
  return Math.min(room, Math.max(0, (lowest - e.top) * s.size));
}

/** Room, in ems, between the lowest marks of a line and the highest of the line under it, which may reach its top. */
const INK_CLEARANCE = 0.05;

/**
 * How far the ink of a one-line text reaches below its line box. The renderer
 * sets the baseline at the font's ascent under the line's top, whatever the
 * leading, so a text set with a leading under its size (a wordmark) inks below
 * its box by the ascent and its lowest glyph's depth less the leading. 0 when
 * the ink stays inside, or the font is not at hand.
 */
export function inkBelowLine(text: string, role: RoleRef, o: TextOverrides = {}): number {
  const r = roleStyle(role);
  const s = roleTextStyle(role, o);
  const font = getMeasurer().fontFor(s.face, s.weight, Boolean(s.italic));
  if (!font || !font.unitsPerEm || r.leading === undefined) return 0;
  let lowest = 0;
  for (const g of font.layout(drawnText(role, text)).glyphs ?? []) lowest = Math.min(lowest, g.cbox.minY);
  return Math.max(0, Math.round((((font.ascent - lowest) * s.size) / font.unitsPerEm - r.leading) * 100) / 100);
}

const SEPARATORS = '@./-_';

/** A space or a hyphen between two digits joins the groups of one number ("98450 12345", "1800-425-1234"). */
const joinsNumber = (before: string | undefined, ch: string, next: string | undefined): boolean =>
  (ch === ' ' || ch === '-') && isDigit(before) && isDigit(next);

/** An area code in brackets at the end of a text ("(080)", "(+91 80)"): part of the number after it. */
const AREA_CODE_END = new RegExp(`\\(\\+?${DIGIT_CLASS}(?:${DIGIT_CLASS}| )*\\)$`);

/** Whether `chars[at]` closes an area code in brackets. */
function closesAreaCode(chars: string | readonly string[], at: number): boolean {
  if (chars[at] !== ')') return false;
  const from = Math.max(0, at - 24);
  return AREA_CODE_END.test(typeof chars === 'string' ? chars.slice(from, at + 1) : chars.slice(from, at + 1).join(''));
}

/**
 * Whether a line break before `cps[at]` falls inside a number: between two digits, after a hyphen
 * that joins two, or after an area code in brackets (and the space after it).
 */
const breaksNumber = (cps: readonly string[], at: number): boolean =>
  isDigit(cps[at]) && (isDigit(cps[at - 1]) || joinsNumber(cps[at - 2], cps[at - 1], cps[at])
    || closesAreaCode(cps, cps[at - 1] === ' ' ? at - 2 : at - 1));

/** Punctuation that separates the items of a list ("/", ",", "|", "–"): standing alone between spaces, it ends the line of the item before it. */
export const SEPARATOR_CHARS = '[\\p{Pd}\\p{Po}\\p{Pe}\\p{Pf}|]';
const LIST_SEPARATOR = new RegExp(`^${SEPARATOR_CHARS}+ *$`, 'u');
/** A separator standing alone at the end of a piece ("2345 /"), and anywhere in a text. */
const ENDS_IN_LONE_SEPARATOR = new RegExp(` +${SEPARATOR_CHARS}+$`, 'u');
const HAS_LONE_SEPARATOR = new RegExp(` ${SEPARATOR_CHARS}+(?: |$)`, 'u');
const LEADING_LONE_SEPARATOR = new RegExp(`^${SEPARATOR_CHARS}+(?: |$)`, 'u');
/** Whether a chunk after the first (a line a break began) starts with a separator standing alone ("/ 1800 425 1234"). */
const startsWithSeparatorAfterBreak = (chunk: string, index: number): boolean => index > 0 && LEADING_LONE_SEPARATOR.test(chunk);
/** The last separator standing alone inside a text, with the spaces around it ("… 12345 / "). */
const LAST_LONE_SEPARATOR = new RegExp(` +${SEPARATOR_CHARS}+ +(?!.* ${SEPARATOR_CHARS}+ )`, 'u');

/** Whether the text from `at` to its next space (or its end) is a list separator standing alone (" / ", " , "). */
function startsLoneSeparator(text: string, at: number): boolean {
  const end = text.indexOf(' ', at);
  return LIST_SEPARATOR.test(text.slice(at, end < 0 ? text.length : end));
}

/**
 * The pieces a text breaks into chunks at: each ends just after one of "@", ".", "/", "-" and
 * "_" or after a space (with the spaces that follow), but not at a space or a hyphen between two
 * digits (of any script: "+९१ ९८४५० १२३४५" is one number as "+91 98450 12345" is), nor at the space
 * after an area code in brackets, so that a phone number's groups ("+91 94470 00001",
 * "1800-425-1234", "(080) 2661-2345") stay together while there is room for them, nor at a space
 * before a separator standing alone, which stays with what it follows ("2345 / " | "1800").
 * Spaces after a piece belong to it.
 */
function chunkPieces(text: string): string[] {
  const pieces: string[] = [];
  let from = 0;
  let before: string | undefined; // the last character other than a space before the current one
  let beforeAt = -1; // and where it is
  for (let i = 0; i < text.length; i += 1) {
    const ch = text[i];
    const next = text[i + 1];
    const breakAfter = (ch === ' ' || SEPARATORS.includes(ch)) && next !== undefined && next !== ' '
      && !joinsNumber(before, ch, next) && !(ch === ' ' && isDigit(next) && closesAreaCode(text, beforeAt))
      && !(ch === ' ' && startsLoneSeparator(text, i + 1));
    if (breakAfter) {
      pieces.push(text.slice(from, i + 1));
      from = i + 1;
    }
    if (ch !== ' ') {
      before = ch;
      beforeAt = i;
    }
  }
  if (from < text.length) pieces.push(text.slice(from));
  return pieces;
}

/** Whether a text has a separator standing alone (" / "), which a number may leave to the next line where it fits only without it. */
export const hasLoneSeparator = (text: string): boolean => HAS_LONE_SEPARATOR.test(text);

/** A piece as measured: without the spaces after it, and without a separator standing alone after it unless `separators`. */
const pieceMeasured = (piece: string, separators: boolean): string => {
  const kept = withoutTrailingSpaces(piece);
  return separators ? kept : kept.replace(ENDS_IN_LONE_SEPARATOR, '');
};

/**
 * The width of a contact text's widest piece (a number with all its groups, a word with the
 * punctuation after it, each with a separator standing alone after it unless not `separators`):
 * at that width or wider, its chunks split none of them.
 */
export function widestPiece(text: string, role: RoleRef, o: TextOverrides = {}, separators = true): number {
  let widest = 0;
  for (const piece of chunkPieces(text)) widest = Math.max(widest, measureRole(role, pieceMeasured(piece, separators), o));
  return widest;
}

/**
 * Whether a text's chunks (lines) break it only between its pieces (chunkPieces), so that no
 * number or word of it is split between two lines; with `separatorMayLead`, a separator standing
 * alone may also start the line after the piece it follows.
 */
export function keepsPiecesWhole(text: string, chunks: readonly string[], separatorMayLead = false): boolean {
  const inked = (s: string) => s.replace(/\s+/g, '').length;
  const ends = new Set<number>();
  let at = 0;
  for (const piece of chunkPieces(text)) {
    if (separatorMayLead) ends.add(at + inked(pieceMeasured(piece, false)));
    ends.add((at += inked(piece)));
  }
  at = 0;
  return chunks.slice(0, -1).every((chunk) => ends.has((at += inked(chunk))));
}

/**
 * The width of a text's widest number whose groups are joined by spaces or hyphens ("+91 98450 12345"),
 * with a separator standing alone after it unless not `separators`; 0 without one.
 */
function widestNumber(text: string, role: RoleRef, o: TextOverrides, separators: boolean): number {
  let widest = 0;
  for (const piece of chunkPieces(text)) {
    const kept = pieceMeasured(piece, separators);
    if (/[ -](?!$)/.test(kept)) widest = Math.max(widest, measureRole(role, kept, o));
  }
  return widest;
}

/** A piece split after each of its spaces and hyphens: the groups of a number (and a separator after it), when the number is wider than a line. */
const numberGroups = (piece: string): string[] | null => {
  const parts = piece.match(/[^ -]*(?:- *| +)|[^ -]+$/g) ?? [];
  return parts.length > 1 ? parts : null;
};

/**
 * A text's pieces with every number split between its groups ("2345 ", "6789, "), an area code in
 * brackets kept whole, and with the group after it ("(044) 2345 ") unless `areaCodeAlone`: the
 * finer pieces a text is broken at when its numbers kept whole would take more lines than it may.
 */
function groupPieces(text: string, areaCodeAlone: boolean): string[] {
  const out: string[] = [];
  for (const piece of chunkPieces(text)) {
    let current = '';
    for (const part of numberGroups(piece) ?? [piece]) {
      // A separator standing alone ends the line of the group before it.
      if (!current && out.length > 0 && LIST_SEPARATOR.test(part)) {
        out[out.length - 1] += part;
        continue;
      }
      current += part;
      const kept = withoutTrailingSpaces(current);
      const inBrackets = kept.split('(').length > kept.split(')').length;
      if (inBrackets || (!areaCodeAlone && closesAreaCode(kept, kept.length - 1))) continue;
      out.push(current);
      current = '';
    }
    if (current) out.push(current);
  }
  return out;
}

export const withoutTrailingSpaces = (s: string): string => s.replace(/ +$/, '');

const GRAPHEMES = new Intl.Segmenter('und', { granularity: 'grapheme' });

/** Characters each of which is a grapheme of its own whatever stands beside it: printable ASCII, and Latin letters and signs up to U+024F. */
const ONE_PER_CHARACTER = /^[\x20-\x7e\xa0-\u024f]*$/;

/**
 * A virama that joins the consonant after it into a conjunct (Devanagari to Malayalam, not Tamil's
 * pulli, which ends a syllable as ordinary writing), with a joiner or non-joiner after it; or any
 * virama followed by a joiner, which asks for the joined form.
 */
const JOINING_VIRAMA = /(?:[\u094d\u09cd\u0a4d\u0acd\u0b4d\u0c4d\u0ccd\u0d4d][\u200c\u200d]?|[\u0bcd\u0dca]\u200d)$/;

/**
 * Whether a grapheme ends in a virama that joins the letter the next one starts with (of the same
 * script): a break there would tear a conjunct ("ಕಾರ್ | ಯಾಲಯ", "ਸ੍ | ਰੀ"), so the two are one piece.
 */
function joinsNextLetter(grapheme: string, next: string): boolean {
  const end = JOINING_VIRAMA.exec(grapheme);
  // Each of these scripts has a block of its own, of 128 characters.
  return end !== null && next.charCodeAt(0) >> 7 === end[0].charCodeAt(0) >> 7 && /^\p{L}/u.test(next);
}

/** Texts already segmented (segmenting costs far more than measuring): a text is chunked at several sizes in turn. */
const segmented = new Map<string, readonly string[]>();
const SEGMENTED_MOST = 256;

/**
 * A text's grapheme clusters, in order: the least pieces it may be broken into. A break inside
 * one would part a consonant from its vowel sign or the letters of a conjunct in a script of
 * India (ruining their shaping), or a letter from its accent; a conjunct the segmenter parts at
 * its virama (Kannada's, Gurmukhi's) is kept whole. The array is shared: not to be changed.
 */
export function graphemes(text: string): readonly string[] {
  if (ONE_PER_CHARACTER.test(text)) return Array.from(text);
  let out = segmented.get(text);
  if (!out) {
    const parts: string[] = [];
    for (const { segment } of GRAPHEMES.segment(text)) {
      const last = parts.length - 1;
      if (last >= 0 && joinsNextLetter(parts[last], segment)) parts[last] += segment;
      else parts.push(segment);
    }
    if (segmented.size >= SEGMENTED_MOST) segmented.clear();
    segmented.set(text, parts);
    out = parts;
  }
  return out;
}

/**
 * The places inside a grapheme where it may still be broken when it is wider than a line on its
 * own (a chain of consonants joined by viramas, which a break never parts where it fits): after a
 * virama, with its joiner, before the letter it joins, the least bad place (the first piece ends in
 * a visible virama, and every letter is drawn).
 */
const INSIDE_BREAK = /(?<=[\u094d\u09cd\u0a4d\u0acd\u0b4d\u0bcd\u0c4d\u0ccd\u0d4d\u0dca][\u200c\u200d]?)(?=\p{L})/u;

/** A grapheme's parts between the places it may be broken at when it is wider than a line (INSIDE_BREAK): itself when it has none. */
const graphemeParts = (grapheme: string): string[] => (grapheme.length > 2 ? grapheme.split(INSIDE_BREAK) : [grapheme]);

/** Graphemes with the first taken apart into its parts, or null when it has none. */
function firstTakenApart(cps: readonly string[]): string[] | null {
  const parts = graphemeParts(cps[0]);
  return parts.length > 1 ? [...parts, ...cps.slice(1)] : null;
}

/**
 * The widths behind a chunker's `fits` (a chunk fits when `of(chunk) <= limit`), and how much
 * wider two texts may measure joined than apart (kerning or shaping across the join).
 */
export interface ChunkWidths {
  of: (text: string) => number;
  limit: number;
  join: number;
}

/**
 * Breaks a text into chunks that each pass `fits`, by a greedy fill over the
 * measured width: the text's pieces (chunkPieces) join the current chunk while
 * it fits (spaces at a chunk's end are left out); a piece that does not fit
 * closes the chunk; one that does not fit on its own is split at its spaces
 * (so a number that fits a line only without the separator after it stays
 * whole, the separator starting the next line), and a part still too wide is
 * cut at its longest fitting prefix of whole
 * graphemes (found by doubling, then binary search), the remainder starting
 * the next chunk. The number of measurements grows with the number of chunks,
 * not with the square of the text's length; with `widths`, a remainder is
 * measured whole only once it may fit (it is at least as wide as its piece
 * less the chunks cut from it and a join each), so the length measured grows
 * no faster either.
 */
export function chunkByWidth(text: string, fits: (chunk: string) => boolean, widths?: ChunkWidths, finerPieces?: readonly string[]): string[] {
  const pieces = finerPieces ?? chunkPieces(text);
  const chunks: string[] = [];
  const close = (chunk: string) => {
    const kept = withoutTrailingSpaces(chunk);
    if (kept) chunks.push(kept);
  };
  let current = '';
  const add = (piece: string, finer: (piece: string) => string[] | null) => {
    if (fits(withoutTrailingSpaces(current + piece))) {
      current += piece;
      return;
    }
    // (Pieces finer than the text's items, a number's groups, break where they must.)
    if (!finerPieces && separatorLeads(piece)) return;
    close(current);
    current = '';
    let cps = graphemes(piece);
    const prefixFits = (n: number) => fits(withoutTrailingSpaces(cps.slice(0, n).join('')));
    // With `widths`, the least the rest of the piece can measure: it is measured whole only once that fits.
    let restAtLeast = widths ? widths.of(withoutTrailingSpaces(piece)) : -Infinity;
    const restTooWide = () => restAtLeast > (widths?.limit ?? Infinity) || !prefixFits(cps.length);
    if (restTooWide()) {
      const parts = finer(piece);
      if (parts) {
        for (const part of parts) add(part, () => null);
        return;
      }
    }
    while (cps.length > 0 && restTooWide()) {
      let hi = 1;
      while (hi < cps.length && prefixFits(hi)) hi *= 2;
      let lo = Math.max(0, Math.floor(hi / 2));
      hi = Math.min(hi, cps.length) - 1;
      if (lo === 0 && !prefixFits(1)) {
        // One grapheme wider than the width is broken inside where it may be; with no such place it stands alone.
        const apart = firstTakenApart(cps);
        if (apart) {
          cps = apart;
          continue;
        }
        lo = 1;
      }
      while (lo < hi) {
        const mid = Math.ceil((lo + hi) / 2);
        if (prefixFits(mid)) lo = mid;
        else hi = mid - 1;
      }
      const chunk = cps.slice(0, lo).join('');
      close(chunk);
      if (widths) restAtLeast -= widths.of(chunk) + widths.join;
      cps = cps.slice(lo);
    }
    current = cps.join('');
  };
  /**
   * A piece with a separator standing alone after it ("12 / ") that does not fit after an item the
   * line has begun ("Ext. ", "…enterprises.co."): the item is not parted for the separator. It moves
   * to the next line whole where it fits there with the separator, else it ends this line and the
   * separator starts the next.
   */
  const separatorLeads = (piece: string): boolean => {
    const begun = withoutTrailingSpaces(current);
    const body = withoutTrailingSpaces(piece).replace(ENDS_IN_LONE_SEPARATOR, '');
    if (!begun || body === withoutTrailingSpaces(piece) || ENDS_IN_LONE_SEPARATOR.test(begun) || LIST_SEPARATOR.test(begun)) return false;
    const boundary = begun.search(LAST_LONE_SEPARATOR);
    if (boundary >= 0) {
      const itemAt = boundary + (begun.slice(boundary).match(LAST_LONE_SEPARATOR)?.[0].length ?? 0);
      const item = current.slice(itemAt);
      if (fits(withoutTrailingSpaces(item + piece))) {
        close(current.slice(0, itemAt));
        current = item + piece;
        return true;
      }
    }
    if (!fits(withoutTrailingSpaces(current + body))) return false;
    close(current + body);
    current = piece.slice(body.length).trimStart();
    return true;
  };
  for (const piece of pieces) add(piece, numberGroups);
  close(current);
  return chunks;
}

/** Characters that join a text to what follows them: a cut leaves them out before its "…". */
const JOINING_END = /[\s@./\-_,;:|(]+$/;

/**
 * The chunks of a text cut to `lines`: the first lines as they were, the last the rest of the
 * text up to the last break (a space or punctuation) that leaves room for "…", then "…".
 */
function cutChunks(text: string, chunks: readonly string[], lines: number, fits: (chunk: string) => boolean): string[] {
  const kept = chunks.slice(0, Math.max(0, lines - 1));
  let at = 0;
  for (const c of kept) at = text.indexOf(c, at) + c.length;
  const withEllipsis = (c: string) => `${c.replace(JOINING_END, '')}…`;
  const [head = ''] = chunkByWidth(text.slice(at).trimStart(), (c) => fits(withEllipsis(c)));
  return [...kept, withEllipsis(head)];
}

/**
 * A text without spaces in lines that each take all the width can hold, broken between any two
 * graphemes: for an e-mail or a name whose breaks after punctuation would take more lines than it
 * may at the legible floor.
 * Null once it takes more than `most` lines (it is then not used, so it is broken no further).
 */
function filledChunks(text: string, fits: (chunk: string) => boolean, most: number): string[] | null {
  const chunks: string[] = [];
  let cps = graphemes(text);
  while (cps.length > 0) {
    if (chunks.length >= most) return null;
    let lo = 1;
    let hi = cps.length;
    while (lo < hi) {
      const mid = Math.ceil((lo + hi) / 2);
      if (fits(cps.slice(0, mid).join(''))) lo = mid;
      else hi = mid - 1;
    }
    // A first grapheme wider than the width is broken inside where it may be.
    const apart = lo === 1 && !fits(cps[0]) && firstTakenApart(cps);
    if (apart) {
      cps = apart;
      continue;
    }
    // Not inside a number, while the line holds something before it.
    let at = lo;
    while (at > 0 && breaksNumber(cps, at)) at -= 1;
    if (at > 0) lo = at;
    chunks.push(cps.slice(0, lo).join(''));
    cps = cps.slice(lo);
  }
  return chunks;
}

/** The widths of a role's texts at a width, for chunkByWidth: a join may add up to an em. */
function roleChunkWidths(role: RoleRef, width: number, o: TextOverrides): ChunkWidths {
  return { of: (c) => measureRole(role, c, o), limit: width, join: roleTextStyle(role, o).size };
}

/** The chunks of a text in a role that each fit the width (ChunkedText at its size), broken at `pieces` when given. */
export function chunkRole(text: string, role: RoleRef, width: number, o: TextOverrides = {}, pieces?: readonly string[]): string[] {
  const widths = roleChunkWidths(role, width + 0.000001, o);
  return chunkByWidth(text, (c) => widths.of(c) <= widths.limit, widths, pieces);
}

/**
 * `chunkRole`, with the width up to which its chunks stay the same: every measure that fitted
 * still fits a wider width, so the chunks change only once the narrowest text that did not fit
 * fits (a width searched upwards may pass every width below that without chunking again).
 */
export function chunkRoleUpTo(text: string, role: RoleRef, width: number, o: TextOverrides = {}): { chunks: string[]; sameBelow: number } {
  let sameBelow = Infinity;
  const chunks = chunkByWidth(text, (c) => {
    const w = measureRole(role, c, o);
    if (w <= width + 0.000001) return true;
    sameBelow = Math.min(sameBelow, w);
    return false;
  });
  return { chunks, sameBelow };
}

/** No text is fitted smaller than this (points): a fit that would go lower breaks onto more lines instead. */
export const LEGIBLE_FLOOR = 6;

/** The most lines a text without spaces (an e-mail, a phone, a GSTIN line) takes while it can shrink to keep to them. */
export const CHUNKED_LINES = 2;

/**
 * Whether a text is wider than `lines` lines of the width could hold at the size, however it were
 * broken into chunks: its chunks each fit the width (or are one grapheme wider than it) and,
 * joined, measure at most an em more per join (kerning or shaping across it) and the run of spaces
 * left out at the end of a line, so a text wider than that takes more lines.
 */
function widerThanLines(text: string, role: RoleRef, width: number, lines: number, o: TextOverrides): boolean {
  if (!Number.isFinite(lines)) return false;
  const widths = roleChunkWidths(role, width + 0.000001, o);
  let widestChunk = widths.limit;
  for (const ch of new Set(graphemes(text))) {
    // A grapheme wider than a line is broken at its parts.
    const w = widths.of(ch);
    widestChunk = Math.max(widestChunk, w <= widths.limit ? w : Math.max(...graphemeParts(ch).map(widths.of)));
  }
  const spaces = (text.match(/ +/g) ?? []).reduce((most, run) => (run.length > most.length ? run : most), '');
  const perJoin = widths.join + (spaces ? widths.of(spaces) : 0);
  return widths.of(text) > lines * widestChunk + (lines - 1) * perJoin;
}

/**
 * A text broken into chunks in at most `maxLines` lines of the width (two unless told): on one
 * line at the fitted size when it fits there; else in chunks at the least size, or, when those
 * take more than `maxLines` lines, at the largest size below it (in 0.25 pt steps, never under
 * LEGIBLE_FLOOR) at which they do not; at the floor a text without spaces fills its lines,
 * broken between any two graphemes, when that keeps it to `maxLines`; else it takes the lines it
 * needs, or, when it may be `cut` (another block prints it whole), keeps to `maxLines`: broken
 * between the groups of its numbers where that is enough, else ending in "…".
 */
export function chunkedFit(text: string, role: RoleRef, width: number, minSize?: number, o: TextOverrides = {}, maxLines = CHUNKED_LINES, cut = false): { size: number; chunks: string[]; cut: boolean } {
  const fit = fitTextSize(text, role, width, minSize, o);
  if (fit.fits) return { size: fit.size, chunks: [text], cut: false };
  let size = fit.size;
  const floor = Math.min(size, LEGIBLE_FLOOR);
  // The sizes at which the text could not keep to the lines however it were broken are passed without chunking it.
  while (size > floor && widerThanLines(text, role, width, maxLines, { ...o, size })) size = Math.max(floor, hundredths(size - 0.25));
  let chunks = chunkRole(text, role, width, { ...o, size });
  // Smaller, too, where a separator would start a line (its item keeps to its line at this size only
  // without it); not for one that starts the text, which no size moves.
  while ((chunks.length > maxLines || chunks.some(startsWithSeparatorAfterBreak)) && size > floor) {
    size = Math.max(floor, hundredths(size - 0.25));
    chunks = chunkRole(text, role, width, { ...o, size });
  }
  if (chunks.length <= maxLines) {
    // A number wider than the line is split between its groups only where the legible floor cannot keep it whole.
    const whole = sizeKeepingNumbersWhole(text, role, width, size, floor, o);
    return whole === size ? { size, chunks, cut: false } : { size: whole, chunks: chunkRole(text, role, width, { ...o, size: whole }), cut: false };
  }
  const fits = (c: string) => measureRole(role, c, { ...o, size }) <= width + 0.000001;
  if (cut) {
    // Keeping its numbers whole may not cost a text a number: it is broken between their groups where that keeps it to its lines.
    const grouped = groupedFit(text, role, width, fit.size, floor, maxLines, o);
    return grouped ?? { size, chunks: cutChunks(text, chunks, maxLines, fits), cut: true };
  }
  // A text without spaces keeps to its lines broken inside a piece, where that is enough.
  const filled = text.includes(' ') ? null : filledChunks(text, fits, maxLines);
  return { size, chunks: filled ?? chunks, cut: false };
}

/**
 * A text broken between the groups of its numbers too (`groupPieces`) in at most `maxLines` lines
 * of the width: at the largest size from `from` down to `floor` (in 0.25 pt steps) at which it
 * keeps to them with each area code on the line of its number's first group, else with an area
 * code that may end a line; null when neither does.
 */
function groupedFit(text: string, role: RoleRef, width: number, from: number, floor: number, maxLines: number, o: TextOverrides): { size: number; chunks: string[]; cut: false } | null {
  let fewer = chunkPieces(text).length;
  for (const areaCodeAlone of [false, true]) {
    const pieces = groupPieces(text, areaCodeAlone);
    // Pieces no finer than those already tried break the text no differently.
    if (pieces.length === fewer) continue;
    fewer = pieces.length;
    // Pieces that take too many lines at the floor take more at any larger size.
    if (chunkRole(text, role, width, { ...o, size: floor }, pieces).length > maxLines) continue;
    let size = from;
    while (size > floor && widerThanLines(text, role, width, maxLines, { ...o, size })) size = Math.max(floor, hundredths(size - 0.25));
    for (;;) {
      const chunks = chunkRole(text, role, width, { ...o, size }, pieces);
      if (chunks.length <= maxLines) return { size, chunks, cut: false };
      if (size <= floor) break;
      size = Math.max(floor, hundredths(size - 0.25));
    }
  }
  return null;
}

/**
 * The size at which every number of a text fits a line of the width: `size` when it does there,
 * else the largest smaller size (in 0.25 pt steps, not under `floor`) at which it does; `size`
 * when none does (the number is then split between its groups at the size the text has).
 */
function sizeKeepingNumbersWhole(text: string, role: RoleRef, width: number, size: number, floor: number, o: TextOverrides): number {
  // With the separator after each number on its line where a size allows it, else with the numbers alone.
  for (const separators of hasLoneSeparator(text) ? [true, false] : [true]) {
    const fitsAt = (at: number) => widestNumber(text, role, { ...o, size: at }, separators) <= width + 0.000001;
    if (fitsAt(size)) return size;
    for (let at = hundredths(size - 0.25); at >= floor; at = hundredths(at - 0.25)) if (fitsAt(at)) return at;
    if (floor < size && fitsAt(floor)) return floor;
  }
  return size;
}

/**
 * A text drawn whole in the lines of a width, in at most `maxLines` lines while it can shrink to
 * keep to them: at the role's size when it takes no more; else at the largest size (in 0.25 pt
 * steps, never under LEGIBLE_FLOOR) at which it does, or at the floor in the lines it needs. The
 * lines are the renderer's, a word wider than the width broken into chunks that fit.
 */
export function wrappedFit(text: string, role: RoleRef, width: number, maxLines: number, o: TextOverrides = {}): { size: number; lines: string[] } {
  let size = o.size ?? roleStyle(role).size;
  const floor = Math.min(size, LEGIBLE_FLOOR);
  // Above the floor only whether the text takes more than `maxLines` lines matters: it is broken no further than that.
  const overLines = (at: number) => breakRoleLines(text, role, width, { ...o, size: at }, maxLines + 1).lines.length > maxLines;
  while (size > floor && overLines(size)) size = Math.max(floor, hundredths(size - 0.25));
  return { size, lines: breakRole(text, role, width, { ...o, size }) };
}

/**
 * The lines of a text in a role at a width, as the kit draws table cells: the
 * renderer's greedy lines, with every word wider than the width broken into
 * chunks that fit (each chunk a line of its own). Texts without such a word
 * give exactly `wrapRole`.
 */
export function breakRole(text: string, role: RoleRef, width: number, o: TextOverrides = {}): string[] {
  return breakRoleLines(text, role, width, o).lines;
}

/** Whether a line the renderer made is wider than the width (a word in it is wider than a line). */
export const overLine = (role: RoleRef, width: number, o: TextOverrides) => (line: string): boolean =>
  measureRole(role, line, o) > Math.max(1, width) + 0.000001 + RENDERER_LINE_SLACK;

/**
 * `breakRole`, telling whether any word was chunked (else the lines are the renderer's own); with
 * `most`, the words are chunked only until that many lines are known (the lines after are left out).
 */
export function breakRoleLines(text: string, role: RoleRef, width: number, o: TextOverrides = {}, most = Infinity): { lines: string[]; chunked: boolean } {
  const lines = wrapRole(text, role, width, o);
  const limit = Math.max(1, width) + 0.000001;
  const over = overLine(role, width, o);
  if (!lines.some(over)) return { lines, chunked: false };
  const out: string[] = [];
  for (const line of lines) {
    if (out.length >= most) break;
    if (!over(line)) out.push(line);
    else {
      const widths = roleChunkWidths(role, limit, o);
      out.push(...chunkByWidth(line, (c) => widths.of(c) <= widths.limit, widths));
    }
  }
  return { lines: out, chunked: true };
}
