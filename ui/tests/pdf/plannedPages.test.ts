// The pages a planned flow takes: each block on the page where it ends inside
// the content height, the table's header again on each page its rows go on
// to, the last row with the totals, the closing block whole.
import { describe, expect, it } from 'vitest';
import { plannedPages, tableStart, tableStartFactor, type GapSpec, type PlannedFlow } from '../../src/pdf/templates/pagePlan';
import { buildPageFrame, PAGE_SIZES } from '../../src/pdf/kit/frame';

const flow = (f: Partial<PlannedFlow>): PlannedFlow => ({ lead: 100, guardH: 60, headH: 20, rowHeights: [30, 30], tailH: 50, trail: [], closingH: 80, ...f });

describe('plannedPages', () => {
  it.each([
    ['everything on one page, ending at its foot', flow({}), 310, 1],
    ['the closing block a point too tall goes whole onto page 2', flow({}), 309, 2],
    ['a note line that does not fit opens page 2, the closing block follows it', flow({ trail: [20, 12] }), 255, 2],
    ['the table guard moves the table under the lead blocks onto page 2', flow({ lead: 380, guardH: 60 }), 400, 2],
    ['the last row goes with the totals; page 2 starts with the header again', flow({ rowHeights: [30, 30, 30] }), 250, 2],
    ['rows over three pages, each under the header', flow({ lead: 0, guardH: 0, rowHeights: Array(10).fill(40), tailH: 0, closingH: 0 }), 140, 4],
  ])('%s', (_name, f, contentHeight, pages) => {
    expect(plannedPages(f, contentHeight)).toBe(pages);
  });
});

describe('the table start', () => {
  // Gaps above the table: 20 pt of room (top 30 → 20, table 20 → 10); the notes gap below it is not theirs.
  const gaps: Array<[string, GapSpec]> = [['top', [30, 20]], ['table', [20, 10]], ['notes', [14, 6]]];
  it.each([
    ['the table starts on page 1 as it is: no gap closes', 400, 0],
    ['the gaps close just enough: 10 of their 20 pt', 459, 0.5],
    ['all their room', 469, 1],
    ['more than their room: they keep their size (the table starts page 2)', 470, 0],
  ])('%s', (_name, height, factor) => {
    // Content height 500, a point of slack: the start needs height + 50 of nominal gaps + 1 to fit.
    expect(tableStartFactor(gaps, { gaps: ['top', 'table'], height }, 500)).toBeCloseTo(factor, 9);
  });

  it('lets a lone row bring its totals gap and padding into the gaps that close', () => {
    const frame = buildPageFrame(PAGE_SIZES.A4, { top: 40, right: 40, bottom: 40, left: 40 }, 24);
    const guard = { headH: 20, firstRowH: 30, tailBody: 100, tailGap: ['totals', 12] as const, rowPad: ['rows', 8] as const };
    // One row: header + 1 + the row without its padding + the totals without their gap; those gaps close with the others.
    expect(tableStart(frame, 1, ['top', 'table'], 300, guard)).toEqual({ gaps: ['top', 'table', 'totals', 'rows'], height: 300 + 20 + 1 + 22 + 100 });
    // Two rows: the guard is the header and the first row as drawn.
    expect(tableStart(frame, 2, ['top', 'table'], 300, guard)).toEqual({ gaps: ['top', 'table'], height: 300 + 20 + 1 + 30 });
  });
});
