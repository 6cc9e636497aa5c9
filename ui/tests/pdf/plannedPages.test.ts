// The pages a planned flow takes: each block on the page where it ends inside
// the content height, the table's header again on each page its rows go on
// to, the last row with the totals, the closing block whole.
import { describe, expect, it } from 'vitest';
import { plannedPages, type PlannedFlow } from '../../src/pdf/templates/pagePlan';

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
