// Small pieces the ledger, band and standalone templates share: stacked text
// lines, the notes, the cancelled stamp and line, the logo image, the amount in
// words with the reverse-charge line, and one table description that both the
// planner and the drawn table read, so planned and drawn heights agree.

import type { ReactNode } from 'react';
import { Image, View } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../model/docModel';
import type { RoleRef } from '../model/typography';
import { ChunkedText, FitText, FlowText, ItemsTable, Txt, type ItemsTableProps } from '../kit/components';
import { breakRole, measureRole } from '../kit/measure';
import { gridBorderWidths, innerRuleWidths, planItemsTable, type TablePlan, type TablePlanInput } from '../kit/itemsTable';
import type { PageFrame } from '../kit/frame';
import { AmountInWords, gstMeasures, ReverseCharge } from '../gst/blocks';
import { CANCEL_RED, CANCELLED_LINE, lead, linesHeight } from './pagePlan';
import type { LayoutLogo } from './types';
import { BlockHeading, blockHeadingHeight, type BlockHeadingSpec } from './blockHeading';

type Align = 'left' | 'right' | 'center';
type Style = Record<string, unknown>;

/**
 * Texts one under the other; `chunked` for texts without spaces (e-mail, phone); `whole` for texts
 * printed whole on one line of the width, shrunk as far as they must (an invoice number, a date).
 * `rooms` gives, by place in `texts`, the room under a text's box that its last line's marks may reach into.
 */
export function Lines({ texts, role, color, align, chunked, whole, style, rooms }: { texts: Array<string | undefined | false>; role: RoleRef; color?: string; align?: Align; chunked?: boolean; whole?: { width: number }; style?: Style; rooms?: ReadonlyArray<number | undefined> }) {
  const shown = texts.flatMap((t, k) => (t ? [{ t, roomBelow: rooms?.[k] }] : []));
  if (shown.length === 0) return null;
  return (
    <View style={style as never}>
      {shown.map(({ t, roomBelow }, i) =>
        whole ? (
          <FitText key={i} role={role} color={color} align={align} width={whole.width} whole text={t} roomBelow={roomBelow} />
        ) : chunked ? (
          <ChunkedText key={i} role={role} color={color} align={align} fill={Boolean(align)} text={t} roomBelow={roomBelow} />
        ) : (
          <FlowText key={i} role={role} color={color} align={align} text={t} roomBelow={roomBelow} />
        ),
      )}
    </View>
  );
}

/** Texts one under the other below a block heading (the payment details). */
export function HeadedLines({ heading, texts, role, color }: { heading: BlockHeadingSpec; texts: string[]; role: RoleRef; color?: string }) {
  return (
    <View>
      <BlockHeading heading={heading} />
      <Lines texts={texts} role={role} color={color} />
    </View>
  );
}

/** The height of HeadedLines at a width. */
export const headedLinesHeight = (heading: BlockHeadingSpec, texts: readonly string[], role: RoleRef, width: number): number =>
  blockHeadingHeight(heading) + linesHeight(texts, role, width);

const noteLines = (lines: readonly string[], role: RoleRef, width: number): string[] => lines.flatMap((l) => breakRole(l, role, width));

/**
 * The notes under a heading: each line broken as table cells break (a word
 * wider than the width in chunks), every drawn line unbreakable on its own and
 * the heading kept with the first, so that long notes flow over pages.
 */
export function NotesList({ heading, lines, role, color, width, gap = 0 }: { heading: BlockHeadingSpec; lines: readonly string[]; role: RoleRef; color?: string; width: number; gap?: number }) {
  const [first, ...rest] = noteLines(lines, role, width);
  if (first === undefined) return null;
  return (
    <View style={{ width }}>
      <View wrap={false} style={{ flexShrink: 0, paddingTop: gap }}>
        <BlockHeading heading={heading} />
        <Txt role={role} color={color} width={width}>{first}</Txt>
      </View>
      {rest.map((line, i) => (
        <View key={i} wrap={false} style={{ flexShrink: 0 }}>
          <Txt role={role} color={color} width={width}>{line}</Txt>
        </View>
      ))}
    </View>
  );
}

/** The height of NotesList without its gap: the heading and the lines, none without lines. */
export const notesListHeight = (heading: BlockHeadingSpec, lines: readonly string[], role: RoleRef, width: number): number =>
  lines.length ? blockHeadingHeight(heading) + noteLines(lines, role, width).reduce((h, line) => h + lead(role, line), 0) : 0;

/** "Cancelled" in a thin red box, as wide as the word needs + 2. */
export function CancelledStamp({ role, align = 'right', style }: { role: RoleRef; align?: 'left' | 'right'; style?: Style }) {
  const w = Math.ceil((measureRole(role, 'Cancelled') + 2) * 100) / 100;
  return (
    <View style={{ alignSelf: align === 'right' ? 'flex-end' : 'flex-start', borderWidth: 0.8, borderColor: CANCEL_RED, paddingVertical: 2, paddingHorizontal: 6, ...(style ?? {}) }}>
      <Txt role={role} color={CANCEL_RED} width={w}>Cancelled</Txt>
    </View>
  );
}

/** The stamp's height: the role's leading + padding + border. */
export const stampHeight = (leading: number): number => leading + 4 + 1.6;

export function CancelledLine({ role, show, gap = 10 }: { role: RoleRef; show: boolean; gap?: number }) {
  if (!show) return null;
  return <Txt role={role} color={CANCEL_RED} style={{ marginTop: gap }}>{CANCELLED_LINE}</Txt>;
}

/** The logo at its laid-out size; `style` adds margins or alignment. */
export function LogoImage({ logo, style }: { logo: LayoutLogo; style?: Style }) {
  return <Image src={logo.dataUri} style={{ width: logo.w, height: logo.h, objectFit: 'contain', ...(style ?? {}) } as never} />;
}

/** Space above the reverse-charge line. */
const CHARGE_GAP = 4;

/**
 * Under the totals: the amount in words, `gap` below what stands above it, and
 * the reverse-charge line, both in the small role (the line in `chargeColor`).
 */
export function WordsAndCharge({ model, gap, color, chargeColor = color }: { model: InvoiceDocModel; gap: number; color?: string; chargeColor?: string }) {
  return (
    <>
      {model.amountInWords ? <AmountInWords model={model} role="small" color={color} style={{ paddingTop: gap }} /> : null}
      {model.reverseCharge ? <ReverseCharge model={model} role="small" color={chargeColor} style={{ paddingTop: CHARGE_GAP }} /> : null}
    </>
  );
}

/** The height of WordsAndCharge at a width. */
export function wordsAndChargeHeight(model: InvoiceDocModel, width: number, gap: number): number {
  const words = gstMeasures.amountInWords(model, width, { role: 'small' });
  const charge = gstMeasures.reverseCharge(model, width, 'small');
  return (words ? gap + words : 0) + (charge ? CHARGE_GAP + charge : 0);
}

/** Everything the items table needs, read by the planner and the drawn table alike. */
export type TableSpec = Omit<ItemsTableProps, 'tail' | 'tailH' | 'headerTail'> & { width: number };

/** Plans the table; the cell borders of a grid or inner rules narrow the text as they do when drawn. */
export function planTable(spec: TableSpec, fitRows?: TablePlanInput['fitRows']): TablePlan {
  const n = spec.columns.length;
  const borders = spec.grid ? gridBorderWidths(n, spec.grid.width) : spec.innerRules ? innerRuleWidths(n, spec.innerRules.width) : null;
  const padRight = borders ? borders.map((b, i) => b + (spec.padRight?.[i] ?? 0)) : spec.padRight;
  const inset = spec.pill?.inset ?? 0;
  return planItemsTable({
    columns: spec.columns, gap: spec.gap, width: spec.width - 2 * inset, header: spec.header, rows: spec.rows, roles: spec.roles,
    padX: spec.padX, padY: spec.padY, headPadY: spec.headPadY, padLeft: spec.padLeft, padRight, border: spec.border,
    headBorder: spec.headBorder, headerTailH: spec.headerTailH, fitRows,
  });
}

export function Table({ spec, tail, tailH, headerTail }: { spec: TableSpec; tail: ReactNode; tailH: number; headerTail?: ReactNode }) {
  return <ItemsTable {...spec} tail={tail} tailH={tailH} headerTail={headerTail} />;
}

/** The page frame's bottom of the wrap area, in page coordinates. */
export const contentBottom = (frame: PageFrame): number => frame.page.height - frame.pad.bottom;
