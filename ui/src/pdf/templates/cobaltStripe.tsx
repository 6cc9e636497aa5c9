// "cobalt-stripe": the supplier and its GSTIN tagline beside a large blue
// title, a grey rule with a sky accent, the client and meta side by side, a
// blue-headed table with light-blue column rules and banded rows, totals with a
// blue grand-total bar beside the payment method, and a closing with a thank
// you, the terms, the signatory and the supplier's contacts with sky icons.

import { View } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../model/docModel';
import type { Scale } from '../model/typography';
import type { PageFrame } from '../kit/frame';
import { logoSlotFor } from '../kit/logo';
import { roomAboveDrawn, roomForDrawn } from '../kit/roomUnder';
import { AvailableWidthProvider, bid, ChunkedText, FitText, FlowText, Row, Txt, WrappedText } from '../kit/components';
import { chunkedFit, chunkRoleUpTo, fitTextSize, hasLoneSeparator, measureRole, widestPiece, wrappedFit } from '../kit/measure';
import { type Cell } from '../kit/itemsTable';
import { roleMinSize } from '../model/typography';
import { inTightest } from '../kit/tighterForm';
import { AmountInWords, Gstin, gstMeasures, ReverseCharge, Signatory } from '../gst/blocks';
import {
  checkRows, checkTail, chunkedLines, fitOnePage, tableStart, serviceTable, flowLines, guardHeight, lead, layoutPlan, linesHeight, logoShowsName, numberColumn, taxSpaceColon, widest, CANCEL_RED, type PlannedFlow,
} from './pagePlan';
import { Lines, LogoImage, NotesList, notesListHeight, planTable, Table, type TableSpec } from './parts';
import { ContactIcon, supplierContacts, type ContactKind } from './contactIcon';
import { widenPhoneForWholeNumbers, type DrawnContact } from './contactColumns';
import { totalsRowCount, totalsRows, type TotalsLabels } from './totalsRows';
import { ClosingBlocks, closingBlockHeight, OpeningBlocks } from './tableFlow';
import type { BlockHeadingSpec } from './blockHeading';
import { ClientParty, clientPartyHeight, type PartyLook } from './parties';
import type { LayoutLogo, LayoutProps, TemplateRecord } from './types';

const C = { blue: '#3871C1', light: '#BEDEF1', sky: '#51ADE5', ink: '#1B1B1B', grey: '#595A5A', rule: '#A6A6A6' } as const;

const P = 'Poppins';
const O = 'Open Sans';
const ROLES: Scale = {
  brand: { face: P, weight: 600, size: 15, leading: 19, minSize: 10 },
  tagline: { face: O, weight: 400, size: 8, leading: 11 },
  title: { face: P, weight: 700, size: 30, leading: 36, tracking: 0.03, caps: true, minSize: 18 },
  label: { face: O, weight: 700, size: 8.5, leading: 12 },
  clientName: { face: O, weight: 700, size: 10.5, leading: 14 },
  meta: { face: O, weight: 400, size: 8.5, leading: 13 },
  metaStrong: { face: O, weight: 700, size: 8.5, leading: 13 },
  body: { face: O, weight: 400, size: 8.5, leading: 12.5 },
  bodyStrong: { face: O, weight: 700, size: 8.5, leading: 12.5 },
  small: { face: O, weight: 400, size: 8, leading: 11.5 },
  fine: { face: O, weight: 400, size: 7, leading: 10 },
  tableHead: { face: O, weight: 700, size: 8.5, leading: 12 },
  tableBody: { face: O, weight: 400, size: 8.5, leading: 12.5 },
  tableSub: { face: O, weight: 400, size: 7, leading: 10 },
  totalLabel: { face: O, weight: 400, size: 8.5, leading: 13 },
  grand: { face: O, weight: 700, size: 10, leading: 14 },
  thanks: { face: P, weight: 600, size: 11, leading: 15 },
  contact: { face: P, weight: 400, size: 7.5, leading: 10.5, minSize: 6.5 },
  footer: { face: O, weight: 400, size: 7 },
};

const TAGLINE_SAMPLE = 'GSTIN: 29AAAAA0000A1Z5';
const RULE_AT = 52.2;
const RULE_MIN_BELOW = 6;
const RULE_W = 1.5;
const ACCENT = { w: 35.7, h: 3 };
const TOTALS_W = 214.5;
const BAR_PAD = 6;
const ROW_PAD = 2.5;
const PAD_X = 6;
const PAD_Y = 6;
const INNER_RULE = 1.5;
const DIVIDER_W = 176.6;
const SIG_W = 200;
const ICON = 26;
const ICON_GAP = 6;
const CONTACT_GAP = { least: 12, most: 32.5 };
/** The address keeps to two lines (the icon's height) while it can shrink. */
const ADDRESS_LINES = 2;
const ADDRESS_BELOW_GAP = 4;
/** The icons' size when the address stands on a row of its own: the two rows take little more than two lines each. */
const ICON_TWO_ROWS = 20;
const NOTES_BESIDE = 110;
const THANKS = 'Thank you for business with us!';
const THANKS_GAP = 10;
const TERMS: BlockHeadingSpec = { text: 'Terms and Conditions:', role: 'label', color: C.blue };
const TOTALS_LABELS: TotalsLabels = { subtotal: 'Sub Total :', discount: 'Discount :', taxable: 'Taxable Value :', tax: taxSpaceColon };

const CLIENT_LOOK: PartyLook = { heading: { text: 'Billed to :', role: 'label', color: C.blue }, name: { role: 'clientName', color: C.ink }, color: C.grey };

export const COBALT_GAPS = {
  info: [20, 10],
  table: [20, 10],
  totals: [12, 6],
  notes: [14, 8],
  closing: [24, 12],
} as const;
type Gap = keyof typeof COBALT_GAPS;

export interface ContactPlan {
  kind: ContactKind;
  text: string;
  textW: number;
}

export interface CobaltPlan {
  /** The blocks down the pages as planned (plannedPages tells the pages they take). */
  flow: PlannedFlow;
  /** Row heights as planned (the render hands a long table over in pages already split by them). */
  rowHeights: readonly number[];
  gaps: Record<Gap, number>;
  logo: LayoutLogo | null;
  name: string | null;
  nameW: number;
  /** The room under the name's box that its last line's marks may reach into. */
  nameRoom: number;
  titleW: number;
  ruleTop: number;
  metaW: number;
  /** The meta lines; the number and the dates print `whole` on one line. */
  metaLines: Array<{ text: string; strong?: boolean; red?: boolean; whole?: boolean }>;
  table: TableSpec;
  payW: number;
  rowsH: number;
  tailH: number;
  guardH: number;
  notesBeside: boolean;
  /** The thank-you line heads the column beside the signatory (the tightest form) instead of standing above it. */
  thanksBeside: boolean;
  contacts: ContactPlan[];
  contactGap: number;
  /** The address on a line of its own under the other contacts, or null when it stands beside them. */
  addressBelow: ContactPlan | null;
  /** The contact icons' size. */
  contactIcon: number;
  closingH: number;
}

/** Pay-to lines: "Bank Name : …", "Account Name : …", then every other pair as "label : value". */
export function cobaltPayLines(model: InvoiceDocModel): string[] {
  const bank = model.bank;
  if (!bank) return [];
  const rename: Record<string, string> = { Bank: 'Bank Name', 'Account No.': 'Account Number' };
  const out: string[] = [];
  const account = `Account Name : ${bank.accountName}`;
  if (!bank.lines.some(([l]) => l === 'Bank')) out.push(account);
  for (const [label, value] of bank.lines) {
    out.push(`${rename[label] ?? label} : ${value}`);
    if (label === 'Bank') out.push(account);
  }
  return out;
}

function metaLines(model: InvoiceDocModel): CobaltPlan['metaLines'] {
  const out: CobaltPlan['metaLines'] = [];
  if (model.cancelled) out.push({ text: 'CANCELLED', strong: true, red: true });
  out.push({ text: `${model.meta.numberLabel.replace(/\.$/, '')} : ${model.meta.number}`, strong: true, whole: true });
  out.push({ text: `Date : ${model.meta.date}`, whole: true });
  if (model.meta.dueDate) out.push({ text: `Due date : ${model.meta.dueDate}`, whole: true });
  if (model.client.poNumber) out.push({ text: `PO : ${model.client.poNumber}` });
  return out;
}

/** The least width, not under `from`, over which a phone or an e-mail takes at most two lines at the contact role's least size. */
function twoLineWidth(text: string, natural: number, from = 0): number {
  const least = roleMinSize('contact');
  let w = Math.max(Math.ceil(natural / 2), Math.ceil(from));
  while (w < natural) {
    const { chunks, sameBelow } = chunkRoleUpTo(text, 'contact', w, { size: least });
    if (chunks.length <= 2) break;
    // The widths stepped over give the same chunks.
    do w += 2; while (w < natural && w + 0.000001 < sameBelow);
  }
  return Math.min(w, natural);
}

/** The lines a contact takes at its width: the address wrapped (in two lines while it can shrink), a phone or an e-mail in chunks. */
const contactTextLines = (c: { kind: ContactKind; text: string }, width: number): number =>
  c.kind !== 'location' ? chunkedLines(c.text, 'contact', width) : addressOnOneLine(c.text, width) ? 1 : wrappedFit(c.text, 'contact', width, ADDRESS_LINES).lines.length;

/** A contact as its column draws it at a width (the address as WrappedText, a phone or an e-mail as ChunkedText), with the lines the plan counts. */
function drawnContact(c: { kind: ContactKind; text: string }, width: number): DrawnContact {
  const planned = contactTextLines(c, width);
  if (c.kind === 'location') return { ...wrappedFit(c.text, 'contact', width, ADDRESS_LINES), cut: false, planned };
  const fit = chunkedFit(c.text, 'contact', width);
  return { lines: fit.chunks, size: fit.size, cut: fit.cut, planned };
}

/** The address fits one line of the width, shrunk within the contact role's least size. */
const addressOnOneLine = (text: string, width: number): boolean => fitTextSize(text, 'contact', width).fits;

/** Every contact fits one line of its width (shrunk within the role's least size). */
const allOnOneLine = (list: ReadonlyArray<{ text: string }>, widths: readonly number[]): boolean => list.every((c, i) => fitTextSize(c.text, 'contact', widths[i]).fits);

/** Short texts keep their width, the rest split what is left evenly. */
function shareEvenly(natural: readonly number[], total: number): number[] {
  const widths = [...natural];
  const order = natural.map((w, i) => [w, i] as const).sort((a, b) => a[0] - b[0]);
  let room = total;
  let left = natural.length;
  for (const [w, i] of order) {
    widths[i] = Math.min(w, Math.floor(room / left));
    room -= widths[i];
    left -= 1;
  }
  return widths;
}

/**
 * The phone and the e-mail take what they need for two lines, the address the rest; what the
 * address leaves goes back to them. The phone keeps each of its numbers whole on a line while the
 * address beside it still keeps to its lines; only when it would not are its numbers split between
 * their groups to leave the address its room.
 */
function shareWithAddress(list: ReadonlyArray<{ kind: ContactKind; text: string }>, natural: readonly number[], room: number, at: number): number[] {
  /** The widths with the phone at least `phoneLeast` wide. */
  const share = (phoneLeast: number) => {
    const widths = list.map((c, i) => (i === at ? 0 : twoLineWidth(c.text, natural[i], c.kind === 'phone' ? phoneLeast : 0)));
    widths[at] = Math.max(0, Math.min(natural[at], room - widths.reduce((s, w) => s + w, 0)));
    const others = list.map((_, i) => i).filter((i) => i !== at);
    const back = shareEvenly(others.map((i) => natural[i] - widths[i]), room - widths.reduce((s, w) => s + w, 0));
    others.forEach((i, k) => { widths[i] += back[k]; });
    return widths;
  };
  // Each number with the separator after it (" / ") on its line, else with the separator starting the next line.
  const phone = list.find((c) => c.kind === 'phone')?.text ?? '';
  let whole: number[] | null = null;
  for (const separators of hasLoneSeparator(phone) ? [true, false] : [true]) {
    const widths = share(widestPiece(phone, 'contact', { size: roleMinSize('contact') }, separators));
    if (contactTextLines(list[at], widths[at]) <= ADDRESS_LINES) return widths;
    whole ??= widths;
  }
  const split = share(0);
  return contactTextLines(list[at], split[at]) <= ADDRESS_LINES ? split : whole!;
}

/**
 * Spreads the contacts over the width: gaps between 12 and 32.5; short texts keep their width and
 * the rest split what is left evenly, each on one line, shrunk; when they do not all fit so, the
 * phone and the e-mail take what they need for two lines and the address the rest; an address
 * that would still take more than two lines stands under the others, across the width (when room is
 * short, only if that is lower than the address in more lines beside them). Nothing is
 * cut: the address wraps, the phone and the e-mail break after their punctuation.
 */
export function planContacts(model: InvoiceDocModel, W: number): { contacts: ContactPlan[]; gap: number; height: number; addressBelow: ContactPlan | null; icon: number } {
  const list = supplierContacts(model.supplier);
  if (list.length === 0) return { contacts: [], gap: 0, height: 0, addressBelow: null, icon: ICON };
  const row = contactRow(list, W, ICON);
  const at = list.findIndex((c) => c.kind === 'location');
  // An address that would take more than its two lines beside the others stands on a line of its own under them.
  if (at < 0 || list.length === 1 || contactTextLines(list[at], row.contacts[at].textW) <= ADDRESS_LINES) return { ...row, addressBelow: null, icon: ICON };
  const icon = ICON_TWO_ROWS;
  const above = contactRow(list.filter((_, i) => i !== at), W, icon);
  const addressBelow = { ...list[at], textW: W - icon - ICON_GAP };
  const belowH = Math.max(icon, contactTextLines(addressBelow, addressBelow.textW) * lead('contact', addressBelow.text));
  const twoRows = above.height + ADDRESS_BELOW_GAP + belowH;
  // When room is short, the address stays beside the others, in more lines, if that is lower.
  if (inTightest() && row.height <= twoRows) return { ...row, addressBelow: null, icon: ICON };
  return { ...above, addressBelow, icon, height: twoRows };
}

function contactRow(list: ReadonlyArray<{ kind: ContactKind; text: string }>, W: number, icon: number): { contacts: ContactPlan[]; gap: number; height: number } {
  const natural = list.map((c) => Math.ceil(measureRole('contact', c.text)) + 1);
  const fixed = list.length * (icon + ICON_GAP);
  const gaps = Math.max(0, list.length - 1);
  const room = W - fixed - gaps * CONTACT_GAP.least;
  const at = list.findIndex((c) => c.kind === 'location');
  // The contacts keep to one line each, shrunk, when they can; else the phone and the e-mail take their two lines first.
  const even = shareEvenly(natural, room);
  const shared = at < 0 || allOnOneLine(list, even) ? even : shareWithAddress(list, natural, room, at);
  // A phone split inside a number takes the width of its widest number, where the others can spare it.
  const widths = widenPhoneForWholeNumbers(list, shared, 'contact', (i, w) => drawnContact(list[i], w));
  const used = fixed + widths.reduce((s, w) => s + w, 0);
  const gap = gaps ? Math.min(CONTACT_GAP.most, Math.max(CONTACT_GAP.least, (W - used) / gaps)) : 0;
  const height = Math.max(icon, ...list.map((c, i) => contactTextLines(c, widths[i]) * lead('contact', c.text)));
  return { contacts: list.map((c, i) => ({ ...c, textW: widths[i] })), gap, height };
}

export function planCobalt(model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null, showsName: boolean): CobaltPlan {
  const W = frame.contentWidth;
  const titleNeed = Math.ceil(measureRole('title', model.docTitle)) + 2;
  const titleW = Math.min(titleNeed, Math.floor(0.62 * W));
  const supplierW = W - titleW - 16;
  const name = logo && showsName ? null : model.supplier.name;
  const nameW = Math.max(40, supplierW - (logo && name ? logo.w + 10 : 0));
  const textW = name ? nameW : Math.max(40, supplierW);
  const tagline = model.slots.gstin && model.supplier.gstin ? `GSTIN: ${model.supplier.gstin}` : '';
  const taglineH = tagline ? flowLines(TAGLINE_SAMPLE, 'tagline', textW) * lead('tagline') : 0;
  // The name's last line may reach under its box as far as the tagline's ink, or the accent over the rule.
  const nameRoom = name ? roomForDrawn({ text: name, role: 'brand', width: nameW, as: 'flow' }, tagline
    ? roomAboveDrawn({ text: tagline, role: 'tagline', width: textW, as: 'whole' })
    : RULE_MIN_BELOW - (ACCENT.h - RULE_W) / 2) : 0;
  const nameH = name ? flowLines(name, 'brand', nameW) * lead('brand', name, nameRoom) : 0;
  const headerH = Math.max(lead('title'), logo && name ? Math.max(logo.h, nameH + taglineH) : (logo ? logo.h : 0) + nameH + taglineH);
  const ruleTop = Math.max(RULE_AT, headerH + RULE_MIN_BELOW);
  const headerBlock = ruleTop - (ACCENT.h - RULE_W) / 2 + Math.max(ACCENT.h, model.supplier.pan ? lead('body') : 0);

  const meta = metaLines(model);
  const metaNeed = Math.ceil(Math.max(...meta.map((m) => measureRole(m.strong ? 'metaStrong' : 'meta', m.text)))) + 2;
  const metaW = Math.min(Math.floor(0.45 * W), Math.max(150, metaNeed));
  const clientW = W - metaW - 24;
  const clientH = clientPartyHeight(model, CLIENT_LOOK, clientW);
  const metaH = meta.reduce((s, m) => s + (m.whole ? 1 : flowLines(m.text, m.strong ? 'metaStrong' : 'meta', metaW)) * lead('meta'), 0);
  const infoH = Math.max(clientH, metaH);

  const pad = 2 * PAD_X + INNER_RULE + 1;
  const noW = numberColumn(model.items.map((it) => String(it.sno)), 'tableBody', 'No', 'tableHead', 30, pad);
  const service = serviceTable(model, ['Qty', 'Price', 'Total'], { qty: 44, price: 78, amount: 84 }, pad, 2 * PAD_X + INNER_RULE, { table: W, others: noW });
  const rows: Cell[][] = service.rows.map((cells, i) => [String(model.items[i].sno), ...cells]);
  const table: TableSpec = {
    columns: [{ fixed: noW }, ...service.columns],
    width: W, header: ['No', 'Description', 'Qty', 'Price', 'Total'], rows, roles: { head: 'tableHead', body: 'tableBody' },
    align: ['center', ...service.align], padX: PAD_X, padY: PAD_Y, border: 0, headColor: '#FFFFFF',
    headerStyle: { backgroundColor: C.blue }, rowStyle: (i) => (i % 2 === 1 ? { backgroundColor: C.light } : {}),
    innerRules: { width: INNER_RULE, color: C.light, headerColor: C.blue },
  };
  const tp = planTable(table);

  const t = model.totals;
  const rowsN = totalsRowCount(t);
  const rowsH = rowsN * (lead('totalLabel') + 2 * ROW_PAD);
  const barH = lead('grand') + 2 * BAR_PAD;
  const payW = W - TOTALS_W - 24;
  const payH = model.bank ? barH + 4 + linesHeight(cobaltPayLines(model), 'small', payW - 8) : 0;
  const wordsH = gstMeasures.amountInWords(model, W, { role: 'small' });
  const rcH = gstMeasures.reverseCharge(model, W, 'small');
  const tailBody = Math.max(rowsH + barH, model.bank ? rowsH + payH : 0) + (wordsH ? 8 + wordsH : 0) + (rcH ? 4 + rcH : 0) + 1;

  const notesW = W - SIG_W - 24;
  const notesH = (w: number) => notesListHeight(TERMS, model.notesLines, 'small', w);
  const notesBeside = notesH(notesW) <= NOTES_BESIDE;
  const notesFullH = notesBeside ? 0 : notesH(W);
  const sigH = gstMeasures.signatureHeight(model, SIG_W, { ruleWidth: 0 });
  const { contacts, gap: contactGap, height: contactsH, addressBelow, icon: contactIcon } = planContacts(model, W);
  const thanksBeside = inTightest();
  const besideSig = thanksBeside ? lead('thanks') + (notesBeside && model.notesLines.length ? THANKS_GAP + notesH(notesW) : 0) : notesBeside ? notesH(notesW) : 0;
  const closingContent = 1 + 8 + (thanksBeside ? 0 : lead('thanks') + THANKS_GAP) + Math.max(besideSig, sigH) + 12 + RULE_W + (contacts.length ? 10 + contactsH : 0);
  const closingBody = closingBlockHeight(closingContent, model.cancelled, W);

  const specs: Record<Gap, readonly [number, number]> = { ...COBALT_GAPS };
  if (!notesFullH) specs.notes = [0, 0];
  const rowsTotal = tp.rowHeights.reduce((s, h) => s + h, 0);
  const start = tableStart<Gap>(frame, rows.length, ['info', 'table'], headerBlock + infoH, { headH: tp.headH, firstRowH: tp.firstRowH, tailBody, tailGap: ['totals', specs.totals[0]] });
  const fit = fitOnePage(specs, headerBlock + infoH + tp.headH + rowsTotal + tailBody + notesFullH + closingBody, closingBody, frame, start);
  const gaps = fit.gaps;
  const tailH = gaps.totals + tailBody;
  checkRows(tp.rowHeights, tp.headH, frame, tp);
  checkTail(tailH, tp.headH, tp.rowHeights[tp.rowHeights.length - 1], frame, tp);
  const guardH = guardHeight(tp.headH, tp.firstRowH, frame, tailH, rows.length);
  const closingH = gaps.closing + closingBody;
  const flow: PlannedFlow = {
    lead: headerBlock + infoH + gaps.info + gaps.table, guardH, headH: tp.headH, rowHeights: tp.rowHeights, tailH,
    trail: notesFullH ? [gaps.notes + notesFullH] : [], closingH,
  };
  return {
    rowHeights: tp.rowHeights, gaps, logo, name, nameW, nameRoom, titleW, ruleTop, metaW, metaLines: meta, table, payW, rowsH, tailH,
    guardH, notesBeside, thanksBeside, contacts, contactGap, addressBelow, contactIcon, closingH, flow,
  };
}

function Tagline({ model }: { model: InvoiceDocModel }) {
  return <Gstin model={model} role="tagline" color={C.grey} />;
}

/** The supplier's name and tagline, at the width they were planned at (`nameW`), beside the logo or under it. */
function Supplier({ model, plan }: { model: InvoiceDocModel; plan: CobaltPlan }) {
  const logo = plan.logo ? <LogoImage logo={plan.logo} /> : null;
  const texts = (
    <AvailableWidthProvider width={plan.nameW}>
      {plan.name ? <FlowText role="brand" color={C.ink} text={plan.name} roomBelow={plan.nameRoom} /> : null}
      <Tagline model={model} />
    </AvailableWidthProvider>
  );
  if (logo && plan.name) {
    return (
      <View {...bid('supplier')} style={{ flexDirection: 'row', alignItems: 'center' }}>
        {logo}
        <View style={{ width: plan.nameW, marginLeft: 10 }}>{texts}</View>
      </View>
    );
  }
  return (
    <View {...bid('supplier')}>
      {logo}
      {texts}
    </View>
  );
}

function Bar({ label, value, width }: { label: string; value?: string; width: number }) {
  return (
    <View style={{ flexDirection: 'row', backgroundColor: C.blue, paddingVertical: BAR_PAD, paddingHorizontal: 8, width }}>
      <Txt role="grand" color="#FFFFFF" style={{ flexGrow: 1 }}>{label}</Txt>
      {value ? <FitText role="grand" color="#FFFFFF" align="right" width={Math.max(40, width - 16 - measureRole('grand', label) - 8)} text={value} /> : null}
    </View>
  );
}

function CobaltTotals({ model, plan }: { model: InvoiceDocModel; plan: CobaltPlan }) {
  const t = model.totals;
  const rows = totalsRows(t, TOTALS_LABELS);
  const valueW = Math.ceil(widest(rows.map((r) => r[1]), 'totalLabel')) + 2;
  const W = plan.table.width;
  return (
    <View {...bid('totals')} wrap={false} style={{ paddingTop: plan.gaps.totals, paddingBottom: 1, width: W }}>
      <View style={{ flexDirection: 'row', justifyContent: 'space-between' }}>
        <View style={{ width: plan.payW }}>
          {model.bank ? (
            <View style={{ marginTop: plan.rowsH }}>
              <Bar label="Payment method :" width={plan.payW} />
              <View style={{ paddingLeft: 8, paddingTop: 4 }}>
                <AvailableWidthProvider width={plan.payW - 8}>
                  <Lines texts={cobaltPayLines(model)} role="small" color={C.grey} />
                </AvailableWidthProvider>
              </View>
            </View>
          ) : null}
        </View>
        <View style={{ width: TOTALS_W }}>
          {rows.map(([label, amount], i) => (
            <View key={i} style={{ flexDirection: 'row', paddingVertical: ROW_PAD, paddingHorizontal: 8 }}>
              <Txt role="totalLabel" color={C.grey} style={{ flexGrow: 1 }}>{label}</Txt>
              <FitText role="totalLabel" color={C.ink} align="right" width={Math.min(valueW, TOTALS_W - 16 - 60)} text={amount} />
            </View>
          ))}
          <Bar label="Grand total :" value={t.totalText} width={TOTALS_W} />
        </View>
      </View>
      {model.amountInWords ? (
        <View style={{ paddingTop: 8 }}>
          <AmountInWords model={model} role="small" color={C.grey} align="right" />
        </View>
      ) : null}
      {model.reverseCharge ? <ReverseCharge model={model} role="small" color={C.grey} style={{ paddingTop: 4, alignItems: 'flex-end' }} /> : null}
    </View>
  );
}

function Terms({ model, width, gap }: { model: InvoiceDocModel; width: number; gap?: number }) {
  if (!model.notesLines.length) return <View />;
  return <NotesList heading={TERMS} lines={model.notesLines} role="small" color={C.grey} width={width} gap={gap} />;
}

function Thanks({ last }: { last?: boolean }) {
  return <Txt role="thanks" color={C.blue} style={{ marginBottom: last ? 0 : THANKS_GAP }}>{THANKS}</Txt>;
}

function RuleWithAccents({ both }: { both: boolean }) {
  return (
    <View style={{ height: ACCENT.h, flexDirection: 'row', alignItems: 'center' }}>
      <View style={{ width: ACCENT.w, height: ACCENT.h, backgroundColor: C.sky }} />
      <View style={{ flexGrow: 1, height: RULE_W, backgroundColor: C.rule }} />
      {both ? <View style={{ width: ACCENT.w, height: ACCENT.h, backgroundColor: C.sky }} /> : null}
    </View>
  );
}

function Contact({ contact: c, icon, style }: { contact: ContactPlan; icon: number; style: Record<string, unknown> }) {
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', ...style }}>
      <ContactIcon kind={c.kind} size={icon} color={C.sky} />
      {c.kind === 'location' && !addressOnOneLine(c.text, c.textW)
        ? <WrappedText role="contact" color={C.ink} width={c.textW} maxLines={ADDRESS_LINES} text={c.text} style={{ marginLeft: ICON_GAP }} />
        : <ChunkedText role="contact" color={C.ink} width={c.textW} text={c.text} style={{ marginLeft: ICON_GAP }} />}
    </View>
  );
}

function CobaltLayout({ model, frame, logo, prefs, plan: planned }: LayoutProps) {
  const plan = layoutPlan<CobaltPlan>(planned, () => planCobalt(model, frame, logo, logoShowsName(model, prefs)));
  const W = frame.contentWidth;
  const pan = model.supplier.pan ? `PAN: ${model.supplier.pan}` : '';
  const panW = pan ? Math.ceil(measureRole('body', pan)) + 2 : 0;
  return (
    <View style={{ width: W, flexGrow: 1 }}>
      <OpeningBlocks width={W} gap={plan.gaps.table} guardH={plan.guardH}>
        <View style={{ height: plan.ruleTop - RULE_MIN_BELOW, flexDirection: 'row', justifyContent: 'space-between', alignItems: 'flex-start' }}>
          <View style={{ width: W - plan.titleW - 16 }}>
            <Supplier model={model} plan={plan} />
          </View>
          <View {...bid('doc-title')} style={{ width: plan.titleW }}>
            <FitText role="title" color={C.blue} align="right" width={plan.titleW} text={model.docTitle} />
          </View>
        </View>
        <View style={{ marginTop: RULE_MIN_BELOW - (ACCENT.h - RULE_W) / 2, flexDirection: 'row', alignItems: 'center' }}>
          <View style={{ flexGrow: 1 }}>
            <RuleWithAccents both={false} />
          </View>
          {pan ? <ChunkedText role="body" color={C.grey} width={panW} text={pan} style={{ marginLeft: 8 }} /> : null}
        </View>
        <Row cols={[{ fill: true }, { fixed: plan.metaW }]} gap={24} style={{ marginTop: plan.gaps.info }}>
          <View>
            <ClientParty model={model} look={CLIENT_LOOK} />
          </View>
          <View {...bid('meta')}>
            {plan.metaLines.map((m, i) => (m.whole
              ? <FitText key={i} role={m.strong ? 'metaStrong' : 'meta'} color={C.ink} width={plan.metaW} whole text={m.text} />
              : <FlowText key={i} role={m.strong ? 'metaStrong' : 'meta'} color={m.red ? CANCEL_RED : C.ink} text={m.text} />
            ))}
          </View>
        </Row>
      </OpeningBlocks>
      <Table spec={plan.table} tail={<CobaltTotals model={model} plan={plan} />} tailH={plan.tailH} />
      <ClosingBlocks
        notes={!plan.notesBeside && model.notesLines.length ? <Terms model={model} width={W} gap={plan.gaps.notes} /> : null}
        height={plan.closingH}
        gap={plan.gaps.closing}
        cancelled={model.cancelled}
      >
        <View style={{ width: DIVIDER_W, height: 1, backgroundColor: C.rule, marginBottom: 8 }} />
        {plan.thanksBeside ? null : <Thanks />}
        <Row cols={[{ fill: true }, { fixed: SIG_W }]} gap={24} align="flex-end">
          <View>
            {plan.thanksBeside ? <Thanks last={!(plan.notesBeside && model.notesLines.length)} /> : null}
            {plan.notesBeside ? <Terms model={model} width={W - SIG_W - 24} /> : null}
          </View>
          <Signatory model={model} width={SIG_W} align="right" rule={null} color={C.ink} />
        </Row>
        <View style={{ marginTop: 12 }}>
          <RuleWithAccents both />
        </View>
        {plan.contacts.length ? (
          <View style={{ flexDirection: 'row', marginTop: 10 - (ACCENT.h - RULE_W) }}>
            {plan.contacts.map((c, i) => <Contact key={i} contact={c} icon={plan.contactIcon} style={{ marginLeft: i > 0 ? plan.contactGap : 0 }} />)}
          </View>
        ) : null}
        {plan.addressBelow ? <Contact contact={plan.addressBelow} icon={plan.contactIcon} style={{ marginTop: ADDRESS_BELOW_GAP }} /> : null}
      </ClosingBlocks>
    </View>
  );
}

export const cobaltStripeTemplate: TemplateRecord = {
  id: 'cobalt-stripe', name: 'Cobalt Stripe', family: 'standalone', logoMode: 'default on', faces: [], thumbnail: '/templates/cobalt-stripe.png',
  version: 1,
  roles: ROLES,
  margins: { top: 54.2, right: 59.55, bottom: 35.5, left: 59.55 },
  marginFloor: { top: 36, right: 36, bottom: 24, left: 36 },
  decor: { ink: C.ink },
  chrome: { reserve: 24, color: C.grey, leftWidth: 150, rule: null },
  logo: { optIn: false, defaultOn: true, slot: logoSlotFor('cobalt-stripe') },
  plan: (model, frame, logo, prefs) => planCobalt(model, frame, logo, Boolean(logo) && logoShowsName(model, prefs)),
  tableRows: (plan) => (plan as CobaltPlan).rowHeights,
  Layout: CobaltLayout,
};
