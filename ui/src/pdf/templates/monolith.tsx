// "monolith": a huge bold capital title, the meta lines and client in the main
// column beside a supplier side column, a table between heavy ink rules whose
// row padding follows the item count, a fixed-width totals box, and the
// payment information and notes beside the signatory.

import { View } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../model/docModel';
import type { Scale } from '../model/typography';
import type { PageFrame } from '../kit/frame';
import { logoSlotFor } from '../kit/logo';
import { bid, ChunkedText, FitText, FlowText, Row, Txt } from '../kit/components';
import { measureRole } from '../kit/measure';
import { Gstin, gstMeasures, Signatory } from '../gst/blocks';
import { checkRows, checkTail, chunkedLines, fitOnePage, flowLines, tableStart, serviceTable, guardHeight, lead, layoutPlan, linesHeight, repad, rowPadFromGap, rowPadGap, taxAt, widest, CANCEL_RED, type GapSpec, type PlannedFlow } from './pagePlan';
import { LogoImage, NotesList, notesListHeight, planTable, Table, type TableSpec, WordsAndCharge, wordsAndChargeHeight } from './parts';
import { totalsAmounts, totalsRows, type TotalsLabels } from './totalsRows';
import { notesBesideRuledTotals, RuledTotals, ruledTotalsHeight, type RuledTotalsLook } from './ruledTotals';
import { ClosingBlocks, closingBlockHeight, OpeningBlocks } from './tableFlow';
import { BlockHeading, blockHeadingHeight, type BlockHeadingSpec } from './blockHeading';
import { ClientParty, clientPartyHeight, type PartyLook } from './parties';
import type { LayoutLogo, LayoutProps, TemplateRecord } from './types';
import { stackedRooms, type StackedText } from './stackedTexts';

const INK = '#000000';
const GREY = '#555555';
const P = 'Poppins';
const ROLES: Scale = {
  title: { face: P, weight: 700, size: 60.02, leading: 66, caps: true, minSize: 32 },
  meta: { face: P, weight: 400, size: 9, leading: 13 },
  metaStrong: { face: P, weight: 600, size: 9, leading: 13 },
  label: { face: P, weight: 600, size: 8.5, leading: 12.5 },
  body: { face: P, weight: 400, size: 8.5, leading: 12.5 },
  bodyStrong: { face: P, weight: 600, size: 8.5, leading: 12.5 },
  small: { face: P, weight: 400, size: 8, leading: 11.5 },
  fine: { face: P, weight: 400, size: 7, leading: 10 },
  tableHead: { face: P, weight: 600, size: 9, leading: 12, tracking: 0.04, caps: true },
  tableBody: { face: P, weight: 400, size: 8.5, leading: 12.5 },
  tableSub: { face: P, weight: 400, size: 7, leading: 10 },
  totalLabel: { face: P, weight: 400, size: 9, leading: 13 },
  total: { face: P, weight: 700, size: 11, leading: 15 },
  footer: { face: P, weight: 400, size: 7 },
};

const TITLE_INDENT = 15.7;
const SIDE_W = 165;
const SIDE_GAP = 24;
const HEAD_H = 39.3;
const HEAVY = 1.5;
const HAIR = 0.5;
const HAIR_COLOR = '#D6D6D6';
const PAD_X = 6;
const ROW_PAD_LEAST = 6;
const TOTALS = { w: 215.5, label: 108, value: 107.5 };
const WORDS_GAP = 12;
const TOTALS_LOOK: RuledTotalsLook = { rowPad: 2.5, labelColor: GREY, rule: { above: 4, width: HEAVY, color: INK, below: 5 } };
const PAY = { label: 114, colon: 21 };
const NOTES_BESIDE = 120;
const TOTALS_LABELS: TotalsLabels = { subtotal: 'Subtotal', discount: 'Discount', taxable: 'Taxable value', tax: taxAt };

const NOTES_HEADING: BlockHeadingSpec = { text: 'Notes / terms:', role: 'label' };

export const MONOLITH_GAPS = {
  info: [22, 10],
  table: [24, 10],
  totals: [12, 6],
  notes: [14, 8],
  closing: [26, 12],
} as const;
type Gap = keyof typeof MONOLITH_GAPS | 'rows';

/** Row padding by item count: 16 up to 3 items, 12 up to 5, else 8. */
export const monolithRowPad = (items: number): number => (items <= 3 ? 16 : items <= 5 ? 12 : 8);

export interface MonolithPlan {
  /** Row heights as planned (the render hands a long table over in pages already split by them). */
  rowHeights: readonly number[];
  gaps: Record<Gap, number>;
  titleW: number;
  table: TableSpec;
  tailH: number;
  guardH: number;
  closingH: number;
  labelW: number;
  valueW: number;
  /** The room under each of the supplier column's texts (supplierTexts) that its last line's marks may reach into. */
  supplierRooms: number[];
  notesBeside: boolean;
  /** The tightest form's notes, in the room left of the totals when they are no taller: their width, or 0 when they stand elsewhere. */
  notesByTotalsW: number;
  metaLines: Array<{ text: string; red?: boolean; strong?: boolean }>;
  /** The blocks down the pages as planned (plannedPages tells the pages they take). */
  flow: PlannedFlow;
}

function metaLines(model: InvoiceDocModel): MonolithPlan['metaLines'] {
  const out: MonolithPlan['metaLines'] = [];
  if (model.cancelled) out.push({ text: 'CANCELLED', red: true, strong: true });
  out.push({ text: model.meta.date });
  if (model.meta.dueDate) out.push({ text: `Due: ${model.meta.dueDate}` });
  out.push({ text: `${model.meta.numberLabel.toUpperCase()} ${model.meta.number}`, strong: true });
  return out;
}


const CLIENT_LOOK: PartyLook = { heading: { text: 'Billed to:', role: 'label' }, name: { role: 'bodyStrong' }, color: GREY };
const SUPPLIER_HEADING: BlockHeadingSpec = { text: 'Supplier:', role: 'label' };
const PAY_HEADING: BlockHeadingSpec = { text: 'Payment information :', role: 'label' };

/** The client's address and PO number. */
const clientLines = (model: InvoiceDocModel): string[] => [...model.client.addressLines, model.client.poNumber ? `PO: ${model.client.poNumber}` : ''];

/** The supplier column's texts under its heading, as drawn: name, address, phone, e-mail, GSTIN, PAN. */
function supplierTexts(model: InvoiceDocModel): StackedText[] {
  const s = model.supplier;
  return [
    { text: s.name, role: 'bodyStrong', kind: 'flow' as const },
    ...s.addressLines.map((text) => ({ text, role: 'body', kind: 'flow' as const })),
    ...[s.phone, s.email].filter(Boolean).map((text) => ({ text, role: 'body', kind: 'chunked' as const })),
    ...(model.slots.gstin && s.gstin ? [{ text: `GSTIN: ${s.gstin}`, role: 'body', kind: 'whole' as const }] : []),
    ...(s.pan ? [{ text: `PAN: ${s.pan}`, role: 'body', kind: 'chunked' as const }] : []),
  ];
}

function payRows(model: InvoiceDocModel): Array<[string, string]> {
  return model.bank ? model.bank.lines : [];
}

export function planMonolith(model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null): MonolithPlan {
  const W = frame.contentWidth;
  const titleW = W - TITLE_INDENT - (logo ? logo.w + 16 : 0);
  const mainW = W - SIDE_W - SIDE_GAP;
  const meta = metaLines(model);
  const mainH = meta.length * lead('meta') + 14 + clientPartyHeight(model, CLIENT_LOOK, mainW, clientLines(model));
  // Each text's last line may reach under its box above the ink of the text under it; the last
  // text's, into the gap over the table (at least half its least, in the tightest form).
  const supplierStack = supplierTexts(model);
  const supplierRooms = stackedRooms(supplierStack, SIDE_W, MONOLITH_GAPS.table[1] / 2);
  const sideH = blockHeadingHeight(SUPPLIER_HEADING) + supplierStack.reduce((h, t, i) => {
    // The phone, the e-mail and the PAN take their chunks' lines; the GSTIN is drawn whole on one.
    const lines = t.kind === 'flow' ? flowLines(t.text, t.role, SIDE_W) : t.kind === 'chunked' ? chunkedLines(t.text, t.role, SIDE_W) : 1;
    return h + lines * lead(t.role, t.text, supplierRooms[i]);
  }, 0);
  const headerH = Math.max(lead('title'), logo ? logo.h : 0) + Math.max(mainH, sideH);

  const pad = 2 * PAD_X + 1;
  const { rows, columns, align } = serviceTable(model, ['Qty', 'Price', 'Amount'], { qty: 44, price: 80, amount: 84 }, pad, 2 * PAD_X, { table: W });
  const nominalPad = monolithRowPad(rows.length);
  const headPad = (HEAD_H - lead('tableHead') - 2 * HEAVY) / 2;
  const base: TableSpec = {
    columns, width: W,
    header: ['Description', 'Qty', 'Price', 'Amount'], rows, roles: { head: 'tableHead', body: 'tableBody' },
    align, padX: PAD_X, padY: nominalPad, headPadY: headPad, border: HAIR, headBorder: HEAVY,
    borderColor: HAIR_COLOR, headColor: INK, headerStyle: { borderTopWidth: HEAVY, borderTopColor: INK, borderBottomColor: INK },
  };
  const tp = planTable(base);
  const headH = tp.headH + HEAVY;
  const rowsContent = tp.rowHeights.reduce((s, h) => s + h, 0) - 2 * nominalPad * rows.length;

  const t = model.totals;
  const amounts = totalsAmounts(t);
  // The amounts get their need first; the labels keep what is left of the box.
  const valueW = Math.max(TOTALS.value, Math.ceil(Math.max(widest(amounts, 'totalLabel'), measureRole('total', t.totalText))) + 2);
  const labelW = Math.max(60, TOTALS.w - valueW);
  const tailBody = ruledTotalsHeight(t, TOTALS_LOOK) + wordsAndChargeHeight(model, W, WORDS_GAP) + 1;

  const payH = model.bank ? blockHeadingHeight(PAY_HEADING) + linesHeight([model.bank.accountName], 'bodyStrong', mainW)
    + payRows(model).reduce((s, [, v]) => s + linesHeight([v], 'body', mainW - PAY.label - PAY.colon), 0) : 0;
  const notesH = (w: number) => notesListHeight(NOTES_HEADING, model.notesLines, 'small', w);
  const byTotalsW = notesBesideRuledTotals(model, TOTALS_LOOK, W, labelW + valueW, notesH);
  const notesByTotals = byTotalsW > 0;
  const notesBeside = !notesByTotals && notesH(mainW) <= NOTES_BESIDE;
  const notesFullH = notesBeside || notesByTotals ? 0 : notesH(W);
  const mainClosing = payH + (payH && notesBeside && notesH(mainW) ? 12 : 0) + (notesBeside ? notesH(mainW) : 0);
  const sigH = gstMeasures.signatureHeight(model, SIDE_W, { ruleWidth: 0.75 });
  const closingBody = closingBlockHeight(Math.max(mainClosing, sigH), model.cancelled, W);

  const specs: Record<Gap, GapSpec> = { ...MONOLITH_GAPS, rows: rowPadGap(nominalPad, ROW_PAD_LEAST, rows.length) };
  if (!notesFullH) specs.notes = [0, 0];
  const start = tableStart<Gap>(frame, rows.length, ['info', 'table'], headerH, {
    headH, firstRowH: tp.rowHeights[0], tailBody, tailGap: ['totals', specs.totals[0]], rowPad: ['rows', 2 * nominalPad],
  });
  const fit = fitOnePage(specs, headerH + headH + rowsContent + tailBody + notesFullH + closingBody, closingBody, frame, start);
  const gaps = fit.gaps;
  const padY = rowPadFromGap(gaps.rows, rows.length, nominalPad);
  const rowH = (i: number) => repad(tp.rowHeights[i], nominalPad, padY);
  const tailH = gaps.totals + tailBody;
  checkRows(rows.map((_, i) => rowH(i)), headH, frame, tp);
  checkTail(tailH, headH, rowH(rows.length - 1), frame, tp);
  const rowHeights = rows.map((_, i) => rowH(i));
  const guardH = guardHeight(headH, rowH(0), frame, tailH, rows.length);
  const flow = {
    lead: headerH + gaps.info + gaps.table, guardH, headH, rowHeights, tailH,
    trail: notesFullH ? [gaps.notes + notesFullH] : [], closingH: gaps.closing + closingBody,
  };
  return {
    rowHeights, gaps, titleW, table: { ...base, padY }, tailH, guardH, closingH: gaps.closing + closingBody,
    labelW, valueW, supplierRooms, notesBeside, notesByTotalsW: byTotalsW, metaLines: meta, flow,
  };
}

function Notes({ model, width, gap }: { model: InvoiceDocModel; width: number; gap?: number }) {
  return <NotesList heading={NOTES_HEADING} lines={model.notesLines} role="small" color={GREY} width={width} gap={gap} />;
}

function MonolithTotals({ model, plan }: { model: InvoiceDocModel; plan: MonolithPlan }) {
  const t = model.totals;
  return (
    <View {...bid('totals')} wrap={false} style={{ paddingTop: plan.gaps.totals, paddingBottom: 1 }}>
      <RuledTotals
        rows={totalsRows(t, TOTALS_LABELS)} totalText={t.totalText} labelW={plan.labelW} amountW={plan.valueW} look={TOTALS_LOOK}
        beside={plan.notesByTotalsW ? <Notes model={model} width={plan.notesByTotalsW} /> : undefined}
      />
      <WordsAndCharge model={model} gap={WORDS_GAP} color={GREY} />
    </View>
  );
}

/**
 * The supplier column's texts, each with the room under it that its marks may reach into; the
 * address lines, and the phone and e-mail, stand in a block each, as the parts' `Lines` draws them.
 */
function SupplierLines({ model, rooms }: { model: InvoiceDocModel; rooms: readonly number[] }) {
  const texts = supplierTexts(model);
  const drawn = texts.map((t, i) =>
    t.kind === 'whole' ? <Gstin key={i} model={model} color={GREY} />
      : t.kind === 'chunked' ? <ChunkedText key={i} role={t.role} color={GREY} text={t.text} roomBelow={rooms[i]} />
        : <FlowText key={i} role={t.role} color={i === 0 ? undefined : GREY} text={t.text} roomBelow={rooms[i]} />);
  const address = 1 + model.supplier.addressLines.length;
  const contacts = address + [model.supplier.phone, model.supplier.email].filter(Boolean).length;
  return (
    <>
      {drawn[0]}
      {address > 1 ? <View>{drawn.slice(1, address)}</View> : null}
      {contacts > address ? <View>{drawn.slice(address, contacts)}</View> : null}
      {drawn.slice(contacts)}
    </>
  );
}

function MonolithLayout({ model, frame, logo, plan: planned }: LayoutProps) {
  const plan = layoutPlan<MonolithPlan>(planned, () => planMonolith(model, frame, logo));
  const W = frame.contentWidth;
  const mainW = W - SIDE_W - SIDE_GAP;
  const s = model.supplier;
  return (
    <View style={{ width: W, flexGrow: 1 }}>
      <OpeningBlocks width={W} gap={plan.gaps.table} guardH={plan.guardH}>
        <View style={{ flexDirection: 'row', justifyContent: 'space-between', alignItems: 'flex-start' }}>
          <View {...bid('doc-title')} style={{ marginLeft: TITLE_INDENT, width: plan.titleW }}>
            <FitText role="title" color={INK} width={plan.titleW} text={model.docTitle} />
          </View>
          {logo ? <LogoImage logo={logo} /> : null}
        </View>
        <Row cols={[{ fill: true }, { fixed: SIDE_W }]} gap={SIDE_GAP} style={{ marginTop: plan.gaps.info }}>
          <View>
            <View {...bid('meta')} style={{ marginBottom: 14 }}>
              {plan.metaLines.map((m, i) => (
                <FitText key={i} role={m.strong ? 'metaStrong' : 'meta'} color={m.red ? CANCEL_RED : INK} width={mainW} whole text={m.text} />
              ))}
            </View>
            <ClientParty model={model} look={CLIENT_LOOK} lines={clientLines(model)} />
          </View>
          <View {...bid('supplier')}>
            <BlockHeading heading={SUPPLIER_HEADING} />
            <SupplierLines model={model} rooms={plan.supplierRooms} />
          </View>
        </Row>
      </OpeningBlocks>
      <Table spec={plan.table} tail={<MonolithTotals model={model} plan={plan} />} tailH={plan.tailH} />
      <ClosingBlocks
        notes={!plan.notesBeside && !plan.notesByTotalsW ? <Notes model={model} width={W} gap={plan.gaps.notes} /> : null}
        height={plan.closingH}
        gap={plan.gaps.closing}
        cancelled={model.cancelled}
      >
        <Row cols={[{ fill: true }, { fixed: SIDE_W }]} gap={SIDE_GAP}>
          <View>
            {model.bank ? (
              <View>
                <BlockHeading heading={PAY_HEADING} />
                <FlowText role="bodyStrong" text={model.bank.accountName} />
                {payRows(model).map(([label, value], i) => (
                  <View key={i} style={{ flexDirection: 'row' }}>
                    <Txt role="body" color={GREY} width={PAY.label}>{label}</Txt>
                    <Txt role="body" color={GREY} width={PAY.colon}>:</Txt>
                    <FlowText role="body" width={mainW - PAY.label - PAY.colon} text={value} />
                  </View>
                ))}
              </View>
            ) : null}
            {plan.notesBeside && model.notesLines.length ? (
              <View style={{ marginTop: model.bank ? 12 : 0 }}>
                <Notes model={model} width={mainW} />
              </View>
            ) : null}
          </View>
          <Signatory model={model} width={SIDE_W} align="left" rule={{ width: 0.75, color: INK }} />
        </Row>
      </ClosingBlocks>
    </View>
  );
}

export const monolithTemplate: TemplateRecord = {
  id: 'monolith', name: 'Monolith', family: 'standalone', logoMode: 'default on', faces: [], thumbnail: '/templates/monolith.png',
  version: 1,
  roles: ROLES,
  margins: { top: 33, right: 35, bottom: 22, left: 35 },
  marginFloor: { top: 24, right: 30, bottom: 18, left: 30 },
  decor: { ink: INK },
  chrome: { reserve: 16, color: INK, leftWidth: 150, rule: null },
  logo: { optIn: false, defaultOn: true, slot: logoSlotFor('monolith') },
  plan: (model, frame, logo) => planMonolith(model, frame, logo),
  tableRows: (plan) => (plan as MonolithPlan).rowHeights,
  Layout: MonolithLayout,
};
