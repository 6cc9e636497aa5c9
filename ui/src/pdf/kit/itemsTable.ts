// The items table: how a cell's lines are laid out and how tall they are, and the table's plan
// (column widths, header and row heights) that the drawn table follows line for line.

import { roleStyle, type Role, type RoleRef } from '../model/typography';
import { DIGIT_CLASS } from '../../invoice/numberText';
import { planColumns, type ColumnSpec } from './columns';
import { PlanError } from './errors';
import { codeCellLayout } from './codeColumn';
import { keptLayouts, roleKey } from './keptLayouts';
import { breakRoleLines, fittedLine, fitWholeSize, hundredths, INDIC_SCRIPT, inkRoomAbove, LEGIBLE_FLOOR, measureRole, RENDERER_LINE_SLACK, roomForLines, textLeading, wrapRole } from './measure';

export interface CellLine {
  text: string;
  role?: RoleRef;
  /** One line fitted into the column (shrunk within the role's least size, else cut): amounts and totals. */
  fit?: boolean;
  /** Codes (an HSN/SAC cell or line, made by codeCell): laid out by the rules of a column of codes (codeColumn.ts). */
  codes?: boolean;
  /** The most size codes are drawn at: a line too tall for a page draws its codes smaller (fitTallRows). */
  most?: number;
}
export type Cell = string | CellLine | Array<string | CellLine>;

export const cellLines = (cell: Cell): CellLine[] =>
  (Array.isArray(cell) ? cell : [cell]).map((c) => (typeof c === 'string' ? { text: c } : c));

/**
 * The room under each of a cell's lines (as laid out, `cellLineLayout`) that its last line's
 * marks may reach into: above the ink of the next line's first line, and under the cell's last
 * line its padding.
 */
export function cellLineRooms(lines: readonly CellLine[], laid: readonly { lines: string[]; size?: number }[], role: RoleRef, padBelow: number): number[] {
  return lines.map((line, k) => {
    const own = (room: number) => roomForLines(laid[k].lines, line.role ?? role, room, { size: laid[k].size });
    if (k === lines.length - 1) return own(padBelow);
    if (!INDIC_SCRIPT.test(line.text)) return 0;
    const next = lines[k + 1];
    return own(inkRoomAbove(next.role ?? role, laid[k + 1].lines[0] ?? next.text, { size: laid[k + 1].size }));
  });
}

/** A text that begins with a number (in any script's digits), and a word that is a number, an amount or a code: it is never broken inside. */
const STARTS_WITH_NUMBER = new RegExp(`^[-+(]?[₹$]?${DIGIT_CLASS}`);
const NUMBER_WORD = new RegExp(`^[-+(]?[₹$]?${DIGIT_CLASS}(?:${DIGIT_CLASS}|[,.:/%)-])*$`);

/**
 * How the kit lays out one line of a table cell at its column's text width:
 * - a fitted line (amounts, totals) on one line, shrunk, cut only when it is not an amount;
 * - a header, a quantity or rate (a line that begins with a number), or any
 *   line whose too-wide word is a number, shrunk until its widest word fits,
 *   so that it wraps only between words;
 * - codes (an HSN/SAC cell or line) by the rules of a column of codes (codeCellLayout);
 * - any other line as the renderer wraps it, a too-wide word broken into chunks.
 * `size` is set when the line is drawn smaller than its role; `cut` when it ends in "…".
 */
export function cellLineLayout(line: CellLine, role: RoleRef, width: number, head = false): { lines: string[]; size?: number; chunked: boolean; cut: boolean } {
  if (line.fit) {
    const f = fittedLine(line.text, role, width);
    return { lines: [f.text], size: f.size === roleStyle(role).size ? undefined : f.size, chunked: false, cut: f.cut };
  }
  if (line.codes) return codeCellLayout(line.text, role, width, line.most);
  const broken = breakRoleLines(line.text, role, width);
  if (!broken.chunked) return { ...broken, cut: false };
  const words = line.text.split(/\s+/).filter(Boolean);
  const limit = Math.max(1, width) + RENDERER_LINE_SLACK;
  const keepWhole = head || STARTS_WITH_NUMBER.test(line.text.trim())
    || words.some((w) => NUMBER_WORD.test(w) && measureRole(role, w) > limit);
  if (!keepWhole) return { ...broken, cut: false };
  const widest = words.reduce((a, w) => (measureRole(role, w) > measureRole(role, a) ? w : a), words[0] ?? '');
  const size = fitWholeSize(widest, role, Math.max(1, width));
  return { lines: wrapRole(line.text, role, width, { size }), size, chunked: false, cut: false };
}

/** A cell's measures as drawn: its height, its lines, and how much of the height its codes take. */
export interface CellMeasure {
  height: number;
  lines: number;
  codesHeight: number;
}

/** Cells measured, by their lines' texts and styles, width and room: each form a render plans measures the same cells again. */
const keptCells = keptLayouts<CellMeasure>();

/** A cell's height as drawn; its last line's marks may reach into `roomBelow` (the cell's padding under it). */
export function cellHeight(cell: Cell, role: RoleRef, width: number, head = false, roomBelow = 0): CellMeasure {
  const all = cellLines(cell);
  const lineKey = (l: CellLine) => `${l.role === undefined ? '' : roleKey(l.role)}\u0001${l.fit ? 1 : 0}${l.codes ? 1 : 0}\u0001${l.most ?? ''}\u0001${l.text}`;
  const key = `${width}\u0000${head ? 1 : 0}\u0000${roomBelow}\u0000${roleKey(role)}\u0000${all.map(lineKey).join('\u0002')}`;
  return keptCells(key, () => measureCell(all, role, width, head, roomBelow));
}

function measureCell(all: readonly CellLine[], role: RoleRef, width: number, head: boolean, roomBelow: number): CellMeasure {
  let height = 0;
  let lines = 0;
  let codesHeight = 0;
  const laid = all.map((line) => {
    const r: Role = roleStyle(line.role ?? role);
    if (r.leading === undefined) throw new PlanError('table roles need a leading', 'invalid-plan');
    if (/[\n\t]/.test(line.text)) throw new PlanError('table cells must not contain \\n or \\t', 'invalid-plan');
    return cellLineLayout(line, line.role ?? role, width, head);
  });
  const rooms = cellLineRooms(all, laid, role, roomBelow);
  for (const [k, line] of all.entries()) {
    const n = Math.max(1, laid[k].lines.length);
    lines += n;
    // The line height of the text as the table draws it: broken or cut, its lines are one text.
    const drawn = laid[k].chunked || laid[k].cut ? laid[k].lines.join('\n') : line.text;
    const h = n * textLeading(line.role ?? role, drawn, { size: laid[k].size }, rooms[k]);
    height += h;
    if (line.codes) codesHeight += h;
  }
  return { height, lines, codesHeight };
}

/** What to shorten to make an item line lower: its HSN/SAC where its codes take most of its tallest cell, else its description. */
const shortenWhat = (m: { height: number; codesHeight: number }): string => (m.codesHeight * 2 > m.height ? 'HSN/SAC' : 'description');

/** The sentence for an item line that is too tall for a page under the table's header, or to share one with the totals. */
export function tallLineMessage(label: string, shorten: string, withTotals = false): string {
  return withTotals
    ? `${label} is too tall to share a page with the table's header and the totals; shorten its ${shorten}`
    : `${label} is too tall to fit on one page under the table's header; shorten its ${shorten}`;
}

export interface TablePlanInput {
  columns: ColumnSpec[];
  gap?: number;
  width: number;
  header: Cell[];
  rows: Cell[][];
  roles: { head: RoleRef; body: RoleRef };
  padX?: number;
  padY?: number;
  headPadY?: number;
  padLeft?: number[];
  padRight?: number[];
  border?: number;
  headBorder?: number;
  headerTailH?: number;
  tailH?: number;
  contentHeight?: number;
  /** Describes a row in a message (for example by its first words). */
  rowLabel?: (index: number) => string;
  /**
   * The page a row must fit under the header, and the tail the last row must share it with, when
   * they differ from `contentHeight` and `tailH` (a tail whose gap is settled later): a row too
   * tall for them draws its codes smaller (fitTallRows).
   */
  fitRows?: { contentHeight: number; tailH?: number };
}

export interface TablePlan {
  widths: number[];
  textWidths: number[];
  headH: number;
  rowHeights: number[];
  firstRowH: number;
  rowLines: number[];
  /** What to shorten to make each row lower ("HSN/SAC", "description"). */
  rowShorten: string[];
  /** The rows as planned and to be drawn: a row too tall for a page with its codes drawn smaller. */
  rows: Cell[][];
}

/** A cell with its codes drawn at most `size` points. */
const withCodesAt = (cell: Cell, size: number): Cell => {
  const lines = cellLines(cell).map((l) => (l.codes ? { ...l, most: size } : l));
  return Array.isArray(cell) ? lines : lines[0];
};

export function planItemsTable(t: TablePlanInput): TablePlan {
  const n = t.columns.length;
  if (t.header.length !== n) throw new PlanError(`${t.header.length} header cells for ${n} columns`, 'invalid-plan');
  if (t.rows.length === 0) throw new PlanError('an items table needs at least one row', 'invalid-plan');
  for (const row of t.rows) if (row.length !== n) throw new PlanError(`row has ${row.length} cells for ${n} columns`, 'invalid-plan');
  const { widths } = planColumns(t.width, t.columns, t.gap ?? 0);
  const padX = t.padX ?? 0;
  const padY = t.padY ?? 4;
  const headPadY = t.headPadY ?? padY;
  const border = t.border ?? 0;
  const headBorder = t.headBorder ?? border;
  const textWidths = widths.map((w, i) => Math.max(0, w - 2 * padX - (t.padLeft?.[i] ?? 0) - (t.padRight?.[i] ?? 0)));
  const rowMeasure = (cells: Cell[], role: RoleRef, head = false) => {
    let height = 0;
    let lines = 0;
    let shorten = 'description';
    cells.forEach((c, i) => {
      const m = cellHeight(c, role, textWidths[i], head, head ? headPadY : padY);
      if (m.height > height) shorten = shortenWhat(m);
      height = Math.max(height, m.height);
      lines = Math.max(lines, m.lines);
    });
    return { height, lines, shorten };
  };
  const head = rowMeasure(t.header, t.roles.head, true);
  const headH = head.height + 2 * headPadY + headBorder + (t.headerTailH ?? 0);
  const rowLines: number[] = [];
  const rowShorten: string[] = [];
  const rowHeights = t.rows.map((cells) => {
    const m = rowMeasure(cells, t.roles.body);
    rowLines.push(m.lines);
    rowShorten.push(m.shorten);
    return m.height + 2 * padY + border;
  });
  const rows = fitTallRows(t.rows, t.fitRows ?? (t.contentHeight === undefined ? undefined : { contentHeight: t.contentHeight, tailH: t.tailH }), headH, (i, cells) => {
    const m = rowMeasure(cells, t.roles.body);
    rowHeights[i] = m.height + 2 * padY + border;
    rowLines[i] = m.lines;
    rowShorten[i] = m.shorten;
    return rowHeights[i];
  }, rowHeights, roleStyle(t.roles.body).size);
  const label = (i: number) => (t.rowLabel ? t.rowLabel(i) : `Line ${i + 1}`);
  if (t.contentHeight !== undefined) {
    // A row that cannot fit on a page under the repeated header can never be
    // placed; say which line it is instead of failing somewhere in layout.
    const room = t.contentHeight - headH;
    rowHeights.forEach((h, i) => {
      if (h > room + 0.000001) throw new PlanError(tallLineMessage(label(i), rowShorten[i]), 'row-too-tall');
    });
  }
  if (t.tailH !== undefined && t.contentHeight !== undefined) {
    const last = rowHeights.length - 1;
    if (t.tailH > t.contentHeight - headH - rowHeights[last] + 0.000001) throw new PlanError(tallLineMessage(label(last), rowShorten[last], true), 'tail-too-tall');
  }
  return { widths, textWidths, headH, rowHeights, firstRowH: rowHeights[0], rowLines, rowShorten, rows };
}

/**
 * The rows with the codes of each row too tall for a page under the header (the last row: to
 * share it with the tail) drawn smaller, at the largest size in 0.25 pt steps down to
 * LEGIBLE_FLOOR at which the row fits; a row that fits at no such size is left as it is (its
 * sentence then names it). `measure` gives a row's height with the cells given, and records it.
 */
function fitTallRows(rows: readonly Cell[][], page: { contentHeight: number; tailH?: number } | undefined, headH: number,
  measure: (i: number, cells: Cell[]) => number, heights: readonly number[], full: number): Cell[][] {
  const out = rows.slice();
  if (!page) return out;
  const room = page.contentHeight - headH;
  const last = rows.length - 1;
  const fits = (i: number, h: number) => h <= room + 0.000001 && (i !== last || page.tailH === undefined || page.tailH <= room - h + 0.000001);
  rows.forEach((cells, i) => {
    if (fits(i, heights[i]) || !cells.some((c) => cellLines(c).some((l) => l.codes))) return;
    const top = Math.max(full, ...cells.flatMap((c) => cellLines(c).filter((l) => l.codes && l.role !== undefined).map((l) => roleStyle(l.role!).size)));
    for (let size = hundredths(top - 0.25); size >= LEGIBLE_FLOOR; size = hundredths(size - 0.25)) {
      const smaller = cells.map((c) => withCodesAt(c, size));
      if (fits(i, measure(i, smaller))) {
        out[i] = smaller;
        return;
      }
    }
    measure(i, cells);
  });
  return out;
}

/**
 * The height that must fit before the table starts on a page: `a` (the header
 * and what is drawn under it) and the whole first row, since a row never splits.
 */
export const tableGuardHeight = (a: number, firstRowH: number): number => a + firstRowH;

export const gridBorderWidths = (columns: number, width: number): number[] =>
  Array.from({ length: columns }, (_, i) => (i === 0 ? 2 * width : width));

export const innerRuleWidths = (columns: number, width: number): number[] =>
  Array.from({ length: columns }, (_, i) => (i < columns - 1 ? width : 0));
