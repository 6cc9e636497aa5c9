// Browser tests of what a quick user does before the screen settles: keys typed 20-30 ms apart
// into every number field, the editor's shortcuts pressed while a dialog is open, issuing and
// archiving at once after unprintable text was typed, issuing right after resuming a draft, saves
// answered late, and an ERPNext picker typed into while its list arrives. Against tovrin-host on
// one data folder that finished setup (and a stand-in ERPNext site on 127.0.0.1); the PDFs
// written are read with pdftotext.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SKIP_BROWSER, dismissToasts, startApp } from './support/harness.mjs';
import { draftPayload, prepareBusiness, saveDraft } from './support/editorData.mjs';
import { connectSite, seedSite } from './support/erpnextData.mjs';
import { startFakeErpnext } from './support/fakeErpnext.mjs';
import { holdCommand } from './support/heldCommand.mjs';
import { invoiceInput } from './support/invoiceBook.mjs';
import { until } from './support/until.mjs';
import { dialogFocusPlaced } from './support/dialogFocus.mjs';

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

const nav = (label) => page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: label }).first();
const editor = async () => {
  await nav('New invoice').click();
  await page.getByRole('heading', { name: /^New invoice|^Invoice / }).first().waitFor();
};

/** Types `text` key by key, `delay` ms apart, over a field's selected content, waiting for nothing between. */
async function typeInto(field, text, delay) {
  await field.click();
  await page.keyboard.press('Control+A');
  await page.keyboard.type(text, { delay });
}

/** The text of every PDF the data folder's archive holds for `invoiceId` (none: []). */
async function archivedText(invoiceId) {
  const status = await app.command('archive_status', { invoiceId });
  if (!status?.archivedAt) return null;
  const res = await fetch(`${app.base}ipc/read_archive`, {
    method: 'POST',
    headers: { 'x-tovrin-token': app.token, 'content-type': 'application/json' },
    body: JSON.stringify({ invoiceId }),
  });
  const bytes = new Uint8Array(await res.arrayBuffer());
  const dir = join(app.home, 'pdfs');
  mkdirSync(dir, { recursive: true });
  const file = join(dir, `${invoiceId}.pdf`);
  writeFileSync(file, bytes);
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
}

describe('number fields keep every key', { skip: SKIP_BROWSER }, () => {
  const line = () => page.getByRole('group', { name: 'Line 1' });
  // [where, how to reach the field, the field, typed, what the screen shows for it afterwards]
  const FIELDS = [
    ['editor line, fixed', editor, () => line().getByLabel('Amount (₹)'), '5000', () => line().getByText('₹5,000.00')],
    [
      'editor line, rate',
      async () => {
        await editor();
        await line().getByLabel('Type').selectOption('rate');
      },
      () => line().getByLabel('Rate (₹)'),
      '2750',
      null,
    ],
    ['editor discount', editor, () => page.getByLabel('Discount (₹)'), '1250', null],
    ['editor tax rate', editor, () => page.getByLabel('Tax rate (%)'), '12.5', null],
    [
      'item preset',
      async () => {
        await nav('Clients').click();
        await page.getByRole('tab', { name: 'Item presets' }).click();
        await page.getByRole('button', { name: 'Add preset' }).click();
      },
      () => page.getByRole('dialog', { name: 'New item preset' }).getByLabel('Amount (₹)'),
      '4500',
      null,
    ],
    [
      'settings payment terms',
      async () => {
        await page.keyboard.press('Escape');
        await nav('Settings').click();
        await page.getByRole('tab', { name: 'Invoice defaults' }).click();
      },
      () => page.getByLabel('Payment terms (days)'),
      '120',
      null,
    ],
    ['settings tax rate', async () => {}, () => page.getByLabel('Default tax rate (%)'), '12.5', null],
    [
      'settings serial digits',
      () => page.getByRole('tab', { name: 'Numbering' }).click(),
      () => page.getByLabel('Serial digits'),
      '6',
      null,
    ],
  ];

  for (const [where, reach, field, typed, shown] of FIELDS) {
    it(`${where}: "${typed}" typed 20-30 ms apart`, async () => {
      await reach();
      for (const delay of [20, 30, 25]) {
        await typeInto(field(), typed, delay);
        assert.equal(await field().inputValue(), typed, `${where} at ${delay} ms`);
      }
      if (shown) await shown().waitFor({ timeout: 3000 });
    });
  }
});

describe("the editor's shortcuts do nothing behind a dialog", { skip: SKIP_BROWSER }, () => {
  const openInvoice = async (number) => {
    await nav('Invoices').click();
    await page.getByRole('link', { name: number, exact: true }).click();
  };
  // [dialog, how it opens, a field typed into, the heading of the screen behind]
  const DIALOGS = [
    ['New client', async () => {
      await editor();
      await page.getByRole('button', { name: 'Create client' }).click();
    }, 'Client name', 'New invoice'],
    ['Edit client', async () => {
      await nav('Clients').click();
      await page.getByRole('tab', { name: 'Clients' }).click();
      await page.getByRole('row').filter({ hasText: 'Shortcut Traders' }).getByRole('button', { name: 'Edit' }).click();
    }, 'Default PO number (optional)', 'Clients'],
    ['Record payment for INV/2026-001', async () => {
      await openInvoice('INV/2026-001');
      await page.getByRole('toolbar', { name: 'Invoice actions' }).getByRole('button', { name: 'Record payment' }).click();
    }, 'Notes (optional)', 'INV/2026-001'],
  ];
  const KEYS = ['Control+Enter', 'Control+l', 'Control+s', 'Control+n', '?'];

  before(async () => {
    if (SKIP_BROWSER) return;
    await app.command('save_client', {
      client: { id: null, name: 'Shortcut Traders', address: '', gstin: '', stateCode: '', poNumber: '', addressLine1: '', addressLine2: '', city: '', pincode: '', gstCategory: 'unregistered', defaultNotes: '', paymentTermsDays: null },
    });
    if ((await app.command('list_invoices')).length === 0) await app.command('issue_invoice', { input: invoiceInput({ date: '2026-04-01' }), renderPrefs: {} });
  });

  for (const [name, open, field, behind] of DIALOGS) {
    it(`${name}: ${KEYS.join(', ')}`, async () => {
      await open();
      const dialog = page.getByRole('dialog', { name });
      await dialog.getByLabel(field).waitFor();
      await dialogFocusPlaced(page);
      await dialog.getByLabel(field).click();
      await page.keyboard.type('kept', { delay: 20 });
      const invoices = (await app.command('list_invoices')).length;
      const drafts = (await app.command('list_drafts')).length;
      for (const key of KEYS) {
        // "?" is a character in a text field: it is pressed with the focus on a button of the dialog.
        if (key === '?') await dialog.getByRole('button', { name: 'Cancel' }).focus();
        await page.keyboard.press(key);
      }
      // A negative check: none of the keys may act behind the dialog within this time.
      await new Promise((r) => setTimeout(r, 500));
      assert.equal(await page.locator('.cds--modal.is-visible').count(), 1, 'one dialog open');
      assert.ok(await dialog.isVisible(), `${name} still open`);
      assert.equal(await dialog.getByLabel(field).inputValue(), 'kept');
      assert.equal((await app.command('list_invoices')).length, invoices, 'nothing issued');
      assert.equal((await app.command('list_drafts')).length, drafts, 'no draft saved');
      await dialog.getByRole('button', { name: 'Cancel' }).click();
      await dialog.waitFor({ state: 'hidden' });
      await page.getByRole('heading', { name: behind }).first().waitFor({ timeout: 2000 });
      if (behind === 'New invoice') assert.equal(await page.getByRole('group', { name: /^Line \d+$/ }).count(), 1, 'no line added');
    });
  }
});

describe('a dialog that saves is busy until its answer', { skip: SKIP_BROWSER }, () => {
  // [opener in the editor, dialog, [field, typed], the command held, what the editor shows after the save]
  const SAVES = [
    ['Create client', 'New client', ['Client name', 'Held Client'], 'save_client', () => page.getByLabel('Client name', { exact: true })],
    ['Add bank account', 'New bank account', ['Bank name', 'Held Bank'], 'save_bank', () => page.getByLabel('Bank account (Pay To)')],
  ];
  for (const [opener, name, [field, typed], command, shown] of SAVES) {
    it(`${name}: ${command} answered late`, async () => {
      await editor();
      let release;
      const held = new Promise((r) => (release = r));
      await page.route(`**/ipc/${command}`, async (route) => {
        await held;
        await route.continue().catch(() => {});
      });
      try {
        await page.getByRole('button', { name: opener }).click();
        const dialog = page.getByRole('dialog', { name });
        await dialog.getByLabel(field).click();
        await page.keyboard.type(typed, { delay: 20 });
        if (name === 'New bank account') {
          await dialog.getByLabel('Account number').fill('1234567890');
          await dialog.getByLabel('IFSC').fill('HDFC0001234');
        }
        await dialog.getByRole('button', { name: /^Save/ }).click();
        await dialog.getByRole('button', { name: 'Saving…' }).waitFor();
        await page.keyboard.press('Escape');
        await dialog.getByRole('button', { name: 'Cancel' }).click({ force: true });
        await dialog.getByRole('button', { name: 'Close' }).click({ force: true });
        assert.ok(await dialog.isVisible(), `${name} stays open while saving`);
        release();
        await dialog.waitFor({ state: 'hidden' });
      } finally {
        release();
        await page.unroute(`**/ipc/${command}`);
      }
      await until(async () => (await shown().inputValue()).length > 0, `${typed} in the form`);
      const value = await shown().evaluate((el) => (el instanceof HTMLSelectElement ? el.selectedOptions[0].textContent : el.value));
      assert.match(value, new RegExp(typed));
      await dismissToasts(page);
    });
  }
});

describe('nothing is issued or archived before it is checked as issued', { skip: SKIP_BROWSER }, () => {
  const UNPRINTABLE = 'Paid with thanks 😀 مرحبا';
  const invoiceCount = async () => (await app.command('list_invoices')).length;

  /** A fresh form in the editor (Ctrl+N keeps the form it leaves as a draft). */
  async function freshForm() {
    await editor();
    await page.keyboard.press('Control+n');
    await until(async () => (await page.getByLabel('Client name', { exact: true }).inputValue()) === '', 'a fresh form');
  }

  // Pressed at once, whatever the button shows: the preview may or may not have found the notes yet.
  const ISSUES = [
    ['Ctrl+Enter', () => page.keyboard.press('Control+Enter')],
    ['Issue & export', () => page.getByRole('button', { name: 'Issue & export', exact: true }).click({ force: true })],
  ];
  for (const [how, issue] of ISSUES) {
    it(`${how} at once after unprintable notes issues nothing`, async () => {
      await app.queueDialogs([null], { clear: true });
      await freshForm();
      await page.getByLabel('Client name', { exact: true }).fill('Quick Client');
      await page.getByRole('group', { name: 'Line 1' }).getByLabel('Particulars / description').fill('Design work');
      await page.getByRole('group', { name: 'Line 1' }).getByLabel('Amount (₹)').fill('1000');
      const before = await invoiceCount();
      await page.getByLabel('Notes (optional)').click();
      await page.keyboard.type(UNPRINTABLE, { delay: 20 });
      await issue();
      await page.getByText(/^No font can print: .*Remove or replace these characters before issuing\.$/).first().waitFor({ timeout: 20000 });
      assert.equal(await invoiceCount(), before, 'nothing issued');
    });
  }

  // [case, what the command issues, archived, texts the archive must hold]
  const ARCHIVES = [
    ['printable', { client: 'Plain Client', notes: 'Paid with thanks', lines: [['Design work', 1000]] }, true, ['Plain Client', 'Paid with thanks', 'Design work']],
    ['emoji, Arabic and a private-use character', { client: 'Emoji Client 😀', notes: 'مرحبا', lines: [['Design \uE000 work', 1000]] }, false, []],
  ];
  for (const [name, spec, archived, texts] of ARCHIVES) {
    it(`Render & archive and export of a command-issued invoice: ${name}`, async () => {
      const invoice = await app.command('issue_invoice', { input: invoiceInput({ date: '2026-04-02', ...spec }), renderPrefs: {} });
      await nav('Invoices').click();
      await page.getByRole('link', { name: invoice.number, exact: true }).click();
      const out = join(app.home, 'exports');
      mkdirSync(out, { recursive: true });
      const pdf = join(out, `${invoice.id}.pdf`);
      await page.getByRole('button', { name: 'Render & archive' }).click();
      if (archived) {
        await page.getByText(`Invoice ${invoice.number} is archived`).waitFor({ timeout: 30000 });
        const text = await archivedText(invoice.id);
        for (const t of texts) assert.ok(text.includes(t), `the archive holds ${t}`);
      } else {
        await page.getByText(/No font can print: .*so it is not written\./).first().waitFor({ timeout: 30000 });
        assert.equal(await archivedText(invoice.id), null, 'nothing archived');
        await dismissToasts(page);
        await app.queueDialogs([pdf], { clear: true });
        await page.getByRole('button', { name: 'Export PDF', exact: true }).click();
        await page.getByText(/No font can print: .*so it is not written\./).first().waitFor({ timeout: 30000 });
        assert.equal(await archivedText(invoice.id), null, 'nothing archived by the export');
        assert.deepEqual(readdirSync(out), [], 'no file exported');
      }
      await dismissToasts(page);
    });
  }

  it('Ctrl+Enter right after Resume latest never issues the form being replaced', async () => {
    await freshForm();
    for (const d of await app.command('list_drafts')) await app.command('delete_draft', { id: d.id });
    await saveDraft(app, draftPayload({ client: 'Resumed Client', lines: [['Resumed work', 2500]] }));
    const before = await app.command('list_invoices');
    // The hint offers what the editor last read: it is pressed once the editor has read the drafts again.
    const listed = page.waitForRequest('**/ipc/list_drafts').then((r) => r.response());
    await page.keyboard.press('Control+n');
    await listed;
    await page.getByText('You have 1 unfinished draft', { exact: true }).waitFor();
    await page.getByRole('button', { name: 'Resume latest' }).click();
    await page.keyboard.press('Control+Enter');
    await until(async () => (await page.getByLabel('Client name', { exact: true }).inputValue()) === 'Resumed Client', 'the resumed draft');
    // A negative check: no issue of another form may come within this time.
    await new Promise((r) => setTimeout(r, 1500));
    const issued = (await app.command('list_invoices')).filter((r) => !before.some((b) => b.id === r.id));
    assert.deepEqual(issued.map((r) => r.clientName).filter((n) => n !== 'Resumed Client'), [], 'only the resumed form may be issued');
  });
});

describe('an ERPNext picker keeps the keys typed while its list fills in', { skip: SKIP_BROWSER }, () => {
  let site;
  before(async () => {
    if (SKIP_BROWSER) return;
    site = await startFakeErpnext();
    await seedSite(site);
    await connectSite(app, site, { company: '', incomeAccount: '' });
  });
  after(async () => {
    await site?.stop();
  });

  it('"Sales" typed into Income account right after the company is chosen picks "Sales - AC"', async () => {
    await nav('Settings').click();
    await page.getByRole('tab', { name: 'Integrations' }).click();
    await page.getByRole('button', { name: 'Test connection' }).click();
    await page.getByText('Choose from what your ERPNext site has.').waitFor();
    // The company's lists answer only once part of the word is typed into the field they fill in.
    const lists = await holdCommand(page, 'erpnext_load_options');
    try {
      await page.getByRole('combobox', { name: 'Company' }).click();
      await page.getByRole('option', { name: 'Asha Co (AC · INR)' }).click();
      const income = page.getByLabel('Income account');
      await income.click();
      await page.keyboard.type('Sal', { delay: 30 });
      await lists.answer();
      await page.keyboard.type('es', { delay: 30 });
      await page.keyboard.press('Enter');
    } finally {
      await lists.stop();
    }
    await page.getByRole('button', { name: 'Save ERPNext settings' }).click();
    await until(async () => (await app.command('erpnext_get_config')).company === 'Asha Co', 'the saved company');
    assert.equal((await app.command('erpnext_get_config')).incomeAccount, 'Sales - AC');
  });
});
