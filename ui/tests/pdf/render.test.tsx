import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoicePdf, RENDERER_VERSION, documentDate } from '../../src/pdf/assembly/renderInvoicePdf';
import { renderCore } from '../../src/pdf/audit/renderCore';
import { selfTestFixtures, type SelfTestFixture } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel } from '../../src/pdf/model/docModel';
import { fixtureInvoice } from '../../src/pdf/fixtures/selftestFixtures';
import { frameForPrefs } from '../../src/pdf/assembly/renderInvoicePdf';
import { normalizeLayout, type NNode } from '../../src/pdf/audit/normalize';
import { fonts } from './setup';

const pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');

async function readPdf(bytes: Uint8Array) {
  const doc = await pdfjs.getDocument({ data: bytes.slice(), disableFontFace: true, useSystemFonts: false, isEvalSupported: false }).promise;
  const pages: string[] = [];
  for (let i = 1; i <= doc.numPages; i += 1) {
    const page = await doc.getPage(i);
    const content = await page.getTextContent();
    pages.push(content.items.map((it) => ('str' in it ? it.str : '')).join(' '));
  }
  const meta = await doc.getMetadata();
  await doc.destroy();
  return { pages, info: meta.info as Record<string, unknown> };
}

const fixtures = selfTestFixtures();
type Rendered = Awaited<ReturnType<typeof renderInvoicePdf>>;
const rendered = new Map<string, Rendered>();

beforeAll(async () => {
  await fonts();
  for (const f of fixtures) rendered.set(f.id, await renderInvoicePdf({ model: f.model, prefs: f.prefs }));
});

const ids = (nodes: NNode[], out: string[] = []): string[] => {
  for (const n of nodes) {
    if (n.id) out.push(n.id);
    ids(n.children, out);
  }
  return out;
};

describe.each(fixtures.map((f) => [f.id, f] as const))('fixture %s', (id, f: SelfTestFixture) => {
  const expected = id === 'classic-a4-tax-3' ? { pages: 1, total: '₹22,077.80' } : { pages: 3, total: '₹17,04,000.00' };

  it('has the expected page count and no layout errors', () => {
    const r = rendered.get(id)!;
    expect(r.pages).toBe(expected.pages);
    expect(f.totalText).toBe(expected.total);
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect(r.fingerprint).toMatch(/^[0-9a-f]{64}$/);
  });

  it('repeats the table header on every page and never splits a row', async () => {
    const r = rendered.get(id)!;
    // the layout again, through the same core, to look at the pages
    let tree: unknown;
    const { Document } = await import('@react-pdf/renderer');
    const { PageFrameElement } = await import('../../src/pdf/assembly/chrome');
    const { lookupTemplate } = await import('../../src/pdf/templates/registry');
    const frame = frameForPrefs(f.prefs);
    await renderCore(
      <Document onRender={((p: { _INTERNAL__LAYOUT__DATA_?: unknown }) => { tree = p._INTERNAL__LAYOUT__DATA_; }) as never}>
        <PageFrameElement model={f.model} frame={frame} template={lookupTemplate('classic')} logo={null} prefs={f.prefs} />
      </Document>,
    );
    const pages = normalizeLayout(tree);
    expect(pages).toHaveLength(r.pages);
    const rowPages = new Map<string, number>();
    pages.forEach((p, i) => {
      const onPage = ids(p.nodes);
      expect(onPage.filter((x) => x === 'tbl-head')).toHaveLength(1);
      for (const row of new Set(onPage.filter((x) => x.startsWith('tbl-row-')))) {
        expect(rowPages.has(row)).toBe(false);
        rowPages.set(row, i + 1);
      }
    });
    expect(rowPages.size).toBe(f.model.items.length);
    const last = ids(pages[pages.length - 1].nodes);
    expect(last).toContain('totals');
    expect(last).toContain('closing');
    expect(last).toContain(`tbl-row-${f.model.items.length - 1}`);
  });

  it('is searchable and carries its metadata', async () => {
    const r = rendered.get(id)!;
    const { pages, info } = await readPdf(r.bytes);
    const all = pages.join(' ').replace(/\s+/g, '');
    for (const text of [f.invoiceNumber, expected.total, `Page 1 of ${expected.pages}`]) expect(all).toContain(text.replace(/\s+/g, ''));
    expect(pages[pages.length - 1].replace(/\s+/g, '')).toContain(`Page${expected.pages}of${expected.pages}`);
    if (expected.pages > 1) expect(pages[1]).toContain('continued');
    expect(pages[0]).not.toContain('continued');
    expect(info.Title).toBe(`${f.model.docTitle} ${f.invoiceNumber}`);
    expect(info.Author).toBe('Selftest Studio');
    expect(info.Subject).toBe(`${f.model.docTitle} ${f.invoiceNumber} for Acme Learning Pvt Ltd`);
    expect(info.Keywords).toBe(`${f.invoiceNumber}, Acme Learning Pvt Ltd`);
    expect(info.Creator).toBe('Tovrin 0.0.0-selftest (classic v1)');
    expect(info.Producer).toBe(`Tovrin / @react-pdf/renderer ${RENDERER_VERSION}`);
    expect(info.CreationDate).toMatch(/^D:20260915000000Z/);
    expect(info.ModDate).toMatch(/^D:20260915000000Z/);
    expect(info.Language).toBe('en-IN');
  });

  it('renders byte for byte the same twice', async () => {
    const a = rendered.get(id)!;
    const b = await renderInvoicePdf({ model: f.model, prefs: f.prefs });
    expect(b.fingerprint).toBe(a.fingerprint);
    expect(Buffer.from(b.bytes).equals(Buffer.from(a.bytes))).toBe(true);
  });
});

describe('assembly', () => {
  it('renders an unknown template id with classic', async () => {
    const f = fixtures[0];
    const r = await renderInvoicePdf({ model: f.model, prefs: { ...f.prefs, templateId: 'no-such-template' } });
    const { info } = await readPdf(r.bytes);
    expect(info.Creator).toBe('Tovrin 0.0.0-selftest (classic v1)');
    expect(r.fingerprint).toBe(rendered.get(f.id)!.fingerprint);
  });

  it('dates documents at midnight UTC of the invoice date', () => {
    expect(documentDate('2025-04-01').toISOString()).toBe('2025-04-01T00:00:00.000Z');
    expect(documentDate('').toISOString()).toBe('1970-01-01T00:00:00.000Z');
    expect(documentDate('2025-02-30').toISOString()).toBe('1970-01-01T00:00:00.000Z');
  });

  it('names the installed renderer version', () => {
    const pkg = JSON.parse(readFileSync(resolve(__dirname, '../../node_modules/@react-pdf/renderer/package.json'), 'utf8'));
    expect(pkg.version).toBe(RENDERER_VERSION);
  });

  it('draws a cancelled invoice with its stamp and red line, and a logo beside the supplier', async () => {
    const inv = { ...fixtureInvoice('ST/2026-009', 2, true), status: 'cancelled' };
    const png = readFileSync(resolve(__dirname, '../../public/brand/favicon-32.png'));
    const logo = { dataUri: `data:image/png;base64,${png.toString('base64')}`, width: 32, height: 32, aspect: 1, density: 0.5, kind: 'mark' as const, includesName: false, hasKnockout: false };
    const model = buildInvoiceDocModel({ invoice: inv, logo });
    const r = await renderInvoicePdf({ model, prefs: fixtures[0].prefs });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const { pages } = await readPdf(r.bytes);
    expect(pages[0].replace(/\s+/g, '')).toContain('CANCELLED');
    expect(pages[0]).toContain('This invoice has been cancelled.');
  });

  it('fails with a sentence naming a line that can never fit on a page', async () => {
    const inv = fixtureInvoice('ST/2026-010', 2, true);
    inv.items[1] = { ...inv.items[1], description: Array.from({ length: 120 }, (_, i) => `Paragraph ${i} of a very long description`).join('\n') };
    const model = buildInvoiceDocModel({ invoice: inv });
    await expect(renderInvoicePdf({ model, prefs: fixtures[0].prefs })).rejects.toThrow('Line 2 ("Paragraph 0 of a very long description") is too tall to fit on one page under the table\'s header; shorten its description');
  });
});

describe('renderer layout tree', () => {
  it('still has the shape the audit reads', async () => {
    const { Document, Page, View, Text } = await import('@react-pdf/renderer');
    let tree: any;
    await renderCore(
      <Document onRender={(p: any) => { tree = p._INTERNAL__LAYOUT__DATA_; }}>
        <Page size={[200, 200]} style={{ padding: 10, fontFamily: 'IBM Plex Sans' }}>
          <View {...({ bid: 'outer' } as object)} wrap={false} style={{ padding: 2, borderTopWidth: 1 }}>
            <Text style={{ textAlign: 'right', fontSize: 10 }}>Hello world</Text>
          </View>
          <Text fixed render={({ pageNumber }) => `Page ${pageNumber}`} />
        </Page>
      </Document>,
    );
    // If this fails, the renderer changed the internal tree that normalizeLayout reads.
    expect(tree.type).toBe('DOCUMENT');
    const page = tree.children[0];
    expect(page.type).toBe('PAGE');
    expect(page.box).toMatchObject({ width: 200, height: 200, paddingTop: 10 });
    const view = page.children[0];
    expect(view.type).toBe('VIEW');
    expect(view.props).toMatchObject({ bid: 'outer', wrap: false });
    expect(view.box).toMatchObject({ left: 10, top: 10, paddingTop: 2, borderTopWidth: 1 });
    const text = view.children[0];
    expect(text.type).toBe('TEXT');
    expect(text.box).toMatchObject({ left: 2, top: 3 });
    expect(text.children[0]).toMatchObject({ type: 'TEXT_INSTANCE', value: 'Hello world' });
    expect(text.lines[0]).toMatchObject({ string: 'Hello world' });
    for (const key of ['box', 'xAdvance', 'overflowLeft', 'overflowRight', 'height']) expect(text.lines[0]).toHaveProperty(key);
    expect(typeof text.alignOffset === 'number' || text.alignOffset === undefined).toBe(true);
    expect(typeof page.children[1].props.render).toBe('function');
    expect(page.children[1].props.fixed).toBe(true);
  });
});
