#!/usr/bin/env node
// Benchmark (not a test): warm render times of the two sample invoices through
// the whole renderer (kit, planning, audit, fingerprint), against a plain
// @react-pdf/renderer document with the same text and no kit.
// Usage: node scripts/bench-render.mjs [--runs N]
import { performance } from 'node:perf_hooks';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 11;
const WARMUP = 3;

process.env.NODE_ENV = 'production';
const server = await createServer({ root: uiDir, mode: 'production', logLevel: 'error', server: { middlewareMode: true }, appType: 'custom', optimizeDeps: { noDiscovery: true } });
try {
  const { initNodeRendering } = await server.ssrLoadModule('/src/pdf/fonts/nodeFonts.ts');
  const { renderInvoicePdf } = await server.ssrLoadModule('/src/pdf/assembly/renderInvoicePdf.tsx');
  const { selfTestFixtures } = await server.ssrLoadModule('/src/pdf/fixtures/selftestFixtures.ts');
  const { renderPlain } = await server.ssrLoadModule('/scripts/plainDocument.tsx');
  await initNodeRendering();

  const median = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    return s[Math.floor(s.length / 2)];
  };
  async function time(fn) {
    for (let i = 0; i < WARMUP; i += 1) await fn();
    const samples = [];
    const cpu = [];
    for (let i = 0; i < runs; i += 1) {
      const c0 = process.cpuUsage();
      const t0 = performance.now();
      await fn();
      samples.push(performance.now() - t0);
      const c = process.cpuUsage(c0);
      cpu.push((c.user + c.system) / 1000);
    }
    return { median: median(samples), min: Math.min(...samples), max: Math.max(...samples), cpu: median(cpu) };
  }

  console.log(`node ${process.version}, ${WARMUP} warm-up runs, median of ${runs}`);
  for (const f of selfTestFixtures()) {
    const kit = await time(() => renderInvoicePdf({ model: f.model, prefs: f.prefs }));
    const plain = await time(() => renderPlain(f.model, f.prefs.pageSize));
    const fmt = (t) => `${t.median.toFixed(1)} ms (min ${t.min.toFixed(1)}, max ${t.max.toFixed(1)}, process CPU ${t.cpu.toFixed(1)} ms)`;
    console.log(`${f.id}: renderer ${fmt(kit)}; plain document ${fmt(plain)}; ratio ${(kit.median / plain.median).toFixed(2)}x (by CPU time ${(kit.cpu / plain.cpu).toFixed(2)}x)`);
  }
} finally {
  await server.close();
}
