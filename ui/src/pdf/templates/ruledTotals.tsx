// The totals of marble and monolith: a label and an amount a row, then the
// total under a rule, in a box at the right; and the box's height as the
// planners add it up. Each template gives its row padding, colours and rule.

import type { ReactNode } from 'react';
import { View } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../model/docModel';
import { FitText } from '../kit/components';
import { lead } from './pagePlan';
import { totalsRowCount } from './totalsRows';
import { inTightest } from '../kit/tighterForm';

export interface RuledTotalsLook {
  /** Vertical padding of each row above the total. */
  rowPad: number;
  labelColor?: string;
  amountColor?: string;
  /** The rule over the total: space above it, its width and colour, space under it. */
  rule: { above: number; width: number; color: string; below: number };
}

/** The gap between what stands beside the totals (the tightest form's notes) and the box. */
const BESIDE_GAP = 16;

/**
 * The tightest form sets the notes in the room left of the box when they are
 * no taller than it: the width they get there, or 0 when they stand elsewhere.
 */
export function notesBesideRuledTotals(model: InvoiceDocModel, look: RuledTotalsLook, width: number, boxW: number, notesHeight: (w: number) => number): number {
  const w = width - boxW - BESIDE_GAP;
  return inTightest() && model.notesLines.length > 0 && notesHeight(w) <= ruledTotalsHeight(model.totals, look) ? w : 0;
}

/** `rows` ([label, amount]) above the total; the box is labelW + amountW wide, `beside` at its left. */
export function RuledTotals({ rows, totalText, labelW, amountW, look, beside }: { rows: Array<[string, string]>; totalText: string; labelW: number; amountW: number; look: RuledTotalsLook; beside?: ReactNode }) {
  const box = <RuledBox rows={rows} totalText={totalText} labelW={labelW} amountW={amountW} look={look} />;
  if (!beside) return box;
  return (
    <View style={{ flexDirection: 'row', justifyContent: 'space-between' }}>
      {beside}
      {box}
    </View>
  );
}

function RuledBox({ rows, totalText, labelW, amountW, look }: { rows: Array<[string, string]>; totalText: string; labelW: number; amountW: number; look: RuledTotalsLook }) {
  return (
    <View style={{ alignSelf: 'flex-end', width: labelW + amountW }}>
      {rows.map(([label, amount], i) => (
        <View key={i} style={{ flexDirection: 'row', paddingVertical: look.rowPad }}>
          <FitText role="totalLabel" color={look.labelColor} width={labelW} text={label} />
          <FitText role="totalLabel" color={look.amountColor} align="right" width={amountW} text={amount} />
        </View>
      ))}
      <View style={{ flexDirection: 'row', marginTop: look.rule.above, paddingTop: look.rule.below, borderTopWidth: look.rule.width, borderTopColor: look.rule.color }}>
        <FitText role="total" width={labelW} text="Total" />
        <FitText role="total" align="right" width={amountW} text={totalText} />
      </View>
    </View>
  );
}

/** The height of RuledTotals for an invoice's totals. */
export const ruledTotalsHeight = (totals: InvoiceDocModel['totals'], look: RuledTotalsLook): number =>
  totalsRowCount(totals) * (lead('totalLabel') + 2 * look.rowPad) + look.rule.above + look.rule.width + look.rule.below + lead('total');
