// Browser tests of the Clients screen and the invoice editor, clicking as a user would, against
// build/tovrin-host on a data folder that finished setup. One host and browser for the file.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { SKIP_BROWSER, startApp } from './support/harness.mjs';
import { gstin, prepareBusiness, savePreset } from './support/editorData.mjs';
import { until } from './support/until.mjs';

let app;
let page;

before(async () => {
  if (SKIP_BROWSER) return;
  app = await startApp();
  await prepareBusiness(app);
  page = await app.newPage();
});

after(async () => {
  await app?.stop();
});

const nav = (label) => page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: label }).click();

/** Picks an option of a Carbon combo box by typing part of it. */
async function pick(label, typed, option) {
  const box = page.getByRole('combobox', { name: label });
  await box.click();
  await box.fill(typed);
  await page.getByRole('option', { name: option }).click();
}

describe('clients, presets and the invoice editor', { skip: SKIP_BROWSER }, () => {
  it('creates a client and a preset on the Clients screen', async () => {
    await nav('Clients');
    await page.getByRole('button', { name: 'Add client' }).click();
    const dialog = page.getByRole('dialog', { name: 'New client' });
    await dialog.getByLabel('Client name').fill('Bharat Traders');
    await dialog.getByLabel('GSTIN (optional)').fill(gstin('29AACCB7654D1Z').toLowerCase());
    await dialog.getByLabel('Address line 1').fill('12 MG Road');
    await dialog.getByLabel('City').fill('Bengaluru');
    await dialog.getByLabel('State (also the default place of supply)').selectOption('29');
    await dialog.getByLabel('Pincode').fill('56000');
    await dialog.getByText('Pincode is 6 digits').waitFor();
    await dialog.getByLabel('Pincode').fill('560001');
    await dialog.getByRole('button', { name: 'Save client' }).click();
    await page.getByText('Client added').waitFor();
    const row = page.getByRole('table', { name: 'Clients' }).getByRole('row', { name: /Bharat Traders/ });
    await row.getByText('Bengaluru, Karnataka').waitFor();
    const [stored] = await app.command('list_clients');
    assert.equal(stored.gstin, gstin('29AACCB7654D1Z'));
    assert.equal(stored.address, '12 MG Road\nBengaluru, Karnataka - 560001');

    await page.getByRole('tab', { name: 'Item presets' }).click();
    await page.getByRole('button', { name: 'Add preset' }).click();
    const presetDialog = page.getByRole('dialog', { name: 'New item preset' });
    await presetDialog.getByRole('button', { name: 'Save preset' }).click();
    await presetDialog.getByText('Description is required').waitFor();
    await presetDialog.getByLabel('Description').fill('Logo design');
    await presetDialog.getByLabel('Amount (₹)').fill('12000.005');
    await presetDialog.getByRole('button', { name: 'Save preset' }).click();
    await page.getByRole('table', { name: 'Item presets' }).getByText('₹12,000.01').waitFor();
    assert.equal((await app.command('list_item_presets'))[0].ratePaise, 1200001);
  });

  it('composes an invoice from the client and preset, previews, issues and exports it', async () => {
    await nav('New invoice');
    await page.getByRole('heading', { name: 'New invoice' }).waitFor();
    await pick('Saved client (optional)', 'bharat', 'Bharat Traders');
    await until(async () => (await page.getByLabel('Client name').inputValue()) === 'Bharat Traders', 'the picked client in the form');
    await pick('Add from preset', 'logo', 'Logo design');
    await page.getByRole('button', { name: 'Add line' }).click();
    const second = page.getByRole('group', { name: 'Line 2' });
    await second.getByLabel('Particulars / description').fill('Printing');
    await second.getByLabel('Amount (₹)').fill('3000');
    // 12,000.01 + 3,000 = 15,000.01; CGST and SGST at 9 % each: 1,350.00 + 1,350.00.
    await page.getByText('₹17,700.01').waitFor();
    await page.getByText('Page 1 of 1').waitFor({ timeout: 30000 });
    await page.getByText(/^Draft saved \d\d:\d\d$/).waitFor();
    assert.equal((await app.command('list_drafts')).length, 1);

    const target = join(app.home, 'first.pdf');
    await app.queueDialogs([target]);
    await page.getByRole('button', { name: 'Issue & export' }).click();
    await page.getByText('Issued and read-only. Use the actions below to continue.').waitFor({ timeout: 60000 });
    await page.getByText(`Saved to ${target}`).waitFor({ timeout: 60000 });
    // The page setup is fixed with the invoice: none of its controls is offered, its template button neither.
    const setup = page.locator('.tovrin-page-setup').locator('button, select, input');
    assert.ok((await setup.count()) >= 4, 'the template button, page size, margins and "Save as default" are drawn');
    const offered = await setup.evaluateAll((els) => els.filter((el) => !el.disabled).map((el) => el.textContent || el.id));
    assert.deepEqual(offered, [], 'page setup controls offered on an issued invoice');

    const [row] = await app.command('list_invoices');
    const invoice = await app.command('get_invoice', { id: row.id });
    assert.equal(await page.getByRole('heading', { name: `Invoice ${invoice.number}` }).count(), 1);
    assert.equal(invoice.taxType, 'cgst_sgst');
    assert.equal(invoice.total, 17700.01);
    assert.deepEqual(invoice.items.map((l) => l.description), ['Logo design', 'Printing']);
    assert.ok(invoice.archivedPdfSha256, 'the PDF is archived');
    assert.equal(readFileSync(target).subarray(0, 5).toString(), '%PDF-');
    assert.deepEqual(await app.command('list_drafts'), []);
  });

  it('issues an invoice to another state with IGST', async () => {
    await page.getByRole('button', { name: 'New invoice' }).click();
    await page.getByRole('heading', { name: 'New invoice' }).waitFor();
    await page.getByLabel('Client name').fill('Konkan Exports');
    await page.getByLabel('Place of supply').selectOption('27');
    await page.getByText('IGST (inter-state supply)').waitFor();
    const line = page.getByRole('group', { name: 'Line 1' });
    await line.getByLabel('Particulars / description').fill('Export consulting');
    await line.getByLabel('Amount (₹)').fill('1000');
    await page.getByText('Page 1 of 1').waitFor({ timeout: 30000 });
    await app.queueDialogs([join(app.home, 'second.pdf')]);
    await page.keyboard.press('Control+Enter');
    await page.getByText('Issued and read-only. Use the actions below to continue.').waitFor({ timeout: 60000 });
    const rows = await app.command('list_invoices');
    const igst = await app.command('get_invoice', { id: rows.find((r) => r.clientName === 'Konkan Exports').id });
    assert.equal(igst.taxType, 'igst');
    assert.equal(igst.igstAmount, 180);
    await page.getByText(/^Saved to /).waitFor({ timeout: 60000 });
  });

  it("issues to an SEZ client in the supplier's state with IGST; another client picked follows the states", async () => {
    await page.getByRole('button', { name: 'New invoice' }).click();
    await page.getByRole('heading', { name: 'New invoice' }).waitFor();
    await page.getByRole('button', { name: 'Create client' }).click();
    const dialog = page.getByRole('dialog', { name: 'New client' });
    await dialog.getByLabel('Client name').fill('Whitefield SEZ Unit');
    await dialog.getByLabel('GST category').selectOption('sez');
    await dialog.getByLabel('GSTIN (optional)').fill(gstin('29AAECW4321K1Z'));
    await dialog.getByLabel('State (also the default place of supply)').selectOption('29');
    await dialog.getByRole('button', { name: 'Save client' }).click();
    // The new client is linked to the form at once (the closing dialog's own field may still stand beside the form's).
    await until(async () => {
      const field = page.getByLabel('Client name');
      return (await field.count()) === 1 && (await field.inputValue()) === 'Whitefield SEZ Unit';
    }, 'the new client in the form');
    await page.getByText('IGST (inter-state supply)').waitFor();
    await pick('Saved client (optional)', 'bharat', 'Bharat Traders');
    await page.getByText("CGST + SGST (supply within the supplier's state)").waitFor();
    await pick('Saved client (optional)', 'whitefield', 'Whitefield SEZ Unit');
    await page.getByText('IGST (inter-state supply)').waitFor();
    assert.equal(await page.getByLabel('Place of supply').inputValue(), '29');
    const line = page.getByRole('group', { name: 'Line 1' });
    await line.getByLabel('Particulars / description').fill('Software development');
    await line.getByLabel('Amount (₹)').fill('1000');
    await page.getByText('Page 1 of 1').waitFor({ timeout: 30000 });
    await app.queueDialogs([join(app.home, 'sez.pdf')]);
    await page.keyboard.press('Control+Enter');
    await page.getByText('Issued and read-only. Use the actions below to continue.').waitFor({ timeout: 60000 });
    const rows = await app.command('list_invoices');
    const invoice = await app.command('get_invoice', { id: rows.find((r) => r.clientName === 'Whitefield SEZ Unit').id });
    const sez = (await app.command('list_clients')).find((c) => c.name === 'Whitefield SEZ Unit');
    assert.equal(sez.gstCategory, 'sez');
    assert.deepEqual(
      [invoice.clientId, invoice.taxType, invoice.placeOfSupplyStateCode, invoice.igstAmount, invoice.cgstAmount],
      [sez.id, 'igst', '29', 180, 0],
    );
    await page.getByText(/^Saved to /).waitFor({ timeout: 60000 });
  });

  it('keeps a half-typed draft and reopens it intact after a reload', async () => {
    await page.getByRole('button', { name: 'New invoice' }).click();
    await page.getByLabel('Client name').fill('Half Done Pvt Ltd');
    const line = page.getByRole('group', { name: 'Line 1' });
    await line.getByLabel('Type').selectOption('rate');
    await line.getByLabel('Rate (₹)').fill('1500');
    await line.getByLabel('Unit').selectOption('hour');
    await line.getByLabel('Quantity').fill('4:30');
    await line.getByText('= 4.5 hr').waitFor();
    await page.getByText(/^Draft saved /).waitFor();
    const drafts = await until(async () => {
      const d = await app.command('list_drafts');
      return d.length === 1 && d[0].clientName === 'Half Done Pvt Ltd' ? d : null;
    }, 'the draft');

    await page.reload();
    await page.getByText('You have 1 unfinished draft').waitFor();
    await page.getByRole('button', { name: 'Resume latest' }).click();
    // The draft is read from the core before the form shows it.
    await until(async () => (await page.getByLabel('Client name').inputValue()) === 'Half Done Pvt Ltd', 'the reopened draft');
    const reopened = page.getByRole('group', { name: 'Line 1' });
    assert.equal(await reopened.getByLabel('Quantity').inputValue(), '4.5');
    assert.equal(await reopened.getByLabel('Unit').inputValue(), 'hour');
    await page.getByText('₹6,750.00').first().waitFor();
    // Opening is not a change: nothing new is saved, and the next edit goes into the same draft.
    await line.getByLabel('Rate (₹)').fill('1600');
    await until(async () => {
      const d = await app.command('list_drafts');
      return d.length === 1 && d[0].id === drafts[0].id && d[0].updatedAt !== drafts[0].updatedAt;
    }, 'the same draft saved again');
  });

  it('types into a new invoice while the unfinished-drafts hint is shown', async () => {
    await page.reload();
    await page.getByText('You have 1 unfinished draft').waitFor();
    const description = page.getByRole('group', { name: 'Line 1' }).getByLabel('Particulars / description');
    await description.click();
    // Typed key by key: every keystroke redraws the form, and the keys must stay in the field.
    await page.keyboard.type('Logo design, two rounds', { delay: 20 });
    assert.equal(await description.inputValue(), 'Logo design, two rounds');
    // The draft was not opened over the new invoice.
    assert.equal(await page.getByLabel('Client name').inputValue(), '');
  });

  it('asks before the page is closed with unsaved changes', async () => {
    await page.getByLabel('Notes (optional)').fill('not saved yet');
    const dialog = new Promise((resolve) => page.once('dialog', (d) => resolve(d)));
    await page.close({ runBeforeUnload: true });
    const d = await dialog;
    assert.equal(d.type(), 'beforeunload');
    await d.accept();
    assert.deepEqual(page.errors, []);
  });
});

describe('"Add from preset" picks the preset whose whole description is typed', { skip: SKIP_BROWSER }, () => {
  let editorPage;
  before(async () => {
    if (SKIP_BROWSER) return;
    // "Logo design" was saved by the tests above: "Logo" is held by all three descriptions.
    for (const description of ['Big Logo', 'Logo']) await savePreset(app, { description, ratePaise: 100000 });
    editorPage = await app.newPage();
  });

  it('"Logo" typed key by key, fast and slow, then Enter at once: a "Logo" line each time, and keys typed next stay', async () => {
    const p = editorPage;
    await p.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: 'New invoice' }).click();
    await p.getByRole('heading', { name: 'New invoice' }).waitFor();
    const lines = () => p.getByLabel('Particulars / description').evaluateAll((els) => els.map((el) => el.value));
    const picker = p.getByRole('combobox', { name: 'Add from preset' });
    const typeKeys = async (text, delay) => {
      for (const key of text) {
        await p.keyboard.press(key);
        await new Promise((r) => setTimeout(r, delay));
      }
    };
    const added = [];
    for (const delay of [8, 200]) {
      await picker.click();
      await typeKeys('Logo', delay);
      await p.keyboard.press('Enter');
      added.push('Logo');
      await until(async () => (await lines()).length === added.length, `the line added after keys ${delay} ms apart`);
      assert.deepEqual(await lines(), added, `keys ${delay} ms apart`);
      await until(async () => (await picker.inputValue()) === '', 'the picker empty again');
    }
    // The picker starts afresh after a pick: keys typed at once go into it.
    await typeKeys('Logo', 8);
    await p.keyboard.press('Enter');
    await typeKeys('Big', 8);
    await until(async () => (await lines()).length === 3, 'the third line');
    assert.equal(await picker.inputValue(), 'Big');
  });
});
