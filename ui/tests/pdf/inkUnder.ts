// The lines a render draws, with their ink, and the ink gaps between a line and those under it: a
// check that no line's marks reach into the line below, as a reader would see them touch.
import type { NLine, NNode } from '../../src/pdf/audit/normalize';

export interface DrawnLine extends NLine {
  page: number;
  /** The text node that draws it. */
  node: NNode;
}

/** Every line with text on the pages (page 1 alone with `firstPageOnly`), but for decorations. */
export function drawnLines(layout: readonly { nodes: readonly NNode[] }[], firstPageOnly = false): DrawnLine[] {
  const lines: DrawnLine[] = [];
  (firstPageOnly ? layout.slice(0, 1) : layout).forEach((p, page) => {
    const visit = (node: NNode) => {
      if (node.type === 'text' && !node.decor) for (const line of node.lines ?? []) if (line.text.trim()) lines.push({ ...line, page, node });
      node.children.forEach(visit);
    };
    p.nodes.forEach(visit);
  });
  return lines;
}

export const inkTop = (l: NLine): number => l.y + (l.ink?.top ?? 0);
export const inkBottom = (l: NLine): number => l.y + (l.ink?.bottom ?? l.h);

/** The lines on `a`'s page under it and across from it, within three of its heights. */
export const linesUnder = (a: DrawnLine, lines: readonly DrawnLine[]): DrawnLine[] =>
  lines.filter((b) => b !== a && b.page === a.page && b.y > a.y + 0.5 && b.y < a.y + 3 * a.h
    && Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x) > 0.5);

/** For each of `of`, the gap from its ink down to the ink of each line under it ("a" over "b"): negative where they meet. */
export const inkGapsUnder = (of: readonly DrawnLine[], lines: readonly DrawnLine[]): Array<{ gap: number; what: string }> =>
  of.flatMap((a) => linesUnder(a, lines).map((b) => ({ gap: inkTop(b) - inkBottom(a), what: `"${a.text}" over "${b.text}"` })));
