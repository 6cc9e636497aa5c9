// One source tree's front-end modules for the benchmarks that compare two trees: its own way of
// building the benchmark invoices' document models (and, with `render`, its renderer in Node).
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const png = `data:image/png;base64,${readFileSync(join(uiDir, 'public/brand/favicon-32.png')).toString('base64')}`;
const MARK = { dataUri: png, width: 32, height: 32, aspect: 1, density: 0.5, kind: 'mark', includesName: false, hasKnockout: false };
export const NOTES = 'Payment within 30 days of the invoice date.\nThank you for your business.';

/** The tree whose ui folder is `root`: `model(lines, { logo, signature, notes })`, `prefs(templateId, pageSize, logo)`, its templates. */
export async function loadTree(root, { render = false } = {}) {
  process.env.NODE_ENV = 'production';
  const server = await createServer({
    root, mode: 'production', logLevel: 'error', server: { middlewareMode: true, hmr: false }, appType: 'custom', optimizeDeps: { noDiscovery: true },
  });
  const load = (p) => server.ssrLoadModule(p);
  const { fixtureInvoice, sampleSupplier } = await load('/src/pdf/fixtures/selftestFixtures.ts');
  const { buildInvoiceDocModel } = await load('/src/pdf/model/docModel.ts');
  const { defaultRenderPrefs } = await load('/src/pdf/model/renderPrefs.ts');
  const { computeTotals } = await load('/src/invoice/money.ts');
  const { amountInWords } = await load('/src/invoice/words.ts');
  const { DRAWN_TEMPLATE_IDS } = await load('/scripts/templateIds.ts');
  let renderInvoicePdf = null;
  if (render) {
    const { initNodeRendering } = await load('/src/pdf/fonts/nodeFonts.ts');
    ({ renderInvoicePdf } = await load('/src/pdf/assembly/renderInvoicePdf.tsx'));
    await initNodeRendering();
  }
  const model = (lines, { logo = false, signature = false, notes = '' } = {}) => {
    const inv = fixtureInvoice('INV/2026-27/0001', lines, true);
    const t = computeTotals(inv.items, inv.discount, inv.taxType, inv.taxRate);
    const invoice = { ...inv, notes, subtotal: t.subtotal, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst, total: t.total, amountInWords: amountInWords(t.total) };
    return buildInvoiceDocModel({
      invoice, vendor: sampleSupplier(true), logo: logo ? MARK : null, signatureDataUri: signature ? png : null, appVersion: '0.0.0-bench',
    });
  };
  const prefs = (templateId, pageSize, logo) => ({ ...defaultRenderPrefs(), templateId, pageSize, ...(logo ? { logo: { show: true } } : {}) });
  return { server, renderInvoicePdf, model, prefs, templates: DRAWN_TEMPLATE_IDS };
}
