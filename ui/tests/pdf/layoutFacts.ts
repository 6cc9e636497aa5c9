// What a laid-out invoice shows about its page layout, read from the pages
// the renderer drew: whether page 1 holds an item row when it had room for
// the table's header and first row (with the totals, when that row is the
// only one), how wide the description column is against the table, and
// whether the last page holds only the closing block while the page before
// had room for it.
import type { NNode, NPage } from '../../src/pdf/audit/normalize';

/** The description column's least share of the table: a third of its width, or the template's own least width. */
export const DESCRIPTION_SHARE = 1 / 3;
const OWN_LEAST: Readonly<Record<string, number>> = { classic: 160 };
/** Rounding of the renderer's boxes. */
const EDGE = 0.5;

export interface LayoutFacts {
  /** Page 1 holds no item row, though it had room for the header and the first row (and the totals, when that row is the only one). */
  page1WithoutRow: boolean;
  /** Free height under page 1's last block. */
  page1Room: number;
  descriptionW: number;
  tableW: number;
  descriptionShort: boolean;
  /** The last page holds only the closing block, and the page before had room for it. */
  closingAlone: boolean;
}

function find(nodes: readonly NNode[], test: (n: NNode) => boolean): NNode | null {
  for (const n of nodes) {
    if (test(n)) return n;
    const c = find(n.children, test);
    if (c) return c;
  }
  return null;
}

const textOf = (n: NNode): string => (n.text ?? '') + n.children.map(textOf).join('');

/** The bottom of the last flowing block on a page (unnamed views by what they hold; empty ones, that only grow, not at all). */
function flowBottom(page: NPage, top: number, skip?: (n: NNode) => boolean): number {
  let end = top;
  const visit = (n: NNode) => {
    if (n.fixed || n.decor || n.abs || skip?.(n)) return;
    if (n.type === 'view' && !n.id) n.children.forEach(visit);
    else end = Math.max(end, n.box.y + n.box.h);
  };
  page.nodes.forEach(visit);
  return end;
}

/** The named blocks flowing on a page, outermost first. */
function flowIds(page: NPage): string[] {
  const ids: string[] = [];
  const visit = (n: NNode) => {
    if (n.fixed || n.decor || n.abs) return;
    if (n.type === 'view' && !n.id) n.children.forEach(visit);
    else ids.push(n.id ?? n.type);
  };
  page.nodes.forEach(visit);
  return ids;
}

/** `frame`: the page's content top and bottom (the wrap area). */
export function layoutFacts(layout: readonly NPage[], templateId: string, frame: { top: number; bottom: number }): LayoutFacts {
  const isRow = (n: NNode) => !n.fixed && /^tbl-row-\d+$/.test(n.id ?? '');
  const head = layout.map((p) => find(p.nodes, (n) => n.id === 'tbl-head')).find(Boolean) ?? null;
  const row0 = layout.map((p) => find(p.nodes, (n) => n.id === 'tbl-row-0')).find(Boolean) ?? null;
  const rowCount = new Set(layout.flatMap((p) => {
    const ids: string[] = [];
    const visit = (n: NNode) => {
      if (isRow(n)) ids.push(n.id!);
      n.children.forEach(visit);
    };
    p.nodes.forEach(visit);
    return ids;
  })).size;
  const totals = layout.map((p) => find(p.nodes, (n) => n.id === 'totals' && !n.fixed)).find(Boolean) ?? null;
  const page1 = layout[0];
  const page1Room = page1 ? Math.max(0, frame.bottom - flowBottom(page1, frame.top)) : 0;
  const hasRow1 = page1 ? find(page1.nodes, isRow) !== null : false;
  const need = (head?.box.h ?? 0) + (row0?.box.h ?? 0) + (rowCount === 1 ? totals?.box.h ?? 0 : 0);
  const page1WithoutRow = layout.length > 1 && !hasRow1 && head !== null && row0 !== null && page1Room >= need + EDGE;

  // The header cell that holds the description's heading, against the header row.
  let descriptionW = 0;
  let tableW = 0;
  if (head) {
    const row = find([head], (n) => n.type === 'view' && n.children.length >= 3 && n.children.every((c) => c.box.h > 0)) ?? head;
    tableW = row.children.reduce((s, c) => s + c.box.w, 0);
    const cell = row.children.find((c) => /description|service/i.test(textOf(c)));
    descriptionW = cell?.box.w ?? 0;
  }
  const least = OWN_LEAST[templateId] ?? DESCRIPTION_SHARE * tableW;
  const descriptionShort = tableW > 0 && descriptionW + EDGE < least;

  let closingAlone = false;
  if (layout.length > 1) {
    const last = layout[layout.length - 1];
    const ids = flowIds(last);
    const closing = find(last.nodes, (n) => n.id === 'closing' && !n.fixed);
    if (closing && ids.every((id) => id === 'closing')) {
      const before = layout[layout.length - 2];
      const room = frame.bottom - flowBottom(before, frame.top);
      closingAlone = room >= closing.box.h + EDGE;
    }
  }
  return { page1WithoutRow, page1Room: Math.round(page1Room), descriptionW: Math.round(descriptionW), tableW: Math.round(tableW), descriptionShort, closingAlone };
}
