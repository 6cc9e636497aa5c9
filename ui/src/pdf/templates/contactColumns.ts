// A row of contact columns (phone, e-mail, address side by side): the phone's
// column takes room from its neighbours only to keep each of its numbers whole
// on a line, and only the room they leave unused, so no neighbour is drawn
// otherwise than before.
import { keepsPiecesWhole, LEGIBLE_FLOOR, measureRole, widestPiece } from '../kit/measure';
import { roleMinSize, type RoleRef } from '../model/typography';
import type { ContactKind } from './contactIcon';

/**
 * A contact's text as its column draws it at a width: its lines, their size, whether it is cut
 * with "…", and whatever else of it the row's plan reads (two drawings that agree in every field
 * are the same).
 */
export interface DrawnContact {
  lines: readonly string[];
  size: number;
  cut: boolean;
  [more: string]: unknown;
}

type DrawnAt = (i: number, width: number) => DrawnContact;

/** The renderer's line slack: a line as wide as its box plus this stays on its line. */
const SLACK = 0.01;

const sameDrawing = (a: DrawnContact, b: DrawnContact): boolean => JSON.stringify(a) === JSON.stringify(b);

/** The phone keeps every number (and word) of it whole on a line, uncut. */
const isWhole = (text: string, d: DrawnContact): boolean => !d.cut && keepsPiecesWhole(text, d.lines);

/**
 * The width a column leaves unused: what is left beside its widest line, when its text is drawn
 * the same in the narrower width; none for a text that is cut.
 */
function unusedWidth(width: number, now: DrawnContact, role: RoleRef, drawnAt: (w: number) => DrawnContact): number {
  if (now.cut || now.lines.length === 0) return 0;
  let widest = 0;
  for (const line of now.lines) widest = Math.max(widest, measureRole(role, line.replace(/\s+$/, ''), { size: now.size }));
  const need = widest + SLACK;
  return need < width && sameDrawing(drawnAt(need), now) ? width - need : 0;
}

/**
 * The least width, wider than `from`, at which the phone is drawn with every number whole: the
 * width of its widest number at the legible floor (to which a number with groups shrinks), else
 * at the role's least size (below which a number without groups is not shrunk); none when
 * neither keeps it whole.
 */
function wholeWidth(text: string, role: RoleRef, from: number, drawnAt: (w: number) => DrawnContact): number | null {
  const sizes = [...new Set([LEGIBLE_FLOOR, roleMinSize(role)])].sort((a, b) => a - b);
  for (const size of sizes) {
    const width = widestPiece(text, role, { size }) + SLACK;
    if (width > from && isWhole(text, drawnAt(width))) return width;
  }
  return null;
}

/**
 * The text widths of a row of contacts with the phone's widened, where that keeps each of its
 * numbers whole on a line: to the width of its widest number, taken from the width its
 * neighbours leave unused, each giving in proportion to what it leaves. A phone already whole,
 * one that no width keeps whole, and one whose neighbours leave too little keep their width, so
 * every column is drawn as without the phone's claim.
 */
export function widenPhoneForWholeNumbers(
  contacts: ReadonlyArray<{ kind: ContactKind; text: string }>, widths: readonly number[], role: RoleRef, drawnAt: DrawnAt,
): number[] {
  const p = contacts.findIndex((c) => c.kind === 'phone');
  if (p < 0 || contacts.length < 2) return [...widths];
  const phone = contacts[p].text;
  if (isWhole(phone, drawnAt(p, widths[p]))) return [...widths];
  const target = wholeWidth(phone, role, widths[p], (w) => drawnAt(p, w));
  if (target === null) return [...widths];
  const extra = target - widths[p];
  const now = widths.map((w, i) => (i === p ? null : drawnAt(i, w)));
  const unused = widths.map((w, i) => (i === p ? 0 : unusedWidth(w, now[i]!, role, (x) => drawnAt(i, x))));
  const total = unused.reduce((s, u) => s + u, 0);
  if (total < extra) return [...widths];
  const wider = widths.map((w, i) => (i === p ? target : w - (extra * unused[i]) / total));
  // Each neighbour is drawn in its narrower width as it was in its own.
  return wider.every((w, i) => i === p || sameDrawing(drawnAt(i, w), now[i]!)) ? wider : [...widths];
}
