// The ledger family ("crimson-grid", "tangerine-ledger"): a title and brand
// header, meta lines, supplier and client side by side, a fully gridded items
// table with an accent header, a gridded totals box with the notes beside it
// when they are short, and the payment method and signatory at the foot.

import { View } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../model/docModel';
import { roleStyle, type Scale } from '../model/typography';
import { footerLineHeight, type PageFrame, type Sides } from '../kit/frame';
import { logoSlotFor } from '../kit/logo';
import type { ColumnSpec } from '../kit/columns';
import { bid, ChunkedText, FitText, FlowText, Row } from '../kit/components';
import { chunkedFit, fittedLine, inkRoomAbove, LEGIBLE_FLOOR, measureRole } from '../kit/measure';
import { codeCell } from '../kit/codeColumn';
import { type Cell } from '../kit/itemsTable';
import { roomForDrawn } from '../kit/roomUnder';
import { gstMeasures, HsnSac, Signatory } from '../gst/blocks';
import {
  amountCell, checkRows, checkTail, fitOnePage, leastGap, tableStart, rateCell, flowLines, guardHeight, lead, layoutPlan, logoShowsName, codeColumnBeside, codeNeed, numberLabel, numberNeed, numberWidths, payToLines, qtyNeed, taxAt, widest, type PlannedFlow,
} from './pagePlan';
import { CancelledStamp, HeadedLines, headedLinesHeight, LogoImage, NotesList, notesListHeight, planTable, stampHeight, Table, type TableSpec, WordsAndCharge, wordsAndChargeHeight } from './parts';
import { totalsAmounts, totalsRowCount, totalsRows, type TotalsLabels } from './totalsRows';
import { inTightest } from '../kit/tighterForm';
import { ClosingBlocks, closingBlockHeight, OpeningBlocks } from './tableFlow';
import { BlockHeading, blockHeadingHeight, type BlockHeadingSpec } from './blockHeading';
import { ClientParty, clientPartyHeight, SupplierParty, supplierPartyHeight, type PartyLook } from './parties';
import type { LayoutLogo, LayoutProps, TemplateRecord } from './types';

export interface LedgerVariant {
  id: 'crimson-grid' | 'tangerine-ledger';
  accent: string;
  ink: string;
  onAccent: string;
  /** Title on the left (crimson) or the right (tangerine). */
  titleSide: 'left' | 'right';
  brandMax: number;
  headerRule: boolean;
  supplierFrac: number;
  partiesGap: number;
  totalsLabelMin: number;
  totalsValueMin: number;
  totalFilled: boolean;
  secondary: string;
}

const poppins = 'Poppins';

function ledgerRoles(text: string): Scale {
  return {
    title: { face: poppins, weight: 700, size: 28, leading: 34, tracking: 0.04, caps: true, minSize: 16.8 },
    brand: { face: poppins, weight: 600, size: 13, leading: 17, minSize: 9 },
    label: { face: text, weight: 600, size: 9.5, leading: 14 },
    heading: { face: text, weight: 600, size: 8, leading: 11.5, tracking: 0.06, caps: true },
    body: { face: text, weight: 400, size: 8.5, leading: 13 },
    bodyStrong: { face: text, weight: 600, size: 8.5, leading: 13 },
    small: { face: text, weight: 400, size: 8, leading: 12 },
    fine: { face: text, weight: 400, size: 7, leading: 10 },
    tableHead: { face: text, weight: 600, size: 8.5, leading: 12 },
    tableBody: { face: text, weight: 400, size: 8.5, leading: 12.5 },
    total: { face: text, weight: 700, size: 9.5, leading: 13.5 },
    footer: { face: text, weight: 400, size: 7 },
  };
}

const GRID = 0.75;
const CELL_PAD_X = 6;
const CELL_PAD_Y = 5;
const TOTALS_PAD_Y = 4;
/** The cells' vertical padding in the tightest form: the grid keeps every row, a little closer. */
const TIGHTEST_CELL_PAD_Y = 3.5;
const TIGHTEST_TOTALS_PAD_Y = 3;
const WORDS_GAP = 10;
const META_GAP = 2.2;
const BRAND_GAP = 8;
/** Crimson's accent rule under the title and brand: the row's padding under them, and how far the rule rises into it. */
const HEADER_RULE = { h: 1.5, padAbove: 4, rise: 2.5 };
const SIGNATURE_W = 200;
const HSN_MAX = 90;
/** The description column's least width. */
const DESCRIPTION_LEAST = 100;
const TOTALS_LABELS: TotalsLabels = { subtotal: 'Sub-Total', discount: 'Discount', taxable: 'Taxable value', tax: taxAt };

export const LEDGER_GAPS = {
  meta: [16, 6],
  parties: [18, 8],
  table: [22, 10],
  totals: [12, 6],
  notes: [14, 8],
  closing: [28, 14],
} as const;
type LedgerGap = keyof typeof LEDGER_GAPS;

const PAY_HEADING = 'Payment method';
const SIGNATORY_HEADING = 'Authorised signatory';
const NOTES_HEADING: BlockHeadingSpec = { text: 'Notes / Terms:', role: 'heading' };
/** The closing's headings, in the accent colour. */
const closingHeading = (v: LedgerVariant, text: string): BlockHeadingSpec => ({ text, role: 'heading', color: v.accent });

const TOTALS_SAMPLE_LABELS = ['Sub-Total', 'Discount', 'Taxable value', 'UTGST @ 14%'];

interface Brand {
  logo: LayoutLogo | null;
  name: string | null;
  nameW: number;
  /** The room under the name's box that its last line's marks may reach into. */
  nameRoom: number;
  width: number;
  height: number;
}

export interface LedgerPlan {
  /** The blocks down the pages as planned (plannedPages tells the pages they take). */
  flow: PlannedFlow;
  /** Row heights as planned (the render hands a long table over in pages already split by them). */
  rowHeights: readonly number[];
  gaps: Record<LedgerGap, number>;
  brand: Brand;
  titleW: number;
  headerH: number;
  metaLines: string[];
  supplierW: number;
  table: TableSpec;
  headH: number;
  labelW: number;
  valueW: number;
  notesBeside: boolean;
  notesW: number;
  tailH: number;
  guardH: number;
  closingH: number;
  payW: number;
  sigW: number;
  /** The totals box's vertical cell padding. */
  totalsPadY: number;
}

const PO_PREFIX = 'PO No: ';

function metaLines(model: InvoiceDocModel): string[] {
  const lines = [`${numberLabel(model, 'Invoice Number')}: ${model.meta.number}`, `Invoice Date: ${model.meta.date}`];
  if (model.meta.dueDate) lines.push(`Due Date: ${model.meta.dueDate}`);
  if (model.client.poNumber) lines.push(`${PO_PREFIX}${model.client.poNumber}`);
  return lines;
}

/** The parties: the supplier's name as a label, the client under an accent heading, the lines under them in the secondary colour. */
const partyLooks = (v: LedgerVariant): { supplier: PartyLook; client: PartyLook } => ({
  supplier: { name: { role: 'label' }, color: v.secondary },
  client: { heading: { text: 'Bill to', role: 'heading', color: v.accent }, name: { role: 'bodyStrong' }, color: v.secondary },
});

/**
 * The room under the header row that the brand's last line may reach into: down to crimson's rule, or
 * down to the meta block, across its least gap (the form drawn closes it no further) and above the
 * ink of its first line (a cancelled stamp's border has none above it).
 */
function roomUnderHeader(v: LedgerVariant, model: InvoiceDocModel, meta: readonly string[], W: number): number {
  if (v.headerRule) return HEADER_RULE.padAbove - HEADER_RULE.rise;
  const least = leastGap(LEDGER_GAPS.meta);
  if (model.cancelled) return least;
  return least + inkRoomAbove('body', meta[0], { size: fittedLine(meta[0], 'body', W, undefined, {}, true).size });
}

function planBrand(model: InvoiceDocModel, logo: LayoutLogo | null, showsName: boolean, maxW: number, nameRoom: number): Brand {
  const name = logo && showsName ? null : model.supplier.name;
  const logoPart = logo ? logo.w + (name ? BRAND_GAP : 0) : 0;
  let nameW = 0;
  if (name) nameW = Math.max(40, Math.min(Math.ceil(measureRole('brand', name)) + 1, maxW - logoPart));
  // The header row stands on the brand block's foot, and the name is centred in it: at worst its box ends there.
  const room = name ? roomForDrawn({ text: name, role: 'brand', width: nameW, as: 'flow' }, nameRoom) : 0;
  const nameH = name ? flowLines(name, 'brand', nameW) * lead('brand', name, room) : 0;
  return { logo, name, nameW, nameRoom: room, width: logoPart + nameW, height: Math.max(logo ? logo.h : 0, nameH) };
}

export function planLedger(v: LedgerVariant, model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null, showsName: boolean): LedgerPlan {
  const W = frame.contentWidth;
  const meta = metaLines(model);
  const brand = planBrand(model, logo, showsName, Math.floor(v.brandMax * W), roomUnderHeader(v, model, meta, W));
  const titleW = Math.max(40, W - brand.width - 16);
  const headerH = Math.max(lead('title'), brand.height) + (v.headerRule ? HEADER_RULE.h : 0);
  const metaH = (model.cancelled ? stampHeight(lead('heading')) + 6 : 0) + meta.length * lead('body') + (meta.length - 1) * META_GAP;

  const supplierW = Math.round(W * v.supplierFrac * 100) / 100;
  const clientW = W - supplierW - v.partiesGap;
  const looks = partyLooks(v);
  const supplierH = supplierPartyHeight(model, looks.supplier, supplierW);
  const clientH = clientPartyHeight(model, looks.client, clientW);
  const partiesH = Math.max(supplierH, clientH);

  // Columns: every number column gets its need first; the description takes the rest.
  const pad = 2 * CELL_PAD_X + GRID + 1;
  const hsn = HsnSac(model);
  // Measured by its codes (a long cell wraps in its column), and never wider than 90 pt.
  const hsnNeed = hsn ? codeNeed(hsn.values, 'tableBody', hsn.header, 'tableHead', 56, pad, HSN_MAX) : null;
  // The description keeps its share of the table: the number columns give way first (see numberWidths).
  const [rateW, qtyW, amountW, hsnBase = 0] = numberWidths(W, 0, [
    numberNeed(model.items.map((it) => it.priceText ?? '—'), 'tableBody', 'Unit Price', 'tableHead', 72, pad),
    qtyNeed(model, 'tableBody', 'Qty', 'tableHead', 40, pad),
    numberNeed(model.items.map((it) => it.amountText), 'tableBody', 'Amount', 'tableHead', 80, pad),
    ...(hsnNeed ? [hsnNeed] : []),
  ]);
  // Its further room comes from the description's, never from the other columns.
  const hsnW = hsn && hsnNeed ? codeColumnBeside({
    texts: hsn.values, descriptions: model.items.map((it) => it.descriptionLines), role: 'tableBody', heading: { text: 'Item & Description', role: 'tableHead' },
    need: hsnNeed.width, base: hsnBase, bound: HSN_MAX, pad, descriptionW: W - rateW - qtyW - amountW - hsnBase, descriptionLeast: DESCRIPTION_LEAST,
    codeInset: 2 * CELL_PAD_X + GRID, descriptionInset: 2 * CELL_PAD_X + 2 * GRID,
  }) : 0;
  const columns: ColumnSpec[] = [{ fill: true, min: DESCRIPTION_LEAST }];
  const header: Cell[] = ['Item & Description'];
  const align: Array<'left' | 'right'> = ['left'];
  if (hsn) {
    columns.push({ fixed: hsnW });
    header.push(hsn.header);
    align.push('left');
  }
  columns.push({ fixed: rateW }, { fixed: qtyW }, { fixed: amountW });
  header.push('Unit Price', 'Qty', 'Amount');
  align.push('right', 'right', 'right');
  const rateText = rateW - 2 * CELL_PAD_X - GRID;
  const rows: Cell[][] = model.items.map((it, i) => {
    const rate = rateCell(it, rateText, 'fine');
    const cells: Cell[] = [it.descriptionLines];
    if (hsn) cells.push(codeCell(hsn.values[i]));
    cells.push(rate, it.qtyText, amountCell(it));
    return cells;
  });
  const spec: TableSpec = {
    columns, width: W, header, rows, roles: { head: 'tableHead', body: 'tableBody' }, align,
    padX: CELL_PAD_X, padY: inTightest() ? TIGHTEST_CELL_PAD_Y : CELL_PAD_Y, border: GRID, borderColor: v.ink, headColor: v.onAccent,
    headerStyle: { backgroundColor: v.accent }, grid: { width: GRID, color: v.ink, headerColor: v.ink, headerEdge: v.ink },
  };

  // Totals box: values get their need first, the labels what is left of the box's limit.
  const t = model.totals;
  const amounts = totalsAmounts(t);
  const boxPad = 2 * CELL_PAD_X + GRID + 1;
  const valueW = Math.max(v.totalsValueMin, Math.ceil(Math.max(widest(amounts, 'body'), measureRole('total', t.totalText)) + boxPad));
  const labels = [...TOTALS_SAMPLE_LABELS, ...t.taxRows.map(taxAt)];
  const labelNeed = Math.max(v.totalsLabelMin, Math.ceil(Math.max(widest(labels, 'body'), measureRole('total', 'Total')) + boxPad));
  const labelW = Math.max(60, Math.min(labelNeed, Math.floor(0.55 * W + 40) - valueW));
  const boxRows = totalsRowCount(t);
  const totalsPadY = inTightest() ? TIGHTEST_TOTALS_PAD_Y : TOTALS_PAD_Y;
  const boxH = boxRows * (lead('body') + 2 * totalsPadY + GRID) + lead('total') + 2 * totalsPadY + GRID + GRID;
  const notesW = W - labelW - valueW - 16;
  const notesH = notesListHeight(NOTES_HEADING, model.notesLines, 'small', notesW);
  const notesBeside = model.notesLines.length > 0 && notesW >= 140 && notesH <= 110;
  const notesFullH = notesBeside ? 0 : notesListHeight(NOTES_HEADING, model.notesLines, 'small', W);
  const tailBody = Math.max(boxH, notesBeside ? notesH : 0) + wordsAndChargeHeight(model, W, WORDS_GAP) + 1;
  // A row too tall for a page (the last, to share one with the totals at their widest gap) draws its codes smaller.
  const tp = planTable(spec, { contentHeight: frame.contentHeight, tailH: LEDGER_GAPS.totals[0] + tailBody });
  const table: TableSpec = { ...spec, rows: tp.rows };

  const sigW = Math.min(SIGNATURE_W, Math.floor(W * 0.4));
  const payW = W - sigW - 24;
  const payLines = payToLines(model);
  const payH = model.bank ? headedLinesHeight(closingHeading(v, PAY_HEADING), payLines, 'small', payW) : 0;
  const sigH = blockHeadingHeight(closingHeading(v, SIGNATORY_HEADING)) + gstMeasures.signatureHeight(model, sigW, { ruleWidth: 0.75 });
  const closingBody = closingBlockHeight(Math.max(payH, sigH), model.cancelled, W);

  const rowsH = tp.rowHeights.reduce((s, h) => s + h, 0);
  const specs: Record<LedgerGap, readonly [number, number]> = { ...LEDGER_GAPS };
  if (!notesFullH) specs.notes = [0, 0];
  const start = tableStart<LedgerGap>(frame, rows.length, ['meta', 'parties', 'table'], headerH + metaH + partiesH, {
    headH: tp.headH, firstRowH: tp.firstRowH, tailBody, tailGap: ['totals', specs.totals[0]],
  });
  const fit = fitOnePage(specs, headerH + metaH + partiesH + tp.headH + rowsH + tailBody + notesFullH + closingBody, closingBody, frame, start);
  const gaps = fit.gaps;
  const tailH = gaps.totals + tailBody;
  checkRows(tp.rowHeights, tp.headH, frame, tp);
  checkTail(tailH, tp.headH, tp.rowHeights[tp.rowHeights.length - 1], frame, tp);
  const guardH = guardHeight(tp.headH, tp.firstRowH, frame, tailH, rows.length);
  const closingH = gaps.closing + closingBody;
  const flow: PlannedFlow = {
    lead: headerH + metaH + partiesH + gaps.meta + gaps.parties + gaps.table,
    guardH, headH: tp.headH, rowHeights: tp.rowHeights, tailH, trail: notesFullH ? [gaps.notes + notesFullH] : [], closingH,
  };
  return {
    rowHeights: tp.rowHeights, gaps, brand, titleW, headerH, metaLines: meta, supplierW, table, headH: tp.headH, labelW, valueW, notesBeside, notesW, tailH,
    guardH, closingH, payW, sigW, totalsPadY, flow,
  };
}

function BrandBlock({ brand, align }: { brand: Brand; align: 'left' | 'right' }) {
  const logo = brand.logo ? <LogoImage logo={brand.logo} /> : null;
  const name = brand.name ? <View style={{ width: brand.nameW }}><FlowText role="brand" width={brand.nameW} align={align} text={brand.name} roomBelow={brand.nameRoom} /></View> : null;
  return (
    <View {...bid('supplier')} style={{ width: brand.width, height: brand.height, flexDirection: 'row', alignItems: 'center' }}>
      {align === 'right' ? name : logo}
      {logo && name ? <View style={{ width: BRAND_GAP }} /> : null}
      {align === 'right' ? logo : name}
    </View>
  );
}

function TotalsCell({ text, role, width, padY, color, bg, first }: { text: string; role: string; width: number; padY: number; color?: string; bg?: string; first?: boolean }) {
  return (
    <View
      style={{
        width, paddingVertical: padY, paddingHorizontal: CELL_PAD_X, borderRightWidth: GRID, borderLeftWidth: first ? GRID : 0,
        borderBottomWidth: GRID, borderColor: '#000000', backgroundColor: bg,
      }}
    >
      <FitText role={role} color={color} align={first ? 'left' : 'right'} width={width - 2 * CELL_PAD_X - GRID * (first ? 2 : 1)} text={text} />
    </View>
  );
}

function LedgerTotals({ v, model, plan }: { v: LedgerVariant; model: InvoiceDocModel; plan: LedgerPlan }) {
  const t = model.totals;
  const rows = totalsRows(t, TOTALS_LABELS);
  const W = plan.table.width;
  const box = (
    <View style={{ width: plan.labelW + plan.valueW, borderTopWidth: GRID, borderTopColor: v.ink }}>
      {rows.map(([label, amount], i) => (
        <View key={i} style={{ flexDirection: 'row' }}>
          <TotalsCell text={label} role="body" width={plan.labelW} padY={plan.totalsPadY} first />
          <TotalsCell text={amount} role="body" width={plan.valueW} padY={plan.totalsPadY} />
        </View>
      ))}
      <View style={{ flexDirection: 'row' }}>
        <TotalsCell text="Total" role="total" width={plan.labelW} padY={plan.totalsPadY} first color={v.totalFilled ? v.onAccent : undefined} bg={v.totalFilled ? v.accent : undefined} />
        <TotalsCell text={t.totalText} role="total" width={plan.valueW} padY={plan.totalsPadY} color={v.totalFilled ? v.onAccent : undefined} bg={v.totalFilled ? v.accent : undefined} />
      </View>
    </View>
  );
  return (
    <View {...bid('totals')} wrap={false} style={{ paddingTop: plan.gaps.totals, paddingBottom: 1 }}>
      <View style={{ flexDirection: 'row', width: W }}>
        <View style={{ width: W - plan.labelW - plan.valueW }}>
          {plan.notesBeside ? <NotesBlock model={model} width={plan.notesW} /> : null}
        </View>
        {box}
      </View>
      <WordsAndCharge model={model} gap={WORDS_GAP} chargeColor={v.secondary} />
    </View>
  );
}

function NotesBlock({ model, width, gap }: { model: InvoiceDocModel; width: number; gap?: number }) {
  return <NotesList heading={NOTES_HEADING} lines={model.notesLines} role="small" width={width} gap={gap} />;
}

function makeLayout(v: LedgerVariant) {
  return function LedgerLayout({ model, frame, logo, prefs, plan: planned }: LayoutProps) {
    const plan = layoutPlan<LedgerPlan>(planned, () => planLedger(v, model, frame, logo, logoShowsName(model, prefs)));
    const W = frame.contentWidth;
    const title = (
      <View {...bid('doc-title')} style={{ width: plan.titleW }}>
        <FitText role="title" color={v.id === 'crimson-grid' ? v.accent : v.ink} align={v.titleSide} width={plan.titleW} text={model.docTitle} />
      </View>
    );
    const brand = <BrandBlock brand={plan.brand} align={v.titleSide === 'left' ? 'right' : 'left'} />;
    const looks = partyLooks(v);
    return (
      <View style={{ width: W, flexGrow: 1 }}>
        <OpeningBlocks width={W} gap={plan.gaps.table} guardH={plan.guardH}>
          <View style={{ flexDirection: 'row', justifyContent: 'space-between', alignItems: 'flex-end', paddingBottom: v.headerRule ? HEADER_RULE.padAbove : 0 }}>
            {v.titleSide === 'left' ? title : brand}
            {v.titleSide === 'left' ? brand : title}
          </View>
          {v.headerRule ? <View style={{ height: HEADER_RULE.h, backgroundColor: v.accent, marginTop: -HEADER_RULE.rise }} /> : null}
          <View {...bid('meta')} style={{ marginTop: plan.gaps.meta, alignItems: v.titleSide === 'left' ? 'flex-start' : 'flex-end' }}>
            {model.cancelled ? <CancelledStamp role="heading" align={v.titleSide} style={{ marginBottom: 6 }} /> : null}
            {plan.metaLines.map((line, i) => (
              // The number and the dates print whole on one line; a PO number wraps.
              line.startsWith(PO_PREFIX)
                ? <FlowText key={i} role="body" align={v.titleSide} width={W} text={line} style={{ marginTop: i > 0 ? META_GAP : 0 }} />
                : <FitText key={i} role="body" align={v.titleSide} width={W} whole text={line} style={{ marginTop: i > 0 ? META_GAP : 0 }} />
            ))}
          </View>
          <Row cols={[{ fixed: plan.supplierW }, { fill: true }]} gap={v.partiesGap} style={{ marginTop: plan.gaps.parties }}>
            <View>
              <SupplierParty model={model} look={looks.supplier} />
            </View>
            <View>
              <ClientParty model={model} look={looks.client} />
            </View>
          </Row>
        </OpeningBlocks>
        <Table spec={plan.table} tail={<LedgerTotals v={v} model={model} plan={plan} />} tailH={plan.tailH} />
        <ClosingBlocks
          notes={model.notesLines.length && !plan.notesBeside ? <NotesBlock model={model} width={W} gap={plan.gaps.notes} /> : null}
          height={plan.closingH}
          gap={plan.gaps.closing}
          cancelled={model.cancelled}
        >
          <Row cols={[{ fill: true }, { fixed: plan.sigW }]} gap={24}>
            {model.bank ? <HeadedLines heading={closingHeading(v, PAY_HEADING)} texts={payToLines(model)} role="small" /> : <View />}
            <View>
              <BlockHeading heading={closingHeading(v, SIGNATORY_HEADING)} />
              <Signatory model={model} width={plan.sigW} align="left" rule={{ width: 0.75, color: v.ink }} />
            </View>
          </Row>
        </ClosingBlocks>
      </View>
    );
  };
}

const CRIMSON: LedgerVariant = {
  id: 'crimson-grid', accent: '#A00000', ink: '#000000', onAccent: '#FFFFFF', titleSide: 'left', brandMax: 0.4, headerRule: true,
  supplierFrac: 0.4804, partiesGap: 16, totalsLabelMin: 96, totalsValueMin: 100, totalFilled: false, secondary: '#333333',
};
const TANGERINE: LedgerVariant = {
  id: 'tangerine-ledger', accent: '#FF5F2F', ink: '#000000', onAccent: '#FFFFFF', titleSide: 'right', brandMax: 0.5, headerRule: false,
  supplierFrac: 0.4453, partiesGap: 12.1, totalsLabelMin: 100, totalsValueMin: 105, totalFilled: true, secondary: '#333333',
};

const CRIMSON_BAND = { height: 63, textTop: 13, color: '#EFEDDF', width: 420 };
const CRIMSON_FOOTER_BOTTOM = 14;

/** The supplier's e-mail and phone, joined by a bar with two spaces on each side (empty without both). */
export const crimsonBandText = (model: InvoiceDocModel): string => [model.supplier.email, model.supplier.phone].filter(Boolean).join('  |  ');

/** The lines of text the band has room for above the footer. */
const bandRoomLines = (): number =>
  Math.floor((CRIMSON_BAND.height - CRIMSON_BAND.textTop - CRIMSON_FOOTER_BOTTOM - footerLineHeight(roleStyle('footer').size)) / lead('small'));

/**
 * The band's texts: the e-mail and phone on one line, or, when together they would shrink under
 * the legible floor, each on its own: the e-mail on one line and the phone on those left, each
 * broken at a space or after punctuation and cut with "…" beyond its lines (the supplier block
 * prints both whole). Each with the lines it keeps to.
 */
function crimsonBandLines(model: InvoiceDocModel, width: number): Array<{ text: string; lines: number; phone: boolean }> {
  const text = crimsonBandText(model);
  if (!text) return [];
  if (fittedLine(text, 'small', width, undefined, {}, true).size >= LEGIBLE_FLOOR) return [{ text, lines: 1, phone: false }];
  const texts = [{ text: model.supplier.email, phone: false }, { text: model.supplier.phone, phone: true }].filter((t) => t.text);
  const room = bandRoomLines();
  return texts.map((t, i) => ({ ...t, lines: i < texts.length - 1 ? 1 : Math.max(1, room - i) }));
}

const sides = (top: number, right: number, bottom: number, left: number): Sides => ({ top, right, bottom, left });

export const crimsonGridTemplate: TemplateRecord = {
  id: 'crimson-grid', name: 'Crimson Grid', family: 'ledger', logoMode: 'default on', faces: [], thumbnail: '/templates/crimson-grid.png',
  version: 1,
  roles: ledgerRoles(poppins),
  margins: sides(53, 59.55, 26, 59.55),
  marginFloor: sides(36, 36, 26, 36),
  decor: {
    ink: CRIMSON.ink,
    everyPage: (frame, model) => {
      const pw = frame.page.width;
      const top = frame.page.height - CRIMSON_BAND.height;
      const w = Math.min(CRIMSON_BAND.width, pw - 2 * frame.pad.left);
      const lines = crimsonBandLines(model, w);
      const drawn = lines.reduce((n, l) => n + (l.lines === 1 ? 1 : chunkedFit(l.text, 'small', w, undefined, {}, l.lines, true).chunks.length), 0);
      return [
        { x: 0, y: top, width: pw, height: CRIMSON_BAND.height, style: { backgroundColor: CRIMSON.accent } },
        ...(lines.length
          ? [{
              x: (pw - w) / 2, y: top + CRIMSON_BAND.textTop, width: w, height: 14 * drawn,
              content: lines.length === 1 && lines[0].lines === 1
                ? <FitText role="small" color={CRIMSON_BAND.color} align="center" width={w} whole text={lines[0].text} />
                : <View>{lines.map((l, i) => <ChunkedText key={i} role="small" color={CRIMSON_BAND.color} align="center" width={w} maxLines={l.lines} cut plannedCut={!l.phone} text={l.text} />)}</View>,
            }]
          : []),
      ];
    },
  },
  chrome: { reserve: 53, bottom: CRIMSON_FOOTER_BOTTOM, color: CRIMSON_BAND.color, bandColor: '#6f6f6f', leftWidth: 140, rule: null },
  logo: { optIn: false, defaultOn: true, slot: logoSlotFor('crimson-grid') },
  plan: (model, frame, logo, prefs) => planLedger(CRIMSON, model, frame, logo, Boolean(logo) && logoShowsName(model, prefs)),
  tableRows: (plan) => (plan as LedgerPlan).rowHeights,
  Layout: makeLayout(CRIMSON),
};

const TAB = { top: { w: 35.1, h: 230.5 }, bottom: { w: 35.3, h: 218.55 }, radius: 17.5 };

export const tangerineLedgerTemplate: TemplateRecord = {
  id: 'tangerine-ledger', name: 'Tangerine Ledger', family: 'ledger', logoMode: 'default on', faces: [], thumbnail: '/templates/tangerine-ledger.png',
  version: 1,
  roles: { ...ledgerRoles('Inter'), title: ledgerRoles(poppins).title, brand: ledgerRoles(poppins).brand },
  margins: sides(46, 59.55, 60, 59.55),
  marginFloor: sides(36, 45, 36, 45),
  decor: {
    ink: TANGERINE.ink,
    everyPage: (frame) => [
      {
        x: frame.page.width - TAB.top.w, y: 0, width: TAB.top.w, height: TAB.top.h,
        style: { backgroundColor: TANGERINE.accent, borderBottomLeftRadius: TAB.radius },
      },
      {
        x: 0, y: frame.page.height - TAB.bottom.h, width: TAB.bottom.w, height: TAB.bottom.h,
        style: { backgroundColor: TANGERINE.accent, borderTopRightRadius: TAB.radius },
      },
    ],
  },
  chrome: { reserve: 16, color: '#6f6f6f', leftWidth: 140, rule: null },
  logo: { optIn: false, defaultOn: true, slot: logoSlotFor('tangerine-ledger') },
  plan: (model, frame, logo, prefs) => planLedger(TANGERINE, model, frame, logo, Boolean(logo) && logoShowsName(model, prefs)),
  tableRows: (plan) => (plan as LedgerPlan).rowHeights,
  Layout: makeLayout(TANGERINE),
};
