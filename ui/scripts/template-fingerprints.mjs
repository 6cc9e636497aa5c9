#!/usr/bin/env node
// One line per render of every drawn template over the sample invoices and a
// few that take the paths the samples do not (cancelled with a PO number and a
// discount, IGST and long notes, no HSN/SAC codes, one line), on A4 and LETTER,
// without a logo, with a square mark and with a wide wordmark that carries the
// name: template, invoice, page size, logo, page count, the layout fingerprint
// (the boxes and texts drawn), a SHA-256 of the PDF bytes (everything drawn:
// colours, rules, fonts) and the layout findings. Two runs compared line by line
// show whether a change to the templates changed any page.
// Usage: node scripts/template-fingerprints.mjs [--out file] [--only id,id]
import { readFileSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { join } from 'node:path';
import { arg, uiDir, withRenderer } from './templateRender.mjs';

const out = arg('--out');
const only = arg('--only')?.split(',');

/** A logo from a PNG under public/brand, its size read from the PNG header. */
function pngLogo(file, fields) {
  const bytes = readFileSync(join(uiDir, 'public/brand', file));
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  return { dataUri: `data:image/png;base64,${bytes.toString('base64')}`, width, height, aspect: width / height, hasKnockout: false, ...fields };
}

const LOGOS = [
  { id: 'no-logo', logo: undefined },
  { id: 'mark', logo: pngLogo('favicon-32.png', { density: 0.5, kind: 'mark', includesName: false }) },
  { id: 'wordmark', logo: pngLogo('kelmarcis-wordmark-dark.png', { density: 0.3, kind: 'wordmark', includesName: true }) },
];

const LONG_NOTES = Array.from({ length: 14 }, (_, i) => `Term ${i + 1}: work outside the agreed scope is billed separately at the rates in the engagement letter.`).join('\n');

await withRenderer(async ({ renderInvoicePdf, samples, templateIds, load }) => {
  const { fixtureInvoice, fixtureItems, sampleSupplier } = await load('/src/pdf/fixtures/selftestFixtures.ts');
  const { buildInvoiceDocModel } = await load('/src/pdf/model/docModel.ts');
  const { computeTotals } = await load('/src/invoice/money.ts');
  const { amountInWords } = await load('/src/invoice/words.ts');
  const { defaultRenderPrefs } = await load('/src/pdf/model/renderPrefs.ts');

  /** A fixture invoice with its totals made again from its items, discount and tax. */
  const invoice = (number, lines, registered, edit = {}) => {
    const base = { ...fixtureInvoice(number, lines, registered), ...edit };
    const t = computeTotals(base.items, base.discount, base.taxType, base.taxRate);
    return {
      ...base, subtotal: t.subtotal, discount: t.discount, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst, total: t.total,
      amountInWords: amountInWords(t.total),
    };
  };
  const model = (inv, registered = true) => buildInvoiceDocModel({ invoice: inv, vendor: sampleSupplier(registered), appVersion: '0.0.0-selftest' });
  const cases = [
    ...samples.map((s) => ({ id: s.id, model: s.model })),
    { id: 'cancelled-po-discount', model: model(invoice('E/2026-001', 4, true, { status: 'cancelled', poNumber: 'PO-7781', dueDate: '', discount: 500 })) },
    { id: 'igst-long-notes', model: model(invoice('E/2026-002', 2, true, { taxType: 'igst', placeOfSupplyStateCode: '27', reverseCharge: true, notes: LONG_NOTES })) },
    { id: 'no-hsn', model: model(invoice('E/2026-003', 4, true, { items: fixtureItems(4, false) })) },
    { id: 'one-line', model: model(invoice('E/2026-004', 1, true)) },
  ];

  const lines = [];
  for (const templateId of templateIds) {
    if (only && !only.includes(templateId)) continue;
    for (const c of cases) {
      for (const pageSize of ['A4', 'LETTER']) {
        for (const l of LOGOS) {
          const prefs = { ...defaultRenderPrefs(), templateId, pageSize, ...(l.logo ? { logo: { show: true } } : {}) };
          const m = l.logo ? { ...c.model, logo: l.logo } : c.model;
          let line;
          try {
            const r = await renderInvoicePdf({ model: m, prefs });
            const bytes = createHash('sha256').update(r.bytes).digest('hex');
            const issues = r.issues.map((i) => `${i.severity}:p${i.page}:${i.code}:${i.message}`).join(' | ');
            line = `${templateId} ${c.id} ${pageSize} ${l.id} pages=${r.pages} fp=${r.fingerprint} pdf=${bytes} issues=[${issues}]`;
          } catch (e) {
            line = `${templateId} ${c.id} ${pageSize} ${l.id} FAILED ${e instanceof Error ? e.message : String(e)}`;
          }
          console.log(line);
          lines.push(line);
        }
      }
    }
  }
  if (out) writeFileSync(out, `${lines.join('\n')}\n`);
});
