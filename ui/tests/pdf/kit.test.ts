import { beforeAll, describe, expect, it } from 'vitest';
import { planColumns, shareNumberColumns } from '../../src/pdf/kit/columns';
import { ColumnsError, PlanError } from '../../src/pdf/kit/errors';
import { buildPageFrame, frameFor, PAGE_SIZES } from '../../src/pdf/kit/frame';
import { fitLogoBox, logoSlotFor, placeLogo } from '../../src/pdf/kit/logo';
import { chunkByWidth, chunkedFit, chunkRole, chunkRoleUpTo, ellipsize, fitTextSize, fittedLine, keepsPiecesWhole, LEGIBLE_FLOOR, measureRole, textLeading, wrappedFit } from '../../src/pdf/kit/measure';
import { codeCell, codeColumnTexts, codeColumnWidth } from '../../src/pdf/kit/codeColumn';
import { cleanText } from '../../src/pdf/model/text';
import { cellLineLayout, planItemsTable, tableGuardHeight, type Cell } from '../../src/pdf/kit/itemsTable';
import { SCRIPT_SAMPLES } from '../../src/pdf/fixtures/scriptSamples';
import { classicGaps, classicSignatureHeight, planClassic } from '../../src/pdf/templates/classic';
import { classicTemplate } from '../../src/pdf/templates/classic';
import { buildInvoiceDocModel } from '../../src/pdf/model/docModel';
import { fixtureInvoice } from '../../src/pdf/fixtures/selftestFixtures';
import { fonts } from './setup';

beforeAll(fonts);

const err = (fn: () => unknown) => {
  try {
    fn();
  } catch (e) {
    return e as Error & { code?: string };
  }
  throw new Error('expected a failure');
};

describe('planColumns', () => {
  it('plans fixed, fill and fraction columns', () => {
    expect(planColumns(100, [{ fixed: 30 }, { fill: true }, { fixed: 30 }], 5).widths).toEqual([30, 30, 30]);
    expect(planColumns(100, [{ frac: 0.5 }, { frac: 0.5 }], 10).widths).toEqual([45, 45]);
    expect(planColumns(100.01, [{ frac: 1 / 3 }, { frac: 1 / 3 }, { frac: 1 / 3 }]).widths.reduce((a, b) => a + b)).toBeCloseTo(100.01, 9);
    const p = planColumns(150, [{ fill: true, min: 160 }]);
    expect([p.ok, p.short]).toEqual([false, [0]]);
  });

  it.each([
    // Texts wider than the page narrow the columns together; the remainder column keeps its minimum, else a quarter.
    [100, [{ fixed: 60 }, { fixed: 50 }], 0, [54.54, 45.45]],
    [332.5, [{ fill: true }, { fixed: 60 }, { fixed: 190 }, { fixed: 95 }], 0, [83.14, 43.37, 137.33, 68.66]],
    [300, [{ fill: true, min: 120 }, { fixed: 200 }, { fixed: 150 }], 5, [120.01, 97.14, 72.85]],
    [100, [{ fixed: 40 }, { frac: 0.9 }, { frac: 0.5 }], 0, [23.07, 51.92, 25.01]],
  ] as const)('squeezes columns that ask for more than the width instead of failing (%#)', (total, specs, gap, widths) => {
    const p = planColumns(total, specs as never, gap);
    expect(p.widths).toEqual(widths);
    expect([p.ok, p.squeezed]).toEqual([false, true]);
    expect(p.widths.reduce((a, b) => a + b, 0) + gap * (specs.length - 1)).toBeLessThanOrEqual(total + 1e-9);
  });

  it.each([
    [() => planColumns(100, [{ fill: true }, { fill: true }]), 'multiple-fill', 'at most one fill column is allowed'],
    [() => planColumns(-1, [{ fill: true }]), 'invalid-spec', 'invalid total -1'],
    [() => planColumns(100, [{ frac: 1.5 }]), 'invalid-spec', 'invalid fraction 1.5'],
  ])('refuses impossible plans (%#)', (fn, code, message) => {
    const e = err(fn);
    expect(e).toBeInstanceOf(ColumnsError);
    expect([e.code, e.message]).toEqual([code, message]);
  });
});

describe('shareNumberColumns', () => {
  // A 300 pt table whose description keeps 100 pt: 200 pt for the number columns (no gaps).
  it.each([
    ['as wide as their texts when the description keeps its share', [{ width: 90, least: 70 }, { width: 100, least: 80 }], [90, 100], [false, false]],
    ['two-line forms first, in the order given, only as many as needed', [{ width: 90, twoLine: 60, least: 50 }, { width: 60, twoLine: 40, least: 30 }, { width: 70, least: 60 }], [60, 60, 70], [true, false, false]],
    ['then narrowed together towards their least widths', [{ width: 100, twoLine: 80, least: 60 }, { width: 150, least: 110 }], [70, 130], [true, false]],
    ['never under their least widths: the description has less', [{ width: 100, least: 90 }, { width: 150, least: 140 }], [90, 140], [false, false]],
  ] as const)('%s', (_name, numbers, widths, twoLine) => {
    const r = shareNumberColumns(300, 0, 100, numbers);
    expect(r.widths).toEqual(widths);
    expect(r.twoLine).toEqual(twoLine);
  });

  it('counts the gaps between the columns', () => {
    // 300 − 2 gaps of 5 − 100 = 190 pt for two columns asking 100 each, with nothing to give but 10 pt each.
    expect(shareNumberColumns(300, 5, 100, [{ width: 100, least: 90 }, { width: 100, least: 90 }]).widths).toEqual([95, 95]);
  });
});

describe('page frame', () => {
  it('frames A4 and LETTER with the template margins', () => {
    const letter = frameFor({ pageSize: 'LETTER', margins: 'template' }, classicTemplate);
    expect([letter.contentWidth, letter.widthGain, letter.heightDeficit]).toEqual([532, 16.72, 49.89]);
    const a4 = frameFor({ pageSize: 'A4', margins: 'template' }, classicTemplate);
    expect([a4.contentWidth, a4.widthGain, a4.heightDeficit, a4.pad.bottom]).toEqual([515.28, 0, 0, 48]);
    expect(a4.page.declared).toEqual([595.28, 841.89]);
  });

  it('raises preset margins to the template floor', () => {
    const t = { ...classicTemplate, marginFloor: { top: 0, right: 0, bottom: 0, left: 40 } };
    expect(frameFor({ pageSize: 'A4', margins: 'narrow' }, t).margins).toEqual({ top: 36, right: 36, bottom: 36, left: 40 });
    expect(buildPageFrame(PAGE_SIZES.A4, { top: 10, right: 10, bottom: 10, left: 10 }, 20).contentHeight).toBe(801.89);
  });

  it('compresses classic gaps on LETTER only', () => {
    const a4 = classicGaps(frameFor({ pageSize: 'A4', margins: 'template' }, classicTemplate));
    const letter = classicGaps(frameFor({ pageSize: 'LETTER', margins: 'template' }, classicTemplate));
    expect(a4.closing).toBe(34);
    expect(letter.closing).toBeCloseTo(20.7, 1);
    expect(letter.table).toBeCloseTo(13.69, 2);
  });

  it('gives more of the classic gaps, then of the signature image, to a page planned shorter after a spill', () => {
    const a4 = frameFor({ pageSize: 'A4', margins: 'template' }, classicTemplate);
    const letter = frameFor({ pageSize: 'LETTER', margins: 'template' }, classicTemplate);
    const shorter = (f: typeof a4, by: number) => ({ ...f, contentHeight: f.contentHeight - by });
    expect(classicGaps(shorter(a4, 30)).closing).toBe(26);
    expect(classicGaps(shorter(a4, 60)).closing).toBe(18);
    expect([classicSignatureHeight(a4), classicSignatureHeight(shorter(a4, 60)), classicSignatureHeight(shorter(letter, 30))]).toEqual([58, 58, 38.11]);
    expect(classicSignatureHeight(shorter(letter, 200))).toBe(30);
  });
});

describe('logo placement', () => {
  const slot = { page: { w: 595.5, h: 842.25 }, lockup: { x: 0, y: 0, w: 100, h: 30 }, markDensity: 0, lockupDensity: 0.4, anchor: 'left' as const, vAlign: 'top' as const, darkSurface: false, textOnly: false };

  it('keeps a wide logo inside its box when raising it to 14 pt', () => {
    expect(placeLogo({ aspect: 10 }, slot)).toMatchObject({ w: 100, h: 10, variant: 'print', slotKind: 'lockup' });
  });

  it('shrinks inkier logos to at most 0.7', () => {
    const p = placeLogo({ aspect: 2, density: 1.6 }, slot);
    expect(p.h).toBeCloseTo(30 * 0.7, 9);
  });

  it('uses knockout or chip on dark surfaces and refuses empty slots', () => {
    const dark = logoSlotFor('slate-band')!;
    expect(placeLogo({ aspect: 3, hasKnockout: true, includesName: true }, dark).variant).toBe('knockout');
    const chip = placeLogo({ aspect: 3, includesName: false }, dark);
    expect([chip.variant, chip.slotKind, chip.chip?.w]).toEqual(['chip', 'mark', chip.w + 8]);
    expect(() => placeLogo({}, { ...slot, lockup: undefined })).toThrow('slot has neither a mark nor a lockup box');
    expect(logoSlotFor('classic')).toBeUndefined();
    expect(logoSlotFor('constructor')).toBeUndefined();
  });

  it('stacks the classic logo when too little text width is left', () => {
    expect(fitLogoBox(3, { w: 170, h: 54 }, 400, 160)).toEqual({ w: 162, h: 54, stacked: false });
    expect(fitLogoBox(3, { w: 170, h: 54 }, 299.28, 160).stacked).toBe(true);
    expect(fitLogoBox(3, { w: 170, h: 54 }, 250, 160).stacked).toBe(true);
  });
});

describe('fitting text', () => {
  it('shrinks in quarter points and cuts with an ellipsis', () => {
    const text = 'Invoice number ST/2026-001';
    const width = measureRole('body', text) - 2;
    const fit = fitTextSize(text, 'body', width);
    expect(fit.fits).toBe(true);
    expect(fit.size).toBeLessThan(9.5);
    expect(fit.size).toBeGreaterThanOrEqual(8.55);
    expect(Math.round(fit.size * 4)).toBe(fit.size * 4);
    const tight = fitTextSize(text, 'body', width / 2);
    expect(tight).toEqual({ size: 8.55, fits: false });
    const cut = ellipsize(text, 'body', width / 2, tight.size);
    expect(cut.endsWith('…')).toBe(true);
    expect(measureRole('body', cut, { size: 8.55 })).toBeLessThanOrEqual(width / 2);
    expect(ellipsize(text, 'body', 1, 8.55)).toBe('…');
  });

  it('cuts a text of a script of India with an ellipsis after a whole grapheme, at every width', () => {
    const graphemeEnds = (t: string) => new Set([...new Intl.Segmenter('und', { granularity: 'grapheme' }).segment(t)].map((g) => g.index + g.segment.length));
    for (const text of ['மீனாட்சிசுந்தரேஸ்வரர்எண்ணெய்ஆலை', 'ശ്രീകൃഷ്ണട്രേഡേഴ്സ്ആൻഡ്കമ്പനി', 'श्रीगणेशट्रेडर्सएंडमैन्युफैक्चरर्स']) {
      const ends = graphemeEnds(text);
      const full = measureRole('body', text, { size: 8 });
      const broken: string[] = [];
      for (let k = 1; k < 20; k += 1) {
        const cut = ellipsize(text, 'body', (full * k) / 20, 8).slice(0, -1);
        if (cut && !ends.has(cut.length)) broken.push(cut);
      }
      expect(broken, text).toEqual([]);
    }
  });

  it('draws a text told to stay whole on one line below the least size, never cut', () => {
    const text = 'GST/BLR-07/00007';
    const width = measureRole('body', text) / 2;
    expect(fittedLine(text, 'body', width).cut).toBe(true);
    const whole = fittedLine(text, 'body', width, undefined, {}, true);
    expect(whole.text).toBe(text);
    expect(whole.cut).toBe(false);
    expect(whole.size).toBeLessThan(8.55);
    expect(measureRole('body', text, { size: whole.size })).toBeLessThanOrEqual(width);
  });

  it.each([
    ['fits on one line at its size', 1, Infinity, 1],
    ['breaks after punctuation at the least size', 0.6, Infinity, 2],
    ['shrinks further rather than take a third line', 0.35, 2, 2],
    ['takes more lines rather than shrink under 6 pt', 0.25, 2, 4],
  ])('an e-mail address %s', (_name, share, maxLines, lines) => {
    const email = 'accounts.receivable@kaveri-industrial-solutions.co.in';
    const width = measureRole('body', email) * share + 0.01;
    const fit = chunkedFit(email, 'body', width, undefined, {}, maxLines);
    expect(fit.chunks.length).toBe(lines);
    expect(fit.chunks.join('')).toBe(email);
    for (const c of fit.chunks) expect(measureRole('body', c, { size: fit.size })).toBeLessThanOrEqual(width + 0.000001);
    if (maxLines < Infinity) expect(fit.size).toBeLessThan(8.55);
    expect(fit.size).toBeGreaterThanOrEqual(LEGIBLE_FLOOR);
  });

  /** chunkedFit as it reads: chunked at its fitted size, then a quarter point smaller at a time down to the floor while it takes too many lines. */
  function chunkedFitSizeBySize(text: string, width: number, maxLines: number): { size: number; chunks: string[] } {
    const fit = fitTextSize(text, 'body', width);
    if (fit.fits) return { size: fit.size, chunks: [text] };
    let size = fit.size;
    let chunks = chunkRole(text, 'body', width, { size });
    const floor = Math.min(size, LEGIBLE_FLOOR);
    while (chunks.length > maxLines && size > floor) {
      size = Math.max(floor, Math.round((size - 0.25) * 100) / 100);
      chunks = chunkRole(text, 'body', width, { size });
    }
    return { size, chunks };
  }

  const unbroken = Array.from({ length: 3000 }, (_, i) => 'abcdefghijklmnopqrstuvwxyz0123456789'[i % 36]).join('');
  it.each([
    ['an e-mail', 'accounts.receivable@kaveri-industrial-solutions.co.in', [40, 90, 120, 160, 200]],
    ['a phone list', '+91-98450-12345/+91-98860-54321/080-2783-4410', [30, 70, 110, 150]],
    ['a spaced phone list', '+91 94470 00001 / +91 94470 00002 / Mobile +91 94470 00003 (Sales), Fax +91 80 2345 6789', [60, 90, 150, 250]],
    ['a 3,000-character text', unbroken, [120, 515]],
    ['a Devanagari text', 'श्रीगणेशट्रेडर्स'.repeat(12), [60, 150, 300]],
  ])('%s is fitted as size by size, the sizes that cannot keep to its lines passed over', (_name, text, widths) => {
    for (const width of widths) {
      for (const maxLines of [1, 2, 3]) {
        const fit = chunkedFit(text, 'body', width, undefined, {}, maxLines);
        const bySize = chunkedFitSizeBySize(text, width, maxLines);
        // Past its lines at the floor the text is filled or left to the lines it needs: only its size is compared.
        if (bySize.chunks.length <= maxLines) expect(fit, `${width} pt, ${maxLines} lines`).toEqual({ ...bySize, cut: false });
        else expect(fit.size, `${width} pt, ${maxLines} lines`).toBe(bySize.size);
      }
    }
  });

  it.each([
    ['an e-mail', 'accounts.receivable@kaveri-industrial-solutions.co.in', 60],
    ['a phone list', '+91 94470 00001 / +91 94470 00002 / Mobile +91 94470 00003 (Sales), Fax +91 80 2345 6789', 90],
    ['a Kannada text', 'ಕನ್ನಡಸಂಸ್ಥೆಪ್ರೈವೇಟ್ಲಿಮಿಟೆಡ್', 40],
  ])('%s keeps its chunks at every width below the one chunkRoleUpTo names', (_name, text, width) => {
    const { chunks, sameBelow } = chunkRoleUpTo(text, 'body', width, { size: 6.5 });
    expect(chunks).toEqual(chunkRole(text, 'body', width, { size: 6.5 }));
    expect(sameBelow).toBeGreaterThan(width);
    for (let w = width; w < Math.min(sameBelow, width + 200); w += 0.5) expect(chunkRole(text, 'body', w, { size: 6.5 }), `${w} pt`).toEqual(chunks);
    if (Number.isFinite(sameBelow)) expect(chunkRole(text, 'body', sameBelow, { size: 6.5 })).not.toEqual(chunks);
  });

  it.each([
    ['an e-mail keeps to two lines at the legible floor broken inside a word, where its punctuation cannot', 'accountsreceivable.mumbaiwarehouse.wholesalemerchants', 2],
    ['a text with spaces is never broken inside a word: it takes the lines it needs', 'accountsreceivable mumbaiwarehouse wholesalemerchants', 3],
    ['a phone list without spaces is never filled through a number: it takes the lines it needs', '9845012345/9886054321/08027834410', 3],
  ])('%s', (_name, text, lines) => {
    const width = measureRole('body', text, { size: LEGIBLE_FLOOR }) * 0.55;
    expect(chunkRole(text, 'body', width, { size: LEGIBLE_FLOOR })).toHaveLength(3);
    const fit = chunkedFit(text, 'body', width);
    expect([fit.size, fit.chunks.length, fit.cut]).toEqual([LEGIBLE_FLOOR, lines, false]);
    expect(fit.chunks.join(text.includes(' ') ? ' ' : '')).toBe(text);
    for (const c of fit.chunks) expect(measureRole('body', c, { size: fit.size })).toBeLessThanOrEqual(width + 0.000001);
  });

  // The lists may take four lines: at the least size they would, each number split in two.
  it.each([
    ['one number', '+91 98450 12345', 2, ['+91 98450 12345']],
    ['a list of numbers', '+91 98450 12345 / +91 98860 54321', 4, ['+91 98450 12345', '+91 98860 54321']],
    ['a list in Devanagari digits', '+९१ ९८४५० १२३४५ / +९१ ९८८६० ५४३२१', 4, ['+९१ ९८४५० १२३४५', '+९१ ९८८६० ५४३२१']],
  ])('%s split between its groups at the least size is drawn smaller, down to 6 pt, to keep each number whole', (_name, phone, maxLines, numbers) => {
    const width = measureRole('body', '+91 98450 12345', { size: 6.5 });
    expect(chunkRole(phone, 'body', width, { size: 8.55 })).toHaveLength(2 * numbers.length);
    const fit = chunkedFit(phone, 'body', width, undefined, {}, maxLines);
    for (const n of numbers) expect(fit.chunks.some((c) => c.includes(n)), n).toBe(true);
    expect(fit.chunks.length).toBeLessThanOrEqual(maxLines);
    expect(fit.size).toBeLessThan(8.55);
    expect(fit.size).toBeGreaterThanOrEqual(LEGIBLE_FLOOR);
  });

  // A separator standing alone ends the line of the number before it, the numbers drawn small enough
  // for that; where even the legible floor is too large, the number stays whole and the separator starts the next line.
  it.each([
    ['the numbers drawn smaller', 7, ['+91 98450 12345 /', '1800 425 1234']],
    ['a number as wide as the line at the legible floor', LEGIBLE_FLOOR, ['+91 98450 12345', '/ 1800 425 1234']],
  ])('a phone list whose separator does not fit after its widest number: %s', (_name, numberFitsAt, chunks) => {
    const width = measureRole('body', '+91 98450 12345', { size: numberFitsAt });
    const fit = chunkedFit('+91 98450 12345 / 1800 425 1234', 'body', width, undefined, {}, 2);
    expect(fit.chunks).toEqual(chunks);
    for (const c of fit.chunks) expect(measureRole('body', c, { size: fit.size })).toBeLessThanOrEqual(width + 0.000001);
  });

  // A separator that starts a text stays where it is at any size: it is no reason to draw the text smaller.
  it.each([
    ['- ', 'Email: accounts.receivable@ganesh-stores-mandya.co.in'],
    ['• ', 'Email: accounts.receivable@ganesh-stores-mandya.co.in'],
    ['& ', 'Email: accounts.receivable@ganesh-stores-mandya.co.in'],
    ['। ', 'Email: accounts.receivable@ganesh-stores-mandya.co.in'],
    ['- ', 'Sri Lakshmi Venkateshwara www.lakshmi-venkateshwara-provisions-wholesale.co.in'],
  ])('a text led by "%s" and a word wider than its line keeps the size it has without the lead: %s', (lead, text) => {
    const width = measureRole('body', 'accounts.receivable@ganesh-stores-');
    const bare = chunkedFit(text, 'body', width);
    expect(bare.chunks).toHaveLength(2);
    const led = chunkedFit(lead + text, 'body', width);
    expect(led.size).toBe(bare.size);
    expect(led.chunks.join(' ').replace(/ /g, '')).toBe((lead + text).replace(/ /g, ''));
  });

  it('cuts a text that another block prints whole after its lines, at a space or after punctuation', () => {
    const phone = '+91 94470 00001 / +91 94470 00002 / Mobile +91 94470 00003 (Sales)';
    const width = measureRole('body', '+91 94470 00002…', { size: LEGIBLE_FLOOR }) + 0.5;
    expect(chunkedFit(phone, 'body', width, undefined, {}, 2, true)).toEqual({ size: LEGIBLE_FLOOR, chunks: ['+91 94470 00001 /', '+91 94470 00002…'], cut: true });
    expect(chunkedFit(phone, 'body', width, undefined, {}, 2).chunks).toEqual(['+91 94470 00001 /', '+91 94470 00002 /', 'Mobile', '+91 94470 00003', '(Sales)']);
  });

  // Four numbers with area codes in three lines that another block prints whole: whole where they
  // fit; else broken between the groups of their numbers rather than cut, an area code on the line
  // of its number's first group where that is enough; cut only where nothing keeps to the lines.
  it.each([
    ['keeps its numbers whole where they fit its lines', 2, 'whole'],
    ['breaks its numbers between their groups rather than drop one', 1.8, 'groups'],
    ['ends a line with an area code where groups alone take too many lines', 1.5, 'area code'],
    ['is cut where nothing keeps to its lines', 1.2, 'cut'],
  ] as const)('a phone cut after its lines %s', (_name, share, drawn) => {
    const phone = '(044) 2345 6789, (0424) 221 2345, (080) 2661 2345, (0821) 242 1421';
    const width = measureRole('body', '(0424) 221 2345,', { size: LEGIBLE_FLOOR }) * share;
    const fit = chunkedFit(phone, 'body', width, undefined, {}, 3, true);
    expect(fit.chunks.length).toBeLessThanOrEqual(3);
    for (const c of fit.chunks) expect(measureRole('body', c, { size: fit.size })).toBeLessThanOrEqual(width + 0.000001);
    expect(fit.cut).toBe(drawn === 'cut');
    if (drawn === 'cut') return;
    expect(fit.chunks.join(' ')).toBe(phone);
    expect(keepsPiecesWhole(phone, fit.chunks)).toBe(drawn === 'whole');
    expect(fit.chunks.some((c) => c.endsWith(')'))).toBe(drawn === 'area code');
  });

  it.each([
    ['keeps its size when it takes no more lines', 0.6, 9.5, 2],
    ['shrinks to keep to its lines', 0.45, undefined, 2],
    ['takes more lines rather than shrink under 6 pt', 0.2, 6, 4],
  ])('a whole address %s', (_name, share, size, lines) => {
    const address = 'Unit 1204, Tower B, Prestige Tech Park Phase II, Outer Ring Road, Marathahalli, Bengaluru 560103';
    const width = measureRole('body', address) * share;
    const fit = wrappedFit(address, 'body', width, 2);
    expect(fit.lines.length).toBe(lines);
    expect(fit.lines.join(' ')).toBe(address);
    if (size !== undefined) expect(fit.size).toBe(size);
    else expect(fit.size).toBeGreaterThan(LEGIBLE_FLOOR);
    for (const l of fit.lines) expect(measureRole('body', l, { size: fit.size })).toBeLessThanOrEqual(width + 0.02);
  });
});

// A line is as high as its role's leading unless it is in a script of India whose marks reach lower
// (Kannada's conjuncts half an em under the baseline; Telugu's, Tamil's and Malayalam's a third): at a
// leading of 1.4 em only Kannada and Telugu need more, at a tight one every script does. Latin text
// keeps its leading even where its descenders reach under a tight one.
describe('line height by script', () => {
  const ROLE = { face: 'IBM Plex Sans', weight: 400, size: 10, leading: 14 };
  const TIGHT = { ...ROLE, leading: 10 };
  it.each(SCRIPT_SAMPLES.map((s) => [s.script, s.text] as const))('%s', (script, text) => {
    const raised = ['Kannada', 'Telugu'].includes(script);
    expect(textLeading(ROLE, text) > 14, script).toBe(raised);
    expect(textLeading(TIGHT, text)).toBeGreaterThan(10);
    expect(textLeading(ROLE, text, { size: 20 })).toBeGreaterThan(textLeading(ROLE, text));
  });
  it('Latin text keeps its leading', () => {
    expect(textLeading(TIGHT, 'Typography, jQuery & Pvt. Ltd.')).toBe(10);
    expect(textLeading(ROLE, 'Kaveri Agro')).toBe(14);
    expect(textLeading(TIGHT, 'Kaveri Agro', {}, 5, true)).toBe(10);
  });
  // Room under the box lowers only the last line's need; a text known to take one line has no line under it.
  it.each(SCRIPT_SAMPLES.map((s) => [s.script, s.text] as const))('%s with room under its box, and on one line', (script, text) => {
    const tight = textLeading(TIGHT, text);
    expect(textLeading(TIGHT, text, {}, 3)).toBeLessThanOrEqual(tight);
    expect(textLeading(TIGHT, text, {}, 3, true)).toBeLessThanOrEqual(textLeading(TIGHT, text, {}, 3));
    // Its lines still keep clear of each other (Gujarati's marks keep inside an em).
    expect(textLeading(TIGHT, text, {}, 100) > 10).toBe(script !== 'Gujarati');
    expect(textLeading(TIGHT, text, {}, 100, true)).toBe(10);
  });
});

describe('items table plan', () => {
  const table = (rows: Cell[][], extra: object = {}) =>
    planItemsTable({ columns: [{ fixed: 30 }, { fill: true }], width: 300, header: ['No', 'Text'], rows, roles: { head: 'tableHead', body: 'tableBody' }, padY: 6, border: 0.6, ...extra });

  it('measures rows from their wrapped lines', () => {
    const p = table([['1', 'short'], ['2', 'word '.repeat(80)]]);
    expect(p.rowHeights[0]).toBeCloseTo(13.8 + 12.6, 9);
    expect(p.rowLines[1]).toBeGreaterThan(1);
    expect(p.headH).toBeCloseTo(10 + 12.6, 9);
    // A row never splits, so the guard keeps the header with the whole first row, however tall.
    expect(tableGuardHeight(p.headH + 2.4, p.rowHeights[1])).toBeCloseTo(p.headH + 2.4 + p.rowHeights[1], 9);
  });

  it.each([
    [{ header: ['x'] }, '1 header cells for 2 columns'],
    [{ rows: [] }, 'an items table needs at least one row'],
    [{ rows: [['1']] }, 'row has 1 cells for 2 columns'],
    [{ rows: [['1', 'a\tb']] }, 'table cells must not contain \\n or \\t'],
  ])('refuses malformed tables (%#)', (extra, message) => {
    const e = err(() => table([['1', 'a']], extra));
    expect(e).toBeInstanceOf(PlanError);
    expect([e.code, e.message]).toEqual(['invalid-plan', message]);
  });

  it('refuses totals that cannot share a page with the header and the last row', () => {
    const e = err(() => table([['1', 'a']], { tailH: 700, contentHeight: 720 }));
    expect([e.code, e.message]).toEqual(['tail-too-tall', "Line 1 is too tall to share a page with the table's header and the totals; shorten its description"]);
  });

  it('names a row that is taller than a page instead of looping in layout', () => {
    const e = err(() => table([['1', 'a'], ['2', 'many words here '.repeat(400)]], { contentHeight: 700 }));
    expect([e.code, e.message]).toEqual(['row-too-tall', "Line 2 is too tall to fit on one page under the table's header; shorten its description"]);
    const codes = err(() => table([['1', 'a'], ['2', codeCell('99831 '.repeat(1500).trim())]], { contentHeight: 700 }));
    expect(codes.message).toBe("Line 2 is too tall to fit on one page under the table's header; shorten its HSN/SAC");
  });

  it('draws the codes of a row too tall for a page smaller, as little as it must and not under the floor, before it fails', () => {
    const codes = (n: number) => codeCell('99831 '.repeat(n).trim());
    const plan = (n: number, extra: object) => table([['1', 'a'], ['2', codes(n)]], extra);
    const fits = plan(400, { contentHeight: 700 });
    const most = (fits.rows[1][1] as { most?: number }).most!;
    expect(most).toBeLessThan(9.5);
    expect(most).toBeGreaterThanOrEqual(LEGIBLE_FLOOR);
    expect(fits.headH + fits.rowHeights[1]).toBeLessThanOrEqual(700);
    // A quarter point larger would not fit; the other rows are as they were.
    const larger = table([['1', 'a'], ['2', { ...codes(400), most: most + 0.25 }]]);
    expect(larger.headH + larger.rowHeights[1]).toBeGreaterThan(700);
    expect(fits.rows[0]).toEqual(['1', 'a']);
    // The last row shrinks to share its page with the totals too.
    const withTail = plan(200, { contentHeight: 700, tailH: 400 });
    expect(withTail.headH + withTail.rowHeights[1] + 400).toBeLessThanOrEqual(700);
    expect((withTail.rows[1][1] as { most?: number }).most).toBeDefined();
  });

  it('plans the classic quantity column and the HSN column', () => {
    const frame = frameFor({ pageSize: 'A4', margins: 'template' }, classicTemplate);
    const inv = fixtureInvoice('X', 3, true);
    const withHsn = planClassic(buildInvoiceDocModel({ invoice: inv }), frame);
    const without = planClassic(buildInvoiceDocModel({ invoice: { ...inv, items: inv.items.map((i) => ({ ...i, hsnSac: '' })) } }), frame);
    expect(withHsn.columns).toHaveLength(6);
    expect(without.columns).toHaveLength(5);
    expect(without.table.widths[1] - withHsn.table.widths[1]).toBeCloseTo(66, 9);
    expect(without.qtyWidth).toBe(40);
    const long = { ...inv, items: [{ ...inv.items[0], quantity: 1234567.1234, unit: 'hour' }] };
    expect(planClassic(buildInvoiceDocModel({ invoice: long }), frame).qtyWidth).toBeGreaterThan(40);
    expect(planClassic(buildInvoiceDocModel({ invoice: long }), frame).qtyWidth).toBeLessThanOrEqual(84);
  });

  it('makes a cancelled invoice closing block 10 pt and one small line taller', () => {
    const frame = frameFor({ pageSize: 'A4', margins: 'template' }, classicTemplate);
    const inv = fixtureInvoice('X', 3, true);
    const issued = planClassic(buildInvoiceDocModel({ invoice: inv }), frame);
    const cancelled = planClassic(buildInvoiceDocModel({ invoice: { ...inv, status: 'cancelled' } }), frame);
    expect(cancelled.closingH - issued.closingH).toBeCloseTo(10 + 12, 9);
    const letter = planClassic(buildInvoiceDocModel({ invoice: inv }), frameFor({ pageSize: 'LETTER', margins: 'template' }, classicTemplate));
    expect(issued.closingH - letter.closingH).toBeCloseTo(34 - letter.gaps.closing, 9);
  });
});

describe('a column of codes', () => {
  it('is at least as wide as its widest code: a single code whole (in any script\'s digits), a list or a text with words by its widest code', () => {
    const texts = ['8471 30 10', '३००४.९०.९९', '௮௫௪௪௧௧௧௦', '998314 (IT)', '2707 20 00 / 2707 30 00', '9983, 9984', '85441110 85441190', '85441110-85441190', '998314 - Information technology design', '99831499831499831499998314', 'Exempt', '—'];
    expect(codeColumnTexts(texts, 'tableBody')).toEqual(['8471 30 10', '३००४.९०.९९', '௮௫௪௪௧௧௧௦', '998314', '2707 20 00', '9983', '85441110', '85441110', '998314', '', 'Exempt', '—']);
  });

  describe('its width beside the description', () => {
    const pad = 10;
    const at = (text: string) => Math.ceil(measureRole('tableBody', text) + pad);
    // The rows' height: each row as tall as its codes, beside a description of `descLines` lines.
    const rowsOf = (texts: string[], descLines: number) => (w: number, _above = Infinity) =>
      texts.reduce((h, t) => h + Math.max(descLines, cellLineLayout(codeCell(t), 'tableBody', w - pad).lines.length), 0);
    it.each([
      ['codes that fit on one line as they need it keep the planned width', ['998314', '8544 11 10'], 70, 400, 1, () => 70],
      ['a code keeps the separator after it, and no more where the description is the taller cell', ['5007 20 90, 5407 92 00'], 60, 400, 3, () => at('5007 20 90,')],
      ['a word of the codes is held whole', ['998717 Reconditioning of electromechanical turbochargers'], 60, 400, 9, () => at('electromechanical')],
      ['where a row is as tall as its codes, they take the width that draws them on fewest lines', ['998346 - Technical testing and analysis services'], 60, 400, 1, () => at('998346 - Technical testing and analysis services')],
      ['but never more than the description leaves, and there as narrow as draws them on as few lines', ['998346 - Technical testing and analysis services'], 60, 120, 1, (w: number) => w <= 120],
      ['nor wider than the longest line it draws', ['998346 - Technical testing and analysis services'], 60, 400, 2, (w: number) => w <= at('998346 - Technical testing and analysis services')],
    ] as const)('%s', (_label, texts, base, most, descLines, expected) => {
      const w = codeColumnWidth({ texts, role: 'tableBody', pad, inset: pad, base, need: base, most: () => most, rowsHeight: rowsOf([...texts], descLines) });
      const want = expected(w);
      if (typeof want === 'boolean') {
        expect(want).toBe(true);
        // The rows as low as at its widest, as narrow as that allows.
        const height = rowsOf([...texts], descLines);
        expect(height(w)).toBe(height(Math.min(most, at(texts[0]))));
        expect(height(w - 1)).toBeGreaterThan(height(w));
      } else expect(w).toBe(want);
    });
  });

  it.each([
    ['a SAC with its words', '998596 - Events management services', ['998596 -', 'Events', 'management', 'services']],
    ['a list parted by spaces', '85441110 85441190 39172390', ['85441110', '85441190', '39172390']],
    ['a list typed one code a line', cleanText('85441110\n85441190\n39172390'), ['85441110', '85441190', '39172390']],
    ['a list parted by hyphens', '85441110-85441190-39172390', ['85441110-', '85441190-', '39172390']],
    ['codes written in their groups', '8544 11 10 / 8471 30 10', ['8544 11 10 /', '8471 30 10']],
    ['a code in Tamil digits beside another', '௮௫௪௪௧௧௧௦ ௮௫௪௪௧௧௯௦', ['௮௫௪௪௧௧௧௦', '௮௫௪௪௧௧௯௦']],
    ['codes with their rates, a "@" kept with the rate after it', '3004.90.99 @ 12%, 3004.90.11 @ 5%', ['3004.90.99', '@ 12%,', '3004.90.11', '@ 5%']],
    ['codes joined by "&", an abbreviation kept whole', '998316&998317 n.e.c.', ['998316&', '998317', 'n.e.c.']],
  ])('%s is drawn at the role\'s size, broken between its codes or words', (_label, text, lines) => {
    // A column as wide as the widest of its lines, as the column's bound would leave it for a longer text.
    const width = Math.max(...lines.map((l) => measureRole('tableBody', l))) + 0.5;
    expect(cellLineLayout(codeCell(text), 'tableBody', width)).toEqual({ lines, chunked: true, cut: false });
  });

  it('draws only a code wider than the whole column smaller, down to the floor, else breaks it between its groups at its size', () => {
    expect(cellLineLayout(codeCell('2707 20 00'), 'tableBody', measureRole('tableBody', '2707 20 00') + 0.5)).toEqual({ lines: ['2707 20 00'], chunked: false, cut: false });
    // A word wider than the column is drawn down to the role's least size where that keeps it whole, else broken at the size the codes leave.
    const word = measureRole('tableBody', 'Telecommunications');
    expect(cellLineLayout(codeCell('998314 Telecommunications'), 'tableBody', word * 0.95)).toMatchObject({ lines: ['998314', 'Telecommunications'], size: 9 });
    expect(cellLineLayout(codeCell('998314 Telecommunications'), 'tableBody', 40).size).toBeUndefined();
    // A code keeps the separator after it on its line, drawn smaller for it where it must.
    const sac = cellLineLayout(codeCell('998314 - Telecommunications'), 'tableBody', measureRole('tableBody', '998314 -') - 1);
    expect([sac.lines[0], sac.size! < 9.5]).toEqual(['998314 -', true]);
    const code = cellLineLayout(codeCell('85441110 85441190'), 'tableBody', 30);
    expect(code.lines).toEqual(['85441110', '85441190']);
    expect(code.size).toBeGreaterThanOrEqual(LEGIBLE_FLOOR);
    expect(measureRole('tableBody', '85441110', { size: code.size })).toBeLessThanOrEqual(30);
    const token = cellLineLayout(codeCell('99831499831499831499998314'), 'tableBody', 40);
    expect([token.lines.join(''), token.size, token.lines.every((l) => measureRole('tableBody', l) <= 40)]).toEqual(['99831499831499831499998314', undefined, true]);
  });
});

describe('chunkByWidth', () => {
  const widthOf = (s: string) => s.length; // one point per character
  it.each([
    ['pieces packed after punctuation', 'ab.cd.ef', 5, ['ab.', 'cd.ef']],
    ['an over-wide piece cut at its longest fitting prefix', 'abcdefghij', 4, ['abcd', 'efgh', 'ij']],
    ['a piece that does not fit closes the chunk', 'a.bcdefg.h', 4, ['a.', 'bcde', 'fg.h']],
    ['one character wider than the width stands alone', 'abc', 0.5, ['a', 'b', 'c']],
    ['a letter keeps the accent typed after it', 'cafe\u0301s', 4, ['caf', 'e\u0301s']],
    ['a conjunct and a consonant with its vowel sign are never cut', 'क्षत्रिय', 4, ['क्ष', 'त्रि', 'य']],
    ['a space ends a piece too, and a number keeps its groups together', '+91 94470 00001 / +91 94470 00002', 18, ['+91 94470 00001 /', '+91 94470 00002']],
    ['a number wider than the width breaks between its groups', '+91 94470 00001 ext 21', 10, ['+91 94470', '00001 ext', '21']],
    ['a hyphen between digits holds the number together like a space', '1800-425-1234 (toll free)', 14, ['1800-425-1234', '(toll free)']],
    ['an area code in brackets stays with its number', '(080) 2661-2345 / (080) 2661-2346', 17, ['(080) 2661-2345 /', '(080) 2661-2346']],
    ['a separator standing alone ends the line of the number before it', '98450 12345 / 1800 425 1234', 13, ['98450 12345 /', '1800 425 1234']],
    ['a labelled number moves down whole with its separator', '1800 425 1234 / Tel 98450 12345 / 080 2661 2345', 20, ['1800 425 1234 /', 'Tel 98450 12345 /', '080 2661 2345']],
    ['a number is not parted from its label for the separator, which then starts the next line', 'Tel 98450 12345 / 1800 425 1234', 15, ['Tel 98450 12345', '/ 1800 425 1234']],
    ['nor an e-mail inside its domain', 'a@b-c.co.in / d@e.in', 11, ['a@b-c.co.in', '/ d@e.in']],
    ['a bracketed word is no area code', '(Sales) 2661-2345', 9, ['(Sales)', '2661-2345']],
    // A virama joins the consonant after it, where the segmenter parts them too (Kannada, Gurmukhi).
    ['a Kannada conjunct is never torn at its virama', 'ಕಾರ್ಯಾಲಯ', 4, ['ಕಾ', 'ರ್ಯಾ', 'ಲಯ']],
    ['a Gurmukhi conjunct is never torn at its virama', 'ਮਾਸ੍ਰੀਮਾਨ', 4, ['ਮਾ', 'ਸ੍ਰੀ', 'ਮਾਨ']],
    ['nor a Devanagari one, with a joiner or a non-joiner after its virama', 'कक्\u200dषक्\u200cष', 4, ['क', 'क्\u200dष', 'क्\u200cष']],
    // Where a chain of conjuncts is wider than a line on its own, it is broken after a virama after all.
    ['a chain of conjuncts wider than the width breaks after its viramas', 'क्ष्त्र्य्क्ष्म', 6, ['क्ष्त्', 'र्य्क्', 'ष्म']],
    ['and a Tamil one joined by pulli and joiner', 'க்\u200dஷ்\u200dம', 4, ['க்\u200d', 'ஷ்\u200dம']],
    ['Tamil\'s pulli ends its syllable, and a line may end there', 'கார்யாலயம்', 1, ['கா', 'ர்', 'யா', 'ல', 'ய', 'ம்']],
  ])('%s', (_label, text, width, expected) => {
    expect(chunkByWidth(text, (c) => widthOf(c) <= width)).toEqual(expected);
  });

  // The same numbers written in the digits of each of India's scripts break where the Latin ones do.
  const inDigits = (text: string, zero: number) => text.replace(/[0-9]/g, (d) => String.fromCharCode(zero + Number(d)));
  it.each([
    ['Devanagari', 0x966], ['Bengali', 0x9e6], ['Gurmukhi', 0xa66], ['Gujarati', 0xae6], ['Odia', 0xb66],
    ['Tamil', 0xbe6], ['Telugu', 0xc66], ['Kannada', 0xce6], ['Malayalam', 0xd66],
  ])('a number in %s digits keeps its groups together', (_script, zero) => {
    for (const [text, width, expected] of [
      ['+91 94470 00001 / +91 94470 00002', 18, ['+91 94470 00001 /', '+91 94470 00002']],
      ['+91 94470 00001 ext 21', 10, ['+91 94470', '00001 ext', '21']],
      ['Fax 1800-425-1234 (toll free)', 14, ['Fax', '1800-425-1234', '(toll free)']],
    ] as const) {
      expect(chunkByWidth(inDigits(text, zero), (c) => widthOf(c) <= width)).toEqual(expected.map((c) => inDigits(c, zero)));
    }
  });

  // Whether lines split a number or a word of a text: only breaks between its pieces keep them whole.
  it.each([
    ['+91 94470 00001 / +91 94470 00002', 18, true],
    ['+91 94470 00001 ext 21', 10, false],
    ['ab.cd.ef', 5, true],
    ['abcdefghij', 4, false],
    ['billing@sahyadri-agro.in', 9, true],
  ] as const)('the chunks of "%s" at %i keep its pieces whole: %s', (text, width, whole) => {
    expect(keepsPiecesWhole(text, chunkByWidth(text, (c) => c.length <= width))).toBe(whole);
  });

  it('with the widths behind its measure, gives the same chunks and measures a length that grows linearly with the text', () => {
    // One point per character, and a point more for two texts joined than apart.
    const text = 'x'.repeat(12000) + '.' + 'y'.repeat(50) + '@' + 'z'.repeat(500);
    let measured = 0;
    const of = (c: string) => {
      measured += c.length;
      return c.length + (c.length > 1 ? 0.5 : 0);
    };
    const fits = (c: string) => of(c) <= 60;
    const plain = chunkByWidth(text, fits);
    const plainMeasured = measured;
    measured = 0;
    expect(chunkByWidth(text, fits, { of, limit: 60, join: 1 })).toEqual(plain);
    expect(measured).toBeLessThan(30 * text.length);
    expect(plainMeasured).toBeGreaterThan(30 * text.length);
  });

  it('needs a number of measurements that grows linearly with the text', () => {
    let calls = 0;
    const fits = (c: string) => {
      calls += 1;
      return c.length <= 60;
    };
    const text = 'x'.repeat(3000);
    const chunks = chunkByWidth(text, fits);
    expect(chunks.join('')).toBe(text);
    expect(chunks.every((c) => c.length === 60)).toBe(true);
    expect(calls).toBeLessThan(50 * 20);
  });
});
