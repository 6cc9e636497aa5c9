// The arithmetic of the PDF viewer: page size on screen, drawing scale, which pages to draw and
// which page is current.

export type Zoom = 'fit' | '100' | '150';

export const ZOOM_OPTIONS: ReadonlyArray<{ id: Zoom; label: string }> = [
  { id: 'fit', label: 'Fit width' },
  { id: '100', label: '100%' },
  { id: '150', label: '150%' },
];

export const PAGE_GAP = 16;
export const DRAW_MARGIN = 200;
export const MAX_DRAWN_PAGES = 3;

/** The on-screen width and height of a page. */
export function pageBox(zoom: Zoom, areaWidth: number, page: { width: number; height: number }): { width: number; height: number } {
  const width = zoom === 'fit' ? Math.max(1, areaWidth - 2 * PAGE_GAP) : (page.width * 96) / 72 * (Number(zoom) / 100);
  const height = page.width > 0 ? (width * page.height) / page.width : 0;
  return { width, height };
}

/** The scale pages are drawn at: sharp on any screen, at least twice the on-screen size. */
export const drawScale = (settledWidth: number, pageWidthPt: number, devicePixelRatio: number): number =>
  pageWidthPt > 0 ? (settledWidth / pageWidthPt) * Math.max(2, devicePixelRatio || 1) : 1;

/** The pages (1-based) within the draw margin of the visible area, at most the first three. */
export function pagesToDraw(scrollTop: number, viewHeight: number, pageHeight: number, count: number): number[] {
  const pitch = pageHeight + PAGE_GAP;
  const top = scrollTop - DRAW_MARGIN;
  const bottom = scrollTop + viewHeight + DRAW_MARGIN;
  const out: number[] = [];
  for (let n = 1; n <= count && out.length < MAX_DRAWN_PAGES; n += 1) {
    const y0 = PAGE_GAP + (n - 1) * pitch;
    const y1 = y0 + pageHeight;
    if (y1 >= top && y0 <= bottom) out.push(n);
  }
  return out;
}

export function currentPage(scrollTop: number, viewHeight: number, pageHeight: number, count: number): number {
  if (count < 1) return 0;
  const n = Math.floor((scrollTop + viewHeight / 2 - PAGE_GAP) / (pageHeight + PAGE_GAP)) + 1;
  return Math.min(count, Math.max(1, n));
}
