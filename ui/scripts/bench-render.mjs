#!/usr/bin/env node
// Benchmark (not a test): warm render times through the whole renderer (kit,
// planning, audit, fingerprint) against a plain @react-pdf/renderer document
// with the same text and no kit, run in turn with it so that both see the same load.
//   - a one-line invoice and the two sample invoices in every drawn template;
//   - classic invoices of 10 to 500 lines (the cost per line must stay flat);
//   - a 3,000-character note without spaces;
//   - cobalt-stripe's short invoices with long supplier contacts.
// Usage: node scripts/bench-render.mjs [--runs N] [--only sizes|templates|note|contacts]
import { performance } from 'node:perf_hooks';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';
import { LONG_CONTACTS, SPACED_NOTE, UNBROKEN_NOTE } from './benchTrees.mjs';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const arg = (name) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
};
const runs = Number(arg('--runs') ?? 7);
const only = arg('--only');
const WARMUP = 2;
const SIZES = [10, 50, 100, 200, 500];

process.env.NODE_ENV = 'production';
const server = await createServer({ root: uiDir, mode: 'production', logLevel: 'error', server: { middlewareMode: true }, appType: 'custom', optimizeDeps: { noDiscovery: true } });
try {
  const { initNodeRendering } = await server.ssrLoadModule('/src/pdf/fonts/nodeFonts.ts');
  const { renderInvoicePdf } = await server.ssrLoadModule('/src/pdf/assembly/renderInvoicePdf.tsx');
  const { selfTestFixtures, fixtureInvoice } = await server.ssrLoadModule('/src/pdf/fixtures/selftestFixtures.ts');
  const { buildInvoiceDocModel } = await server.ssrLoadModule('/src/pdf/model/docModel.ts');
  const { defaultRenderPrefs } = await server.ssrLoadModule('/src/pdf/model/renderPrefs.ts');
  const { DRAWN_TEMPLATE_IDS } = await server.ssrLoadModule('/scripts/templateIds.ts');
  const { renderPlain } = await server.ssrLoadModule('/scripts/plainDocument.tsx');
  const { sampleSupplier } = await server.ssrLoadModule('/src/pdf/fixtures/selftestFixtures.ts');
  await initNodeRendering();

  const median = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    return s[Math.floor(s.length / 2)];
  };
  async function time(fn, n = runs) {
    for (let i = 0; i < WARMUP; i += 1) await fn();
    const samples = [];
    for (let i = 0; i < n; i += 1) {
      const t0 = performance.now();
      await fn();
      samples.push(performance.now() - t0);
    }
    return { median: median(samples), min: Math.min(...samples) };
  }
  /** Times two tasks run in turn, so that both see the same machine load. */
  async function pair(a, b, n = runs) {
    for (let i = 0; i < WARMUP; i += 1) {
      await a();
      await b();
    }
    const sa = [];
    const sb = [];
    for (let i = 0; i < n; i += 1) {
      let t0 = performance.now();
      await a();
      sa.push(performance.now() - t0);
      t0 = performance.now();
      await b();
      sb.push(performance.now() - t0);
    }
    return [{ median: median(sa), min: Math.min(...sa) }, { median: median(sb), min: Math.min(...sb) }];
  }
  const ms = (t) => `${t.median.toFixed(1)} ms`;
  const modelOf = (lines, registered = true, edit = (inv) => inv) =>
    buildInvoiceDocModel({ invoice: edit(fixtureInvoice('BENCH-1', lines, registered)), appVersion: '0.0.0-bench' });

  console.log(`node ${process.version}, ${WARMUP} warm-up runs, median of ${runs}`);

  if (!only || only === 'templates') {
    console.log('\nTemplates (sample invoices), renderer vs plain document:');
    const onePage = { id: 'one-line-unregistered', model: modelOf(1, false), prefs: defaultRenderPrefs() };
    const fixtures = [onePage, ...selfTestFixtures()];
    for (const id of DRAWN_TEMPLATE_IDS) {
      for (const f of fixtures) {
        const prefs = { ...f.prefs, templateId: id };
        const r = await renderInvoicePdf({ model: f.model, prefs });
        const [t, p] = await pair(() => renderInvoicePdf({ model: f.model, prefs }), () => renderPlain(f.model, f.prefs.pageSize));
        console.log(`  ${id.padEnd(16)} ${f.id.padEnd(24)} ${String(r.pages).padStart(2)} p  ${ms(t).padStart(10)}  plain ${ms(p).padStart(9)}  ${(t.median / p.median).toFixed(2)}x`);
      }
    }
  }

  if (!only || only === 'sizes') {
    console.log('\nclassic, A4, tax invoice, by number of lines:');
    for (const n of SIZES) {
      const model = modelOf(n);
      const prefs = defaultRenderPrefs();
      const k = n >= 200 ? Math.max(3, Math.ceil(runs / 2)) : runs;
      const r = await renderInvoicePdf({ model, prefs });
      const [t, p] = await pair(() => renderInvoicePdf({ model, prefs }), () => renderPlain(model, 'A4'), k);
      console.log(`  ${String(n).padStart(3)} lines ${String(r.pages).padStart(2)} p  ${ms(t).padStart(10)} (${(t.median / n).toFixed(2)} ms/line)  plain ${ms(p).padStart(9)} (${(p.median / n).toFixed(2)} ms/line)  ${(t.median / p.median).toFixed(2)}x`);
    }
  }

  if (!only || only === 'note') {
    for (const [label, note] of [['3,000-character note without spaces', UNBROKEN_NOTE], ['3,000-character note with spaces', SPACED_NOTE]]) {
      const model = modelOf(3, true, (inv) => ({ ...inv, notes: note }));
      const prefs = defaultRenderPrefs();
      const r = await renderInvoicePdf({ model, prefs });
      const t = await time(() => renderInvoicePdf({ model, prefs }));
      console.log(`\n${label}: ${ms(t)} (${r.pages} p, ${r.issues.filter((i) => i.severity === 'error').length} error finding(s))`);
    }
  }

  if (!only || only === 'contacts') {
    console.log('\ncobalt-stripe, short invoices with long supplier contacts, renderer vs plain document:');
    for (const contacts of LONG_CONTACTS) {
      const vendor = { ...sampleSupplier(true), vendorAddress: contacts.address, vendorPhone: contacts.phone, vendorEmail: contacts.email };
      for (const paper of ['A4', 'LETTER']) {
        for (const n of [1, 3]) {
          const model = modelOf(n, true, (inv) => ({ ...inv, vendorSnapshot: JSON.stringify(vendor) }));
          const prefs = { ...defaultRenderPrefs(), templateId: 'cobalt-stripe', pageSize: paper };
          const r = await renderInvoicePdf({ model, prefs });
          const [t, p] = await pair(() => renderInvoicePdf({ model, prefs }), () => renderPlain(model, paper));
          console.log(`  ${n} line${n > 1 ? 's' : ' '} ${paper.padEnd(6)} ${contacts.label.padEnd(38)} ${String(r.pages).padStart(2)} p  ${ms(t).padStart(10)}  plain ${ms(p).padStart(9)}  ${(t.median / p.median).toFixed(2)}x`);
        }
      }
    }
  }
} finally {
  await server.close();
}
