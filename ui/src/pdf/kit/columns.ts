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
