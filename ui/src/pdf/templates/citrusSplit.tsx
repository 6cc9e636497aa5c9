// "citrus-split": a light grey stripe down the right side carries the number
// columns, the totals panel and the contacts; orange accents and halftone dot
// fields. The client block stands beside the totals unless even full
// compression cannot keep the invoice on one page, then under the header.

import type { ReactNode } from 'react';
import { Circle, Image, Svg, View } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../model/docModel';
import type { PageFrame } from '../kit/frame';
import { logoSlotFor } from '../kit/logo';
import { inFormNow, inTightest } from '../kit/tighterForm';
import type { ColumnSpec } from '../kit/columns';
import { AvailableWidthProvider, bid, ClosingSpacer, FitText, FlowText, ItemsTable, KeepWithNext, Txt, type DecorItem } from '../kit/components';
import { fitTextSize, measureRole, textHeight, widestWordTexts } from '../kit/measure';
import { planItemsTable, type Cell, type TablePlan } from '../kit/itemsTable';
import { LeadBlocks, TrailBlocks } from '../kit/segments';
import { AmountInWords, Gstin, gstMeasures, PlaceOfSupply, ReverseCharge, Signatory } from '../gst/blocks';
import { CANCEL_RED, CANCELLED_LINE, fitOnePage, flowLines, tableStart, guardHeight, layoutPlan, lead, linesHeight, fewestPages, logoShowsName, payToLines, tableOnFirstPage, taxAt, type GapSpec, type PlannedFlow } from './pagePlan';
import { ContactIcon } from './contactIcon';
import { Bullets, bulletsHeight, NORTHLINE_SMALL_ROLES, contactLines, ContactText, descriptionCell, nameRoomBelow, northlineScale, rateCell, showsSupplierName } from './northline';
import type { LayoutLogo, LayoutProps, TemplateRecord } from './types';

export const CITRUS = {
  ink: '#060605', text: '#231F20', blush: '#FFF7F7', panel: '#F1F1F1', orange: '#FF9220', label: '#F96300', icon: '#F39322',
  stripe: 236.8,
  head: { panelInset: 38.6, logoGap: 20 },
  client: { inset: 12.3, labelGap: 5, nameGap: 4 },
  meta: { inset: 14.6, numberLeast: 86.2, dateLeast: 90, due: 108.2, panelInset: 16.7, labelGap: 6 },
  table: { left: 10.9, headH: 47.2, headInset: 31.7, bodyInset: 15.7, rowPad: 12.15, rowPadLeast: 8, padRight: [8, 0, 14, 13.6] },
  least: { qty: 66.8, rate: 80, amount: 90 },
  separator: 1.5,
  totals: { labelInset: 22.1, valueInset: 30.6, rowGap: 7, barH: 47.2, barInset: 1, barGap: 8, separatorGap: 14, wordsGap: 12, wordsInset: 13.1 },
  closing: {
    methodInset: 8.4, bankInset: 9.9, bulletInset: 15.9, bulletText: 28.8, bulletGap: 4.3, sectionGap: 18, labelGap: 6, icon: 15, iconGap: 11.6,
    iconInset: 11.6, contactGap: 5, signatureW: 150, top: 16, besideMax: 110,
  },
  gaps: { client: [14, 6], meta: [75, 10], metaAbove: [24, 12], table: [17, 6], tail: [20, 6] },
  signatureImageH: 40,
} as const;

const C = CITRUS;
const DM = 'DM Sans';
const GOTHAM = 'Gotham';

export const CITRUS_ROLES = northlineScale({
  title: { face: 'Now', weight: 700, size: 47.94, leading: 52, tracking: -0.081, caps: true, minSize: 30 },
  /** The title in the tightest form: a size down, still the page's headline. */
  titleTight: { face: 'Now', weight: 700, size: 36, leading: 39, tracking: -0.081, caps: true, minSize: 30 },
  taxCaption: { face: DM, weight: 700, size: 14, leading: 18, tracking: 0.15, caps: true },
  brand: { face: DM, weight: 700, size: 17.13, leading: 17.1, minSize: 12 },
  metaLabel: { face: DM, weight: 700, size: 12, leading: 16 },
  metaValue: { face: DM, weight: 400, size: 12, leading: 16, minSize: 8 },
  metaStrong: { face: DM, weight: 700, size: 12.36, leading: 16, minSize: 8 },
  billedLabel: { face: DM, weight: 700, size: 12.4, leading: 17, caps: true },
  clientName: { face: DM, weight: 700, size: 14.87, leading: 19, caps: true },
  clientLine: { face: GOTHAM, weight: 400, size: 10.5, leading: 15.5 },
  clientNameDense: { face: DM, weight: 700, size: 12.5, leading: 15.5, caps: true },
  clientLineDense: { face: GOTHAM, weight: 400, size: 10, leading: 13 },
  headService: { face: GOTHAM, weight: 700, size: 15.17, leading: 18, tracking: 0.15, caps: true },
  headNum: { face: GOTHAM, weight: 700, size: 14.17, leading: 18, caps: true },
  tableBody: { face: GOTHAM, weight: 400, size: 12, leading: 15 },
  tableSub: { face: GOTHAM, weight: 400, size: 9, leading: 11.5, exact: true },
  totalLabel: { face: GOTHAM, weight: 700, size: 12.5, leading: 17, caps: true },
  totalValue: { face: GOTHAM, weight: 400, size: 12.5, leading: 17 },
  grand: { face: GOTHAM, weight: 700, size: 14.7, leading: 18, caps: true },
  grandValue: { face: GOTHAM, weight: 700, size: 14.7, leading: 18 },
  words: { face: DM, weight: 700, size: 11, leading: 14 },
  wordsLabel: { face: DM, weight: 700, size: 11, leading: 14 },
  sectionLabel: { face: DM, weight: 700, size: 12, leading: 16, caps: true },
  bank: { face: GOTHAM, weight: 400, size: 11, leading: 15 },
  bullet: { face: GOTHAM, weight: 400, size: 12, leading: 16.5 },
  bulletDense: { face: GOTHAM, weight: 400, size: 10, leading: 12.5 },
  bankDense: { face: GOTHAM, weight: 400, size: 10, leading: 13 },
  bulletDensest: { face: GOTHAM, weight: 400, size: 9, leading: 11.5 },
  bankDensest: { face: GOTHAM, weight: 400, size: 9, leading: 11.5 },
  contact: { face: GOTHAM, weight: 400, size: 12.77, leading: 18, minSize: 7 },
  contactDense: { face: GOTHAM, weight: 400, size: 10.5, leading: 14, minSize: 7 },
  brandDense: { face: DM, weight: 700, size: 14, leading: 15, minSize: 12 },
  ...NORTHLINE_SMALL_ROLES,
});

const hundredths = (x: number): number => Math.round(x * 100) / 100;

/**
 * The three number columns share the stripe exactly. The amount column takes
 * its need first (at least 90), so that no amount is cut; the rate column its
 * need (at least 80) and the quantity column the rest; when the quantity's
 * need is larger, the rate column gives way down to 80. When the quantity
 * would still get less than half its need, the three share the stripe in
 * proportion to their needs.
 */
export function citrusNumberColumns(needs: { qty: number; rate: number; amount: number }, stripe: number = C.stripe): { qty: number; rate: number; amount: number } {
  const amount = Math.max(C.least.amount, needs.amount);
  let rate = Math.max(C.least.rate, needs.rate);
  if (stripe - amount - rate < needs.qty) rate = Math.max(C.least.rate, stripe - amount - needs.qty);
  const qty = hundredths(stripe - amount - rate);
  if (qty < needs.qty / 2) {
    // Texts far wider than the stripe: each column gives way in proportion to its need, so
    // that every number shrinks a little rather than the quantity to a speck.
    const asked = amount + Math.max(C.least.rate, needs.rate) + needs.qty;
    const share = (n: number) => Math.floor((n * stripe * 100) / asked) / 100;
    const q = share(needs.qty);
    const r = share(Math.max(C.least.rate, needs.rate));
    return { qty: q, rate: r, amount: hundredths(stripe - q - r) };
  }
  return { qty, rate, amount: hundredths(stripe - qty - rate) };
}

export interface CitrusPlan {
  W: number;
  /** The blocks down the pages as planned (plannedPages tells the pages they take). */
  flow: PlannedFlow;
  leftW: number;
  titleSize: number;
  titleH: number;
  showName: boolean;
  nameStart: number;
  nameW: number;
  /** The room under the name's box that its last line's marks may reach into. */
  nameRoom: number;
  headerH: number;
  clientW: number;
  clientH: number;
  clientAbove: boolean;
  numberLabel: string;
  numberW: number;
  dateW: number;
  amountColW: number;
  metaH: number;
  columns: ColumnSpec[];
  numbers: { qty: number; rate: number; amount: number };
  header: Cell[];
  rows: Cell[][];
  table: TablePlan;
  rowPad: number;
  headPad: number;
  totalRows: Array<[string, string]>;
  labelInset: number;
  valueInset: number;
  labelW: number;
  valueW: number;
  barValueW: number;
  wordsW: number;
  panelH: number;
  tailH: number;
  termsBeside: boolean;
  leftColH: number;
  rightColH: number;
  /** Compact: the bank block beside the totals under the client, the signature under the terms. */
  bankBeside: boolean;
  closingTop: number;
  closingH: number;
  payLines: string[];
  gaps: { client: number; meta: number; table: number; tail: number };
  guardH: number;
  look: CitrusLook;
}

/** The compact layout's least row and header padding, and the space above its closing block. */
const COMPACT = { rowPadLeast: 4, headPadLeast: 6, closingTop: 4 } as const;

/** The spacing drawn: the design's, or the tightest form's, which keeps a short invoice of a few more lines on one page. */
export interface CitrusLook {
  titleRole: string;
  /** Under the meta labels, "Billed to:" and the client's name. */
  metaLabelGap: number;
  clientLabelGap: number;
  clientNameGap: number;
  /** Above the client block beside the totals. */
  clientTop: number;
  separatorGap: number;
  rowGap: number;
  barGap: number;
  barH: number;
  wordsGap: number;
  /** Under a section label (payment method, payment terms), and between such sections. */
  labelGap: number;
  sectionGap: number;
  /** Above the signature under the terms in the compact layout. */
  signatureGap: number;
  /**
   * Dense: the client always beside the totals, and the terms always in the
   * closing's left column under the bank, their bullets a size down.
   */
  dense?: boolean;
  /** Densest: the dense form with the bank's lines and the terms' bullets a size down again. */
  densest?: boolean;
}

const DESIGN_LOOK: CitrusLook = {
  titleRole: 'title', metaLabelGap: C.meta.labelGap, clientLabelGap: C.client.labelGap, clientNameGap: C.client.nameGap, clientTop: 14,
  separatorGap: C.totals.separatorGap, rowGap: C.totals.rowGap, barGap: C.totals.barGap, barH: C.totals.barH, wordsGap: C.totals.wordsGap,
  labelGap: C.closing.labelGap, sectionGap: C.closing.sectionGap, signatureGap: 8,
};
const TIGHTEST_LOOK: CitrusLook = {
  titleRole: 'titleTight', metaLabelGap: 2, clientLabelGap: 3, clientNameGap: 2, clientTop: 6,
  separatorGap: 6, rowGap: 3, barGap: 6, barH: 32, wordsGap: 6, labelGap: 3, sectionGap: 8, signatureGap: 4,
};
const DENSE_LOOK: CitrusLook = { ...TIGHTEST_LOOK, dense: true };
const DENSEST_LOOK: CitrusLook = { ...DENSE_LOOK, densest: true };
const DENSE_BULLET_GAP = 2;
/** The supplier's name and the contacts: a size down in the dense form. */
const brandRole = (look: CitrusLook): string => (look.dense ? 'brandDense' : 'brand');
const contactRole = (look: CitrusLook): string => (look.dense ? 'contactDense' : 'contact');
/** The client's name and lines: a size down in the dense form. */
/** The bank's lines and the terms' bullets: a size down in the dense form, two in the densest. */
const bankRole = (look: CitrusLook): string => (look.densest ? 'bankDensest' : look.dense ? 'bankDense' : 'bank');
const bulletRole = (look: CitrusLook): string => (look.densest ? 'bulletDensest' : look.dense ? 'bulletDense' : 'bullet');
const clientRoles = (look: CitrusLook) => (look.dense ? { name: 'clientNameDense', line: 'clientLineDense' } : { name: 'clientName', line: 'clientLine' });

/** How close to the stripe's edges the totals may come when a large amount needs the room. */
const LEAST_INSET = 8;

/** The widest space-separated word of a text in a role (upper-cased for caps roles by the measurer). */
const widestWord = (text: string, role: string): number => Math.max(0, ...text.split(' ').filter(Boolean).map((w) => measureRole(role, w)));

export const citrusNumberLabel = (model: InvoiceDocModel): string => `${model.meta.numberLabel.replace(/\.$/, '')} :`;

/**
 * The plan of a citrus-split invoice as designed; in the tightest form, when
 * that does not keep it on one page, in the tightest look, compact (the
 * shortest, even where its estimate still overflows), or when no look keeps it
 * on one page, the one whose blocks take the fewest pages. The dense form
 * stands in for the design where it keeps the invoice on one page, or its rows
 * and totals on page 1 where the design does not: a short invoice whose terms
 * flow under the totals takes a page fewer, or keeps its rows together, with
 * them in the closing block.
 */
export function planCitrus(model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null, logoHasName: boolean): CitrusPlan {
  const planAs = (look: CitrusLook) => planCitrusAs(model, frame, logo, logoHasName, look);
  const plan = planAs(DESIGN_LOOK);
  if (plan.fits) return plan;
  if (inTightest()) {
    const tight = planAs(TIGHTEST_LOOK);
    if (tight.fits) return tight;
    const dense = planAs(DENSE_LOOK);
    if (dense.fits) return dense;
    const densest = planAs(DENSEST_LOOK);
    return densest.fits ? densest : fewestPages([tight, dense, densest], frame.contentHeight);
  }
  // The dense form only where the tightest look (tried once the drawn invoice spilled) cannot give the room.
  if (inFormNow(true, () => planAs(TIGHTEST_LOOK).fits)) return plan;
  const dense = planAs(DENSE_LOOK);
  if (dense.fits) return dense;
  // Short of one page, the dense form where it keeps the rows and the totals on page 1 and the design does not.
  return tableOnFirstPage(dense.flow, frame.contentHeight) && !tableOnFirstPage(plan.flow, frame.contentHeight) ? dense : plan;
}

function planCitrusAs(model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null, logoHasName: boolean, look: CitrusLook): CitrusPlan & { fits: boolean } {
  const W = frame.contentWidth;
  const dense = look.dense === true;
  const leftW = hundredths(W - C.stripe);
  const s = model.supplier;

  // 1. header
  const titleFit = fitTextSize('Invoice', look.titleRole, leftW - 8);
  const titleH = lead(look.titleRole) + (model.docType === 'tax_invoice' ? lead('taxCaption') + 2 : 0);
  const showName = showsSupplierName(model, logoHasName, Boolean(logo));
  const nameStart = C.head.panelInset + (logo ? logo.w + C.head.logoGap : 0);
  const nameW = Math.max(60, C.stripe - nameStart - 4);
  // Nothing stands under the name closer than the least gap under the header: the meta's, or the
  // client's when the client stands above the meta; its last line's marks may reach that far.
  const nameRoom = showName ? nameRoomBelow(s.name, brandRole(look), nameW, Math.min(C.gaps.meta[1], C.gaps.client[1])) : 0;
  const box = Math.max(logo?.h ?? 0, showName ? flowLines(s.name, brandRole(look), nameW) * lead(brandRole(look), s.name, nameRoom) : 0);
  const headerH = Math.max(titleH, box);

  // 2. client
  const clientW = leftW - C.client.inset - 8;
  const c = model.client;
  const clientLines = [...c.addressLines, c.poNumber ? `PO: ${c.poNumber}` : ''].filter(Boolean);
  const { name: nameRole, line: lineRole } = clientRoles(look);
  const clientH = lead('billedLabel') + look.clientLabelGap + linesHeight([c.name], nameRole, clientW) + look.clientNameGap
    + linesHeight(clientLines, lineRole, clientW) + gstMeasures.gstinLines(model, 'client') * lead(lineRole)
    + gstMeasures.placeOfSupplyLines(model, lineRole, clientW) * lead(lineRole);

  // 3. meta
  const numberLabel = citrusNumberLabel(model);
  const numberW = Math.min(leftW - C.meta.inset - C.meta.dateLeast,
    Math.max(C.meta.numberLeast, measureRole('metaLabel', numberLabel) + 1 + 8, Math.ceil(measureRole('metaValue', model.meta.number)) + 10));
  const dateW = leftW - C.meta.inset - numberW;
  const amountColW = C.stripe - C.meta.panelInset - C.meta.due;
  const metaH = lead('metaLabel') + look.metaLabelGap + lead('metaValue');

  // 4. table: the number columns fill the stripe, the amount column first
  const body = 'tableBody';
  const need = (texts: string[], header: string, pad: number) => {
    let w = measureRole('headNum', header);
    for (const t of texts) w = Math.max(w, measureRole(body, t));
    return Math.ceil(w + pad);
  };
  const numbers = citrusNumberColumns({
    amount: need(model.items.map((it) => it.amountText), 'AMOUNT', 18),
    rate: need(model.items.map((it) => it.priceText ?? '—'), 'RATE', 18),
    qty: need(widestWordTexts(model.items.map((it) => it.qtyText), body), 'QTY', 6),
  });
  const columns: ColumnSpec[] = [{ fill: true }, { fixed: numbers.qty }, { fixed: numbers.rate }, { fixed: numbers.amount }];
  const header: Cell[] = [{ text: 'Service', role: 'headService' }, 'Qty', 'Rate', 'Amount'];
  const padLeft = [C.table.bodyInset, 0, 0, 0];
  const padRight = [...C.table.padRight];
  const rateTextW = numbers.rate - padRight[2];
  const rows: Cell[][] = model.items.map((it) => {
    const rate = rateCell(it, body, 'tableSub', rateTextW);
    const fitted: Cell = Array.isArray(rate) ? [{ text: String(rate[0]), fit: true }, rate[1]] : rate === '—' ? rate : { text: String(rate), fit: true };
    return [descriptionCell(it, 'tableSub'), it.qtyText, fitted, { text: it.amountText, fit: true }];
  });
  const tableW = W - C.table.left;
  const headPadY = (C.table.headH - lead('headNum')) / 2;
  const bare = planItemsTable({ columns, gap: 0, width: tableW, header, rows, roles: { head: 'headNum', body }, padY: 0, headPadY, padLeft, padRight, border: 0 });

  // 5. totals panel
  const tt = model.totals;
  const totalRows: Array<[string, string]> = [['Subtotal', tt.subtotalText]];
  if (tt.discountText) totalRows.push(['Discount', `- ${tt.discountText}`]);
  if (tt.taxableText) totalRows.push(['Taxable value', tt.taxableText]);
  for (const l of tt.taxRows) totalRows.push([taxAt(l), l.amountText]);
  // An amount is never cut: the value column takes the width its widest amount needs; the
  // insets give way first (down to LEAST_INSET), then the labels wrap at their widest word.
  const labelCol = Math.max(...totalRows.map(([l]) => measureRole('totalLabel', l))) + 4;
  const labelLeast = Math.max(...totalRows.map(([l]) => widestWord(l, 'totalLabel'))) + 4;
  const valueNeed = Math.max(64, Math.ceil(Math.max(...totalRows.map(([, a]) => measureRole('totalValue', a)))) + 2);
  const barNeed = Math.ceil(measureRole('grandValue', tt.totalText)) + 2;
  const grandLabelW = Math.ceil(measureRole('grand', 'Total')) + 2;
  const short = Math.max(
    C.totals.labelInset + Math.min(labelCol, labelLeast) + valueNeed + C.totals.valueInset - C.stripe,
    C.totals.labelInset + grandLabelW + barNeed + C.totals.valueInset - C.stripe,
  );
  const valueInset = short > 0 ? Math.max(LEAST_INSET, C.totals.valueInset - short) : C.totals.valueInset;
  const labelInset = short > 0 ? Math.max(LEAST_INSET, C.totals.labelInset - (short - (C.totals.valueInset - valueInset))) : C.totals.labelInset;
  const inner = C.stripe - labelInset - valueInset;
  const valueW = Math.min(inner - Math.min(labelCol, labelLeast), valueNeed);
  const labelW = hundredths(inner - valueW);
  const barValueW = Math.min(inner - grandLabelW, Math.max(valueW, barNeed));
  const rowsH = totalRows.reduce((h, [l]) => h + Math.max(lead('totalLabel'), textHeight(l, 'totalLabel', labelW)) + look.rowGap, 0);
  const wordsW = C.stripe - 26.2;
  const wordsH = gstMeasures.amountInWords(model, wordsW, { role: 'words', labelRole: 'wordsLabel' });
  const rcH = gstMeasures.reverseCharge(model, wordsW, 'small');
  const panelH = C.separator + look.separatorGap + rowsH + look.barGap + look.barH
    + (wordsH ? look.wordsGap + wordsH : 0) + (rcH ? 4 + rcH : 0);

  // 6. closing
  const payLines = payToLines(model);
  const bankH = payLines.length ? lead('sectionLabel') + look.labelGap + linesHeight(payLines, bankRole(look), leftW - C.closing.bankInset - 8) : 0;
  const notes = model.notesLines;
  const bulletGap = dense ? DENSE_BULLET_GAP : C.closing.bulletGap;
  const besideBullets = bulletsHeight(notes, bulletRole(look), leftW - C.closing.bulletText - 8, bulletGap);
  const termsBeside = notes.length === 0 || dense || besideBullets <= C.closing.besideMax;
  const leftColH = bankH + (termsBeside && notes.length ? (bankH ? look.sectionGap : 0) + lead('sectionLabel') + look.labelGap + besideBullets : 0);
  const contactW = C.stripe - 38.2 - 8;
  const contactR = contactRole(look);
  const contacts = [s.phone, s.email].filter(Boolean).map((t) => contactLines(t, contactR, contactW) * lead(contactR));
  const address = linesHeight(s.addressLines, contactR, contactW);
  const contactParts = [...contacts, ...(s.addressLines.length ? [address] : [])];
  const contactsH = contactParts.reduce((a, h) => a + h, 0) + Math.max(0, contactParts.length - 1) * C.closing.contactGap;
  const idLines = gstMeasures.gstinLines(model) + (s.pan ? 1 : 0);
  const sigH = gstMeasures.signatureHeight(model, C.closing.signatureW, {
    nameRole: 'signName', designationRole: 'small', fineRole: 'fine', ruleWidth: 0.75, imageHeight: C.signatureImageH,
  });
  const contactsIdsH = contactsH + (idLines ? 4 + idLines * lead('small') : 0);
  const closingOf = (left: number, right: number, top: number): number =>
    hundredths(top + Math.max(left, right) + 1.5 + (model.cancelled ? 10 + textHeight(CANCELLED_LINE, 'small', W) : 0));
  const standard = { leftColH, rightColH: contactsIdsH + 12 + sigH };
  // Compact: the bank block beside the totals, under the client; the signature under the terms.
  const termsH = termsBeside && notes.length ? lead('sectionLabel') + look.labelGap + besideBullets : 0;
  const compact = { leftColH: termsH + (termsH ? look.signatureGap : 0) + sigH, rightColH: contactsIdsH };
  const flowTermsH = termsBeside ? 0 : 14 + lead('sectionLabel') + look.labelGap + bulletsHeight(notes, 'bullet', W - C.closing.bulletText, bulletGap);

  // 7. layout choice and one-page fit; when neither fits one page, the compact closing with the client beside the totals
  const n = model.items.length;
  const rowsBare = bare.rowHeights.reduce((a, b) => a + b, 0);
  const padGap: GapSpec = [2 * C.table.rowPad * n, 2 * C.table.rowPadLeast * n, true];
  const besideSpecs = { meta: C.gaps.meta, table: C.gaps.table, tail: C.gaps.tail, pad: padGap };
  // The compact layout's rows and header may close to their COMPACT least padding.
  const compactSpecs = { ...besideSpecs, pad: [padGap[0], 2 * COMPACT.rowPadLeast * n, true] as GapSpec, headPad: [2 * headPadY, 2 * COMPACT.headPadLeast, true] as GapSpec };
  const bankBesideH = payLines.length ? look.sectionGap + bankH : 0;
  const layoutFit = (bankBeside: boolean) => {
    const closing = bankBeside ? closingOf(compact.leftColH, compact.rightColH, COMPACT.closingTop) : closingOf(standard.leftColH, standard.rightColH, C.closing.top);
    const leftPart = look.clientTop + clientH + (bankBeside ? bankBesideH : 0);
    const common = headerH + metaH + bare.headH - (bankBeside ? 2 * headPadY : 0) + rowsBare + flowTermsH + closing;
    const besideFixed = common + Math.max(panelH, leftPart);
    const leastBeside = besideFixed + Object.values(besideSpecs).reduce((a, [, l]) => a + l, 0);
    const above = !bankBeside && !dense && leastBeside > frame.contentHeight;
    // What must stand on page 1 for the table to start there: the blocks above it and the guard (nominal row padding).
    const startOf = (before: Array<'client' | 'meta' | 'table'>, fixed: number, tailBody: number) => tableStart<'client' | 'meta' | 'table' | 'tail' | 'pad'>(frame, n, before, fixed, {
      headH: bare.headH, firstRowH: bare.firstRowH + 2 * C.table.rowPad, tailBody, tailGap: ['tail', C.gaps.tail[0]], rowPad: ['pad', 2 * C.table.rowPad],
    });
    const f = above
      ? fitOnePage({ client: C.gaps.client, meta: C.gaps.metaAbove, table: C.gaps.table, tail: C.gaps.tail, pad: padGap }, common + clientH + panelH, closing, frame,
        startOf(['client', 'meta', 'table'], headerH + clientH + metaH, panelH))
      : fitOnePage(bankBeside ? compactSpecs : besideSpecs, besideFixed, closing, frame, startOf(['meta', 'table'], headerH + metaH, Math.max(panelH, leftPart)));
    return { bankBeside, closing, leftPart, above, fit: f };
  };
  let chosen = layoutFit(false);
  if (!chosen.fit.fits && payLines.length && termsBeside && !dense) {
    // The tightest look keeps the compact layout even when its estimate overflows: it is the shortest.
    const tight = layoutFit(true);
    if (tight.fit.fits || look === TIGHTEST_LOOK) chosen = tight;
  }
  const { fit, bankBeside, leftPart } = chosen;
  const clientAbove = chosen.above;
  const closingH = chosen.closing;
  const { leftColH: closingLeftH, rightColH } = bankBeside ? compact : standard;
  const g = fit.gaps as Record<string, number>;
  const rowPad = n > 0 ? hundredths(g.pad / (2 * n)) : C.table.rowPad;
  const headPad = bankBeside ? Math.min(headPadY, hundredths(g.headPad / 2)) : headPadY;
  const table: TablePlan = { ...bare, headH: bare.headH - 2 * headPadY + 2 * headPad, rowHeights: bare.rowHeights.map((h) => h + 2 * rowPad), firstRowH: bare.firstRowH + 2 * rowPad };
  const tailH = hundredths(g.tail + (clientAbove ? panelH : Math.max(panelH, leftPart)));
  const guardH = guardHeight(table.headH, table.firstRowH, frame, tailH, n);
  const g0 = clientAbove ? g.client + clientH : 0;
  const flow: PlannedFlow = {
    lead: headerH + g0 + g.meta + metaH + g.table, guardH, headH: table.headH, rowHeights: table.rowHeights, tailH,
    trail: flowTermsH ? [flowTermsH] : [], closingH,
  };
  return {
    W, leftW, titleSize: titleFit.size, titleH, showName, nameStart, nameW, nameRoom, headerH, clientW, clientH, clientAbove, numberLabel, numberW, dateW,
    amountColW, metaH, columns, numbers, header, rows, table, rowPad, totalRows, labelInset, valueInset, labelW, valueW, barValueW, wordsW, panelH, tailH, termsBeside,
    headPad, leftColH: closingLeftH, rightColH, closingH, closingTop: bankBeside ? COMPACT.closingTop : C.closing.top, payLines, bankBeside,
    gaps: { client: g.client ?? 0, meta: g.meta, table: g.table, tail: g.tail }, guardH, flow, look, fits: fit.fits,
  };
}

function ClientBlock({ model, plan }: { model: InvoiceDocModel; plan: CitrusPlan }) {
  const c = model.client;
  const roles = clientRoles(plan.look);
  return (
    <View style={{ marginLeft: C.client.inset, width: plan.clientW }}>
      <AvailableWidthProvider width={plan.clientW}>
        <Txt role="billedLabel" style={{ marginBottom: plan.look.clientLabelGap }}>Billed to:</Txt>
        <FlowText role={roles.name} color={C.label} text={c.name} style={{ marginBottom: plan.look.clientNameGap }} />
        {c.addressLines.map((l, i) => <FlowText key={i} role={roles.line} text={l} />)}
        <Gstin model={model} party="client" role={roles.line} />
        <PlaceOfSupply model={model} role={roles.line} />
        {c.poNumber ? <FlowText role={roles.line} text={`PO: ${c.poNumber}`} /> : null}
      </AvailableWidthProvider>
    </View>
  );
}

function MetaCell({ label, width, gap, children }: { label: string; width: number; gap: number; children?: ReactNode }) {
  return (
    <View style={{ width }}>
      <Txt role="metaLabel" color={C.label} width={width} style={{ marginBottom: gap }}>{label}</Txt>
      <AvailableWidthProvider width={width}>{children}</AvailableWidthProvider>
    </View>
  );
}

function Header({ model, plan, logo }: { model: InvoiceDocModel; plan: CitrusPlan; logo: LayoutLogo | null }) {
  const spacing = (CITRUS_ROLES[plan.look.titleRole].tracking ?? 0) * plan.titleSize;
  return (
    <View wrap={false}>
      <View style={{ flexDirection: 'row', minHeight: plan.headerH }}>
        <View {...bid('doc-title')} style={{ width: plan.leftW }}>
          {model.docType === 'tax_invoice' ? <Txt role="taxCaption" color={C.label} style={{ marginBottom: 2 }}>TAX</Txt> : null}
          <Txt role={plan.look.titleRole} size={plan.titleSize} color={C.ink} style={{ paddingRight: Math.abs(spacing) }}>Invoice</Txt>
        </View>
        <View {...bid('supplier')} style={{ width: C.stripe, paddingLeft: C.head.panelInset, flexDirection: 'row', alignItems: 'center' }}>
          {logo ? <Image src={logo.dataUri} style={{ width: logo.w, height: logo.h, objectFit: 'contain', marginRight: C.head.logoGap } as never} /> : null}
          {plan.showName ? <FlowText role={brandRole(plan.look)} width={plan.nameW} text={model.supplier.name} roomBelow={plan.nameRoom} /> : null}
        </View>
      </View>
      {plan.clientAbove ? (
        <View style={{ marginTop: plan.gaps.client }}>
          <ClientBlock model={model} plan={plan} />
        </View>
      ) : null}
      <View {...bid('meta')} style={{ marginTop: plan.gaps.meta, flexDirection: 'row' }}>
        <View style={{ width: C.meta.inset }} />
        <MetaCell label={plan.numberLabel} width={plan.numberW} gap={plan.look.metaLabelGap}>
          <FitText role="metaValue" whole text={model.meta.number} />
        </MetaCell>
        <MetaCell label="Invoice Date :" width={plan.dateW} gap={plan.look.metaLabelGap}>
          <FitText role="metaValue" whole text={model.meta.date} />
        </MetaCell>
        <View style={{ width: C.meta.panelInset }} />
        {model.meta.dueDate ? (
          <MetaCell label="Due Date :" width={C.meta.due} gap={plan.look.metaLabelGap}>
            <FitText role="metaValue" whole text={model.meta.dueDate} />
          </MetaCell>
        ) : (
          <View style={{ width: C.meta.due }} />
        )}
        <MetaCell label="Amount Due:" width={plan.amountColW} gap={plan.look.metaLabelGap}>
          <FitText role="metaStrong" text={model.totals.totalText} />
        </MetaCell>
      </View>
    </View>
  );
}

function Totals({ model, plan }: { model: InvoiceDocModel; plan: CitrusPlan }) {
  const look = plan.look;
  const barW = C.stripe - 2 * C.totals.barInset;
  const barPadL = plan.labelInset - C.totals.barInset;
  const barPadR = plan.valueInset - C.totals.barInset;
  return (
    <View {...bid('totals')} wrap={false} style={{ paddingTop: plan.gaps.tail, flexDirection: 'row', minHeight: plan.tailH }}>
      <View style={{ width: plan.leftW, marginLeft: -C.table.left }}>
        {plan.clientAbove ? null : (
          <View style={{ marginTop: look.clientTop }}>
            <ClientBlock model={model} plan={plan} />
          </View>
        )}
        {plan.bankBeside ? <BankBlock plan={plan} style={{ marginTop: look.sectionGap }} /> : null}
      </View>
      <View style={{ width: C.stripe }}>
        <View style={{ height: C.separator, backgroundColor: C.blush }} />
        <View style={{ marginTop: look.separatorGap }}>
          {plan.totalRows.map(([label, amount], i) => (
            <View key={i} style={{ flexDirection: 'row', alignItems: 'flex-start', marginLeft: plan.labelInset, marginBottom: look.rowGap }}>
              <Txt role="totalLabel" color={C.text} width={plan.labelW}>{label}</Txt>
              <FitText role="totalValue" color={C.text} align="right" width={plan.valueW} text={amount} />
            </View>
          ))}
        </View>
        <View style={{ marginTop: look.barGap - look.rowGap, marginLeft: C.totals.barInset, width: barW, minHeight: look.barH, backgroundColor: C.orange, flexDirection: 'row', alignItems: 'center', paddingLeft: barPadL, paddingRight: barPadR }}>
          <Txt role="grand" color={C.text} width={barW - barPadL - barPadR - plan.barValueW}>Total</Txt>
          <FitText role="grandValue" color={C.text} align="right" width={plan.barValueW} text={model.totals.totalText} />
        </View>
        <View style={{ marginLeft: C.totals.wordsInset, width: plan.wordsW }}>
          <AvailableWidthProvider width={plan.wordsW}>
            {model.amountInWords ? <AmountInWords model={model} role="words" labelRole="wordsLabel" align="right" style={{ marginTop: look.wordsGap }} /> : null}
            {model.reverseCharge ? <ReverseCharge model={model} role="small" style={{ marginTop: 4 }} /> : null}
          </AvailableWidthProvider>
        </View>
      </View>
    </View>
  );
}

function BankBlock({ plan, style }: { plan: CitrusPlan; style?: { marginTop?: number } }) {
  const bankW = plan.leftW - C.closing.bankInset - 8;
  return (
    <View style={style}>
      <Txt role="sectionLabel" color={C.label} style={{ marginLeft: C.closing.methodInset, marginBottom: plan.look.labelGap }}>Payment method</Txt>
      <View style={{ marginLeft: C.closing.bankInset, width: bankW }}>
        <AvailableWidthProvider width={bankW}>
          {plan.payLines.map((l, i) => <FlowText key={i} role={bankRole(plan.look)} text={l} />)}
        </AvailableWidthProvider>
      </View>
    </View>
  );
}

function CitrusSignatory({ model, style }: { model: InvoiceDocModel; style?: { marginTop?: number; marginLeft?: number } }) {
  return (
    <View style={style}>
      <Signatory model={model} width={C.closing.signatureW} nameRole="signName" designationRole="small" fineRole="fine" rule={{ width: 0.75, color: C.text }} color={C.text} imageHeight={C.signatureImageH} />
    </View>
  );
}

function Closing({ model, plan }: { model: InvoiceDocModel; plan: CitrusPlan }) {
  const s = model.supplier;
  const notes = model.notesLines;
  const contactW = C.stripe - 38.2 - 8;
  const contacts: Array<{ kind: 'phone' | 'email' | 'location'; lines: string[] }> = [];
  if (s.phone) contacts.push({ kind: 'phone', lines: [s.phone] });
  if (s.email) contacts.push({ kind: 'email', lines: [s.email] });
  if (s.addressLines.length) contacts.push({ kind: 'location', lines: s.addressLines });
  const bankHere = plan.payLines.length > 0 && !plan.bankBeside;
  const contactR = contactRole(plan.look);
  const termsHere = plan.termsBeside && notes.length > 0;
  return (
    <View {...bid('closing')} wrap={false} style={{ paddingTop: plan.closingTop, paddingBottom: 1.5 }}>
      <View style={{ flexDirection: 'row' }}>
        <View style={{ width: plan.leftW }}>
          {bankHere ? <BankBlock plan={plan} /> : null}
          {termsHere ? (
            <View style={{ marginTop: bankHere ? plan.look.sectionGap : 0 }}>
              <Txt role="sectionLabel" color={C.label} style={{ marginLeft: C.closing.methodInset, marginBottom: plan.look.labelGap }}>Payment terms</Txt>
              <Bullets lines={notes} role={bulletRole(plan.look)} color={C.ink} left={C.closing.bulletInset} textOffset={C.closing.bulletText - C.closing.bulletInset} width={plan.leftW - C.closing.bulletInset - 8} gap={plan.look.dense ? DENSE_BULLET_GAP : C.closing.bulletGap} />
            </View>
          ) : null}
          {plan.bankBeside ? <CitrusSignatory model={model} style={{ marginTop: termsHere ? plan.look.signatureGap : 0, marginLeft: C.closing.methodInset }} /> : null}
        </View>
        <View style={{ width: C.stripe, alignItems: 'flex-end', paddingRight: C.closing.iconInset }}>
          {contacts.map((ct, i) => (
            <View key={i} style={{ flexDirection: 'row', marginTop: i > 0 ? C.closing.contactGap : 0 }}>
              <View style={{ width: contactW, marginRight: C.closing.iconGap }}>
                {ct.kind === 'location'
                  ? ct.lines.map((l, j) => <FlowText key={j} role={contactR} align="right" width={contactW} text={l} />)
                  : <ContactText text={ct.lines[0]} role={contactR} width={contactW} align="right" />}
              </View>
              <ContactIcon kind={ct.kind} size={C.closing.icon} color={ct.kind === 'phone' ? C.orange : C.icon} ring={ct.kind === 'phone' ? undefined : 1} scale={ct.kind === 'phone' ? 0.62 : 0.56} style={{ marginTop: (lead(contactR) - C.closing.icon) / 2 }} />
            </View>
          ))}
          {model.slots.gstin || s.pan ? (
            <View style={{ marginTop: 4, width: C.stripe - C.closing.iconInset }}>
              <AvailableWidthProvider width={C.stripe - C.closing.iconInset}>
                <Gstin model={model} role="small" align="right" />
                {s.pan ? <Txt role="small" align="right">{`PAN: ${s.pan}`}</Txt> : null}
              </AvailableWidthProvider>
            </View>
          ) : null}
          {plan.bankBeside ? null : <CitrusSignatory model={model} style={{ marginTop: 12 }} />}
        </View>
      </View>
      {model.cancelled ? <Txt role="small" color={CANCEL_RED} style={{ marginTop: 10 }}>{CANCELLED_LINE}</Txt> : null}
    </View>
  );
}

function CitrusLayout({ model, frame, logo, prefs, plan: planned }: LayoutProps) {
  const plan = layoutPlan<CitrusPlan>(planned, () => planCitrus(model, frame, logo, logoShowsName(model, prefs)));
  const W = frame.contentWidth;
  const tableW = W - C.table.left;
  return (
    <View style={{ width: W, flexGrow: 1 }}>
      <LeadBlocks>
        <Header model={model} plan={plan} logo={logo} />
        <View style={{ height: plan.gaps.table }} />
        <KeepWithNext height={plan.guardH} />
      </LeadBlocks>
      <View style={{ marginLeft: C.table.left, width: tableW }}>
        <AvailableWidthProvider width={tableW}>
          <ItemsTable
            columns={plan.columns} gap={0} width={tableW} header={plan.header} rows={plan.rows}
            roles={{ head: 'headNum', body: 'tableBody' }} align={['left', 'center', 'right', 'right']}
            padY={plan.rowPad} headPadY={plan.headPad} padLeft={[C.table.bodyInset, 0, 0, 0]} padRight={[...C.table.padRight]} border={0}
            headColor={['#FFFFFF', C.ink, C.ink, C.ink]}
            headCellStyle={[{ backgroundColor: C.orange, paddingLeft: C.table.headInset }, { backgroundColor: '#FFFFFF' }, { backgroundColor: '#FFFFFF' }, { backgroundColor: '#FFFFFF' }]}
            rowStyle={(i) => (i % 2 === 1 ? { backgroundColor: C.panel } : {})}
            tail={<Totals model={model} plan={plan} />} tailH={plan.tailH}
          />
        </AvailableWidthProvider>
      </View>
      <TrailBlocks>
        {plan.termsBeside ? null : (
          <View style={{ marginTop: 14 }}>
            <View wrap={false}>
              <Txt role="sectionLabel" color={C.label} style={{ marginLeft: C.closing.methodInset, marginBottom: plan.look.labelGap }}>Payment terms</Txt>
            </View>
            <Bullets lines={model.notesLines} role="bullet" color={C.ink} left={C.closing.bulletInset} textOffset={C.closing.bulletText - C.closing.bulletInset} width={W - C.closing.bulletInset} gap={C.closing.bulletGap} />
          </View>
        )}
        <ClosingSpacer height={plan.closingH} />
        <Closing model={model} plan={plan} />
      </TrailBlocks>
    </View>
  );
}

/** Halftone dots of one field before placement: 19 rows of 4, larger and further right toward the middle row. */
export function halftoneDots(): Array<{ cx: number; cy: number; d: number; color: string }> {
  const stops: Array<[number, [number, number, number]]> = [[0, [255, 146, 32]], [0.15, [255, 147, 34]], [1, [242, 242, 242]]];
  const colour = (x: number) => {
    const t = Math.min(1, Math.max(0, (x - 372.33) / (-13.03 - 372.33)));
    let i = 0;
    while (i < stops.length - 2 && t > stops[i + 1][0]) i += 1;
    const [t0, a] = stops[i];
    const [t1, b] = stops[i + 1];
    const k = t1 > t0 ? (t - t0) / (t1 - t0) : 0;
    return `#${a.map((v, j) => Math.round(v + (b[j] - v) * k).toString(16).padStart(2, '0')).join('')}`;
  };
  const dots: Array<{ cx: number; cy: number; d: number; color: string }> = [];
  for (let r = 0; r < 19; r += 1) {
    const w = 9 - Math.abs(r - 9);
    for (let j = 0; j < 4; j += 1) {
      const cx = 4.89 + 45.3 * j + 22.5 * w;
      dots.push({ cx, cy: 4.89 + 22.5 * r, d: 9.8 + ((22.54 - 9.8) * w) / 9, color: colour(cx) });
    }
  }
  return dots;
}

const DESIGN = { w: 595.5, h: 842.25 };
const FIELDS = [
  { scale: 0.8424, x: -126.2, y: 517.4, h: 'left', v: 'bottom', turned: false },
  { scale: 0.7608, x: 142.5, y: 572.1, h: 'centre', v: 'bottom', turned: false },
  { scale: 0.4776, x: 646.3, y: 178.3, h: 'right', v: 'top', turned: true },
] as const;

function dotFields(frame: PageFrame): DecorItem {
  const pw = frame.page.width;
  const ph = frame.page.height;
  const base = halftoneDots();
  const circles = FIELDS.flatMap((f, k) => {
    const ax = f.h === 'left' ? f.x : f.h === 'right' ? pw - (DESIGN.w - f.x) : pw / 2 + (f.x - DESIGN.w / 2);
    const ay = f.v === 'top' ? f.y : ph - (DESIGN.h - f.y);
    const sign = f.turned ? -1 : 1;
    return base.map((d, i) => (
      <Circle key={`${k}-${i}`} cx={hundredths(ax + sign * d.cx * f.scale)} cy={hundredths(ay + sign * d.cy * f.scale)} r={hundredths((d.d * f.scale) / 2)} fill={d.color} fillOpacity={0.09} />
    ));
  });
  return {
    x: 0, y: 0, width: pw, height: ph,
    content: (
      <Svg width={pw} height={ph} viewBox={`0 0 ${pw} ${ph}`} style={{ width: pw, height: ph } as never}>
        {circles}
      </Svg>
    ),
  };
}

function citrusUnderlay(frame: PageFrame): DecorItem[] {
  const right = frame.page.width - frame.margins.right;
  return [
    { x: hundredths(right - C.stripe), y: 0, width: C.stripe, height: frame.page.height, style: { backgroundColor: C.panel } },
    dotFields(frame),
  ];
}

export const citrusSplitTemplate: TemplateRecord = {
  id: 'citrus-split', name: 'Citrus Split', family: 'northline', logoMode: 'default on', faces: ['Now', 'Gotham'], thumbnail: '/templates/citrus-split.png',
  version: 1,
  roles: CITRUS_ROLES,
  margins: { top: 58, right: 59.68, bottom: 40, left: 73.3 },
  marginFloor: { top: 36, right: 36, bottom: 24, left: 36 },
  decor: { ink: C.ink, background: C.blush, underlay: (frame) => citrusUnderlay(frame) },
  chrome: { color: '#6f6f6f', rule: null, role: 'footer', leftWidth: 150 },
  logo: { optIn: false, defaultOn: true, slot: logoSlotFor('citrus-split'), available: () => ({ w: 144.5, h: 34 }) },
  plan: (model, frame, logo, prefs) => planCitrus(model, frame, logo, Boolean(logo) && logoShowsName(model, prefs)),
  tableRows: (plan) => (plan as CitrusPlan).table.rowHeights,
  Layout: CitrusLayout,
};
