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
}

/** Share of an items table's width that its description keeps at least, unless the template names its own least width. */
export const DESCRIPTION_SHARE = 1 / 3;

/**
 * The widths of an items table's number columns beside its description, so
 * that the description keeps `descriptionLeast` of the `total` (less the gaps):
 * each number column as wide as its texts need; when that leaves the
 * description less, the columns that have a two-line form take it, in the
 * order given, until the description has its width; then they are narrowed
 * together towards their least widths (their texts shrink). A column never
 * goes under its least width (an amount is never cut): the description then
 * has less.
 * Returns the number columns' widths and which took their two-line form.
 */
export function shareNumberColumns(total: number, gap: number, descriptionLeast: number, numbers: readonly NumberColumn[]): { widths: number[]; twoLine: boolean[] } {
  const room = total - gap * numbers.length - descriptionLeast;
  const widths = numbers.map((c) => c.width);
  const twoLine = numbers.map(() => false);
  const sum = () => widths.reduce((s, w) => s + w, 0);
  if (sum() <= room + 1e-9) return { widths, twoLine };
  for (let i = 0; i < numbers.length && sum() > room + 1e-9; i += 1) {
    const two = numbers[i].twoLine;
    if (two !== undefined && two < widths[i]) {
      widths[i] = two;
      twoLine[i] = true;
    }
  }
  const over = sum() - room;
  if (over <= 1e-9) return { widths, twoLine };
  // Narrowed together, each by its share of what the columns can give.
  const floors = numbers.map((c, i) => Math.min(widths[i], c.least));
  const give = widths.reduce((s, w, i) => s + (w - floors[i]), 0);
  const k = give > 0 ? Math.min(1, over / give) : 0;
  return { widths: widths.map((w, i) => Math.ceil((w - k * (w - floors[i])) * 100) / 100), twoLine };
}
