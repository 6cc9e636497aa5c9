// The band family ("slate-band", "teal-swoosh"): a header band (slate: a dark
// top band with an accent title band; teal: a brand row and the title), meta
// and parties, an inset items table whose header band runs across the page,
// totals with an accent dash, and notes, payment details and the signatory at
// the foot. Slate prints a contact strip on every page; teal draws a swoosh in
// the bottom-left corner of every page and the top-right corner of page 1,
// both of which text keeps out of.

import { Defs, LinearGradient, Path, Stop, Svg, View } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../model/docModel';
import { roleStyle, type Scale } from '../model/typography';
import { footerLineHeight, type PageFrame, type Sides } from '../kit/frame';
import { logoSlotFor, type Box } from '../kit/logo';
import { inTightest } from '../kit/tighterForm';
import { bid, ChunkedText, DecorBlock, FitText, FlowText, Row, Txt, WrappedText, type DecorItem } from '../kit/components';
import { breakRoleLines, chunkedFit, fittedLine, inkRoomAbove, measureRole, wrappedFit } from '../kit/measure';
import { roomForDrawn } from '../kit/roomUnder';
import { gstMeasures, Signatory } from '../gst/blocks';
import {
  checkRows, checkTail, chunkedLines, fitOnePage, leastGap, plannedPages, tableStart, serviceTable, flowLines, guardHeight, lead, layoutPlan, logoShowsName, payToLines, repad, rowPadFromGap, rowPadGap, taxAt, widest,
  type GapSpec, type PlannedFlow,
} from './pagePlan';
import { CancelledStamp, HeadedLines, headedLinesHeight, LogoImage, NotesList, notesListHeight, planTable, stampHeight, Table, type TableSpec, WordsAndCharge, wordsAndChargeHeight } from './parts';
import { ContactIcon, supplierContacts, type ContactKind } from './contactIcon';
import { widenPhoneForWholeNumbers, type DrawnContact } from './contactColumns';
import { totalsAmounts, totalsRowCount, totalsRows, type TotalsLabels } from './totalsRows';
import { ClosingBlocks, closingBlockHeight, OpeningBlocks } from './tableFlow';
import type { BlockHeadingSpec } from './blockHeading';
import { ClientParty, clientPartyHeight, SupplierParty, supplierPartyHeight, type PartyLook } from './parties';
import type { LayoutLogo, LayoutProps, TemplateRecord } from './types';

interface BandVariant {
  id: 'slate-band' | 'teal-swoosh';
  ink: string;
  text: string;
  accent: string;
  rule: string;
  headBand: string;
  sigW: number;
}

const SLATE: BandVariant = { id: 'slate-band', ink: '#2D3743', text: '#4D5869', accent: '#0278B2', rule: '#C1C5CE', headBand: '#EEEFF1', sigW: 170 };
const TEAL: BandVariant = { id: 'teal-swoosh', ink: '#333132', text: '#333132', accent: '#32B3C7', rule: '#C2C7CF', headBand: '#EFF1F2', sigW: 181 };
const SLATE_TOP = '#4D5869';
const SLATE_TITLE = '#FDFCFD';

const M = 'Montserrat';
const BAND_ROLES: Scale = {
  brand: { face: M, weight: 700, size: 13, leading: 17, minSize: 9 },
  number: { face: M, weight: 600, size: 10, leading: 14, tracking: 0.04, minSize: 8 },
  title: { face: M, weight: 700, size: 26, leading: 32, tracking: 0.08, caps: true, minSize: 18 },
  label: { face: M, weight: 700, size: 7.5, leading: 11, tracking: 0.08, caps: true },
  dateValue: { face: M, weight: 500, size: 9, leading: 13 },
  clientName: { face: M, weight: 700, size: 10, leading: 14 },
  body: { face: M, weight: 400, size: 8.5, leading: 12.5 },
  bodyStrong: { face: M, weight: 600, size: 8.5, leading: 12.5 },
  small: { face: M, weight: 400, size: 8, leading: 12 },
  fine: { face: M, weight: 400, size: 7, leading: 10 },
  tableHead: { face: M, weight: 700, size: 8, leading: 11, tracking: 0.08, caps: true },
  tableBody: { face: M, weight: 400, size: 8.5, leading: 12.5 },
  tableSub: { face: M, weight: 400, size: 7, leading: 10 },
  totalLabel: { face: M, weight: 500, size: 8.5, leading: 12.5 },
  total: { face: M, weight: 700, size: 11, leading: 15 },
  contact: { face: M, weight: 400, size: 7.5, leading: 10 },
  footer: { face: M, weight: 400, size: 7 },
};

const INSET = 9.8;
const PAD_X = 6;
const PAD_Y = 7;
const PAD_Y_LEAST = 4;
const HEAD_PAD_Y = 8;
const ROW_RULE = 2.25;
const DASH = { w: 41.85, h: 3 };
const TOTALS_ROW_PAD = 2;
const WORDS_GAP = 12;
const LABEL_GAP = 4;
const META_LINE_GAP = 3;
/** The slate header's bands: below the brand row, above and below the title; closer when room is short. */
interface SlateBandPads {
  belowRow: number;
  titleAbove: number;
  titleBelow: number;
}
const SLATE_PADS: SlateBandPads = { belowRow: 14, titleAbove: 6.5, titleBelow: 11.3 };
const SLATE_PADS_LEAST: SlateBandPads = { belowRow: 9, titleAbove: 4, titleBelow: 7 };
const NOTES_IN_CLOSING = 100;
const NOTES_BY_TOTALS_GAP = 16;
const SIDE_GAP = 10;
const CHIP = 4;
const BRAND_LIMIT_X = 440;
const TOTALS_LABELS: TotalsLabels = { subtotal: 'Subtotal', discount: 'Discount', taxable: 'Taxable value', tax: taxAt };

export const BAND_GAPS = {
  title: [22, 6],
  meta: [18, 4],
  parties: [18, 4],
  table: [20, 6],
  totals: [10, 4],
  notes: [14, 6],
  closing: [24, 6],
} as const;
type BandGap = keyof typeof BAND_GAPS | 'rows';

interface MetaPair {
  label: string;
  value: string;
  /** The PO number, which may be longer than its column's room. */
  po?: boolean;
  /** A value broken into lines in the room its column leaves it (`width`); absent for a value on one line. */
  lines?: string[];
  width?: number;
  /** The broken value as drawn: its lines joined by line feeds when a word was broken, else the value. */
  text?: string;
}

export interface BandPlan {
  /** The blocks down the pages as planned (plannedPages tells the pages they take). */
  flow: PlannedFlow;
  /** How far the right meta column moves down to clear the top-right swoosh (teal-swoosh). */
  metaShift: number;
  /** Row heights as planned (the render hands a long table over in pages already split by them). */
  rowHeights: readonly number[];
  gaps: Record<BandGap, number>;
  logo: LayoutLogo | null;
  name: string | null;
  nameW: number;
  /** The room under the name's box that its last line's marks may reach into. */
  nameRoom: number;
  numberText: string;
  numberW: number;
  rowH: number;
  metaLeft: MetaPair[];
  metaRight: MetaPair[];
  table: TableSpec;
  tableW: number;
  labelW: number;
  amountW: number;
  tailH: number;
  guardH: number;
  notesInClosing: boolean;
  /** The tightest form's notes, in the room left of the totals' rows (the Total line below the taller of the two): their width, or 0 when they stand elsewhere. */
  notesByTotalsW: number;
  /** The payment details' width in the room left of the totals' rows, under any notes there (the tightest form, short of room), or 0. */
  payByTotalsW: number;
  /** The slate header's band paddings. */
  bandPads: SlateBandPads;
  /** The payment details' lines as drawn. */
  payTexts: string[];
  /** The payment details stand at the left of the closing block, over the notes (slate; teal in the tightest form), not over the signature. */
  payLeft: boolean;
  closingH: number;
  /** The tightest form's supplier block width, within which its phone and PAN share a line; undefined otherwise. */
  contactPairW?: number;
}

const numberText = (model: InvoiceDocModel): string =>
  model.meta.numberLabel === 'Invoice No.' ? `NO. ${model.meta.number}` : `${model.meta.numberLabel} ${model.meta.number}`;

const labelWidth = (p: MetaPair): number => (p.label ? measureRole('label', p.label) + LABEL_GAP : 0);
const pairWidth = (p: MetaPair): number => labelWidth(p) + (p.width ?? measureRole('dateValue', p.value));
const columnWidth = (pairs: readonly MetaPair[]): number => Math.max(0, ...pairs.map(pairWidth));
const pairHeight = (p: MetaPair): number => (p.lines?.length ?? 1) * lead('dateValue') + META_LINE_GAP;
const columnHeight = (pairs: readonly MetaPair[]): number => pairs.reduce((h, p) => h + pairHeight(p), 0);

/**
 * `own`'s PO number, when it would run past the content's edge or into the other column, broken
 * into lines of the room left to it: the columns stand side by side in one row, whatever rows
 * their pairs are on, and keep at least the space a label keeps from its value.
 */
function brokenPo(own: MetaPair[], other: readonly MetaPair[], W: number): MetaPair[] {
  const at = own.findIndex((p) => p.po);
  if (at < 0) return own;
  const p = own[at];
  const beside = other.length ? Math.ceil(columnWidth(other)) + LABEL_GAP : 0;
  const room = Math.floor(W - beside - labelWidth(p)) - 1;
  if (measureRole('dateValue', p.value) <= room) return own;
  const { lines, chunked } = breakRoleLines(p.value, 'dateValue', room);
  // As wide as its widest line, so that a label stands beside it in a column aligned either way.
  const width = Math.min(room, Math.ceil(Math.max(...lines.map((l) => measureRole('dateValue', l)))) + 1);
  return own.map((q, i) => (i === at ? { ...q, width, lines, text: chunked ? lines.join('\n') : q.value } : q));
}

function metaPairs(v: BandVariant, model: InvoiceDocModel, W: number): { left: MetaPair[]; right: MetaPair[] } {
  const m = model.meta;
  const po = model.client.poNumber;
  if (v.id === 'slate-band') {
    const left: MetaPair[] = [{ label: 'Date:', value: m.date }];
    if (po) left.push({ label: 'PO No:', value: po, po: true });
    const right: MetaPair[] = m.dueDate ? [{ label: 'Due:', value: m.dueDate }] : [];
    return { left: brokenPo(left, right, W), right };
  }
  const left: MetaPair[] = [{ label: 'Date:', value: m.date }];
  if (m.dueDate) left.push({ label: 'Due:', value: m.dueDate });
  const right: MetaPair[] = [{ label: '', value: numberText(model) }];
  if (po) right.push({ label: 'PO:', value: po, po: true });
  return { left, right: brokenPo(right, left, W) };
}

/** The parties: accent headings, the names in ink, the lines under them in the text colour. */
const partyLooks = (v: BandVariant): { client: PartyLook; supplier: PartyLook } => ({
  client: { heading: accentHeading(v, 'Billed to:'), name: { role: 'clientName', color: v.ink }, color: v.text },
  supplier: { heading: accentHeading(v, 'From:'), name: { role: 'bodyStrong', color: v.ink }, color: v.text },
});

/** Headings: labels in the accent colour. */
const accentHeading = (v: BandVariant, text: string): BlockHeadingSpec => ({ text, role: 'label', color: v.accent });
const notesHeading = (v: BandVariant) => accentHeading(v, 'Note:');
const payHeading = (v: BandVariant) => accentHeading(v, 'Payment details:');

/**
 * The band plan. The tightest form first plans as the form before it; only when that still takes
 * more than one page does it set the notes beside the totals even when taller than their rows and
 * the supplier's phone and PAN on one line.
 */
export function planBand(v: BandVariant, model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null, showsName: boolean): BandPlan {
  const plan = planBandIn(v, model, frame, logo, showsName, false);
  if (!inTightest() || plannedPages(plan.flow, frame.contentHeight) <= 1) return plan;
  return planBandIn(v, model, frame, logo, showsName, true);
}

function planBandIn(v: BandVariant, model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null, showsName: boolean, roomier: boolean): BandPlan {
  const W = frame.contentWidth;
  const slate = v.id === 'slate-band';
  const logoW = logo ? logo.w + (logo.placement?.variant === 'chip' ? 2 * CHIP : 0) : 0;
  const logoH = logo ? logo.h + (logo.placement?.variant === 'chip' ? 2 * CHIP : 0) : 0;
  const name = logo && showsName ? null : model.supplier.name;
  const num = numberText(model);
  const numberW = slate ? Math.min(Math.ceil(measureRole('number', num)) + 2, Math.floor(W * 0.4)) : 0;
  const brandRoom = slate ? W - numberW - 16 : Math.min(W, BRAND_LIMIT_X - frame.pad.left);
  const nameW = name ? Math.max(40, brandRoom - (logo ? logoW + 10 : 0)) : 0;
  const bandPads = roomier ? SLATE_PADS_LEAST : SLATE_PADS;
  // The name is centred in the brand row, so at worst its box ends at the row's foot; its last line may
  // reach under it as far as slate's top band goes, or across teal's least gap above the title's ink.
  const nameRoom = name ? roomForDrawn({ text: name, role: 'brand', width: nameW, as: 'flow' },
    slate ? bandPads.belowRow : leastGap(BAND_GAPS.title) + inkRoomAbove('title', model.docTitle, { size: fittedLine(model.docTitle, 'title', W).size })) : 0;
  const nameH = name ? flowLines(name, 'brand', nameW) * lead('brand', name, nameRoom) : 0;
  const rowH = Math.max(logoH, nameH, slate ? lead('number') : 0);
  const headerH = slate ? rowH + bandPads.belowRow + bandPads.titleAbove + lead('title') + bandPads.titleBelow : rowH + lead('title');
  const { left, right } = metaPairs(v, model, W);
  const metaH = (model.cancelled ? stampHeight(lead('label')) + 6 : 0) + Math.max(columnHeight(left), columnHeight(right));

  const clientW = Math.round(W * 0.568 * 100) / 100;
  const supplierW = W - clientW - 12;
  const looks = partyLooks(v);
  const clientH = clientPartyHeight(model, looks.client, clientW);
  const pairW = roomier ? supplierW : undefined;
  const supplierH = supplierPartyHeight(model, looks.supplier, supplierW, pairW);
  const partiesH = Math.max(clientH, supplierH);

  const tableW = W - 2 * INSET;
  const pad = 2 * PAD_X + 1;
  const { rows, columns, align } = serviceTable(model, ['QTY', 'PRICE', 'TOTAL'], { qty: 44, price: 80, amount: 84 }, pad, 2 * PAD_X, { table: tableW });
  const table: TableSpec = {
    columns, width: tableW, header: ['Service', 'Qty', 'Price', 'Total'], rows, roles: { head: 'tableHead', body: 'tableBody' },
    align, padX: PAD_X, padY: PAD_Y, headPadY: HEAD_PAD_Y, border: ROW_RULE, headBorder: 0,
    borderColor: v.rule, headColor: v.ink,
    bleed: { left: frame.pad.left + INSET, width: frame.page.width, bg: v.headBand },
  };
  const tp = planTable(table);

  const t = model.totals;
  const amounts = totalsAmounts(t);
  const amountW = Math.max(105, Math.ceil(Math.max(widest(amounts, 'totalLabel'), measureRole('total', t.totalText)) + 2));
  const labels = [TOTALS_LABELS.subtotal, TOTALS_LABELS.discount, TOTALS_LABELS.taxable, ...t.taxRows.map(TOTALS_LABELS.tax)];
  const labelW = Math.max(60, Math.min(Math.max(120, Math.ceil(Math.max(widest(labels, 'totalLabel'), measureRole('total', 'Total')) + 2)), tableW - DASH.w - 16 - amountW - LABEL_GAP));
  const rowsN = totalsRowCount(t);

  const sigW = v.sigW;
  const leftW = W - sigW - 24;
  const payLinesAt = (w: number) => (roomier ? pairedPayLines(payToLines(model), w) : payToLines(model));
  const payAt = (w: number) => (model.bank ? headedLinesHeight(payHeading(v), payLinesAt(w), 'small', w) : 0);
  const notesH = (w: number) => notesListHeight(notesHeading(v), model.notesLines, 'small', w);
  const totalsRowsH = rowsN * (lead('totalLabel') + 2 * TOTALS_ROW_PAD) + 2 + 0.75 + 8;
  const byTotalsW = tableW - (labelW + LABEL_GAP + amountW) - NOTES_BY_TOTALS_GAP;
  // Beside the totals' rows when no taller; when room is short, also when taller (the Total line moves down), unless long.
  const notesByTotalsW = inTightest() && model.notesLines.length > 0 && notesH(byTotalsW) <= (roomier ? Math.max(totalsRowsH, NOTES_IN_CLOSING) : totalsRowsH) ? byTotalsW : 0;
  // When room is short, the payment details join them there (under any notes) unless that makes them long.
  const sideNotesH = notesByTotalsW ? notesH(byTotalsW) + SIDE_GAP : 0;
  const payByTotalsW = roomier && model.bank && sideNotesH + payAt(byTotalsW) <= Math.max(totalsRowsH, NOTES_IN_CLOSING) ? byTotalsW : 0;
  const payW = payByTotalsW || (slate || inTightest() ? leftW : sigW);
  const payH = payByTotalsW ? 0 : payAt(payW);
  const sideH = payByTotalsW ? sideNotesH + payAt(byTotalsW) : notesByTotalsW ? notesH(byTotalsW) : 0;
  const tailBody = Math.max(totalsRowsH, sideH) + lead('total') + wordsAndChargeHeight(model, tableW, WORDS_GAP) + 1;
  const notesInClosing = !notesByTotalsW && notesH(leftW) <= NOTES_IN_CLOSING;
  const notesClosingH = notesInClosing ? notesH(leftW) : 0;
  const notesFullH = notesInClosing || notesByTotalsW ? 0 : notesH(W);
  const sigH = gstMeasures.signatureHeight(model, sigW, { ruleWidth: 0.75 });
  // Teal's tightest form stacks the payment details over the notes as slate does, beside a signature that stands alone.
  const payLeft = slate || (inTightest() && payH > 0);
  const leftH = payLeft ? payH + (payH && notesClosingH ? 10 : 0) + notesClosingH : notesClosingH;
  const rightH = payLeft ? sigH : payH + (payH ? 10 : 0) + sigH;
  const closingBody = closingBlockHeight(Math.max(leftH, rightH), model.cancelled, W);

  const specs: Record<BandGap, GapSpec> = { ...BAND_GAPS, rows: rowPadGap(PAD_Y, PAD_Y_LEAST, rows.length) };
  if (slate) specs.title = [0, 0];
  if (!notesFullH) specs.notes = [0, 0];
  // Row padding is one of the gaps: the rows' text heights count here, their padding with the gaps.
  const rowsText = tp.rowHeights.reduce((s, h) => s + h, 0) - 2 * PAD_Y * rows.length;
  const fixed = headerH + metaH + partiesH + tp.headH + rowsText + tailBody + notesFullH + closingBody;
  const start = (grow: number) => tableStart<BandGap>(frame, rows.length, ['title', 'meta', 'parties', 'table'], headerH + metaH + partiesH + grow, {
    headH: tp.headH, firstRowH: tp.rowHeights[0], tailBody, tailGap: ['totals', specs.totals[0]], rowPad: ['rows', 2 * PAD_Y],
  });
  let fit = fitOnePage(specs, fixed, closingBody, frame, start(0));
  // teal: the right meta column keeps out of the top-right swoosh; it moves down when the gaps bring it too high.
  let metaShift = 0;
  let metaGrow = 0;
  if (!slate) {
    const rightW = right.some((p) => p.lines)
      ? Math.ceil(columnWidth(right)) + 2
      : Math.ceil(widest(right.map((p) => p.value), 'dateValue') + widest(right.map((p) => p.label), 'label')) + LABEL_GAP + 2;
    const shiftFor = (g: Record<BandGap, number>) => {
      const top = frame.pad.top + rowH + g.title + lead('title') + g.meta + (model.cancelled ? stampHeight(lead('label')) + 6 : 0);
      return Math.max(0, swooshClearance(frame, frame.pad.left + W - rightW, frame.pad.left + W) - top);
    };
    metaShift = shiftFor(fit.gaps);
    const rightH = columnHeight(right);
    const grow = (shift: number) => Math.max(0, rightH + shift - Math.max(columnHeight(left), rightH));
    if (grow(metaShift) > 0) {
      metaGrow = grow(metaShift);
      fit = fitOnePage(specs, fixed + metaGrow, closingBody, frame, start(metaGrow));
      metaShift = shiftFor(fit.gaps);
    }
  }
  const gaps = fit.gaps;
  const padY = rowPadFromGap(gaps.rows, rows.length, PAD_Y);
  const rowHeights = tp.rowHeights.map((h) => repad(h, PAD_Y, padY));
  const tailH = gaps.totals + tailBody;
  checkRows(rowHeights, tp.headH, frame, tp);
  checkTail(tailH, tp.headH, rowHeights[rowHeights.length - 1], frame, tp);
  const guardH = guardHeight(tp.headH, rowHeights[0], frame, tailH, rows.length);
  const closingH = gaps.closing + closingBody;
  const flow: PlannedFlow = {
    lead: headerH + metaH + partiesH + metaGrow + gaps.title + gaps.meta + gaps.parties + gaps.table,
    guardH, headH: tp.headH, rowHeights, tailH, trail: notesFullH ? [gaps.notes + notesFullH] : [], closingH,
  };
  return {
    metaShift, rowHeights, gaps, logo, name, nameW, nameRoom, numberText: num, numberW, rowH, metaLeft: left, metaRight: right, table: { ...table, padY }, tableW, labelW, amountW, tailH,
    guardH, notesInClosing, notesByTotalsW, payByTotalsW, payLeft, payTexts: payLinesAt(payW), bandPads, closingH, flow, contactPairW: pairW,
  };
}

function BrandLogo({ logo }: { logo: LayoutLogo }) {
  const img = <LogoImage logo={logo} />;
  if (logo.placement?.variant !== 'chip') return img;
  return <View style={{ padding: CHIP, backgroundColor: '#FFFFFF', borderRadius: 3 }}>{img}</View>;
}

function BrandRow({ plan, color, numberColor }: { plan: BandPlan; color: string; numberColor?: string }) {
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', minHeight: plan.rowH }}>
      <View {...bid('supplier')} style={{ flexDirection: 'row', alignItems: 'center', flexGrow: 1 }}>
        {plan.logo ? <BrandLogo logo={plan.logo} /> : null}
        {plan.logo && plan.name ? <View style={{ width: 10 }} /> : null}
        {plan.name ? <FlowText role="brand" color={color} width={plan.nameW} text={plan.name} roomBelow={plan.nameRoom} /> : null}
      </View>
      {numberColor ? <FitText role="number" color={numberColor} align="right" width={plan.numberW} whole text={plan.numberText} /> : null}
    </View>
  );
}

function MetaColumn({ pairs, align, v, shift = 0 }: { pairs: MetaPair[]; align: 'left' | 'right'; v: BandVariant; shift?: number }) {
  return (
    <View style={{ alignItems: align === 'left' ? 'flex-start' : 'flex-end', marginTop: shift }}>
      {pairs.map((p, i) => (p.lines ? (
        // The label stands beside the first of the value's lines, where it stands beside a value of one line.
        <View key={i} style={{ flexDirection: 'row', alignItems: 'flex-start', marginBottom: META_LINE_GAP }}>
          {p.label ? <Txt role="label" color={v.accent} style={{ marginRight: LABEL_GAP, marginTop: lead('dateValue') - lead('label') - 1 }}>{p.label}</Txt> : null}
          <Txt role="dateValue" color={v.ink} width={p.width} align={align}>{p.text}</Txt>
        </View>
      ) : (
        <View key={i} style={{ flexDirection: 'row', alignItems: 'flex-end', marginBottom: META_LINE_GAP }}>
          {p.label ? <Txt role="label" color={v.accent} style={{ marginRight: LABEL_GAP, marginBottom: 1 }}>{p.label}</Txt> : null}
          <Txt role="dateValue" color={v.ink}>{p.value}</Txt>
        </View>
      )))}
    </View>
  );
}

function TotalsLine({ label, amount, plan, role, color }: { label: string; amount: string; plan: BandPlan; role: string; color: string }) {
  return (
    <View style={{ flexDirection: 'row', paddingVertical: role === 'total' ? 0 : TOTALS_ROW_PAD }}>
      <FitText role={role} color={color} width={plan.labelW} text={label} />
      <FitText role={role} color={color} align="right" width={plan.amountW} text={amount} style={{ marginLeft: LABEL_GAP }} />
    </View>
  );
}

function BandTotals({ v, model, plan }: { v: BandVariant; model: InvoiceDocModel; plan: BandPlan }) {
  const t = model.totals;
  const rows = totalsRows(t, TOTALS_LABELS);
  const boxW = plan.labelW + LABEL_GAP + plan.amountW;
  return (
    <View {...bid('totals')} wrap={false} style={{ paddingTop: plan.gaps.totals, paddingBottom: 1, width: plan.tableW }}>
      <View style={{ flexDirection: 'row', justifyContent: 'space-between' }}>
        {!plan.payByTotalsW ? (plan.notesByTotalsW ? <Notes model={model} v={v} width={plan.notesByTotalsW} /> : <View />) : (
          <View style={{ width: plan.payByTotalsW }}>
            {plan.notesByTotalsW ? <Notes model={model} v={v} width={plan.notesByTotalsW} /> : null}
            <View style={{ marginTop: plan.notesByTotalsW ? SIDE_GAP : 0 }}>
              <PayDetails model={model} v={v} texts={plan.payTexts} />
            </View>
          </View>
        )}
        <View style={{ width: boxW }}>
          {rows.map(([l, a], i) => <TotalsLine key={i} label={l} amount={a} plan={plan} role="totalLabel" color={v.text} />)}
          <View style={{ marginTop: 2, marginBottom: 8, height: 0.75, backgroundColor: v.rule }} />
        </View>
      </View>
      <View style={{ flexDirection: 'row', alignItems: 'center' }}>
        <View style={{ width: DASH.w, height: DASH.h, backgroundColor: v.accent }} />
        <View style={{ flexGrow: 1 }} />
        <TotalsLine label="Total" amount={t.totalText} plan={plan} role="total" color={v.ink} />
      </View>
      <WordsAndCharge model={model} gap={WORDS_GAP} color={v.text} />
    </View>
  );
}

function Notes({ model, v, width, gap }: { model: InvoiceDocModel; v: BandVariant; width: number; gap?: number }) {
  return <NotesList heading={notesHeading(v)} lines={model.notesLines} role="small" color={v.text} width={width} gap={gap} />;
}

const PAIR_JOIN = '  ·  ';
/** Which payment lines share a line when room is short: the bank with its branch, the account number with the IFSC. */
const PAY_PAIRS: Array<[RegExp, RegExp]> = [[/^(?![\w .]+: )/, /^Branch: /], [/^Account No\.: /, /^IFSC: /]];

/** The payment lines with the pairs of PAY_PAIRS joined where the two fit on one line `width` wide. */
export function pairedPayLines(lines: readonly string[], width: number): string[] {
  const out = [...lines];
  for (const [first, second] of PAY_PAIRS) {
    const i = out.findIndex((t) => first.test(t));
    const j = out.findIndex((t, k) => k > i && second.test(t));
    if (i < 0 || j < 0) continue;
    const joined = `${out[i]}${PAIR_JOIN}${out[j]}`;
    if (measureRole('small', joined) + 2 > width) continue;
    out[i] = joined;
    out.splice(j, 1);
  }
  return out;
}

function PayDetails({ model, v, texts }: { model: InvoiceDocModel; v: BandVariant; texts: string[] }) {
  if (!model.bank) return null;
  return <HeadedLines heading={payHeading(v)} texts={texts} role="small" color={v.text} />;
}

/** The slate header's bands, in page coordinates (page 1 only: they are part of the flow). */
function slateBands(frame: PageFrame, plan: BandPlan): DecorItem[] {
  const bandBottom = frame.pad.top + plan.rowH + plan.bandPads.belowRow;
  const titleBottom = bandBottom + plan.bandPads.titleAbove + lead('title') + plan.bandPads.titleBelow;
  return [
    { x: 0, y: 0, width: frame.page.width, height: bandBottom, style: { backgroundColor: SLATE_TOP } },
    { x: 0, y: bandBottom, width: frame.page.width, height: titleBottom - bandBottom, style: { backgroundColor: SLATE.accent } },
  ];
}

function makeLayout(v: BandVariant) {
  return function BandLayout({ model, frame, logo, prefs, plan: planned }: LayoutProps) {
    const plan = layoutPlan<BandPlan>(planned, () => planBand(v, model, frame, logo, logoShowsName(model, prefs)));
    const W = frame.contentWidth;
    const slate = v.id === 'slate-band';
    const origin = { x: frame.pad.left, y: frame.pad.top };
    const looks = partyLooks(v);
    const sigW = v.sigW;
    return (
      <View style={{ width: W, flexGrow: 1 }}>
        <OpeningBlocks width={W} gap={plan.gaps.table} guardH={plan.guardH}>
          <DecorBlock items={slate ? slateBands(frame, plan) : [swooshItem(frame, 'top-right')]} origin={origin} />
          {slate ? (
            <>
              <BrandRow plan={plan} color="#FFFFFF" numberColor="#FFFFFF" />
              <View {...bid('doc-title')} style={{ marginTop: plan.bandPads.belowRow + plan.bandPads.titleAbove, marginBottom: plan.bandPads.titleBelow }}>
                <FitText role="title" color={SLATE_TITLE} width={W} text={model.docTitle} />
              </View>
            </>
          ) : (
            <>
              <BrandRow plan={plan} color={v.ink} />
              <View {...bid('doc-title')} style={{ marginTop: plan.gaps.title }}>
                <FitText role="title" color={v.ink} width={W} text={model.docTitle} />
              </View>
            </>
          )}
          <View {...bid('meta')} style={{ marginTop: plan.gaps.meta }}>
            {model.cancelled ? <CancelledStamp role="label" align="left" style={{ marginBottom: 6 }} /> : null}
            <View style={{ flexDirection: 'row', justifyContent: 'space-between' }}>
              <MetaColumn pairs={plan.metaLeft} align="left" v={v} />
              <MetaColumn pairs={plan.metaRight} align="right" v={v} shift={plan.metaShift} />
            </View>
          </View>
          <Row cols={[{ frac: 0.568 }, { fill: true }]} gap={12} style={{ marginTop: plan.gaps.parties }}>
            <View>
              <ClientParty model={model} look={looks.client} />
            </View>
            <View>
              <SupplierParty model={model} look={looks.supplier} pairWidth={plan.contactPairW} />
            </View>
          </Row>
        </OpeningBlocks>
        <View style={{ marginLeft: INSET, width: plan.tableW }}>
          <Table spec={plan.table} tail={<BandTotals v={v} model={model} plan={plan} />} tailH={plan.tailH} />
        </View>
        <ClosingBlocks
          notes={!plan.notesInClosing && !plan.notesByTotalsW ? <Notes model={model} v={v} width={W} gap={plan.gaps.notes} /> : null}
          height={plan.closingH}
          gap={plan.gaps.closing}
          cancelled={model.cancelled}
        >
          <Row cols={[{ fill: true }, { fixed: sigW }]} gap={24}>
            <View>
              {plan.payLeft && !plan.payByTotalsW ? <PayDetails model={model} v={v} texts={plan.payTexts} /> : null}
              {plan.notesInClosing && model.notesLines.length ? (
                <View style={{ marginTop: plan.payLeft && model.bank && !plan.payByTotalsW ? 10 : 0 }}>
                  <Notes model={model} v={v} width={W - sigW - 24} />
                </View>
              ) : null}
            </View>
            <View>
              {!plan.payLeft && model.bank && !plan.payByTotalsW ? (
                <View style={{ marginBottom: 10 }}>
                  <PayDetails model={model} v={v} texts={plan.payTexts} />
                </View>
              ) : null}
              <Signatory model={model} width={sigW} align="right" color={undefined} rule={{ width: 0.75, color: v.rule }} />
            </View>
          </Row>
        </ClosingBlocks>
      </View>
    );
  };
}

// The slate contact strip: a rule and the phone, e-mail and address with ring icons, on every page.
// Between its text top and the footer the strip has room for a few lines: the phone takes those it
// needs, the e-mail and the address two each, shrinking to the legible floor and broken only at a
// space or after punctuation; beyond them each is cut with "…", as the From block prints it whole.
// The e-mail's and the address's cut is planned; the phone's, which costs it a number, is not.
const STRIP = { ruleFromBottom: 86.7, rule: 2.25, textFromBottom: 71.05, icon: 19.2, gap: 6, shares: { phone: 0.24, email: 0.37, location: 0.39 }, addressLines: 2, emailLines: 2 };
const SLATE_FOOTER_BOTTOM = 22;

/** The lines the strip's texts have room for above the footer. */
const stripRoomLines = (): number => Math.floor((STRIP.textFromBottom - SLATE_FOOTER_BOTTOM - footerLineHeight(roleStyle('footer').size)) / lead('contact'));

/** The strip's address at a width: its lines and size, and whether it is cut after the strip's lines. */
function stripAddress(text: string, width: number): { lines: string[]; size: number; cut: boolean } {
  const fit = wrappedFit(text, 'contact', width, STRIP.addressLines);
  return { ...fit, cut: fit.lines.length > STRIP.addressLines };
}

/** A strip column's width less its icon, the gap after it and the room kept before the next column. */
const STRIP_TEXT_INSET = STRIP.icon + STRIP.gap + 8;

/** The lines the strip draws a contact in at a text width: the address wrapped in its two lines (cut beyond them), the phone and the e-mail in chunks. */
function stripText(c: { kind: ContactKind; text: string }, textW: number): DrawnContact & { most: number } {
  const most = Math.min(stripRoomLines(), c.kind === 'email' ? STRIP.emailLines : Infinity);
  if (c.kind === 'location') {
    const address = stripAddress(c.text, textW);
    return { lines: address.lines, size: address.size, cut: address.cut, most };
  }
  const fit = chunkedFit(c.text, 'contact', textW, undefined, {}, most, true);
  return { lines: fit.chunks, size: fit.size, cut: fit.cut, most };
}

/**
 * The strip's columns by their shares of the room; a phone whose numbers would not stay whole in
 * its column (wide digits, as Tamil's) takes the width its widest number needs from the e-mail and
 * the address, where they can spare it and still fit (contactColumns); else nothing.
 */
function stripWidths(contacts: ReadonlyArray<{ kind: ContactKind; text: string }>, room: number): number[] {
  const total = contacts.reduce((s, c) => s + STRIP.shares[c.kind], 0);
  const widths = contacts.map((c) => (room * STRIP.shares[c.kind]) / total);
  const textWs = widths.map((w) => Math.max(0, w - STRIP_TEXT_INSET));
  const wider = widenPhoneForWholeNumbers(contacts, textWs, 'contact', (i, w) => stripText(contacts[i], w));
  return widths.map((w, i) => w + wider[i] - textWs[i]);
}

function slateStrip(frame: PageFrame, model: InvoiceDocModel): DecorItem[] {
  const H = frame.page.height;
  const W = frame.contentWidth;
  const items: DecorItem[] = [{ x: frame.pad.left, y: H - STRIP.ruleFromBottom, width: W, height: STRIP.rule, style: { backgroundColor: SLATE.rule } }];
  const contacts = supplierContacts(model.supplier);
  const widths = stripWidths(contacts, W - 2 * INSET);
  const leading = lead('contact');
  let x = frame.pad.left + INSET;
  for (const [i, c] of contacts.entries()) {
    const w = widths[i];
    const textW = Math.max(0, w - STRIP_TEXT_INSET);
    const drawn = stripText(c, textW);
    const address = c.kind === 'location' ? drawn : null;
    const lines = Math.min(drawn.lines.length, address ? STRIP.addressLines : Infinity);
    items.push({
      x, y: H - STRIP.textFromBottom, width: w, height: Math.max(2, lines) * leading + 2,
      content: (
        // Beside a text of more than two lines the icon stands where it stands beside two.
        <View style={{ flexDirection: 'row', alignItems: lines > 2 ? 'flex-start' : 'center' }}>
          <ContactIcon kind={c.kind} size={STRIP.icon} color={SLATE.accent} ring={1} style={lines > 2 ? { marginTop: (2 * leading - STRIP.icon) / 2 } : undefined} />
          <View style={{ width: textW, marginLeft: STRIP.gap }}>
            {!address
              ? <ChunkedText role="contact" color={SLATE.text} width={textW} maxLines={drawn.most} cut plannedCut={c.kind === 'email'} text={c.text} />
              : address.cut
                ? <Txt role="contact" color={SLATE.text} width={textW} size={address.size} maxLines={STRIP.addressLines} cutFrom={c.text} plannedCut>{c.text}</Txt>
                : <WrappedText role="contact" color={SLATE.text} width={textW} maxLines={STRIP.addressLines} text={c.text} />}
          </View>
        </View>
      ),
    });
    x += w;
  }
  return items;
}

// The teal swoosh: four filled curves in a 342 × 188.2 box in the bottom-left
// corner (mirrored into the top-right corner of page 1). Each curve's top edge
// falls from the box's left edge to the page edge as y = h · (1 − x / w)^p.
const SWOOSH = { w: 342, h: 188.2 };
const CURVES = [
  { w: 342, h: 188.2, p: 6.5, fill: 'url(#swooshA)' },
  { w: 300, h: 150, p: 5, fill: 'url(#swooshB)' },
  { w: 240, h: 104, p: 3.3, fill: '#32B3C7' },
  { w: 160, h: 62, p: 2.8, fill: '#1F8A9B' },
];
const SAMPLES = 36;

/** Height of the swoosh above the page bottom at distance x from the page's left edge. */
export function swooshHeight(x: number): number {
  let h = 0;
  for (const c of CURVES) if (x < c.w) h = Math.max(h, c.h * Math.pow(1 - Math.max(0, x) / c.w, c.p));
  return h;
}

function curvePath(c: (typeof CURVES)[number], mirrored: boolean): string {
  const pts: string[] = [];
  for (let i = 0; i <= SAMPLES; i += 1) {
    const x = (c.w * i) / SAMPLES;
    const y = SWOOSH.h - c.h * Math.pow(1 - x / c.w, c.p);
    pts.push(mirrored ? `${(SWOOSH.w - x).toFixed(2)} ${(SWOOSH.h - y).toFixed(2)}` : `${x.toFixed(2)} ${y.toFixed(2)}`);
  }
  const corner = mirrored ? `${SWOOSH.w} 0` : `0 ${SWOOSH.h}`;
  return `M${corner} L${pts.join(' L')} Z`;
}

function Swoosh({ mirrored }: { mirrored: boolean }) {
  return (
    <Svg width={SWOOSH.w} height={SWOOSH.h} viewBox={`0 0 ${SWOOSH.w} ${SWOOSH.h}`} style={{ width: SWOOSH.w, height: SWOOSH.h } as never}>
      <Defs>
        <LinearGradient id="swooshA" x1="0" y1="0" x2="1" y2="1">
          <Stop offset="0" stopColor="#D8F1F5" />
          <Stop offset="1" stopColor="#A9E0E9" />
        </LinearGradient>
        <LinearGradient id="swooshB" x1="0" y1="0" x2="1" y2="0">
          <Stop offset="0" stopColor="#7FD0DC" />
          <Stop offset="1" stopColor="#4DBDCE" />
        </LinearGradient>
      </Defs>
      {CURVES.map((c, i) => <Path key={i} d={curvePath(c, mirrored)} fill={c.fill} />)}
    </Svg>
  );
}

function swooshItem(frame: PageFrame, corner: 'bottom-left' | 'top-right'): DecorItem {
  const bottom = corner === 'bottom-left';
  return {
    x: bottom ? 0 : frame.page.width - SWOOSH.w, y: bottom ? frame.page.height - SWOOSH.h : 0, width: SWOOSH.w, height: SWOOSH.h,
    content: <Swoosh mirrored={!bottom} />,
  };
}

const STRIP_H = 8;
const CLEARANCE = 4;

/** Keep-out zones along the swoosh: 8 pt strips, each as wide as the curve reaches in it, with 4 pt clearance. */
export function swooshKeepOuts(frame: PageFrame): Array<Box & { page?: number }> {
  const out: Array<Box & { page?: number }> = [];
  const H = frame.page.height;
  for (let top = 0; top < SWOOSH.h; top += STRIP_H) {
    const bottom = Math.min(SWOOSH.h, top + STRIP_H);
    // The widest reach in the strip is at its lower edge (heights fall with x).
    const depth = SWOOSH.h - bottom; // height above the page bottom of the strip's lower edge
    let reach = 0;
    for (const c of CURVES) if (depth < c.h) reach = Math.max(reach, c.w * (1 - Math.pow(depth / c.h, 1 / c.p)));
    if (reach <= 0) continue;
    const w = reach + CLEARANCE;
    const y0 = top === 0 ? -CLEARANCE : 0;
    const h = bottom - top - y0;
    out.push({ x: 0, y: H - SWOOSH.h + top + y0, w, h });
    out.push({ x: frame.page.width - w, y: SWOOSH.h - bottom, w, h, page: 1 });
  }
  return out;
}

/** The lowest edge of page 1's top-right keep-out zones that reach into the x range [from, to]. */
export function swooshClearance(frame: PageFrame, from: number, to: number): number {
  let bottom = 0;
  for (const z of swooshKeepOuts(frame)) if (z.page === 1 && z.x < to && z.x + z.w > from) bottom = Math.max(bottom, z.y + z.h);
  return bottom;
}

const sides = (top: number, right: number, bottom: number, left: number): Sides => ({ top, right, bottom, left });

export const slateBandTemplate: TemplateRecord = {
  id: 'slate-band', name: 'Slate Band', family: 'band', logoMode: 'default on', faces: [], thumbnail: '/templates/slate-band.png',
  version: 1,
  roles: BAND_ROLES,
  margins: sides(55.75, 59.55, 20, 59.55),
  marginFloor: sides(36, 36, 20, 36),
  decor: { ink: SLATE.ink, everyPage: slateStrip },
  chrome: { reserve: 79, bottom: SLATE_FOOTER_BOTTOM, color: '#6f6f6f', leftWidth: 140, rule: null },
  logo: { optIn: false, defaultOn: true, slot: logoSlotFor('slate-band') },
  plan: (model, frame, logo, prefs) => planBand(SLATE, model, frame, logo, Boolean(logo) && logoShowsName(model, prefs)),
  tableRows: (plan) => (plan as BandPlan).rowHeights,
  Layout: makeLayout(SLATE),
};

export const tealSwooshTemplate: TemplateRecord = {
  id: 'teal-swoosh', name: 'Teal Swoosh', family: 'band', logoMode: 'default on', faces: [], thumbnail: '/templates/teal-swoosh.png',
  version: 1,
  roles: BAND_ROLES,
  margins: sides(55, 59.55, 24, 59.55),
  marginFloor: sides(36, 36, 24, 36),
  decor: { ink: TEAL.ink, everyPage: (frame) => [swooshItem(frame, 'bottom-left')], keepOuts: swooshKeepOuts },
  // The footer keeps clear of the swoosh: it starts 140 pt from the page's left edge.
  chrome: { reserve: 86, bottom: 22, color: '#6f6f6f', footerName: false, rule: null, left: 140, bandInset: 0 },
  logo: { optIn: false, defaultOn: true, slot: logoSlotFor('teal-swoosh') },
  plan: (model, frame, logo, prefs) => planBand(TEAL, model, frame, logo, Boolean(logo) && logoShowsName(model, prefs)),
  tableRows: (plan) => (plan as BandPlan).rowHeights,
  Layout: makeLayout(TEAL),
};

