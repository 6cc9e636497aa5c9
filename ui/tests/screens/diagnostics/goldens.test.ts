// The diagnostics' reference values: the two sample invoices rendered here must match
// goldens.json. UPDATE_GOLDENS=1 writes the file afresh from this render (after a deliberate
// change of templates, fonts or the renderer).
import { readFileSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoicePdf } from '../../../src/pdf/assembly/renderInvoicePdf';
import { selfTestFixtures } from '../../../src/pdf/fixtures/selftestFixtures';
import { fonts } from '../../pdf/setup';

const GOLDENS = new URL('../../../src/screens/diagnostics/goldens.json', import.meta.url);
const pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');

async function pageTexts(bytes: Uint8Array): Promise<string[]> {
  const doc = await pdfjs.getDocument({ data: bytes.slice(), isEvalSupported: false, disableFontFace: true, useSystemFonts: false }).promise;
  const out: string[] = [];
  for (let i = 1; i <= doc.numPages; i += 1) {
    const content = await (await doc.getPage(i)).getTextContent();
    out.push(content.items.map((it) => ('str' in it ? it.str : '')).join(' '));
  }
  await doc.destroy();
  return out;
}

const computed: Record<string, unknown> = {};

beforeAll(async () => {
  await fonts();
  for (const f of selfTestFixtures()) {
    const r = await renderInvoicePdf({ model: f.model, prefs: f.prefs });
    const texts = await pageTexts(r.bytes);
    computed[f.id] = {
      pages: r.pages,
      fingerprint: r.fingerprint,
      invoiceNumber: f.invoiceNumber,
      totalText: f.totalText,
      pageLabel: `Page 1 of ${r.pages}`,
      pageDigests: texts.map((t) => createHash('sha256').update(t.replace(/\s+/g, '')).digest('hex')),
      firstPageText: texts[0],
    };
  }
  if (process.env.UPDATE_GOLDENS === '1') writeFileSync(GOLDENS, `${JSON.stringify(computed, null, 2)}\n`);
}, 120_000);

describe('diagnostics goldens', () => {
  it('match a render of the two sample invoices (regenerate with UPDATE_GOLDENS=1)', () => {
    const stored = JSON.parse(readFileSync(GOLDENS, 'utf8'));
    expect(stored).toEqual(computed);
  });

  it('hold the reference totals and page labels', () => {
    expect(computed['classic-a4-tax-3']).toMatchObject({ pages: 1, totalText: '₹22,077.80', pageLabel: 'Page 1 of 1' });
    expect(computed['classic-letter-unreg-60']).toMatchObject({ pages: 3, totalText: '₹17,04,000.00', pageLabel: 'Page 1 of 3' });
  });
});
