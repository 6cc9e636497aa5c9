// The render pipeline in Chromium against build/tovrin-host: the render worker, issuing and
// archiving, exporting searchable and flattened files through the dialog queue, and the viewer.
// The page is a small check page built from ui/scripts/e2e-pipeline (the screens that host these
// pieces have browser tests of their own).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { HOST, SKIP_BROWSER, startApp } from './support/harness.mjs';
import { inkRatio, pageSizes, pdfText } from '../ui/scripts/popplerFacts.mjs';

const UI = fileURLToPath(new URL('../ui', import.meta.url));
const skip = SKIP_BROWSER || (!existsSync(HOST) && `${HOST} does not exist`);

const INPUT = {
  invoiceDate: '2026-04-01', dueDate: '', clientId: null, clientName: 'ACME: Pvt/Ltd',
  clientAddress: '42 Example Road\nBengaluru 560038', clientGstin: '', poNumber: 'PO-1', placeOfSupplyStateCode: '',
  discount: 0, taxType: 'none', taxRate: 0, reverseCharge: false, bankAccountId: null, signaturePath: null,
  notes: 'Pipeline check', saveClient: false, draftId: null,
  items: [
    { description: 'Sixty-second spot', mode: 'fixed', rate: 0, unit: 'unit', quantity: 1, amount: 4500, sortOrder: 0, hsnSac: '' },
    { description: 'Studio session', mode: 'rate', rate: 1200, unit: 'hour', quantity: 2, amount: 2400, sortOrder: 1, hsnSac: '' },
  ],
};

describe('render pipeline in Chromium', { skip }, () => {
  let app;
  let page;
  let work;
  let settings;
  const workers = [];
  const warnings = [];

  before(async () => {
    work = mkdtempSync(join(tmpdir(), 'tovrin-pipeline-'));
    execFileSync(process.execPath, [join(UI, 'scripts/e2e-pipeline/build.mjs'), join(work, 'ui')], { cwd: UI, stdio: ['ignore', 'ignore', 'inherit'] });
    app = await startApp({
      onboarded: true,
      settings: { vendorName: 'Pipeline Studio', vendorAddress: '1 Test Road\nBengaluru', vendorStateCode: '29', gstRegistration: 'unregistered' },
      env: { TOVRIN_HOST_UI_DIR: join(work, 'ui') },
    });
    settings = await app.command('get_settings');
    page = await app.newPage();
    page.on('worker', (w) => {
      const seen = { url: w.url(), closed: false };
      workers.push(seen);
      w.on('close', () => {
        seen.closed = true;
      });
    });
    page.on('console', (m) => {
      if (m.type() === 'warning' || m.type() === 'error') warnings.push(m.text());
    });
    await page.waitForFunction(() => window.tovrinCheckReady === true, null, { timeout: 60_000 });
  });

  after(async () => {
    await app?.stop();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  const inPage = (fn, arg) => page.evaluate(fn, arg);
  const flattenWorkers = () => workers.filter((w) => /flattenPages\.worker/.test(w.url));

  let invoice;

  it('issues an invoice and archives its first PDF, rendered in the worker', async () => {
    const out = await inPage(async ({ input, settings }) => {
      const c = window.tovrinCheck;
      const r = await c.issueAndArchive(input, { version: 1, templateId: 'classic', pageSize: 'A4', margins: 'template' }, { settings });
      return { ...r, mode: c.mode() };
    }, { input: INPUT, settings });
    assert.equal(out.error, undefined);
    assert.equal(out.archived, true);
    assert.equal(out.mode, 'worker');
    invoice = out.invoice;
    const status = await app.command('archive_status', { invoiceId: invoice.id });
    assert.equal(status.sha256, invoice.archivedPdfSha256);
    assert.equal(status.fingerprint, invoice.archivedFingerprint);
    // The archive time is the core's, not the page's clock.
    assert.equal(invoice.archivedAt, status.archivedAt);
  });

  it('exports the searchable original: the file equals the archived bytes', async () => {
    const target = join(work, 'out', 'searchable.pdf');
    await app.queueDialogs([target], { clear: true });
    const out = await inPage(({ invoice, settings }) => window.tovrinCheck.runExport({ invoice, mode: 'searchable', source: 'original' }, { settings }), { invoice, settings });
    assert.equal(out.path, target);
    const archived = await app.raw('read_archive', JSON.stringify({ invoiceId: invoice.id }), { 'content-type': 'application/json' });
    assert.deepEqual(readFileSync(target), Buffer.from(archived));
    assert.equal(await app.command('get_last_export_dir'), join(work, 'out'));
  });

  it('a cancelled save dialog ends the export with nothing written and no error', async () => {
    await app.queueDialogs([null], { clear: true });
    const out = await inPage(({ invoice, settings }) => window.tovrinCheck.runExport({ invoice, mode: 'searchable', source: 'original' }, { settings }), { invoice, settings });
    assert.equal(out, null);
    assert.deepEqual(readdirSync(join(work, 'out')), ['searchable.pdf']);
  });

  it('exports a flattened copy: a picture of every page at the original page size, no extractable text', async () => {
    const target = join(work, 'out', 'flat.pdf');
    await app.queueDialogs([target], { clear: true });
    const phases = await inPage(async ({ invoice, settings }) => {
      const seen = [];
      await window.tovrinCheck.runExport({ invoice, mode: 'flattened', source: 'original' }, { settings, onProgress: (p) => seen.push(p.phase) });
      return seen;
    }, { invoice, settings });
    assert.deepEqual([...new Set(phases)], ['rendering', 'flattening', 'assembling', 'saving']);
    const b64 = readFileSync(target).toString('base64');
    const flat = await inPage((b) => window.tovrinCheck.pdfFacts(b), b64);
    const original = await inPage((b) => window.tovrinCheck.pdfFacts(b), readFileSync(join(work, 'out', 'searchable.pdf')).toString('base64'));
    assert.equal(flat.pages, original.pages);
    assert.ok(original.texts.join(' ').includes(invoice.number));
    assert.equal(flat.texts.join('').trim(), '');
    // As the standard tools see the file: the same page sizes as the searchable original, and a
    // first page that shows the invoice (a page of zero height rasterises to nothing).
    const flatBytes = readFileSync(target);
    const searchable = readFileSync(join(work, 'out', 'searchable.pdf'));
    assert.deepEqual(pageSizes(flatBytes), pageSizes(searchable));
    assert.deepEqual(pageSizes(flatBytes), ['595.28 x 841.89']);
    assert.ok(inkRatio(flatBytes, 1) > 0.003, `page 1 carries ${inkRatio(flatBytes, 1)} ink`);
    assert.equal(pdfText(flatBytes).trim(), '');
  });

  // The flattened export draws and encodes its pages in a worker of its own, so that the page's
  // thread only receives the JPEG pages; that worker is started once and kept for the next
  // export, and a cancel ends it at once.
  // A long invoice (three pages) exported flattened and then once more with a cancel at its
  // first page. The sample is rendered fresh each time (source "rerender").
  it('draws every page in the kept worker, and a cancel ends it with nothing written', async () => {
    const invoice = await page.evaluate(async (settings) => {
      const input = {
        invoiceDate: '2026-04-01', dueDate: '', clientId: null, clientName: 'Long Client', clientAddress: 'Bengaluru', clientGstin: '',
        poNumber: '', placeOfSupplyStateCode: '', discount: 0, taxType: 'none', taxRate: 0, reverseCharge: false, bankAccountId: null,
        signaturePath: null, notes: '', saveClient: false, draftId: null,
        items: Array.from({ length: 60 }, (_, i) => ({ description: `Line ${i + 1}`, mode: 'fixed', rate: 0, unit: 'unit', quantity: 1, amount: 100 + i, sortOrder: i, hsnSac: '' })),
      };
      const r = await window.tovrinCheck.issueAndArchive(input, { version: 1, templateId: 'classic', pageSize: 'A4', margins: 'template' }, { settings });
      return r.invoice;
    }, settings);

    const earlier = flattenWorkers().length;
    const target = join(work, 'out', 'flat-long.pdf');
    await app.queueDialogs([target], { clear: true });
    const pagesSeen = await page.evaluate(async ({ invoice, settings }) => {
      const seen = [];
      await window.tovrinCheck.runExport({ invoice, mode: 'flattened', source: 'original' }, {
        settings, onProgress: (p) => p.phase === 'flattening' && seen.push(`${p.page}/${p.pages}`),
      });
      return seen;
    }, { invoice, settings });
    const bytes = readFileSync(target);
    assert.ok(pageSizes(bytes).length >= 2, `the long invoice has ${pageSizes(bytes).length} page(s)`);
    assert.deepEqual(pagesSeen, pageSizes(bytes).map((_, i) => `${i + 1}/${pageSizes(bytes).length}`));
    assert.ok(pageSizes(bytes).every((s) => s === '595.28 x 841.89'), pageSizes(bytes).join(', '));
    assert.ok(inkRatio(bytes, 1) > 0.003);
    assert.equal(pdfText(bytes).trim(), '');
    // The earlier flattened export's worker (when that test ran) drew these pages too.
    assert.equal(flattenWorkers().length, Math.max(earlier, 1), JSON.stringify(workers));
    assert.equal(flattenWorkers().filter((w) => !w.closed).length, 1, JSON.stringify(workers));
    assert.deepEqual(warnings.filter((w) => /flatten/i.test(w)), []);

    await app.queueDialogs([join(work, 'out', 'never.pdf')], { clear: true });
    const cancelled = await page.evaluate(async ({ invoice, settings }) => {
      const stop = new AbortController();
      try {
        await window.tovrinCheck.runExport({ invoice, mode: 'flattened', source: 'original' }, {
          settings, signal: stop.signal, onProgress: (p) => p.phase === 'flattening' && stop.abort(),
        });
        return 'finished';
      } catch (e) {
        return e.name;
      }
    }, { invoice, settings });
    assert.equal(cancelled, 'FlattenCancelled');
    assert.equal(existsSync(join(work, 'out', 'never.pdf')), false);
    for (let i = 0; i < 50 && flattenWorkers().some((w) => !w.closed); i += 1) await new Promise((r) => setTimeout(r, 100));
    assert.equal(flattenWorkers().length, Math.max(earlier, 1));
    assert.ok(flattenWorkers().every((w) => w.closed), 'a flatten worker is still running');
  });

  it('a re-render of unchanged templates reports the layout identical to the issued PDF', async () => {
    const target = join(work, 'out', 'rerender.pdf');
    await app.queueDialogs([target], { clear: true });
    const out = await inPage(({ invoice, settings }) => window.tovrinCheck.runExport({ invoice, mode: 'searchable', source: 'rerender' }, { settings }), { invoice, settings });
    assert.equal(out.identicalToIssued, true);
    assert.ok(existsSync(target));
  });

  it('a refused write is a WRITE_FAILED export error', async () => {
    await app.queueDialogs(['relative.pdf'], { clear: true });
    const out = await inPage(({ invoice, settings }) => window.tovrinCheck.runExport({ invoice, mode: 'searchable', source: 'original' }, { settings }).then(
      () => 'no error', (e) => `${e.code}: ${e.message}`), { invoice, settings });
    assert.equal(out, 'WRITE_FAILED: The file could not be saved: The export path must be absolute');
  });

  it('the viewer draws at most three pages of a five-page PDF while scrolling, and never shows an empty viewer for a new PDF', async () => {
    const facts = await inPage(async () => {
      const c = window.tovrinCheck;
      const long = await c.renderSample(110, 'CHK/LONG');
      const short = await c.renderSample(3, 'CHK/SHORT');
      c.mountViewer(long.bytes);
      const scroller = () => document.querySelector('.tovrin-pdf-viewer__scroll');
      const drawn = () => document.querySelectorAll('.tovrin-pdf-viewer__holder canvas').length;
      const until = async (ok, ms = 90_000) => {
        const end = Date.now() + ms;
        while (!ok()) {
          if (Date.now() > end) throw new Error('timed out');
          await new Promise((r) => setTimeout(r, 25));
        }
      };
      await until(() => drawn() > 0);
      const counts = [];
      const el = scroller();
      for (let y = 0; y <= el.scrollHeight; y += 250) {
        el.scrollTop = y;
        await new Promise((r) => setTimeout(r, 60));
        counts.push(drawn());
      }
      // Swap in another PDF and watch that some page stays drawn throughout.
      let emptySeen = false;
      const watch = setInterval(() => {
        if (drawn() === 0) emptySeen = true;
      }, 5);
      el.scrollTop = 0;
      await new Promise((r) => setTimeout(r, 300));
      c.mountViewer(short.bytes);
      await until(() => document.querySelectorAll('.tovrin-pdf-viewer__page').length === short.pages);
      // A negative check: the watch goes on a while after the swap, and no moment may show no page.
      await new Promise((r) => setTimeout(r, 700));
      clearInterval(watch);
      return { pages: long.pages, max: Math.max(...counts), emptySeen, label: document.querySelector('.tovrin-pdf-viewer__count')?.textContent };
    });
    assert.ok(facts.pages >= 5, `the long sample has ${facts.pages} pages`);
    assert.ok(facts.max <= 3 && facts.max >= 1, `drew ${facts.max} pages at once`);
    assert.equal(facts.emptySeen, false);
    assert.equal(facts.label, 'Page 1 of 1');
  });

  it('the diagnostics pass in Chromium: both samples match their goldens, the flatten stays within its stall budget', async (t) => {
    // A machine so busy that even an idle page misses frames for longer than the stall budget
    // cannot judge the flatten's stall: then that one check is reported, not asserted.
    const idleGap = await inPage(() => window.tovrinCheck.idleFrameGap(3000));
    const text = await inPage(() => window.tovrinCheck.diagnostics());
    assert.match(text, /\[INFO\] Render client\n    worker/);
    const failures = [...text.matchAll(/^\[FAIL\] (.*)\n((?: {4}.*\n?)*)/gm)].map((m) => `${m[1]}: ${m[2].trim()}`);
    const stall = /\[(?:PASS|FAIL)\] Longest main-thread stall\n {4}(.*)/.exec(text)?.[1];
    t.diagnostic(`longest stall while flattening: ${stall}; idle page's longest frame gap: ${idleGap} ms`);
    if (idleGap > 500) {
      assert.deepEqual(failures.filter((f) => !f.startsWith('Longest main-thread stall')), [], text);
    } else {
      assert.match(text, /^Tovrin diagnostics \S+\nRESULT: all checks passed\n/, text);
    }
  });

  it('left no page errors', () => {
    assert.deepEqual(page.errors, []);
  });
});
