// The Data and Integrations tabs, the bulk send dialog and the invoice's ERPNext section.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { KEY, SECRET, connectSite, invoiceInput, registeredBusiness as registered, seedSite } from '../../../e2e/support/erpnextData.mjs';
import { startFakeErpnext } from '../../../e2e/support/fakeErpnext.mjs';

let sitePromise = null;
/** One fake ERPNext site for every scene, with a company and accounts to choose from. */
function fakeSite() {
  sitePromise ??= (async () => {
    const site = await startFakeErpnext({ detached: true });
    await seedSite(site);
    return site;
  })();
  return sitePromise;
}

async function settingsTab(page, name) {
  await page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: 'Settings' }).first().click();
  await page.getByRole('tab', { name }).click();
}

async function backupFile(app) {
  const dir = join(app.home, 'out');
  mkdirSync(dir, { recursive: true });
  const path = join(dir, 'tovrin-backup-20260401-0930.zip');
  await app.command('create_backup', { dest: path });
  return path;
}

async function connectedSettings(app, over = {}) {
  await connectSite(app, await fakeSite(), over);
}

async function issueThree(app) {
  const ids = [];
  const clients = ['Bharat Traders', 'Kaveri Foods', 'Nilgiri Tea'];
  for (const n of [1, 2, 3]) {
    ids.push((await app.command('issue_invoice', { input: invoiceInput(n, clients[n - 1]), renderPrefs: {} })).id);
  }
  return ids;
}

export const scenes = [
  {
    name: 'data-idle',
    async open(page) {
      await settingsTab(page, 'Data');
      await page.getByText('No automatic backup yet.').waitFor();
    },
  },
  {
    name: 'data-restore-ready',
    async prepare(app) {
      app.backup = await backupFile(app);
    },
    async open(page, app) {
      await settingsTab(page, 'Data');
      await app.queueDialogs([app.backup]);
      await page.getByRole('button', { name: 'Restore from backup…' }).click();
      await page.getByRole('button', { name: 'Check and restore' }).click();
      await page.getByText(/passed every check/).waitFor();
      await page.waitForTimeout(400);
    },
  },
  {
    name: 'data-pending-banner',
    async prepare(app) {
      await app.command('restore_backup', { path: await backupFile(app) });
    },
    async open(page) {
      await settingsTab(page, 'Data');
      await page.getByText('A restore is waiting for a restart').waitFor();
    },
  },
  {
    name: 'integrations-blank',
    async open(page) {
      await settingsTab(page, 'Integrations');
      await page.getByRole('button', { name: 'Test connection' }).waitFor();
    },
  },
  {
    name: 'integrations-no-company',
    async open(page) {
      await settingsTab(page, 'Integrations');
      await page.getByText('Company and accounts', { exact: true }).evaluate((e) => e.scrollIntoView({ block: 'start' }));
      await page.getByText('Pick a company first.').first().waitFor();
    },
  },
  {
    name: 'integrations-sending',
    async open(page) {
      await settingsTab(page, 'Integrations');
      await page.getByText('Sending', { exact: true }).evaluate((e) => e.scrollIntoView({ block: 'center' }));
    },
  },
  {
    name: 'integrations-tested-warnings',
    settings: registered,
    async open(page) {
      const site = await fakeSite();
      await settingsTab(page, 'Integrations');
      await page.getByLabel('Site address').fill(site.baseUrl);
      await page.getByLabel('API key').fill(KEY);
      await page.getByLabel('API secret', { exact: true }).fill(SECRET);
      await page.getByRole('button', { name: 'Test connection' }).click();
      await page.getByText('Save to keep this result').waitFor();
      await page.getByText('Choose from what your ERPNext site has.').waitFor();
      await page.getByText(/^Connected as/).evaluate((e) => { e.scrollIntoView({ block: 'start' }); window.scrollBy(0, -120); });
    },
  },
  {
    name: 'integrations-saved',
    settings: registered,
    async prepare(app) {
      await connectedSettings(app);
    },
    async open(page) {
      await settingsTab(page, 'Integrations');
      await page.getByText('Last saved test result.').waitFor();
    },
  },
  {
    name: 'integrations-secret-cleared',
    settings: registered,
    prepare: (app) => connectedSettings(app),
    async open(page) {
      await settingsTab(page, 'Integrations');
      await page.getByRole('button', { name: 'Clear', exact: true }).click();
      await page.getByRole('button', { name: 'Save ERPNext settings' }).click();
      await page.getByText('Enter the API secret.').waitFor();
      await page.getByText('Connection', { exact: true }).evaluate((e) => e.scrollIntoView({ block: 'start' }));
    },
  },
  {
    name: 'integrations-picker-open',
    settings: registered,
    prepare: (app) => connectedSettings(app),
    async open(page) {
      await settingsTab(page, 'Integrations');
      await page.getByRole('button', { name: 'Test connection' }).click();
      await page.getByText('Choose from what your ERPNext site has.').waitFor();
      const picker = page.getByRole('combobox', { name: 'SGST account' });
      await picker.evaluate((e) => e.scrollIntoView({ block: 'center' }));
      await picker.click();
      await page.getByRole('option', { name: /^Output Tax IGST/ }).waitFor();
    },
  },
  {
    // A search that matched nothing, Enter, Tab: the chosen account shows again.
    name: 'integrations-picker-nothing-matched',
    settings: registered,
    prepare: (app) => connectedSettings(app),
    async open(page) {
      await settingsTab(page, 'Integrations');
      await page.getByRole('button', { name: 'Test connection' }).click();
      await page.getByText('Choose from what your ERPNext site has.').waitFor();
      const picker = page.getByRole('combobox', { name: 'Income account' });
      await picker.evaluate((e) => e.scrollIntoView({ block: 'center' }));
      await picker.click();
      await page.getByRole('option', { name: 'Sales (Income Account)' }).click();
      await picker.click();
      await page.keyboard.press('Control+A');
      await page.keyboard.type('zzz');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Tab');
      await picker.evaluate((e) => new Promise((done) => {
        const check = () => (e.value !== 'zzz' ? done() : setTimeout(check, 50));
        check();
      }));
    },
  },
  {
    name: 'erpnext-bulk-send',
    settings: registered,
    async prepare(app) {
      await connectedSettings(app);
      const ids = await issueThree(app);
      await app.command('cancel_invoice', { id: ids[2], reason: 'Wrong client' });
    },
    async open(page) {
      await page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: 'Invoices' }).first().click();
      const select = page.getByRole('checkbox', { name: /select all/i }).first();
      await select.check({ force: true });
      await page.getByRole('button', { name: 'Send selected to ERPNext' }).click();
      await page.getByRole('button', { name: 'Send 2 invoices' }).click();
      await page.getByText('Send finished').waitFor();
      await page.waitForTimeout(400);
    },
  },
  {
    name: 'erpnext-detail',
    settings: registered,
    async prepare(app) {
      await connectedSettings(app, { paymentBankAccount: 'HDFC - AC' });
      const [id] = await issueThree(app);
      await app.command('erpnext_push_invoice', { id, submit: true });
      await app.command('record_payment', {
        input: { invoiceId: id, paidOn: '2026-04-10', amountPaise: 100000, tdsPaise: 0, mode: 'bank_transfer', reference: 'UTR 1', notes: '' },
      });
      app.invoiceId = id;
    },
    async open(page) {
      await page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: 'Invoices' }).first().click();
      await page.getByRole('link', { name: 'INV/2026-001' }).click();
      await page.getByRole('button', { name: 'Send payment to ERPNext' }).waitFor();
      await page.getByRole('heading', { name: 'ERPNext' }).evaluate((h) => h.scrollIntoView({ block: 'start' }));
    },
  },
];
