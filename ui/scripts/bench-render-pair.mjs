#!/usr/bin/env node
// Benchmark (not a test): the pure render (plan, layout, audit, bytes) of this
// tree against another tree's, both loaded in one Node process and run in
// turn, case by case, so that both see the same machine load. Prints both
// medians and their ratio per case.
//   - 4 lines with a logo, a signature image and notes on Letter, every drawn template;
//   - 30 lines with a logo on A4 in the long-table templates;
//   - classic on A4, plain, 1/6/8/10 lines.
// Usage: node scripts/bench-render-pair.mjs --old <other ui dir> [--runs N] [--only short|long|classic]
import { performance } from 'node:perf_hooks';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadTree, NOTES } from './benchTrees.mjs';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const arg = (name) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
};
const oldDir = arg('--old') ? resolve(arg('--old')) : null;
if (!oldDir) {
  console.error('usage: node scripts/bench-render-pair.mjs --old <other ui dir> [--runs N] [--only short|long|classic]');
  process.exit(2);
}
const runs = Number(arg('--runs') ?? 7);
const only = arg('--only');
const WARMUP = 1;
const LONG_TEMPLATES = ['tangerine-ledger', 'monolith', 'crimson-grid', 'cobalt-stripe'];
const CLASSIC_LINES = [1, 6, 8, 10];

process.env.NODE_ENV = 'production';
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const [now, before] = [await loadTree(uiDir, { render: true }), await loadTree(oldDir, { render: true })];
try {
  const cases = [];
  const add = (group, label, build) => cases.push({ group, label, jobs: [now, before].map(build) });
  if (!only || only === 'short') {
    for (const id of now.templates)
      add('short', `4 lines, logo, signature, notes, Letter: ${id}`, (t) => ({ model: t.model(4, { logo: true, signature: true, notes: NOTES }), prefs: t.prefs(id, 'LETTER', true) }));
  }
  if (!only || only === 'long') {
    for (const id of LONG_TEMPLATES) add('long', `30 lines, logo, A4: ${id}`, (t) => ({ model: t.model(30, { logo: true }), prefs: t.prefs(id, 'A4', true) }));
  }
  if (!only || only === 'classic') {
    for (const n of CLASSIC_LINES) add('classic', `classic, A4, ${n} line${n > 1 ? 's' : ''}`, (t) => ({ model: t.model(n), prefs: t.prefs('classic', 'A4', false) }));
  }

  console.log(`node ${process.version}; this tree against ${oldDir}; ${WARMUP} warm-up, median of ${runs}, runs alternated`);
  console.log(`${'case'.padEnd(52)} ${'pages'.padStart(7)} ${'now ms'.padStart(9)} ${'before ms'.padStart(10)} ${'ratio'.padStart(6)}`);
  const sums = new Map();
  for (const c of cases) {
    const samples = [[], []];
    let pages = ['', ''];
    for (let i = 0; i < WARMUP + runs; i += 1) {
      // Alternate which tree goes first, so neither always follows the other.
      const order = i % 2 ? [1, 0] : [0, 1];
      for (const k of order) {
        const tree = k === 0 ? now : before;
        const t0 = performance.now();
        const r = await tree.renderInvoicePdf(c.jobs[k]);
        const dt = performance.now() - t0;
        pages[k] = r.pages;
        if (i >= WARMUP) samples[k].push(dt);
      }
    }
    const [a, b] = samples.map(median);
    const s = sums.get(c.group) ?? [0, 0];
    sums.set(c.group, [s[0] + a, s[1] + b]);
    console.log(`${c.label.padEnd(52)} ${`${pages[0]}/${pages[1]}`.padStart(7)} ${a.toFixed(1).padStart(9)} ${b.toFixed(1).padStart(10)} ${(a / b).toFixed(2).padStart(6)}`);
  }
  for (const [group, [a, b]] of sums) console.log(`${`sum of ${group}`.padEnd(52)} ${''.padStart(7)} ${a.toFixed(1).padStart(9)} ${b.toFixed(1).padStart(10)} ${(a / b).toFixed(2).padStart(6)}`);
} finally {
  await now.server.close();
  await before.server.close();
}
