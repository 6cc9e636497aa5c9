// The flow around the items table that the ledger, band and standalone
// templates share. Before the table: the opening blocks kept together, the gap
// to the table and the guard that keeps the table's header with its first
// row. After it: the notes that flow, the spacer that moves the closing block
// to a new page when it does not fit, and the closing block, unbreakable,
// ending with the cancelled line.

import type { ReactNode } from 'react';
import { View } from '@react-pdf/renderer';
import { bid, ClosingSpacer, KeepWithNext } from '../kit/components';
import { LeadBlocks, TrailBlocks } from '../kit/segments';
import { CancelledLine } from './parts';
import { linesHeight, CANCELLED_LINE } from './pagePlan';

/** Space above the cancelled line, and below the closing block. */
const CANCELLED_GAP = 10;
const CLOSING_PAD = 1.5;

/** The blocks before the items table, on one page, then the table gap and the header guard (`guardH`). */
export function OpeningBlocks({ width, gap, guardH, children }: { width: number; gap: number; guardH: number; children?: ReactNode }) {
  return (
    <LeadBlocks>
      <View wrap={false} style={{ width }}>
        {children}
      </View>
      <View style={{ height: gap }} />
      <KeepWithNext height={guardH} />
    </LeadBlocks>
  );
}

/**
 * The blocks after the items table: `notes` (the notes that flow, if any),
 * then the closing block, `height` tall with its gap on top, ending with the
 * cancelled line when the invoice is cancelled.
 */
export function ClosingBlocks({ notes, height, gap, cancelled, children }: { notes?: ReactNode; height: number; gap: number; cancelled: boolean; children?: ReactNode }) {
  return (
    <TrailBlocks>
      {notes}
      <ClosingSpacer height={height} />
      <View {...bid('closing')} wrap={false} style={{ paddingTop: gap, paddingBottom: CLOSING_PAD }}>
        {children}
        <CancelledLine role="small" show={cancelled} gap={CANCELLED_GAP} />
      </View>
    </TrailBlocks>
  );
}

/** The height of ClosingBlocks' closing block without its gap, `contentH` being that of its children. */
export const closingBlockHeight = (contentH: number, cancelled: boolean, width: number): number =>
  contentH + (cancelled ? CANCELLED_GAP + linesHeight([CANCELLED_LINE], 'small', width) : 0) + CLOSING_PAD;
