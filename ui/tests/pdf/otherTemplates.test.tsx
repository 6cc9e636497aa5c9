// The ledger, band and standalone templates: the particular behaviours each
// design promises, checked on the laid-out pages.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { Document } from '@react-pdf/renderer';
import { renderInvoiceLaidOut, renderInvoicePdf, frameForPrefs } from '../../src/pdf/assembly/renderInvoicePdf';
import { PageFrameElement } from '../../src/pdf/assembly/chrome';
import { renderCore } from '../../src/pdf/audit/renderCore';
import type { NNode, NPage } from '../../src/pdf/audit/normalize';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel, type InvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs, type RenderPrefs } from '../../src/pdf/model/renderPrefs';
import { setActiveScale, DEFAULT_SCALE } from '../../src/pdf/model/typography';
import { lookupTemplate } from '../../src/pdf/templates/registry';
import { swooshHeight, swooshKeepOuts } from '../../src/pdf/templates/band';
import { cobaltPayLines } from '../../src/pdf/templates/cobaltStripe';
import { highlighterPayLines } from '../../src/pdf/templates/highlighter';
import { fitOnePage } from '../../src/pdf/templates/pagePlan';
import { buildPageFrame, PAGE_SIZES } from '../../src/pdf/kit/frame';
import type { Invoice } from '../../src/invoice/types';
import { computeTotals } from '../../src/invoice/money';
import { fonts } from './setup';

const pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');

beforeAll(fonts);

const OWN_IDS = ['crimson-grid', 'tangerine-ledger', 'slate-band', 'teal-swoosh', 'cobalt-stripe', 'highlighter', 'marble', 'monolith'];

function model(lines: number, edit: (inv: Invoice) => Partial<Invoice> = () => ({}), logo?: InvoiceDocModel['logo'], vendor = sampleSupplier(true)): InvoiceDocModel {
  const base = fixtureInvoice('T/2026-022', lines, true);
  const invoice = { ...base, ...edit(base), vendorSnapshot: JSON.stringify(vendor) };
  return buildInvoiceDocModel({ invoice, vendor, logo, appVersion: '0.0.0-test' });
}

const prefs = (templateId: string, pageSize: 'A4' | 'LETTER' = 'A4', extra: Partial<RenderPrefs> = {}): RenderPrefs => ({ ...defaultRenderPrefs(), templateId, pageSize, ...extra });

/** The laid-out pages of a render, through the same page element the renderer uses. */
async function layout(m: InvoiceDocModel, p: RenderPrefs): Promise<NPage[]> {
  const template = lookupTemplate(p.templateId);
  const frame = frameForPrefs(p);
  setActiveScale(template.roles);
  try {
    const out = await renderCore(
      <Document>
        <PageFrameElement model={m} frame={frame} template={template} logo={null} prefs={p} />
      </Document>,
      { frame },
    );
    return out.layout;
  } finally {
    setActiveScale(DEFAULT_SCALE);
  }
}

const all = (nodes: NNode[], out: NNode[] = []): NNode[] => {
  for (const n of nodes) {
    out.push(n);
    all(n.children, out);
  }
  return out;
};

async function pdfText(bytes: Uint8Array): Promise<string[]> {
  const doc = await pdfjs.getDocument({ data: bytes.slice(), disableFontFace: true, useSystemFonts: false, isEvalSupported: false }).promise;
  const pages: string[] = [];
  for (let i = 1; i <= doc.numPages; i += 1) {
    const content = await (await doc.getPage(i)).getTextContent();
    pages.push(content.items.map((it) => ('str' in it ? it.str : '')).join(' '));
  }
  await doc.destroy();
  return pages;
}

const png = (name: string) => `data:image/png;base64,${readFileSync(resolve(__dirname, '../../public/brand', name)).toString('base64')}`;

describe('catalogue', () => {
  it.each(OWN_IDS)('%s renders with its own template', async (id) => {
    expect(lookupTemplate(id).id).toBe(id);
  });
});

describe('crimson-grid', () => {
  it('prints the e-mail and phone on the red band of every page, and its footer on the band 14 pt from the page bottom', async () => {
    const pages = await layout(model(60), prefs('crimson-grid'));
    expect(pages.length).toBeGreaterThan(1);
    for (const page of pages) {
      const nodes = all(page.nodes);
      const band = nodes.find((n) => n.type === 'text' && n.text === 'accounts@selftest-studio.example  |  +91 80 4000 1234');
      expect(band).toBeDefined();
      expect(band!.box.y).toBeGreaterThanOrEqual(page.height - 63 + 13 - 0.5);
      expect(band!.box.y + band!.box.h).toBeLessThanOrEqual(page.height);
      const pageNo = nodes.find((n) => n.id === 'chrome-page')!;
      expect(pageNo.box.y + pageNo.box.h).toBeCloseTo(page.height - 14, 0);
    }
  });

  it('keeps the totals with the last row, and a row under every header, when every line lists 40 SACs', async () => {
    const codes = Array.from({ length: 40 }, (_, i) => String(998311 + 13 * i)).join(' ');
    const m = model(5, (inv) => ({ items: inv.items.map((it) => ({ ...it, hsnSac: codes })) }));
    const r = await renderInvoiceLaidOut({ model: m, prefs: prefs('crimson-grid', 'LETTER', { margins: 'narrow' }) });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const ids = r.layout.map((page) => all(page.nodes).map((n) => n.id ?? ''));
    const rows = ids.map((page) => page.filter((id) => /^tbl-row-\d+$/.test(id)));
    expect(rows.flat()).toEqual(['tbl-row-0', 'tbl-row-1', 'tbl-row-2', 'tbl-row-3', 'tbl-row-4']);
    ids.forEach((page, k) => expect([k, page.includes('tbl-head') && rows[k].length === 0]).toEqual([k, false]));
    expect(rows[ids.findIndex((page) => page.includes('totals'))]).toContain('tbl-row-4');
    // Every code at the table's size, whole.
    const cells = r.layout.flatMap((page) => all(page.nodes)).filter((n) => n.lines?.some((l) => l.text.includes('998311')));
    expect(cells.length).toBe(5);
    for (const cell of cells) {
      expect(cell.size).toBe(8.5);
      expect(cell.lines!.map((l) => l.text).join(' ').split(/\s+/).filter(Boolean)).toEqual(codes.split(' '));
    }
  });

  it('draws the codes of a line too tall for a page smaller, and fails with a sentence that names a line too tall even at 6 pt', async () => {
    const line = (n: number) => {
      const codes = Array.from({ length: n }, (_, i) => String(998311 + 13 * i)).join(' ');
      return model(3, (inv) => ({ items: inv.items.map((it, i) => (i === 1 ? { ...it, hsnSac: codes } : it)) }));
    };
    const r = await renderInvoiceLaidOut({ model: line(150), prefs: prefs('crimson-grid') });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const cell = r.layout.flatMap((page) => all(page.nodes)).find((n) => n.lines?.some((l) => l.text.includes('998311')))!;
    expect(cell.size).toBeLessThan(8.5);
    expect(cell.size).toBeGreaterThanOrEqual(6);
    await expect(renderInvoicePdf({ model: line(300), prefs: prefs('crimson-grid') })).rejects.toThrow("Line 2 is too tall to fit on one page under the table's header; shorten its HSN/SAC");
  });

  it('leaves the band empty without e-mail and phone', async () => {
    const vendor = { ...sampleSupplier(true), vendorEmail: '', vendorPhone: '' };
    const pages = await layout(model(3, () => ({}), undefined, vendor), prefs('crimson-grid'));
    const onBand = all(pages[0].nodes).filter((n) => n.type === 'text' && n.box.y > pages[0].height - 63 && n.box.y < pages[0].height - 30);
    expect(onBand).toEqual([]);
  });
});

describe('footers without the supplier name', () => {
  // The page number ends at the right margin; the footer text is centred in the room between
  // the row's left edge and the page number.
  it.each([
    ['teal-swoosh', 140],
    ['marble', undefined],
  ] as const)('%s', async (id, left) => {
    const p = prefs(id);
    const frame = frameForPrefs(p);
    const rowLeft = left ?? frame.pad.left;
    const rowRight = frame.pad.left + frame.contentWidth;
    const [page] = await layout(model(3), p);
    const nodes = all(page.nodes);
    const pageNo = nodes.find((n) => n.id === 'chrome-page')!;
    expect(pageNo.box.x + pageNo.box.w).toBeCloseTo(rowRight, 0);
    const footer = nodes.find((n) => n.type === 'text' && n.text?.startsWith('Generated with Tovrin'))!;
    const ink = footer.lines!.find((l) => l.text.trim())!;
    const before = ink.x - rowLeft;
    const after = pageNo.box.x - (ink.x + ink.w);
    expect(before).toBeGreaterThan(20);
    expect(Math.abs(before - after)).toBeLessThan(2);
  });
});

describe('teal-swoosh', () => {
  it('keeps every text and image out of the swoosh: page 1 top right, every page bottom left', async () => {
    const p = prefs('teal-swoosh');
    const frame = frameForPrefs(p);
    const zones = swooshKeepOuts(frame);
    // The zones cover the drawn curve: bottom left on every page, top right on page 1 only.
    for (const x of [0, 40, 120, 200, 300]) {
      const h = swooshHeight(x);
      if (h <= 0) continue;
      const y = frame.page.height - h / 2;
      expect(zones.some((z) => z.page === undefined && x >= z.x && x <= z.x + z.w && y >= z.y && y <= z.y + z.h)).toBe(true);
      const my = h / 2;
      const mx = frame.page.width - x;
      expect(zones.some((z) => z.page === 1 && mx >= z.x && mx <= z.x + z.w && my >= z.y && my <= z.y + z.h)).toBe(true);
    }
    for (const [m, size] of [[model(60), 'A4'], [model(3, () => ({ poNumber: 'PO-1', status: 'cancelled' })), 'LETTER']] as const) {
      const pp = prefs('teal-swoosh', size);
      const pages = await layout(m, pp);
      const zs = swooshKeepOuts(frameForPrefs(pp));
      pages.forEach((page, i) => {
        for (const n of all(page.nodes)) {
          if (n.decor) continue;
          const boxes = n.type === 'text' ? (n.lines ?? []).filter((l) => l.text.trim()) : n.type === 'image' || n.type === 'svg' ? [n.box] : [];
          for (const b of boxes) {
            for (const z of zs) {
              if (z.page !== undefined && z.page !== i + 1) continue;
              const across = Math.min(b.x + b.w, z.x + z.w) - Math.max(b.x, z.x);
              const down = Math.min(b.y + b.h, z.y + z.h) - Math.max(b.y, z.y);
              expect(across > 0.5 && down > 0.5, `page ${i + 1}: "${n.text ?? n.type}" enters a keep-out`).toBe(false);
            }
          }
        }
      });
    }
  });
});

describe('highlighter', () => {
  it.each([
    [2, 'A4', 6],
    [9, 'A4', 0],
    // LETTER is shorter: fewer filler rows, so that the invoice stays on one page.
    [2, 'LETTER', 3],
  ] as const)('%i items on %s get %i empty filler rows', async (items, size, fillers) => {
    const pages = await layout(model(items, () => ({ notes: '' })), prefs('highlighter', size));
    const rows = new Set(pages.flatMap((p) => all(p.nodes)).filter((n) => n.id?.startsWith('tbl-row-')).map((n) => n.id));
    expect(rows.size).toBe(items + fillers);
    // Filler rows never push the invoice onto a second page.
    if (fillers > 0) expect(pages).toHaveLength(1);
  });

  it('starts the payment lines with the account name and renames the bank pairs', () => {
    expect(highlighterPayLines(model(1))).toEqual([
      'Account Name : Selftest Studio', 'Bank Name : Example Bank', 'Account No : 001234567890', 'Branch : MG Road', 'IFSC : EXMP0001234',
    ]);
  });
});

describe('marble', () => {
  it.each([
    ['without a due date', '', 'Due: On Receipt'],
    ['with a due date', '2026-10-15', 'Due: 15 Oct 2026'],
  ])('%s prints %s', async (_, dueDate, expected) => {
    const r = await renderInvoicePdf({ model: model(3, () => ({ dueDate })), prefs: prefs('marble') });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect((await pdfText(r.bytes))[0].replace(/\s+/g, ' ')).toContain(expected);
  });

  it('keeps its title whole beside a long wordmark in its tightest form', async () => {
    // Seven lines keep to one A4 page with the logo beside the title; a 10:1 wordmark there leaves the title
    // at its own letter spacing less room than its least size needs.
    const wordmark: InvoiceDocModel['logo'] = {
      dataUri: png('kelmarcis-wordmark-dark.png'), width: 640, height: 64, aspect: 10, density: 0.3, kind: 'wordmark', includesName: true, hasKnockout: false,
    };
    const m = model(7, () => ({}), wordmark);
    const r = await renderInvoiceLaidOut({ model: m, prefs: prefs('marble', 'A4', { logo: { show: true } }) });
    expect(r.pages).toBe(1);
    expect((r.plan as { logoBeside: boolean }).logoBeside).toBe(true);
    const title = all(r.layout[0].nodes).find((n) => n.id === 'doc-title')!.children[0];
    expect(title.lines!.map((l) => l.text).join(' ')).toBe(m.docTitle.toUpperCase());
    expect(r.issues.filter((i) => i.code === 'text-truncated')).toEqual([]);
  });
});

describe('slate-band', () => {
  const logo = (knockout: boolean): InvoiceDocModel['logo'] => ({
    dataUri: png('kelmarcis-wordmark-dark.png'), width: 368, height: 64, aspect: 5.75, density: 0.2, kind: 'wordmark', includesName: true,
    hasKnockout: knockout, ...(knockout ? { knockoutDataUri: png('favicon-32.png') } : {}),
  });

  it.each([
    ['its white knockout when one exists', true],
    ['the print image on a white plate otherwise', false],
  ])('draws a logo on the dark band as %s', async (_, knockout) => {
    const r = await renderInvoicePdf({ model: model(3, () => ({}), logo(knockout)), prefs: prefs('slate-band') });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const pdf = Buffer.from(r.bytes).toString('latin1');
    // The knockout image is the 32 px one, the print image 368 px wide.
    expect(pdf.includes('/Width 32')).toBe(knockout);
    expect(pdf.includes('/Width 368')).toBe(!knockout);
  });
});

describe('payment lines', () => {
  it('cobalt-stripe names the bank and account number in full and inserts the account name after the bank', () => {
    expect(cobaltPayLines(model(1))).toEqual([
      'Bank Name : Example Bank', 'Account Name : Selftest Studio', 'Account Number : 001234567890', 'Branch : MG Road', 'IFSC : EXMP0001234',
    ]);
  });
});

describe('one-page fit', () => {
  const frame = buildPageFrame(PAGE_SIZES.A4, { top: 40, right: 40, bottom: 24, left: 40 });
  const letter = buildPageFrame(PAGE_SIZES.LETTER, { top: 40, right: 40, bottom: 24, left: 40 });
  const specs = { a: [20, 10], b: [30, 10] } as const; // room 30
  it.each([
    ['fits: nominal gaps', frame, frame.contentHeight - 60, 0, { a: 20, b: 30 }],
    ['20 pt over: compressed by the overflow (and the point of slack)', frame, frame.contentHeight - 50 + 20, 0, { a: 13, b: 16 }],
    ['beyond the room: nominal, the invoice breaks', frame, frame.contentHeight + 200, 0, { a: 20, b: 30 }],
    ['beyond the room but within it without the closing block', frame, frame.contentHeight - 50 + 60, 45, { a: 14.67, b: 19.33 }],
    ['LETTER: at least the height deficit', letter, 100, 0, { a: 10, b: 10 }],
  ] as const)('%s', (_, f, fixed, closing, gaps) => {
    expect(fitOnePage(specs, fixed, closing, f).gaps).toEqual(gaps);
  });
});

describe('hard texts', () => {
  const URL = 'https://files.example.com/projects/2026/acme-learning/deliverables/final-report-v3.pdf';
  const TOKEN = 'A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8S9t0U1v2W3x4Y5z6A7b8C9d0E1f2';
  // One invoice with every hard case: unbroken words in cells, an over-long HSN code, an
  // amount at the top of the allowed range, an Indian-script client name, a long unspaced note.
  const hard = () => {
    const inv = fixtureInvoice('HT/2026-022', 3, true);
    const items = inv.items.map((it, i) =>
      i === 0 ? { ...it, description: TOKEN } : i === 1 ? { ...it, description: `Report at ${URL}`, mode: 'fixed' as const, amount: 99999999999.99 } : { ...it, hsnSac: '99839712345678901234567890' });
    const t = computeTotals(items, 0, inv.taxType, inv.taxRate);
    return buildInvoiceDocModel({
      invoice: {
        ...inv, items, subtotal: t.subtotal, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst, total: t.total,
        clientName: '\u0cac\u0cc7\u0c95\u0cb0\u0cbf \u0c95\u0cc8 \u0c95\u0ccb', notes: 'x7'.repeat(600),
      },
      appVersion: '0.0.0-test',
    });
  };
  it.each(OWN_IDS)('%s draws them with no error finding, every amount whole', async (id) => {
    const r = await renderInvoicePdf({ model: hard(), prefs: prefs(id) });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect(r.issues.filter((i) => i.code === 'text-truncated')).toEqual([]);
  });
});

describe('long invoices handed over as split pages', () => {
  // The pages split ahead of layout must be exactly those of one long page element.
  it.each(OWN_IDS.map((id, i) => [id, i % 2 ? 'LETTER' : 'A4', i % 3 !== 0] as const))('%s on %s', async (id, pageSize, registered) => {
    const m = buildInvoiceDocModel({ invoice: fixtureInvoice('SEG/22', 70, registered), appVersion: 'test' });
    const p = prefs(id, pageSize);
    const split = await renderInvoicePdf({ model: m, prefs: p });
    const template = lookupTemplate(id);
    const frame = frameForPrefs(p);
    setActiveScale(template.roles);
    let whole;
    try {
      const plan = template.plan?.(m, frame, null, p);
      expect(template.tableRows?.(plan)).toHaveLength(70);
      whole = await renderCore(
        <Document>
          <PageFrameElement model={m} frame={frame} template={template} logo={null} prefs={p} plan={plan} />
        </Document>,
        { frame, closingId: 'closing' },
      );
    } finally {
      setActiveScale(DEFAULT_SCALE);
    }
    expect(split.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect(split.pages).toBe(whole.pages);
    expect(split.fingerprint).toBe(whole.fingerprint);
  });
});

describe('margin presets', () => {
  // Narrow and normal margins move the content under the decorations and the footer.
  it.each(OWN_IDS.flatMap((id) => [[id, 'narrow', 'LETTER'], [id, 'normal', 'A4']] as const))('%s with %s margins on %s', async (id, margins, pageSize) => {
    const r = await renderInvoicePdf({ model: model(5, () => ({ discount: 100, poNumber: 'PO-22' })), prefs: prefs(id, pageSize, { margins }) });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
  });
});
