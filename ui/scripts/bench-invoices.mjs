// The Invoices screen with many issued invoices, in Chromium against tovrin-host:
//  - open: from the click on "Invoices" to the first page of rows in the page,
//  - filter: from a keystroke in the search box to the filtered rows (DOM updated, and painted).
//   node scripts/bench-invoices.mjs [COUNT=10000] [RUNS=7]
// TOVRIN_HOST_UI_DIR serves a front-end build folder instead of the host's embedded one.
import { execFileSync } from 'node:child_process';
import { startApp } from '../../e2e/support/harness.mjs';
import { SUPPLIER, invoiceInput } from '../../e2e/support/invoiceBook.mjs';
import { fmt, openList, typeInSearch } from './benchList.mjs';

const COUNT = Number(process.argv[2] ?? 10000);
const RUNS = Number(process.argv[3] ?? 7);
const SETTLE_MS = Number(process.env.SETTLE_MS ?? 4000);
const CLIENTS = ['Bharat Traders', 'Globex India', 'Nimbus Labs', 'Acme Exports', 'Zenith Foods', 'Kaveri Textiles', 'Orbit Media'];

// Copies invoice rows (dates over four financial years, clients, PO numbers varied).
const CLONE = `
import sqlite3, sys
db, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
c = sqlite3.connect(db, timeout=30)
cols = [r[1] for r in c.execute('PRAGMA table_info(invoices)') if r[1] != 'id']
vary = {'number': '?', 'invoice_date': '?', 'client_name': '?', 'po_number': '?'}
select = ', '.join(vary.get(col, col) for col in cols)
sql = 'INSERT INTO invoices (' + ', '.join(cols) + ') SELECT ' + select + ' FROM invoices WHERE id = ?'
names = ['Bharat Traders', 'Globex India', 'Nimbus Labs', 'Acme Exports', 'Zenith Foods', 'Kaveri Textiles', 'Orbit Media']
rows = []
for i in range(seed, count):
    month = i % 12 + 1
    year = 2022 + (i * 4) // count + (0 if month >= 4 else 1)
    params = {'number': 'INV/B-%05d' % i, 'invoice_date': '%d-%02d-%02d' % (year, month, i % 28 + 1),
              'client_name': '%s %d' % (names[i % 7], i % 50), 'po_number': 'PO-%d' % i if i % 3 == 0 else ''}
    rows.append([params[col] for col in cols if col in vary] + [i % seed + 1])
c.executemany(sql, rows)
c.commit()
`;


const app = await startApp({ onboarded: true });
try {
  const settings = await app.command('get_settings');
  await app.command('save_settings', { settings: { ...settings, ...SUPPLIER } });
  // A seed of real invoices through the commands, then copies of them written straight into
  // the database (issuing ten thousand through the command would take many minutes).
  const SEED = Math.min(COUNT, 60);
  const t0 = Date.now();
  for (let i = 0; i < SEED; i++) {
    await app.command('issue_invoice', {
      input: invoiceInput({
        date: '2026-04-01',
        due: i % 4 === 0 ? '2026-05-01' : '',
        client: CLIENTS[i % CLIENTS.length],
        po: i % 3 === 0 ? `PO-${i}` : '',
        lines: [['Consulting', 1000 + (i % 9) * 125, 1 + (i % 5)]],
      }),
      renderPrefs: {},
    });
  }
  const db = execFileSync('find', [app.home, '-name', 'tovrin.db'], { encoding: 'utf8' }).trim().split('\n')[0];
  execFileSync('python3', ['-c', CLONE, db, String(SEED), String(COUNT)]);
  console.log(`${COUNT} invoices ready in ${((Date.now() - t0) / 1000).toFixed(1)} s`);

  // The core's part of opening: the list command alone, as the page's bridge would call it.
  const listMs = [];
  for (let i = 0; i < RUNS; i++) {
    const t = performance.now();
    await app.command('list_invoices');
    listMs.push(performance.now() - t);
  }

  // The same command from the page, as the bridge calls it: until the answer's head, the body
  // read, and the JSON parse (the rest of the opening is the screen's own work).
  const probe = await app.newPage();
  await probe.getByRole('navigation', { name: 'Tovrin navigation' }).waitFor();
  const fetchParts = { head: [], body: [], parse: [] };
  let listBytes = 0;
  for (let i = 0; i < RUNS; i++) {
    const parts = await probe.evaluate(async () => {
      const token = new URLSearchParams(location.search).get('token');
      const t0 = performance.now();
      const response = await fetch('/ipc/list_invoices', {
        method: 'POST',
        headers: { 'content-type': 'application/json', ...(token ? { 'x-tovrin-token': token } : {}) },
        body: '{}',
      });
      const t1 = performance.now();
      const text = await response.text();
      const t2 = performance.now();
      JSON.parse(text);
      const t3 = performance.now();
      return { head: t1 - t0, body: t2 - t1, parse: t3 - t2, bytes: text.length };
    });
    for (const k of ['head', 'body', 'parse']) fetchParts[k].push(parts[k]);
    listBytes = parts.bytes;
  }
  await probe.close();

  const open = [];
  const filterDom = [];
  const filterPaint = [];
  for (let run = 0; run < RUNS; run++) {
    const page = await app.newPage();
    await page.getByRole('navigation', { name: 'Tovrin navigation' }).waitFor();
    // Let the start screen settle (its preview render) so that it does not share the measure.
    await page.waitForTimeout(SETTLE_MS);
    open.push(await openList(page, 'Invoices', 'Invoices'));
    for (const text of ['7', '42', 'globex', 'PO-9', '']) {
      const [dom, paint] = await typeInSearch(page, 'input[type="search"], input[role="searchbox"]', '.tovrin-invoices', text);
      filterDom.push(dom);
      filterPaint.push(paint);
    }
    await page.close();
  }
  console.log(`list_invoices command alone: ${fmt(listMs)}`);
  console.log(`list_invoices from the page (${(listBytes / 1e6).toFixed(2)} MB of JSON): answer's head ${fmt(fetchParts.head)}; body ${fmt(fetchParts.body)}; JSON.parse ${fmt(fetchParts.parse)}`);
  console.log(`open Invoices to first rows (${COUNT} invoices): ${fmt(open)}`);
  console.log(`keystroke to filtered rows, DOM updated: ${fmt(filterDom)}`);
  console.log(`keystroke to filtered rows, next frame:  ${fmt(filterPaint)}`);
  const [load] = (await import('node:os')).loadavg();
  console.log(`machine load average during the run: ${load.toFixed(1)} on ${(await import('node:os')).cpus().length} CPUs`);
} finally {
  await app.stop();
}
