// Browser tests of the Data and Integrations tabs and the ERPNext send controls: Debian's
// Chromium against build/tovrin-host on a throwaway data folder, and the project's fake
// ERPNext site on 127.0.0.1. One host and browser for the whole file; the reset runs last.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SKIP_BROWSER, dismissToasts, startApp } from './support/harness.mjs';
import { KEY, SECRET, invoiceInput, registeredBusiness, seedSite } from './support/erpnextData.mjs';
import { startFakeErpnext } from './support/fakeErpnext.mjs';
import { holdCommand } from './support/heldCommand.mjs';
import { until } from './support/until.mjs';


let app;
let site;
let page;

const dataDir = () => join(app.home, '.config', 'com.kelmarcis.tovrin');

/** The names in a zip and its manifest, read with Python's zipfile. */
function readZip(path) {
  const r = spawnSync(
    'python3',
    ['-c', 'import json,sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); print(json.dumps({"names": z.namelist(), "manifest": json.loads(z.read("manifest.json"))}))', path],
    { encoding: 'utf8' },
  );
  assert.equal(r.status, 0, r.stderr);
  return JSON.parse(r.stdout);
}

async function toast(title) {
  const t = page.locator('.tovrin-toasts').getByText(title, { exact: true });
  await t.first().waitFor();
  return t.first();
}

const closeToasts = () => dismissToasts(page);

async function openSettingsTab(name) {
  await page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: 'Settings' }).first().click();
  await page.getByRole('tab', { name }).click();
}

before(async () => {
  if (SKIP_BROWSER) return;
  site = await startFakeErpnext();
  await seedSite(site);
  app = await startApp({ onboarded: true, settings: registeredBusiness });
  for (const n of [1, 2, 3]) await app.command('issue_invoice', { input: invoiceInput(n), renderPrefs: {} });
  await app.command('cancel_invoice', { id: 3, reason: 'Wrong client' });
  await app.command('record_payment', {
    input: { invoiceId: 1, paidOn: '2026-04-10', amountPaise: 100000, tdsPaise: 18000, mode: 'bank_transfer', reference: 'UTR 1', notes: '' },
  });
  page = await app.newPage();
});

after(async () => {
  await app?.stop();
  await site?.stop();
});

describe('Data tab', { skip: SKIP_BROWSER }, () => {
  it('backs up through the save dialog, asking again for a name without .zip', async () => {
    await openSettingsTab('Data');
    await page.getByText('No automatic backup yet.').waitFor();
    const out = join(app.home, 'out');
    mkdirSync(out, { recursive: true });

    await app.queueDialogs([null]);
    await page.getByRole('button', { name: 'Back up now' }).click();
    await page.getByRole('button', { name: 'Back up now' }).waitFor();
    assert.ok(!existsSync(join(out, 'Backup.zip')), 'a cancelled dialog writes nothing');

    // The name typed without the extension comes back in a second dialog as Backup.zip.
    await app.queueDialogs([join(out, 'Backup'), join(out, 'Backup.zip')]);
    await page.getByRole('button', { name: 'Back up now' }).click();
    await toast('Backup saved');
    assert.ok(!existsSync(join(out, 'Backup')));
    const zip = readZip(join(out, 'Backup.zip'));
    assert.equal(zip.names[0], 'tovrin.db');
    assert.equal(zip.names.at(-1), 'manifest.json');
    assert.equal(zip.manifest.format, 'tovrin.backup.v1');
    assert.equal(zip.manifest.files[0].path, 'tovrin.db');
    await closeToasts();
  });

  it('keeps a failed restore in the confirm stage with its reason', async () => {
    const bad = join(app.home, 'out', 'not-a-backup.zip');
    writeFileSync(bad, 'hello');
    await app.queueDialogs([bad]);
    await page.getByRole('button', { name: 'Restore from backup…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Restore from this backup?' });
    await dialog.getByRole('button', { name: 'Check and restore' }).click();
    await dialog.getByText('Cannot restore').waitFor();
    await dialog.getByText('This file is not a valid backup (it is not a zip archive)').waitFor();
    assert.ok(await dialog.getByRole('button', { name: 'Check and restore' }).isEnabled());
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await dialog.waitFor({ state: 'hidden' });
    await closeToasts();
  });

  it('stages a restore, shows it as a banner after Later, and cancels it', async () => {
    await app.queueDialogs([join(app.home, 'out', 'Backup.zip')]);
    await page.getByRole('button', { name: 'Restore from backup…' }).click();
    await page.getByRole('dialog', { name: 'Restore from this backup?' }).getByRole('button', { name: 'Check and restore' }).click();
    const ready = page.getByRole('dialog', { name: 'Restart to finish restoring' });
    await ready.getByText(/passed every check/).waitFor();
    await ready.getByRole('button', { name: 'Later' }).click();

    await page.getByText('A restore is waiting for a restart').waitFor();
    await page.getByText(/^Backup\.zip \(\d+ files, .+\) has been checked\./).waitFor();
    assert.ok(await page.getByRole('button', { name: 'Restore from backup…' }).isDisabled());
    assert.ok(existsSync(join(dataDir(), 'pending_restore.json')));

    await page.getByRole('button', { name: 'Cancel restore' }).click();
    await toast('Restore cancelled');
    await page.getByText('A restore is waiting for a restart').waitFor({ state: 'hidden' });
    assert.ok(await page.getByRole('button', { name: 'Restore from backup…' }).isEnabled());
    assert.ok(!existsSync(join(dataDir(), 'pending_restore.json')));
    await closeToasts();
  });
});

describe('Integrations tab and sending', { skip: SKIP_BROWSER }, () => {
  it('tests the connection, picks from the site lists and saves', async () => {
    await openSettingsTab('Integrations');
    await page.getByRole('button', { name: 'Test connection' }).click();
    await page.getByText('Fix the address, key and secret first.').waitFor();

    await page.getByLabel('Site address').fill(site.baseUrl);
    await page.getByLabel('API key').fill(KEY);
    await page.getByLabel('API secret', { exact: true }).fill(SECRET);
    await page.getByRole('button', { name: 'Test connection' }).click();
    await page.getByText('Connected as tester@example.com').waitFor();
    await page.getByText('Save to keep this result').waitFor();
    await page.getByText('Choose from what your ERPNext site has.').waitFor();

    await page.getByRole('combobox', { name: 'Company' }).click();
    await page.getByRole('option', { name: 'Asha Co (AC · INR)' }).click();
    await page.getByRole('combobox', { name: 'Income account' }).click();
    await page.getByRole('option', { name: /^Sales/ }).click();
    for (const tax of ['CGST', 'SGST', 'IGST']) {
      await page.getByRole('combobox', { name: `${tax} account` }).click();
      await page.getByRole('option', { name: new RegExp(`^Output Tax ${tax}`) }).click();
    }
    await page.getByLabel('Payment bank account').fill('HDFC - AC');
    await page.getByLabel('TDS account').fill('TDS Receivable - AC');
    await page.getByText('Send automatically when an invoice is issued').click();
    await page.getByRole('button', { name: 'Save ERPNext settings' }).click();
    await toast('ERPNext settings saved');
    await page.getByText('Last saved test result.').waitFor();
    await page.getByRole('button', { name: 'Replace' }).waitFor();

    const saved = await app.command('erpnext_get_config');
    assert.equal(saved.company, 'Asha Co');
    assert.equal(saved.incomeAccount, 'Sales - AC');
    assert.equal(saved.cgstAccount, 'Output Tax CGST - AC');
    assert.equal(saved.apiSecretSet, true);
    assert.equal(saved.lastDetectResult.user, 'tester@example.com');
    assert.equal(saved.autoPushOnIssue, true);
    await closeToasts();
  });

  it('opens a picker that holds a value on every entry of the site, the current one selected', async () => {
    // The lists of the first test stay on screen while the test runs again and its lists load:
    // they answer only once the picker has been typed into.
    const lists = await holdCommand(page, 'erpnext_load_options');
    try {
      await page.getByRole('button', { name: 'Test connection' }).click();
      await page.getByText('Choose from what your ERPNext site has.').waitFor();
      const picker = page.getByRole('combobox', { name: 'CGST account' });
      assert.equal(await picker.inputValue(), 'Output Tax CGST (Tax)');
      await picker.click();
      const options = page.getByRole('listbox').getByRole('option');
      await options.nth(2).waitFor();
      assert.deepEqual(
        (await options.allInnerTexts()).map((t) => t.trim().split(' ').slice(0, 3).join(' ')).sort(),
        ['Output Tax CGST', 'Output Tax IGST', 'Output Tax SGST'],
      );
      assert.equal(await page.getByRole('option', { name: /^Output Tax CGST/ }).getAttribute('aria-selected'), 'true');
      // Typing still narrows the list, and the lists answering meanwhile keep what was typed.
      await picker.fill('sgst');
      await page.getByRole('option', { name: /^Output Tax IGST/ }).waitFor({ state: 'detached' });
      await lists.answer();
      await page.getByRole('button', { name: 'Test connection' }).and(page.locator(':enabled')).waitFor();
      assert.equal(await picker.inputValue(), 'sgst');
      assert.equal(await options.count(), 1);
    } finally {
      await lists.stop();
    }
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
  });

  it('keeps "IGST" typed while the lists load again without the chosen account', async () => {
    await page.reload();
    await openSettingsTab('Integrations');
    await page.getByRole('button', { name: 'Test connection' }).click();
    const picker = page.getByRole('combobox', { name: 'CGST account' });
    await until(async () => (await picker.inputValue()) === 'Output Tax CGST (Tax)', 'the saved account chosen');
    // The account is renamed on the site; the lists of the next test answer after the first key.
    const accounts = await site.docs('Account');
    const renamed = accounts.map((a) => (a.name === 'Output Tax CGST - AC' ? { ...a, name: 'Output Tax Central GST - AC', account_name: 'Output Tax Central GST' } : a));
    await site.control('POST', '/docs', { doctype: 'Account', replace: true, docs: renamed });
    const lists = await holdCommand(page, 'erpnext_load_options');
    try {
      const asked = page.waitForRequest('**/ipc/erpnext_load_options');
      await page.getByRole('button', { name: 'Test connection' }).click();
      await asked;
      await picker.click();
      await page.keyboard.press('Control+A');
      await page.keyboard.type('I');
      await lists.answer();
      await page.keyboard.type('GST', { delay: 30 });
      await page.getByText('Loading lists').waitFor({ state: 'hidden' });
      assert.equal(await picker.inputValue(), 'IGST');
      await page.getByRole('option', { name: /^Output Tax IGST/ }).waitFor();
    } finally {
      await lists.stop();
      await site.control('POST', '/docs', { doctype: 'Account', replace: true, docs: accounts });
    }
    // Leaving the search shows the saved account, kept though the site no longer lists it.
    await page.keyboard.press('Escape');
    await until(async () => (await picker.inputValue()) === 'Output Tax CGST - AC (saved value, not in the loaded list)', 'the saved account shown');
    await page.keyboard.press('Escape');
  });

  it('keeps the chosen account when a search that matched nothing is entered, and saves it', async () => {
    await page.reload();
    await openSettingsTab('Integrations');
    await page.getByRole('button', { name: 'Test connection' }).click();
    const picker = page.getByRole('combobox', { name: 'Income account' });
    await until(async () => (await picker.inputValue()) === 'Sales (Income Account)', 'the saved account chosen');
    await picker.click();
    await page.getByRole('option', { name: 'Sales (Income Account)' }).click();

    await picker.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('zzz', { delay: 20 });
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await until(async () => (await picker.inputValue()) === 'Sales (Income Account)', 'the chosen account shown again');
    await page.getByRole('button', { name: 'Save ERPNext settings' }).click();
    await toast('ERPNext settings saved');
    assert.equal((await app.command('erpnext_get_config')).incomeAccount, 'Sales - AC');
    await closeToasts();
  });
});

describe('Sending to ERPNext', { skip: SKIP_BROWSER }, () => {
  it('sends the issued invoices of a selection with the bulk dialog', async () => {
    await page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: 'Invoices' }).first().click();
    const row = (number) => page.getByRole('row').filter({ has: page.getByRole('link', { name: number }) });
    await row('INV/2026-001').getByText('Not sent').waitFor();
    // A cancelled invoice's item says why it cannot be sent.
    await page.getByRole('button', { name: 'Actions for invoice INV/2026-003' }).click();
    const send = page.getByRole('menuitem', { name: 'Send to ERPNext' });
    assert.equal(await send.getAttribute('aria-disabled'), 'true');
    assert.equal(await send.getAttribute('title'), 'Cancelled invoices are never sent to ERPNext.');
    await page.keyboard.press('Escape');
    await send.waitFor({ state: 'hidden' });
    for (const n of ['INV/2026-001', 'INV/2026-002', 'INV/2026-003']) {
      await row(n).getByRole('checkbox').check({ force: true });
    }
    await page.getByRole('button', { name: 'Send selected to ERPNext' }).click();
    const dialog = page.getByRole('dialog', { name: 'Send 2 invoices to ERPNext' });
    await dialog.getByText(/1 cancelled invoice is left out: cancelled invoices are never sent\./).waitFor();
    await dialog.getByRole('button', { name: 'Send 2 invoices' }).click();
    const done = page.getByRole('dialog', { name: 'Send finished' });
    await done.getByText('2 sent', { exact: true }).waitFor();
    await done.locator('.cds--modal-footer').getByRole('button', { name: 'Close' }).click();
    await row('INV/2026-001').getByText('Draft in ERPNext').waitFor();
    await row('INV/2026-002').getByText('Draft in ERPNext').waitFor();
    await row('INV/2026-003').getByText('Not sent').waitFor();
    const names = (await site.docs('Sales Invoice')).map((d) => d.name).sort();
    assert.deepEqual(names, ['INV/2026-001', 'INV/2026-002']);
    await closeToasts();
  });

  it('submits from the detail and then sends a payment', async () => {
    await page.getByRole('link', { name: 'INV/2026-001' }).click();
    const pay = page.getByRole('button', { name: 'Send payment to ERPNext' });
    await pay.waitFor();
    assert.ok(await pay.isDisabled(), 'a payment waits for a submitted invoice');
    await page.getByText('Submit the invoice in ERPNext first.').waitFor();

    await page.getByRole('button', { name: 'Send & submit' }).click();
    await page.locator('.tovrin-toasts').getByText(/^Invoice INV\/2026-001 sent to ERPNext/).first().waitFor();
    await page.getByRole('button', { name: 'Re-send' }).waitFor();
    await page.getByText('Submitted', { exact: true }).first().waitFor();

    await pay.click();
    await toast('Payment sent to ERPNext');
    await page.getByText('Sent', { exact: true }).waitFor();
    const entries = await site.docs('Payment Entry');
    assert.equal(entries.length, 1);
    assert.equal(entries[0].paid_amount, 1000);
    await closeToasts();
  });
});

describe('Sending after issue', { skip: SKIP_BROWSER }, () => {
  it('sends an invoice issued in the editor when automatic sending is on', async () => {
    await page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: 'New invoice' }).click();
    await page.getByRole('heading', { name: 'New invoice' }).waitFor();
    await page.getByRole('textbox', { name: 'Client name' }).fill('Konkan Exports');
    const line = page.getByRole('group', { name: 'Line 1' });
    await line.getByLabel('Particulars / description').fill('Consulting');
    await line.getByLabel('Amount (₹)').fill('500');
    await page.getByText('Page 1 of 1').waitFor({ timeout: 30000 });
    await app.queueDialogs([join(app.home, 'out', 'issued.pdf')]);
    await page.keyboard.press('Control+Enter');
    await page.locator('.tovrin-toasts').getByText(/^Invoice INV\/2026-004 sent to ERPNext/).first().waitFor({ timeout: 60000 });
    assert.ok((await site.docs('Sales Invoice')).some((d) => d.name === 'INV/2026-004'));
    await closeToasts();
  });
});

describe('Setup wizard', { skip: SKIP_BROWSER }, () => {
  it('opens the setup wizard again only after the confirmation', async () => {
    await openSettingsTab('Data');
    await app.queueDialogs(['Cancel']);
    await page.getByRole('button', { name: 'Run setup again' }).click();
    await page.getByRole('button', { name: 'Run setup again' }).waitFor();
    assert.equal((await app.command('get_settings')).onboarded, true);

    await app.queueDialogs(['Ok']);
    await page.getByRole('button', { name: 'Run setup again' }).click();
    await page.getByRole('navigation', { name: 'Tovrin navigation' }).waitFor({ state: 'detached' });
    const settings = await app.command('get_settings');
    assert.equal(settings.onboarded, false);
    assert.equal(settings.vendorName, 'Asha Studio', 'the details are kept');
    // Back past the wizard for the reset below.
    await app.command('save_settings', { settings: { ...settings, onboarded: true } });
    await page.reload();
  });
});

describe('Reset', { skip: SKIP_BROWSER }, () => {
  it('asks for the word, writes the marker and clears the stored preferences', async () => {
    await page.evaluate(() => localStorage.setItem('tovrin.test', 'x'));
    // The host would start again: answer the restart as failed, as a locked-down desktop might.
    await page.route('**/ipc/restart_app', (route) => route.fulfill({ status: 400, body: 'Could not restart: blocked in the test' }));
    await openSettingsTab('Data');
    await page.getByRole('button', { name: 'Reset all data…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Reset all data?' });
    const go = dialog.getByRole('button', { name: 'Delete everything and restart' });
    await dialog.getByLabel('Type RESET to confirm').fill('RESETX');
    assert.ok(await go.isDisabled());
    await dialog.getByLabel('Type RESET to confirm').fill(' reset ');
    await go.click();
    await toast('Could not restart Tovrin');
    await page.getByText('Could not restart: blocked in the test Close and reopen the app to finish the reset.').waitFor();
    assert.ok(existsSync(join(dataDir(), 'pending_wipe.json')));
    assert.deepEqual(await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('tovrin.'))), []);
    assert.deepEqual(page.errors, []);
  });
});
