// Every action that stores something acts once per press, in Chromium against tovrin-host: real
// double clicks (two mouse clicks 15, 40 and 150 ms apart at the same spot) and Enter pressed
// twice on every storing dialog and button send its command once, also when the page gets the
// second Enter long after it was pressed, and Enter held down on a dialog's button stores once
// while Space held on the page scrolls it on; a shortcut pressed right after a dialog was closed
// acts; a dialog that is checking a backup stays on screen through Escape, also on a slow
// machine; a press whose save failed is sent again when pressed at once. Commands are counted as
// the page sends them.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SKIP_BROWSER, dismissToasts, startApp } from './support/harness.mjs';
import { connectSite, invoiceInput, registeredBusiness, seedSite } from './support/erpnextData.mjs';
import { startFakeErpnext } from './support/fakeErpnext.mjs';
import { until } from './support/until.mjs';
import { dialogFocusPlaced } from './support/dialogFocus.mjs';
import { holdCommand } from './support/heldCommand.mjs';
import { holdMadeAt, pressMadeAt } from './support/keyMadeAt.mjs';

let app;
let site;
let page;
let backup;
let out;
/** How many times the page sent each command. */
const sent = new Map();
const count = (command) => sent.get(command) ?? 0;
const sleep = (ms) => new Promise((r) => setTimeout(r, Math.max(0, ms)));

const nav = (label) => page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: label }).first();
const dialog = (name) => page.getByRole('dialog', { name });

async function openSettingsTab(name) {
  await nav('Settings').click();
  await page.getByRole('tab', { name }).click();
}

async function openInvoice(number) {
  await nav('Invoices').click();
  await page.getByRole('link', { name: number, exact: true }).click();
  await page.getByRole('toolbar', { name: 'Invoice actions' }).waitFor();
  // The list takes the click only once it is read afresh; the invoice opened is the one named.
  assert.equal(await page.locator('[data-screen="invoice"] h1').textContent(), number);
}

async function editor() {
  await nav('New invoice').click();
  await page.getByRole('heading', { name: 'New invoice' }).waitFor();
}

/**
 * Presses `button` twice as a person does: two mouse clicks `how` ms apart at its centre, or
 * 'Enter' twice 50 ms apart with the focus on it. Answers when the page had handled the first press (by then).
 */
async function pressTwice(button, how) {
  if (how === 'Enter') {
    // A dialog places the focus itself while it opens: the button is focused after.
    await dialogFocusPlaced(page);
    await button.focus();
    assert.ok(await button.evaluate((el) => document.activeElement === el), 'the button has the focus');
    // Made 50 ms apart, however late a busy page gets the second.
    const at = Date.now();
    await pressMadeAt(page, 'Enter', at);
    const handled = Date.now();
    await pressMadeAt(page, 'Enter', at + 50);
    return handled;
  }
  // Where the button rests once its dialog has moved in (a trial click waits for it to stand still).
  await button.click({ trial: true });
  const box = await button.boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.click(x, y);
  const handled = Date.now();
  await sleep(how);
  // The pointer counts it as the second click of a double click, as the desktop does for a second
  // click at the same spot within its double-click time, however late the page gets it.
  await page.mouse.down({ clickCount: 2 });
  await page.mouse.up({ clickCount: 2 });
  return handled;
}

before(async () => {
  if (SKIP_BROWSER) return;
  site = await startFakeErpnext();
  await seedSite(site);
  app = await startApp({ onboarded: true, settings: registeredBusiness });
  for (const n of [1, 2, 3, 4, 5, 6]) await app.command('issue_invoice', { input: invoiceInput(n), renderPrefs: {} });
  await connectSite(app, site);
  out = join(app.home, 'out');
  mkdirSync(out, { recursive: true });
  backup = join(out, 'Small.zip');
  await app.command('create_backup', { dest: backup });
  page = await app.newPage();
  // Every command is counted; a restart or a reset is answered here, so the test's data stays.
  await page.route('**/ipc/**', async (route) => {
    const command = decodeURIComponent(new URL(route.request().url()).pathname.split('/').pop());
    sent.set(command, count(command) + 1);
    if (command === 'restart_app' || command === 'reset_all_data') await route.fulfill({ status: 200, contentType: 'application/json', body: 'null' });
    else await route.continue().catch(() => {});
  });
});

after(async () => {
  if (page) assert.deepEqual(page.errors, []);
  await app?.stop();
  await site?.stop();
});

describe('a storing action acts once per press', { skip: SKIP_BROWSER }, () => {
  const PRESSES = [15, 40, 150, 'Enter'];
  // [what, the command it sends, how press i is set up (the screen is reached at the first; answers the button to press), how its end shows, commands it must never send]
  const ACTIONS = [
    {
      what: 'Record payment',
      command: 'record_payment',
      setUp: async (i) => {
        if (i === 0) await openInvoice('INV/2026-001');
        await page.getByRole('toolbar', { name: 'Invoice actions' }).getByRole('button', { name: 'Record payment' }).click();
        const d = dialog('Record payment for INV/2026-001');
        await d.getByLabel('Amount received (₹)').fill('1');
        return d.getByRole('button', { name: 'Record payment' });
      },
      ended: () => dialog('Record payment for INV/2026-001').waitFor({ state: 'hidden' }),
    },
    {
      what: 'Save account',
      command: 'save_bank',
      setUp: async (i) => {
        if (i === 0) await openSettingsTab('Bank & payments');
        await page.getByRole('button', { name: 'Add bank account' }).click();
        const d = dialog('New bank account');
        await d.getByLabel('Bank name').fill(`Twice Bank ${i}`);
        await d.getByLabel('Account number').fill(`501000123${i}`);
        await d.getByLabel('IFSC').fill('HDFC0000123');
        return d.getByRole('button', { name: 'Save account' });
      },
      ended: () => dialog('New bank account').waitFor({ state: 'hidden' }),
    },
    {
      what: 'Save client',
      command: 'save_client',
      setUp: async (i) => {
        if (i === 0) {
          await nav('Clients').click();
          await page.getByRole('tab', { name: 'Clients' }).click();
        }
        await page.getByRole('button', { name: 'Add client' }).click();
        const d = dialog('New client');
        await d.getByLabel('Client name').fill(`Twice Client ${i}`);
        return d.getByRole('button', { name: 'Save client' });
      },
      ended: () => dialog('New client').waitFor({ state: 'hidden' }),
    },
    {
      what: 'Save preset',
      command: 'save_item_preset',
      setUp: async (i) => {
        if (i === 0) {
          await nav('Clients').click();
          await page.getByRole('tab', { name: 'Item presets' }).click();
        }
        await page.getByRole('button', { name: 'Add preset' }).click();
        const d = dialog('New item preset');
        await d.getByLabel('Description').fill(`Twice preset ${i}`);
        await d.getByLabel('Amount (₹)').fill('100');
        return d.getByRole('button', { name: 'Save preset' });
      },
      ended: () => dialog('New item preset').waitFor({ state: 'hidden' }),
    },
    {
      what: 'Cancel invoice',
      command: 'cancel_invoice',
      setUp: async (i) => {
        const number = `INV/2026-00${3 + i}`;
        await openInvoice(number);
        await page.getByRole('toolbar', { name: 'Invoice actions' }).getByRole('button', { name: 'More actions' }).click();
        await page.getByRole('menuitem', { name: 'Cancel invoice' }).click();
        return dialog(`Cancel invoice ${number}?`).getByRole('button', { name: 'Cancel invoice' });
      },
      ended: () => page.getByRole('dialog').waitFor({ state: 'hidden' }),
    },
    {
      what: 'Save as default (template)',
      command: 'save_settings',
      setUp: async (i) => {
        if (i === 0) await editor();
        await page.locator('.tovrin-page-setup').getByRole('button').first().click();
        const d = dialog('Choose a template');
        await d.getByRole('group', { name: 'Templates' }).getByRole('button').nth(1 + (i % 2)).click();
        return d.getByRole('button', { name: 'Save as default' });
      },
      ended: async () => {
        const d = dialog('Choose a template');
        await d.getByRole('button', { name: 'Saved as default' }).waitFor();
        await d.getByRole('button', { name: 'Done' }).click();
        await d.waitFor({ state: 'hidden' });
      },
    },
    {
      what: 'Check and restore',
      command: 'restore_backup',
      never: ['restart_app'],
      setUp: async (i) => {
        if (i === 0) await openSettingsTab('Data');
        await app.queueDialogs([backup], { clear: true });
        await page.getByRole('button', { name: 'Restore from backup…' }).click();
        return dialog('Restore from this backup?').getByRole('button', { name: 'Check and restore' });
      },
      ended: async () => {
        const ready = dialog('Restart to finish restoring');
        await ready.waitFor({ timeout: 30000 });
        await ready.getByRole('button', { name: 'Later' }).click();
        await page.getByRole('button', { name: 'Cancel restore' }).click();
        await page.getByText('A restore is waiting for a restart').waitFor({ state: 'hidden' });
      },
    },
    {
      what: 'Delete everything and restart',
      command: 'reset_all_data',
      setUp: async () => {
        await openSettingsTab('Data');
        await page.getByRole('button', { name: 'Reset all data…' }).click();
        const d = dialog('Reset all data?');
        await d.locator('#resetConfirm').fill('RESET');
        return d.getByRole('button', { name: 'Delete everything and restart' });
      },
      // The restart is answered without restarting: the page is loaded afresh instead.
      ended: async () => {
        await until(() => count('restart_app') > 0, 'the restart');
        await page.goto(app.pageUrl());
      },
    },
    {
      what: 'Start new series',
      command: 'start_new_series',
      setUp: async (i) => {
        if (i === 0) await openSettingsTab('Numbering');
        await page.getByLabel('New series prefix').fill(`TW${i}/`);
        // A second question would be answered too, so a second start would go through.
        await app.queueDialogs(['Ok', 'Ok'], { clear: true });
        return page.getByRole('button', { name: 'Start new series' });
      },
      ended: () => page.getByRole('button', { name: 'Start new series' }).and(page.locator(':enabled')).waitFor(),
    },
    {
      what: 'Save ERPNext settings',
      command: 'erpnext_save_config',
      setUp: async (i) => {
        if (i === 0) await openSettingsTab('Integrations');
        return page.getByRole('button', { name: 'Save ERPNext settings' });
      },
      ended: () => page.getByRole('button', { name: 'Save ERPNext settings' }).and(page.locator(':enabled')).waitFor(),
    },
    {
      what: 'Send as draft (ERPNext)',
      command: 'erpnext_push_invoice',
      setUp: async (i) => {
        if (i === 0) await openInvoice('INV/2026-002');
        return page.getByRole('button', { name: /^(Re-send as draft|Send as draft)$/ });
      },
      ended: () => page.getByRole('button', { name: 'Re-send as draft' }).and(page.locator(':enabled')).waitFor({ timeout: 15000 }),
    },
  ];

  for (const a of ACTIONS) {
    it(`${a.what}: ${a.command} once for a double click at ${PRESSES.slice(0, 3).join(', ')} ms and for Enter twice`, async () => {
      const before = count(a.command);
      const never = Object.fromEntries((a.never ?? []).map((c) => [c, count(c)]));
      const each = [];
      let pressedAt = 0;
      for (const [i, how] of PRESSES.entries()) {
        const button = await a.setUp(i);
        await button.waitFor();
        const start = count(a.command);
        // Presses closer together than a double click's time are one double click, whatever came
        // between: the page gets this one well after it handled the last one.
        await sleep(pressedAt + 450 - Date.now());
        pressedAt = await pressTwice(button, how);
        await until(() => count(a.command) > start, `${a.command} after ${how}`);
        await a.ended();
        // A negative check: both presses have been handled, and a command the second one started
        // would be on its way by now; none may come.
        await sleep(100);
        each.push(`${how}: ${count(a.command) - start}`);
      }
      await dismissToasts(page);
      assert.equal(count(a.command) - before, PRESSES.length, `${a.command} per press (${each.join(', ')})`);
      for (const [c, n] of Object.entries(never)) assert.equal(count(c), n, `${c} was sent`);
    });
  }
});

describe('a shortcut right after a dialog closed acts', { skip: SKIP_BROWSER }, () => {
  const lines = () => page.getByRole('group', { name: /^Line \d+$/ }).count();
  const KEYS = [
    ['Control+l', 'a line is added', async (b) => (await lines()) === b.lines + 1],
    ['Control+Enter', 'the invoice is issued', async (b) => count('issue_invoice') === b.issued + 1],
  ];
  for (const [key, what, acted] of KEYS) {
    it(`${key} pressed at once after "Done" in "Choose a template": ${what}`, async () => {
      await editor();
      await page.getByLabel('Client name', { exact: true }).fill('Walk-in');
      await page.getByLabel('Description').first().fill('Design work');
      await page.getByLabel('Amount (₹)').first().fill('500');
      await app.queueDialogs([join(out, `after-done-${key}.pdf`)], { clear: true });
      await page.locator('.tovrin-page-setup').getByRole('button').first().click();
      const picker = dialog('Choose a template');
      // Another template: the preview is drawn again as the dialog closes.
      const tiles = picker.getByRole('group', { name: 'Templates' }).getByRole('button');
      await tiles.nth(key === 'Control+l' ? 2 : 3).click();
      const b = { lines: await lines(), issued: count('issue_invoice') };
      // A mouse click as a person makes it: the key follows as soon as the button is let go.
      const done = picker.getByRole('button', { name: 'Done' });
      await done.click({ trial: true });
      const box = await done.boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await page.keyboard.press(key);
      await until(() => acted(b), what, 5000);
      await dismissToasts(page);
    });
  }
});

describe('a dialog checking a backup stays', { skip: SKIP_BROWSER }, () => {
  it('Escape right after "Check and restore", on a slowed page with the check held, leaves the dialog on screen', async () => {
    await openSettingsTab('Data');
    let held = Promise.resolve();
    let release = () => {};
    await page.route('**/ipc/restore_backup', async (route) => {
      await held;
      await route.fallback();
    });
    const cdp = await page.context().newCDPSession(page);
    try {
      for (const when of ['at once', 'once "Checking the backup…" shows']) {
        held = new Promise((r) => (release = r));
        await app.queueDialogs([backup], { clear: true });
        await page.getByRole('button', { name: 'Restore from backup…' }).click();
        const d = dialog('Restore from this backup?');
        const check = d.getByRole('button', { name: 'Check and restore' });
        await check.click({ trial: true });
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 8 });
        const box = await check.boundingBox();
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
        if (when !== 'at once') await d.getByRole('button', { name: 'Checking the backup…' }).waitFor();
        await page.keyboard.press('Escape');
        // A negative check: Escape must not close the dialog within this time on the slowed page.
        await sleep(300);
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
        assert.ok(await d.isVisible(), `Escape ${when} closed the dialog`);
        release();
        const ready = dialog('Restart to finish restoring');
        await ready.waitFor({ timeout: 30000 });
        await ready.getByRole('button', { name: 'Later' }).click();
        await page.getByRole('button', { name: 'Cancel restore' }).click();
        await page.getByText('A restore is waiting for a restart').waitFor({ state: 'hidden' });
      }
    } finally {
      release();
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 }).catch(() => {});
      await page.unroute('**/ipc/restore_backup');
    }
    await dismissToasts(page);
  });
});

/** The centre of `button` once it is in view and stands still. */
async function centre(button) {
  await button.click({ trial: true });
  const box = await button.boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

/** The editor on a new form (an earlier case may have left an issued invoice on it). */
async function newForm() {
  await nav('New invoice').click();
  await page.getByRole('heading', { name: /^New invoice|^Invoice / }).first().waitFor();
  if (!(await page.getByRole('heading', { name: 'New invoice' }).isVisible())) await page.keyboard.press('Control+N');
  await page.getByRole('heading', { name: 'New invoice' }).waitFor();
}

/** For a negative check: lets the page draw what it has been answered (two frames and a little after) before what must not have changed is read. */
const settled = async () => {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await sleep(100);
};

describe('a press that stores something new acts, however soon', { skip: SKIP_BROWSER }, () => {
  it('ERPNext settings: "Default item code" FIRST saved, changed to SECOND and saved 305 ms after the first press: SECOND is stored', async (t) => {
    await openSettingsTab('Integrations');
    const field = page.getByLabel('Default item code (optional)');
    const save = page.getByRole('button', { name: 'Save ERPNext settings' });
    const offered = save.and(page.locator(':enabled'));
    await offered.waitFor();
    await field.fill('FIRST');
    const start = count('erpnext_save_config');
    const answered = () => page.waitForResponse((r) => r.url().includes('/ipc/erpnext_save_config'));
    let answer = answered();
    const firstAt = Date.now();
    await page.mouse.click(...(await centre(save)));
    await answer;
    await offered.waitFor();
    await field.fill('SECOND');
    answer = answered();
    // Where the button is now (the field was scrolled into view to be typed in).
    const spot = await centre(save);
    await sleep(firstAt + 305 - Date.now());
    const apart = Date.now() - firstAt;
    await page.mouse.click(...spot);
    // A machine slower than the double-click time shows nothing of the old rule; the test still holds.
    if (apart >= 400) t.diagnostic(`the first save took ${apart} ms: the second press came after the double-click time`);
    await until(() => count('erpnext_save_config') === start + 2, `the second save (${apart} ms after the first press)`, 5000);
    await answer;
    await offered.waitFor();
    assert.equal((await app.command('erpnext_get_config')).defaultItemCode, 'SECOND');
    assert.equal(await field.inputValue(), 'SECOND');
    await dismissToasts(page);
  });
});

describe('a press that failed can be pressed again at once', { skip: SKIP_BROWSER }, () => {
  it('Settings: "Save settings" answered "database is locked", pressed again as soon as it is offered with the same form: the name is stored', async (t) => {
    await openSettingsTab('Business');
    const name = page.getByLabel('Name on invoice', { exact: true });
    const save = page.getByRole('button', { name: 'Save settings' });
    const offered = save.and(page.locator(':enabled'));
    await name.fill('Retried Traders');
    // The first save is refused by the core at once; the next goes through.
    let calls = 0;
    await page.route('**/ipc/save_settings', async (route) => {
      calls += 1;
      if (calls > 1) return route.fallback();
      await route.fulfill({ status: 500, contentType: 'text/plain', body: 'database is locked' });
    });
    try {
      const spot = await centre(save);
      const firstAt = Date.now();
      await page.mouse.click(...spot);
      await page.getByText('Could not save settings', { exact: true }).waitFor();
      await offered.waitFor();
      const apart = Date.now() - firstAt;
      await page.mouse.click(...spot);
      // A machine slower than the double-click time shows nothing of the old rule; the test still holds.
      if (apart >= 400) t.diagnostic(`the refusal took ${apart} ms: the second press came after the double-click time`);
      await until(() => calls === 2, `the second save (${apart} ms after the first press)`, 5000);
      await until(async () => (await app.command('get_settings')).vendorName === 'Retried Traders', 'the name stored', 5000);
    } finally {
      await page.unroute('**/ipc/save_settings');
    }
    await dismissToasts(page);
  });
});

describe('a press that stores acts once: the siblings', { skip: SKIP_BROWSER }, () => {
  const asked = () => count('plugin:dialog|message');

  const GAPS = [15, 150];
  /** A double click `ms` apart on `button`, whose action asks first: one question, one `command` (if any). */
  async function doubleClickAsksOnce(button, ms, ended, command) {
    // A second question would be answered too, so a second action would go through.
    await app.queueDialogs(['Ok', 'Ok'], { clear: true });
    const before = { asked: asked(), sent: command ? count(command) : 0 };
    const spot = await centre(button);
    await page.mouse.click(...spot);
    await sleep(ms);
    await page.mouse.click(...spot, { clickCount: 2 });
    await ended();
    // A negative check: both clicks have been handled, and a question or a call the second one
    // started would be on its way by now; none may come.
    await sleep(200);
    const after = { asked: asked() - before.asked, sent: command ? count(command) - before.sent : 1 };
    assert.deepEqual(after, { asked: 1, sent: 1 }, `double click ${ms} ms apart`);
  }

  it('a bank account\'s "Delete" double-clicked (15, 150 ms) asks once and sends delete_bank once', async () => {
    for (const ms of GAPS) {
      await app.command('save_bank', {
        bank: { id: null, label: '', bankName: `Double ${ms} Bank`, accountName: 'Lotus Studio', accountNo: `77${ms}`, branch: '', ifsc: 'HDFC0000123', isDefault: false },
      });
    }
    await nav('Clients').click();
    await openSettingsTab('Bank & payments');
    for (const ms of GAPS) {
      const row = page.getByRole('row').filter({ hasText: `Double ${ms} Bank` });
      await doubleClickAsksOnce(row.getByRole('button', { name: 'Delete' }), ms, () => row.waitFor({ state: 'detached' }), 'delete_bank');
    }
    await dismissToasts(page);
  });

  it('"Discard draft" double-clicked (15, 150 ms) asks once', async () => {
    for (const ms of GAPS) {
      await newForm();
      await page.getByLabel('Client name', { exact: true }).fill(`Discard ${ms} Traders`);
      // The toolbar stands still once the draft is saved.
      await page.getByText(/^Draft saved \d\d:\d\d$/).waitFor();
      const cleared = () => until(async () => (await page.getByLabel('Client name', { exact: true }).inputValue()) === '', 'the form cleared');
      await doubleClickAsksOnce(page.getByRole('button', { name: 'Discard draft' }), ms, cleared);
    }
    await dismissToasts(page);
  });

  it('Margins → Narrow while "Save as default" is saved is kept when the save answers', async () => {
    await newForm();
    const size = page.getByLabel('Page size');
    const margins = page.getByLabel('Margins');
    // A page setup other than the default, with margins other than Narrow.
    const chosenSize = (await size.inputValue()) === 'A4' ? 'LETTER' : 'A4';
    await size.selectOption(chosenSize);
    if ((await margins.inputValue()) === 'narrow') await margins.selectOption('normal');
    const sentMargins = await margins.inputValue();
    let release = () => {};
    const held = new Promise((r) => (release = r));
    await page.route('**/ipc/save_settings', async (route) => {
      await held;
      await route.fallback();
    });
    try {
      const asked = page.waitForRequest('**/ipc/save_settings');
      await page.locator('.tovrin-page-setup').getByRole('button', { name: 'Save as default' }).click();
      await asked;
      await margins.selectOption('narrow');
      const reloaded = page.waitForResponse((r) => r.url().includes('/ipc/get_settings'));
      release();
      await reloaded;
      await settled();
    } finally {
      release();
      await page.unroute('**/ipc/save_settings');
    }
    const stored = JSON.parse((await app.command('get_settings')).renderPrefs);
    assert.deepEqual([stored.pageSize, stored.margins], [chosenSize, sentMargins], 'the default saved is what was chosen at the press');
    assert.deepEqual([await size.inputValue(), await margins.inputValue()], [chosenSize, 'narrow'], 'the page setup shown');
    await page.locator('.tovrin-page-setup').getByRole('button', { name: 'Save as default' }).waitFor();
  });
});

describe('a press counts from when it was made, however late the page gets it', { skip: SKIP_BROWSER }, () => {
  // Enter made 50 ms after the first, handed to the page only once the first press's command,
  // held for more than the double-press time, has been answered and its end drawn.
  const CASES = [
    {
      what: '"Save client": the second Enter reaches "Add client" once the dialog has closed, and opens no new dialog',
      command: 'save_client',
      setUp: async () => {
        await nav('Clients').click();
        await page.getByRole('tab', { name: 'Clients' }).click();
        await page.getByRole('button', { name: 'Add client' }).click();
        const d = dialog('New client');
        await d.getByLabel('Client name').fill('Late Enter Traders');
        await dialogFocusPlaced(page);
        return d.getByRole('button', { name: 'Save client' });
      },
      ended: async () => {
        await dialog('New client').waitFor({ state: 'hidden' });
        const opener = page.getByRole('button', { name: 'Add client' });
        await until(() => opener.evaluate((el) => document.activeElement === el), 'the focus back on "Add client"');
      },
      unchanged: async () => assert.equal(await dialog('New client').count(), 0, 'a new "New client" dialog opened'),
    },
    {
      what: '"Save ERPNext settings": the second Enter reaches it offered again, and saves nothing',
      command: 'erpnext_save_config',
      setUp: async () => {
        await openSettingsTab('Integrations');
        const save = page.getByRole('button', { name: 'Save ERPNext settings' });
        await save.and(page.locator(':enabled')).waitFor();
        return save;
      },
      ended: () => page.getByRole('button', { name: 'Save ERPNext settings' }).and(page.locator(':enabled')).waitFor(),
      unchanged: async () => {},
    },
  ];
  for (const c of CASES) {
    it(c.what, async () => {
      const button = await c.setUp();
      await button.focus();
      const start = count(c.command);
      // Let through to the counting route once answered.
      const held = await holdCommand(page, c.command, (route) => route.fallback());
      try {
        const asked = page.waitForRequest(`**/ipc/${c.command}`);
        const at = Date.now();
        await pressMadeAt(page, 'Enter', at);
        await asked;
        // Held past the double-press time: the page gets the second press later than that after the first.
        await sleep(at + 450 - Date.now());
        await held.answer();
        await c.ended();
        await pressMadeAt(page, 'Enter', at + 50);
        await settled();
      } finally {
        await held.stop();
      }
      assert.equal(count(c.command) - start, 1, `${c.command} per press`);
      await c.unchanged();
      await dismissToasts(page);
    });
  }
});

describe('a dialog closed by another of its buttons: the repeat of that press opens nothing', { skip: SKIP_BROWSER }, () => {
  // Enter made 50 ms after the first, handed to the page once the dialog has closed and the focus
  // is back on its opener.
  for (const button of ['Cancel', 'Close']) {
    it(`Enter twice on "${button}" of "New client"`, async () => {
      await nav('Clients').click();
      await page.getByRole('tab', { name: 'Clients' }).click();
      const opener = page.getByRole('button', { name: 'Add client' });
      await opener.click();
      const d = dialog('New client');
      await dialogFocusPlaced(page);
      await d.getByRole('button', { name: button, exact: true }).focus();
      const at = Date.now();
      await pressMadeAt(page, 'Enter', at);
      await d.waitFor({ state: 'hidden' });
      await until(() => opener.evaluate((el) => document.activeElement === el), 'the focus back on "Add client"');
      await pressMadeAt(page, 'Enter', at + 50);
      await settled();
      assert.equal(await dialog('New client').count(), 0, 'a new "New client" dialog opened');
    });
  }
});

describe('a key held down presses once', { skip: SKIP_BROWSER }, () => {
  // Enter held on a dialog's button: its first keydown stores and closes the dialog, the focus goes
  // back to the opener, and the key's repeats, made past the double-press time as the system
  // repeats a held key, come there before its release.
  const CASES = [
    {
      what: '"Save client" of "New client"',
      command: 'save_client',
      dialog: 'New client',
      opener: async () => {
        await nav('Clients').click();
        await page.getByRole('tab', { name: 'Clients' }).click();
        return page.getByRole('button', { name: 'Add client' });
      },
      fill: (d) => d.getByLabel('Client name').fill('Held Enter Traders'),
      button: 'Save client',
    },
    {
      what: '"Record payment"',
      command: 'record_payment',
      // Whichever invoice the click on the list opened: the list may still move under the pointer.
      dialog: /^Record payment for INV\/2026-/,
      opener: async () => {
        await openInvoice('INV/2026-001');
        return page.getByRole('toolbar', { name: 'Invoice actions' }).getByRole('button', { name: 'Record payment' });
      },
      fill: (d) => d.getByLabel('Amount received (₹)').fill('1'),
      button: 'Record payment',
    },
  ];
  for (const c of CASES) {
    it(`Enter held on ${c.what}: ${c.command} once, and the dialog does not open again`, async () => {
      const opener = await c.opener();
      await opener.click();
      const d = dialog(c.dialog);
      await c.fill(d);
      await dialogFocusPlaced(page);
      await d.getByRole('button', { name: c.button, exact: true }).focus();
      const start = count(c.command);
      const at = Date.now();
      const held = await holdMadeAt(page, 'Enter', at);
      await d.waitFor({ state: 'hidden' });
      await until(() => opener.evaluate((el) => document.activeElement === el), 'the focus back on the opener');
      for (const ms of [660, 700, 740, 780]) await held.repeat(at + ms);
      await held.release(at + 800);
      await settled();
      assert.equal(count(c.command) - start, 1, `${c.command} per press`);
      assert.equal(await dialog(c.dialog).count(), 0, 'the dialog opened again');
      await dismissToasts(page);
    });
  }
  it('Space held on the page, the focus on its heading: the page scrolls on', async () => {
    await nav('Invoices').click();
    const heading = page.getByRole('heading', { level: 1, name: 'Invoices' });
    await heading.click();
    const size = page.viewportSize();
    // A window a few rows high: the list is several screens long.
    await page.setViewportSize({ width: size.width, height: 240 });
    try {
      const scroll = () => page.evaluate(() => {
        const s = document.scrollingElement;
        return { top: s.scrollTop, screen: s.clientHeight, end: s.scrollHeight - s.clientHeight };
      });
      const { screen, end } = await scroll();
      assert.ok(end >= 3 * screen, `the page is ${end} px longer than the window, ${screen} px`);
      const at = Date.now();
      const held = await holdMadeAt(page, ' ', at);
      for (let ms = 500; ms <= 1000; ms += 50) await held.repeat(at + ms);
      await held.release(at + 1050);
      await until(async () => (await scroll()).top >= 2 * screen, 'the page scrolled past two screens');
      assert.ok(await heading.evaluate((el) => document.activeElement === el), 'the focus stays on the heading');
    } finally {
      await page.setViewportSize(size);
    }
  });
});
