// An edit dialog opened on a list's row while the list is read again: it shows the entry as stored
// and saves what the person typed onto it, never an older copy of the fields left alone. Each
// list's read is held while Edit is pressed, a field is typed and Save is pressed, in Chromium
// against tovrin-host. One host and browser for the whole file.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SKIP_BROWSER, startApp } from './support/harness.mjs';
import { holdCommand, holdCommandAfter } from './support/heldCommand.mjs';

let app;
let page;

const nav = (name) => page.getByRole('navigation', { name: 'Tovrin navigation' }).getByText(name, { exact: true });

/**
 * The lists with an edit dialog: how to show the list, its read, the entry, the dialog, and the
 * changes made. `mine` is typed and saved in the dialog before the same row's Edit is pressed again
 * while the read after that save runs; `elsewhere` is stored behind the screen before it is shown
 * again (a list read only when its screen mounts cannot show an older copy, and has none).
 */
const LISTS = [
  {
    name: 'Clients',
    show: async () => {
      await nav('Clients').click();
      await page.getByRole('tab', { name: 'Clients', exact: true }).click();
    },
    read: 'list_clients',
    saved: 'save_client',
    row: 'Deepa Stores',
    create: () => app.command('save_client', { client: { name: 'Deepa Stores', addressLine1: 'Deepa Old Road', city: 'Pune', stateCode: '27' } }),
    change: (c, patch) => app.command('save_client', { client: { ...c, ...patch } }),
    dialog: 'Edit client',
    save: 'Save client',
    mine: [['Address line 1', 'Deepa New Road', { addressLine1: 'Deepa New Road' }], ['Default PO number (optional)', 'PO-17', { poNumber: 'PO-17' }]],
    elsewhere: [{ city: 'Nashik' }, ['Address line 2', 'Near Station', { addressLine2: 'Near Station', address: 'Deepa New Road\nNear Station\nNashik, Maharashtra' }]],
  },
  {
    name: 'Item presets',
    show: async () => {
      await nav('Clients').click();
      await page.getByRole('tab', { name: 'Item presets' }).click();
    },
    read: 'list_item_presets',
    saved: 'save_item_preset',
    row: 'Deepa logo',
    create: () => app.command('save_item_preset', { preset: { description: 'Deepa logo', ratePaise: 300000 } }),
    change: (p, patch) => app.command('save_item_preset', { preset: { ...p, ...patch } }),
    dialog: 'Edit item preset',
    save: 'Save preset',
    mine: [['Amount (₹)', '4444', { ratePaise: 444400 }], ['HSN/SAC (optional)', '998314', { hsnSac: '998314' }]],
    elsewhere: [{ ratePaise: 555500 }, ['Description', 'Deepa logo kit', { description: 'Deepa logo kit' }]],
  },
  {
    name: 'Bank accounts',
    show: async () => {
      await nav('Settings').click();
      await page.getByRole('tab', { name: 'Bank & payments' }).click();
    },
    read: 'list_banks',
    saved: 'save_bank',
    row: 'Deepa Bank',
    create: () => app.command('save_bank', { bank: { bankName: 'Deepa Bank', accountNo: '1111', branch: 'Old Branch' } }),
    dialog: 'Edit bank account',
    save: 'Save account',
    mine: [['Branch', 'New Branch', { branch: 'New Branch' }], ['Account name', 'Deepa Studio', { accountName: 'Deepa Studio' }]],
  },
];

/** Edit on the entry's row; answers the dialog once it is open (its read may still be held). */
async function pressEdit(list, rowText) {
  await page.getByRole('row', { name: new RegExp(rowText) }).getByRole('button', { name: 'Edit' }).click();
  const dialog = page.getByRole('dialog', { name: list.dialog });
  await dialog.waitFor();
  return dialog;
}

async function typeInto(dialog, label, text) {
  const field = dialog.getByLabel(label, { exact: true });
  await field.click();
  await page.keyboard.press('Control+A');
  await page.keyboard.type(text, { delay: 10 });
}

/** Edit pressed while `read` is held, a field typed and Save pressed; then the read is let through and the dialog closes. */
async function editWhileHeld(list, rowText, label, text, read) {
  const dialog = await pressEdit(list, rowText);
  await typeInto(dialog, label, text);
  await dialog.getByRole('button', { name: list.save }).click();
  await read.answer();
  await dialog.waitFor({ state: 'hidden' });
}

describe('an edit dialog opened while its list is read again', { skip: SKIP_BROWSER }, () => {
  before(async () => {
    app = await startApp({ onboarded: true });
    page = await app.newPage();
  });

  after(async () => {
    await app?.stop();
  });

  for (const list of LISTS) {
    it(`${list.name}: saves the typed field onto the entry as stored, after the person's own save and after a change made elsewhere`, async () => {
      const rowText = list.row;
      const { id } = await list.create();
      const entry = async () => (await app.command(list.read)).find((e) => e.id === id);
      await nav('Invoices').click();
      await list.show();

      // The person's own save, then Edit again while the read after it is held (Save may read the
      // entry afresh first: that read goes through).
      const [[firstLabel, firstText, firstStored], [secondLabel, secondText, secondStored]] = list.mine;
      const dialog = await pressEdit(list, rowText);
      await typeInto(dialog, firstLabel, firstText);
      const read = await holdCommandAfter(page, list.read, list.saved);
      try {
        await dialog.getByRole('button', { name: list.save }).click();
        await dialog.waitFor({ state: 'hidden' });
        await editWhileHeld(list, rowText, secondLabel, secondText, read);
      } finally {
        await read.stop();
      }
      const mine = await entry();
      assert.deepEqual(mine, { ...mine, ...firstStored, ...secondStored }, 'the first save kept, the second typed field stored');
      assert.deepEqual(page.errors, []);

      if (!list.elsewhere) return;
      // Stored behind the screen, then the screen shown again and Edit pressed while it is read.
      const [patch, [label, text, stored]] = list.elsewhere;
      await nav('Invoices').click();
      await list.change(mine, patch);
      const again = await holdCommand(page, list.read);
      try {
        const asked = page.waitForRequest(`**/ipc/${list.read}`);
        await list.show();
        await asked;
        await editWhileHeld(list, rowText, label, text, again);
      } finally {
        await again.stop();
      }
      const after = await entry();
      assert.deepEqual(after, { ...after, ...firstStored, ...secondStored, ...patch, ...stored }, 'the change made elsewhere kept, the typed field stored');
      assert.deepEqual(page.errors, []);
    });
  }
});
