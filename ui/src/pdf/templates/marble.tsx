// "marble": a widely spaced capital title under a marbled top band, meta lines
// with the amount due, three party columns, a banded table whose row padding
// follows the item count, and a marbled bottom band on every page carrying the
// supplier's name, address and contacts.

import { Defs, LinearGradient, Rect, Stop, Svg, View } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../model/docModel';
import { roleMinSize, type RoleRef, type Scale } from '../model/typography';
import type { PageFrame } from '../kit/frame';
import { logoSlotFor } from '../kit/logo';
import { inTightest } from '../kit/tighterForm';
import { bid, ChunkedText, FitText, FlowText, Row, Txt, type DecorItem } from '../kit/components';
import { lineCount, measureRole } from '../kit/measure';
import { Gstin, gstMeasures, PlaceOfSupply, Signatory } from '../gst/blocks';
import {
  checkRows, checkTail, chunkedLines, fitOnePage, flowLines, hundredths, tableStart, smallerLogos, serviceTable, guardHeight, lead, layoutPlan, payToLines, repad, rowPadFromGap, rowPadGap, taxSpace, widest, CANCEL_RED,
  type GapSpec, type PlannedFlow,
} from './pagePlan';
import { LogoImage, NotesList, notesListHeight, planTable, Table, type TableSpec, WordsAndCharge, wordsAndChargeHeight } from './parts';
import { totalsAmounts, totalsRows, type TotalsLabels } from './totalsRows';
import { notesBesideRuledTotals, RuledTotals, ruledTotalsHeight, type RuledTotalsLook } from './ruledTotals';
import { ClosingBlocks, closingBlockHeight, OpeningBlocks } from './tableFlow';
import { stackRooms, type TextUnder } from '../kit/roomUnder';
import type { BlockHeadingSpec } from './blockHeading';
import type { LayoutLogo, LayoutProps, TemplateRecord } from './types';

const C = { ink: '#000000', rule: '#E7E1E6', row: '#F7F7F8', marbleA: '#F4F3F5', marbleB: '#ECEAEE', grey: '#4A4A4A' } as const;

const L = 'Lustria';
const N = 'Now';
const ROLES: Scale = {
  title: { face: L, weight: 400, size: 30, leading: 36, tracking: 0.3, caps: true, minSize: 18 },
  number: { face: N, weight: 400, size: 9.5, leading: 13 },
  heading: { face: L, weight: 400, size: 9, leading: 12, tracking: 0.15, caps: true },
  meta: { face: N, weight: 400, size: 9, leading: 13 },
  metaStrong: { face: N, weight: 700, size: 9, leading: 13 },
  body: { face: N, weight: 400, size: 8.5, leading: 12.5 },
  bodyStrong: { face: N, weight: 700, size: 8.5, leading: 12.5 },
  small: { face: N, weight: 400, size: 8, leading: 11.5 },
  fine: { face: N, weight: 400, size: 7, leading: 10 },
  tableHead: { face: L, weight: 400, size: 8.5, leading: 11, tracking: 0.12, caps: true },
  tableBody: { face: N, weight: 400, size: 8.5, leading: 12.5 },
  tableSub: { face: N, weight: 400, size: 7, leading: 10 },
  totalLabel: { face: N, weight: 400, size: 9, leading: 13 },
  total: { face: L, weight: 400, size: 12, leading: 16, tracking: 0.1, caps: true },
  bandName: { face: L, weight: 400, size: 10, leading: 13, minSize: 7 },
  band: { face: N, weight: 400, size: 8, leading: 11, minSize: 6 },
  footer: { face: N, weight: 400, size: 7 },
};

const TOP_BAND = 64;
const BOTTOM_BAND = 130;
const BAND_NAME_X = 40.7;
const BAND_NAME_W = 190;
const BAND_CONTACT_X = 197.8;
const BAND_TEXT_TOP = 22;
const PAD_X = 6;
const HEAD_PAD_Y = 6;
const RULE = 0.75;
const TOTALS_W = 230;
const WORDS_GAP = 12;
const TOTALS_LOOK: RuledTotalsLook = { rowPad: 2, labelColor: C.grey, amountColor: C.ink, rule: { above: 6, width: RULE, color: C.ink, below: 6 } };
const SIG_W = 180;
const PARTY_GAP = 18;
/** The room between a logo drawn beside the title (in the tightest form) and the title. */
const LOGO_BESIDE_GAP = 10;
/** The meta column right of the title, and the room before it. */
const META_W = 190;
const META_GAP = 10;
/** The share of its letter spacing the title keeps at the least beside the logo. */
const TITLE_LEAST_TRACKING = 0.5;
const TOTALS_LABELS: TotalsLabels = { subtotal: 'Subtotal', discount: 'Discount', taxable: 'Taxable value', tax: taxSpace };

const NOTES_HEADING: BlockHeadingSpec = { text: 'Notes:', role: 'heading', gap: 4 };

export const MARBLE_GAPS = {
  parties: [24, 6],
  table: [22, 6],
  totals: [12, 4],
  notes: [14, 6],
  closing: [24, 8],
} as const;
type Gap = keyof typeof MARBLE_GAPS | 'rows';

/** Row padding by item count: 7.3 up to 8 items, 6 up to 14, else 4.5. */
export const marbleRowPad = (items: number): number => (items <= 8 ? 7.3 : items <= 14 ? 6 : 4.5);
const ROW_PAD_LEAST = 3.5;

export interface MarblePlan {
  /** The logo as drawn: the placed one, or smaller to keep the invoice on one page or its title whole beside it. */
  logo: LayoutLogo | null;
  /** The logo is drawn beside the title rather than above it (the tightest form's denser header). */
  logoBeside: boolean;
  /** The title's role: its own, or with its letter spacing closed to keep it whole beside the logo. */
  titleRole: RoleRef;
  /** Row heights as planned (the render hands a long table over in pages already split by them). */
  rowHeights: readonly number[];
  gaps: Record<Gap, number>;
  table: TableSpec;
  tailH: number;
  guardH: number;
  closingH: number;
  /** Each party's lines; the supplier's phone and e-mail (`contacts`) broken as contacts are, then its PAN (`after`). */
  parties: Array<{ heading: string; lines: string[]; strong?: string; gst?: boolean; contacts?: string[]; after?: string[] }>;
  metaLines: Array<{ label: string; value: string }>;
  valueW: number;
  /** The tightest form's notes, in the room left of the totals when they are no taller: their width, or 0 when they stand under the totals. */
  notesByTotalsW: number;
  /** The blocks down the pages as planned (plannedPages tells the pages they take). */
  flow: PlannedFlow;
}

/** "Issued:", "Due:" (or "On Receipt" without a due date) and "Amount due:". */
export function marbleMeta(model: InvoiceDocModel): Array<{ label: string; value: string }> {
  return [
    { label: 'Issued: ', value: model.meta.date },
    { label: 'Due: ', value: model.meta.dueDate ?? 'On Receipt' },
    { label: 'Amount due: ', value: model.totals.totalText },
  ];
}

function parties(model: InvoiceDocModel): MarblePlan['parties'] {
  const s = model.supplier;
  const out: MarblePlan['parties'] = [
    { heading: 'Bill to:', strong: model.client.name, lines: [...model.client.addressLines, model.client.poNumber ? `PO: ${model.client.poNumber}` : ''].filter(Boolean), gst: true },
  ];
  if (model.bank) out.push({ heading: 'Payable to:', lines: payToLines(model) });
  out.push({ heading: 'Supplier:', strong: s.name, lines: s.addressLines.filter(Boolean), contacts: [s.phone, s.email].filter(Boolean), after: s.pan ? [`PAN: ${s.pan}`] : [] });
  return out;
}

type Party = MarblePlan['parties'][number];

/** A party's lines under its name as PartyLines draws them, the contacts broken as contacts are. */
const partyLines = (p: Party): Array<{ text: string; contact: boolean }> => [
  ...p.lines.map((text) => ({ text, contact: false })), ...(p.contacts ?? []).map((text) => ({ text, contact: true })), ...(p.after ?? []).map((text) => ({ text, contact: false })),
];

/**
 * The room under a party's name and each of its lines at its column's width that their marks may
 * reach into: above the ink of the next text, under the last the least gap to the table.
 */
function partyRooms(model: InvoiceDocModel, p: Party, supplier: boolean, width: number): number[] {
  const body = (text: string | undefined | false, as: TextUnder['as']): TextUnder => ({ text, role: 'body', width, as });
  const gstin = p.gst ? model.client.gstin : supplier && model.slots.gstin && model.supplier.gstin;
  return stackRooms([
    { text: p.strong, role: 'bodyStrong', width, as: 'flow' }, ...partyLines(p).map((t) => body(t.text, t.contact ? 'chunked' : 'flow')),
    body(gstin && `GSTIN: ${gstin}`, 'whole'), body(p.gst && model.client.posLabel && `Place of Supply: ${model.client.posLabel}`, 'flow'),
  ], MARBLE_GAPS.table[1]);
}

/** A party's name and lines as tall as the room under each lets its lines be. */
function partyTextHeight(model: InvoiceDocModel, p: Party, supplier: boolean, width: number): number {
  const rooms = partyRooms(model, p, supplier, width);
  const lines = partyLines(p);
  return (p.strong ? flowLines(p.strong, 'bodyStrong', width) * lead('bodyStrong', p.strong, rooms[0]) : 0)
    + lines.reduce((h, t, k) => h + (!t.text ? 0 : t.contact ? chunkedLines(t.text, 'body', width) : flowLines(t.text, 'body', width)) * lead('body', t.text, rooms[1 + k]), 0);
}

/** The title's width: the content width less the meta column, and less the logo when it stands beside the title. */
const titleWidth = (W: number, beside: LayoutLogo | null): number => W - (META_W + META_GAP) - (beside ? beside.w + LOGO_BESIDE_GAP : 0);

/**
 * The logo and the title as drawn. In the tightest form the logo stands beside the title when the
 * title keeps its least size whole there: its letter spacing closes as far as it needs, to half its
 * own, and failing that the logo is drawn smaller (smallerLogos); beside the smallest logo the
 * spacing closes on, to none (the logo above the title would make the header taller); else the
 * logo stands above it.
 */
function marbleHead(model: InvoiceDocModel, W: number, logo: LayoutLogo | null): Pick<MarblePlan, 'logo' | 'logoBeside' | 'titleRole'> {
  if (!logo || !inTightest()) return { logo, logoBeside: false, titleRole: 'title' };
  const title = ROLES.title;
  const own = title.tracking ?? 0;
  const least = Math.min(title.size, roleMinSize(title));
  const logos = [logo, ...smallerLogos(logo)];
  const tries: Array<[LayoutLogo, number]> = [...logos.map((l): [LayoutLogo, number] => [l, own * TITLE_LEAST_TRACKING]), [logos[logos.length - 1], 0]];
  for (const [drawn, floor] of tries) {
    const width = titleWidth(W, drawn);
    for (let tracking = own; tracking >= floor - 0.000001; tracking = hundredths(tracking - 0.01)) {
      const role: RoleRef = tracking === own ? 'title' : { ...title, tracking };
      if (measureRole(role, model.docTitle, { size: least }) <= width + 0.000001) return { logo: drawn, logoBeside: true, titleRole: role };
    }
  }
  return { logo, logoBeside: false, titleRole: 'title' };
}

/** The plan of a marble invoice; when it would spill onto a second page, its logo drawn smaller if that keeps it on one. */
export function planMarble(model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null): MarblePlan {
  const plan = planMarbleWith(model, frame, logo);
  if (plan.fits || !logo) return plan;
  for (const smaller of smallerLogos(logo)) {
    const p = planMarbleWith(model, frame, smaller);
    if (p.fits) return p;
  }
  return plan;
}

function planMarbleWith(model: InvoiceDocModel, frame: PageFrame, placed: LayoutLogo | null): MarblePlan & { fits: boolean } {
  const W = frame.contentWidth;
  const meta = marbleMeta(model);
  const metaH = (model.cancelled ? lead('metaStrong') : 0) + meta.length * lead('meta');
  const { logo, logoBeside, titleRole } = marbleHead(model, W, placed);
  const titleH = Math.max(lead('title') + lead('number') + 2, metaH);
  const headH0 = !logo ? titleH : logoBeside ? Math.max(logo.h, titleH) : logo.h + 10 + titleH;
  const ps = parties(model);
  const colW = (W - PARTY_GAP * (ps.length - 1)) / ps.length;
  const partiesH = Math.max(...ps.map((p, i) => lead('heading') + 4 + partyTextHeight(model, p, i === ps.length - 1, colW)
    + (p.gst ? (gstMeasures.gstinLines(model, 'client') + gstMeasures.placeOfSupplyLines(model, 'body', colW)) * lead('body')
      : i === ps.length - 1 ? gstMeasures.gstinLines(model) * lead('body') : 0)));

  const pad = 2 * PAD_X + 1;
  const { rows, columns, align } = serviceTable(model, ['Qty', 'Rate', 'Amount'], { qty: 44, price: 80, amount: 84 }, pad, 2 * PAD_X, { table: W });
  const nominalPad = marbleRowPad(rows.length);
  const base: TableSpec = {
    columns, width: W,
    header: ['Description', 'Qty', 'Rate', 'Amount'], rows, roles: { head: 'tableHead', body: 'tableBody' },
    align, padX: PAD_X, padY: nominalPad, headPadY: HEAD_PAD_Y, border: RULE, headBorder: RULE,
    borderColor: C.rule, headColor: C.ink, rowStyle: (i) => (i % 2 === 1 ? { backgroundColor: C.row } : {}),
  };
  const tp = planTable(base);
  const rowsContent = tp.rowHeights.reduce((s, h) => s + h, 0) - 2 * nominalPad * rows.length;

  const t = model.totals;
  const amounts = totalsAmounts(t);
  const valueW = Math.min(TOTALS_W - 70, Math.max(100, Math.ceil(Math.max(widest(amounts, 'totalLabel'), measureRole('total', t.totalText))) + 2));
  const tailBody = ruledTotalsHeight(t, TOTALS_LOOK) + wordsAndChargeHeight(model, W, WORDS_GAP) + 1;
  const notesByTotalsW = notesBesideRuledTotals(model, TOTALS_LOOK, W, TOTALS_W, (w) => notesListHeight(NOTES_HEADING, model.notesLines, 'small', w));
  const notesH = notesByTotalsW ? 0 : notesListHeight(NOTES_HEADING, model.notesLines, 'small', W);
  const closingBody = closingBlockHeight(gstMeasures.signatureHeight(model, SIG_W, { ruleWidth: RULE }), model.cancelled, W);

  const specs: Record<Gap, GapSpec> = { ...MARBLE_GAPS, rows: rowPadGap(nominalPad, ROW_PAD_LEAST, rows.length) };
  if (!notesH) specs.notes = [0, 0];
  const start = tableStart<Gap>(frame, rows.length, ['parties', 'table'], headH0 + partiesH, {
    headH: tp.headH, firstRowH: tp.rowHeights[0], tailBody, tailGap: ['totals', specs.totals[0]], rowPad: ['rows', 2 * nominalPad],
  });
  const fit = fitOnePage(specs, headH0 + partiesH + tp.headH + rowsContent + tailBody + notesH + closingBody, closingBody, frame, start);
  const gaps = fit.gaps;
  const padY = rowPadFromGap(gaps.rows, rows.length, nominalPad);
  const table = { ...base, padY };
  const rowH = (i: number) => repad(tp.rowHeights[i], nominalPad, padY);
  const tailH = gaps.totals + tailBody;
  checkRows(rows.map((_, i) => rowH(i)), tp.headH, frame, tp);
  checkTail(tailH, tp.headH, rowH(rows.length - 1), frame, tp);
  const rowHeights = rows.map((_, i) => rowH(i));
  const guardH = guardHeight(tp.headH, rowH(0), frame, tailH, rows.length);
  const closingH = gaps.closing + closingBody;
  const flow = { lead: headH0 + gaps.parties + partiesH + gaps.table, guardH, headH: tp.headH, rowHeights, tailH, trail: notesH ? [gaps.notes + notesH] : [], closingH };
  return {
    rowHeights, gaps, table, tailH, guardH, closingH,
    parties: ps, metaLines: meta, valueW, logo, logoBeside, titleRole, notesByTotalsW, fits: fit.fits, flow,
  };
}

/** A party's lines one under the other, its phone and e-mail broken as contacts are. */
function PartyLines({ party, rooms }: { party: Party; rooms: readonly number[] }) {
  const texts = partyLines(party);
  if (texts.length === 0) return null;
  return (
    <View>
      {texts.map((t, i) => (t.contact
        ? <ChunkedText key={i} role="body" color={C.grey} text={t.text} roomBelow={rooms[i]} />
        : <FlowText key={i} role="body" color={C.grey} text={t.text} roomBelow={rooms[i]} />))}
    </View>
  );
}

function MarbleNotes({ model, width, gap }: { model: InvoiceDocModel; width: number; gap?: number }) {
  return <NotesList gap={gap} heading={NOTES_HEADING} lines={model.notesLines} role="small" color={C.grey} width={width} />;
}

function MarbleTotals({ model, plan }: { model: InvoiceDocModel; plan: MarblePlan }) {
  const t = model.totals;
  return (
    <View {...bid('totals')} wrap={false} style={{ paddingTop: plan.gaps.totals, paddingBottom: 1 }}>
      <RuledTotals
        rows={totalsRows(t, TOTALS_LABELS)} totalText={t.totalText} labelW={TOTALS_W - plan.valueW} amountW={plan.valueW} look={TOTALS_LOOK}
        beside={plan.notesByTotalsW ? <MarbleNotes model={model} width={plan.notesByTotalsW} /> : undefined}
      />
      <WordsAndCharge model={model} gap={WORDS_GAP} color={C.grey} />
    </View>
  );
}

function MarbleLayout({ model, frame, logo, plan: planned }: LayoutProps) {
  const plan = layoutPlan<MarblePlan>(planned, () => planMarble(model, frame, logo));
  const shown = plan.logo;
  const W = frame.contentWidth;
  const titleW = titleWidth(W, plan.logoBeside ? shown : null);
  const ps = plan.parties;
  const last = ps.length - 1;
  const colW = (W - PARTY_GAP * last) / ps.length;
  return (
    <View style={{ width: W, flexGrow: 1 }}>
      <OpeningBlocks width={W} gap={plan.gaps.table} guardH={plan.guardH}>
        {shown && !plan.logoBeside ? <LogoImage logo={shown} style={{ marginBottom: 10 }} /> : null}
        <View style={{ flexDirection: 'row', justifyContent: 'space-between', alignItems: 'flex-start' }}>
          {shown && plan.logoBeside ? <LogoImage logo={shown} style={{ marginRight: LOGO_BESIDE_GAP }} /> : null}
          <View {...bid('doc-title')} style={{ flexGrow: 1 }}>
            <FitText role={plan.titleRole} width={titleW} text={model.docTitle} />
            <FitText role="number" color={C.grey} width={titleW} whole text={`${model.meta.numberLabel} ${model.meta.number}`} style={{ marginTop: 2 }} />
          </View>
          <View {...bid('meta')} style={{ width: META_W, alignItems: 'flex-end' }}>
            {model.cancelled ? <Txt role="metaStrong" color={CANCEL_RED} align="right">CANCELLED</Txt> : null}
            {plan.metaLines.map((m, i) => (
              <FitText key={i} role={i === 2 ? 'metaStrong' : 'meta'} align="right" width={META_W} whole text={`${m.label}${m.value}`} />
            ))}
          </View>
        </View>
        <Row cols={ps.map(() => ({ fill: false, frac: 1 / ps.length }))} gap={PARTY_GAP} style={{ marginTop: plan.gaps.parties }}>
          {ps.map((p, i) => {
            const rooms = partyRooms(model, p, i === last, colW);
            return (
            <View key={i} {...(i === last ? bid('supplier') : {})}>
              <Txt role="heading" style={{ marginBottom: 4 }}>{p.heading}</Txt>
              {p.strong ? <FlowText role="bodyStrong" text={p.strong} roomBelow={rooms[0]} /> : null}
              <PartyLines party={p} rooms={rooms.slice(1)} />
              {p.gst ? (
                <>
                  <Gstin model={model} party="client" color={C.grey} />
                  <PlaceOfSupply model={model} color={C.grey} />
                </>
              ) : i === last ? (
                <Gstin model={model} color={C.grey} />
              ) : null}
            </View>
            );
          })}
        </Row>
      </OpeningBlocks>
      <Table spec={plan.table} tail={<MarbleTotals model={model} plan={plan} />} tailH={plan.tailH} />
      <ClosingBlocks
        notes={model.notesLines.length && !plan.notesByTotalsW ? <MarbleNotes model={model} width={W} gap={plan.gaps.notes} /> : null}
        height={plan.closingH}
        gap={plan.gaps.closing}
        cancelled={model.cancelled}
      >
        <View style={{ alignSelf: 'flex-end', width: SIG_W }}>
          <Signatory model={model} width={SIG_W} align="right" rule={{ width: RULE, color: C.ink }} />
        </View>
      </ClosingBlocks>
    </View>
  );
}

function MarbleBand({ width, height, id }: { width: number; height: number; id: string }) {
  return (
    <Svg width={width} height={height} viewBox={`0 0 ${width} ${height}`} style={{ width, height } as never}>
      <Defs>
        <LinearGradient id={id} x1="0" y1="0" x2="1" y2="1">
          <Stop offset="0" stopColor={C.marbleA} />
          <Stop offset="0.55" stopColor={C.marbleB} />
          <Stop offset="1" stopColor={C.marbleA} />
        </LinearGradient>
      </Defs>
      <Rect x={0} y={0} width={width} height={height} fill={`url(#${id})`} />
    </Svg>
  );
}

interface BandLine {
  text: string;
  role: 'bandName' | 'band';
  /** Lines it may take; a text whose longest word does not fit the column is shrunk onto one line instead. */
  maxLines: number;
  shrink: boolean;
  /** It takes more lines than the band leaves it, and is cut with "…" after those. */
  cut: boolean;
}

/**
 * The bottom band's supplier lines: the name and the address lines, which
 * together take at most 5 drawn lines on A4 and 4 on LETTER: the name as many
 * as it needs, the address lines what is left.
 */
export function bandNameLines(model: InvoiceDocModel, frame: PageFrame, width: number): BandLine[] {
  let left = frame.page.id === 'LETTER' ? 4 : 5;
  const out: BandLine[] = [];
  [model.supplier.name, ...model.supplier.addressLines].forEach((text, i) => {
    if (left <= 0) return;
    const role = i === 0 ? 'bandName' : 'band';
    // A word wider than the column (a name written without spaces too) is shrunk onto one line.
    const shrink = Math.max(...text.split(' ').map((w) => measureRole(role, w))) > width;
    const needs = shrink ? 1 : lineCount(text, role, width);
    const maxLines = Math.min(left, needs);
    out.push({ text, role, maxLines, shrink, cut: needs > maxLines });
    left -= maxLines;
  });
  return out;
}

function marbleBands(frame: PageFrame, model: InvoiceDocModel): DecorItem[] {
  const pw = frame.page.width;
  const H = frame.page.height;
  const top = H - BOTTOM_BAND;
  const texts = [model.supplier.name, ...model.supplier.addressLines];
  const nameW = Math.min(BAND_NAME_W, Math.ceil(Math.max(...texts.map((l, i) => measureRole(i === 0 ? 'bandName' : 'band', l)))) + 1);
  const lines = bandNameLines(model, frame, nameW);
  const contactX = Math.max(BAND_CONTACT_X, BAND_NAME_X + nameW + 12);
  const contactW = Math.max(40, pw - BAND_NAME_X - contactX);
  const contacts = [{ text: model.supplier.phone, phone: true }, { text: model.supplier.email, phone: false }].filter((c) => c.text);
  const items: DecorItem[] = [
    { x: 0, y: 0, width: pw, height: TOP_BAND, content: <MarbleBand width={pw} height={TOP_BAND} id="marbleTop" /> },
    { x: 0, y: top, width: pw, height: BOTTOM_BAND, content: <MarbleBand width={pw} height={BOTTOM_BAND} id="marbleBottom" /> },
    {
      x: BAND_NAME_X, y: top + BAND_TEXT_TOP, width: nameW, height: BOTTOM_BAND - BAND_TEXT_TOP,
      // A line whose longest word does not fit the column is shrunk onto one line.
      content: (
        <View>
          {lines.map((l, i) => (l.shrink
            ? <FitText key={i} role={l.role} width={nameW} text={l.text} plannedCut />
            : <Txt key={i} role={l.role} width={nameW} maxLines={l.maxLines} plannedCut={l.cut}>{l.text}</Txt>))}
        </View>
      ),
    },
  ];
  if (contacts.length) {
    items.push({
      x: contactX, y: top + BAND_TEXT_TOP + 2, width: contactW, height: 2 * 11,
      content: (
        <View>
          {/* Each on one line, shrunk, else cut with "…" at a space or after punctuation: the supplier block prints both whole (a phone cut costs it a number: not planned). */}
          {contacts.map((c, i) => <ChunkedText key={i} role="band" width={contactW} maxLines={1} cut plannedCut={!c.phone} text={c.text} />)}
        </View>
      ),
    });
  }
  return items;
}

export const marbleTemplate: TemplateRecord = {
  id: 'marble', name: 'Marble', family: 'standalone', logoMode: 'opt-in', faces: ['Now'], thumbnail: '/templates/marble.png',
  version: 1,
  roles: ROLES,
  margins: { top: 86, right: 45.8, bottom: 24, left: 31.5 },
  marginFloor: { top: 86, right: 31.5, bottom: 24, left: 31.5 },
  decor: { ink: C.ink, everyPage: marbleBands },
  chrome: { reserve: BOTTOM_BAND + 12 - 24, bottom: 14, color: C.ink, footerName: false, bandInset: 7, rule: null },
  logo: { optIn: true, defaultOn: false, slot: logoSlotFor('marble') },
  plan: (model, frame, logo) => planMarble(model, frame, logo),
  tableRows: (plan) => (plan as MarblePlan).rowHeights,
  Layout: MarbleLayout,
};
