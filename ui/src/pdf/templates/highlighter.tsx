// "highlighter": a large title beside the supplier, the invoice fields and the
// payment method, a table in a heavy ink frame with a yellow header bar and
// empty filler rows that give a short invoice a full-looking table, totals with
// the total on yellow, and a closing with a thank you, the contacts, the notes
// on ruled lines and the signatory.

import { View } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../model/docModel';
import type { Scale } from '../model/typography';
import type { PageFrame } from '../kit/frame';
import { logoSlotFor } from '../kit/logo';
import { AvailableWidthProvider, bid, ChunkedText, FitText, FlowText, Row, Txt } from '../kit/components';
import { breakRole, INDIC_SCRIPT, inkRoomAbove, measureRole } from '../kit/measure';
import { type Cell } from '../kit/itemsTable';
import { AmountInWords, Gstin, gstMeasures, PlaceOfSupply, ReverseCharge, Signatory } from '../gst/blocks';
import { checkRows, checkTail, chunkedLinesHeight, fitOnePage, flowLines, tableStart, serviceTable, guardHeight, lead, layoutPlan, linesHeight, logoShowsName, rowPadGap, taxAt, widest, CANCEL_RED, type GapSpec, type PlannedFlow } from './pagePlan';
import { showsSupplierName } from './northline';
import { HeadedLines, headedLinesHeight, Lines, LogoImage, NotesList, notesListHeight, planTable, Table, type TableSpec } from './parts';
import { ContactIcon, type ContactKind } from './contactIcon';
import { totalsAmounts, totalsRowCount, totalsRows, type TotalsLabels } from './totalsRows';
import { inTightest } from '../kit/tighterForm';
import { ClosingBlocks, closingBlockHeight, OpeningBlocks } from './tableFlow';
import type { BlockHeadingSpec } from './blockHeading';
import { roomForDrawn, roomOver, stackRooms, type TextUnder } from '../kit/roomUnder';
import type { LayoutLogo, LayoutProps, TemplateRecord } from './types';

const C = { ink: '#1C2120', purple: '#423869', yellow: '#FFE535' } as const;

const P = 'Poppins';
const ROLES: Scale = {
  title: { face: P, weight: 700, size: 45.68, leading: 52, minSize: 26 },
  sideName: { face: P, weight: 600, size: 11, leading: 15 },
  fieldLabel: { face: P, weight: 600, size: 8.5, leading: 12 },
  fieldValue: { face: P, weight: 400, size: 8.5, leading: 12 },
  label: { face: P, weight: 700, size: 8.5, leading: 12.5 },
  body: { face: P, weight: 400, size: 8.5, leading: 12.5 },
  bodyStrong: { face: P, weight: 600, size: 8.5, leading: 12.5 },
  small: { face: P, weight: 400, size: 8, leading: 11.5 },
  fine: { face: P, weight: 400, size: 7, leading: 10 },
  tableHead: { face: P, weight: 700, size: 9, leading: 12, tracking: 0.04, caps: true },
  tableBody: { face: P, weight: 400, size: 8.5, leading: 12.5 },
  tableSub: { face: P, weight: 400, size: 7, leading: 10 },
  totalLabel: { face: P, weight: 500, size: 9, leading: 13 },
  total: { face: P, weight: 700, size: 10.5, leading: 14 },
  thanks: { face: P, weight: 700, size: 16, leading: 20, tracking: 0.1, caps: true },
  contact: { face: 'Montserrat', weight: 400, size: 8, leading: 11, minSize: 6.5 },
  notes: { face: P, weight: 400, size: 8.5, leading: 12 },
  footer: { face: P, weight: 400, size: 7 },
};

const HEADER_ZONE = 64;
const SIDE_W = 183.5;
const FIELDS_W = 205.7;
const FIELD_LABEL_W = 82;
const WORDS_GAP = 16;
const FRAME = 3;
const HAIR = 0.75;
const HEAD_BAR = 38.4;
const ROW_H = 30.65;
const ROW_PAD_LEAST = 4.5;
const PAD_X = 8;
const TOTALS_ROW = 25.1;
const TOTALS_W = 240;
const ICON = 14.75;
const RULED = { w: 212.3, h: 29.25, least: 3, most: 6 };
/** An empty row: a no-break space keeps each cell one line high. */
const FILLER_ROW: Cell[] = ['\u00a0', '\u00a0', '\u00a0', '\u00a0'];
const FILLER_TARGET = { A4: 8, LETTER: 7 } as const;

const NOTES_HEADING: BlockHeadingSpec = { text: 'Notes:', role: 'label', color: C.purple };
const PAY_HEADING: BlockHeadingSpec = { text: 'Payment Method:', role: 'label', color: C.purple };

export const HIGHLIGHTER_GAPS = {
  fields: [18, 8],
  table: [18, 6],
  totals: [12, 6],
  notes: [14, 8],
  closing: [24, 12],
} as const;
type Gap = keyof typeof HIGHLIGHTER_GAPS | 'rows';

export interface HighlighterPlan {
  /** The blocks down the pages as planned (plannedPages tells the pages they take). */
  flow: PlannedFlow;
  /** Row heights as planned (the render hands a long table over in pages already split by them). */
  rowHeights: readonly number[];
  gaps: Record<Gap, number>;
  /** The supplier name beside the logo: not when the logo already shows it. */
  showName: boolean;
  fillers: number;
  padY: number;
  table: TableSpec;
  tailH: number;
  guardH: number;
  totalsLabelW: number;
  totalsValueW: number;
  notesFlow: boolean;
  ruledLines: string[];
  closingH: number;
  headerH: number;
}

/** Pay-to lines: "Account Name : …" first, then each pair as "label : value" ("Bank Name", "Account No"). */
export function highlighterPayLines(model: InvoiceDocModel): string[] {
  const bank = model.bank;
  if (!bank) return [];
  const rename: Record<string, string> = { Bank: 'Bank Name', 'Account No.': 'Account No' };
  return [`Account Name : ${bank.accountName}`, ...bank.lines.map(([l, v]) => `${rename[l] ?? l} : ${v}`)];
}

const BILLED = 'Billed to:';
const CANCELLED = 'CANCELLED';
/** The gap above CANCELLED under the supplier's GSTIN and PAN. */
const CANCELLED_GAP = 4;
const TOTALS_LABELS: TotalsLabels = { subtotal: 'Sub Total :', discount: 'Discount :', taxable: 'Taxable value :', tax: (l) => `${taxAt(l)} :` };

function contactsOf(model: InvoiceDocModel): Array<{ kind: ContactKind; lines: string[] }> {
  const s = model.supplier;
  const out: Array<{ kind: ContactKind; lines: string[] }> = [];
  if (s.phone) out.push({ kind: 'phone', lines: [s.phone] });
  if (s.email) out.push({ kind: 'email', lines: [s.email] });
  if (s.addressLines.length) out.push({ kind: 'location', lines: s.addressLines });
  return out;
}

function fieldRows(model: InvoiceDocModel): Array<[string, string[]]> {
  const rows: Array<[string, string[]]> = [['Date:', [model.meta.date]], ['Invoice number:', [model.meta.number]]];
  if (model.meta.dueDate) rows.push(['Due date:', [model.meta.dueDate]]);
  const billed = [model.client.name, ...model.client.addressLines];
  if (model.client.poNumber) billed.push(`PO: ${model.client.poNumber}`);
  rows.push([BILLED, billed]);
  return rows;
}

/**
 * The room under the supplier's name that its marks may reach into: above the ink of the line
 * under it, or, with nothing under it, the least gap to the fields (not measured for a name
 * with no script of India, which keeps its role's leading).
 */
function sideNameRoom(model: InvoiceDocModel): number {
  const s = model.supplier;
  if (!INDIC_SCRIPT.test(s.name)) return 0;
  const gstin = model.slots.gstin && s.gstin;
  return roomForDrawn({ text: s.name, role: 'sideName', width: SIDE_W, as: 'flow' }, roomOver([
    { text: gstin && `GSTIN: ${gstin}`, role: 'small', width: SIDE_W, as: 'whole' },
    { text: s.pan && `PAN: ${s.pan}`, role: 'small', width: SIDE_W, as: 'chunked' },
  ], model.cancelled ? CANCELLED_GAP + inkRoomAbove('label', CANCELLED) : HIGHLIGHTER_GAPS.fields[1]));
}

/**
 * The room under each of the billed lines (the client's name, its address and PO) that its marks
 * may reach into: above the ink of the line under it, or, under the last, of the GSTIN or place
 * of supply, else the least gap to the table.
 */
function billedRooms(model: InvoiceDocModel, billed: readonly string[]): number[] {
  const value = (text: string | undefined | false, as: TextUnder['as']): TextUnder => ({ text, role: 'fieldValue', width: FIELDS_W, as });
  const c = model.client;
  return stackRooms([
    ...billed.map((t) => value(t, 'flow')), value(c.gstin && `GSTIN: ${c.gstin}`, 'whole'), value(c.posLabel && `Place of Supply: ${c.posLabel}`, 'flow'),
  ], HIGHLIGHTER_GAPS.table[1]).slice(0, billed.length);
}

/** The height of the billed lines, each as tall as the room under it lets its line be. */
function billedHeight(model: InvoiceDocModel, billed: readonly string[]): number {
  const rooms = billedRooms(model, billed);
  return billed.reduce((h, t, k) => h + flowLines(t, 'fieldValue', FIELDS_W) * lead('fieldValue', t, rooms[k]), 0);
}

export function planHighlighter(model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null, logoHasName = false): HighlighterPlan {
  const W = frame.contentWidth;
  const showName = showsSupplierName(model, logoHasName, Boolean(logo));
  const sideH = (logo ? logo.h + 6 : 0) + (showName ? flowLines(model.supplier.name, 'sideName', SIDE_W) * lead('sideName', model.supplier.name, sideNameRoom(model)) : 0)
    + (gstMeasures.gstinLines(model) + (model.supplier.pan ? 1 : 0)) * lead('small') + (model.cancelled ? CANCELLED_GAP + lead('label') : 0);
  const headerH = Math.max(HEADER_ZONE, lead('title'), sideH);
  const fieldsH = fieldRows(model).reduce((s, [label, vals]) => s + (label === BILLED
    ? lead('fieldLabel') + 2 + billedHeight(model, vals)
    : Math.max(lead('fieldLabel'), lead('fieldValue')) + 4), 0)
    + (gstMeasures.gstinLines(model, 'client') + gstMeasures.placeOfSupplyLines(model, 'fieldValue', FIELDS_W)) * lead('fieldValue');
  const payH = model.bank ? headedLinesHeight(PAY_HEADING, highlighterPayLines(model), 'small', SIDE_W) : 0;
  const infoH = Math.max(fieldsH, payH);

  const tableW = W - 2 * FRAME;
  const pad = 2 * PAD_X + HAIR + 1;
  const { rows: itemRows, columns, align } = serviceTable(model, ['Qty', 'Price', 'Total'], { qty: 44, price: 80, amount: 84 }, pad, 2 * PAD_X + HAIR, { table: tableW });
  const nominalPad = (ROW_H - lead('tableBody') - HAIR) / 2;
  const headPad = (HEAD_BAR - lead('tableHead') - FRAME - HAIR) / 2;
  const base: TableSpec = {
    columns,
    width: tableW, header: ['Item description', 'Qty', 'Price', 'Total'], rows: itemRows, roles: { head: 'tableHead', body: 'tableBody' },
    align, padX: PAD_X, padY: nominalPad, headPadY: headPad, border: HAIR, headBorder: HAIR, borderColor: C.ink,
    headColor: C.ink, innerRules: { width: HAIR, color: C.ink },
  };
  const tp = planTable(base);
  const itemsH = tp.rowHeights.reduce((s, h) => s + h, 0);
  const fillerH = lead('tableBody') + HAIR;

  const t = model.totals;
  const amounts = totalsAmounts(t);
  const totalsValueW = Math.ceil(Math.max(widest(amounts, 'totalLabel'), measureRole('total', t.totalText))) + 2;
  const totalsLabelW = Math.max(110, Math.ceil(widest([TOTALS_LABELS.subtotal, TOTALS_LABELS.taxable, ...t.taxRows.map(TOTALS_LABELS.tax)], 'totalLabel')) + 2);
  const rowsN = totalsRowCount(t) + 1;
  const wordsW = tableW - TOTALS_W - WORDS_GAP;
  const wordsH = gstMeasures.amountInWords(model, wordsW, { role: 'small', labelRole: 'fieldLabel' });
  const rcH = gstMeasures.reverseCharge(model, wordsW, 'small');
  const tailBody = FRAME - HAIR + Math.max(rowsN * TOTALS_ROW, 6 + wordsH + (rcH ? 4 + rcH : 0)) + 1;

  const notesWrapped = model.notesLines.flatMap((l) => breakRole(l, 'notes', RULED.w - 4));
  const notesFlow = notesWrapped.length > RULED.most;
  // The empty ruled lines are room to write on; the tightest form keeps one.
  const ruledLeast = inTightest() ? 1 : RULED.least;
  const ruledLines = notesFlow ? Array(ruledLeast).fill('') : [...notesWrapped, ...Array(Math.max(0, ruledLeast - notesWrapped.length)).fill('')];
  const notesFullH = notesFlow ? notesListHeight(NOTES_HEADING, model.notesLines, 'notes', W) : 0;
  const contactsH = contactsOf(model).reduce((s, c) => s + Math.max(ICON, (c.kind === 'location' ? linesHeight(c.lines, 'contact', SIDE_W) : chunkedLinesHeight(c.lines, 'contact', SIDE_W))) + 6, 0);
  const leftH = lead('thanks') + 10 + contactsH;
  const rightH = ruledLines.length * RULED.h + 10 + gstMeasures.signatureHeight(model, RULED.w, { ruleWidth: 0 });
  const closingBody = closingBlockHeight(Math.max(leftH, rightH), model.cancelled, W);

  const target = FILLER_TARGET[frame.page.id] ?? 8;
  const fixedBase = headerH + infoH + tp.headH + FRAME + tailBody + notesFullH + closingBody;
  const plan = (fillers: number) => {
    const n = itemRows.length + fillers;
    const contentH = itemsH - 2 * nominalPad * itemRows.length + fillers * fillerH;
    const specs: Record<Gap, GapSpec> = { ...HIGHLIGHTER_GAPS, rows: rowPadGap(nominalPad, ROW_PAD_LEAST, n) };
    if (!notesFullH) specs.notes = [0, 0];
    const start = tableStart<Gap>(frame, n, ['fields', 'table'], headerH + infoH, { headH: tp.headH + FRAME, firstRowH: tp.rowHeights[0], tailBody, tailGap: ['totals', specs.totals[0]] });
    return fitOnePage(specs, fixedBase + contentH, closingBody, frame, start);
  };
  // Filler rows only while the whole invoice still fits one page.
  let fillers = Math.max(0, target - itemRows.length);
  let fit = plan(fillers);
  while (fillers > 0 && fit.overflow > fit.amount + 1e-9) {
    fillers -= 1;
    fit = plan(fillers);
  }
  const gaps = fit.gaps;
  const padY = Math.round((gaps.rows / (2 * (itemRows.length + fillers))) * 100) / 100;
  const rows = [...itemRows, ...Array.from({ length: fillers }, () => FILLER_ROW)];
  const table: TableSpec = {
    ...base, rows, padY,
    rowStyle: (i) => ({ borderLeftWidth: FRAME, borderRightWidth: FRAME, borderColor: C.ink, ...(i === rows.length - 1 ? { borderBottomWidth: FRAME } : {}) }),
    headerStyle: { backgroundColor: C.yellow, borderTopWidth: FRAME, borderLeftWidth: FRAME, borderRightWidth: FRAME, borderColor: C.ink },
  };
  const rowH = (i: number) => (i < itemRows.length ? tp.rowHeights[i] - 2 * nominalPad : fillerH) + 2 * padY;
  const headH = tp.headH + FRAME;
  const tailH = gaps.totals + tailBody;
  checkRows(itemRows.map((_, i) => rowH(i)), headH, frame, tp);
  checkTail(tailH, headH, rowH(rows.length - 1) + FRAME - HAIR, frame, tp);
  const rowHeights = rows.map((_, i) => rowH(i) + (i === rows.length - 1 ? FRAME - HAIR : 0));
  const guardH = guardHeight(headH, rowH(0), frame, tailH, rows.length);
  const closingH = gaps.closing + closingBody;
  // The last row's frame rule is counted in its row here, so not again in the totals.
  const flow: PlannedFlow = {
    lead: headerH + infoH + gaps.fields + gaps.table, guardH, headH, rowHeights, tailH: tailH - (FRAME - HAIR), trail: notesFullH ? [gaps.notes + notesFullH] : [], closingH,
  };
  return {
    rowHeights, gaps, fillers, padY, table, tailH, guardH, totalsLabelW, totalsValueW,
    notesFlow, ruledLines, closingH, headerH, showName, flow,
  };
}

function TotalsLine({ label, value, plan, strong }: { label: string; value: string; plan: HighlighterPlan; strong?: boolean }) {
  const role = strong ? 'total' : 'totalLabel';
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', height: TOTALS_ROW, paddingHorizontal: PAD_X, backgroundColor: strong ? C.yellow : undefined, borderBottomWidth: strong ? 0 : HAIR, borderBottomColor: C.ink }}>
      <FitText role={role} color={C.ink} width={plan.totalsLabelW} text={label} />
      <FitText role={role} color={C.ink} align="right" width={TOTALS_W - 2 * PAD_X - plan.totalsLabelW} text={value} />
    </View>
  );
}

function HighlighterTotals({ model, plan, width }: { model: InvoiceDocModel; plan: HighlighterPlan; width: number }) {
  const t = model.totals;
  const rows = totalsRows(t, TOTALS_LABELS);
  return (
    <View {...bid('totals')} wrap={false} style={{ paddingTop: plan.gaps.totals, paddingBottom: 1, width }}>
      <View style={{ flexDirection: 'row', justifyContent: 'space-between' }}>
        <View style={{ width: width - TOTALS_W - WORDS_GAP, paddingTop: 6 }}>
          {model.amountInWords ? <AmountInWords model={model} role="small" labelRole="fieldLabel" color={C.ink} /> : null}
          {model.reverseCharge ? <ReverseCharge model={model} role="small" style={{ paddingTop: 4 }} /> : null}
        </View>
        <View style={{ width: TOTALS_W }}>
          {rows.map(([l, v], i) => <TotalsLine key={i} label={l} value={v} plan={plan} />)}
          <TotalsLine label="Total :" value={t.totalText} plan={plan} strong />
        </View>
      </View>
    </View>
  );
}

function HighlighterLayout({ model, frame, logo, prefs, plan: planned }: LayoutProps) {
  const plan = layoutPlan<HighlighterPlan>(planned, () => planHighlighter(model, frame, logo, logoShowsName(model, prefs)));
  const W = frame.contentWidth;
  const s = model.supplier;
  return (
    <View style={{ width: W, flexGrow: 1 }}>
      <OpeningBlocks width={W} gap={plan.gaps.table} guardH={plan.guardH}>
        <Row cols={[{ fill: true }, { fixed: SIDE_W }]} gap={16} style={{ minHeight: plan.headerH }}>
          <View {...bid('doc-title')}>
            <FitText role="title" color={C.ink} text={model.docTitle} />
          </View>
          <View {...bid('supplier')}>
            {logo ? <LogoImage logo={logo} style={{ alignSelf: 'flex-end', marginBottom: 6 }} /> : null}
            {plan.showName ? <FlowText role="sideName" color={C.purple} align="right" text={s.name} roomBelow={sideNameRoom(model)} /> : null}
            <Gstin model={model} role="small" align="right" />
            {s.pan ? <ChunkedText role="small" align="right" fill text={`PAN: ${s.pan}`} /> : null}
            {model.cancelled ? <Txt role="label" color={CANCEL_RED} align="right" style={{ marginTop: CANCELLED_GAP }}>{CANCELLED}</Txt> : null}
          </View>
        </Row>
        <Row cols={[{ fixed: FIELDS_W }, { fill: true }, { fixed: SIDE_W }]} style={{ marginTop: plan.gaps.fields }}>
          <View {...bid('meta')}>
            {fieldRows(model).map(([label, values], i) => (
              <View key={i} style={{ flexDirection: label === BILLED ? 'column' : 'row', marginBottom: label === BILLED ? 0 : 4 }}>
                <Txt role="fieldLabel" color={C.purple} width={label === BILLED ? FIELDS_W : FIELD_LABEL_W} style={label === BILLED ? { marginBottom: 2 } : undefined}>{label}</Txt>
                <View style={{ width: label === BILLED ? FIELDS_W : FIELDS_W - FIELD_LABEL_W }}>
                  <Lines
                    texts={values} role="fieldValue" color={C.ink} whole={label === BILLED ? undefined : { width: FIELDS_W - FIELD_LABEL_W }}
                    rooms={label === BILLED ? billedRooms(model, values) : undefined}
                  />
                  {label === BILLED ? (
                    <>
                      <Gstin model={model} party="client" role="fieldValue" />
                      <PlaceOfSupply model={model} role="fieldValue" />
                    </>
                  ) : null}
                </View>
              </View>
            ))}
          </View>
          <View />
          {model.bank ? <HeadedLines heading={PAY_HEADING} texts={highlighterPayLines(model)} role="small" color={C.ink} /> : <View />}
        </Row>
      </OpeningBlocks>
      <Table spec={plan.table} tail={<HighlighterTotals model={model} plan={plan} width={W - 2 * FRAME} />} tailH={plan.tailH} />
      <ClosingBlocks
        notes={plan.notesFlow ? (
          <NotesList gap={plan.gaps.notes} heading={NOTES_HEADING} lines={model.notesLines} role="notes" width={W} />
        ) : null}
        height={plan.closingH}
        gap={plan.gaps.closing}
        cancelled={model.cancelled}
      >
        <Row cols={[{ fill: true }, { fixed: RULED.w }]} gap={24}>
          <View>
            <Txt role="thanks" color={C.purple} style={{ marginBottom: 10 }}>THANK YOU</Txt>
            {contactsOf(model).map((c, i) => (
              <View key={i} style={{ flexDirection: 'row', marginBottom: 6 }}>
                <ContactIcon kind={c.kind} size={ICON} color={C.purple} />
                <View style={{ marginLeft: 8, width: SIDE_W }}>
                  <AvailableWidthProvider width={SIDE_W}>
                    <Lines texts={c.lines} role="contact" color={C.ink} chunked={c.kind !== 'location'} />
                  </AvailableWidthProvider>
                </View>
              </View>
            ))}
          </View>
          <View>
            {plan.ruledLines.map((line, i) => (
              <View key={i} style={{ height: RULED.h, borderBottomWidth: HAIR, borderBottomColor: C.ink, justifyContent: 'flex-end', paddingBottom: 3 }}>
                {line ? <Txt role="notes" color={C.ink}>{line}</Txt> : null}
              </View>
            ))}
            <View style={{ marginTop: 10 }}>
              <Signatory model={model} width={RULED.w} align="right" rule={null} color={C.ink} />
            </View>
          </View>
        </Row>
      </ClosingBlocks>
    </View>
  );
}

export const highlighterTemplate: TemplateRecord = {
  id: 'highlighter', name: 'Highlighter', family: 'standalone', logoMode: 'opt-in', faces: [], thumbnail: '/templates/highlighter.png',
  version: 1,
  roles: ROLES,
  margins: { top: 50, right: 57.8, bottom: 36, left: 58.1 },
  marginFloor: { top: 36, right: 36, bottom: 30, left: 36 },
  decor: { ink: C.ink },
  chrome: { reserve: 24, color: C.ink, leftWidth: 150, rule: null },
  logo: { optIn: true, defaultOn: false, slot: logoSlotFor('highlighter') },
  plan: (model, frame, logo, prefs) => planHighlighter(model, frame, logo, Boolean(logo) && logoShowsName(model, prefs)),
  tableRows: (plan) => (plan as HighlighterPlan).rowHeights,
  Layout: HighlighterLayout,
};
