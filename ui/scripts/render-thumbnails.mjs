#!/usr/bin/env node
// Renders page 1 of the A4 tax sample invoice ('a4-tax-3') in every drawn
// template (scripts/templateIds.ts) to public/templates/<id>.png, the picker
// tile thumbnails. Width 240 px by default: the tile shows the image at about
// 170–230 CSS px. pngquant, when installed, makes the PNGs smaller.
// Usage: node scripts/render-thumbnails.mjs [--width N] [--only id,id]
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { arg, pdfToPng, uiDir, withRenderer } from './templateRender.mjs';

const outDir = join(uiDir, 'public', 'templates');
const width = Number(arg('--width') ?? 240);
const only = arg('--only')?.split(',');
const hasPngquant = spawnSync('pngquant', ['--version'], { stdio: 'ignore' }).status === 0;

mkdirSync(outDir, { recursive: true });
const work = mkdtempSync(join(tmpdir(), 'tovrin-thumbs-'));
let failed = 0;
try {
  await withRenderer(async ({ renderInvoicePdf, samples, templateIds }) => {
    const sample = samples.find((s) => s.id === 'a4-tax-3');
    for (const templateId of templateIds) {
      if (only && !only.includes(templateId)) continue;
      const r = await renderInvoicePdf({ model: sample.model, prefs: { ...sample.prefs, pageSize: 'A4', templateId } });
      for (const i of r.issues.filter((x) => x.severity === 'error')) console.error(`  [error] ${templateId} p${i.page} ${i.code}: ${i.message}`);
      const pdfPath = join(work, `${templateId}.pdf`);
      writeFileSync(pdfPath, r.bytes);
      const pngPath = join(outDir, `${templateId}.png`);
      if (!pdfToPng(pdfPath, join(outDir, templateId), ['-f', '1', '-l', '1', '-scale-to-x', String(width), '-scale-to-y', '-1'], true)) {
        failed += 1;
        continue;
      }
      if (hasPngquant) spawnSync('pngquant', ['--force', '--skip-if-larger', '--strip', '--quality', '70-95', '--output', pngPath, pngPath], { stdio: 'inherit' });
      console.log(`${pngPath}: ${statSync(pngPath).size} bytes`);
    }
  });
} finally {
  rmSync(work, { recursive: true, force: true });
}
if (failed) {
  console.error(`${failed} thumbnail(s) failed`);
  process.exit(1);
}
