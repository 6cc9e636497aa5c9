// What a laid-out invoice shows about a contact text (a phone, an e-mail): how
// many lines a block spends on it, where its lines break, and whether any text
// reaches into the page footer.
import type { NNode, NPage } from '../../src/pdf/audit/normalize';
import { isDigit } from '../../src/invoice/numberText';

const squeeze = (s: string) => s.replace(/\s+/g, '');
/** Characters after which a line may break inside a run without spaces. */
const BREAKS_AFTER = new Set(['@', '.', '/', '-', '_', ',', ';', ':', ')']);

/** Which text nodes a question is asked of (all unless told). */
export type NodeFilter = (n: NNode) => boolean;

function eachText(layout: readonly NPage[], visit: (n: NNode) => void, only: NodeFilter = () => true): void {
  const walk = (n: NNode) => {
    if (n.type === 'text' && n.lines?.length && only(n)) visit(n);
    n.children.forEach(walk);
  };
  layout.forEach((p) => p.nodes.forEach(walk));
}

/**
 * Where a node draws a text: the squeezed lines and the offset in them at which the text starts.
 * A node cut with "…" draws the start of the text only.
 */
function drawnSpan(n: NNode, text: string): { lines: string[]; at: number; length: number } | null {
  const want = squeeze(text);
  const lines = n.lines!.map((l) => squeeze(l.text));
  const joined = lines.join('');
  const at = joined.indexOf(want);
  if (at >= 0) return { lines, at, length: want.length };
  if (n.cutFrom === undefined || !joined.endsWith('…')) return null;
  const shown = joined.slice(0, -1);
  const from = shown.length === 0 ? -1 : [...Array(shown.length).keys()].find((k) => want.startsWith(shown.slice(k)) && shown.length - k >= 8) ?? -1;
  return from >= 0 ? { lines: [...lines.slice(0, -1), lines[lines.length - 1].slice(0, -1)], at: from, length: shown.length - from } : null;
}

/** The most lines any text node spends on a text (from the line where it starts to the line where it ends). */
export function linesSpent(layout: readonly NPage[], text: string): number {
  let most = 0;
  eachText(layout, (n) => {
    const span = drawnSpan(n, text);
    if (!span) return;
    let pos = 0;
    const spanned = span.lines.filter((l) => {
      const from = pos;
      pos += l.length;
      return pos > span.at && from < span.at + span.length;
    });
    most = Math.max(most, spanned.length);
  });
  return most;
}

/** Whether some text node (of those asked) draws the whole of a text (not cut with "…"), over as many lines as it takes. */
export function drawsWhole(layout: readonly NPage[], text: string, only?: NodeFilter): boolean {
  let whole = false;
  eachText(layout, (n) => {
    const span = drawnSpan(n, text);
    if (span && span.length === squeeze(text).length) whole = true;
  }, only);
  return whole;
}

/** Whether the characters of a text up to `at` end in an area code in brackets ("(080)"). */
const closesAreaCode = (chars: readonly string[], at: number): boolean =>
  /\(\+?[\d ]*\d\)$/.test(chars.slice(Math.max(0, at - 24), at + 1).join('').replace(/\p{Nd}/gu, '0'));

/**
 * The line breaks that fall inside a word or a number of a text ("+91 9" / "4470", "(Sal" / "es)",
 * "+91 98450" / "12345", "1800-" / "425-1234", "(080)" / "2661-2345", in any script's digits),
 * each written as the characters on both sides: a break is fine at a space and after
 * punctuation, but not at a space or a hyphen between two digits, nor after an area code in
 * brackets.
 */
export function breaksInside(layout: readonly NPage[], text: string, only?: NodeFilter): string[] {
  const inked: number[] = []; // the offset in the text of each character that is not a space
  Array.from(text).forEach((ch, i) => {
    if (!/\s/.test(ch)) inked.push(i);
  });
  const chars = Array.from(text);
  const found: string[] = [];
  eachText(layout, (n) => {
    const span = drawnSpan(n, text);
    if (!span) return;
    let pos = 0;
    for (const line of span.lines.slice(0, -1)) {
      pos += line.length;
      const k = pos - span.at; // characters of the text before the break
      if (k <= 0 || k >= span.length) continue;
      const [before, after] = [inked[k - 1], inked[k]];
      const inNumber = isDigit(chars[after])
        && (isDigit(chars[before]) || (chars[before] === '-' && isDigit(chars[before - 1])) || closesAreaCode(chars, before));
      if (!inNumber && (after - before > 1 || BREAKS_AFTER.has(chars[before]))) continue;
      found.push(`"${chars.slice(Math.max(0, before - 5), before + 1).join('')}" / "${chars.slice(after, after + 6).join('')}"`);
    }
  }, only);
  return found;
}

/** The lines of the blocks that draw a text (whole or cut). */
export function linesDrawing(layout: readonly NPage[], text: string): string[] {
  const found: string[] = [];
  eachText(layout, (n) => {
    if (drawnSpan(n, text)) found.push(...n.lines!.map((l) => l.text));
  });
  return found;
}

/** The lines of the blocks that draw a text (whole or cut) which begin with a separator ("/", ",", "|"), which belongs at the end of the line before. */
export function separatorsLeading(layout: readonly NPage[], text: string): string[] {
  return linesDrawing(layout, text).filter((l) => /^\s*[/,;|]/.test(l));
}

/** Lines of text that reach into the footer row (the row of the page number) of their page, with the page. */
export function linesOverFooter(layout: readonly NPage[]): string[] {
  const over: string[] = [];
  layout.forEach((page, p) => {
    let row: NNode | null = null;
    const findRow = (n: NNode) => {
      if (n.children.some((c) => c.id === 'chrome-page')) row = n;
      n.children.forEach(findRow);
    };
    page.nodes.forEach(findRow);
    if (!row) return;
    const box = (row as NNode).box;
    const walk = (n: NNode) => {
      if (n === row) return;
      if (n.type === 'text') {
        for (const l of n.lines ?? []) {
          const x = Math.min(l.x + l.w, box.x + box.w) - Math.max(l.x, box.x);
          const y = Math.min(l.y + l.h, box.y + box.h) - Math.max(l.y, box.y);
          if (l.w > 0 && x > 0.5 && y > 0.5) over.push(`page ${p + 1}: "${l.text}" ${l.y.toFixed(1)}..${(l.y + l.h).toFixed(1)} over the footer from ${box.y.toFixed(1)}`);
        }
      }
      n.children.forEach(walk);
    };
    page.nodes.forEach(walk);
  });
  return over;
}

/**
 * The breaks inside a number of a text that are not allowed: any in the page's blocks; in a
 * strip or band drawn as decoration (whose lines are counted), only where it does not draw the
 * whole text there, since it may split a number between its groups rather than cut the text.
 */
export function numbersSplit(layout: readonly NPage[], text: string): string[] {
  const inBlocks = breaksInside(layout, text, (n) => !n.decor);
  const inDecor = breaksInside(layout, text, (n) => n.decor);
  return inDecor.length > 0 && drawsWhole(layout, text, (n) => n.decor) ? inBlocks : [...inBlocks, ...inDecor];
}

/** How many text nodes draw a text, whole or cut with "…". */
export function textsDrawing(layout: readonly NPage[], text: string): number {
  let count = 0;
  eachText(layout, (n) => {
    if (squeeze(n.cutFrom ?? n.text ?? '').includes(squeeze(text))) count += 1;
  });
  return count;
}
