#!/usr/bin/env node
// Renders sample invoices in every drawn template (scripts/templateIds.ts) to
// out/<template>/<sample>.pdf and their pages to out/<template>/<sample>-N.png
// (pdftoppm, 110 DPI), so that a person can look at them, and lists each
// render's layout findings and fingerprint. Samples: the two self-test
// invoices and a 60-line A4 tax invoice.
// Usage: node scripts/render-fixtures.mjs [--dpi N] [--no-png] [--only id,id]
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const outDir = join(uiDir, 'out');
const arg = (name) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
};
const dpi = Number(arg('--dpi') ?? 110);
const png = !process.argv.includes('--no-png');
const only = arg('--only')?.split(',');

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
  for (const templateId of DRAWN_TEMPLATE_IDS) {
    if (only && !only.includes(templateId)) continue;
    const dir = join(outDir, templateId);
    mkdirSync(dir, { recursive: true });
    for (const s of samples) {
      const r = await renderInvoicePdf({ model: s.model, prefs: { ...s.prefs, templateId } });
      const pdfPath = join(dir, `${s.id}.pdf`);
      writeFileSync(pdfPath, r.bytes);
      const errors = r.issues.filter((i) => i.severity === 'error');
      console.log(`${templateId}/${s.id}: ${r.pages} page(s), ${r.bytes.length} bytes, ${errors.length} error(s), ${r.issues.length - errors.length} warning(s), fingerprint ${r.fingerprint}`);
      for (const i of r.issues) console.log(`  [${i.severity}] p${i.page} ${i.code}: ${i.message}`);
      if (png) {
        const res = spawnSync('pdftoppm', ['-png', '-r', String(dpi), pdfPath, join(dir, s.id)], { stdio: 'inherit' });
        if (res.status !== 0) console.error('pdftoppm failed (install poppler-utils)');
      }
    }
  }
} finally {
  await server.close();
}
