// Shared by the render scripts: a Vite SSR loader for the PDF code, the sample
// invoices, and pdftoppm for PNG pages.
import { spawnSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

export const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');

/** The value after `name` on the command line, if any. */
export const arg = (name) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
};

/**
 * Runs `fn` with the renderer loaded through a Vite SSR server (closed after):
 * { renderInvoicePdf, samples, templateIds, load }. Samples: the two self-test
 * invoices ('a4-tax-3', 'letter-unreg-60') and a 60-line A4 tax invoice ('a4-tax-60').
 * `load(path)`: any other module of the app through the same server ('/src/…').
 */
export async function withRenderer(fn) {
  const server = await createServer({ root: uiDir, logLevel: 'error', server: { middlewareMode: true }, appType: 'custom', optimizeDeps: { noDiscovery: true } });
  try {
    const { initNodeRendering } = await server.ssrLoadModule('/src/pdf/fonts/nodeFonts.ts');
    const { renderInvoicePdf } = await server.ssrLoadModule('/src/pdf/assembly/renderInvoicePdf.tsx');
    const { selfTestFixtures, fixtureInvoice } = await server.ssrLoadModule('/src/pdf/fixtures/selftestFixtures.ts');
    const { buildInvoiceDocModel } = await server.ssrLoadModule('/src/pdf/model/docModel.ts');
    const { defaultRenderPrefs } = await server.ssrLoadModule('/src/pdf/model/renderPrefs.ts');
    const { DRAWN_TEMPLATE_IDS } = await server.ssrLoadModule('/scripts/templateIds.ts');
    await initNodeRendering();
    const samples = [
      ...selfTestFixtures().map((f) => ({ id: f.id.replace(/^classic-/, ''), model: f.model, prefs: f.prefs })),
      { id: 'a4-tax-60', model: buildInvoiceDocModel({ invoice: fixtureInvoice('ST/2026-060', 60, true), appVersion: '0.0.0-selftest' }), prefs: defaultRenderPrefs() },
    ];
    return await fn({ renderInvoicePdf, samples, templateIds: DRAWN_TEMPLATE_IDS, load: (path) => server.ssrLoadModule(path) });
  } finally {
    await server.close();
  }
}

/**
 * Rasterises a PDF with pdftoppm to `outPrefix`-N.png, or `outPrefix`.png with
 * `singleFile`. `options`: extra pdftoppm arguments (resolution, page range,
 * scaling). Returns whether pdftoppm succeeded.
 */
export function pdfToPng(pdfPath, outPrefix, options = [], singleFile = false) {
  const res = spawnSync('pdftoppm', ['-png', ...options, ...(singleFile ? ['-singlefile'] : []), pdfPath, outPrefix], { stdio: 'inherit' });
  if (res.status !== 0) console.error(res.error ? `pdftoppm did not start (install poppler-utils): ${res.error.message}` : `pdftoppm failed on ${pdfPath}`);
  return res.status === 0;
}
