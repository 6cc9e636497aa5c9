// The rules of a column of codes (HSN/SAC), in one place for every template: which codes a text
// holds and where it breaks between them, which of its texts the column is measured by, and when
// a text of codes is drawn smaller. A template makes its cells with `codeCell`; the items table
// lays them out with `codeCellLayout`.

import { DIGIT_CLASS, isDigit, latinDigits } from '../../invoice/numberText';
import { roleMinSize, roleStyle, type RoleRef } from '../model/typography';
import { keptLayouts, roleKey } from './keptLayouts';
import { chunkRole, fitTextSize, fitWholeSize, LEGIBLE_FLOOR, measureRole, overLine, SEPARATOR_CHARS, withoutTrailingSpaces, wrapRole, type TextOverrides } from './measure';

/** A cell (or a line under a description) of codes, laid out by these rules. */
export const codeCell = (text: string, role?: RoleRef): { text: string; role?: RoleRef; codes: true } =>
  (role === undefined ? { text, codes: true } : { text, role, codes: true });

/** Characters after which a text of codes may break when no space follows them ("998314,998315", "Repair/maintenance", "998316&998317"). */
const BREAK_AFTER = ',;|/&_-';

/** A letter or digit of any script (with its marks): a point between two of them is inside a dotted code or an abbreviation ("3004.90.99", "n.e.c."). */
const WORD_CHAR = /[\p{L}\p{M}\p{N}]/u;

/** Punctuation that ends what it follows ("2707 20 00 /", "3402 13 00,", "(IT)"): any but "@" and "#", which lead what follows them ("@ 18%"). */
const SEPARATOR = `(?![@#])${SEPARATOR_CHARS}`;

/** A piece that is only a separator (with the spaces after it): it stays with the code before it ("2707 20 00 /"). */
const ONLY_SEPARATOR = new RegExp(`^${SEPARATOR}+ *$`, 'u');

/** A piece that is only a "@" or "#" (with the spaces after it): it stays with what follows it ("@ 18%"). */
const ONLY_LEADING = /^[@#]+ *$/u;

/** A code's later group: two digits, with what parts it from the next code ("10", "10,", "10 /"). */
const LATER_GROUP = new RegExp(`^${DIGIT_CLASS}{2}(?:[ -]*|${SEPARATOR}+ *)$`, 'u');

/** The code a piece ends in, written in groups ("8544 11", "8544-11"): its first group of four or more digits, then groups of two. */
const CODE_END = new RegExp(`(?:^|[^${DIGIT_CLASS.slice(1, -1)}])(${DIGIT_CLASS}{4,}(?:[ -]${DIGIT_CLASS}{2})*)[ -]*$`, 'u');

/** The most digits of one code (an HSN code has eight). */
const CODE_DIGITS = 8;

/**
 * Whether a piece is the next group of the code the piece before it ends in: two digits after a
 * code of fewer than eight ("8544 " then "11 " then "10" is "8544 11 10"), so that a code's
 * groups keep together while codes parted by a space or a hyphen ("85441110 85441190",
 * "85441110-85441190") are separate codes.
 */
function continuesCode(before: string, piece: string): boolean {
  if (!LATER_GROUP.test(piece)) return false;
  const code = before.match(CODE_END)?.[1];
  return code !== undefined && [...code].filter(isDigit).length + 2 <= CODE_DIGITS;
}

/**
 * The pieces a text of codes breaks into lines at, each with the spaces after it: after a space,
 * and after a ",", ";", "|", "/", "&", "_", "-" or "." with no space after it, never inside a
 * dotted code ("3004.90.99") or an abbreviation ("n.e.c.") nor between a code's groups ("8544 11
 * 10"); a separator standing alone stays with the code before it ("2707 20 00 / ", "998314 - "),
 * a "@" with what follows it ("@ 18%").
 */
function codePieces(text: string): string[] {
  const raw: string[] = [];
  let from = 0;
  for (let i = 0; i < text.length; i += 1) {
    const ch = text[i];
    const next = text[i + 1];
    if (next === undefined || next === ' ') continue;
    const breakAfter = ch === ' ' || BREAK_AFTER.includes(ch) || (ch === '.' && !(WORD_CHAR.test(text[i - 1] ?? '') && WORD_CHAR.test(next)));
    if (breakAfter) {
      raw.push(text.slice(from, i + 1));
      from = i + 1;
    }
  }
  if (from < text.length) raw.push(text.slice(from));
  const out: string[] = [];
  for (const piece of raw) {
    const last = out.length - 1;
    if (last >= 0 && (ONLY_SEPARATOR.test(piece) || ONLY_LEADING.test(out[last]) || continuesCode(out[last], piece))) out[last] += piece;
    else out.push(piece);
  }
  return out;
}

/** A separator after a code, with the spaces around it ("2707 20 00 /", "3402 13 00,", "998314 -", "85441110-"). */
const SEPARATOR_AFTER = new RegExp(` *${SEPARATOR}+ *$`, 'u');

/** Whether a piece of a text of codes holds a code (a digit), rather than being a word. */
const holdsCode = (piece: string): boolean => [...piece].some(isDigit);

/** A text's codes: its pieces with a digit, without the spaces and the separator after them. */
const codesOf = (text: string): string[] =>
  codePieces(text).map((piece) => withoutTrailingSpaces(piece).replace(SEPARATOR_AFTER, '')).filter(holdsCode);

/**
 * A text's pieces as they are drawn unbroken, without the spaces after them: each code with the
 * separator typed after it ("5007 20 90,", "5407.61.90 /", "9401 69 00 -"), each word with its
 * punctuation. `codes` tells which are codes.
 */
const drawnPieces = (text: string): Array<{ text: string; code: boolean }> =>
  codePieces(text).map(withoutTrailingSpaces).filter(Boolean).map((piece) => ({ text: piece, code: holdsCode(piece) }));

/** The widest a text may be and still count as one code of a column of codes, in points: as a quantity's whole text. */
export const CODE_LIMIT = 72;

/** A text's width as one code: in 0–9, so that a code in the digits of a script of India counts as the same code in 0–9 does. */
const codeWidth = (role: RoleRef, text: string): number => measureRole(role, latinDigits(text));

/** Whether a piece with a digit counts as one code (no wider than CODE_LIMIT without the separator after it), not a longer run of digits. */
const countsAsCode = (role: RoleRef, piece: string): boolean => codeWidth(role, piece.replace(SEPARATOR_AFTER, '')) <= CODE_LIMIT;

/**
 * The texts a column of codes is as wide as beside the other number columns, as the quantity
 * column is by its widest word: a text of one code whole while it counts as one (at most `limit`
 * wide); any other text by its widest code that counts as one, so that the other columns keep
 * the widths they have beside a single code. Wider pieces (a code with the separator after it, a
 * word) take their room from the description (codeColumnWidth).
 */
export function codeColumnTexts(texts: readonly string[], role: RoleRef, limit = CODE_LIMIT): string[] {
  return texts.map((text) => {
    if (codePieces(text).length === 1 && codeWidth(role, text) <= limit) return text;
    let best = '';
    let bestW = 0;
    for (const code of codesOf(text)) {
      const w = measureRole(role, code);
      if (codeWidth(role, code) <= limit && w > bestW) {
        best = code;
        bestW = w;
      }
    }
    return best;
  });
}

/** The longest line of a text of codes as laid out (codeCellLayout). */
function usedWidth(laid: CodeLayout, role: RoleRef): number {
  const o = laid.size === undefined ? {} : { size: laid.size };
  return laid.lines.reduce((w, line) => Math.max(w, measureRole(role, line, o)), 0);
}

/** What a column of codes is sized by, beyond its width as beside a single code. */
export interface CodeColumnInput {
  texts: readonly string[];
  role: RoleRef;
  /** What the column's width adds to its texts' widths when it is sized (its padding and rules, and a point), and what it is wider than its text width. */
  pad: number;
  inset: number;
  /** Its width as beside a single code (the other columns are planned with it), and as its codes alone need it before any narrowing. */
  base: number;
  need: number;
  /** The widest it may be: its bound, and what leaves the description its least width and its widest word (asked only where its texts need more than `base`). */
  most: () => number;
  /**
   * The height the item rows take with the column this wide and the description the rest (a row as
   * tall as its tallest cell); once past `above`, it may stop adding and answer any height above it.
   */
  rowsHeight: (width: number, above: number) => number;
}

/** The most widths a column of codes tries between its least and its one-line width. */
const WIDTHS_TRIED = 40;

/**
 * The width of a column of codes, its room taken from the description (and the room the table
 * leaves over), never from the other columns: at least as wide as its widest piece as drawn (a
 * code with the separator after it, a word) and up to the width of its longest text on one line,
 * where `most` allows; of the widths at which its longest line changes, the one whose rows take
 * the least height, the narrowest of those (so the description keeps the room that shortens no
 * row). A column whose texts all fit on one line as its codes need it keeps `base`.
 */
export function codeColumnWidth(c: CodeColumnInput): number {
  const { role, pad, inset, base } = c;
  const texts = [...new Set(c.texts)];
  const oneLine = Math.ceil(texts.reduce((w, text) => Math.max(w, measureRole(role, text)), 0) + pad);
  if (oneLine <= Math.max(base, c.need)) return base;
  const most = Math.max(base, c.most());
  if (most <= base) return base;
  // A code counts by its width with the separator after it; a run of digits too long to be one code (a token) does not widen the column.
  let widestPiece = 0;
  for (const text of texts) {
    for (const piece of drawnPieces(text)) if (!piece.code || countsAsCode(role, piece.text)) widestPiece = Math.max(widestPiece, measureRole(role, piece.text));
  }
  const least = Math.min(most, Math.max(base, Math.ceil(widestPiece + pad)));
  const top = Math.min(most, oneLine);
  if (top <= least) return least;
  // The widths tried: from the one-line width down, each the narrowest at which the texts are laid
  // out as at the one before it; of those that give every text as many lines at the same size,
  // only the narrowest (the rows are no lower at a wider one).
  const widths: number[] = [];
  let kept = '';
  for (let w = top; widths.length < WIDTHS_TRIED;) {
    const laid = texts.map((text) => codeCellLayout(text, role, w - inset));
    const used = Math.max(least, Math.min(w, Math.ceil(laid.reduce((u, l) => Math.max(u, usedWidth(l, role)), 0) + inset - 0.000001)));
    const shape = laid.map((l) => `${l.lines.length}@${l.size ?? ''}`).join(' ');
    if (shape === kept) widths[widths.length - 1] = used;
    else widths.push(used);
    kept = shape;
    if (used <= least) break;
    w = used - 1;
  }
  if (widths[widths.length - 1] > least) widths.push(least);
  let best = widths[0];
  let bestH = c.rowsHeight(best, Infinity);
  for (const width of widths.slice(1)) {
    const h = c.rowsHeight(width, bestH + 0.000001);
    if (h <= bestH + 0.000001) {
      best = width;
      bestH = h;
    }
  }
  return best;
}

/** A text of codes as laid out in its column (codeCellLayout). */
export interface CodeLayout {
  lines: string[];
  size?: number;
  chunked: boolean;
  cut: false;
}

/** Texts of codes laid out, by style, width, size and text: a plan lays out each row's codes, and a column's width lays them out again. */
const keptCodes = keptLayouts<CodeLayout>();

/**
 * How a text of codes is laid out in its column, at most at `most` points where given (a line too
 * tall for a page draws its codes smaller): on one line as any line is where it fits there; else
 * broken between its codes and words (codePieces), each code kept with its groups and the
 * separator after it. A code with its separator wider than the column draws the text at the size
 * that keeps it whole, not under LEGIBLE_FLOOR (one that no size down to the floor keeps whole,
 * and a run of digits too long to be one code, is broken between its groups); a word wider than
 * the column, at the size that keeps it whole down to the role's least size (roleMinSize), else
 * it is broken inside at the size the codes leave.
 */
export function codeCellLayout(text: string, role: RoleRef, width: number, most?: number): CodeLayout {
  return keptCodes(`${roleKey(role)}\u0000${width}\u0000${most ?? ''}\u0000${text}`, () => layCodes(text, role, width, most));
}

function layCodes(text: string, role: RoleRef, width: number, most?: number): CodeLayout {
  const full = roleStyle(role).size;
  const top = most === undefined ? full : Math.min(full, most);
  const at = (size: number): TextOverrides => (size === full ? {} : { size });
  // On one line it is drawn as any other line is; one wider than the line is not given to the renderer to break.
  if (!overLine(role, width, at(top))(text)) {
    const one = wrapRole(text, role, width, at(top));
    if (one.length <= 1) return { lines: one, ...at(top), chunked: false, cut: false };
  }
  const pieces = codePieces(text);
  const room = Math.max(1, width);
  let size = top;
  let widestCode = { text: '', w: 0 };
  const wideWords: string[] = [];
  for (const piece of drawnPieces(text)) {
    const w = measureRole(role, piece.text, at(top));
    if (piece.code && w > widestCode.w && countsAsCode(role, piece.text)) widestCode = { text: piece.text, w };
    if (!piece.code && w > room + 0.000001) wideWords.push(piece.text);
  }
  if (widestCode.w > room + 0.000001) {
    const fitted = fitWholeSize(widestCode.text, role, room, undefined, at(top));
    if (fitted >= Math.min(top, LEGIBLE_FLOOR)) size = fitted;
  }
  // Each word that its least size keeps whole is kept whole; a longer one is broken at the size the others leave.
  const least = roleMinSize(role);
  for (const word of wideWords) {
    if (measureRole(role, word, { size: Math.min(top, least) }) > room + 0.000001) continue;
    size = Math.min(size, fitTextSize(word, role, room, least, at(top)).size);
  }
  const lines = chunkRole(text, role, width, at(size), pieces);
  return { lines, ...at(size), chunked: lines.length > 1, cut: false };
}
