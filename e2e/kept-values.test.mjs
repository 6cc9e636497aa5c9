// Browser tests of what is stored being what the screen shows: Ctrl+N pressed while an invoice is
// issued, and what it or a header link does when the issue or its export ends badly; a fresh form after one that
// could not be printed; numbers typed outside their range on Settings, the first-run setup and the editor,
// numbers typed in India's scripts or with a stray comma, and
// settings typed while ERPNext answers a connection test late. Against tovrin-host on one data
// folder of a registered business (and a stand-in ERPNext site on 127.0.0.1).
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SKIP_BROWSER, dismissToasts, startApp } from './support/harness.mjs';
import { prepareBusiness } from './support/editorData.mjs';
import { issueInvoices } from './support/invoiceBook.mjs';
import { connectSite, seedSite } from './support/erpnextData.mjs';
import { startFakeErpnext } from './support/fakeErpnext.mjs';
import { holdCommand } from './support/heldCommand.mjs';
import { hiddenParts } from './support/noticeOnTop.mjs';
import { until } from './support/until.mjs';

let app;
let page;

before(async () => {
  if (SKIP_BROWSER) return;
  app = await startApp();
  await prepareBusiness(app);
  page = await app.newPage();
  page.setDefaultTimeout(20_000);
});

after(async () => {
  await app?.stop();
});

const nav = (label) => page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: label }).first();
const line = () => page.getByRole('group', { name: 'Line 1' });
const notice = (text) => page.getByRole('region', { name: 'Notifications' }).getByText(text, { exact: true }).last();

/** The editor on a fresh form (what an earlier test typed is left as a draft). */
async function freshEditor() {
  await nav('New invoice').click();
  await page.getByRole('heading', { name: /^New invoice|^Invoice / }).first().waitFor();
  await page.keyboard.press('Control+N');
  await page.getByRole('heading', { name: /^New invoice/ }).waitFor();
  await until(async () => (await page.getByLabel('Client name').inputValue()) === '', 'a fresh form');
}

describe('Ctrl+N while "Issue & export" runs', { skip: SKIP_BROWSER }, () => {
  // How long an issue takes depends on the machine: the early rows land while the form is being
  // checked, the later ones while it is issued and archived, or after.
  for (const ms of [0, 40, 120, 500]) {
    it(`at ${ms} ms after Ctrl+Enter: the draft goes with the issue and the new form comes after it`, async () => {
      await freshEditor();
      const client = `Race ${ms} Traders`;
      await page.getByLabel('Client name').fill(client);
      await line().getByLabel('Particulars / description').fill('Design work');
      await line().getByLabel('Amount (₹)').fill('1000');
      await until(async () => (await app.command('list_drafts')).length === 1, 'the draft autosaved');
      await page.getByText(/^Page 1 of 1/).waitFor({ timeout: 30_000 });
      const pdf = join(app.home, `race-${ms}.pdf`);
      await app.queueDialogs([pdf]);

      await page.keyboard.press('Control+Enter');
      await page.waitForTimeout(ms);
      await page.keyboard.press('Control+N');

      await until(async () => (await app.command('list_invoices')).some((r) => r.clientName === client), 'the invoice issued', 60_000);
      await until(async () => (await app.command('list_drafts')).length === 0, 'the issued draft deleted');
      // Ctrl+N acts once the issue has ended: a fresh form, not the issued view of a blank one.
      await until(async () => (await page.getByLabel('Client name').inputValue()) === '', 'the new form', 60_000);
      await page.getByRole('heading', { name: /^New invoice/ }).waitFor();
      assert.equal((await app.command('list_invoices')).filter((r) => r.clientName === client).length, 1);
      await until(() => existsSync(pdf), 'the export written', 60_000);
      assert.deepEqual(await app.command('list_drafts'), [], 'no draft comes back after the new form');
    });
  }
});

describe('what was pressed during an issue never hides how it ended', { skip: SKIP_BROWSER }, () => {
  const UNPRINTABLE = 'Paid with thanks 😀 مرحبا';
  const archive = () => join(app.home, '.local', 'share', 'com.kelmarcis.tovrin', 'archive');
  const editorShown = () => page.locator('[data-screen="new"]');
  // [how the issue ends, notes typed, the command held so that the key lands while the issue runs
  //  (and how it is answered then), set-up before Ctrl+Enter (answers its undoing), what the editor shows after]
  const ENDINGS = [
    [
      'refused by the core',
      '',
      ['issue_invoice', (route) => route.fulfill({ status: 500, contentType: 'text/plain', body: 'database is locked' })],
      async () => () => {},
      ['Could not issue the invoice', 'database is locked'],
    ],
    // Notes long enough that the check of what is issued takes a while (a third of a second here):
    // the check runs in the page's render worker, where no command can be held.
    ['refused by the font check', `${UNPRINTABLE} `.repeat(300), null, async () => () => {}, ['Fix this before issuing']],
    [
      'issued with its archive failing',
      '',
      ['archive_pdf'],
      async () => {
        // A file where the archive folder should be: nothing can be written into it, not even by root.
        rmSync(archive(), { recursive: true, force: true });
        writeFileSync(archive(), '');
        return async () => {
          rmSync(archive(), { force: true });
          mkdirSync(archive());
        };
      },
      ['Issued — PDF not archived yet', 'Render & archive'],
    ],
  ];
  // Each comes at once, while the form is still being checked or issued.
  const HELD = [
    ['Ctrl+N', async () => () => page.keyboard.press('Control+N')],
    [
      'the header link "Invoices"',
      async () => {
        const box = await nav('Invoices').boundingBox();
        return () => page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      },
    ],
  ];

  for (const [ending, notes, holding, setUp, shown] of ENDINGS) {
    for (const [held, aim] of HELD) {
      it(`${ending}, ${held} right after Ctrl+Enter: the editor keeps the form and says so`, async () => {
        await freshEditor();
        // A client of its own: a form rendered before would be answered at once from the renders kept.
        const client = `Held ${ending.split(' ').at(-1)} ${held.split(' ')[0]} Traders`;
        await page.getByLabel('Client name').fill(client);
        await line().getByLabel('Particulars / description').fill('Design work');
        await line().getByLabel('Amount (₹)').fill('1000');
        if (notes) await page.getByLabel('Notes (optional)').fill(notes);
        // The export of an invoice issued all the same is cancelled at its save dialog.
        await app.queueDialogs([null], { clear: true });
        const press = await aim();
        const undo = await setUp();
        const hold = holding ? await holdCommand(page, ...holding) : null;
        try {
          const asked = holding ? page.waitForRequest(`**/ipc/${holding[0]}`) : null;
          await page.keyboard.press('Control+Enter');
          await asked;
          await press();
          if (hold) {
            assert.ok(await page.getByRole('button', { name: 'Issuing…' }).isVisible(), `${held} came while the issue ran`);
            await hold.answer();
          }
          for (const text of shown) await page.getByText(text, { exact: true }).first().waitFor({ timeout: 30_000 });
          await page.getByRole('button', { name: 'Issuing…' }).waitFor({ state: 'detached' });
          // A negative check: what was held would act at once now, and must not.
          await page.waitForTimeout(1000);
          assert.ok(await editorShown().isVisible(), 'the editor still shown');
          for (const text of shown) assert.ok(await page.getByText(text, { exact: true }).first().isVisible(), `${text} on screen`);
          assert.equal(await page.getByLabel('Client name').inputValue(), client, 'the form kept');
        } finally {
          await hold?.stop();
          await undo();
        }
        await dismissToasts(page);
      });
    }
  }

  // [how the export ends, the save dialog's answer, whether Ctrl+N acts after it]
  const EXPORTS = [
    // A file where the chosen folder should be: the core cannot write there, not even as root.
    ['the file not written', () => join(app.home, 'not-a-folder', 'invoice.pdf'), false],
    ['the save dialog cancelled', () => null, true],
  ];
  for (const [ending, chosen, acts] of EXPORTS) {
    it(`issued and archived, ${ending}, Ctrl+N while the issue runs: ${acts ? 'the new form comes' : 'the issued invoice stays with the failed export'}`, async () => {
      await freshEditor();
      const client = `Export ${acts ? 'cancelled' : 'refused'} Traders`;
      await page.getByLabel('Client name').fill(client);
      await line().getByLabel('Particulars / description').fill('Design work');
      await line().getByLabel('Amount (₹)').fill('1000');
      writeFileSync(join(app.home, 'not-a-folder'), '');
      await app.queueDialogs([chosen()], { clear: true });

      // The issue is held in the core's doorway, so that Ctrl+N lands while it runs on any machine.
      const issue = await holdCommand(page, 'issue_invoice');
      try {
        const asked = page.waitForRequest('**/ipc/issue_invoice');
        await page.keyboard.press('Control+Enter');
        await asked;
        await page.keyboard.press('Control+N');
        assert.ok(await page.getByRole('button', { name: 'Issuing…' }).isVisible(), 'Ctrl+N came while the issue ran');
        assert.equal(await page.getByLabel('Client name').inputValue(), client, 'Ctrl+N waits for the issue');
        await issue.answer();
      } finally {
        await issue.stop();
      }

      await until(async () => (await app.command('list_invoices')).some((r) => r.clientName === client), 'the invoice issued', 60_000);
      if (acts) {
        await until(async () => (await page.getByLabel('Client name').inputValue()) === '', 'the new form', 60_000);
        await page.getByRole('heading', { name: /^New invoice/ }).waitFor();
        return;
      }
      await page.getByText('The PDF was not exported', { exact: true }).waitFor({ timeout: 60_000 });
      // A negative check: what was held would act at once now, and must not.
      await page.waitForTimeout(1000);
      assert.ok(await page.getByText('The PDF was not exported', { exact: true }).isVisible(), 'the failed export told');
      await page.getByRole('heading', { name: /^Invoice / }).waitFor();
      assert.equal(await page.getByLabel('Client name').inputValue(), client, 'the issued invoice still shown');
    });
  }

  // The user moves on with Ctrl+N: the issued view goes, and a failed export is told all the same.
  // [the export and when Ctrl+N comes]
  const MOVED_ON = [
    ['issued and archived, the file not written, Ctrl+N once its failure shows', false],
    ['"Export PDF" from the issued view, Ctrl+N before its save dialog opens', true],
  ];
  for (const [name, later] of MOVED_ON) {
    it(`${name}: the new form tells the failed export until it is dismissed`, async () => {
      await freshEditor();
      await dismissToasts(page);
      const client = `Moved on ${later ? 'later' : 'at once'} Traders`;
      await page.getByLabel('Client name').fill(client);
      await line().getByLabel('Particulars / description').fill('Design work');
      await line().getByLabel('Amount (₹)').fill('1000');
      writeFileSync(join(app.home, 'not-a-folder'), '');
      const refused = join(app.home, 'not-a-folder', 'invoice.pdf');
      // Issue & export's own export: refused, or cancelled at its save dialog.
      await app.queueDialogs([later ? null : refused], { clear: true });
      await page.keyboard.press('Control+Enter');
      const inline = page.locator('.tovrin-editor__issued').getByText('The PDF was not exported', { exact: true });
      if (later) {
        await page.getByRole('heading', { name: /^Invoice / }).waitFor({ timeout: 60_000 });
        // Issue & export's own export has ended (its save dialog answered) once the menu is free.
        const menu = page.getByRole('button', { name: 'Export PDF' });
        await until(() => menu.isEnabled(), 'the first export ended', 60_000);
        await app.queueDialogs([refused], { clear: true });
        // The folder last exported to is read right before the save dialog: held, Ctrl+N comes first.
        const folder = await holdCommand(page, 'get_last_export_dir');
        try {
          const asked = page.waitForRequest('**/ipc/get_last_export_dir');
          await menu.click();
          await page.getByRole('menuitem', { name: /^Searchable PDF/ }).click();
          await asked;
          await page.keyboard.press('Control+N');
          await page.getByRole('heading', { name: /^New invoice/ }).waitFor();
          await folder.answer();
        } finally {
          await folder.stop();
        }
      } else {
        await inline.waitFor({ timeout: 60_000 });
        await page.keyboard.press('Control+N');
      }
      await page.getByRole('heading', { name: /^New invoice/ }).waitFor();
      await until(async () => (await page.getByLabel('Client name').inputValue()) === '', 'the new form');
      const [invoice] = (await app.command('list_invoices')).filter((r) => r.clientName === client);
      await notice('The PDF was not exported').waitFor({ timeout: 60_000 });
      const told = page.getByRole('region', { name: 'Notifications' }).getByText(`Invoice ${invoice.number}: The file could not be saved: `);
      await told.waitFor();
      assert.equal(await inline.count(), 0, 'the issued view is gone');
      assert.ok(!existsSync(refused), 'no file written');
      assert.deepEqual(await hiddenParts(page.locator('.cds--toast-notification').filter({ hasText: `Invoice ${invoice.number}: ` })), [], 'seen on top');
      // It stays while the user goes on typing, until closed.
      await page.getByLabel('Client name').fill('Next Traders');
      assert.ok(await told.isVisible(), 'still told');
      await page.locator('.cds--toast-notification').filter({ hasText: `Invoice ${invoice.number}: ` }).getByRole('button').click();
      await told.waitFor({ state: 'detached' });
    });
  }

  it('a fresh form after one that cannot be printed shows none of its findings', async () => {
    await freshEditor();
    await page.getByLabel('Client name').fill('Unprintable Traders');
    await line().getByLabel('Amount (₹)').fill('1000');
    await page.getByLabel('Notes (optional)').fill(UNPRINTABLE);
    const found = page.getByText(/^No font can print: /);
    await found.first().waitFor({ timeout: 30_000 });
    assert.ok(await page.getByRole('button', { name: 'Issue & export', exact: true }).isDisabled());
    await page.keyboard.press('Control+N');
    await until(async () => (await page.getByLabel('Client name').inputValue()) === '', 'a fresh form');
    assert.equal(await found.count(), 0, 'nothing found on the last form is shown');
    assert.ok(await page.getByRole('button', { name: 'Issue & export', exact: true }).isEnabled(), 'Issue & export free');
  });
});

describe('number fields keep to their range', { skip: SKIP_BROWSER }, () => {
  const settingsTab = async () => {
    await nav('Settings').click();
    await page.getByRole('tab', { name: 'Invoice defaults' }).click();
  };
  // [field, how to reach it, typed, the sentence under it]
  const SETTINGS = [
    ['Payment terms (days)', settingsTab, '-3', 'Enter a whole number from 0 to 365'],
    ['Payment terms (days)', settingsTab, '400', 'Enter a whole number from 0 to 365'],
    ['Default tax rate (%)', settingsTab, '150', 'Enter a number from 0 to 100'],
    // A comma that groups nothing is no number, not 125 days.
    ['Payment terms (days)', settingsTab, '12,5', 'Enter a number'],
  ];
  for (const [label, reach, typed, sentence] of SETTINGS) {
    it(`Settings: "${label}" ${typed} is marked and not saved`, async () => {
      const before = await app.command('get_settings');
      await reach();
      await page.getByLabel(label).fill(typed);
      await page.getByText(sentence).waitFor();
      await page.getByRole('button', { name: 'Save settings' }).click();
      await notice('Settings not saved').waitFor();
      await page.getByText(`${label}: ${sentence}`).last().waitFor();
      const after = await app.command('get_settings');
      assert.equal(after.paymentTermsDays, before.paymentTermsDays);
      assert.equal(after.defaultTaxRate, before.defaultTaxRate);
      await dismissToasts(page);
      await nav('New invoice').click();
    });
  }

  const EDITOR = [
    ['Discount (₹)', () => page.getByLabel('Discount (₹)'), '-50', 'Enter a number of 0 or more', 'Discount (₹)'],
    ['Amount (₹)', () => line().getByLabel('Amount (₹)'), '-5', 'Enter a number from 0 to 1,00,00,00,00,000', 'Amount (₹)'],
    ['Tax rate (%)', () => page.getByLabel('Tax rate (%)'), '150', 'Enter a number from 0 to 100', 'Tax rate (%)'],
    // Past the largest amount a line may hold, which the core refuses with a sentence of its own.
    ['Amount (₹)', () => line().getByLabel('Amount (₹)'), '10000000000000000', 'Enter a number from 0 to 1,00,00,00,00,000', 'Amount (₹)'],
    // An exponent is no amount a user types: no number at all.
    ['Amount (₹)', () => line().getByLabel('Amount (₹)'), '1e21', 'Enter a number', 'Amount (₹)'],
  ];
  for (const [label, field, typed, sentence, named] of EDITOR) {
    it(`editor: "${label}" ${typed} is marked and blocks issuing`, async () => {
      await freshEditor();
      const invoices = (await app.command('list_invoices')).length;
      await page.getByLabel('Client name').fill('Range Traders');
      await line().getByLabel('Amount (₹)').fill('1000');
      await field().fill(typed);
      await page.getByText(sentence).first().waitFor();
      await page.keyboard.press('Control+Enter');
      await page.getByText('Fix this before issuing').waitFor();
      await page.getByText(`${named}: ${sentence}`).waitFor();
      assert.equal((await app.command('list_invoices')).length, invoices);
    });
  }

  it('editor: after "Discard draft" a field that held "" or "5e" shows the fresh value', async () => {
    await freshEditor();
    await page.getByLabel('Client name').fill('Discarded Traders');
    await page.getByLabel('Discount (₹)').fill('');
    await page.getByLabel('Tax rate (%)').click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('5e');
    await page.getByText('Enter a number').first().waitFor();
    await app.queueDialogs(['Ok']);
    await page.getByRole('button', { name: 'Discard draft' }).click();
    await until(async () => (await page.getByLabel('Client name').inputValue()) === '', 'the form cleared');
    assert.equal(await page.getByLabel('Discount (₹)').inputValue(), '0');
    assert.equal(await page.getByLabel('Tax rate (%)').inputValue(), String((await app.command('get_settings')).defaultTaxRate));
  });

  it('first-run setup: serial digits 12 or terms -7 store nothing', async () => {
    const current = await app.command('get_settings');
    await app.command('save_settings', { settings: { ...current, onboarded: false } });
    const banks = (await app.command('list_banks')).length;
    await page.reload();
    await page.getByRole('heading', { name: 'Set up Tovrin' }).waitFor();
    for (let i = 0; i < 3; i++) await page.getByRole('button', { name: 'Next' }).click();
    const finish = page.getByRole('button', { name: 'Finish setup' });
    for (const [label, typed, sentence] of [
      ['Serial digits', '12', 'Enter a whole number from 1 to 8'],
      ['Payment terms (days)', '-7', 'Enter a whole number from 0 to 365'],
    ]) {
      const field = page.getByLabel(label);
      const was = await field.inputValue();
      await field.fill(typed);
      await page.getByText(sentence).waitFor();
      assert.equal(await finish.isDisabled(), true, `${label} ${typed} blocks "Finish setup"`);
      await field.fill(was);
    }
    assert.equal((await app.command('list_banks')).length, banks);
    assert.equal((await app.command('get_settings')).onboarded, false);
    await app.command('save_settings', { settings: current });
    await page.reload();
    await nav('New invoice').waitFor();
  });
});

describe('numbers as people type them', { skip: SKIP_BROWSER }, () => {
  it('editor: amount १२०० (Devanagari), discount ௧௦௦ (Tamil), tax rate ১২ (Bengali) issue ₹1,200 less ₹100 at 12 %', async () => {
    await freshEditor();
    const client = 'Lipi Traders';
    await page.getByLabel('Client name').fill(client);
    await line().getByLabel('Particulars / description').fill('Design work');
    // Typed key by key, as a keyboard of the script sends them.
    for (const [field, typed] of [
      [line().getByLabel('Amount (₹)'), '१२००'],
      [page.getByLabel('Discount (₹)'), '௧௦௦'],
      [page.getByLabel('Tax rate (%)'), '১২'],
    ]) {
      await field.click();
      await page.keyboard.press('Control+A');
      await page.keyboard.type(typed);
      assert.equal(await field.inputValue(), typed, 'the field keeps what was typed');
    }
    // 1,200 − 100 = 1,100; CGST and SGST at 6 % each: 66 + 66.
    await page.getByText('₹1,232.00').first().waitFor();
    await page.getByText(/^Page 1 of 1/).waitFor({ timeout: 30_000 });
    await app.queueDialogs([join(app.home, 'lipi.pdf')]);
    await page.keyboard.press('Control+Enter');
    await until(async () => (await app.command('list_invoices')).some((r) => r.clientName === client), 'the invoice issued', 60_000);
    const row = (await app.command('list_invoices')).find((r) => r.clientName === client);
    const invoice = await app.command('get_invoice', { id: row.id });
    assert.deepEqual(
      { amount: invoice.items[0].amount, subtotal: invoice.subtotal, discount: invoice.discount, taxRate: invoice.taxRate, total: invoice.total },
      { amount: 1200, subtotal: 1200, discount: 100, taxRate: 12, total: 1232 },
    );
    await page.getByText(/^Saved to /).waitFor({ timeout: 60_000 });
  });

  it('"12,5" typed into a line amount or a payment amount is no number: nothing is issued or recorded', async () => {
    await freshEditor();
    const client = 'Komma Traders';
    await page.getByLabel('Client name').fill(client);
    await line().getByLabel('Particulars / description').fill('Design work');
    const amount = line().getByLabel('Amount (₹)');
    await amount.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('12,5');
    await line().getByText('Enter a number', { exact: true }).waitFor();
    assert.equal(await amount.inputValue(), '12,5');
    assert.equal(await amount.getAttribute('aria-valuenow'), null, 'a screen reader hears no number');
    assert.equal(await line().getByLabel('Line 1 amount').textContent(), '₹0.00');
    await page.keyboard.press('Control+Enter');
    await page.getByText(/: Enter a number$/).first().waitFor();
    assert.equal((await app.command('list_invoices')).some((r) => r.clientName === client), false);

    await issueInvoices(app, [{ date: '2026-04-02', client, lines: [['Design work', 1000]] }]);
    const { id, number } = (await app.command('list_invoices')).find((r) => r.clientName === client);
    await nav('Invoices').click();
    await page.getByRole('link', { name: number, exact: true }).click();
    await page.getByRole('toolbar', { name: 'Invoice actions' }).getByRole('button', { name: 'Record payment' }).click();
    const dialog = page.getByRole('dialog', { name: `Record payment for ${number}` });
    await dialog.getByLabel('Amount received (₹)').click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('12,5');
    await dialog.getByText('Enter an amount like 1250.50').waitFor();
    assert.equal(await dialog.getByRole('button', { name: 'Record payment' }).isDisabled(), true);
    await page.keyboard.press('Enter');
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(await app.command('list_payments', { invoiceId: id }), []);
  });
});

describe('typed ERPNext settings survive a test answered late', { skip: SKIP_BROWSER }, () => {
  let site;
  before(async () => {
    site = await startFakeErpnext();
    await seedSite(site);
    await connectSite(app, site);
  });
  after(async () => {
    await site?.stop();
  });

  it('text typed into "Default item code" and a unit mapping while "Test connection" runs is kept and saved', async () => {
    await nav('Settings').click();
    await page.getByRole('tab', { name: 'Integrations' }).click();
    await site.control('POST', '/rules', { rules: [{ path: '/api/', prefix: true, hang: 1.2, late: true, times: 1 }] });
    await page.getByRole('button', { name: 'Test connection' }).click();
    await page.getByText('Contacting ERPNext').waitFor();
    await page.getByLabel('Default item code (optional)').fill('SERVICE-9');
    await page.getByLabel('Tovrin hour').fill('Hrs');
    await page.getByLabel('Default item code (optional)').focus();
    assert.equal(await page.getByText('Contacting ERPNext').isVisible(), true, 'typed while the test ran');
    await page.getByText('Contacting ERPNext').waitFor({ state: 'detached' });
    await page.getByText(/^Connected as /).waitFor();
    assert.equal(await page.getByLabel('Default item code (optional)').inputValue(), 'SERVICE-9');
    await page.getByRole('button', { name: 'Save ERPNext settings' }).click();
    await notice('ERPNext settings saved').waitFor();
    const config = await app.command('erpnext_get_config');
    assert.equal(config.defaultItemCode, 'SERVICE-9');
    assert.equal(config.uomMap.hour, 'Hrs');
  });
});
