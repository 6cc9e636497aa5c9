// The blocks GST rules fix, shared by every template, with matching height measures.

import type { ReactElement } from 'react';
import { Image, View } from '@react-pdf/renderer';
import type { InvoiceDocModel, TaxLine } from '../model/docModel';
import { roleStyle, type RoleRef } from '../model/typography';
import { AvailableWidthProvider, bid, FitText, FlowText, Row, Txt, useAvailableWidth } from '../kit/components';
import { lineCount } from '../kit/measure';
import { drawnHeight, drawnLines, roomAboveDrawn, roomForDrawn } from '../kit/roomUnder';
import { signatureImageHeight } from '../kit/tighterForm';

export const GST_COLORS = { designation: '#393939', noSignature: '#6f6f6f', rule: '#8d8d8d' } as const;
export const NO_SIGNATURE_LINE = 'Computer-generated invoice; no signature is required.';
export const SIGNATURE_HEIGHT = 58;
export const WORDS_LABEL = 'Amount in words:';

type Align = 'left' | 'right' | 'center';
type Party = 'supplier' | 'client';

const gstinOf = (model: InvoiceDocModel, party: Party): string | undefined =>
  party === 'supplier' ? (model.slots.gstin ? model.supplier.gstin : undefined) : model.client.gstin;

/** The GSTIN line: whole on one line, shrunk as far as its width needs. */
export function Gstin({ model, party = 'supplier', role = 'body', color, align }: { model: InvoiceDocModel; party?: Party; role?: RoleRef; color?: string; align?: Align }) {
  const width = useAvailableWidth();
  const gstin = gstinOf(model, party);
  if (!gstin) return null;
  return <FitText id={`slot-gstin-${party}`} role={role} color={color} align={align} width={align ? width : undefined} whole text={`GSTIN: ${gstin}`} />;
}

export function PlaceOfSupply({ model, role = 'body', color, align }: { model: InvoiceDocModel; role?: RoleRef; color?: string; align?: Align }) {
  if (!model.client.posLabel) return null;
  return <FlowText id="slot-pos" role={role} color={color} align={align} text={`Place of Supply: ${model.client.posLabel}`} />;
}

export const HSN_HEADER = 'HSN/SAC';

export function HsnSac(model: InvoiceDocModel): { header: string; values: string[] } | null {
  if (!model.slots.hsn) return null;
  return { header: HSN_HEADER, values: model.items.map((it) => it.hsnSac ?? '—') };
}

export const defaultTaxLabel = (line: TaxLine): string => (line.rateText ? `${line.label} (${line.rateText})` : line.label);

export interface TaxRowsProps {
  model: InvoiceDocModel;
  role?: RoleRef;
  amountRole?: RoleRef;
  amountWidth: number;
  rowStyle?: Record<string, unknown>;
  format?: (line: TaxLine) => string;
  labelAlign?: Align;
  labelGap?: number;
  color?: string;
  renderRow?: (label: string, amount: string, index: number) => ReactElement;
}

export function TaxRows(p: TaxRowsProps) {
  const rows = p.model.totals.taxRows;
  if (rows.length === 0) return null;
  const role = p.role ?? 'body';
  const format = p.format ?? defaultTaxLabel;
  return (
    <View {...bid('slot-tax-rows')}>
      {rows.map((line, i) =>
        p.renderRow ? (
          p.renderRow(format(line), line.amountText, i)
        ) : (
          <Row key={i} cols={[{ fill: true }, { fixed: p.amountWidth }]} gap={p.labelGap ?? 0} style={p.rowStyle}>
            <Txt role={role} color={p.color} align={p.labelAlign}>{format(line)}</Txt>
            <FitText role={p.amountRole ?? role} color={p.color} align="right" text={line.amountText} />
          </Row>
        ),
      )}
    </View>
  );
}

export interface AmountInWordsProps {
  model: InvoiceDocModel;
  role?: RoleRef;
  labelRole?: RoleRef;
  color?: string;
  align?: Align;
  style?: Record<string, unknown>;
}

export function AmountInWords(p: AmountInWordsProps) {
  if (!p.model.amountInWords) return null;
  const role = p.role ?? 'body';
  if (p.labelRole) {
    return (
      <View {...bid('slot-words')} style={p.style as never}>
        <Txt role={p.labelRole} color={p.color} align={p.align} style={{ marginBottom: 2 }}>{WORDS_LABEL}</Txt>
        <FlowText role={role} color={p.color} align={p.align} text={p.model.amountInWords} />
      </View>
    );
  }
  return (
    <View {...bid('slot-words')} style={p.style as never}>
      <FlowText role={role} italic color={p.color} align={p.align} text={`${WORDS_LABEL} ${p.model.amountInWords}`} />
    </View>
  );
}

export function ReverseCharge({ model, role = 'body', color, style }: { model: InvoiceDocModel; role?: RoleRef; color?: string; style?: Record<string, unknown> }) {
  if (!model.reverseCharge) return null;
  return (
    <View {...bid('slot-reverse-charge')} style={style as never}>
      <FlowText role={role} color={color} text={model.reverseCharge} />
    </View>
  );
}

export interface SignatoryProps {
  model: InvoiceDocModel;
  width?: number;
  nameRole?: RoleRef;
  designationRole?: RoleRef;
  fineRole?: RoleRef;
  align?: Align;
  rule?: { width: number; color: string } | null;
  color?: string;
  imageHeight?: number;
}

/** The gap over the line that says no signature is required. */
const NO_SIGNATURE_GAP = 6;

/**
 * The room under the signatory's name and designation that their last lines' marks may reach
 * into: above the ink of the line drawn under them; under the block's last line, none.
 */
function signatoryRooms(model: InvoiceDocModel, width: number, o: { nameRole?: RoleRef; designationRole?: RoleRef; fineRole?: RoleRef }) {
  const sig = model.signature;
  const designationRole = o.designationRole ?? 'body';
  const roomAbove = (text: string, role: RoleRef) => roomAboveDrawn({ text, role, width, as: 'flow' });
  const belowAll = sig.dataUri ? 0 : NO_SIGNATURE_GAP + roomAbove(NO_SIGNATURE_LINE, o.fineRole ?? 'fine');
  const own = (text: string, role: RoleRef, room: number) => roomForDrawn({ text, role, width, as: 'flow' }, room);
  const nameRole = o.nameRole ?? 'bodyStrong';
  return {
    name: own(sig.name, nameRole, sig.designation ? roomAbove(sig.designation, designationRole) : belowAll),
    designation: sig.designation ? own(sig.designation, designationRole, belowAll) : 0,
    nameOneLine: drawnLines({ text: sig.name, role: nameRole, width, as: 'flow' }).length === 1,
    designationOneLine: Boolean(sig.designation) && drawnLines({ text: sig.designation, role: designationRole, width, as: 'flow' }).length === 1,
  };
}

export function Signatory(p: SignatoryProps) {
  const avail = useAvailableWidth();
  const width = p.width ?? avail;
  const align = p.align ?? 'right';
  const rule = p.rule === undefined ? { width: 0.8, color: GST_COLORS.rule } : p.rule;
  const sig = p.model.signature;
  const imageHeight = signatureImageHeight(p.imageHeight ?? SIGNATURE_HEIGHT);
  const rooms = signatoryRooms(p.model, width, p);
  // Its texts are measured at the block's width (its height measure uses the same), however wide the column around it.
  return (
    <View {...bid('slot-signatory')} style={{ width }}>
      <AvailableWidthProvider width={width}>
        {sig.dataUri ? (
          <Image
            src={sig.dataUri}
            style={{ width, height: imageHeight, objectFit: 'contain', objectPosition: align === 'left' ? 'left bottom' : 'right bottom' } as never}
          />
        ) : null}
        <View style={{ marginTop: 4, paddingTop: 3, borderTopWidth: rule ? rule.width : 0, borderTopColor: rule?.color }}>
          <FlowText role={p.nameRole ?? 'bodyStrong'} align={align} color={p.color} text={sig.name} roomBelow={rooms.name} oneLine={rooms.nameOneLine} />
          {sig.designation ? (
            <FlowText role={p.designationRole ?? 'body'} align={align} color={p.color ?? GST_COLORS.designation} text={sig.designation} roomBelow={rooms.designation} oneLine={rooms.designationOneLine} />
          ) : null}
        </View>
        {sig.dataUri ? null : (
          <View style={{ marginTop: NO_SIGNATURE_GAP }}>
            <FlowText role={p.fineRole ?? 'fine'} align={align} color={p.color ?? GST_COLORS.noSignature} text={NO_SIGNATURE_LINE} />
          </View>
        )}
      </AvailableWidthProvider>
    </View>
  );
}

const leadingOf = (role: RoleRef): number => roleStyle(role).leading ?? 0;

/** Height measures, with the same texts the blocks draw. */
export const gstMeasures = {
  gstinLines: (model: InvoiceDocModel, party: Party = 'supplier'): number => (gstinOf(model, party) ? 1 : 0),
  placeOfSupplyLines: (model: InvoiceDocModel, role: RoleRef, width: number): number =>
    model.client.posLabel ? lineCount(`Place of Supply: ${model.client.posLabel}`, role, width) : 0,
  taxRowTexts: (model: InvoiceDocModel, format: (l: TaxLine) => string = defaultTaxLabel): Array<[string, string]> =>
    model.totals.taxRows.map((l) => [format(l), l.amountText]),
  hasHsn: (value: string): boolean => value !== '—',
  taxRowCount: (model: InvoiceDocModel): number => model.totals.taxRows.length,
  amountInWords(model: InvoiceDocModel, width: number, o: { role?: RoleRef; labelRole?: RoleRef } = {}): number {
    if (!model.amountInWords) return 0;
    const role = o.role ?? 'body';
    if (o.labelRole) {
      return lineCount(WORDS_LABEL, o.labelRole, width) * leadingOf(o.labelRole) + 2 + lineCount(model.amountInWords, role, width) * leadingOf(role);
    }
    return lineCount(`${WORDS_LABEL} ${model.amountInWords}`, role, width, { italic: true }) * leadingOf(role);
  },
  reverseCharge: (model: InvoiceDocModel, width: number, role: RoleRef = 'small'): number =>
    model.reverseCharge ? lineCount(model.reverseCharge, role, width) * leadingOf(role) : 0,
  signatureHeight(model: InvoiceDocModel, width: number, o: { nameRole?: RoleRef; designationRole?: RoleRef; fineRole?: RoleRef; imageHeight?: number; ruleWidth?: number } = {}): number {
    const sig = model.signature;
    let h = sig.dataUri ? signatureImageHeight(o.imageHeight ?? SIGNATURE_HEIGHT) : 0;
    h += 4 + (o.ruleWidth ?? 0.8) + 3;
    const rooms = signatoryRooms(model, width, o);
    // As drawn: a word wider than the block is broken into chunks, at a smaller size.
    h += drawnHeight({ text: sig.name, role: o.nameRole ?? 'bodyStrong', width, as: 'flow' }, rooms.name, rooms.nameOneLine);
    if (sig.designation) h += drawnHeight({ text: sig.designation, role: o.designationRole ?? 'body', width, as: 'flow' }, rooms.designation, rooms.designationOneLine);
    if (!sig.dataUri) {
      const r = o.fineRole ?? 'fine';
      h += NO_SIGNATURE_GAP + lineCount(NO_SIGNATURE_LINE, r, width) * leadingOf(r);
    }
    return h;
  },
};
