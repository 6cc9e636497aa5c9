// Column planning in hundredths of a point, so rounding never exceeds the total.

import { ColumnsError } from './errors';

export interface ColumnSpec {
  fixed?: number;
  frac?: number;
  fill?: boolean;
  min?: number;
}

export interface ColumnPlan {
  widths: number[];
  /** No column is under its minimum and none was squeezed. */
  ok: boolean;
  short: number[];
  /**
   * The fixed and fractional columns asked for more than the width holds, so
   * they were narrowed together (their texts shrink or wrap; a row stacks).
   */
  squeezed: boolean;
}

/**
 * Scales widths (hundredths) down together so that they sum to at most `room`;
 * a width is never raised.
 */
function squeeze(widthsH: number[], indexes: number[], room: number): void {
  const sum = indexes.reduce((s, i) => s + widthsH[i], 0);
  if (sum <= room) return;
  const factor = Math.max(0, room) / sum;
  for (const i of indexes) widthsH[i] = Math.floor(widthsH[i] * factor);
}

export function planColumns(total: number, specs: readonly ColumnSpec[], gap = 0): ColumnPlan {
  if (!Number.isFinite(total) || total < 0) throw new ColumnsError(`invalid total ${total}`, 'invalid-spec');
  if (specs.filter((s) => s.fill).length > 1) throw new ColumnsError('at most one fill column is allowed', 'multiple-fill');
  const H = (x: number) => Math.round(x * 100);
  const totalH = H(total);
  const gapsH = H(gap) * Math.max(0, specs.length - 1);
  const roomH = Math.max(0, totalH - gapsH);
  const widthsH: number[] = specs.map(() => 0);
  specs.forEach((s, i) => {
    if (s.fixed !== undefined) {
      if (!(s.fixed >= 0)) throw new ColumnsError(`invalid fixed width ${s.fixed}`, 'invalid-spec');
      widthsH[i] = H(s.fixed);
    } else if (s.frac !== undefined) {
      if (!(s.frac >= 0 && s.frac <= 1)) throw new ColumnsError(`invalid fraction ${s.frac}`, 'invalid-spec');
      widthsH[i] = Math.round(roomH * s.frac);
    }
  });
  let rest = specs.findIndex((s) => s.fill);
  if (rest < 0) {
    for (let i = specs.length - 1; i >= 0; i -= 1) {
      if (specs[i].frac !== undefined && specs[i].fixed === undefined) {
        rest = i;
        break;
      }
    }
  }
  // Columns sized to their texts can ask for more than the width holds (a huge
  // rate in a long unit, say). Then they are narrowed together and the column
  // that takes the remainder keeps its minimum, else a quarter of the width:
  // a plan never fails on its texts.
  const others = specs.flatMap((_, i) => (i === rest ? [] : [i]));
  const asked = others.reduce((s, i) => s + widthsH[i], 0);
  const reserve = rest >= 0 ? Math.min(roomH, specs[rest].min !== undefined ? H(specs[rest].min!) : Math.floor(roomH / 4)) : 0;
  const squeezed = asked > roomH;
  if (squeezed) squeeze(widthsH, others, roomH - reserve);
  if (rest >= 0) widthsH[rest] = roomH - others.reduce((s, i) => s + widthsH[i], 0);
  const widths = widthsH.map((w) => w / 100);
  const short = specs.flatMap((s, i) => (s.min !== undefined && widths[i] < s.min - 1e-9 ? [i] : []));
  return { widths, ok: short.length === 0 && !squeezed, short, squeezed };
}

/** A number column of an items table (a quantity, a price, an amount, a code), in points. */
export interface NumberColumn {
  /** As wide as its texts need on one line (a price with its unit, a quantity with its unit). */
  width: number;
  /** As wide as its two-line form needs (the price over "per unit", the quantity over its unit), when it has one. */
  twoLine?: number;
  /** The least it may be narrowed to: its texts at their least size. */
  least: number;
  /**
   * As wide as its longest texts need on one line, when they may wrap in it (a column of codes):
   * it grows towards this only into room that the description's share and the other columns leave.
   */
  wide?: number;
  /**
   * The width its texts take when it is given `width` (their longest line there), beyond which a
   * `wide` column grows no further; whether a text is drawn smaller there, and whether every
   * row's text takes more than one line there (so another column's two-line form costs no row a line).
   */
  wideAt?: (width: number) => { width: number; shrunk: boolean; everyWraps: boolean };
  /** As wide as its texts need on one line at their size, when the template's least width is wider: it may give the rest to a `wide` column. */
  snug?: number;
}

/** Share of an items table's width that its description keeps at least, unless the template names its own least width. */
export const DESCRIPTION_SHARE = 1 / 3;

/**
 * Widens a column whose texts wrap (`wide`) into the room the others leave: first the room left
 * over, then what the other columns are wider than their texts need (`snug`), each giving its
 * share; up to its one-line width, and only as far as its texts use (`wideAt`), so that no room
 * is taken that draws none of its lines shorter. While a text of it is drawn smaller, or while
 * every row's text takes more lines than the other columns' two-line forms would, those columns
 * take their two-line forms too, in the order given.
 */
function growWide(room: number, numbers: readonly NumberColumn[], widths: number[], twoLine: boolean[]): void {
  const total = (xs: readonly number[]) => xs.reduce((s, x) => s + x, 0);
  numbers.forEach((c, i) => {
    if (c.wide === undefined || c.wide <= widths[i]) return;
    // A column in its two-line form is as narrow as its texts let it be.
    const slackOf = () => numbers.map((o, j) => (j !== i && o.wide === undefined && o.snug !== undefined && !twoLine[j] ? Math.max(0, widths[j] - o.snug) : 0));
    const reachOf = () => Math.min(c.wide!, widths[i] + Math.max(0, room - total(widths)) + total(slackOf()));
    let reach = reachOf();
    let use = c.wideAt?.(reach) ?? { width: reach, shrunk: false, everyWraps: false };
    for (let j = 0; (use.shrunk || use.everyWraps) && reach < c.wide && j < numbers.length; j += 1) {
      const two = numbers[j].twoLine;
      if (j === i || twoLine[j] || two === undefined || two >= widths[j]) continue;
      const was = widths[j];
      widths[j] = two;
      twoLine[j] = true;
      const next = c.wideAt!(reachOf());
      // A row whose codes come to one line would take a line more for the two-line form.
      if (!use.shrunk && !next.everyWraps) {
        widths[j] = was;
        twoLine[j] = false;
        break;
      }
      reach = reachOf();
      use = next;
    }
    const target = Math.max(widths[i], Math.min(reach, use.width));
    const spare = Math.max(0, room - total(widths));
    const slack = slackOf();
    const short = target - widths[i] - spare;
    if (short > 0 && total(slack) > 0) {
      const k = Math.min(1, short / total(slack));
      slack.forEach((x, j) => {
        if (x > 0) widths[j] = Math.ceil((widths[j] - k * x) * 100) / 100;
      });
    }
    widths[i] = Math.min(target, widths[i] + Math.max(0, Math.floor((room - total(widths)) * 100) / 100));
  });
}

/**
 * The widths of an items table's number columns beside its description, so
 * that the description keeps `descriptionLeast` of the `total` (less the gaps):
 * each number column as wide as its texts need; when that leaves the
 * description less, the columns that have a two-line form take it, in the
 * order given, until the description has its width; then they are narrowed
 * together towards their least widths (their texts shrink). A column never
 * goes under its least width (an amount is never cut): the description then
 * has less. A column with a `wide` width grows towards it only into the room
 * left once every column has its width and the description its least (growWide).
 * Returns the number columns' widths and which took their two-line form.
 */
export function shareNumberColumns(total: number, gap: number, descriptionLeast: number, numbers: readonly NumberColumn[]): { widths: number[]; twoLine: boolean[] } {
  const room = total - gap * numbers.length - descriptionLeast;
  const widths = numbers.map((c) => c.width);
  const twoLine = numbers.map(() => false);
  const sum = () => widths.reduce((s, w) => s + w, 0);
  if (sum() <= room + 1e-9) {
    growWide(room, numbers, widths, twoLine);
    return { widths, twoLine };
  }
  for (let i = 0; i < numbers.length && sum() > room + 1e-9; i += 1) {
    const two = numbers[i].twoLine;
    if (two !== undefined && two < widths[i]) {
      widths[i] = two;
      twoLine[i] = true;
    }
  }
  const over = sum() - room;
  if (over <= 1e-9) {
    growWide(room, numbers, widths, twoLine);
    return { widths, twoLine };
  }
  // Narrowed together, each by its share of what the columns can give.
  const floors = numbers.map((c, i) => Math.min(widths[i], c.least));
  const give = widths.reduce((s, w, i) => s + (w - floors[i]), 0);
  const k = give > 0 ? Math.min(1, over / give) : 0;
  return { widths: widths.map((w, i) => Math.ceil((w - k * (w - floors[i])) * 100) / 100), twoLine };
}
