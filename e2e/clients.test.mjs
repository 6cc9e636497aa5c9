// The Clients screen and its item presets: deleting a row, in Chromium against tovrin-host,
// clicking as a user would. One host and browser for the whole file.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SKIP_BROWSER, startApp } from './support/harness.mjs';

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
});
