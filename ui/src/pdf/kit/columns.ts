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
  ok: boolean;
  short: number[];
}

export function planColumns(total: number, specs: readonly ColumnSpec[], gap = 0): ColumnPlan {
  if (!Number.isFinite(total) || total < 0) throw new ColumnsError(`invalid total ${total}`, 'invalid-spec');
  if (specs.filter((s) => s.fill).length > 1) throw new ColumnsError('at most one fill column is allowed', 'multiple-fill');
  const H = (x: number) => Math.round(x * 100);
  const totalH = H(total);
  const gapsH = H(gap) * Math.max(0, specs.length - 1);
  const roomH = totalH - gapsH;
  const widthsH: number[] = specs.map(() => 0);
  let fixedH = 0;
  specs.forEach((s, i) => {
    if (s.fixed !== undefined) {
      if (!(s.fixed >= 0)) throw new ColumnsError(`invalid fixed width ${s.fixed}`, 'invalid-spec');
      widthsH[i] = H(s.fixed);
      fixedH += widthsH[i];
    } else if (s.frac !== undefined) {
      if (!(s.frac >= 0 && s.frac <= 1)) throw new ColumnsError(`invalid fraction ${s.frac}`, 'invalid-spec');
      widthsH[i] = Math.round(roomH * s.frac);
    }
  });
  if (fixedH + gapsH > totalH) {
    throw new ColumnsError(`fixed columns (${fixedH / 100} pt) plus gaps exceed the total ${total} pt`, 'fixed-exceeds-total');
  }
  let rest = specs.findIndex((s) => s.fill);
  if (rest < 0) {
    for (let i = specs.length - 1; i >= 0; i -= 1) {
      if (specs[i].frac !== undefined && specs[i].fixed === undefined) {
        rest = i;
        break;
      }
    }
  }
  if (rest >= 0) {
    const others = widthsH.reduce((sum, w, i) => (i === rest ? sum : sum + w), 0);
    if (others > roomH) throw new ColumnsError('fixed and fractional columns exceed the total', 'fixed-exceeds-total');
    widthsH[rest] = roomH - others;
  }
  const widths = widthsH.map((w) => w / 100);
  const short = specs.flatMap((s, i) => (s.min !== undefined && widths[i] < s.min - 1e-9 ? [i] : []));
  return { widths, ok: short.length === 0, short };
}
