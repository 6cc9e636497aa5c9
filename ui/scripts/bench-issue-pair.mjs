#!/usr/bin/env node
// Benchmark (not a test): two front-end builds served by one host (TOVRIN_HOST_UI_DIR), this
// tree's ui/dist and another tree's, run by run in turn (the order alternating), on fresh data
// folders; per measure both medians and their ratio. Build both the same way first (`npm run
// build` in each ui folder).
//   - Ctrl+Enter → the issued view shown (a 10-line and a 1-line classic invoice on A4);
//   - Ctrl+Enter → the archived PDF recorded, and → "Saved to" (10 lines);
//   - a render in the build's own render worker, timed in the page: 4 lines with a logo, a
//     signature image and notes on Letter (every drawn template, and summed), 30 lines with a
//     logo on A4 in the long-table templates, and a 3,000-character note without a space (3 lines, A4);
//   - the last key typed into a line → the redrawn preview of a 4-line Letter invoice (classic,
//     serenity; the preview's 800 ms wait included).
// Times are the page's own clock (Date.now at the key and at the frame that shows the change);
// the archive is polled from here every 10 ms.
// Usage: TOVRIN_HOST=<host> node scripts/bench-issue-pair.mjs --old <other ui dir> [--runs N] [--only issue|worker|preview]
import { readdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { execFileSync } from 'node:child_process';
import { loadTree, NOTES, UNBROKEN_NOTE } from './benchTrees.mjs';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const { startApp } = await import(join(uiDir, '../e2e/support/harness.mjs'));
const { prepareBusiness, draftPayload, saveDraft } = await import(join(uiDir, '../e2e/support/editorData.mjs'));

const arg = (name) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
};
const oldDir = arg('--old') ? resolve(arg('--old')) : null;
if (!oldDir) {
  console.error('usage: node scripts/bench-issue-pair.mjs --old <other ui dir> [--runs N] [--only issue|worker|preview]');
  process.exit(2);
}
const runs = Number(arg('--runs') ?? 5);
const only = arg('--only');
const LONG_TEMPLATES = ['tangerine-ledger', 'monolith', 'crimson-grid', 'cobalt-stripe'];
/** Templates that draw the worst note: the plainest, and those whose notes share their room with a strip, a band or the totals. */
const NOTE_TEMPLATES = ['classic', 'slate-band', 'marble', 'purple-pop'];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const lines = (n) => Array.from({ length: n }, (_, i) => [`Design and consulting, stage ${i + 1}`, 1500 + 250 * i]);

const builds = [
  { name: 'now', dist: join(uiDir, 'dist'), tree: await loadTree(uiDir) },
  { name: 'before', dist: join(oldDir, 'dist'), tree: await loadTree(oldDir) },
];
for (const b of builds) {
  b.worker = readdirSync(join(b.dist, 'assets')).find((f) => /^render\.worker-.*\.js$/.test(f));
  if (!b.worker) throw new Error(`${b.dist} holds no render worker: build it first`);
  b.commit = execFileSync('git', ['-C', join(b.dist, '..'), 'rev-parse', '--short', 'HEAD']).toString().trim();
  b.samples = new Map();
}
const note = (b, measure, ms) => {
  if (!b.samples.has(measure)) b.samples.set(measure, []);
  b.samples.get(measure).push(ms);
};

/** Marks the page's clock at a key and at the first frame that shows each awaited text. */
async function watch(page, texts) {
  await page.evaluate((wanted) => {
    const w = window;
    w.__bench = { key: 0, shown: {} };
    window.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && e.ctrlKey && !w.__bench.key) w.__bench.key = Date.now();
    }, true);
    const check = () => {
      const text = document.body.innerText;
      for (const t of wanted) {
        if (w.__bench.shown[t] || !text.includes(t)) continue;
        w.__bench.shown[t] = -1;
        requestAnimationFrame(() => {
          w.__bench.shown[t] = Date.now();
        });
      }
    };
    new MutationObserver(check).observe(document.body, { childList: true, subtree: true, characterData: true });
  }, texts);
}

/** Opens the editor on the latest draft and waits until its preview is drawn and settled. */
async function resumeLatest(page) {
  await page.getByRole('heading', { name: 'New invoice' }).waitFor();
  await page.getByRole('button', { name: 'Resume latest' }).click();
  await page.getByText(/^Page 1 of \d+$/).waitFor({ timeout: 60000 });
  await page.getByText(/^Draft saved/).waitFor({ timeout: 30000 }).catch(() => {});
  await sleep(1500);
}

async function issueRun(b) {
  const app = await startApp({ env: { TOVRIN_HOST_UI_DIR: b.dist } });
  try {
    await prepareBusiness(app);
    for (const [label, n] of [['10 lines', 10], ['1 line', 1]]) {
      await saveDraft(app, draftPayload({ client: `Bench ${n}`, lines: lines(n) }));
      const page = await app.newPage();
      await resumeLatest(page);
      await watch(page, ['Issued and read-only', 'Saved to ']);
      const before = (await app.command('list_invoices')).length;
      await app.queueDialogs([join(app.home, `issued-${n}.pdf`)]);
      await page.keyboard.press('Control+Enter');
      let archivedAt = 0;
      for (let i = 0; i < 6000 && !archivedAt; i += 1) {
        const rows = await app.command('list_invoices');
        if (rows.length > before) {
          const inv = await app.command('get_invoice', { id: rows.find((r) => r.clientName === `Bench ${n}`).id });
          if (inv.archivedPdfSha256) archivedAt = Date.now();
        }
        if (!archivedAt) await sleep(10);
      }
      await page.getByText(/^Saved to /).first().waitFor({ timeout: 60000 });
      await page.waitForFunction(() => Object.values(window.__bench.shown).every((t) => t > 0) && Object.keys(window.__bench.shown).length === 2, null, { timeout: 10000 });
      const t = await page.evaluate(() => window.__bench);
      note(b, `Ctrl+Enter → issued view, ${label}`, t.shown['Issued and read-only'] - t.key);
      if (n === 10) {
        note(b, `Ctrl+Enter → archived PDF, ${label}`, archivedAt - t.key);
        note(b, `Ctrl+Enter → "Saved to", ${label}`, t.shown['Saved to '] - t.key);
      }
      await page.close({ runBeforeUnload: false });
    }
  } finally {
    await app.stop();
  }
}

async function workerRun(b) {
  const app = await startApp({ onboarded: true, env: { TOVRIN_HOST_UI_DIR: b.dist } });
  try {
    const page = await app.newPage();
    const t = b.tree;
    const jobs = [
      ...t.templates.map((id) => ({ measure: `worker, 4 lines, logo, signature, notes, Letter: ${id}`, model: t.model(4, { logo: true, signature: true, notes: NOTES }), prefs: t.prefs(id, 'LETTER', true) })),
      ...LONG_TEMPLATES.map((id) => ({ measure: `worker, 30 lines, logo, A4: ${id}`, model: t.model(30, { logo: true }), prefs: t.prefs(id, 'A4', true) })),
      ...NOTE_TEMPLATES.map((id) => ({ measure: `worker, 3 lines, 3,000-character note without a space, A4: ${id}`, model: t.model(3, { notes: UNBROKEN_NOTE }), prefs: t.prefs(id, 'A4', false) })),
    ];
    const times = await page.evaluate(
      async ({ url, jobs }) => {
        const worker = new Worker(url, { type: 'module' });
        let answer = null;
        worker.onmessage = (e) => answer?.(e.data);
        const next = () => new Promise((r) => { answer = r; });
        const ready = await next();
        if (ready.type !== 'ready') throw new Error(`the worker did not start: ${ready.message}`);
        const out = [];
        let id = 0;
        const render = async (j) => {
          id += 1;
          const t0 = performance.now();
          worker.postMessage({ type: 'render', job: { id, model: j.model, prefs: j.prefs } });
          const m = await next();
          if (m.type !== 'result') throw new Error(m.message);
          return { ms: performance.now() - t0, pages: m.result.pages };
        };
        for (const j of jobs) {
          await render(j);
          const a = await render(j);
          const c = await render(j);
          out.push({ ms: Math.min(a.ms, c.ms), pages: a.pages });
        }
        worker.terminate();
        return out;
      },
      { url: `/assets/${b.worker}`, jobs: jobs.map(({ model, prefs }) => ({ model, prefs })) },
    );
    jobs.forEach((j, i) => note(b, j.measure, times[i].ms));
    note(b, 'worker, 4 lines, logo, signature, notes, Letter: all templates summed', times.slice(0, t.templates.length).reduce((s, x) => s + x.ms, 0));
    b.pages = Object.fromEntries(jobs.map((j, i) => [j.measure, times[i].pages]));
  } finally {
    await app.stop();
  }
}

async function previewRun(b) {
  const app = await startApp({ env: { TOVRIN_HOST_UI_DIR: b.dist } });
  try {
    await prepareBusiness(app);
    for (const id of ['classic', 'serenity']) {
      const current = await app.command('get_settings');
      await app.command('save_settings', { settings: { ...current, renderPrefs: JSON.stringify({ templateId: id, pageSize: 'LETTER' }) } });
      await saveDraft(app, draftPayload({ client: `Preview ${id}`, lines: lines(4) }));
      const page = await app.newPage();
      await resumeLatest(page);
      await page.evaluate(() => {
        const w = window;
        w.__bench = { canvases: [], lastKey: 0 };
        window.addEventListener('keydown', () => { w.__bench.lastKey = Date.now(); }, true);
        new MutationObserver((records) => {
          for (const rec of records) for (const n of rec.addedNodes) if (n.nodeName === 'CANVAS') w.__bench.canvases.push(Date.now());
        }).observe(document.querySelector('.tovrin-pdf-viewer'), { childList: true, subtree: true });
      });
      const description = page.getByRole('group', { name: 'Line 1' }).getByLabel('Particulars / description');
      await description.click();
      await page.keyboard.press('End');
      await page.keyboard.type(', revised', { delay: 60 });
      await page.waitForFunction(() => window.__bench.canvases.some((t) => t >= window.__bench.lastKey), null, { timeout: 30000 });
      const t = await page.evaluate(() => window.__bench);
      note(b, `last key → redrawn preview, 4 lines, Letter: ${id}`, t.canvases.find((c) => c >= t.lastKey) - t.lastKey);
      await page.close({ runBeforeUnload: false });
    }
  } finally {
    await app.stop();
  }
}

const parts = [
  ['issue', issueRun],
  ['worker', workerRun],
  ['preview', previewRun],
].filter(([name]) => !only || only === name);
try {
  for (let r = 0; r < runs; r += 1) {
    const order = r % 2 ? [builds[1], builds[0]] : builds;
    for (const [, run] of parts) for (const b of order) await run(b);
    process.stderr.write(`run ${r + 1} of ${runs} done\n`);
  }
  const [now, before] = builds;
  console.log(`${runs} runs, alternated; now = ${now.dist} (${now.commit}), before = ${before.dist} (${before.commit}); medians in ms`);
  console.log(`${'measure'.padEnd(64)} ${'now'.padStart(8)} ${'before'.padStart(8)} ${'ratio'.padStart(6)}  pages now/before`);
  for (const [measure, xs] of now.samples) {
    const a = median(xs);
    const b = median(before.samples.get(measure) ?? [NaN]);
    const pages = now.pages?.[measure] !== undefined ? `${now.pages[measure]}/${before.pages?.[measure]}` : '';
    console.log(`${measure.padEnd(64)} ${a.toFixed(0).padStart(8)} ${b.toFixed(0).padStart(8)} ${(a / b).toFixed(2).padStart(6)}  ${pages}`);
  }
} finally {
  for (const b of builds) await b.tree.server.close();
}
