// The Clients screen with many saved clients, in Chromium against tovrin-host:
//  - open: from the click on "Clients" to the first rows in the page,
//  - search: from a keystroke in "Search clients" to the filtered rows (DOM updated, and painted).
//   node scripts/bench-clients.mjs [CLIENTS=2000] [RUNS=7]
// The book holds no invoices, so that the list command's own cost stays small; it is printed
// alone as well. TOVRIN_HOST and TOVRIN_HOST_UI_DIR as for the browser tests.
import { cpus, loadavg } from 'node:os';
import { startApp } from '../../e2e/support/harness.mjs';
import { prepareBusiness, saveClient } from '../../e2e/support/editorData.mjs';
import { fmt, openList, typeInSearch } from './benchList.mjs';

const COUNT = Number(process.argv[2] ?? 2000);
const RUNS = Number(process.argv[3] ?? 7);
const SETTLE_MS = Number(process.env.SETTLE_MS ?? 4000);
const CITIES = [['Pune', '27'], ['Mysuru', '29'], ['Chennai', '33'], ['Jaipur', '08'], ['Kochi', '32']];


const app = await startApp();
try {
  await prepareBusiness(app);
  const t0 = Date.now();
  for (let i = 0; i < COUNT; i += 1) {
    const [city, stateCode] = CITIES[i % CITIES.length];
    await saveClient(app, { name: `Client ${String(i).padStart(4, '0')} Pvt Ltd`, city, stateCode, addressLine1: `${i} Station Road` });
  }
  console.log(`${COUNT} clients ready in ${((Date.now() - t0) / 1000).toFixed(1)} s`);

  const listMs = [];
  for (let i = 0; i < RUNS; i += 1) {
    const t = performance.now();
    await app.command('list_clients');
    listMs.push(performance.now() - t);
  }

  const open = [];
  const searchDom = [];
  const searchPaint = [];
  for (let run = 0; run < RUNS; run += 1) {
    const page = await app.newPage();
    await page.getByRole('navigation', { name: 'Tovrin navigation' }).waitFor();
    // Let the start screen settle (its preview render) so that it does not share the measure.
    await page.waitForTimeout(SETTLE_MS);
    open.push(await openList(page, 'Clients', 'Clients'));
    for (const text of ['1', '12', 'client 01', 'pune', '']) {
      const [dom, paint] = await typeInSearch(page, 'input[placeholder="Search clients"]', 'table[aria-label="Clients"] tbody', text);
      searchDom.push(dom);
      searchPaint.push(paint);
    }
    await page.close();
  }
  console.log(`list_clients command alone: ${fmt(listMs)}`);
  console.log(`open Clients to first rows (${COUNT} clients): ${fmt(open)}`);
  console.log(`keystroke to filtered rows, DOM updated: ${fmt(searchDom)}`);
  console.log(`keystroke to filtered rows, next frame:  ${fmt(searchPaint)}`);
  console.log(`machine load average during the run: ${loadavg()[0].toFixed(1)} on ${cpus().length} CPUs`);
} finally {
  await app.stop();
}
