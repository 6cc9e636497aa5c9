// Browser tests of the dialogs' shared behaviour, in Chromium against tovrin-host, with the
// keyboard as much as with the mouse: a dialog that works cannot be closed, Diagnostics can be
// closed during a run and opened again, the focus comes back to the control that opened a
// dialog, passive dialogs close on one Escape, and every dialog covers the whole window.
import { randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, afterEach, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SKIP_BROWSER, dismissToasts, startApp } from './support/harness.mjs';
import { connectSite, invoiceInput, registeredBusiness, seedSite } from './support/erpnextData.mjs';
import { draftPayload, saveDraft } from './support/editorData.mjs';
import { startFakeErpnext } from './support/fakeErpnext.mjs';
import { dialogFocusPlaced } from './support/dialogFocus.mjs';

let app;
let site;
let page;

const nav = (label) => page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: label }).first();
const toolbar = () => page.getByRole('toolbar', { name: 'Invoice actions' });

async function openSettingsTab(name) {
  await nav('Settings').click();
  await page.getByRole('tab', { name }).click();
}

async function openInvoice(number) {
  await nav('Invoices').click();
  await page.getByRole('link', { name: number, exact: true }).click();
  await toolbar().waitFor();
  // The list takes the click only once it is read afresh; the invoice opened is the one named.
  assert.equal(await page.locator('[data-screen="invoice"] h1').textContent(), number);
}

const closeToasts = () => dismissToasts(page);

/** A short description of the focused element: its accessible-looking name or its tag. */
const focused = () =>
  page.evaluate(() => {
    const a = document.activeElement;
    if (!a || a === document.body) return 'body';
    return a.getAttribute('aria-label') || a.id || a.textContent?.trim() || a.tagName;
  });

/** Whether the element on top at the middle of the app's header belongs to an open dialog. */
const headerCovered = () =>
  page.evaluate(() => {
    const header = document.querySelector('header.cds--header') ?? document.querySelector('header');
    const r = header.getBoundingClientRect();
    const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return Boolean(top?.closest('.cds--modal.is-visible'));
  });

/** Escape, the close button and a click outside: none of them may close `dialog` now. */
async function tryEveryClose(dialog) {
  await page.keyboard.press('Escape');
  const close = dialog.getByRole('button', { name: 'Close' });
  if (await close.count()) await close.first().click({ force: true });
  await page.mouse.click(8, 450);
  return dialog.isVisible();
}

before(async () => {
  if (SKIP_BROWSER) return;
  site = await startFakeErpnext();
  await seedSite(site);
  app = await startApp({ onboarded: true, settings: registeredBusiness });
  for (const n of [1, 2, 3]) await app.command('issue_invoice', { input: invoiceInput(n), renderPrefs: {} });
  await connectSite(app, site);
  await app.command('record_payment', {
    input: { invoiceId: 1, paidOn: '2026-04-10', amountPaise: 10000, tdsPaise: 0, mode: 'bank_transfer', reference: 'UTR 1', notes: '' },
  });
  await saveDraft(app, draftPayload({ client: 'Konkan Exports' }));
  page = await app.newPage();
});

// A dialog left open by a failed test would block the next ones: start them on a fresh page.
afterEach(async () => {
  if (page && (await page.locator('.cds--modal.is-visible').count()) > 0) await page.goto(app.pageUrl());
});

after(async () => {
  if (page) assert.deepEqual(page.errors, []);
  await app?.stop();
  await site?.stop();
});

describe('busy dialogs', { skip: SKIP_BROWSER }, () => {
  it('keeps the bulk send open while it sends, then shows its results', async () => {
    // The site answers the first invoice after two seconds.
    await site.control('POST', '/rules', { rules: [{ path: '/api/', prefix: true, hang: 2, status: 503, body: 'busy', times: 1 }] });
    await nav('Invoices').click();
    const row = (number) => page.getByRole('row').filter({ has: page.getByRole('link', { name: number }) });
    for (const n of ['INV/2026-001', 'INV/2026-002']) await row(n).getByRole('checkbox').check({ force: true });
    await page.getByRole('button', { name: 'Send selected to ERPNext' }).click();
    await page.getByRole('dialog', { name: 'Send 2 invoices to ERPNext' }).getByRole('button', { name: 'Send 2 invoices' }).click();
    const running = page.getByRole('dialog', { name: 'Sending to ERPNext' });
    await running.waitFor();
    assert.ok(await tryEveryClose(running), 'the running send stays on screen');
    const done = page.getByRole('dialog', { name: 'Send finished' });
    await done.waitFor({ timeout: 30000 });
    await done.getByRole('list', { name: 'Send results' }).getByText('INV/2026-002', { exact: true }).waitFor();
    await done.locator('.cds--modal-footer').getByRole('button', { name: 'Close' }).click();
    await done.waitFor({ state: 'hidden' });
    await closeToasts();
  });

  it('keeps the restore open while it checks the backup, then offers the restart', async () => {
    // Large archived files make the check last long enough to try closing it.
    const archive = join(app.home, '.local', 'share', 'com.kelmarcis.tovrin', 'archive');
    mkdirSync(archive, { recursive: true });
    for (let i = 0; i < 6; i += 1) writeFileSync(join(archive, `bulk-${i}.bin`), randomBytes(32 * 1024 * 1024));
    const out = join(app.home, 'out');
    mkdirSync(out, { recursive: true });
    const backup = join(out, 'Large.zip');
    await app.command('create_backup', { dest: backup });

    await openSettingsTab('Data');
    await app.queueDialogs([backup]);
    await page.getByRole('button', { name: 'Restore from backup…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Restore from this backup?' });
    await dialog.getByRole('button', { name: 'Check and restore' }).click();
    await dialog.getByRole('button', { name: 'Checking the backup…' }).waitFor();
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    assert.ok(await tryEveryClose(dialog), 'the check stays on screen');

    const ready = page.getByRole('dialog', { name: 'Restart to finish restoring' });
    await ready.waitFor({ timeout: 60000 });
    await ready.getByRole('button', { name: 'Later' }).click();
    await page.getByText('A restore is waiting for a restart').waitFor();
    await page.getByRole('button', { name: 'Cancel restore' }).click();
    await page.getByText('A restore is waiting for a restart').waitFor({ state: 'hidden' });
    for (const f of readdirSync(archive)) assert.ok(existsSync(join(archive, f)));
    await closeToasts();
  });
});

describe('Diagnostics', { skip: SKIP_BROWSER }, () => {
  /** Waits for the run to end; answers the labels of its failed checks. */
  async function failedChecks(dialog) {
    await dialog.getByText(/^(All checks passed|Some checks failed)$/).waitFor({ timeout: 300000 });
    return dialog.locator('.tovrin-diagnostics__checks li').filter({ has: page.getByText('Fail', { exact: true }) }).locator('.tovrin-diagnostics__label').allTextContents();
  }
  // The main-thread stall is measured against a budget that a loaded machine can miss: every
  // other check must pass.
  const LOAD_BOUND = ['Longest main-thread stall'];

  it('passes when opened again after being closed during a run, and keeps the focus on Run again', async () => {
    await nav('Settings').click();
    const link = page.getByRole('link', { name: 'Diagnostics' });
    await link.click();
    const dialog = page.getByRole('dialog', { name: 'Diagnostics' });
    await dialog.getByText('Running checks…').waitFor();
    await dialog.getByText("Render in the app's client").first().waitFor({ timeout: 120000 });
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'hidden' });
    assert.equal(await focused(), 'Diagnostics', 'the focus is back on the link');

    await link.click();
    assert.deepEqual((await failedChecks(dialog)).filter((l) => !LOAD_BOUND.includes(l)), []);
    assert.ok(!(await dialog.innerText()).includes('superseded'));

    await dialog.getByRole('button', { name: 'Run again' }).click();
    await dialog.getByText('Running checks…').waitFor();
    // A negative check: while the checks run (their button disabled) the focus does not leave the dialog.
    await page.waitForTimeout(300);
    assert.ok(await page.evaluate(() => Boolean(document.activeElement?.closest('[role="dialog"]'))), 'the focus stays in the dialog');
    assert.deepEqual((await failedChecks(dialog)).filter((l) => !LOAD_BOUND.includes(l)), []);
    await dialog.locator('.cds--modal-footer').getByRole('button', { name: 'Close' }).click();
    await dialog.waitFor({ state: 'hidden' });
  });
});

describe('focus', { skip: SKIP_BROWSER }, () => {
  // [dialog, how it opens (from the page), the control the focus returns to, the field it opens in or null]
  const detail = async () => openInvoice('INV/2026-001');
  const moreActions = (item) => async () => {
    await toolbar().getByRole('button', { name: 'More actions' }).click();
    await page.getByRole('menuitem', { name: item }).click();
  };
  const dialogs = [
    {
      name: 'Record payment for INV/2026-001',
      goTo: detail,
      open: () => toolbar().getByRole('button', { name: 'Record payment' }).click(),
      opener: 'Record payment',
      field: 'payment-date',
      closes: ['Escape', 'Cancel', 'Close'],
    },
    {
      name: 'Delete this payment?',
      goTo: detail,
      open: () => page.getByRole('button', { name: /^Delete payment of ₹100\.00 on / }).click(),
      opener: /^Delete payment of ₹100\.00 on /,
      field: null,
      closes: ['Escape', 'Keep payment'],
    },
    {
      name: 'Cancel invoice INV/2026-003?',
      goTo: () => openInvoice('INV/2026-003'),
      open: moreActions('Cancel invoice'),
      opener: 'More actions',
      field: 'cancel-reason',
      closes: ['Escape', 'Keep invoice'],
    },
    {
      name: 'Restore from this backup?',
      goTo: () => openSettingsTab('Data'),
      open: async () => {
        await app.queueDialogs([join(app.home, 'out', 'Large.zip')]);
        await page.getByRole('button', { name: 'Restore from backup…' }).click();
      },
      opener: 'Restore from backup…',
      field: null,
      closes: ['Escape', 'Cancel'],
    },
    {
      name: 'Reset all data?',
      goTo: () => openSettingsTab('Data'),
      open: () => page.getByRole('button', { name: 'Reset all data…' }).click(),
      opener: 'Reset all data…',
      field: 'resetConfirm',
      closes: ['Escape', 'Cancel'],
    },
  ];
  for (const d of dialogs) {
    it(`${d.name}: opens in its first field and gives the focus back to its opener`, async () => {
      await d.goTo();
      for (const how of d.closes) {
        await d.open();
        const dialog = page.getByRole('dialog', { name: d.name });
        await dialog.waitFor();
        if (d.field) await page.waitForFunction((id) => document.activeElement?.id === id, d.field, { timeout: 2000 });
        if (how === 'Escape') await page.keyboard.press('Escape');
        else await dialog.getByRole('button', { name: how, exact: true }).first().click();
        await dialog.waitFor({ state: 'hidden' });
        const opener = page.getByRole('button', { name: d.opener }).first();
        await page.waitForFunction((el) => document.activeElement === el, await opener.elementHandle(), { timeout: 2000 }).catch(() => {});
        assert.ok(await opener.evaluate((el) => document.activeElement === el), `${d.name}, closed by ${how}: focus on ${await focused()}`);
      }
    });
  }
});

describe('passive dialogs', { skip: SKIP_BROWSER }, () => {
  // [title, how it opens]; each covers the header, is named by its title and closes on one Escape.
  const editor = async () => {
    await nav('New invoice').click();
    await page.getByRole('heading', { name: 'New invoice' }).waitFor();
  };
  const dialogs = [
    ['Keyboard shortcuts', async () => {
      await editor();
      await page.getByRole('button', { name: 'Keyboard shortcuts (?)' }).click();
    }],
    ['Unfinished drafts', async () => {
      await editor();
      await page.getByRole('button', { name: /^Drafts \(\d+\)$/ }).click();
    }],
    ['Choose a template', async () => {
      await editor();
      await page.locator('.tovrin-page-setup').getByRole('button').first().click();
    }],
    ['Invoice preview', async () => {
      await editor();
      await page.getByRole('textbox', { name: 'Client name' }).fill('Walk-in');
      const focus = page.getByRole('button', { name: 'Focus preview' });
      await page.waitForFunction(() => {
        const b = [...document.querySelectorAll('button')].find((x) => x.textContent?.trim() === 'Focus preview');
        return b && !b.disabled;
      }, null, { timeout: 60000 });
      await focus.click();
    }],
    ['Diagnostics', async () => {
      await nav('Settings').click();
      await page.getByRole('link', { name: 'Diagnostics' }).click();
    }],
  ];
  for (const [title, open] of dialogs) {
    it(`${title}: covers the whole window and closes on one Escape`, async () => {
      await open();
      const dialog = page.getByRole('dialog', { name: title });
      await dialog.waitFor();
      await dialogFocusPlaced(page);
      assert.ok(await headerCovered(), 'the dialog lies over the header');
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'hidden', timeout: 2000 });
      if (title === 'Unfinished drafts' || title === 'Invoice preview') await closeToasts();
    });
  }
});
