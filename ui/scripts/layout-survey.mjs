#!/usr/bin/env node
// Survey (not a test): renders generated business invoices (tests/pdf/businessCases.ts)
// in every drawn template on A4 and LETTER and counts, per template and paper,
// the invoices on more than one page, those whose page 1 holds no item row
// although it had room for the header and the first row, those whose
// description column is under its share, and those whose last page holds only
// the closing block while the page before had room for it.
// Usage: node scripts/layout-survey.mjs [--shape short|short-dressed|any|contacts] [--seeds N] [--only id,id] [--out file] [--list]
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { arg, uiDir, withRenderer } from './templateRender.mjs';

const shape = arg('--shape') ?? 'short';
const seeds = Number(arg('--seeds') ?? 20);
const only = arg('--only')?.split(',');
const out = arg('--out');
const list = process.argv.includes('--list');
const image = `data:image/png;base64,${readFileSync(join(uiDir, 'public/brand/favicon-32.png')).toString('base64')}`;

await withRenderer(async ({ templateIds, load }) => {
  const { renderInvoiceLaidOut, frameForPrefs } = await load('/src/pdf/assembly/renderInvoicePdf.tsx');
  const { businessCase } = await load('/tests/pdf/businessCases.ts');
  const { layoutFacts } = await load('/tests/pdf/layoutFacts.ts');
  const rows = [];
  const details = [];
  for (const templateId of templateIds) {
    if (only && !only.includes(templateId)) continue;
    for (const pageSize of ['A4', 'LETTER']) {
      const count = { multi: 0, noRow: 0, narrow: 0, closingAlone: 0, errors: 0, ms: 0 };
      for (let s = 0; s < seeds; s += 1) {
        const c = businessCase(s, shape, pageSize, image);
        const prefs = { ...c.prefs, templateId };
        const t0 = performance.now();
        const r = await renderInvoiceLaidOut({ model: c.model, prefs });
        count.ms += performance.now() - t0;
        const frame = frameForPrefs(prefs);
        const f = layoutFacts(r.layout, templateId, { top: frame.pad.top, bottom: frame.page.height - frame.pad.bottom });
        const errors = r.issues.filter((i) => i.severity === 'error');
        if (r.pages > 1) count.multi += 1;
        if (f.page1WithoutRow) count.noRow += 1;
        if (f.descriptionShort) count.narrow += 1;
        if (f.closingAlone) count.closingAlone += 1;
        if (errors.length) count.errors += 1;
        if (list && (r.pages > 1 || f.page1WithoutRow || f.descriptionShort || f.closingAlone || errors.length)) {
          details.push(`${templateId} ${c.label}: pages ${r.pages}${f.page1WithoutRow ? `, page 1 without a row (${f.page1Room} pt free)` : ''}`
            + `${f.descriptionShort ? `, description ${f.descriptionW} of ${f.tableW}` : ''}${f.closingAlone ? ', closing alone' : ''}${errors.length ? `, ${errors.map((e) => e.code).join(' ')}` : ''}`);
        }
      }
      rows.push(`| ${templateId} | ${pageSize} | ${count.multi} | ${count.noRow} | ${count.narrow} | ${count.closingAlone} | ${count.errors} | ${Math.round(count.ms / seeds)} |`);
      console.log(rows[rows.length - 1]);
    }
  }
  const table = [`shape ${shape}, ${seeds} invoices per template and paper`, '| template | paper | >1 page | page 1 without a row | description under its share | closing alone | errors | ms/render |', '|---|---|---|---|---|---|---|---|', ...rows].join('\n');
  if (list) console.log(details.join('\n'));
  if (out) writeFileSync(out, `${table}\n${details.join('\n')}\n`);
});
