#!/usr/bin/env node
// Renders an invoice whose client and line items are written in every script of India, in a few
// templates, to out/scripts/<template>.pdf and its pages to PNG at 150 DPI, so that a person can
// look at the letters (the right ones, shaped, inside their boxes). Lists the fonts of each PDF.
// Usage: node scripts/render-scripts.mjs [--only id,id]
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { arg, pdfToPng, uiDir, withRenderer } from './templateRender.mjs';

const outDir = join(uiDir, 'out', 'scripts');
const templates = arg('--only')?.split(',') ?? ['classic', 'citrus-split', 'marble'];

await withRenderer(async ({ renderInvoicePdf, load }) => {
  const { SCRIPT_SAMPLES } = await load('/src/pdf/fixtures/scriptSamples.ts');
  const { fixtureInvoice } = await load('/src/pdf/fixtures/selftestFixtures.ts');
  const { buildInvoiceDocModel } = await load('/src/pdf/model/docModel.ts');
  const { defaultRenderPrefs } = await load('/src/pdf/model/renderPrefs.ts');
  const base = fixtureInvoice('SC/2026-010', SCRIPT_SAMPLES.length, false);
  const invoice = {
    ...base,
    clientName: SCRIPT_SAMPLES[4].text,
    items: base.items.map((it, i) => ({ ...it, description: `${SCRIPT_SAMPLES[i].script}: ${SCRIPT_SAMPLES[i].text}` })),
  };
  mkdirSync(outDir, { recursive: true });
  for (const templateId of templates) {
    const model = buildInvoiceDocModel({ invoice, appVersion: '0.0.0-scripts' });
    const r = await renderInvoicePdf({ model, prefs: { ...defaultRenderPrefs(), templateId } });
    const pdfPath = join(outDir, `${templateId}.pdf`);
    writeFileSync(pdfPath, r.bytes);
    const errors = r.issues.filter((i) => i.severity === 'error');
    console.log(`${templateId}: ${r.pages} page(s), ${errors.length} error(s)`);
    for (const i of r.issues) console.log(`  [${i.severity}] p${i.page} ${i.code}: ${i.message}`);
    console.log(execFileSync('pdffonts', [pdfPath], { encoding: 'utf8' }));
    pdfToPng(pdfPath, join(outDir, templateId), ['-r', '150']);
  }
});
