#!/usr/bin/env node
// Benchmark of the preview and the flatten in Chromium against build/tovrin-host:
//  - preview latency: from a render request (a changed form) to the new first page drawn in the
//    viewer, for the 1-page (3 lines) and the 60-line invoice, warm, median of several runs;
//  - flatten at 300 DPI: time per page and the longest main-thread stall while flattening.
// Usage: node scripts/bench-preview.mjs   (TOVRIN_HOST, TOVRIN_CHROMIUM as for the e2e tests)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const { startApp } = await import(join(uiDir, '../e2e/support/harness.mjs'));
const work = mkdtempSync(join(tmpdir(), 'tovrin-bench-preview-'));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
try {
  execFileSync(process.execPath, [join(uiDir, 'scripts/e2e-pipeline/build.mjs'), join(work, 'ui')], { cwd: uiDir, stdio: ['ignore', 'ignore', 'inherit'] });
  const app = await startApp({ onboarded: true, env: { TOVRIN_HOST_UI_DIR: join(work, 'ui') } });
  try {
    const page = await app.newPage();
    await page.waitForFunction(() => window.tovrinCheckReady === true, null, { timeout: 60_000 });
    for (const lines of [3, 60]) {
      const times = await page.evaluate((n) => window.tovrinCheck.benchPreview(n, 7), lines);
      console.log(`preview ${lines} lines: median ${Math.round(median(times))} ms, min ${Math.round(Math.min(...times))} ms, max ${Math.round(Math.max(...times))} ms (${times.length} warm runs, mode ${await page.evaluate(() => window.tovrinCheck.mode())})`);
    }
    for (const lines of [3, 60]) {
      const f = await page.evaluate((n) => window.tovrinCheck.benchFlatten(n), lines);
      const per = f.pages.map((p, i) => `p${i + 1} ${p.renderMs}+${p.encodeMs} ms ${p.w}x${p.h} ${p.kb} KB`).join('; ');
      console.log(`flatten ${lines} lines: ${f.pages.length} page(s) in ${f.totalMs} ms (${Math.round(f.totalMs / f.pages.length)} ms/page), longest main-thread stall ${f.longestStallMs} ms; ${per}`);
    }
  } finally {
    await app.stop();
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
