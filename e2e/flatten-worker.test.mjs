// The flattened export draws and encodes its pages in a worker of its own in Chromium, so that
// the page's thread only receives the JPEG pages; a cancel ends that worker at once. The page is
// the pipeline check page built from ui/scripts/e2e-pipeline.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { HOST, SKIP_BROWSER, startApp } from './support/harness.mjs';
import { inkRatio, pageSizes, pdfText } from '../ui/scripts/popplerFacts.mjs';

const UI = fileURLToPath(new URL('../ui', import.meta.url));
const skip = SKIP_BROWSER || (!existsSync(HOST) && `${HOST} does not exist`);

describe('flatten worker in Chromium', { skip }, () => {
  let app;
  let page;
  let work;
  let settings;
  const workers = [];
  const warnings = [];

  before(async () => {
    work = mkdtempSync(join(tmpdir(), 'tovrin-flatten-worker-'));
    execFileSync(process.execPath, [join(UI, 'scripts/e2e-pipeline/build.mjs'), join(work, 'ui')], { cwd: UI, stdio: ['ignore', 'ignore', 'inherit'] });
    app = await startApp({
      onboarded: true,
      settings: { vendorName: 'Flatten Studio', vendorAddress: '1 Test Road\nBengaluru', vendorStateCode: '29', gstRegistration: 'unregistered' },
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

  const flattenWorkers = () => workers.filter((w) => /flattenPages\.worker/.test(w.url));

  // A long invoice (three pages) exported flattened and then once more with a cancel at its
  // first page. The sample is rendered fresh each time (source "rerender").
  it('draws every page in the worker, and a cancel ends it with nothing written', async () => {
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

    const target = join(work, 'out', 'flat.pdf');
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
    assert.equal(flattenWorkers().length, 1, JSON.stringify(workers));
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
    assert.equal(flattenWorkers().length, 2);
    assert.ok(flattenWorkers().every((w) => w.closed), 'a flatten worker is still running');
  });

  it('left no page errors', () => {
    assert.deepEqual(page.errors, []);
  });
});
