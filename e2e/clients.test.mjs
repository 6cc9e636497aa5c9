// The Clients screen and its item presets: deleting a row, and editing a client an invoice being
// written took its details from, in Chromium against tovrin-host, clicking as a user would. One
// host and browser for the whole file.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SKIP_BROWSER, startApp } from './support/harness.mjs';
import { holdCommand } from './support/heldCommand.mjs';
import { until } from './support/until.mjs';

let app;
let page;

const nav = () => page.getByRole('navigation', { name: 'Tovrin navigation' });

async function deleteRow(table, name) {
  const row = table.locator('tbody tr', { hasText: name });
  await row.getByRole('button', { name: 'Delete' }).click();
  const dialog = page.getByRole('dialog').filter({ hasText: name });
  await dialog.getByRole('button', { name: 'Delete', exact: true }).click();
  await row.waitFor({ state: 'detached' });
}

describe('clients screen', { skip: SKIP_BROWSER }, () => {
  before(async () => {
    app = await startApp({ onboarded: true });
    for (const name of ['Bharat Traders', 'Globex India', 'Nimbus Labs']) {
      await app.command('save_client', { client: { name } });
    }
    for (const description of ['Design hours', 'Retainer']) {
      await app.command('save_item_preset', { preset: { description, ratePaise: 150000 } });
    }
    page = await app.newPage();
    await nav().getByText('Clients', { exact: true }).click();
  });

  after(async () => {
    await app?.stop();
  });

  it('deletes a client and keeps the others listed', async () => {
    const table = page.getByRole('table', { name: 'Clients' });
    await table.getByText('Globex India').waitFor();
    await deleteRow(table, 'Globex India');
    await table.getByText('Nimbus Labs').waitFor();
    assert.equal(await page.getByText('Something went wrong').count(), 0);
    assert.deepEqual(await table.locator('tbody tr td:first-child').allInnerTexts(), ['Bharat Traders', 'Nimbus Labs']);
    assert.deepEqual(
      (await app.command('list_clients')).map((c) => c.name),
      ['Bharat Traders', 'Nimbus Labs'],
    );
  });

  it('deletes an item preset and keeps the others listed', async () => {
    await page.getByRole('tab', { name: 'Item presets' }).click();
    const table = page.getByRole('table', { name: 'Item presets' });
    await table.getByText('Retainer').waitFor();
    await deleteRow(table, 'Design hours');
    await table.getByText('Retainer').waitFor();
    assert.equal(await page.getByText('Something went wrong').count(), 0);
    assert.deepEqual(
      (await app.command('list_item_presets')).map((p) => p.description),
      ['Retainer'],
    );
  });

  it("renames a client an invoice took its details from: the invoice's own fields and a search typed stay", async () => {
    await app.command('save_client', { client: { name: 'Asha Traders', addressLine1: 'MG Road', city: 'Bengaluru', stateCode: '29' } });
    await nav().getByText('New invoice', { exact: true }).click();
    const picker = page.getByRole('combobox', { name: 'Saved client (optional)' });
    const address = page.getByLabel('Client address');
    const po = page.getByLabel('PO number (optional)');
    await picker.click();
    await page.keyboard.type('asha', { delay: 20 });
    await page.getByRole('option', { name: 'Asha Traders' }).click();
    await until(async () => (await address.inputValue()).startsWith('MG Road'), 'the picked client in the form');
    await address.fill('Branch office, Pune');
    await po.fill('PO-9');

    await nav().getByText('Clients', { exact: true }).click();
    await page.getByRole('tab', { name: 'Clients' }).click();
    const table = page.getByRole('table', { name: 'Clients' });
    await table.locator('tbody tr', { hasText: 'Asha Traders' }).getByRole('button', { name: 'Edit' }).click();
    const dialog = page.getByRole('dialog', { name: 'Edit client' });
    await dialog.getByLabel('Client name').fill('Asha Traders Pvt Ltd');
    await dialog.getByRole('button', { name: 'Save client' }).click();
    await table.getByText('Asha Traders Pvt Ltd').waitFor();

    // Back on the invoice, a search is typed while the clients are read again.
    const clients = await holdCommand(page, 'list_clients');
    try {
      await nav().getByText('New invoice', { exact: true }).click();
      await picker.click();
      await page.keyboard.press('Control+A');
      await page.keyboard.type('Pv', { delay: 20 });
      await clients.answer();
      await page.getByRole('option', { name: 'Asha Traders Pvt Ltd' }).waitFor();
      await page.keyboard.type('t');
    } finally {
      await clients.stop();
    }
    const fields = async () => [await page.getByLabel('Client name').inputValue(), await address.inputValue(), await po.inputValue()];
    assert.deepEqual(await fields(), ['Asha Traders', 'Branch office, Pune', 'PO-9']);
    assert.equal(await picker.inputValue(), 'Pvt');

    // Leaving the search shows the client's new name; the invoice keeps what was typed, and so does its draft.
    await page.keyboard.press('Escape');
    await until(async () => (await picker.inputValue()) === 'Asha Traders Pvt Ltd', 'the renamed client in the picker');
    assert.deepEqual(await fields(), ['Asha Traders', 'Branch office, Pune', 'PO-9']);
    await page.getByText(/^Draft saved /).waitFor();
    const [draft] = await app.command('list_drafts');
    const payload = await app.command('get_draft', { id: draft.id });
    assert.deepEqual([payload.clientName, payload.clientAddress, payload.poNumber], ['Asha Traders', 'Branch office, Pune', 'PO-9']);
  });

  it('applies a saved client picked again, by mouse, by typing and Enter, and after the clear button', async () => {
    const kaveri = await app.command('save_client', { client: { name: 'Kaveri Foods', addressLine1: 'Residency Road', city: 'Bengaluru', poNumber: 'PO-77' } });
    // The editor reads the clients when it is shown.
    await nav().getByText('Clients', { exact: true }).click();
    await nav().getByText('New invoice', { exact: true }).click();
    const picker = page.getByRole('combobox', { name: 'Saved client (optional)' });
    const address = page.getByLabel('Client address');
    const po = page.getByLabel('PO number (optional)');
    const fields = async () => [await page.getByLabel('Client name').inputValue(), await address.inputValue(), await po.inputValue()];
    const saved = ['Kaveri Foods', kaveri.address, 'PO-77'];
    const retype = async () => {
      await address.click();
      await page.keyboard.press('Control+A');
      await page.keyboard.type('Branch office, Pune', { delay: 5 });
      await until(async () => (await address.inputValue()) === 'Branch office, Pune', 'the address retyped');
    };
    const applied = (how) => until(async () => JSON.stringify(await fields()) === JSON.stringify(saved), `the client applied ${how}`);

    await picker.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('kav', { delay: 20 });
    await page.getByRole('option', { name: 'Kaveri Foods' }).click();
    await applied('by the first pick');

    await retype();
    await picker.click();
    await page.getByRole('option', { name: 'Kaveri Foods' }).click();
    await applied('picked again by mouse');

    await retype();
    await picker.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('Kav', { delay: 20 });
    await page.keyboard.press('Enter');
    await applied('picked again by typing and Enter');

    // The clear button ends the link to the client and leaves the typed fields; a pick applies again.
    await retype();
    await picker.hover();
    await page.getByRole('button', { name: 'Clear selected item' }).click();
    assert.equal(await picker.inputValue(), '');
    assert.deepEqual(await fields(), ['Kaveri Foods', 'Branch office, Pune', 'PO-77']);
    await page.keyboard.type('Kav', { delay: 20 });
    await page.keyboard.press('Enter');
    await applied('picked after the clear button');
    assert.equal(await picker.inputValue(), 'Kaveri Foods');
  });

  it('passing through the picker after the clients are read again applies nothing; leaving a search shows the linked client', async () => {
    const tunga = await app.command('save_client', { client: { name: 'Tunga Traders', addressLine1: 'MG Road', city: 'Bengaluru' } });
    // The editor reads the clients when it is shown.
    await nav().getByText('Clients', { exact: true }).click();
    await nav().getByText('New invoice', { exact: true }).click();
    const picker = page.getByRole('combobox', { name: 'Saved client (optional)' });
    const address = page.getByLabel('Client address');
    await picker.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('tunga', { delay: 20 });
    await page.getByRole('option', { name: 'Tunga Traders' }).click();
    await until(async () => (await address.inputValue()) === tunga.address, 'the picked client in the form');
    await address.fill('Edited address');

    // The clients read again; the list opens on the linked client, and Tab leaves it at once.
    await nav().getByText('Clients', { exact: true }).click();
    await nav().getByText('New invoice', { exact: true }).click();
    await picker.click();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Tab');
    await until(async () => (await picker.getAttribute('aria-expanded')) === 'false', 'the list closed');
    await page.getByLabel('Client name').click();
    assert.equal(await address.inputValue(), 'Edited address', 'passing through the picker applies nothing');

    // A search left by Escape twice (which empties the field) and Tab.
    await picker.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('Ka', { delay: 20 });
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Tab');
    await until(async () => (await picker.inputValue()) === 'Tunga Traders', 'the linked client shown again');
    assert.equal(await address.inputValue(), 'Edited address');
    await until(async () => {
      const drafts = await Promise.all((await app.command('list_drafts')).map((d) => app.command('get_draft', { id: d.id })));
      return drafts.some((d) => d.clientAddress === 'Edited address' && d.clientId === tunga.id);
    }, 'the draft keeping the edit and the link');
  });
});
