#!/usr/bin/env node
// Renders the two sample invoices to out/*.pdf and their pages to out/*-N.png
// (pdftoppm, 110 DPI) so that a person can look at them.
// Usage: node scripts/render-fixtures.mjs [--dpi N] [--no-png]
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const outDir = join(uiDir, 'out');
const dpiArg = process.argv.indexOf('--dpi');
const dpi = dpiArg > 0 ? Number(process.argv[dpiArg + 1]) : 110;
const png = !process.argv.includes('--no-png');

const server = await createServer({ root: uiDir, logLevel: 'error', server: { middlewareMode: true }, appType: 'custom', optimizeDeps: { noDiscovery: true } });
try {
  const { initNodeRendering } = await server.ssrLoadModule('/src/pdf/fonts/nodeFonts.ts');
  const { renderInvoicePdf } = await server.ssrLoadModule('/src/pdf/assembly/renderInvoicePdf.tsx');
  const { selfTestFixtures } = await server.ssrLoadModule('/src/pdf/fixtures/selftestFixtures.ts');
  await initNodeRendering();
  mkdirSync(outDir, { recursive: true });
  for (const f of selfTestFixtures()) {
    const r = await renderInvoicePdf({ model: f.model, prefs: f.prefs });
    const pdfPath = join(outDir, `${f.id}.pdf`);
    writeFileSync(pdfPath, r.bytes);
    const errors = r.issues.filter((i) => i.severity === 'error');
    console.log(`${f.id}: ${r.pages} page(s), ${r.bytes.length} bytes, ${errors.length} error(s), ${r.issues.length - errors.length} warning(s), fingerprint ${r.fingerprint}`);
    for (const i of r.issues) console.log(`  [${i.severity}] p${i.page} ${i.code}: ${i.message}`);
    if (png) {
      const res = spawnSync('pdftoppm', ['-png', '-r', String(dpi), pdfPath, join(outDir, f.id)], { stdio: 'inherit' });
      if (res.status !== 0) console.error('pdftoppm failed (install poppler-utils)');
    }
  }
} finally {
  await server.close();
}
