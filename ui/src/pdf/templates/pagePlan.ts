// Page planning shared by the ledger, band and standalone templates: named
// vertical gaps compressed so that an invoice that overflows one page by no
// more than its gaps can give stays on one page, the table guard, the totals
// tail check, and the text measures the planners add up.

import type { DocItem, InvoiceDocModel, TaxLine } from '../model/docModel';
import type { RenderPrefs } from '../model/renderPrefs';
import { roleStyle, type RoleRef } from '../model/typography';
import type { PageFrame } from '../kit/frame';
import { DESCRIPTION_SHARE, shareNumberColumns, type ColumnSpec, type NumberColumn } from '../kit/columns';
import type { LayoutLogo } from './types';
import { PlanError } from '../kit/errors';
import { inTightest } from '../kit/tighterForm';
import { chunkedFit, fitTextSize, INDIC_SCRIPT, lineCount, measureRole, textLeading, widestWordTexts } from '../kit/measure';
import { codeCell, codeColumnTexts, codeColumnWidth } from '../kit/codeColumn';
import { cellHeight, cellLines, tallLineMessage, type Cell, type TablePlan } from '../kit/itemsTable';
import { gstMeasures, HsnSac } from '../gst/blocks';
import { latinDigits } from '../../invoice/numberText';

/**
 * A named gap: its nominal and its least value, in points. A firm gap (a
 * table's row padding) keeps its least value in the tightest form, where the
 * others may close to half of theirs.
 */
export type GapSpec = readonly [nominal: number, least: number, firm?: boolean];
export type GapSpecs = Readonly<Record<string, GapSpec>>;

export const hundredths = (x: number): number => Math.round(x * 100) / 100;
const FIT_SLACK = 1;

/** Named gaps as the form drawn may close them: in the tightest form a gap that is not firm closes to half its least. */
export function givingGaps<G>(entries: ReadonlyArray<readonly [G, GapSpec]>): Array<[G, GapSpec]> {
  const tightest = inTightest();
  return entries.map(([name, [n, l, firm]]): [G, GapSpec] => [name, [n, tightest && !firm ? hundredths(l / 2) : l, firm]]);
}

/** The least a gap closes to in the form drawn (givingGaps): the room a block may count on under it. */
export const leastGap = (spec: GapSpec): number => givingGaps([['gap', spec]])[0][1][1];

export interface OnePageFit<G extends string> {
  gaps: Record<G, number>;
  /** Points taken off the gaps in all. */
  amount: number;
  /** The estimate with nominal gaps, and what it overflows the content height by. */
  estimate: number;
  overflow: number;
  /** The whole invoice fits one page with its gaps compressed. */
  fits: boolean;
}

/**
 * Compresses the gaps by the larger of the frame's height deficit and the
 * overflow of the estimate, when that overflow lies within the gaps' room;
 * else, in the tightest form, by all the room; else by the overflow without
 * the closing block when that lies within the room (the closing block then
 * starts page 2 on its own); else by the deficit alone. `fixed` is the
 * estimated height of everything but the gaps.
 */
/** What must stand on page 1 for the table to start there: the gaps above the table, and the blocks above it with the table guard. */
export interface TableStart<G extends string> {
  gaps: readonly G[];
  height: number;
}

/**
 * The share of their room the gaps give (0 to 1) so that an invoice that
 * takes more than one page still starts its table on page 1: the gaps above
 * the table close just enough for the blocks above it and the table guard
 * (its header and first row, with the totals when that row is the only one).
 * 0 when they need not close, or cannot close enough.
 */
export function tableStartFactor<G extends string>(entries: ReadonlyArray<readonly [G, GapSpec]>, start: TableStart<string>, contentHeight: number): number {
  const before = entries.filter(([name]) => start.gaps.includes(name));
  const room = before.reduce((s, [, [n, l]]) => s + Math.max(0, n - l), 0);
  const need = start.height + before.reduce((s, [, [n]]) => s + n, 0) - contentHeight + FIT_SLACK;
  return need > 0 && need <= room ? need / room : 0;
}

/**
 * The table start of a plan (see TableStart): `before` the gaps above the
 * table, `fixed` the blocks above it, then the guard. With a lone row the
 * guard holds the totals and that row's padding, so their gaps (`tailGap`,
 * `rowPad`: each its name and the nominal height it adds) close with the others.
 */
export function tableStart<G extends string>(
  frame: PageFrame, rows: number, before: readonly G[], fixed: number,
  guard: { headH: number; firstRowH: number; tailBody: number; tailGap: readonly [G, number]; rowPad?: readonly [G, number] },
): TableStart<G> {
  const lone = rows === 1;
  const gaps = lone ? [...before, guard.tailGap[0], ...(guard.rowPad ? [guard.rowPad[0]] : [])] : [...before];
  const firstRowH = guard.firstRowH - (lone && guard.rowPad ? guard.rowPad[1] : 0);
  const tailH = guard.tailBody + (lone ? 0 : guard.tailGap[1]);
  return { gaps, height: fixed + guardHeight(guard.headH, firstRowH, frame, tailH, rows) };
}

export function fitOnePage<G extends string>(specs: Readonly<Record<G, GapSpec>>, fixed: number, closingH: number, frame: PageFrame, start?: TableStart<string>): OnePageFit<G> {
  const tightest = inTightest();
  const entries = givingGaps(Object.entries(specs) as Array<[G, GapSpec]>);
  const room = entries.reduce((s, [, [n, l]]) => s + Math.max(0, n - l), 0);
  const estimate = fixed + entries.reduce((s, [, [n]]) => s + n, 0);
  // A point of slack: the renderer moves a block that fits to within a fraction of a point.
  const overflow = estimate - frame.contentHeight + FIT_SLACK;
  const withoutClosing = overflow - closingH;
  let amount = 0;
  if (overflow > 0 && overflow <= room) amount = overflow;
  // The tightest form is tried only after a drawn page spilled and kept only when it has fewer pages,
  // so its gaps give all their room, whatever the estimate says, before the closing block is let go.
  else if (tightest) amount = room;
  else if (overflow > room && withoutClosing > 0 && withoutClosing <= room) amount = withoutClosing;
  amount = Math.max(amount, Math.max(0, frame.heightDeficit));
  let factor = room > 0 ? Math.min(1, amount / room) : 0;
  // An invoice on more than one page starts its table on page 1 when the gaps above it can make the room.
  if (start && overflow > room) factor = Math.max(factor, tableStartFactor(entries, start, frame.contentHeight));
  const gaps = {} as Record<G, number>;
  for (const [name, [n, l]] of entries) gaps[name] = hundredths(n - factor * Math.max(0, n - l));
  return { gaps, amount, estimate, overflow, fits: overflow <= room };
}

/** A planned flow of blocks down the pages, each height as planned (gaps included where they are drawn). */
export interface PlannedFlow {
  /** The blocks before the table, kept on the first page. */
  lead: number;
  /** What must follow the lead blocks on their page, else the table starts a new page (the table guard). */
  guardH: number;
  /** The table's header, drawn again at the top of each page the rows go on to. */
  headH: number;
  rowHeights: readonly number[];
  /** The totals tail, kept on the page of the last row. */
  tailH: number;
  /** Blocks after the table, each kept whole. */
  trail: readonly number[];
  /** The closing block, kept whole at the foot of the last page. */
  closingH: number;
}

/** A block ends inside the page to within this much: the renderer's own rounding. */
const PAGE_EDGE = 0.01;

/** The pages a planned flow takes: each block goes on the page where it ends inside the content height. */
export const plannedPages = (flow: PlannedFlow, contentHeight: number): number => plannedPageHeights(flow, contentHeight).length;

/** The height a planned flow fills on each page it takes, placed as plannedPages places it. */
export function plannedPageHeights(flow: PlannedFlow, contentHeight: number): number[] {
  const filled: number[] = [];
  let y = flow.lead;
  const nextPage = (top: number) => {
    filled.push(y);
    y = top;
  };
  // A block that does not end inside the page starts the next one (unless it already starts a page).
  const place = (h: number) => {
    if (y + h > contentHeight + PAGE_EDGE && y > 0) nextPage(0);
    y += h;
  };
  if (!tableStartsOnFirstPage(flow, contentHeight)) nextPage(0);
  y += flow.headH;
  const last = flow.rowHeights.length - 1;
  flow.rowHeights.forEach((h, i) => {
    // A row kept with the totals moves with them; the rows on a later page stand under the header drawn again.
    const need = h + (i === last ? flow.tailH : 0);
    if (y + need > contentHeight + PAGE_EDGE && y > flow.headH) nextPage(flow.headH);
    y += h;
  });
  y += flow.tailH;
  for (const h of flow.trail) place(h);
  place(flow.closingH);
  filled.push(y);
  return filled;
}

/** Whether a planned flow's table starts on the first page: its guard follows the lead blocks there. */
export const tableStartsOnFirstPage = (flow: PlannedFlow, contentHeight: number): boolean => flow.lead + flow.guardH <= contentHeight + PAGE_EDGE;

/** Whether a planned flow's table, its rows and the totals after them, all stand on the first page. */
export function tableOnFirstPage(flow: PlannedFlow, contentHeight: number): boolean {
  const rows = flow.rowHeights.reduce((s, h) => s + h, 0);
  return flow.lead + Math.max(flow.guardH, flow.headH + rows + flow.tailH) <= contentHeight + PAGE_EDGE;
}

/**
 * Of plans that all overflow one page, the one whose flow takes the fewest
 * pages; on a tie, the first whose table stands whole on the first page, else
 * the first.
 */
export function fewestPages<P extends { flow: PlannedFlow }>(plans: readonly P[], contentHeight: number): P {
  const pages = plans.map((p) => plannedPages(p.flow, contentHeight));
  const least = plans.filter((_, i) => pages[i] === Math.min(...pages));
  return least.find((p) => tableOnFirstPage(p.flow, contentHeight)) ?? least[0];
}

/** How far a logo may be drawn smaller than placed, step by step, to keep a short invoice on one page. */
const LOGO_FIT_SCALES = [0.85, 0.7, 0.6] as const;

/** The logo at each of those steps, never under 14 pt high (nor above its placed height). */
export function smallerLogos(logo: LayoutLogo): LayoutLogo[] {
  return LOGO_FIT_SCALES.map((scale) => {
    const h = Math.max(Math.min(14, logo.h), logo.h * scale);
    return { ...logo, w: (logo.w * h) / logo.h, h };
  });
}

/** Row padding counted as a gap: twice the padding of each of `rows` rows, nominal and least. */
export const rowPadGap = (nominal: number, least: number, rows: number): GapSpec => [2 * nominal * rows, 2 * least * rows, true];

/** The row padding that the compressed gap of rowPadGap leaves, to hundredths, never above the nominal. */
export const rowPadFromGap = (gap: number, rows: number, nominal: number): number => Math.min(nominal, Math.round((gap / (2 * rows)) * 100) / 100);

/** A row height planned at one vertical padding, moved to another. */
export const repad = (h: number, from: number, to: number): number => h - 2 * from + 2 * to;

/** The plan a layout draws: the record's plan (made with the logo as drawn), or `plan()` when the layout is drawn without one. */
export const layoutPlan = <P>(planned: unknown, plan: () => P): P => (planned as P | undefined) ?? plan();

/** Header + 1 + the first row (at most 40 % of the page), + the tail when the table has one row. */
export function guardHeight(headH: number, firstRowH: number, frame: PageFrame, tailH: number, rows: number): number {
  return hundredths(headH + 1 + Math.min(firstRowH, 0.4 * frame.contentHeight) + (rows === 1 ? tailH : 0));
}

/** Every item row must fit a page under the repeated header (a row never splits): a taller one names its line and what to shorten. */
export function checkRows(rowHeights: readonly number[], headH: number, frame: PageFrame, table: Pick<TablePlan, 'rowShorten'>): void {
  rowHeights.forEach((h, i) => {
    if (h > frame.contentHeight - headH + 0.000001) throw new PlanError(tallLineMessage(`Line ${i + 1}`, table.rowShorten[i], false), 'row-too-tall');
  });
}

/** The totals tail must share a page with the header and the last row (the table's last, whose plan says what to shorten). */
export function checkTail(tailH: number, headH: number, lastRowH: number, frame: PageFrame, table: Pick<TablePlan, 'rowShorten'>): void {
  if (tailH > frame.contentHeight - headH - lastRowH + 0.000001) {
    const last = table.rowShorten.length - 1;
    throw new PlanError(tallLineMessage(`Line ${last + 1}`, table.rowShorten[last], true), 'tail-too-tall');
  }
}

/**
 * A role's leading; with the text drawn, the line height it is drawn with (textLeading), given
 * the room under its box that its last line's marks may reach into (`roomBelow`).
 */
export const lead = (role: RoleRef, text?: string, roomBelow = 0): number =>
  (text === undefined ? roleStyle(role).leading ?? 0 : textLeading(role, text, {}, roomBelow));

/** The line height, in ems, that keeps the lines of an Indian script from touching. */
export const INDIC_LEADING = 1.6;

/** The role for a text: for one in an Indian script, its leading raised to INDIC_LEADING times its size. */
export function scriptRole(role: RoleRef, text: string): RoleRef {
  if (!INDIC_SCRIPT.test(text)) return role;
  const r = roleStyle(role);
  return { ...r, leading: Math.max(r.leading ?? 0, Math.ceil(r.size * INDIC_LEADING * 10) / 10) };
}

/**
 * The lines a text takes as the kit draws it with FlowText or ChunkedText: the
 * renderer's lines, or, when a word is wider than the width, one line when the
 * whole text fits shrunk, else its chunks at the least size.
 */
export function flowLines(text: string, role: RoleRef, width: number): number {
  if (!text) return 0;
  let widestWord = 0;
  for (const word of text.split(' ')) if (word) widestWord = Math.max(widestWord, measureRole(role, word));
  if (widestWord <= width + 0.000001) return lineCount(text, role, width);
  return chunkedLines(text, role, width);
}

/** The lines a text takes as ChunkedText draws it: one when it fits shrunk, else its chunks (at most two while it can shrink to the legible floor). */
export const chunkedLines = (text: string, role: RoleRef, width: number): number => Math.max(1, chunkedFit(text, role, width).chunks.length);

/** The height of texts drawn one under the other as ChunkedText (`Lines` with `chunked`: phones, e-mails), each at the width. */
export function chunkedLinesHeight(texts: readonly string[], role: RoleRef, width: number): number {
  let h = 0;
  for (const t of texts) if (t) h += chunkedLines(t, role, width) * lead(role, t);
  return h;
}

/** The height of texts drawn one under the other (FlowText or ChunkedText), each at the width. */
export function linesHeight(texts: readonly string[], role: RoleRef, width: number): number {
  let h = 0;
  for (const t of texts) h += flowLines(t, role, width) * lead(role, t);
  return h;
}

/** A number column's width: the least width, or the widest of its texts and its header + padding, rounded up. */
export function numberColumn(texts: readonly string[], role: RoleRef, header: string, headRole: RoleRef, least: number, pad: number): number {
  let w = 0;
  for (const t of texts) w = Math.max(w, measureRole(role, t));
  for (const word of header.split(' ')) if (word) w = Math.max(w, measureRole(headRole, word));
  return Math.max(least, Math.ceil(w + pad));
}

/** The quantity column by the widest-word rule. */
export function qtyColumn(model: InvoiceDocModel, role: RoleRef, header: string, headRole: RoleRef, least: number, pad: number): number {
  return numberColumn(widestWordTexts(model.items.map((it) => it.qtyText), role), role, header, headRole, least, pad);
}

/** The share of their size that a number column's texts may shrink to, to leave the description its width. */
export const NUMBER_SHRINK = 0.8;

/** The widest of the texts and of the header's words, in their roles. */
function widestNeed(texts: readonly string[], role: RoleRef, header: string, headRole: RoleRef): number {
  let w = 0;
  for (const t of texts) w = Math.max(w, measureRole(role, t));
  for (const word of header.split(' ')) if (word) w = Math.max(w, measureRole(headRole, word));
  return w;
}

/**
 * A number column as its texts need it (as numberColumn), in its two-line
 * form when `twoLineTexts` gives its lines (the price without its unit, the
 * quantity's words), and the least it may be narrowed to: its texts and
 * header at NUMBER_SHRINK of their size.
 */
export function numberNeed(texts: readonly string[], role: RoleRef, header: string, headRole: RoleRef, least: number, pad: number, twoLineTexts?: readonly string[]): NumberColumn {
  const w = widestNeed(texts, role, header, headRole);
  const width = Math.max(least, Math.ceil(w + pad));
  const two = twoLineTexts ? Math.min(width, Math.max(least, Math.ceil(widestNeed(twoLineTexts, role, header, headRole) + pad))) : undefined;
  const floor = Math.min(two ?? width, Math.ceil(NUMBER_SHRINK * w + pad));
  return { width, ...(two !== undefined && two < width ? { twoLine: two } : {}), least: floor };
}

/** The quantity column's need: its texts whole up to 72 pt (else by their widest word), over its unit as its two-line form. */
export function qtyNeed(model: InvoiceDocModel, role: RoleRef, header: string, headRole: RoleRef, least: number, pad: number): NumberColumn {
  const texts = model.items.map((it) => it.qtyText);
  return numberNeed(widestWordTexts(texts, role), role, header, headRole, least, pad, widestWordTexts(texts, role, 0));
}

/**
 * A column of codes' need (HSN/SAC) beside the other number columns: as wide as its widest code
 * (codeColumnTexts), in 0–9 where its own digits are wider, as a number column is by its texts,
 * never wider than `most`.
 * Its further room comes from the description (codeColumnBeside).
 */
export function codeNeed(texts: readonly string[], role: RoleRef, header: string, headRole: RoleRef, least: number, pad: number, most = Infinity): NumberColumn {
  // A code in the digits of a script of India no wider than in 0–9: what its own digits need more, the description gives.
  const asCodes = codeColumnTexts(texts, role).map((t) => [t, latinDigits(t)].reduce((a, b) => (measureRole(role, b) < measureRole(role, a) ? b : a)));
  const need = numberNeed(asCodes, role, header, headRole, least, pad);
  return { width: Math.min(most, need.width), least: Math.min(most, need.least) };
}

/** What a column of codes beside the description is planned with (codeColumnBeside). */
export interface CodesBeside {
  /** The codes of each row, and the description cell of each row, in the table's body role. */
  texts: readonly string[];
  descriptions: readonly Cell[];
  role: RoleRef;
  /** The description's heading, whose words it keeps whole too. */
  heading: { text: string; role: RoleRef };
  /** The column's width as its codes need it (codeNeed), as planned beside the other number columns, and its bound. */
  need: number;
  base: number;
  bound?: number;
  /** The width the column adds to its texts' widths when it is sized (its padding and a point). */
  pad: number;
  /** The description's width as planned, and the least the template lets it have. */
  descriptionW: number;
  descriptionLeast?: number;
  /** What each column's width is more than its text width (padding, rules). */
  codeInset: number;
  descriptionInset: number;
}

/**
 * The width of a column of codes beside the description, which takes what the column leaves
 * (codeColumnWidth): its room comes from the description, never under the width of the
 * description's widest word (nor its heading's, nor the template's least), so that no word of
 * the description is broken for it; the other columns keep their widths.
 */
export function codeColumnBeside(c: CodesBeside): number {
  const most = () => {
    let word = 0;
    for (const cell of c.descriptions) {
      for (const line of cellLines(cell)) {
        if (line.codes) continue;
        for (const w of line.text.split(' ')) if (w) word = Math.max(word, measureRole(line.role ?? c.role, w));
      }
    }
    for (const w of c.heading.text.split(' ')) if (w) word = Math.max(word, measureRole(c.heading.role, w));
    const keep = Math.max(c.descriptionLeast ?? 0, Math.ceil(word + c.descriptionInset));
    return Math.min(c.bound ?? Infinity, c.base + Math.max(0, Math.floor((c.descriptionW - keep) * 100) / 100));
  };
  const codes = c.texts.map((text) => codeCell(text));
  return codeColumnWidth({
    texts: c.texts, role: c.role, pad: c.pad, inset: c.codeInset, base: c.base, need: c.need, most,
    rowsHeight: (w, above) => {
      let sum = 0;
      for (let i = 0; i < codes.length && sum <= above; i += 1) {
        sum += Math.max(cellHeight(codes[i], c.role, w - c.codeInset).height, cellHeight(c.descriptions[i], c.role, c.descriptionW + c.base - w - c.descriptionInset).height);
      }
      return sum;
    },
  });
}

/**
 * The number columns' widths of an items table `total` wide (`gap` between
 * columns, `others` taken by columns that are neither the description nor
 * these): the description keeps a third of the table, or `ownLeast` when the
 * template names one (see shareNumberColumns).
 */
export function numberWidths(total: number, gap: number, numbers: readonly NumberColumn[], others = 0, ownLeast?: number): number[] {
  const least = ownLeast ?? Math.floor(DESCRIPTION_SHARE * total * 100) / 100;
  return shareNumberColumns(total - others, gap, least, numbers).widths;
}

/** The rate cell: "—" for a fixed line; the short rate when it fits the column's text width, else the price over the unit. */
export function rateCell(it: DocItem, textWidth: number, subRole: RoleRef): Cell {
  if (it.priceText === undefined) return '—';
  if (it.rateShort && measureRole('tableBody', it.rateShort) <= textWidth) return it.rateShort;
  return [it.priceText, { text: it.perText ?? '', role: subRole }];
}

/** The line amount, fitted to its cell. */
export const amountCell = (it: DocItem): Cell => ({ text: it.amountText, fit: true });

/** Description cells with the HSN/SAC code as a line under the description. */
export function descriptionCells(model: InvoiceDocModel, subRole: RoleRef): Cell[] {
  const hsn = HsnSac(model);
  return model.items.map((it, i) => {
    const lines: Cell = [...it.descriptionLines];
    if (hsn && gstMeasures.hasHsn(hsn.values[i])) lines.push(codeCell(`${hsn.header}: ${hsn.values[i]}`, subRole));
    return lines;
  });
}

export interface ServiceColumns {
  qty: number;
  price: number;
  amount: number;
}

export interface ServiceTable {
  rows: Cell[][];
  /** The description filling what the others leave (at least 120 pt), then quantity, price and amount. */
  columns: ColumnSpec[];
  align: Array<'left' | 'center' | 'right'>;
}

/**
 * A description-quantity-price-amount table: its quantity, price and amount
 * columns each at least its least width and as wide as its texts need (the
 * amount first among them: its width is never given away), and its rows.
 */
export function serviceTable(
  model: InvoiceDocModel, heads: [qty: string, price: string, amount: string], least: ServiceColumns, pad: number, priceInner: number, width: { table: number; others?: number },
): ServiceTable {
  const [qty, price, amount] = numberWidths(width.table, 0, [
    qtyNeed(model, 'tableBody', heads[0], 'tableHead', least.qty, pad),
    numberNeed(model.items.map((it) => it.priceText ?? '—'), 'tableBody', heads[1], 'tableHead', least.price, pad),
    numberNeed(model.items.map((it) => it.amountText), 'tableBody', heads[2], 'tableHead', least.amount, pad),
  ], width.others ?? 0);
  const desc = descriptionCells(model, 'tableSub');
  const rows = model.items.map((it, i) => [desc[i], it.qtyText, rateCell(it, price - priceInner, 'tableSub'), amountCell(it)]);
  return { rows, columns: [{ fill: true, min: 120 }, { fixed: qty }, { fixed: price }, { fixed: amount }], align: ['left', 'center', 'right', 'right'] };
}

export const widest = (texts: readonly string[], role: RoleRef): number => texts.reduce((w, t) => Math.max(w, t ? measureRole(role, t) : 0), 0);

/** Tax line labels: "CGST @ 9%", "CGST 9% :" and "CGST 9%". */
export const taxAt = (l: TaxLine): string => (l.rateText ? `${l.label} @ ${l.rateText}` : l.label);
export const taxSpaceColon = (l: TaxLine): string => (l.rateText ? `${l.label} ${l.rateText} :` : `${l.label} :`);
export const taxSpace = (l: TaxLine): string => (l.rateText ? `${l.label} ${l.rateText}` : l.label);

/** The bank name, then "Account Name: " and the account name; every other pair "label: value". */
export function payToLines(model: InvoiceDocModel): string[] {
  const bank = model.bank;
  if (!bank) return [];
  const out: string[] = [];
  const account = `Account Name: ${bank.accountName}`;
  const hasBank = bank.lines.some(([label]) => label === 'Bank');
  if (!hasBank) out.push(account);
  for (const [label, value] of bank.lines) {
    if (label === 'Bank') out.push(value, account);
    else out.push(`${label}: ${value}`);
  }
  return out;
}

/** The supplier name is not repeated beside a logo that already shows it. */
export function logoShowsName(model: InvoiceDocModel, prefs: RenderPrefs): boolean {
  return prefs.logo?.useWordmark ?? model.logo?.includesName ?? false;
}

/** Label of the invoice number: the standard label in the template's words, any other as it stands. */
export const numberLabel = (model: InvoiceDocModel, standard: string): string =>
  model.meta.numberLabel === 'Invoice No.' ? standard : model.meta.numberLabel;

export const CANCEL_RED = '#a2191f';
export const CANCELLED_LINE = 'This invoice has been cancelled.';
