// axe-core (WCAG 2.1 A and AA) over every screen and dialog, in both themes: Debian's Chromium
// against the host on a throwaway data folder and the project's fake ERPNext site. One host and
// one page per theme walk from the first-run setup through the application, as a user would;
// each step is one test, and a step allows no violation at all. A step with number fields also
// finds each of them a spin button in Chromium's accessibility tree, with its name, value and range.
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SKIP_BROWSER, startApp } from './support/harness.mjs';
import { connectSite, registeredBusiness, seedSite } from './support/erpnextData.mjs';
import { startFakeErpnext } from './support/fakeErpnext.mjs';
import { invoiceInput } from './support/invoiceBook.mjs';
import { draftPayload, saveClient, saveDraft, savePreset } from './support/editorData.mjs';

const require = createRequire(new URL('../ui/package.json', import.meta.url));
const AXE = require.resolve('axe-core/axe.min.js');
const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

let site;

before(async () => {
  if (SKIP_BROWSER) return;
  site = await startFakeErpnext();
  await seedSite(site);
});

after(async () => {
  await site?.stop();
});

/** The data every screen has something to show from: invoices, a payment, a cancellation, clients, presets, a draft, ERPNext. */
async function fillDataFolder(app) {
  const settings = await app.command('get_settings');
  const bank = await app.command('save_bank', {
    bank: { id: null, label: 'Main', bankName: 'Canara Bank', accountName: 'Lotus Studio', accountNo: '0123456789', branch: 'MG Road', ifsc: 'CNRB0000123', isDefault: true },
  });
  await app.command('save_settings', { settings: { ...settings, ...registeredBusiness, signatoryName: 'Asha Rao', defaultBankId: bank.id } });
  const issued = [];
  for (const spec of [
    { date: '2026-04-02', due: '2026-04-30', client: 'Bharat Traders', po: 'PO-4411', lines: [['Brand identity', 45000], ['Design hours', 1500, 12]] },
    { date: '2026-05-15', client: 'Globex India', state: '27', lines: [['Website build', 120000]] },
    { date: '2026-06-01', client: 'Nimbus Labs', lines: [['Retainer, June', 30000]] },
  ]) {
    issued.push(await app.command('issue_invoice', { input: invoiceInput(spec), renderPrefs: {} }));
  }
  await app.command('record_payment', {
    input: { invoiceId: issued[0].id, paidOn: '2026-04-20', amountPaise: 2000000, tdsPaise: 100000, mode: 'bank_transfer', reference: 'UTR4471', notes: '' },
  });
  await app.command('cancel_invoice', { id: issued[2].id, reason: 'Raised twice' });
  await saveClient(app, { name: 'Bharat Traders', stateCode: '29', gstCategory: 'unregistered', addressLine1: '12 MG Road', city: 'Bengaluru', pincode: '560001' });
  await saveClient(app, { name: 'Konkan Exports', stateCode: '27', city: 'Pune', gstCategory: 'sez' });
  await savePreset(app, { description: 'Logo design', hsnSac: '998391', mode: 'fixed', ratePaise: 2500000 });
  await savePreset(app, { description: 'Consulting', mode: 'rate', unit: 'hour', ratePaise: 350000 });
  await saveDraft(app, draftPayload({ lines: [['Brand identity', 45000], ['Consulting', 3500, 4.5, 'hour']] }));
  await connectSite(app, site);
  await app.command('erpnext_push_invoice', { id: issued[0].id, submit: false });
  const dir = join(app.home, 'out');
  mkdirSync(dir, { recursive: true });
  app.backup = join(dir, 'tovrin-backup.zip');
  await app.command('create_backup', { dest: app.backup });
}

/** Waits until no transition or animation that ends is running (a dialog fading in, say). */
async function settle(page) {
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().endTime === Infinity),
  );
}

/** The violations axe-core finds on the page as it is now, one line per element. */
async function violations(page) {
  await settle(page);
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE });
  return page.evaluate(async (tags) => {
    const result = await window.axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] });
    return result.violations.flatMap((v) =>
      v.nodes.map((n) => `${v.id} (${v.help}): ${n.target.join(' ')}\n    ${n.failureSummary.replace(/\n/g, '\n    ')}`),
    );
  }, TAGS);
}

/**
 * The spin buttons of Chromium's accessibility tree, by name: the text spoken as the value, the
 * number and the range (Chromium keeps bounds as 32-bit floats and reports a missing one as 0).
 */
async function spinButtons(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const found = nodes.filter((n) => !n.ignored && n.role?.value === 'spinbutton');
    return new Map(found.map((n) => {
      const prop = (name) => n.properties?.find((p) => p.name === name)?.value.value;
      return [n.name?.value, { text: prop('valuetext'), now: n.value?.value, min: prop('valuemin'), max: prop('valuemax') }];
    }));
  } finally {
    await cdp.detach();
  }
}

/** Checks that each named number field is a spin button of its range whose value is the number its text shows. */
async function assertSpinButtons(page, numbers) {
  const found = await spinButtons(page);
  for (const [name, [min, max = 0]] of Object.entries(numbers)) {
    const field = found.get(name);
    assert.ok(field, `"${name}" is a spin button (found ${[...found.keys()].join(', ')})`);
    assert.deepEqual(
      { min: field.min, max: field.max, now: field.now },
      { min, max: Math.fround(max), now: field.text === '' ? 0 : Number(field.text) },
      `"${name}" showing ${JSON.stringify(field.text)}`,
    );
  }
}

const LINE_LIMIT = 100_000_000_000;

const dialog = (page) => page.locator('.cds--modal.is-visible');

/**
 * Closes the open dialog with its close button and waits until it is gone. The click goes to the
 * button itself: what a dialog covers or leaves uncovered is not what these steps check.
 */
async function closeDialog(page) {
  await dialog(page).locator('button.cds--modal-close').first().dispatchEvent('click');
  await page.waitForFunction(() => document.querySelectorAll('.cds--modal.is-visible').length === 0);
}

const nav = (page, name) => page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name }).first().click();

async function settingsTab(page, name) {
  await nav(page, 'Settings');
  await page.getByRole('tab', { name }).click();
  await page.getByRole('tab', { name, selected: true }).waitFor();
}

async function openInvoice(page, number) {
  await nav(page, 'Invoices');
  await page.getByRole('link', { name: number, exact: true }).click();
  await page.getByRole('toolbar', { name: 'Invoice actions' }).waitFor();
  // The list takes the click only once it is read afresh; the invoice opened is the one named.
  assert.equal(await page.locator('[data-screen="invoice"] h1').textContent(), number);
}

async function waitForPreview(page) {
  await page.getByText(/^Page 1 of \d+$/).first().waitFor({ timeout: 60_000 });
  await page.locator('canvas.tovrin-pdf-viewer__canvas').first().waitFor({ timeout: 60_000 });
}

// The steps, in order; each leaves the page where the next can go on from. `open` brings the
// page to the state that axe-core checks; `leave` (if any) closes what `open` opened.
const STEPS = [
  {
    name: 'setup, business',
    open: (page) => page.getByRole('heading', { name: 'Set up Tovrin' }).waitFor(),
    leave: (page) => page.getByRole('button', { name: 'Next' }).click(),
  },
  {
    name: 'setup, branding',
    open: (page) => page.getByText('Signature (PNG or JPEG)', { exact: false }).first().waitFor(),
    leave: (page) => page.getByRole('button', { name: 'Next' }).click(),
  },
  {
    name: 'setup, bank',
    open: (page) => page.getByLabel('IFSC code').waitFor(),
    leave: (page) => page.getByRole('button', { name: 'Next' }).click(),
  },
  {
    name: 'setup, numbering',
    open: (page) => page.getByLabel('Series prefix').waitFor(),
    numbers: { 'Serial digits': [1, 8], 'Default tax rate (%)': [0, 100], 'Payment terms (days)': [0, 365] },
    leave: async (page) => {
      await page.getByRole('button', { name: 'Finish setup' }).click();
      await page.getByRole('navigation', { name: 'Tovrin navigation' }).waitFor();
    },
  },
  {
    name: 'new invoice with its preview and the drafts notice',
    async open(page) {
      await page.getByRole('heading', { name: 'New invoice' }).waitFor();
      await page.getByRole('button', { name: 'Resume latest' }).waitFor();
      await waitForPreview(page);
    },
  },
  {
    name: 'unfinished drafts',
    open: (page) => page.getByRole('button', { name: /^Drafts \(\d+\)$/ }).click(),
    leave: closeDialog,
  },
  {
    name: 'invoice in the editor, three lines',
    async open(page) {
      await page.getByRole('button', { name: 'Resume latest' }).click();
      await page.getByRole('group', { name: 'Line 2' }).waitFor();
      await waitForPreview(page);
    },
    numbers: { 'Amount (₹)': [0, LINE_LIMIT], 'Rate (₹)': [0, LINE_LIMIT], 'Discount (₹)': [0], 'Tax rate (%)': [0, 100] },
  },
  {
    name: 'keyboard shortcuts',
    open: (page) => page.getByRole('button', { name: 'Keyboard shortcuts (?)' }).click(),
    leave: closeDialog,
  },
  {
    name: 'template picker',
    async open(page) {
      await page.getByRole('button', { name: 'Tovrin Standard' }).click();
      await dialog(page).getByRole('button', { name: /^Tovrin Standard\b.*, selected$/, pressed: true }).waitFor();
    },
    leave: closeDialog,
  },
  {
    name: 'invoice preview',
    async open(page) {
      await page.getByRole('button', { name: 'Focus preview' }).click();
      await dialog(page).locator('canvas').first().waitFor();
    },
    leave: closeDialog,
  },
  {
    name: 'new bank account from the editor',
    open: (page) => page.getByRole('button', { name: 'Add bank account' }).click(),
    leave: closeDialog,
  },
  {
    name: 'invoice list',
    async open(page) {
      await nav(page, 'Invoices');
      await page.getByRole('table', { name: 'Invoices' }).getByText('Draft in ERPNext').waitFor();
    },
  },
  {
    name: 'row menu of a cancelled invoice',
    async open(page) {
      await page.getByRole('button', { name: 'Actions for invoice INV/2026-003' }).click();
      await page.getByRole('menuitem', { name: 'Send to ERPNext' }).waitFor();
    },
    leave: (page) => page.keyboard.press('Escape'),
  },
  {
    name: 'send to ERPNext, confirming',
    async open(page) {
      await page.getByRole('checkbox', { name: /select all/i }).first().check({ force: true });
      await page.getByRole('button', { name: 'Send selected to ERPNext' }).click();
      await dialog(page).getByText('1 cancelled invoice is left out', { exact: false }).waitFor();
    },
    async leave(page) {
      await closeDialog(page);
      await page.getByRole('checkbox', { name: /select all/i }).first().uncheck({ force: true });
    },
  },
  {
    name: 'invoice detail, partly paid and sent',
    async open(page) {
      await openInvoice(page, 'INV/2026-001');
      await page.getByRole('button', { name: /^Delete payment of / }).waitFor();
      await page.getByRole('button', { name: 'Send payment to ERPNext' }).waitFor();
    },
  },
  {
    name: 'record payment',
    open: (page) => page.getByRole('toolbar', { name: 'Invoice actions' }).getByRole('button', { name: 'Record payment' }).click(),
    // The balance of 74,340 less the 20,000 and 1,000 of TDS paid.
    numbers: { 'Amount received (₹)': [0, 53340], 'TDS deducted by client (₹)': [0, 53340] },
    leave: closeDialog,
  },
  {
    name: 'delete payment',
    open: (page) => page.getByRole('button', { name: /^Delete payment of / }).click(),
    leave: closeDialog,
  },
  {
    name: 'invoice detail with its archived PDF',
    async open(page) {
      await openInvoice(page, 'INV/2026-002');
      const archive = page.getByRole('button', { name: 'Render & archive' });
      const preview = page.locator('.tovrin-detail__preview canvas').first();
      // The page shows one or the other once it has read the invoice's archive.
      await archive.or(preview).first().waitFor({ timeout: 60_000 });
      if (await archive.count()) {
        await archive.click();
        await page.getByText('Invoice INV/2026-002 is archived').first().waitFor({ timeout: 60_000 });
      }
      await preview.waitFor({ timeout: 60_000 });
    },
  },
  {
    name: 'cancel invoice',
    async open(page) {
      await page.getByRole('button', { name: 'More actions' }).click();
      await page.getByRole('menuitem', { name: 'Cancel invoice' }).click();
      await dialog(page).getByLabel('Reason (optional)').waitFor();
    },
    leave: closeDialog,
  },
  {
    name: 'cancelled invoice detail',
    async open(page) {
      await openInvoice(page, 'INV/2026-003');
      await page.getByText('This invoice is cancelled').waitFor();
    },
  },
  {
    name: 'clients',
    async open(page) {
      await nav(page, 'Clients');
      await page.getByRole('table', { name: 'Clients' }).getByText('Konkan Exports').waitFor();
    },
  },
  {
    name: 'edit client',
    async open(page) {
      await page.getByRole('row').filter({ hasText: 'Bharat Traders' }).getByRole('button', { name: 'Edit' }).click();
      await dialog(page).getByLabel('Pincode').fill('5600');
      await dialog(page).getByText('Pincode is 6 digits').waitFor();
    },
    leave: closeDialog,
  },
  {
    name: 'delete client',
    open: (page) => page.getByRole('row').filter({ hasText: 'Konkan Exports' }).getByRole('button', { name: 'Delete' }).click(),
    leave: closeDialog,
  },
  {
    name: 'item presets',
    async open(page) {
      await page.getByRole('tab', { name: 'Item presets' }).click();
      await page.getByRole('table', { name: 'Item presets' }).getByText('Logo design').waitFor();
    },
  },
  {
    name: 'new item preset',
    open: (page) => page.getByRole('button', { name: 'Add preset' }).click(),
    numbers: { 'Amount (₹)': [0, 1_000_000_000] },
    leave: closeDialog,
  },
  {
    name: 'delete item preset',
    open: (page) => page.getByRole('row').filter({ hasText: 'Consulting' }).getByRole('button', { name: 'Delete' }).click(),
    leave: closeDialog,
  },
  ...['Business', 'Branding', 'Bank & payments', 'Invoice defaults', 'Numbering', 'Templates & export', 'Fonts', 'Data'].map((tab) => ({
    name: `settings, ${tab}`,
    open: (page) => settingsTab(page, tab),
    numbers: {
      'Invoice defaults': { 'Default tax rate (%)': [0, 100], 'Payment terms (days)': [0, 365] },
      Numbering: { 'Serial digits': [1, 8] },
    }[tab],
  })),
  {
    name: 'edit bank account',
    async open(page) {
      await settingsTab(page, 'Bank & payments');
      await page.getByRole('row').filter({ hasText: 'Canara Bank' }).getByRole('button', { name: 'Edit' }).first().click();
      await dialog(page).getByLabel('Bank name').waitFor();
    },
    leave: closeDialog,
  },
  {
    name: 'restore from a backup',
    async open(page, app) {
      await settingsTab(page, 'Data');
      await app.queueDialogs([app.backup]);
      await page.getByRole('button', { name: 'Restore from backup…' }).click();
      await dialog(page).getByRole('button', { name: 'Check and restore' }).waitFor();
    },
    leave: closeDialog,
  },
  {
    name: 'reset all data',
    async open(page) {
      await page.getByRole('button', { name: 'Reset all data…' }).click();
      await dialog(page).getByLabel('Type RESET to confirm').waitFor();
    },
    leave: closeDialog,
  },
  {
    name: 'settings, Integrations, saved',
    async open(page) {
      await settingsTab(page, 'Integrations');
      await page.getByText('Last saved test result.').waitFor();
    },
  },
  {
    name: 'settings, Integrations, tested with the lists open',
    async open(page) {
      await page.getByRole('button', { name: 'Test connection' }).click();
      await page.getByText('Choose from what your ERPNext site has.').waitFor();
      await page.getByRole('combobox', { name: 'CGST account' }).click();
      await page.getByRole('option', { name: /^Output Tax SGST/ }).waitFor();
    },
    leave: (page) => page.keyboard.press('Escape'),
  },
  {
    name: 'settings, Integrations, no company chosen',
    async open(page) {
      const company = page.locator('.cds--list-box__wrapper').filter({ has: page.getByRole('combobox', { name: 'Company' }) });
      await company.getByRole('button', { name: 'Clear selected item' }).click();
      await page.getByText('Pick a company first.').first().waitFor();
      // A changed company loads the lists again; check the tab once that is done.
      await page.getByText('Loading lists').waitFor({ timeout: 2000 }).catch(() => {});
      await page.getByText('Loading lists').waitFor({ state: 'hidden' });
      await page.getByRole('button', { name: 'Test connection', disabled: false }).waitFor();
    },
  },
  {
    name: 'settings, Integrations, secret cleared',
    async open(page) {
      await settingsTab(page, 'Integrations');
      await page.getByRole('button', { name: 'Clear', exact: true }).click();
      await page.getByRole('button', { name: 'Save ERPNext settings' }).click();
      await page.getByText('Enter the API secret.').waitFor();
      await page.getByText('The stored secret is removed when you save, unless you type a new one.').waitFor();
    },
    leave: (page) => page.getByRole('button', { name: 'Keep the stored secret' }).click(),
  },
  {
    name: 'diagnostics',
    async open(page) {
      await settingsTab(page, 'Business');
      await page.getByRole('button', { name: 'Diagnostics' }).or(page.getByRole('link', { name: 'Diagnostics' })).first().click();
      await dialog(page).getByText(/^(All checks passed|Some checks failed|The self-test could not run)$/).waitFor({ timeout: 120_000 });
    },
    leave: closeDialog,
  },
];

for (const theme of ['g10', 'g100']) {
  describe(`accessibility, ${theme === 'g10' ? 'light' : 'dark'} theme`, { skip: SKIP_BROWSER }, () => {
    let app;
    let page;

    before(async () => {
      app = await startApp({ settings: { theme } });
      await fillDataFolder(app);
      page = await app.newPage();
      page.setDefaultTimeout(20_000);
    });

    after(async () => {
      await app?.stop();
    });

    for (const step of STEPS) {
      it(`${step.name}: no violation${step.numbers ? ', its number fields spin buttons' : ''}`, async () => {
        try {
          await step.open(page, app);
          const found = await violations(page);
          assert.deepEqual(found, [], `${found.length} violation(s):\n${found.join('\n')}`);
          if (step.numbers) await assertSpinButtons(page, step.numbers);
        } finally {
          // A step that could not close what it opened starts the next one on a fresh page.
          if (step.leave) await step.leave(page, app).catch(() => page.goto(app.pageUrl()));
        }
      });
    }

    it('left no page error behind', () => {
      assert.deepEqual(page?.errors ?? [], []);
    });
  });
}
