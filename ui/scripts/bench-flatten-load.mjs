#!/usr/bin/env node
// Benchmark of the 300 DPI flatten on a machine with every CPU busy: one busy loop per CPU
// (nproc of them) runs for the whole measurement, as on a loaded CI runner or a busy desktop.
//  - Chromium against build/tovrin-host: the multi-page (60-line) invoice flattened several
//    times, each with its longest main-thread stall (the largest gap between animation frames),
//    next to the idle page's own longest frame gap under the same load;
//  - with --window path/to/tovrin (and its tovrin-host beside it): the window's self-test under
//    Xvfb (e2e/selftest-window.sh), whose report gives the stall of its flattened export.
// Usage: node scripts/bench-flatten-load.mjs [--runs N] [--window path/to/tovrin]
//        (TOVRIN_HOST, TOVRIN_CHROMIUM as for the e2e tests)
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const arg = (name) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
};
const runs = Number(arg('--runs') ?? 5);
const windowApp = arg('--window');
const cpus = availableParallelism();
const { startApp } = await import(join(uiDir, '../e2e/support/harness.mjs'));
const work = mkdtempSync(join(tmpdir(), 'tovrin-bench-flatten-'));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The page is built before the load starts: the build is not what is measured.
execFileSync(process.execPath, [join(uiDir, 'scripts/e2e-pipeline/build.mjs'), join(work, 'ui')], { cwd: uiDir, stdio: ['ignore', 'ignore', 'inherit'] });
const busy = Array.from({ length: cpus }, () => spawn('sh', ['-c', 'while :; do :; done'], { stdio: 'ignore' }));
const load = () => execFileSync('cat', ['/proc/loadavg']).toString().split(' ')[0];
try {
  console.log(`${cpus} busy loops, one per CPU`);
  const app = await startApp({ onboarded: true, env: { TOVRIN_HOST_UI_DIR: join(work, 'ui') } });
  try {
    const page = await app.newPage();
    await page.waitForFunction(() => window.tovrinCheckReady === true, null, { timeout: 120_000 });
    await page.evaluate(() => window.tovrinCheck.benchFlatten(60));  // warm-up: code, fonts, workers
    const stalls = [];
    for (let i = 0; i < runs; i += 1) {
      const idle = await page.evaluate(() => window.tovrinCheck.idleFrameGap(2000));
      const f = await page.evaluate(() => window.tovrinCheck.benchFlatten(60));
      stalls.push(f.longestStallMs);
      console.log(`chromium run ${i + 1}: ${f.pages.length} pages in ${f.totalMs} ms, longest main-thread stall ${f.longestStallMs} ms (idle page's longest frame gap ${idle} ms, load ${load()})`);
    }
    console.log(`chromium: longest stall median ${median(stalls)} ms, max ${Math.max(...stalls)} ms over ${runs} runs`);
  } finally {
    await app.stop();
  }
  if (windowApp) {
    const script = join(uiDir, '../e2e/selftest-window.sh');
    for (let i = 0; i < Math.max(1, Math.min(runs, 3)); i += 1) {
      let out = '';
      try {
        out = execFileSync('bash', [script, windowApp], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], timeout: 600_000 });
      } catch (e) {
        out = e.stdout ?? '';
      }
      const stall = /Longest main-thread stall: ([^\n]*)/.exec(out)?.[1] ?? 'no figure';
      const verdict = /window self-test: (\d+ passed, \d+ failed)/.exec(out)?.[1] ?? 'no verdict';
      console.log(`window run ${i + 1}: longest main-thread stall ${stall}; self-test ${verdict} (load ${load()})`);
    }
  }
} finally {
  for (const b of busy) b.kill('SIGKILL');
  rmSync(work, { recursive: true, force: true });
}
