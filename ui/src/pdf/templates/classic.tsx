// "classic": the default template, a sober black-on-white layout in the
// default typography scale. Planned first (gaps, columns, totals and closing
// heights), then laid out with the kit and the GST blocks.

import { Image, View } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../model/docModel';
import { DEFAULT_SCALE, type RoleRef, type Scale } from '../model/typography';
import type { PageFrame } from '../kit/frame';
import { planColumns, type ColumnSpec } from '../kit/columns';
import {
  AvailableWidthProvider, bid, ChunkedText, ClosingSpacer, FitText, FlowText, ItemsTable, KeepWithNext, PaddedBox, Row, SpacedText, Txt,
} from '../kit/components';
import { LeadBlocks, TrailBlocks } from '../kit/segments';
import { INDIC_SCRIPT, measureRole, textHeight, widestWordTexts } from '../kit/measure';
import { codeCell } from '../kit/codeColumn';
import { planItemsTable, tableGuardHeight, type Cell } from '../kit/itemsTable';
import { AmountInWords, Gstin, gstMeasures, HsnSac, PlaceOfSupply, ReverseCharge, Signatory, TaxRows } from '../gst/blocks';
import { inTightest } from '../kit/tighterForm';
import { codeColumnBeside, flowLines, lead, linesHeight, type PlannedFlow } from './pagePlan';
import { roomForDrawn, roomOver, stackRooms, type TextUnder } from '../kit/roomUnder';
import type { LayoutLogo, LayoutProps, TemplateRecord } from './types';

export const CLASSIC_COLORS = {
  ink: '#161616',
  secondary: '#393939',
  label: '#525252',
  lightRule: '#e0e0e0',
  cancel: '#a2191f',
} as const;

const M = {
  metaWidth: 192,
  headerGap: 24,
  metaLabel: 66,
  totalsWidth: 250,
  totalsAmount: 130,
  signatory: 200,
  closingGap: 16,
  tableGap: 4,
  cellPadY: 6,
  rowRule: 0.6,
  headRule: 1.4,
  totalsPadY: 2.5,
  totalRule: 1.4,
  logoGap: 14,
  logoStackGap: 8,
  logoBox: { w: 170, h: 54 },
  logoLeastText: 160,
  signatureImage: 58,
  signatureLeast: 30,
} as const;

export const CLASSIC_GAPS = {
  dividerTop: [16, 8],
  dividerBottom: [16, 8],
  table: [22, 12],
  totals: [12, 6],
  words: [12, 6],
  notes: [14, 8],
  closing: [34, 18],
} as const;

export type GapName = keyof typeof CLASSIC_GAPS;

/**
 * The gaps: compressed by the LETTER page's height deficit, and further by how
 * much shorter than its page the frame is planned when a first render spilled
 * onto a second page (the render plans again on a shorter page).
 */
const GAP_ROOM = Object.values(CLASSIC_GAPS).reduce((s, [n, l]) => s + (n - l), 0);

/** How much height the page asks the gaps (and, beyond their room, the signature image) to give. */
const compression = (frame: PageFrame): number =>
  Math.max(0, frame.heightDeficit) + Math.max(0, frame.page.height - frame.pad.top - frame.pad.bottom - frame.contentHeight);

/** The signature image: 58 pt, drawn smaller (down to 30 pt) by what the gaps could not give. */
export const classicSignatureHeight = (frame: PageFrame): number =>
  Math.round(Math.max(M.signatureLeast, M.signatureImage - Math.max(0, compression(frame) - GAP_ROOM)) * 100) / 100;

export function classicGaps(frame: PageFrame): Record<GapName, number> {
  const room = GAP_ROOM;
  const factor = Math.min(1, compression(frame) / room);
  const out = {} as Record<GapName, number>;
  for (const [name, [nominal, least]] of Object.entries(CLASSIC_GAPS)) {
    out[name as GapName] = Math.round((nominal - factor * (nominal - least)) * 100) / 100;
  }
  return out;
}

const CANCELLED_LINE = 'This invoice has been cancelled.';

export interface ClassicPlan {
  gaps: Record<GapName, number>;
  hsn: boolean;
  columns: ColumnSpec[];
  qtyWidth: number;
  header: Cell[];
  rows: Cell[][];
  align: Array<'left' | 'right'>;
  padRight: number[];
  totalsH: number;
  table: ReturnType<typeof planItemsTable>;
  guardH: number;
  payWidth: number;
  payH: number;
  closingH: number;
  signatureH: number;
  /** The notes in the room left of the totals (the tightest form, when they are no taller than the totals) instead of under them. */
  notesBeside: boolean;
  /** The blocks down the pages as planned (plannedPages tells the pages they take). */
  flow: PlannedFlow;
}

/** The HSN/SAC column's width beside single codes; the description's least width and its padding on the right. */
const HSN_W = 62;
const DESCRIPTION_LEAST = 160;
const DESCRIPTION_PAD_RIGHT = 6;

export function planClassic(model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null = null): ClassicPlan {
  const W = frame.contentWidth;
  const gaps = classicGaps(frame);
  const hsnCol = HsnSac(model);
  const hsn = hsnCol !== null;
  const fixedSum = 28 + (hsn ? HSN_W : 0) + 92 + 88 + M.tableGap * (hsn ? 5 : 4);
  const upper = Math.min(84, Math.max(40, W - fixedSum - 160));
  const qtyTexts = widestWordTexts(model.items.map((it) => it.qtyText), 'tableBody', upper);
  const need = Math.ceil(Math.max(measureRole('tableHead', 'Qty'), ...qtyTexts.map((t) => measureRole('tableBody', t))));
  const qtyWidth = Math.min(upper, Math.max(40, need + 2));

  // A column of codes takes its further room from the description, down to the width of its widest word.
  const hsnW = hsn ? codeColumnBeside({
    texts: hsnCol.values, descriptions: model.items.map((it) => it.descriptionLines), role: 'tableBody', heading: { text: 'Description', role: 'tableHead' },
    need: HSN_W, base: HSN_W, pad: 1, descriptionW: W - fixedSum - qtyWidth, codeInset: 0, descriptionInset: DESCRIPTION_PAD_RIGHT,
  }) : 0;
  const columns: ColumnSpec[] = [{ fixed: 28 }, { fill: true, min: DESCRIPTION_LEAST }];
  const header: Cell[] = ['S.No', 'Description'];
  const align: Array<'left' | 'right'> = ['left', 'left'];
  if (hsn) {
    columns.push({ fixed: hsnW });
    header.push(hsnCol.header);
    align.push('left');
  }
  columns.push({ fixed: 92 }, { fixed: qtyWidth }, { fixed: 88 });
  header.push('Unit price', 'Qty', 'Amount');
  align.push('right', 'right', 'right');
  const padRight = columns.map((_, i) => (i === 1 ? DESCRIPTION_PAD_RIGHT : 0));
  const rows: Cell[][] = model.items.map((it, i) => {
    const cells: Cell[] = [String(it.sno), it.descriptionLines];
    if (hsn) cells.push(codeCell(hsnCol.values[i]));
    cells.push(it.rateText ?? '—', it.qtyText, { text: it.amountText, fit: true });
    return cells;
  });

  const body = DEFAULT_SCALE.body.leading as number;
  const taxRowCount = model.totals.taxRows.length;
  const totalsRows = 1 + (model.totals.discountText ? 1 : 0) + (model.totals.taxableText ? 1 : 0) + taxRowCount;
  let totalsH = gaps.totals + totalsRows * (body + 2 * M.totalsPadY) + (4 + M.totalRule + 6 + (DEFAULT_SCALE.h2.leading as number));
  if (model.amountInWords) totalsH += gaps.words + gstMeasures.amountInWords(model, W, { role: 'body' });
  if (model.reverseCharge) totalsH += 4 + gstMeasures.reverseCharge(model, W, 'small');
  totalsH += 1;
  const totalsBesideH = totalsRows * (body + 2 * M.totalsPadY) + 4 + M.totalRule + 6 + (DEFAULT_SCALE.h2.leading as number);
  const notesBeside = inTightest() && model.notesLines.length > 0 && notesHeight(model, W - M.totalsWidth - NOTES_BESIDE_GAP) <= totalsBesideH;

  const table = planItemsTable({
    columns, gap: M.tableGap, width: W, header, rows, roles: { head: 'tableHead', body: 'tableBody' },
    padY: M.cellPadY, border: M.rowRule, padRight, tailH: totalsH, contentHeight: frame.contentHeight,
    rowLabel: (i) => `Line ${i + 1} ("${(model.items[i]?.descriptionLines[0] ?? '').slice(0, 40)}")`,
  });
  const guardH = tableGuardHeight(table.headH + M.headRule + 1, table.firstRowH);

  const payWidth = planColumns(W, [{ fill: true }, { fixed: M.signatory }], M.closingGap).widths[0];
  let payH = 0;
  if (model.bank) {
    payH = (DEFAULT_SCALE.label.leading as number) + 3 + textHeight(model.bank.accountName, 'bodyStrong', payWidth);
    for (const line of model.bank.lines) payH += textHeight(bankLineText(line), 'body', payWidth);
  }
  const signatureH = classicSignatureHeight(frame);
  const sigH = gstMeasures.signatureHeight(model, M.signatory, { imageHeight: signatureH });
  let closingH = gaps.closing + Math.max(payH, sigH);
  if (model.cancelled) closingH += 10 + textHeight(CANCELLED_LINE, 'small', W);
  closingH += 1.5;
  const flow: PlannedFlow = {
    lead: leadHeight(model, W, logo, gaps), guardH, headH: table.headH + M.headRule, rowHeights: table.rowHeights, tailH: totalsH,
    trail: !notesBeside && model.notesLines.length ? [gaps.notes + notesHeight(model, W)] : [], closingH,
  };
  return { gaps, hsn, columns, qtyWidth, header, rows: table.rows, align, padRight, totalsH, table, guardH, payWidth, payH, closingH, signatureH, notesBeside, flow };
}

/** The gap between notes drawn beside the totals and the totals. */
const NOTES_BESIDE_GAP = 16;

/** The notes' height as drawn at `width`: the label, then each line. */
function notesHeight(model: InvoiceDocModel, width: number): number {
  if (!model.notesLines.length) return 0;
  return (DEFAULT_SCALE.label.leading as number) + 3 + linesHeight(model.notesLines, 'body', width);
}

/** The gap under the supplier's name. */
const NAME_GAP = 3;

const bodyText = (width: number) => (text: string | undefined | false, as: TextUnder['as']): TextUnder => ({ text, role: 'body', width, as });

/**
 * The room under each of the supplier's texts, as SupplierText draws them one under the other at a
 * width, that its marks may reach into: above the ink of the next, the name's gap under it, and
 * under the last the least gap to the divider.
 */
function supplierRooms(model: InvoiceDocModel, width: number): number[] {
  const s = model.supplier;
  const body = bodyText(width);
  const stack: TextUnder[] = [
    { text: s.name, role: 'h1', width, as: 'flow' }, ...s.addressLines.map((t) => body(t, 'flow')),
    ...supplierContacts(model).map((t) => body(t, 'chunked')), body(model.slots.gstin && s.gstin && `GSTIN: ${s.gstin}`, 'whole'),
  ];
  const rooms = stackRooms(stack, CLASSIC_GAPS.dividerTop[1]);
  // The name's gap under it is room too, as far as its own lines let it be used.
  if (INDIC_SCRIPT.test(s.name)) rooms[0] = roomForDrawn({ text: s.name, role: 'h1', width, as: 'flow' }, roomOver(stack.slice(1), CLASSIC_GAPS.dividerTop[1]) + NAME_GAP);
  return rooms;
}

/** The supplier's e-mail, phone and PAN, as drawn under its address (absent ones empty). */
const supplierContacts = (model: InvoiceDocModel): string[] => {
  const s = model.supplier;
  return [s.email ?? '', s.phone ?? '', s.pan ? `PAN: ${s.pan}` : ''];
};

/** The room under the client's name and each of its address lines at a width: above the ink of the next, under the last the least gap to the table's rule. */
function clientRooms(model: InvoiceDocModel, width: number): number[] {
  const c = model.client;
  const body = bodyText(width);
  return stackRooms([
    { text: c.name, role: 'bodyStrong', width, as: 'flow' }, ...c.addressLines.map((t) => body(t, 'flow')),
    body(c.gstin && `GSTIN: ${c.gstin}`, 'whole'), body(c.posLabel && `Place of Supply: ${c.posLabel}`, 'flow'),
  ], CLASSIC_GAPS.table[1]);
}

/** The height of texts drawn one under the other with FlowText, each as tall as the room under it lets its lines be. */
const roomedHeight = (texts: readonly string[], role: RoleRef, width: number, rooms: readonly number[]): number =>
  texts.reduce((h, t, k) => h + flowLines(t, role, width) * lead(role, t, rooms[k]), 0);

/** The blocks above the table as drawn: the supplier and the invoice data, the divider, the client, down to the table. */
function leadHeight(model: InvoiceDocModel, W: number, logo: LayoutLogo | null, gaps: Record<GapName, number>): number {
  const s = model.supplier;
  const supplierW = W - M.metaWidth - M.headerGap;
  const textH = (w: number) => {
    const rooms = supplierRooms(model, w);
    const n = s.addressLines.length;
    return roomedHeight([s.name], 'h1', w, rooms) + NAME_GAP + roomedHeight(s.addressLines, 'body', w, rooms.slice(1))
      + roomedHeight(supplierContacts(model), 'body', w, rooms.slice(1 + n)) + gstMeasures.gstinLines(model) * lead('body');
  };
  const supplierH = !logo ? textH(supplierW)
    : logo.stacked ? logo.h + M.logoStackGap + textH(supplierW) : Math.max(logo.h, textH(Math.max(0, supplierW - logo.w - M.logoGap)));
  const stampH = model.cancelled ? lead('label') + 2 * 2.5 + 2 * 0.8 + 8 : 0;
  const metaH = lead('title') + 8 + stampH + (model.meta.dueDate ? 3 : 2) * Math.max(lead('body'), lead('bodyStrong'));
  const colW = (W - M.headerGap) / 2;
  const c = model.client;
  const clientR = clientRooms(model, colW);
  const clientH = lead('label') + 3 + roomedHeight([c.name], 'bodyStrong', colW, clientR) + roomedHeight(c.addressLines, 'body', colW, clientR.slice(1))
    + (gstMeasures.gstinLines(model, 'client') + gstMeasures.placeOfSupplyLines(model, 'body', colW)) * lead('body');
  const poH = c.poNumber ? lead('label') + linesHeight([c.poNumber], 'bodyStrong', colW) : 0;
  return Math.max(supplierH, metaH) + gaps.dividerTop + 1 + gaps.dividerBottom + Math.max(clientH, poH) + gaps.table;
}

const bankLineText = ([label, value]: [string, string]): string => (label === 'Bank' ? value : `${label}: ${value}`);

function SupplierText({ model, width }: { model: InvoiceDocModel; width: number }) {
  const s = model.supplier;
  const rooms = supplierRooms(model, width);
  const n = s.addressLines.length;
  return (
    <View>
      <FlowText role="h1" text={s.name} style={{ marginBottom: NAME_GAP }} roomBelow={rooms[0]} />
      {s.addressLines.map((line, i) => (
        <FlowText key={i} role="body" color={CLASSIC_COLORS.secondary} text={line} roomBelow={rooms[1 + i]} />
      ))}
      {supplierContacts(model).map((text, i) => (text ? <ChunkedText key={i} role="body" color={CLASSIC_COLORS.secondary} text={text} roomBelow={rooms[1 + n + i]} /> : null))}
      <Gstin model={model} party="supplier" color={CLASSIC_COLORS.secondary} />
    </View>
  );
}

function SupplierBlock({ model, logo, width }: { model: InvoiceDocModel; logo: LayoutLogo | null; width: number }) {
  if (!logo) return <SupplierText model={model} width={width} />;
  const image = <Image src={logo.dataUri} style={{ width: logo.w, height: logo.h, objectFit: 'contain' } as never} />;
  if (logo.stacked) {
    return (
      <View>
        <View style={{ marginBottom: M.logoStackGap, alignItems: 'flex-start' }}>{image}</View>
        <SupplierText model={model} width={width} />
      </View>
    );
  }
  const textWidth = Math.max(0, width - logo.w - M.logoGap);
  return (
    <View style={{ flexDirection: 'row' }}>
      <View style={{ width: logo.w, marginRight: M.logoGap }}>{image}</View>
      <View style={{ width: textWidth }}>
        <AvailableWidthProvider width={textWidth}>
          <SupplierText model={model} width={textWidth} />
        </AvailableWidthProvider>
      </View>
    </View>
  );
}

function CancelledStamp() {
  const w = Math.ceil((measureRole('label', 'Cancelled') + 2) * 100) / 100;
  return (
    <View style={{ alignSelf: 'flex-end', borderWidth: 0.8, borderColor: CLASSIC_COLORS.cancel, paddingVertical: 2.5, paddingHorizontal: 6, marginBottom: 8 }}>
      <Txt role="label" color={CLASSIC_COLORS.cancel} width={w}>Cancelled</Txt>
    </View>
  );
}

function MetaBlock({ model }: { model: InvoiceDocModel }) {
  const rows: Array<[string, string]> = [[model.meta.numberLabel, model.meta.number], ['Date', model.meta.date]];
  if (model.meta.dueDate) rows.push(['Due Date', model.meta.dueDate]);
  return (
    <View {...bid('meta')}>
      <View {...bid('doc-title')} style={{ marginBottom: 8 }}>
        <SpacedText role="title" align="right">{model.docTitle}</SpacedText>
      </View>
      {model.cancelled ? <CancelledStamp /> : null}
      {rows.map(([label, value], i) => (
        <Row key={i} cols={[{ fixed: M.metaLabel }, { fill: true }]}>
          <Txt role="body" color={CLASSIC_COLORS.label}>{label}</Txt>
          <FitText role="bodyStrong" align="right" whole text={value} />
        </Row>
      ))}
    </View>
  );
}

function TotalsRow({ label, amount }: { label: string; amount: string }) {
  return (
    <Row cols={[{ fill: true }, { fixed: M.totalsAmount }]} style={{ paddingVertical: M.totalsPadY }}>
      <Txt role="body">{label}</Txt>
      <FitText role="body" align="right" text={amount} />
    </Row>
  );
}

function TotalsBlock({ model, plan }: { model: InvoiceDocModel; plan: ClassicPlan }) {
  const t = model.totals;
  return (
    <View {...bid('totals')} wrap={false} style={{ paddingTop: plan.gaps.totals, paddingBottom: 1 }}>
      <Row cols={[{ fill: true }, { fixed: M.totalsWidth }]}>
        {plan.notesBeside ? (
          <PaddedBox pad={{ right: NOTES_BESIDE_GAP }}>
            <Notes model={model} gap={0} />
          </PaddedBox>
        ) : (
          <View />
        )}
        <View>
          <TotalsRow label="Subtotal" amount={t.subtotalText} />
          {t.discountText ? <TotalsRow label="Discount" amount={`- ${t.discountText}`} /> : null}
          {t.taxableText ? <TotalsRow label="Taxable value" amount={t.taxableText} /> : null}
          <TaxRows model={model} amountWidth={M.totalsAmount} rowStyle={{ paddingVertical: M.totalsPadY }} />
          <Row
            cols={[{ fill: true }, { fixed: M.totalsAmount }]}
            style={{ marginTop: 4, borderTopWidth: M.totalRule, borderTopColor: CLASSIC_COLORS.ink, paddingTop: 6 }}
          >
            <Txt role="h2">Total</Txt>
            <FitText role="h2" align="right" text={t.totalText} />
          </Row>
        </View>
      </Row>
      {model.amountInWords ? <AmountInWords model={model} style={{ paddingTop: plan.gaps.words }} /> : null}
      {model.reverseCharge ? <ReverseCharge model={model} role="small" color={CLASSIC_COLORS.secondary} style={{ paddingTop: 4 }} /> : null}
    </View>
  );
}

function Notes({ model, gap }: { model: InvoiceDocModel; gap: number }) {
  const [first, ...rest] = model.notesLines;
  if (first === undefined) return null;
  return (
    <View style={{ paddingTop: gap }}>
      <View wrap={false}>
        <Txt role="label" color={CLASSIC_COLORS.label} style={{ marginBottom: 3 }}>Notes</Txt>
        <FlowText role="body" text={first} />
      </View>
      {rest.map((line, i) => (
        <View key={i} wrap={false}>
          <FlowText role="body" text={line} />
        </View>
      ))}
    </View>
  );
}

function PayTo({ model }: { model: InvoiceDocModel }) {
  if (!model.bank) return <View />;
  return (
    <View>
      <Txt role="label" color={CLASSIC_COLORS.label} style={{ marginBottom: 3 }}>Pay To</Txt>
      <FlowText role="bodyStrong" text={model.bank.accountName} />
      {model.bank.lines.map((line, i) => (
        <FlowText key={i} role="body" text={bankLineText(line)} />
      ))}
    </View>
  );
}

function ClassicLayout({ model, frame, logo, plan: planned }: LayoutProps) {
  const plan = (planned as ClassicPlan | undefined) ?? planClassic(model, frame, logo);
  const W = frame.contentWidth;
  const supplierWidth = W - M.metaWidth - M.headerGap;
  const clientR = clientRooms(model, (W - M.headerGap) / 2);
  return (
    <View style={{ width: W, flexGrow: 1 }}>
      <LeadBlocks>
      <Row id="header" wrap={false} cols={[{ fill: true }, { fixed: M.metaWidth }]} gap={M.headerGap}>
        <View {...bid('supplier')}>
          <SupplierBlock model={model} logo={logo} width={supplierWidth} />
        </View>
        <MetaBlock model={model} />
      </Row>
      <View style={{ marginTop: plan.gaps.dividerTop, marginBottom: plan.gaps.dividerBottom, borderTopWidth: 1, borderTopColor: CLASSIC_COLORS.lightRule }} />
      <Row id="client" wrap={false} cols={[{ frac: 0.5 }, { frac: 0.5 }]} gap={M.headerGap} style={{ marginBottom: plan.gaps.table }}>
        <View>
          <Txt role="label" color={CLASSIC_COLORS.label} style={{ marginBottom: 3 }}>Billed To</Txt>
          <FlowText role="bodyStrong" text={model.client.name} roomBelow={clientR[0]} />
          {model.client.addressLines.map((line, i) => (
            <FlowText key={i} role="body" text={line} roomBelow={clientR[1 + i]} />
          ))}
          <Gstin model={model} party="client" />
          <PlaceOfSupply model={model} />
        </View>
        {model.client.poNumber ? (
          <View>
            <Txt role="label" color={CLASSIC_COLORS.label}>PO Number</Txt>
            <ChunkedText role="bodyStrong" text={model.client.poNumber} />
          </View>
        ) : (
          <View />
        )}
      </Row>
      <KeepWithNext height={plan.guardH} />
      </LeadBlocks>
      <ItemsTable
        columns={plan.columns}
        gap={M.tableGap}
        header={plan.header}
        rows={plan.rows}
        roles={{ head: 'tableHead', body: 'tableBody' }}
        align={plan.align}
        padY={M.cellPadY}
        padRight={plan.padRight}
        border={M.rowRule}
        borderColor={CLASSIC_COLORS.lightRule}
        headColor={CLASSIC_COLORS.label}
        headerStyle={{ borderTopWidth: M.headRule, borderTopColor: CLASSIC_COLORS.ink, borderBottomColor: CLASSIC_COLORS.ink }}
        tail={<TotalsBlock model={model} plan={plan} />}
        tailH={plan.totalsH}
      />
      <TrailBlocks>
      {plan.notesBeside ? null : <Notes model={model} gap={plan.gaps.notes} />}
      <ClosingSpacer height={plan.closingH} />
      <View {...bid('closing')} wrap={false} style={{ paddingTop: plan.gaps.closing, paddingBottom: 1.5 }}>
        <Row cols={[{ fill: true }, { fixed: M.signatory }]} gap={M.closingGap}>
          <PayTo model={model} />
          <Signatory model={model} width={M.signatory} align="right" imageHeight={plan.signatureH} />
        </Row>
        {model.cancelled ? (
          <Txt role="small" color={CLASSIC_COLORS.cancel} style={{ marginTop: 10 }}>{CANCELLED_LINE}</Txt>
        ) : null}
      </View>
      </TrailBlocks>
    </View>
  );
}

const CLASSIC_ROLES: Scale = { ...DEFAULT_SCALE };

export const classicTemplate: TemplateRecord = {
  id: 'classic',
  name: 'Tovrin Standard',
  family: 'classic',
  logoMode: 'default on',
  faces: [],
  thumbnail: '/templates/classic.png',
  version: 1,
  roles: CLASSIC_ROLES,
  margins: { top: 40, right: 40, bottom: 24, left: 40 },
  marginFloor: { top: 36, right: 36, bottom: 24, left: 36 },
  decor: { ink: CLASSIC_COLORS.ink },
  chrome: { color: '#6f6f6f', rule: CLASSIC_COLORS.lightRule, leftWidth: 170, reserve: 24, role: 'footer' },
  logo: {
    optIn: false,
    defaultOn: true,
    box: M.logoBox,
    slotWidth: (frame) => frame.contentWidth - M.metaWidth - M.headerGap,
    stackBelowTextWidth: M.logoLeastText,
  },
  plan: (model, frame, logo) => planClassic(model, frame, logo),
  tableRows: (plan) => (plan as ClassicPlan).table.rowHeights,
  Layout: ClassicLayout,
};
