// Page sizes, margins and the page frame every template and the chrome receive.

import type { MarginsId, PageSizeId, RenderPrefs } from '../model/renderPrefs';

export interface Sides {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

export interface PageSize {
  id: PageSizeId;
  width: number;
  height: number;
  /** The size as declared to the renderer: points, so that planning and layout use the same numbers. */
  declared: [number, number] | 'LETTER';
}

export const PAGE_SIZES: Readonly<Record<PageSizeId, PageSize>> = {
  A4: { id: 'A4', width: 595.28, height: 841.89, declared: [595.28, 841.89] },
  LETTER: { id: 'LETTER', width: 612, height: 792, declared: 'LETTER' },
};

export const MARGIN_FLOOR = 18;
export const CONTINUATION_RESERVE = 18;
export const DEFAULT_FOOTER_RESERVE = 24;

/** The line height of the footer's supplier name and text: 1.4 times the footer's size, in tenths of a point. */
export const footerLineHeight = (size: number): number => Math.round(size * 1.4 * 10) / 10;

export const MARGIN_PRESETS: Readonly<Record<Exclude<MarginsId, 'template'>, number>> = { narrow: 36, normal: 54 };

export interface PageFrame {
  page: PageSize;
  pad: Sides;
  margins: Sides;
  contentWidth: number;
  contentHeight: number;
  continuationReserve: number;
  footerReserve: number;
  widthGain: number;
  heightDeficit: number;
}

const hundredths = (x: number): number => Math.round(x * 100) / 100;

export function buildPageFrame(page: PageSize, margins: Sides, footerReserve = DEFAULT_FOOTER_RESERVE, continuationReserve = CONTINUATION_RESERVE): PageFrame {
  const pad: Sides = { ...margins, bottom: margins.bottom + footerReserve };
  const a4 = PAGE_SIZES.A4;
  const letter = page.id === 'LETTER';
  return {
    page,
    pad,
    margins: { ...margins },
    contentWidth: hundredths(page.width - pad.left - pad.right),
    contentHeight: hundredths(page.height - pad.top - pad.bottom),
    continuationReserve,
    footerReserve,
    widthGain: letter ? hundredths(page.width - a4.width) : 0,
    heightDeficit: letter ? hundredths(a4.height - page.height) : 0,
  };
}

export interface FrameTemplate {
  margins: Sides;
  marginFloor: Sides;
  chrome?: { reserve?: number };
}

export function frameFor(prefs: Pick<RenderPrefs, 'pageSize' | 'margins'>, template: FrameTemplate): PageFrame {
  const page = PAGE_SIZES[prefs.pageSize] ?? PAGE_SIZES.A4;
  const chosen: Sides = prefs.margins === 'template' || !(prefs.margins in MARGIN_PRESETS)
    ? template.margins
    : (() => {
        const v = MARGIN_PRESETS[prefs.margins as 'narrow' | 'normal'];
        return { top: v, right: v, bottom: v, left: v };
      })();
  const side = (k: keyof Sides) => Math.max(chosen[k], template.marginFloor[k], MARGIN_FLOOR);
  const margins: Sides = { top: side('top'), right: side('right'), bottom: side('bottom'), left: side('left') };
  return buildPageFrame(page, margins, template.chrome?.reserve ?? DEFAULT_FOOTER_RESERVE, CONTINUATION_RESERVE);
}
