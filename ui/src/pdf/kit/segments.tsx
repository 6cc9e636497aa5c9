// Long invoices are handed to the renderer as pages already split: the
// renderer re-lays out everything that follows each page break, so one page
// element holding a long table costs time that grows with the square of its
// length. The planner knows every row height; a small probe layout gives where
// the rows start on the first page; from there the rows of each page follow.
// Each segment is its own page element holding the blocks before the table
// (first segment only), its rows, and the blocks after the table (last only).

import { createContext, useContext, type ReactNode } from 'react';
import type { NNode, NPage } from '../audit/normalize';
import type { PageFrame } from './frame';

export interface TableSegment {
  /** First row index of the segment. */
  from: number;
  /** One past its last row index. */
  to: number;
  first: boolean;
  last: boolean;
}

const SegmentContext = createContext<TableSegment | null>(null);

export function SegmentProvider({ segment, children }: { segment: TableSegment | null; children?: ReactNode }) {
  return <SegmentContext.Provider value={segment}>{children}</SegmentContext.Provider>;
}

/** The segment being drawn, or none when the whole document is one page element. */
export const useTableSegment = (): TableSegment | null => useContext(SegmentContext);

/** Blocks before the items table: drawn only in the first segment. */
export function LeadBlocks({ children }: { children?: ReactNode }) {
  const s = useTableSegment();
  return s && !s.first ? null : <>{children}</>;
}

/** Blocks after the items table (its tail included): drawn only in the last segment. */
export function TrailBlocks({ children }: { children?: ReactNode }) {
  const s = useTableSegment();
  return s && !s.last ? null : <>{children}</>;
}

/** A segment for the probe layout: the blocks before the table, the header and the first row. */
export const PROBE_SEGMENT: TableSegment = { from: 0, to: 1, first: true, last: false };

/** Split only tables whose rows alone fill more than this many pages. */
export const SEGMENT_FROM_PAGES = 2;

export const worthSegmenting = (rowHeights: readonly number[], frame: PageFrame): boolean =>
  rowHeights.reduce((s, h) => s + h, 0) > SEGMENT_FROM_PAGES * frame.contentHeight;

function findNode(nodes: NNode[], id: string): NNode | null {
  for (const n of nodes) {
    if (n.id === id) return n;
    const c = findNode(n.children, id);
    if (c) return c;
  }
  return null;
}

/** A row ends this far above the page's wrap area at least, so that rounding never moves it. */
const EDGE = 0.05;

/**
 * The segments of a table from the probe layout: on the first page the rows
 * start where the probe's first row starts; on every later page under the
 * repeated header, as tall as the probe's header block. A row goes on a page
 * when it ends inside the wrap area. None when the probe does not show the
 * header and the first row together on page 1 (the whole document then stays
 * one page element).
 */
export function planSegments(probe: NPage[], rowHeights: readonly number[], frame: PageFrame): TableSegment[] | null {
  const page = probe[0];
  if (!page || probe.length !== 1 || rowHeights.length === 0) return null;
  const head = findNode(page.nodes, 'tbl-head');
  const row0 = findNode(page.nodes, 'tbl-row-0');
  if (!head || !row0) return null;
  if (Math.abs(row0.box.h - rowHeights[0]) > 0.01) return null;
  const wrapArea = frame.page.height - frame.pad.bottom;
  const headerBlock = row0.box.y - head.box.y;
  const segments: TableSegment[] = [];
  let from = 0;
  let y = row0.box.y;
  for (let i = 0; i < rowHeights.length; i += 1) {
    if (y + rowHeights[i] > wrapArea - EDGE && i > from) {
      segments.push({ from, to: i, first: segments.length === 0, last: false });
      from = i;
      y = frame.pad.top + headerBlock;
    }
    y += rowHeights[i];
  }
  segments.push({ from, to: rowHeights.length, first: segments.length === 0, last: true });
  return segments;
}
