#!/usr/bin/env node
// Renders sample invoices in every drawn template (scripts/templateIds.ts) to
// out/<template>/<sample>.pdf and their pages to out/<template>/<sample>-N.png
// (pdftoppm, 110 DPI), so that a person can look at them, and lists each
// render's layout findings and fingerprint. Samples: the two self-test
// invoices and a 60-line A4 tax invoice.
// Usage: node scripts/render-fixtures.mjs [--dpi N] [--no-png] [--only id,id]
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { arg, pdfToPng, uiDir, withRenderer } from './templateRender.mjs';

const outDir = join(uiDir, 'out');
const dpi = Number(arg('--dpi') ?? 110);
const png = !process.argv.includes('--no-png');
const only = arg('--only')?.split(',');

await withRenderer(async ({ renderInvoicePdf, samples, templateIds }) => {
  for (const templateId of templateIds) {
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
      if (png) pdfToPng(pdfPath, join(dir, s.id), ['-r', String(dpi)]);
    }
  }
});
