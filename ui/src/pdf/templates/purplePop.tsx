// "purple-pop": cream page, purple and yellow pills, a huge "Invoice"
// wordmark, an asterisk motif; the items table narrow beside the asterisk for
// a few short lines, else full width; bullet terms beside the signature when
// they are short. Planned to stay on one page when its gaps allow.

import { Image, Path, Svg, View } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../model/docModel';
import { roleStyle } from '../model/typography';
import type { PageFrame } from '../kit/frame';
import { logoSlotFor } from '../kit/logo';
import { inFormNow, inTightest } from '../kit/tighterForm';
import type { ColumnSpec } from '../kit/columns';
import {
  AvailableWidthProvider, bid, ClosingSpacer, DecorBlock, FitText, FlowText, ItemsTable, KeepWithNext, Row, Txt, widestWord, type DecorItem,
} from '../kit/components';
import { breakRole, breakRoleLines, chunkedFit, chunkRole, fittedLine, fitTextSize, inkBelowLine, inkRoomAbove, LEGIBLE_FLOOR, measureRole, textHeight, textLeading } from '../kit/measure';
import { type Cell, planItemsTable, type TablePlan } from '../kit/itemsTable';
import { LeadBlocks, TrailBlocks } from '../kit/segments';
import { AmountInWords, Gstin, gstMeasures, PlaceOfSupply, ReverseCharge, Signatory } from '../gst/blocks';
import { CANCEL_RED, CANCELLED_LINE, fitOnePage, flowLines, tableStart, guardHeight, layoutPlan, lead, linesHeight, logoShowsName, numberNeed, numberWidths, payToLines, qtyNeed, scriptRole, tableStartsOnFirstPage, taxAt, type PlannedFlow } from './pagePlan';
import { ContactIcon } from './contactIcon';
import { widenPhoneForWholeNumbers, type DrawnContact } from './contactColumns';
import { Bullets, bulletsHeight, NORTHLINE_SMALL_ROLES, contactLines, ContactText, descriptionCell, nameRoomBelow, northlineScale, rateCell, showsSupplierName } from './northline';
import type { LayoutLogo, LayoutProps, TemplateRecord } from './types';

export const PURPLE_POP = {
  ink: '#060605', purple: '#530895', yellow: '#FFD80B', pillGrey: '#E5E5E5', evenRow: '#EDEDE8', cream: '#FEFFEE', watermark: '#FFF7F7',
  head: { nameInset: 4.7, pillInset: 11.9, pillH: 33.2, pillPad: 20, nameMax: 240, nameMin: 110, gap: 12 },
  client: { inset: 12.3, pillH: 33.2, pillPad: 12.3, column: 183.4, columnGap: 8.4, wordmarkInset: 12.4 },
  rule: { width: 1.5, left: 10, right: 9.4 },
  band: { amountInset: 17, datesInset: 23.1, gap: 12 },
  table: { narrowLeft: 122.1, fullLeft: 4.7, right: 3.4, inset: 15, headH: 46.6, rowH: 32.7, headRadius: 23.3, rowRadius: 16.35 },
  narrowLeast: { qty: 40, rate: 90, amount: 100, description: 100 },
  fullLeast: { qty: 46, rate: 100, amount: 108 },
  asterisk: { size: 71.5, x: 2.2, y: 19.5 },
  dome: { x: 2.2, w: 65.3, h: 81.6 },
  totals: { box: 369.4, labelInset: 18.6, valueInset: 20.8, rowGap: 3, pillH: 41, pillValueInset: 13.7, wordsGap: 8, pillGap: 8 },
  terms: { labelInset: 17, labelW: 118, labelCol: 135, signatureW: 190, besideMax: 90, textOffset: 12.7, gap: 12 },
  footer: { ruleLeft: 12.6, ruleRight: 6.8, bankW: 143, contactsLeft: 163.7, contactsW: 158, addressLeft: 325.9, icon: 11.2, iconGap: 9 },
  gaps: { client: [35, 10], rule: [18, 6], band: [18, 6], table: [20, 8], tail: [14, 6] },
  termsAbove: 8,
  ruleGap: 7,
  signatureImageH: 40,
} as const;

const P = PURPLE_POP;
const DM = 'DM Sans';
const GOTHAM = 'Gotham';

export const PURPLE_POP_ROLES = northlineScale({
  wordmark: { face: 'Open Sauce One', weight: 800, size: 94.07, leading: 84, tracking: -0.08, minSize: 48 },
  /** The wordmark in the dense form, over the amount due and the dates. */
  wordmarkDense: { face: 'Open Sauce One', weight: 800, size: 62, leading: 55, tracking: -0.08, minSize: 40 },
  taxCaption: { face: DM, weight: 700, size: 14, leading: 18, tracking: 0.15, caps: true },
  brand: { face: DM, weight: 700, size: 17.77, leading: 21, minSize: 12 },
  /** The supplier's name in the dense form. */
  brandDense: { face: DM, weight: 700, size: 14, leading: 17, minSize: 12 },
  pill: { face: GOTHAM, weight: 700, size: 13.39, leading: 17, tracking: 0.13, caps: true, minSize: 8.5 },
  pillNumber: { face: GOTHAM, weight: 700, size: 13.39, leading: 17, caps: true, minSize: 8.5 },
  label: { face: GOTHAM, weight: 700, size: 12, leading: 16, caps: true },
  clientName: { face: GOTHAM, weight: 700, size: 14.39, leading: 18, caps: true },
  clientLine: { face: GOTHAM, weight: 400, size: 10.16, leading: 15.5 },
  clientLineDense: { face: GOTHAM, weight: 400, size: 10.16, leading: 13.5 },
  amount: { face: DM, weight: 700, size: 32.74, leading: 36, minSize: 20 },
  /** The amount due in the tightest form: still the band's headline, a size down. */
  amountTight: { face: DM, weight: 700, size: 26, leading: 28, minSize: 16 },
  date: { face: DM, weight: 700, size: 14.05, leading: 19.5, caps: true, minSize: 10 },
  /** Not in capitals: a date copied from the dense form reads as typed. */
  dateDense: { face: DM, weight: 700, size: 12, leading: 15, minSize: 9 },
  tableHead: { face: DM, weight: 700, size: 14, leading: 18, caps: true },
  tableBody: { face: DM, weight: 400, size: 11.83, leading: 15 },
  tableSub: { face: DM, weight: 400, size: 9, leading: 11.5 },
  totalLabel: { face: GOTHAM, weight: 700, size: 13, leading: 17, caps: true },
  grand: { face: GOTHAM, weight: 700, size: 13, leading: 17, caps: true },
  totalValue: { face: GOTHAM, weight: 400, size: 13, leading: 17 },
  grandValue: { face: GOTHAM, weight: 700, size: 13, leading: 17 },
  words: { face: DM, weight: 400, size: 10, leading: 13 },
  wordsLabel: { face: DM, weight: 700, size: 10, leading: 13 },
  termsLabel: { face: DM, weight: 700, size: 13, leading: 17, caps: true },
  bullet: { face: DM, weight: 400, size: 11, leading: 14.2 },
  bulletDense: { face: DM, weight: 400, size: 10, leading: 12.6 },
  bank: { face: GOTHAM, weight: 400, size: 11, leading: 12.5 },
  contact: { face: GOTHAM, weight: 400, size: 10.14, leading: 15, minSize: 7 },
  ...NORTHLINE_SMALL_ROLES,
});

export const ASTERISK_PATH =
  'M100 41.7H69.9L91.1 20.6 79.7 8.9 58.3 30.1V0H41.7V30.1L20.6 8.9 8.9 20.6 30.1 41.7H0V58.3H30.1L8.9 79.4 20.6 91.1 41.7 69.9V100H58.3V69.9L79.4 91.1 91.1 79.4 69.9 58.3H100Z';

export function Asterisk({ size, color }: { size: number; color: string }) {
  return (
    <Svg width={size} height={size} viewBox="0 0 100 100" style={{ width: size, height: size } as never}>
      <Path d={ASTERISK_PATH} fill={color} />
    </Svg>
  );
}

const hundredths = (x: number): number => Math.round(x * 100) / 100;
type GapName = keyof typeof P.gaps;

export interface PurplePopPlan {
  W: number;
  pillText: string;
  pillLabel: string;
  pillSpace: number;
  pillSize: number;
  pillW: number;
  logoPart: number;
  showName: boolean;
  nameW: number;
  /** The room under the name's box that its last line's marks may reach into. */
  nameRoom: number;
  boxH: number;
  headerH: number;
  clientPillW: number;
  clientPillH: number;
  clientRowH: number;
  wordmarkSize: number;
  /**
   * How far the wordmark is raised: its ink reaches below its line (its
   * leading is under its size). The dense form raises it by as much, so that
   * the amount due under it clears the glyphs; the others by what the client's
   * column beside it leaves of that, so that the rule under the row clears them
   * by WORDMARK_CLEAR.
   */
  wordmarkDrop: number;
  wordmarkH: number;
  /** The date lines as drawn: a line with a word wider than the dates' width holds its lines, the word broken, joined by line feeds. */
  dateLines: string[];
  dateSize: number;
  datesW: number;
  amountW: number;
  amountSize: number;
  bandH: number;
  narrow: boolean;
  tableLeft: number;
  tableW: number;
  columns: ColumnSpec[];
  header: Cell[];
  rows: Cell[][];
  table: TablePlan;
  totalRows: Array<[string, string]>;
  valueW: number;
  wordsW: number;
  tailBody: number;
  tailH: number;
  termsBeside: boolean;
  termsFillW: number;
  termsH: number;
  flowTermsH: number;
  /** The blocks down the pages as planned (plannedPages tells the pages they take). */
  flow: PlannedFlow;
  closingH: number;
  payLines: string[];
  gaps: Record<GapName, number>;
  guardH: number;
  asterisk: { x: number; y: number; size: number } | null;
  estimate: number;
  /** The measures drawn: the design's, or the compact ones that keep a short invoice on one page. */
  look: PurplePopLook;
  rowPadY: number;
  headPadY: number;
  /** Compact: the bank block stands in the gutter beside the totals, under a smaller dome. */
  bankInGutter: boolean;
  gutterBankW: number;
  /** The client's column, and the totals box (narrower in the dense form, for the bank beside it). */
  clientColumn: number;
  totalsBox: number;
  footer: FooterColumns;
}

/** The footer's contacts and address columns: after the bank's column, or in the dense form (the bank beside the totals) halving the width. */
interface FooterColumns {
  contactsLeft: number;
  contactW: number;
  addressLeft: number;
  addressW: number;
}

/** The least text width the address column keeps when the contacts widen into it. */
const ADDRESS_LEAST_W = 100;

/**
 * The least width, from `from` up to `to`, over which an e-mail takes two lines at the legible
 * floor, broken only after its punctuation (`to` when it needs more).
 */
function emailTwoLineWidth(email: string, from: number, to: number): number {
  const twoLines = (w: number) => chunkRole(email, 'contact', w, { size: LEGIBLE_FLOOR }).length <= 2;
  if (!email || to <= from || twoLines(from)) return from;
  let lo = from;
  let hi = to;
  if (!twoLines(hi)) return hi;
  while (hi - lo > 0.5) {
    const mid = (lo + hi) / 2;
    if (twoLines(mid)) hi = mid;
    else lo = mid;
  }
  return Math.ceil(hi);
}

/**
 * The footer's columns. After the bank's column, the contacts keep their width unless the e-mail
 * would take more than two lines there: then they widen into the address column, which keeps at
 * least ADDRESS_LEAST_W.
 */
function footerColumns(W: number, dense: boolean, email: string): FooterColumns {
  const F = P.footer;
  const icon = F.icon + F.iconGap;
  if (!dense) {
    const contactW = F.contactsW - icon;
    const addressW = W - F.addressLeft - icon;
    const grow = emailTwoLineWidth(email, contactW, contactW + Math.max(0, addressW - ADDRESS_LEAST_W)) - contactW;
    return { contactsLeft: F.contactsLeft, contactW: contactW + grow, addressLeft: F.addressLeft + grow, addressW: hundredths(addressW - grow) };
  }
  const half = hundredths((W - F.ruleLeft - DENSE.gap) / 2);
  return { contactsLeft: F.ruleLeft, contactW: half - icon, addressLeft: F.ruleLeft + half + DENSE.gap, addressW: hundredths(W - F.ruleLeft - half - DENSE.gap - icon) };
}

/** The address lines as the footer draws them at a width (each as FlowText), with the lines the plan counts. */
function footerAddress(lines: readonly string[], width: number): DrawnContact {
  const drawn = lines.map((l) => (widestWord(l, 'contact') > width + 0.000001 ? chunkedFit(l, 'contact', width).chunks : breakRole(l, 'contact', width)));
  return { lines: drawn.flat(), size: roleStyle('contact').size, cut: false, planned: linesHeight(lines, 'contact', width) / lead('contact') };
}

/**
 * The footer's columns with the contacts' column widened into the address column where that keeps
 * each number of the phone whole on a line, by what the address can spare and still fit
 * (contactColumns).
 */
function withWholePhone(cols: FooterColumns, s: InvoiceDocModel['supplier']): FooterColumns {
  if (!s.phone || !s.addressLines.length) return cols;
  const list = [{ kind: 'phone' as const, text: s.phone }, { kind: 'location' as const, text: s.addressLines.join(', ') }];
  const [contactW, addressW] = widenPhoneForWholeNumbers(list, [cols.contactW, cols.addressW], 'contact', (i, w) => {
    if (i === 1) return footerAddress(s.addressLines, w);
    const fit = chunkedFit(s.phone, 'contact', w);
    return { lines: fit.chunks, size: fit.size, cut: fit.cut };
  });
  const grow = contactW - cols.contactW;
  return grow > 0 ? { ...cols, contactW, addressLeft: cols.addressLeft + grow, addressW } : cols;
}

/** The spacing the design draws, and its compact form for a short invoice that would otherwise spill onto a second page. */
export interface PurplePopLook {
  rowGap: number;
  pillH: number;
  pillGap: number;
  wordsGap: number;
  termsAbove: number;
  ruleGap: number;
  domeW: number;
  domeH: number;
  domeTop: number;
  /** Space under "Billed to:", and between the client pill and the client's lines. */
  clientLabelGap: number;
  clientLinesGap: number;
  /** The client pill's vertical padding around its name; the design's is what its height leaves around one line. */
  clientPillPadY?: number;
  reverseChargeGap: number;
  /** The role of the amount due under the band's label. */
  amountRole: string;
  /** The vertical gaps, nominal and least. */
  gaps: Record<GapName, readonly [number, number]>;
  /**
   * Dense: the client's column wider, with the wordmark, the amount due and
   * the dates over one another beside it (no band of their own), the terms
   * over the bullets beside the signature, a narrower totals box with the
   * bank beside it.
   */
  dense?: boolean;
}

const DESIGN_LOOK: PurplePopLook = {
  rowGap: P.totals.rowGap, pillH: P.totals.pillH, pillGap: P.totals.pillGap, wordsGap: P.totals.wordsGap, termsAbove: P.termsAbove, ruleGap: P.ruleGap,
  domeW: P.dome.w, domeH: P.dome.h, domeTop: 22, clientLabelGap: 9, clientLinesGap: 6, reverseChargeGap: 4, amountRole: 'amount', gaps: P.gaps,
};
const COMPACT_LOOK: PurplePopLook = {
  rowGap: 0.5, pillH: 32, pillGap: 4, wordsGap: 4, termsAbove: 2, ruleGap: 3, domeW: 0.4 * P.dome.w, domeH: 0.4 * P.dome.h, domeTop: 0,
  clientLabelGap: 4, clientLinesGap: 3, clientPillPadY: 4, reverseChargeGap: 2, amountRole: 'amount',
  gaps: { client: [35, 6], rule: [18, 4], band: [18, 4], table: [20, 5], tail: [14, 4] },
};
/**
 * The tightest form's look: the compact one with the amount due a size down, a
 * slimmer total pill and a smaller dome, so that a short invoice of a few more
 * lines still keeps to one page.
 */
const TIGHTEST_LOOK: PurplePopLook = {
  ...COMPACT_LOOK, pillH: 26, pillGap: 3, wordsGap: 3, domeW: 0.3 * P.dome.w, domeH: 0.3 * P.dome.h, clientLabelGap: 2, clientLinesGap: 2, amountRole: 'amountTight',
};
/**
 * The dense form, for a short invoice whose long names, addresses and notes
 * keep it off one page even compact: the tightest look, laid out dense.
 */
const DENSE_LOOK: PurplePopLook = {
  ...TIGHTEST_LOOK, dense: true, termsAbove: 4, gaps: { client: [24, 6], rule: [14, 4], band: [0, 0], table: [14, 5], tail: [12, 4] },
};
/** The dense form's right column (wordmark, amount due, dates) and its totals box. */
const DENSE = { pillSize: 11, right: 214, gap: 10, totalsBox: 296, datesGap: 6, termsLabelGap: 3 } as const;
/** The compact table's least vertical padding of the rows and of the header. */
const COMPACT_PAD = { row: 2, head: 4 } as const;
const PAYMENT_METHOD = 'Payment method';
/** The least space between the wordmark's ink and the rule under its row. */
const WORDMARK_CLEAR = 2;
/** The least space between the asterisk beside a narrow table and the rule or band above it, or the dome under it. */
const ASTERISK_CLEAR = 6;
/** Space between the compact dome and the bank block under it, and the bank block's right margin. */
const GUTTER_BANK = { left: P.table.fullLeft, gap: 6, right: 6 } as const;

/** The number pill's text: the number label without its final full stop, " : " and the number. */
export const pillTextOf = (model: InvoiceDocModel): string => `${pillLabelOf(model)} ${model.meta.number}`;
export const pillLabelOf = (model: InvoiceDocModel): string => `${model.meta.numberLabel.replace(/\.$/, '')} :`;

export function purplePopDateLines(model: InvoiceDocModel): string[] {
  const lines = [`Invoice Date : ${model.meta.date}`];
  if (model.meta.dueDate) lines.push(`Due Date : ${model.meta.dueDate}`);
  if (model.client.poNumber) lines.push(`PO : ${model.client.poNumber}`);
  return lines;
}

function planTable(model: InvoiceDocModel, W: number, narrow: boolean) {
  const left = narrow ? P.table.narrowLeft : P.table.fullLeft;
  const tableW = hundredths(W - left - P.table.right);
  const inner = tableW - 2 * P.table.inset;
  const least = narrow ? P.narrowLeast : P.fullLeast;
  const body = 'tableBody';
  const col = (texts: string[], header: string, min: number, twoLine?: string[]) => numberNeed(texts, body, header.toUpperCase(), 'tableHead', min, 6, twoLine);
  // The description keeps its share of the table: the number columns give way first (see numberWidths).
  const [rateW, qtyW, amountW] = numberWidths(inner, 0, [
    col(model.items.map((it) => it.rateShort ?? '—'), 'Rate', least.rate, model.items.map((it) => it.priceText ?? '—')),
    qtyNeed(model, body, 'QTY', 'tableHead', least.qty, 6),
    col(model.items.map((it) => it.amountText), 'Amount', least.amount),
  ]);
  const columns: ColumnSpec[] = [{ fill: true }, { fixed: qtyW }, { fixed: rateW }, { fixed: amountW }];
  const header: Cell[] = ['Service', 'Qty', 'Rate', 'Amount'];
  const rows: Cell[][] = model.items.map((it) => [
    descriptionCell(it, 'tableSub'), it.qtyText, rateCell(it, body, 'tableSub', rateW), { text: it.amountText, fit: true },
  ]);
  const padY = (P.table.rowH - lead(body)) / 2;
  const headPadY = (P.table.headH - lead('tableHead')) / 2;
  const table = planItemsTable({ columns, gap: 0, width: inner, header, rows, roles: { head: 'tableHead', body }, padY, headPadY, border: 0 });
  return { left, tableW, inner, columns, header, rows, table, padY, headPadY, descW: table.widths[0] };
}

/**
 * The plan of a purple-pop invoice: as designed, or compact when only that
 * keeps it on one page; in the tightest form, when neither does, compact in
 * the tightest look (the shortest, even where its estimate still overflows).
 */
export function planPurplePop(model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null, logoHasName: boolean): PurplePopPlan {
  const plan = planPurplePopAs(model, frame, logo, logoHasName, DESIGN_LOOK);
  if (plan.fits) return plan;
  const compact = planPurplePopAs(model, frame, logo, logoHasName, COMPACT_LOOK);
  if (compact.fits) return compact;
  if (inTightest()) {
    const tight = planPurplePopAs(model, frame, logo, logoHasName, TIGHTEST_LOOK);
    if (tight.fits) return tight;
    const dense = planPurplePopAs(model, frame, logo, logoHasName, DENSE_LOOK);
    return dense.fits ? dense : tight;
  }
  // The dense form only where the tightest look (tried once the drawn invoice spilled) cannot give the room.
  if (inFormNow(true, () => planPurplePopAs(model, frame, logo, logoHasName, TIGHTEST_LOOK).fits)) return plan;
  const dense = planPurplePopAs(model, frame, logo, logoHasName, DENSE_LOOK);
  return dense.fits ? dense : plan;
}

function planPurplePopAs(model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null, logoHasName: boolean, look: PurplePopLook): PurplePopPlan & { fits: boolean } {
  const compact = look !== DESIGN_LOOK;
  const dense = look.dense === true;
  const W = frame.contentWidth;
  const brandRole = dense ? 'brandDense' : 'brand';
  const s = model.supplier;
  const showName = showsSupplierName(model, logoHasName, Boolean(logo));

  // 1. header
  const inner = W - P.head.nameInset - P.head.pillInset;
  const logoPart = logo ? logo.w + (showName ? 8 : 0) : 0;
  const pillText = pillTextOf(model);
  const pillRoom = Math.max(40, inner - P.head.gap - logoPart - P.head.nameMin - 40);
  // Dense: the number a size down, to leave the supplier's name more width.
  const fitted = fitTextSize(pillText, 'pill', pillRoom);
  const pillFit = dense ? { ...fitted, size: Math.min(fitted.size, DENSE.pillSize) } : fitted;
  // The label is tracked as designed; the number is not, so that it reads (and is found) as one word.
  const pillLabel = pillLabelOf(model);
  const pillSpace = measureRole('pillNumber', ' ', { size: pillFit.size });
  const pillW = Math.ceil(measureRole('pill', pillLabel, { size: pillFit.size }) + pillSpace + measureRole('pillNumber', model.meta.number, { size: pillFit.size })) + 2 * P.head.pillPad + 2;
  const supplierSide = inner - pillW - P.head.gap;
  const nameW = Math.max(1, Math.min(dense ? supplierSide : P.head.nameMax, supplierSide - logoPart));
  // The name's last line may reach under its box as far as the ink of the GSTIN or the PAN under it; with
  // neither, the client's row stands at least the least gap under the header (the wordmark's ink, though
  // raised, far lower).
  const idLine = model.slots.gstin && s.gstin ? `GSTIN: ${s.gstin}` : s.pan ? `PAN: ${s.pan}` : '';
  const under = idLine ? inkRoomAbove('small', idLine, { size: fittedLine(idLine, 'small', W, undefined, {}, true).size }) : look.gaps.client[1];
  const nameRoom = showName ? nameRoomBelow(s.name, brandRole, nameW, under) : 0;
  const boxH = Math.max(P.head.pillH, showName ? flowLines(s.name, brandRole, nameW) * lead(brandRole, s.name, nameRoom) : 0, logo?.h ?? 0);
  const idLines = gstMeasures.gstinLines(model) + (s.pan ? 1 : 0);
  const headerH = Math.max(boxH + idLines * lead('small'), P.head.pillH);

  // 2. client column
  const clientColumn = dense ? hundredths(W - DENSE.right - DENSE.gap) : P.client.column;
  const cell = clientColumn - P.client.columnGap;
  const clientPillW = Math.min(cell, measureRole('clientName', model.client.name) + 1 + 2 * P.client.pillPad);
  const nameRole = scriptRole('clientName', model.client.name);
  const clientPillPadY = look.clientPillPadY ?? (P.client.pillH - lead('clientName')) / 2;
  const clientPillH = Math.max(P.client.pillH, linesHeight([model.client.name], nameRole, Math.max(1, clientPillW - 2 * P.client.pillPad)) + 2 * clientPillPadY);
  const lineW = cell - P.client.inset;
  const c = model.client;
  const lineRole = dense ? 'clientLineDense' : 'clientLine';
  const clientH = lead('label') + look.clientLabelGap + clientPillH + look.clientLinesGap + linesHeight(c.addressLines, lineRole, lineW)
    + gstMeasures.gstinLines(model, 'client') * lead(lineRole) + gstMeasures.placeOfSupplyLines(model, lineRole, lineW) * lead(lineRole);

  // 3. wordmark
  const wm = PURPLE_POP_ROLES.wordmark;
  const wordmarkRole = dense ? 'wordmarkDense' : 'wordmark';
  const wmRole = PURPLE_POP_ROLES[wordmarkRole];
  const wordmarkFit = fitTextSize('Invoice', wordmarkRole, (dense ? DENSE.right : W - P.client.column - P.client.wordmarkInset) - Math.abs((wmRole.tracking ?? 0) * wmRole.size));
  const wordmarkBelow = inkBelowLine('Invoice', wordmarkRole, { size: wordmarkFit.size });
  const wordmarkH = lead(wordmarkRole) + (model.docType === 'tax_invoice' ? lead('taxCaption') + 2 : 0);

  // 4. amount band
  // Dense: the amount due and the dates stand under the wordmark, right-aligned, with no band of their own.
  const bandW = W - P.band.amountInset - P.band.datesInset;
  const dateLines = purplePopDateLines(model);
  const dateRole = dense ? 'dateDense' : 'date';
  const widestDate = dateLines.reduce((a, l) => (measureRole(dateRole, l) > measureRole(dateRole, a) ? l : a), dateLines[0]);
  const datesRoom = dense ? DENSE.right : bandW - P.band.gap - 150;
  const dateFit = fitTextSize(widestDate, dateRole, datesRoom);
  // A line that does not fit even at the least size (a long PO number) is broken inside the room: the amount keeps the rest.
  const datesW = dense || !dateFit.fits ? datesRoom : Math.ceil(measureRole(dateRole, widestDate, { size: dateFit.size })) + 2;
  const amountW = dense ? DENSE.right : bandW - P.band.gap - datesW;
  const amountFit = fitTextSize(model.totals.totalText, look.amountRole, amountW);
  const amountH = lead('label') + lead(look.amountRole) + 2;
  // The lines the dates and the PO number take as drawn: a PO number wider than the block takes more than one.
  const dateBreaks = dateLines.map((l) => breakRoleLines(l, dateRole, datesW, { size: dateFit.size }));
  const datesH = dateLines.reduce((h, l, i) => h + dateBreaks[i].lines.length * textLeading(dateRole, l, { size: dateFit.size }), 0);
  const rightH = dense ? wordmarkH + DENSE.datesGap + amountH + DENSE.datesGap + datesH : wordmarkH;
  const clientRowH = Math.max(clientH, rightH);
  const bandH = dense ? 0 : Math.max(amountH, datesH);

  // 5. table: narrow beside the asterisk for at most three short lines, else full width
  let t = planTable(model, W, true);
  const narrow = model.items.length <= 3 && t.descW >= P.narrowLeast.description && t.table.rowLines.every((n) => n <= 2);
  if (!narrow) t = planTable(model, W, false);

  // 6. totals
  const tt = model.totals;
  const totalRows: Array<[string, string]> = [['Subtotal', tt.subtotalText]];
  if (tt.discountText) totalRows.push(['Discount', `- ${tt.discountText}`]);
  if (tt.taxableText) totalRows.push(['Taxable value', tt.taxableText]);
  for (const l of tt.taxRows) totalRows.push([taxAt(l), l.amountText]);
  const valueW = Math.max(100, Math.ceil(Math.max(...totalRows.map(([, a]) => measureRole('totalValue', a)))) + 2);
  const totalsBox = dense ? DENSE.totalsBox : P.totals.box;
  const wordsW = totalsBox - P.totals.labelInset - P.totals.pillValueInset;
  const wordsH = gstMeasures.amountInWords(model, wordsW, { role: 'words', labelRole: 'wordsLabel' });
  const rcH = gstMeasures.reverseCharge(model, wordsW, 'small');
  const totalsH = totalRows.length * (lead('totalLabel') + look.rowGap) + look.pillGap + look.pillH
    + (wordsH ? look.wordsGap + wordsH : 0) + (rcH ? look.reverseChargeGap + rcH : 0);
  const payLines = payToLines(model);
  const bankBlockH = (width: number) => (payLines.length ? textHeight(PAYMENT_METHOD, 'label', width) + 4 + linesHeight(payLines, 'bank', width) : 0);
  const gutterBankW = hundredths(Math.max(0, W - totalsBox) - GUTTER_BANK.left - GUTTER_BANK.right);
  const bankInGutter = compact && payLines.length > 0;
  const gutterH = look.domeTop + look.domeH + (bankInGutter ? GUTTER_BANK.gap + bankBlockH(gutterBankW) : 0);
  const tailBody = hundredths(Math.max(totalsH, gutterH));

  // 7. terms and closing
  const notes = model.notesLines;
  // Dense: "Payment terms" over the bullets, the two beside the signature.
  const termsFillW = dense ? W - P.terms.signatureW - P.terms.gap : W - P.terms.labelCol - P.terms.signatureW - 2 * P.terms.gap;
  const bulletRole = dense ? 'bulletDense' : 'bullet';
  const besideH = bulletsHeight(notes, bulletRole, termsFillW - P.terms.textOffset) + (dense && notes.length ? lead('termsLabel') + DENSE.termsLabelGap : 0);
  const termsBeside = notes.length === 0 || dense || besideH <= P.terms.besideMax;
  const sigH = gstMeasures.signatureHeight(model, P.terms.signatureW, {
    nameRole: 'signName', designationRole: 'small', fineRole: 'fine', ruleWidth: 0.75, imageHeight: P.signatureImageH,
  });
  const termsH = termsBeside ? Math.max(notes.length ? lead('termsLabel') : 0, besideH, sigH) : sigH;
  const flowTermsH = termsBeside ? 0 : P.termsAbove + 14 + lead('termsLabel') + 4 + bulletsHeight(notes, 'bullet', W - P.terms.textOffset);
  const bankH = bankInGutter ? 0 : bankBlockH(P.footer.bankW);
  const footer = withWholePhone(footerColumns(W, dense, s.email), s);
  const contactsH = [s.phone, s.email].filter(Boolean).reduce((h, t2) => h + contactLines(t2, 'contact', footer.contactW) * lead('contact') + 1.5, 0);
  const addressH = linesHeight(s.addressLines, 'contact', footer.addressW);
  const footerH = Math.max(bankH, contactsH, addressH);
  let closingH = look.termsAbove + termsH + look.ruleGap + P.rule.width + look.ruleGap + footerH + 1.5;
  if (model.cancelled) closingH += 10 + textHeight(CANCELLED_LINE, 'small', W);
  closingH = hundredths(closingH);

  // 8. one-page fit
  // The compact table's row and header padding close with the gaps.
  const n = model.items.length;
  const padSpecs = compact ? { pad: [2 * t.padY * n, 2 * COMPACT_PAD.row * n, true], headPad: [2 * t.headPadY, 2 * COMPACT_PAD.head, true] } : {};
  const specs = { ...look.gaps, ...padSpecs } as unknown as Record<GapName | 'pad' | 'headPad', readonly [number, number]>;
  const fixed = headerH + clientRowH + P.rule.width + bandH + t.table.headH + t.table.rowHeights.reduce((a, b) => a + b, 0) + tailBody + flowTermsH + closingH
    - (compact ? 2 * t.padY * n + 2 * t.headPadY : 0);
  const start = tableStart<GapName | 'pad' | 'headPad'>(frame, n, ['client', 'rule', 'band', 'table'], headerH + clientRowH + P.rule.width + bandH, {
    headH: t.table.headH, firstRowH: t.table.firstRowH, tailBody, tailGap: ['tail', look.gaps.tail[0]], ...(compact ? { rowPad: ['pad', 2 * t.padY] as const } : {}),
  });
  const fit = fitOnePage(specs, fixed, closingH, frame, start);
  const gaps = fit.gaps;
  // The wordmark's ink reaches below its line (its leading is under its size): the dense form raises it
  // by as much, over the amount due; the others by as much as keeps it WORDMARK_CLEAR above the rule
  // under its row, where the client's column beside it leaves the row short of that.
  const wordmarkDrop = dense ? wordmarkBelow : hundredths(Math.max(0, Math.min(wordmarkBelow, wordmarkH + wordmarkBelow + WORDMARK_CLEAR - clientRowH - gaps.rule)));
  const rowPadY = compact ? Math.min(t.padY, hundredths(gaps.pad / (2 * n))) : t.padY;
  const headPadY = compact ? Math.min(t.headPadY, hundredths(gaps.headPad / 2)) : t.headPadY;
  if (compact) {
    t.table = { ...t.table, headH: t.table.headH - 2 * t.headPadY + 2 * headPadY, rowHeights: t.table.rowHeights.map((h) => h - 2 * t.padY + 2 * rowPadY), firstRowH: t.table.firstRowH - 2 * t.padY + 2 * rowPadY };
  }
  const tailH = hundredths(gaps.tail + tailBody);
  const guardH = guardHeight(t.table.headH, t.table.firstRowH, frame, tailH, model.items.length);
  const flow: PlannedFlow = {
    lead: headerH + gaps.client + clientRowH + gaps.rule + P.rule.width + gaps.band + bandH + gaps.table, guardH, headH: t.table.headH,
    rowHeights: t.table.rowHeights, tailH, trail: flowTermsH ? [flowTermsH] : [], closingH,
  };

  // 9. asterisk beside a narrow table that starts on page 1, clear of what stands above the table (the
  // rule, or the amount band) and of the dome and the bank beside the totals: where the compact table
  // leaves it too little room, raised toward the table's top, then smaller, down to half its size; else
  // not drawn. Measured down from the table's top: the highest it may start, and the lowest it may reach.
  let asterisk: { x: number; y: number; size: number } | null = null;
  if (narrow && tableStartsOnFirstPage(flow, frame.contentHeight)) {
    const top = Math.max(0, ASTERISK_CLEAR - gaps.table);
    const bottom = t.table.headH + t.table.rowHeights.reduce((a, b) => a + b, 0) + gaps.tail + look.domeTop - ASTERISK_CLEAR;
    const size = hundredths(Math.min(P.asterisk.size, bottom - top));
    const offset = Math.max(top, Math.min(P.asterisk.y, bottom - size));
    const y = hundredths(frame.pad.top + headerH + gaps.client + clientRowH + gaps.rule + P.rule.width + gaps.band + bandH + gaps.table + offset);
    if (size >= P.asterisk.size / 2 && y + size <= frame.page.height - frame.pad.bottom) asterisk = { x: hundredths(frame.pad.left + P.asterisk.x), y, size };
  }

  return {
    W, pillText, pillLabel, pillSpace, pillSize: pillFit.size, pillW, logoPart, showName, nameW, nameRoom, boxH, headerH, clientPillW, clientPillH, clientRowH,
    wordmarkSize: wordmarkFit.size, wordmarkDrop, wordmarkH, dateLines: dateLines.map((l, i) => (dateBreaks[i].chunked ? dateBreaks[i].lines.join('\n') : l)), dateSize: dateFit.size, datesW, amountW, amountSize: amountFit.size, bandH,
    narrow, tableLeft: t.left, tableW: t.tableW, columns: t.columns, header: t.header, rows: t.rows, table: t.table, totalRows, valueW, wordsW,
    tailBody, tailH, termsBeside, termsFillW, termsH, flowTermsH, flow, closingH, payLines, gaps, guardH, asterisk, estimate: fit.estimate,
    look, rowPadY, headPadY, bankInGutter, gutterBankW, clientColumn, totalsBox, footer, fits: fit.fits,
  };
}

function Header({ model, plan, logo, frame }: { model: InvoiceDocModel; plan: PurplePopPlan; logo: LayoutLogo | null; frame: PageFrame }) {
  const s = model.supplier;
  const spacing = (PURPLE_POP_ROLES.pill.tracking ?? 0) * plan.pillSize;
  const decor: DecorItem[] = plan.asterisk
    ? [{ x: plan.asterisk.x, y: plan.asterisk.y, width: plan.asterisk.size, height: plan.asterisk.size, content: <Asterisk size={plan.asterisk.size} color={P.purple} /> }]
    : [];
  return (
    <View wrap={false}>
      {decor.length ? <DecorBlock items={decor} origin={{ x: frame.pad.left, y: frame.pad.top }} /> : null}
      <View style={{ marginLeft: P.head.nameInset, width: plan.W - P.head.nameInset - P.head.pillInset, flexDirection: 'row', justifyContent: 'space-between' }}>
        <View {...bid('supplier')}>
          <View style={{ flexDirection: 'row', alignItems: 'center', minHeight: plan.boxH }}>
            {logo ? <Image src={logo.dataUri} style={{ width: logo.w, height: logo.h, objectFit: 'contain', marginRight: plan.showName ? 8 : 0 } as never} /> : null}
            {plan.showName ? <FlowText role={plan.look.dense ? 'brandDense' : 'brand'} width={plan.nameW} text={s.name} roomBelow={plan.nameRoom} /> : null}
          </View>
          <Gstin model={model} role="small" />
          {s.pan ? <Txt role="small">{`PAN: ${s.pan}`}</Txt> : null}
        </View>
        <View style={{ width: plan.pillW, minHeight: P.head.pillH, borderRadius: P.head.pillH / 2, backgroundColor: P.pillGrey, flexDirection: 'row', justifyContent: 'center', alignItems: 'center' }}>
          <Txt role="pill" size={plan.pillSize} color={P.purple} style={{ marginLeft: spacing / 2 }}>{plan.pillLabel}</Txt>
          <Txt role="pillNumber" size={plan.pillSize} color={P.purple} style={{ marginLeft: plan.pillSpace }}>{model.meta.number}</Txt>
        </View>
      </View>
    </View>
  );
}

function ClientRow({ model, plan }: { model: InvoiceDocModel; plan: PurplePopPlan }) {
  const c = model.client;
  const lineW = plan.clientColumn - P.client.columnGap - P.client.inset;
  const dense = plan.look.dense === true;
  const wordmarkRole = dense ? 'wordmarkDense' : 'wordmark';
  const lineRole = dense ? 'clientLineDense' : 'clientLine';
  const spacing = (PURPLE_POP_ROLES[wordmarkRole].tracking ?? 0) * plan.wordmarkSize;
  return (
    <View wrap={false} style={{ marginTop: plan.gaps.client, flexDirection: 'row', minHeight: plan.clientRowH }}>
      <View style={{ width: plan.clientColumn, marginRight: dense ? DENSE.gap : 0 }}>
        <Txt role="label" style={{ marginLeft: P.client.inset, marginBottom: plan.look.clientLabelGap }}>Billed to:</Txt>
        <View style={{ width: plan.clientPillW, minHeight: plan.clientPillH, borderRadius: P.client.pillH / 2, backgroundColor: P.yellow, paddingHorizontal: P.client.pillPad, justifyContent: 'center' }}>
          <FlowText role={scriptRole('clientName', c.name)} color={P.purple} width={Math.max(1, plan.clientPillW - 2 * P.client.pillPad)} text={c.name} />
        </View>
        <View style={{ marginLeft: P.client.inset, marginTop: plan.look.clientLinesGap, width: lineW }}>
          <AvailableWidthProvider width={lineW}>
            {c.addressLines.map((l, i) => <FlowText key={i} role={lineRole} text={l} />)}
            <Gstin model={model} party="client" role={lineRole} />
            <PlaceOfSupply model={model} role={lineRole} />
          </AvailableWidthProvider>
        </View>
      </View>
      <View {...bid('doc-title')} style={{ flexGrow: 1, alignItems: 'flex-end' }}>
        {model.docType === 'tax_invoice' ? <Txt role="taxCaption" color={P.purple} align="right" style={{ marginBottom: 2 }}>TAX</Txt> : null}
        <Txt role={wordmarkRole} size={plan.wordmarkSize} color={P.purple} align="right" style={{ paddingRight: Math.abs(spacing), marginTop: -plan.wordmarkDrop, marginBottom: plan.wordmarkDrop }}>Invoice</Txt>
        {dense ? <DenseMeta model={model} plan={plan} /> : null}
      </View>
    </View>
  );
}

/** The dense form's amount due and dates, right-aligned under the wordmark. */
function DenseMeta({ model, plan }: { model: InvoiceDocModel; plan: PurplePopPlan }) {
  return (
    <View {...bid('meta')} style={{ width: DENSE.right, marginTop: DENSE.datesGap }}>
      <Txt role="label" align="right" width={DENSE.right}>Amount due:</Txt>
      <FitText role={plan.look.amountRole} color={P.purple} align="right" width={DENSE.right} text={model.totals.totalText} style={{ marginTop: 2 }} />
      <View style={{ marginTop: DENSE.datesGap }}>
        {plan.dateLines.map((l, i) => <Txt key={i} role="dateDense" size={plan.dateSize} align="right" width={DENSE.right}>{l}</Txt>)}
      </View>
    </View>
  );
}

function AmountBand({ model, plan }: { model: InvoiceDocModel; plan: PurplePopPlan }) {
  const rule = <View style={{ marginTop: plan.gaps.rule, marginLeft: P.rule.left, width: plan.W - P.rule.left - P.rule.right, height: P.rule.width, backgroundColor: P.ink }} />;
  if (plan.look.dense) return <View wrap={false}>{rule}</View>;
  return (
    <View wrap={false}>
      {rule}
      <View {...bid('meta')} style={{ marginTop: plan.gaps.band, marginLeft: P.band.amountInset, width: plan.W - P.band.amountInset - P.band.datesInset, flexDirection: 'row', justifyContent: 'space-between', minHeight: plan.bandH }}>
        <View style={{ width: plan.amountW }}>
          <Txt role="label">Amount due:</Txt>
          <FitText role={plan.look.amountRole} color={P.purple} width={plan.amountW} text={model.totals.totalText} style={{ marginTop: 2 }} />
        </View>
        <View style={{ width: plan.datesW }}>
          {plan.dateLines.map((l, i) => <Txt key={i} role="date" size={plan.dateSize} align="right" width={plan.datesW}>{l}</Txt>)}
        </View>
      </View>
    </View>
  );
}

function Totals({ model, plan }: { model: InvoiceDocModel; plan: PurplePopPlan }) {
  const boxW = plan.totalsBox;
  const gutter = Math.max(0, plan.W - boxW);
  const labelW = boxW - P.totals.labelInset - P.totals.valueInset - plan.valueW;
  const look = plan.look;
  return (
    <View {...bid('totals')} wrap={false} style={{ marginLeft: -plan.tableLeft, width: plan.W, paddingTop: plan.gaps.tail, flexDirection: 'row', minHeight: plan.tailH }}>
      <View style={{ width: gutter }}>
        <View style={{ marginLeft: P.dome.x, marginTop: look.domeTop, width: look.domeW, height: look.domeH, backgroundColor: P.yellow, borderTopLeftRadius: look.domeW / 2, borderTopRightRadius: look.domeW / 2 }} />
        {plan.bankInGutter ? <PaymentMethod plan={plan} width={plan.gutterBankW} style={{ marginLeft: GUTTER_BANK.left, marginTop: GUTTER_BANK.gap }} /> : null}
      </View>
      <View style={{ width: boxW }}>
        {plan.totalRows.map(([label, amount], i) => (
          <View key={i} style={{ flexDirection: 'row', marginLeft: P.totals.labelInset, marginBottom: look.rowGap }}>
            <Txt role="totalLabel" width={labelW}>{label}</Txt>
            <FitText role="totalValue" align="right" width={plan.valueW} text={amount} />
          </View>
        ))}
        <View style={{ marginTop: look.pillGap - look.rowGap, minHeight: look.pillH, borderRadius: look.pillH / 2, backgroundColor: P.purple, flexDirection: 'row', alignItems: 'center', paddingLeft: P.totals.labelInset, paddingRight: P.totals.pillValueInset }}>
          <Txt role="grand" color="#FFF4F4" width={boxW - P.totals.labelInset - P.totals.pillValueInset - plan.valueW}>Total</Txt>
          <FitText role="grandValue" color="#FFF4F4" align="right" width={plan.valueW} text={model.totals.totalText} />
        </View>
        <View style={{ marginLeft: P.totals.labelInset, width: plan.wordsW }}>
          <AvailableWidthProvider width={plan.wordsW}>
            {model.amountInWords ? <AmountInWords model={model} role="words" labelRole="wordsLabel" style={{ marginTop: look.wordsGap }} /> : null}
            {model.reverseCharge ? <ReverseCharge model={model} role="small" style={{ marginTop: look.reverseChargeGap }} /> : null}
          </AvailableWidthProvider>
        </View>
      </View>
    </View>
  );
}

function PaymentMethod({ plan, width, style }: { plan: PurplePopPlan; width: number; style?: { marginLeft?: number; marginTop?: number } }) {
  return (
    <View style={{ width, ...style }}>
      <AvailableWidthProvider width={width}>
        <FlowText role="label" text={PAYMENT_METHOD} style={{ marginBottom: 4 }} />
        {plan.payLines.map((l, i) => <FlowText key={i} role="bank" text={l} />)}
      </AvailableWidthProvider>
    </View>
  );
}

function Closing({ model, plan }: { model: InvoiceDocModel; plan: PurplePopPlan }) {
  const s = model.supplier;
  const notes = model.notesLines;
  const { contactsLeft, contactW, addressLeft, addressW } = plan.footer;
  const contactsW = contactW + P.footer.icon + P.footer.iconGap;
  const dense = plan.look.dense === true;
  const contacts = [s.phone ? { kind: 'phone' as const, text: s.phone } : null, s.email ? { kind: 'email' as const, text: s.email } : null].filter(Boolean) as Array<{ kind: 'phone' | 'email'; text: string }>;
  return (
    <View {...bid('closing')} wrap={false} style={{ paddingTop: plan.look.termsAbove, paddingBottom: 1.5 }}>
      {plan.look.dense ? (
        <Row cols={[{ fill: true }, { fixed: P.terms.signatureW }]} gap={P.terms.gap}>
          <View>
            {notes.length ? <Txt role="termsLabel" style={{ marginLeft: P.terms.labelInset, marginBottom: DENSE.termsLabelGap }}>Payment terms</Txt> : null}
            {notes.length ? <Bullets lines={notes} role="bulletDense" color={P.ink} textOffset={P.terms.textOffset} width={plan.termsFillW} /> : null}
          </View>
          <Signatory model={model} width={P.terms.signatureW} nameRole="signName" designationRole="small" fineRole="fine" rule={{ width: 0.75, color: P.ink }} color={P.ink} imageHeight={P.signatureImageH} />
        </Row>
      ) : (
      <Row cols={[{ fixed: P.terms.labelCol }, { fill: true }, { fixed: P.terms.signatureW }]} gap={P.terms.gap}>
        <View>{plan.termsBeside && notes.length ? <Txt role="termsLabel" width={P.terms.labelW} style={{ marginLeft: P.terms.labelInset }}>Payment terms</Txt> : null}</View>
        <View>{plan.termsBeside && notes.length ? <Bullets lines={notes} role="bullet" color={P.ink} textOffset={P.terms.textOffset} width={plan.termsFillW} /> : null}</View>
        <Signatory model={model} width={P.terms.signatureW} nameRole="signName" designationRole="small" fineRole="fine" rule={{ width: 0.75, color: P.ink }} color={P.ink} imageHeight={P.signatureImageH} />
      </Row>
      )}
      <View style={{ marginTop: plan.look.ruleGap, marginLeft: P.footer.ruleLeft, width: plan.W - P.footer.ruleLeft - P.footer.ruleRight, height: P.rule.width, backgroundColor: P.ink }} />
      <View style={{ marginTop: plan.look.ruleGap, flexDirection: 'row' }}>
        {dense ? null : plan.payLines.length && !plan.bankInGutter
          ? <PaymentMethod plan={plan} width={P.footer.bankW} style={{ marginLeft: P.footer.ruleLeft }} />
          : <View style={{ marginLeft: P.footer.ruleLeft, width: P.footer.bankW }} />}
        <View style={{ marginLeft: contactsLeft - (dense ? 0 : P.footer.ruleLeft + P.footer.bankW), width: contactsW }}>
          {contacts.map((ct, i) => (
            <View key={i} style={{ flexDirection: 'row', marginBottom: 1.5 }}>
              <ContactIcon kind={ct.kind} size={P.footer.icon} color={P.ink} scale={0.62} style={{ marginRight: P.footer.iconGap, marginTop: (lead('contact') - P.footer.icon) / 2 }} />
              <ContactText text={ct.text} role="contact" width={contactW} />
            </View>
          ))}
        </View>
        {s.addressLines.length ? (
          <View style={{ marginLeft: addressLeft - contactsLeft - contactsW, flexDirection: 'row' }}>
            <ContactIcon kind="location" size={P.footer.icon} color={P.ink} ring={0.9} scale={0.62} style={{ marginRight: P.footer.iconGap, marginTop: (lead('contact') - P.footer.icon) / 2 }} />
            <View style={{ width: addressW }}>
              {s.addressLines.map((l, i) => <FlowText key={i} role="contact" width={addressW} text={l} />)}
            </View>
          </View>
        ) : null}
      </View>
      {model.cancelled ? <Txt role="small" color={CANCEL_RED} style={{ marginTop: 10 }}>{CANCELLED_LINE}</Txt> : null}
    </View>
  );
}

function PurplePopLayout({ model, frame, logo, prefs, plan: planned }: LayoutProps) {
  const plan = layoutPlan<PurplePopPlan>(planned, () => planPurplePop(model, frame, logo, logoShowsName(model, prefs)));
  const W = frame.contentWidth;
  const rowBg = (i: number) => ({ backgroundColor: i % 2 === 0 ? P.evenRow : P.yellow, borderRadius: P.table.rowRadius });
  return (
    <View style={{ width: W, flexGrow: 1 }}>
      <LeadBlocks>
        <Header model={model} plan={plan} logo={logo} frame={frame} />
        <ClientRow model={model} plan={plan} />
        <AmountBand model={model} plan={plan} />
        <View style={{ height: plan.gaps.table }} />
        <KeepWithNext height={plan.guardH} />
      </LeadBlocks>
      <View style={{ marginLeft: plan.tableLeft, width: plan.tableW }}>
        <AvailableWidthProvider width={plan.tableW}>
          <ItemsTable
            columns={plan.columns} gap={0} width={plan.tableW} header={plan.header} rows={plan.rows}
            roles={{ head: 'tableHead', body: 'tableBody' }} align={['left', 'center', 'right', 'right']}
            padY={plan.rowPadY} headPadY={plan.headPadY} border={0}
            headColor="#FFFFFF" headerStyle={{ backgroundColor: P.purple, borderRadius: P.table.headRadius }}
            rowStyle={rowBg} pill={{ inset: P.table.inset }}
            tail={<Totals model={model} plan={plan} />} tailH={plan.tailH}
          />
        </AvailableWidthProvider>
      </View>
      <TrailBlocks>
        {plan.termsBeside ? null : (
          <View style={{ marginTop: P.termsAbove + 14 }}>
            <View wrap={false}>
              <Txt role="termsLabel" style={{ marginLeft: P.terms.labelInset, marginBottom: 4 }}>Payment terms</Txt>
            </View>
            <Bullets lines={model.notesLines} role="bullet" color={P.ink} textOffset={P.terms.textOffset} width={W} />
          </View>
        )}
        <ClosingSpacer height={plan.closingH} />
        <Closing model={model} plan={plan} />
      </TrailBlocks>
    </View>
  );
}

/** The two watermark asterisks under the content, each cut by the page. */
function purplePopUnderlay(frame: PageFrame): DecorItem[] {
  const size = 352.4;
  const w = frame.page.width;
  const h = frame.page.height;
  const star = (dx: number, dy: number) => (
    <View style={{ position: 'absolute', left: dx, top: dy }}>
      <Asterisk size={size} color={P.watermark} />
    </View>
  );
  return [
    { x: w - 340, y: 0, width: 340, height: 301, style: { overflow: 'hidden' }, content: star(0, -(size - 301)) },
    { x: 0, y: h - 330.85, width: 294.4, height: 330.85, style: { overflow: 'hidden' }, content: star(-(size - 294.4), 0) },
  ];
}

export const purplePopTemplate: TemplateRecord = {
  id: 'purple-pop', name: 'Purple Pop', family: 'northline', logoMode: 'opt-in', faces: ['Gotham', 'Open Sauce One'], thumbnail: '/templates/purple-pop.png',
  version: 1,
  roles: PURPLE_POP_ROLES,
  margins: { top: 70, right: 52.48, bottom: 40, left: 54.8 },
  marginFloor: { top: 36, right: 36, bottom: 24, left: 36 },
  decor: { ink: P.ink, background: P.cream, underlay: (frame) => purplePopUnderlay(frame) },
  chrome: { color: '#6f6f6f', rule: null, role: 'footer', leftWidth: 150 },
  logo: { optIn: true, defaultOn: false, slot: logoSlotFor('purple-pop'), available: () => ({ w: 200, h: 34 }) },
  plan: (model, frame, logo, prefs) => planPurplePop(model, frame, logo, Boolean(logo) && logoShowsName(model, prefs)),
  tableRows: (plan) => (plan as PurplePopPlan).table.rowHeights,
  Layout: PurplePopLayout,
};
