// The Invoices list, an invoice's detail, payments, cancelling and the exports, in Chromium
// against tovrin-host, clicking as a user would. One host and browser for the whole file.
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SKIP_BROWSER, dismissToasts, startApp } from './support/harness.mjs';
import { holdCommand } from './support/heldCommand.mjs';
import { issueInvoices } from './support/invoiceBook.mjs';
import { hiddenParts } from './support/noticeOnTop.mjs';
import { until } from './support/until.mjs';

let app;
let page;
let out;
let issued;

const nav = () => page.getByRole('navigation', { name: 'Tovrin navigation' });
const table = () => page.getByRole('table', { name: 'Invoices' });
const bodyRows = () => table().locator('tbody tr');

async function openList() {
  await nav().getByText('Invoices', { exact: true }).click();
  await table().waitFor();
}

async function openInvoice(number) {
  await openList();
  await page.getByRole('link', { name: number, exact: true }).click();
  await page.getByRole('toolbar', { name: 'Invoice actions' }).waitFor();
  // The list takes the click only once it is read afresh; the invoice opened is the one named.
  assert.equal(await page.locator('[data-screen="invoice"] h1').textContent(), number);
}

async function moreActions(item) {
  await page.getByRole('button', { name: 'More actions' }).click();
  await page.getByRole('menuitem', { name: item }).click();
}

async function waitForFile(path) {
  for (let i = 0; i < 100 && !existsSync(path); i++) await new Promise((r) => setTimeout(r, 100));
  assert.ok(existsSync(path), `${path} was not written`);
  return readFileSync(path);
}

describe('invoices screens', { skip: SKIP_BROWSER }, () => {
  before(async () => {
    out = mkdtempSync(join(tmpdir(), 'tovrin-invoices-out-'));
    app = await startApp({ onboarded: true });
    issued = await issueInvoices(app, [
      { date: '2026-04-02', due: '2026-04-30', client: 'Bharat Traders', po: 'PO-4411', lines: [['Brand identity', 45000], ['Design hours', 1500, 12]] },
      { date: '2026-05-15', client: 'Globex India', state: '27', lines: [['Website build', 120000]] },
      { date: '2026-06-01', client: 'Nimbus Labs', lines: [['Retainer, June', 30000]] },
    ]);
    page = await app.newPage();
  });

  after(async () => {
    if (page) assert.deepEqual(page.errors, []);
    await app?.stop();
    if (out) rmSync(out, { recursive: true, force: true });
  });

  it('filters the list by search text and month', async () => {
    await openList();
    assert.equal(await bodyRows().count(), 3);
    await page.getByRole('searchbox', { name: 'Search invoices' }).fill('globex');
    await page.getByText('The 1 filtered invoices, for your accountant').waitFor();
    assert.deepEqual(await bodyRows().locator('a').allTextContents(), ['INV/2026-002']);
    await page.getByRole('searchbox', { name: 'Search invoices' }).fill('');
    await page.getByLabel('Month').selectOption({ label: 'June' });
    await page.getByText('The 1 filtered invoices, for your accountant').waitFor();
    assert.deepEqual(await bodyRows().locator('a').allTextContents(), ['INV/2026-003']);
    await page.getByRole('button', { name: 'Clear filters' }).click();
    await page.getByText('All 3 invoices, for your accountant').waitFor();

    await page.getByRole('button', { name: 'Actions for invoice INV/2026-002' }).click();
    await page.getByRole('menuitem', { name: 'Open' }).click();
    await page.getByRole('heading', { name: 'INV/2026-002' }).waitFor();
  });

  it('records a part payment with TDS, then deletes it', async () => {
    await openInvoice('INV/2026-001');
    // Without ERPNext set up, the ERPNext section says so in a whole sentence.
    await page.getByText('ERPNext is not set up. Set it up in Settings, Integrations.', { exact: true }).waitFor();
    await page.getByRole('toolbar', { name: 'Invoice actions' }).getByRole('button', { name: 'Record payment' }).click();
    const dialog = page.getByRole('dialog', { name: 'Record payment for INV/2026-001' });
    await dialog.getByLabel('Amount received (₹)').fill('20,000');
    await dialog.getByLabel('TDS deducted by client (₹)').fill('1000');
    await dialog.getByRole('button', { name: 'Record payment' }).click();
    await page.getByText('Payment recorded').waitFor();
    const tiles = page.getByRole('group', { name: 'Amounts' });
    await tiles.getByText('₹53,340.00').waitFor();
    const head = page.locator('.tovrin-detail__head');
    await head.getByText('Overdue', { exact: true }).waitFor();
    await head.getByText('Partly paid').waitFor();
    const stored = await app.command('get_invoice', { id: issued[0].id });
    assert.equal(stored.balancePaise, 5334000);
    assert.equal(stored.tdsPaise, 100000);

    await page.getByRole('button', { name: /^Delete payment of ₹21,000\.00 on / }).click();
    await page.getByRole('dialog', { name: 'Delete this payment?' }).getByRole('button', { name: 'Delete payment' }).click();
    await page.getByText('No payments recorded.').waitFor();
    await tiles.getByText('₹74,340.00').nth(1).waitFor();
    assert.deepEqual(await app.command('list_payments', { invoiceId: issued[0].id }), []);
  });

  it('cancels an invoice and exports its PDF, JSON and CSV', async () => {
    await openInvoice('INV/2026-003');
    await moreActions('Cancel invoice');
    const dialog = page.getByRole('dialog', { name: 'Cancel invoice INV/2026-003?' });
    await dialog.getByLabel('Reason (optional)').fill('Raised twice');
    await dialog.getByRole('button', { name: 'Cancel invoice' }).click();
    await page.getByText('Reason: Raised twice').waitFor();
    const stored = await app.command('get_invoice', { id: issued[2].id });
    assert.equal(stored.status, 'cancelled');

    const json = join(out, 'one.json');
    await app.queueDialogs([json]);
    await moreActions('Export as tovrin.invoice.v1 (JSON)');
    await page.getByText('Exported 1 invoice', { exact: true }).waitFor();
    const [record] = JSON.parse((await waitForFile(json)).toString('utf8'));
    assert.equal(record.number, stored.number);
    assert.equal(record.cancelled, true);
    assert.equal(record.cancel_reason, 'Raised twice');
    assert.equal(record.totals.total_paise, stored.totalPaise);
    assert.equal(record.tax.cgst.amount_paise + record.tax.sgst.amount_paise, Math.round((stored.cgstAmount + stored.sgstAmount) * 100));

    const csv = join(out, 'one-lines.csv');
    await app.queueDialogs([csv]);
    await moreActions('Export line items (CSV)');
    const text = (await waitForFile(csv)).toString('utf8');
    const rows = text.split('\r\n');
    assert.ok(text.startsWith('\uFEFFinvoice_number,'));
    assert.equal(rows.length, 3); // header, one line, and the end after the last CR LF
    assert.ok(rows[1].startsWith(`${stored.number},2026-06-01,,tax_invoice,cancelled,yes,INR,Lotus Studio,`));
    assert.ok(rows[1].endsWith(',1,,30000.00,30000.00,0.00,2700.00,2700.00,0.00,0.00,35400.00'));

    const pdf = join(out, 'one.pdf');
    await app.queueDialogs([pdf]);
    await page.getByRole('button', { name: 'Export PDF' }).click();
    await page.getByText(`Saved to ${pdf}`).waitFor({ timeout: 60_000 });
    assert.equal((await waitForFile(pdf)).subarray(0, 5).toString('latin1'), '%PDF-');
  });

  it('exports the ledger of one month', async () => {
    await openList();
    await page.getByLabel('Financial year').selectOption({ label: 'FY 2026-27' });
    await page.getByLabel('Month').selectOption({ label: 'May' });
    await page.getByText('The 1 filtered invoices, for your accountant').waitFor();
    const file = join(out, 'ledger.csv');
    await app.queueDialogs([file]);
    await page.getByRole('button', { name: 'Export CSV' }).click();
    await page.getByText('Exported 1 invoices').waitFor();
    const lines = (await waitForFile(file)).toString('utf8').split('\r\n');
    assert.ok(lines[0].startsWith('\uFEFFInvoice No,Date,Due Date,Client,'));
    const [row] = (await app.command('list_invoices')).filter((r) => r.number === 'INV/2026-002');
    assert.equal(
      lines[1],
      `INV/2026-002,2026-05-15,,Globex India,,27,Maharashtra,Tax Invoice,998397,120000.00,0.00,0.00,21600.00,21600.00,${(row.totalPaise / 100).toFixed(2)},0.00,0.00,${(row.balancePaise / 100).toFixed(2)},Issued,Unpaid,,No`,
    );
    assert.equal(lines.length, 3);
  });

  // An export whose file is being written when the user leaves by a header link, the write then
  // refused: told on the screen the user went to, on top, until closed.
  // [what is exported, the command that writes, how it starts, the link left by, title, text]
  const pdfFailed = ['The PDF was not exported', 'Invoice INV/2026-002: The file could not be saved: '];
  const LEFT = [
    ['"Export PDF" on an invoice\'s page', 'write_export_file', async () => {
      await openInvoice('INV/2026-002');
      await page.getByRole('toolbar', { name: 'Invoice actions' }).getByRole('button', { name: 'Export PDF' }).click();
    }, 'Invoices', ...pdfFailed],
    ['"Export PDF" of a row of the list', 'write_export_file', async () => {
      await openList();
      await page.getByRole('button', { name: 'Actions for invoice INV/2026-002' }).click();
      await page.getByRole('menuitem', { name: 'Export PDF (original as issued)' }).click();
    }, 'Clients', ...pdfFailed],
    ['an invoice\'s JSON', 'write_export_file', async () => {
      await openInvoice('INV/2026-002');
      await moreActions('Export as tovrin.invoice.v1 (JSON)');
    }, 'New invoice', 'Could not export the invoices', ''],
    ['the ledger', 'write_export_file', async () => {
      await openList();
      await page.getByRole('button', { name: 'Export CSV' }).click();
    }, 'Settings', 'Could not export the invoices', ''],
    ['a backup', 'create_backup', async () => {
      await nav().getByText('Settings', { exact: true }).click();
      await page.getByRole('tab', { name: 'Data' }).click();
      await page.getByRole('button', { name: 'Back up now' }).click();
    }, 'Invoices', 'Backup failed', ''],
  ];
  for (const [what, command, start, link, title, text] of LEFT) {
    it(`${what}, refused after the user left: told on the next screen until closed`, async () => {
      await dismissToasts(page);
      writeFileSync(join(out, 'not-a-folder'), '');
      const refused = join(out, 'not-a-folder', command === 'create_backup' ? 'Backup.zip' : 'export.pdf');
      await app.queueDialogs([refused], { clear: true });
      const write = await holdCommand(page, command);
      try {
        const asked = page.waitForRequest(`**/ipc/${command}`);
        await start();
        await asked;
        const leave = nav().getByRole('link', { name: link, exact: true }).first();
        await leave.click();
        await until(async () => (await leave.getAttribute('aria-current')) === 'page', `${link} shown`);
        await write.answer();
      } finally {
        await write.stop();
      }
      const notice = page.locator('.cds--toast-notification').filter({ hasText: title });
      await notice.waitFor({ timeout: 60_000 });
      assert.equal(await notice.count(), 1, 'told once');
      assert.ok((await notice.textContent()).includes(text), await notice.textContent());
      assert.deepEqual(await hiddenParts(notice), [], 'seen on top');
      assert.ok(!existsSync(refused), 'no file written');
      // It stays on the next screen too, until closed.
      await nav().getByText('Clients', { exact: true }).click();
      await page.getByRole('heading', { name: 'Clients', exact: true }).waitFor();
      assert.deepEqual(await hiddenParts(notice), [], 'still told, on top');
      await notice.getByRole('button').click();
      await notice.waitFor({ state: 'detached' });
    });
  }
});

describe('a press on the invoice list while it is read again', { skip: SKIP_BROWSER }, () => {
  let app;
  let page;

  before(async () => {
    app = await startApp({ onboarded: true });
    await issueInvoices(app, [{ date: '2026-04-02', client: 'Bharat Traders', lines: [['Brand identity', 45000]] }]);
    page = await app.newPage();
  });

  after(async () => {
    if (page) assert.deepEqual(page.errors, []);
    await app?.stop();
  });

  it('never opens the invoice a new one moved under the pointer', async () => {
    const nav = page.getByRole('navigation', { name: 'Tovrin navigation' });
    const first = page.getByRole('link', { name: 'INV/2026-001', exact: true });
    await nav.getByText('Invoices', { exact: true }).click();
    await first.waitFor();
    await nav.getByText('New invoice', { exact: true }).click();
    await page.getByRole('heading', { name: 'New invoice' }).waitFor();
    // Issued meanwhile: newest first, it heads the list once read and moves INV/2026-001 down.
    await issueInvoices(app, [{ date: '2026-04-03', client: 'Globex India', lines: [['Website build', 120000]] }]);

    const read = await holdCommand(page, 'list_invoices');
    try {
      const asked = page.waitForRequest('**/ipc/list_invoices');
      await nav.getByText('Invoices', { exact: true }).click();
      await asked;
      // The rows read before are shown again while the list is read.
      const box = await first.boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await read.answer();
      await page.getByRole('link', { name: 'INV/2026-002', exact: true }).waitFor();
      // Let go over the row that took INV/2026-001's place.
      await page.mouse.up();
    } finally {
      await read.stop();
    }
    assert.ok(await page.locator('[data-screen="invoices"]').isVisible(), 'the press held across the move opened nothing');

    // A click made while the read is held opens the invoice named, whenever the answer comes.
    const again = await holdCommand(page, 'list_invoices');
    try {
      await nav.getByText('New invoice', { exact: true }).click();
      await page.getByRole('heading', { name: 'New invoice' }).waitFor();
      await issueInvoices(app, [{ date: '2026-04-04', client: 'Nimbus Labs', lines: [['Retainer', 30000]] }]);
      const asked = page.waitForRequest('**/ipc/list_invoices');
      await nav.getByText('Invoices', { exact: true }).click();
      await asked;
      const click = first.click();
      await again.answer();
      await click;
    } finally {
      await again.stop();
    }
    await page.getByRole('toolbar', { name: 'Invoice actions' }).waitFor();
    assert.equal(await page.locator('[data-screen="invoice"] h1').textContent(), 'INV/2026-001');
  });

  it('a press on a row shown again opens the invoice that row showed, by key and by pointer', async () => {
    const nav = page.getByRole('navigation', { name: 'Tovrin navigation' });
    const rows = page.getByRole('table', { name: 'Invoices' }).locator('tbody tr');
    const actions = page.getByRole('toolbar', { name: 'Invoice actions' });
    // Enough invoices for a third row, whatever ran before.
    await issueInvoices(app, [
      { date: '2026-05-01', client: 'Acme Exports', lines: [['Logo', 8000]] },
      { date: '2026-05-02', client: 'Kaveri Textiles', lines: [['Catalogue', 16000]] },
    ]);
    await nav.getByText('Invoices', { exact: true }).click();
    await rows.nth(2).waitFor();
    // [the press on the third row, made while the list is read again; `answer` lets the read in]
    const PRESSES = [
      ['Enter on its link', (row) => row.getByRole('link').press('Enter')],
      ['a click on the row', async (row) => {
        const box = await row.getByRole('cell').nth(3).boundingBox();
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      }],
      ['Enter on its link, focused before the read moved the row and pressed after', async (row, answer) => {
        await row.getByRole('link').focus();
        await answer();
        await page.keyboard.press('Enter');
      }],
      ['Space on its actions button, and "Open" after the read moved the row', async (row, answer) => {
        await row.getByRole('button', { name: /^Actions for invoice / }).press('Space');
        await page.getByRole('menu').waitFor();
        await answer();
        await page.getByRole('menuitem', { name: 'Open', exact: true }).click();
      }],
    ];
    let day = 10;
    for (const [how, press] of PRESSES) {
      await nav.getByText('New invoice', { exact: true }).click();
      await page.getByRole('heading', { name: 'New invoice' }).waitFor();
      // Issued meanwhile: it heads the list once read and moves every row down one.
      await issueInvoices(app, [{ date: `2026-05-${day++}`, client: 'Zenith Foods', lines: [['Audit', 20000]] }]);
      const read = await holdCommand(page, 'list_invoices');
      let pressed;
      try {
        const asked = page.waitForRequest('**/ipc/list_invoices');
        await nav.getByText('Invoices', { exact: true }).click();
        await asked;
        const row = rows.nth(2);
        pressed = await row.getByRole('link').textContent();
        // The answer is drawn before the press goes on: another invoice is in the third row then.
        const moved = async () => {
          await read.answer();
          await until(async () => (await row.getByRole('link').textContent()) !== pressed, 'the rows moved');
        };
        await press(row, moved);
      } finally {
        await read.stop();
      }
      await until(async () => (await actions.count()) === 1, `an invoice opened by ${how}`);
      const opened = await page.locator('[data-screen="invoice"] h1').textContent();
      assert.equal(opened, pressed, how);
    }
  });

  it('a read that takes the focused invoice off the page leaves the focus on the list, not on the invoice now in its place', async () => {
    const nav = page.getByRole('navigation', { name: 'Tovrin navigation' });
    const table = page.getByRole('table', { name: 'Invoices' });
    const last = table.locator('tbody tr').nth(24);
    // A full first page of 25, whatever ran before, read once.
    const count = (await app.command('list_invoices')).length;
    await issueInvoices(app, Array.from({ length: Math.max(0, 25 - count) }, () => ({ date: '2026-05-20', client: 'Acme Exports', lines: [['Logo', 8000]] })));
    await nav.getByText('Invoices', { exact: true }).click();
    await last.waitFor();
    await nav.getByText('New invoice', { exact: true }).click();
    await page.getByRole('heading', { name: 'New invoice' }).waitFor();
    // Issued meanwhile: it heads the list once read and moves the last row of the page to the next.
    await issueInvoices(app, [{ date: '2026-07-01', client: 'Zenith Foods', lines: [['Audit', 20000]] }]);
    const read = await holdCommand(page, 'list_invoices');
    let focused;
    try {
      const asked = page.waitForRequest('**/ipc/list_invoices');
      await nav.getByText('Invoices', { exact: true }).click();
      await asked;
      focused = await last.getByRole('link').textContent();
      await last.getByRole('link').focus();
      await read.answer();
      await until(async () => (await last.getByRole('link').textContent()) !== focused, 'the rows moved');
    } finally {
      await read.stop();
    }
    const where = () => page.evaluate(() => {
      const a = document.activeElement;
      return `${a?.tagName} ${a?.getAttribute('aria-label') ?? a?.textContent}`;
    });
    await until(async () => (await where()) === 'TABLE Invoices', 'the focus on the list').catch(() => {});
    assert.equal(await where(), 'TABLE Invoices', `the focus after ${focused} left the page`);
    await page.keyboard.press('Enter');
    assert.ok(await page.locator('[data-screen="invoices"]').isVisible(), `Enter after the read opened nothing (${focused} was focused)`);
  });
});
