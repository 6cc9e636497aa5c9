// The rules of a column of codes (HSN/SAC), in one place for every template: which codes a text
// holds and where it breaks between them, which of its texts the column is measured by, and when
// a text of codes is drawn smaller. A template makes its cells with `codeCell`; the items table
// lays them out with `codeCellLayout`.

import { DIGIT_CLASS, isDigit, latinDigits } from '../../invoice/numberText';
import { roleStyle, type RoleRef } from '../model/typography';
import { keptLayouts, roleKey } from './keptLayouts';
import { chunkRole, fitWholeSize, LEGIBLE_FLOOR, measureRole, overLine, SEPARATOR_CHARS, withoutTrailingSpaces, wrapRole } from './measure';

/** A cell (or a line under a description) of codes, laid out by these rules. */
export const codeCell = (text: string, role?: RoleRef): { text: string; role?: RoleRef; codes: true } =>
  (role === undefined ? { text, codes: true } : { text, role, codes: true });

/** Characters after which a text of codes may break when no space follows them ("998314,998315", "Repair/maintenance"). */
const BREAK_AFTER = ',;|/@_-';

/** A piece that is only a separator (with the spaces after it): it stays with the code before it ("2707 20 00 /"). */
const ONLY_SEPARATOR = new RegExp(`^${SEPARATOR_CHARS}+ *$`, 'u');

/** A code's later group: two digits, with what parts it from the next code ("10", "10,", "10 /"). */
const LATER_GROUP = new RegExp(`^${DIGIT_CLASS}{2}(?:[ -]*|${SEPARATOR_CHARS}+ *)$`, 'u');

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
 * and after a ",", ";", "|", "/", "@", "_", "-" or "." with no space after it, never inside a
 * dotted code ("3004.90.99") nor between a code's groups ("8544 11 10"); a separator standing
 * alone stays with the code before it ("2707 20 00 / ", "998314 - ").
 */
function codePieces(text: string): string[] {
  const raw: string[] = [];
  let from = 0;
  for (let i = 0; i < text.length; i += 1) {
    const ch = text[i];
    const next = text[i + 1];
    if (next === undefined || next === ' ') continue;
    const breakAfter = ch === ' ' || BREAK_AFTER.includes(ch) || (ch === '.' && !(isDigit(text[i - 1]) && isDigit(next)));
    if (breakAfter) {
      raw.push(text.slice(from, i + 1));
      from = i + 1;
    }
  }
  if (from < text.length) raw.push(text.slice(from));
  const out: string[] = [];
  for (const piece of raw) {
    const last = out.length - 1;
    if (last >= 0 && (ONLY_SEPARATOR.test(piece) || continuesCode(out[last], piece))) out[last] += piece;
    else out.push(piece);
  }
  return out;
}

/** A separator after a code, with the spaces around it ("2707 20 00 /", "3402 13 00,", "998314 -", "85441110-"). */
const SEPARATOR_AFTER = new RegExp(` *${SEPARATOR_CHARS}+ *$`, 'u');

/** A text's codes: its pieces with a digit, without the spaces and the separator after them. */
const codesOf = (text: string): string[] =>
  codePieces(text).map((piece) => withoutTrailingSpaces(piece).replace(SEPARATOR_AFTER, '')).filter((code) => [...code].some(isDigit));

/** The widest a text may be and still count as one code of a column of codes, in points: as a quantity's whole text. */
export const CODE_LIMIT = 72;

/** A text's width as one code: in 0–9, so that a code in the digits of a script of India counts as the same code in 0–9 does. */
const codeWidth = (role: RoleRef, text: string): number => measureRole(role, latinDigits(text));

/**
 * The texts a column of codes is at least as wide as, as the quantity column is by its widest
 * word: a text of one code whole while it counts as one (at most `limit` wide); any other text by
 * its widest code that counts as one, so that the column is as wide as beside that code alone.
 * Its other codes, its words and a longer code never make the column wider than that: they wrap
 * in it (see codeColumnWide), so one long cell never takes another column's room.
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

/** The width a column of codes grows to where the table has room for it: its longest text on one line. */
export const codeColumnWide = (texts: readonly string[], role: RoleRef): number =>
  texts.reduce((w, text) => Math.max(w, measureRole(role, text)), 0);

/**
 * How the texts of a column of codes take a text width (as codeCellLayout lays them out): the
 * width of their longest line, whether a code is drawn smaller there, and whether every text
 * takes more than one line there.
 */
export function codeColumnUse(texts: readonly string[], role: RoleRef, width: number): { used: number; shrunk: boolean; everyWraps: boolean } {
  let used = 0;
  let shrunk = false;
  let everyWraps = texts.length > 0;
  const seen = new Map<string, CodeLayout>();
  for (const text of texts) {
    let laid = seen.get(text);
    if (!laid) {
      laid = codeCellLayout(text, role, width);
      seen.set(text, laid);
      const o = laid.size === undefined ? {} : { size: laid.size };
      for (const line of laid.lines) used = Math.max(used, measureRole(role, line, o));
      shrunk ||= laid.size !== undefined;
    }
    everyWraps &&= laid.lines.length > 1;
  }
  return { used, shrunk, everyWraps };
}

/** A text of codes as laid out in its column (codeCellLayout). */
export interface CodeLayout {
  lines: string[];
  size?: number;
  chunked: boolean;
  cut: false;
}

/** Texts of codes laid out, by style, width and text: a plan lays out each row's codes, and a column's growth lays them out again. */
const keptCodes = keptLayouts<CodeLayout>();

/**
 * How a text of codes is laid out in its column: on one line as any line is where it fits there;
 * else broken between its codes and words (codePieces) at the role's size. Only a code wider than
 * the column is the reason to draw the text smaller: at the size that keeps that code whole, not
 * under LEGIBLE_FLOOR; one that no size down to the floor keeps whole is broken between its
 * groups at the role's size.
 */
export function codeCellLayout(text: string, role: RoleRef, width: number): CodeLayout {
  return keptCodes(`${roleKey(role)}\u0000${width}\u0000${text}`, () => layCodes(text, role, width));
}

function layCodes(text: string, role: RoleRef, width: number): CodeLayout {
  // On one line it is drawn as any other line is; one wider than the line is not given to the renderer to break.
  if (!overLine(role, width, {})(text)) {
    const one = wrapRole(text, role, width);
    if (one.length <= 1) return { lines: one, chunked: false, cut: false };
  }
  const pieces = codePieces(text);
  const room = Math.max(1, width);
  let size: number | undefined;
  const widest = codesOf(text).reduce<{ code: string; w: number }>((a, code) => {
    const w = measureRole(role, code);
    return w > a.w ? { code, w } : a;
  }, { code: '', w: 0 });
  if (widest.w > room + 0.000001) {
    const full = roleStyle(role).size;
    const fitted = fitWholeSize(widest.code, role, room);
    if (fitted >= Math.min(full, LEGIBLE_FLOOR) && fitted !== full) size = fitted;
  }
  const o = size === undefined ? {} : { size };
  const lines = chunkRole(text, role, width, o, pieces);
  return { lines, ...o, chunked: lines.length > 1, cut: false };
}
