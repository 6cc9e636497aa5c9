// A row of contact columns (phone, e-mail, address side by side): the phone's
// column takes room from its neighbours only where that keeps each of its
// numbers whole on a line, or keeps it from being cut with "…", and only room
// they can spare: first what they leave unused beside their lines, else what
// they can give while their texts still fit, uncut and in no more lines than
// the row's tallest.
import { hasLoneSeparator, keepsPiecesWhole, LEGIBLE_FLOOR, measureRole, widestPiece } from '../kit/measure';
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

/**
 * The phone keeps every number (and word) of it whole on a line, uncut, each with the separator
 * after it (" / ") unless `separatorMayLead`.
 */
const isWhole = (text: string, d: DrawnContact, separatorMayLead = false): boolean => !d.cut && keepsPiecesWhole(text, d.lines, separatorMayLead);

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
 * The least width, wider than `from`, at which the phone is drawn with every number whole (with
 * the separator after it, unless `separatorMayLead`): the width of its widest number at the
 * legible floor (to which a number with groups shrinks), else at the role's least size (below
 * which a number without groups is not shrunk); none when neither keeps it whole.
 */
function wholeWidth(text: string, role: RoleRef, from: number, drawnAt: (w: number) => DrawnContact, separatorMayLead = false): number | null {
  const sizes = [...new Set([LEGIBLE_FLOOR, roleMinSize(role)])].sort((a, b) => a - b);
  for (const size of sizes) {
    const width = widestPiece(text, role, { size }, !separatorMayLead) + SLACK;
    if (width > from && isWhole(text, drawnAt(width), separatorMayLead)) return width;
  }
  return null;
}

/**
 * The least width, wider than `from` and at most `most`, at which the phone is drawn as `good`
 * asks (found by halving, to two points: a claim that much wider costs its neighbours little);
 * none when even `most` does not draw it so.
 */
function leastWidth(from: number, most: number, drawnAt: (w: number) => DrawnContact, good: (d: DrawnContact) => boolean): number | null {
  if (most <= from || !good(drawnAt(most))) return null;
  let lo = from; // a width that does not
  let hi = most; // one that does
  while (hi - lo > 2) {
    const mid = (lo + hi) / 2;
    if (good(drawnAt(mid))) hi = mid;
    else lo = mid;
  }
  return hi;
}

/** The lines a drawing takes as the row's plan counts them. */
const linesOf = (d: DrawnContact): number => (typeof d.planned === 'number' ? d.planned : d.lines.length);

/**
 * The width a column can give up to `most` while its text still fits: uncut, in no more lines
 * than `lines` (the row's tallest text), however it is broken or shrunk within them.
 */
function fittingGive(width: number, most: number, lines: number, drawnAt: (w: number) => DrawnContact): number {
  const fits = (w: number) => {
    const d = drawnAt(w);
    return !d.cut && linesOf(d) <= lines;
  };
  if (most <= 0 || !fits(width)) return 0;
  if (fits(width - most)) return most;
  let lo = 0; // a give that fits
  let hi = most; // one that does not
  while (hi - lo > 0.25) {
    const mid = (lo + hi) / 2;
    if (fits(width - mid)) lo = mid;
    else hi = mid;
  }
  return lo;
}

/**
 * The text widths of a row of contacts with the phone's widened, where that keeps each of its
 * numbers whole on a line (each with the separator after it, " / ", else that starting the next
 * line), to the width of its widest number; a phone whose numbers each fit its
 * line but not all its lines (so broken between their groups, or cut with "…") to the least width
 * that keeps them whole in its lines; and a phone cut, failing that, to the least width that
 * prints it uncut (broken between the groups of its numbers). The width comes first from what
 * the neighbours leave unused beside their lines (they are drawn as before), each giving in
 * proportion to what it leaves; when that is too little, from what they can give while their
 * texts still fit (uncut, in no more lines than the row's tallest text), in proportion to that.
 * A phone already whole, one that no width keeps whole, and one beside neighbours that cannot
 * give enough keep their width, and the row is drawn as without the phone's claim.
 */
export function widenPhoneForWholeNumbers(
  contacts: ReadonlyArray<{ kind: ContactKind; text: string }>, widths: readonly number[], role: RoleRef, drawAt: DrawnAt,
): number[] {
  // The claims below try the same widths more than once (each search starts from the widest).
  const drawings = new Map<string, DrawnContact>();
  const drawnAt: DrawnAt = (i, w) => {
    const key = `${i} ${w}`;
    let d = drawings.get(key);
    if (!d) drawings.set(key, (d = drawAt(i, w)));
    return d;
  };
  const p = contacts.findIndex((c) => c.kind === 'phone');
  if (p < 0 || contacts.length < 2) return [...widths];
  const phone = contacts[p].text;
  const phoneNow = drawnAt(p, widths[p]);
  if (isWhole(phone, phoneNow)) return [...widths];
  const phoneAt = (w: number) => drawnAt(p, w);
  const others = widths.map((_, i) => i).filter((i) => i !== p);
  // The neighbours as drawn now, what they leave unused and the row's tallest text: measured only once a claim needs them.
  let row: { now: DrawnContact[]; unused: number[]; tallest: number } | null = null;
  const asNow = () => {
    if (!row) {
      const now = widths.map((w, i) => (i === p ? phoneNow : drawnAt(i, w)));
      const unused = widths.map((w, i) => (i === p ? 0 : unusedWidth(w, now[i], role, (x) => drawnAt(i, x))));
      row = { now, unused, tallest: Math.max(...now.map(linesOf)) };
    }
    return row;
  };
  // Each number with the separator after it on its line, else (where no claim gets that and the
  // phone does not have it yet) with the separator starting the next.
  const leads = hasLoneSeparator(phone) && !isWhole(phone, phoneNow, true) ? [false, true] : [false];
  const targets = leads.map((mayLead) => () => wholeWidth(phone, role, widths[p], phoneAt, mayLead));
  if (phoneNow.cut || widestPiece(phone, role, { size: phoneNow.size }, false) <= widths[p] + SLACK) {
    // No wider than the neighbours could ever make it: a cut one gives only what it leaves unused,
    // another no more than leaves it the width of its text at the legible floor over the row's
    // tallest text's lines; nor than the phone on one line at its role's size, where nothing is broken.
    let most: number | null = null;
    const widest = () => most ??= (() => {
      const { now, unused, tallest } = asNow();
      const floor = Math.min(LEGIBLE_FLOOR, roleMinSize(role));
      const gives = others.reduce((a, i) => a + (now[i].cut ? unused[i]
        : Math.max(unused[i], widths[i] - measureRole(role, contacts[i].text, { size: floor }) / tallest)), 0);
      return Math.min(widths[p] + gives, measureRole(role, phone) + SLACK);
    })();
    for (const mayLead of leads) targets.push(() => leastWidth(widths[p], widest(), phoneAt, (d) => isWhole(phone, d, mayLead)));
    if (phoneNow.cut) targets.push(() => leastWidth(widths[p], widest(), phoneAt, (d) => !d.cut));
  }
  /** The widths with the phone's at `target`, when its neighbours can give the room. */
  const claim = (target: number): number[] | null => {
    const { now, unused, tallest } = asNow();
    const extra = target - widths[p];
    /** The widths with each neighbour giving its part of `extra` in proportion to `gives`, when they give enough and `keeps` each. */
    const take = (gives: readonly number[], keeps: (i: number, d: DrawnContact) => boolean): number[] | null => {
      const total = others.reduce((s, i) => s + gives[i], 0);
      if (total < extra) return null;
      const wider = widths.map((w, i) => (i === p ? target : w - (extra * gives[i]) / total));
      return others.every((i) => keeps(i, drawnAt(i, wider[i]))) ? wider : null;
    };
    const asBefore = take(unused, (i, d) => sameDrawing(d, now[i]));
    if (asBefore) return asBefore;
    const fitting = widths.map((w, i) => (i === p ? 0 : fittingGive(w, extra, tallest, (x) => drawnAt(i, x))));
    return take(fitting, (_, d) => !d.cut && linesOf(d) <= tallest);
  };
  for (const target of targets) {
    const at = target();
    const wider = at === null ? null : claim(at);
    if (wider) return wider;
  }
  return [...widths];
}
