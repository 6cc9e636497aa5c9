// The page's notices in Chromium against tovrin-host: a failure told while a dialog stays open is
// seen on top of the dialog, however far the page is scrolled, and closing it leaves the dialog
// as it was; no control of a screen moves when a notice comes or goes; a double click or a double
// Enter on a notice's close button closes that notice and presses nothing else.
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SKIP_BROWSER, dismissToasts, startApp } from './support/harness.mjs';
import { prepareBusiness, saveClient, savePreset } from './support/editorData.mjs';
import { holdCommand } from './support/heldCommand.mjs';
import { pressMadeAt } from './support/keyMadeAt.mjs';
import { hiddenParts } from './support/noticeOnTop.mjs';

let app;
let page;
let backup;

const nav = (label) => page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: label }).first();
const dialog = (name) => page.getByRole('dialog', { name });
const notice = (title) => page.getByRole('region', { name: 'Notifications' }).locator('.cds--toast-notification').filter({ hasText: title });
const refuse = (route) => route.fulfill({ status: 400, body: 'The disk is full' });

async function openSettingsTab(name) {
  await nav('Settings').click();
  await page.getByRole('tab', { name }).click();
}

/** The boxes of the controls the screen shows, by name. */
const controlBoxes = () =>
  page.locator('#main-content').evaluate((main) =>
    Array.from(main.querySelectorAll('a[href], button, input, select, textarea, [role="tab"], [role="combobox"]'))
      .filter((c) => c.checkVisibility({ visibilityProperty: true }))
      .map((c) => {
        const r = c.getBoundingClientRect();
        return `${c.getAttribute('aria-label') ?? c.textContent.trim().slice(0, 30)} ${r.x},${r.y} ${r.width}x${r.height}`;
      }),
  );

before(async () => {
  if (SKIP_BROWSER) return;
  app = await startApp();
  await prepareBusiness(app);
  // Lists long enough for the screens to scroll.
  for (let i = 1; i <= 20; i += 1) {
    await saveClient(app, { name: `Client ${i}` });
    await savePreset(app, { description: `Preset ${i}`, ratePaise: 100 * i });
  }
  backup = join(app.home, 'Small.zip');
  await app.command('create_backup', { dest: backup });
  page = await app.newPage();
  await page.getByRole('heading', { name: /^New invoice/ }).waitFor();
});

after(async () => {
  if (page) assert.deepEqual(page.errors, []);
  await app?.stop();
});

describe('a failure told while a dialog stays open', { skip: SKIP_BROWSER }, () => {
  // [dialog, how it is opened and filled (answers what it must keep), the refused command, the press, the failure's title, how it is left]
  const DIALOGS = [
    {
      name: 'New bank account',
      open: async () => {
        await nav('New invoice').click();
        await page.getByRole('button', { name: 'Add bank account' }).click();
        await dialog('New bank account').getByLabel('Bank name').fill('Held Bank');
        await dialog('New bank account').getByLabel('Account number').fill('5010001234');
        await dialog('New bank account').getByLabel('IFSC').fill('HDFC0000123');
        return dialog('New bank account').getByLabel('Bank name');
      },
      command: 'save_bank',
      press: 'Save account',
      title: 'Could not save bank account',
      leave: 'Cancel',
    },
    {
      name: 'New item preset',
      open: async () => {
        await nav('Clients').click();
        await page.getByRole('tab', { name: 'Item presets' }).click();
        await page.getByRole('button', { name: 'Add preset' }).click();
        await dialog('New item preset').getByLabel('Description').fill('Held preset');
        await dialog('New item preset').getByLabel('Amount (₹)').fill('100');
        return dialog('New item preset').getByLabel('Description');
      },
      command: 'save_item_preset',
      press: 'Save preset',
      title: 'Could not save preset',
      leave: 'Cancel',
    },
    {
      name: 'Reset all data?',
      open: async () => {
        await openSettingsTab('Data');
        await page.getByRole('button', { name: 'Reset all data…' }).click();
        await dialog('Reset all data?').getByLabel('Type RESET to confirm').fill('RESET');
        return dialog('Reset all data?').getByLabel('Type RESET to confirm');
      },
      command: 'reset_all_data',
      press: 'Delete everything and restart',
      title: 'Could not reset',
      leave: 'Cancel',
    },
    {
      name: 'Restart to finish restoring',
      open: async () => {
        await openSettingsTab('Data');
        await app.queueDialogs([backup], { clear: true });
        await page.getByRole('button', { name: 'Restore from backup…' }).click();
        await dialog('Restore from this backup?').getByRole('button', { name: 'Check and restore' }).click();
        await dialog('Restart to finish restoring').waitFor({ timeout: 30_000 });
        return null;
      },
      command: 'restart_app',
      press: 'Restart now',
      title: 'Could not restart Tovrin',
      leave: 'Later',
      after: async () => {
        await page.getByRole('button', { name: 'Cancel restore' }).click();
        await page.getByText('A restore is waiting for a restart').waitFor({ state: 'hidden' });
      },
    },
  ];
  for (const d of DIALOGS) {
    for (const scrolled of [false, true]) {
      it(`${d.name}, ${d.command} refused, the page ${scrolled ? 'scrolled to its end' : 'at its top'}: seen on top, closed, the dialog kept`, async () => {
        await dismissToasts(page);
        const kept = await d.open();
        const shown = dialog(d.name);
        const value = kept && (await kept.inputValue());
        const scrollY = await page.evaluate((end) => {
          window.scrollTo(0, end ? document.documentElement.scrollHeight : 0);
          return window.scrollY;
        }, scrolled);
        assert.ok(scrolled ? scrollY > 200 : scrollY === 0, `scrolled to ${scrollY}`);
        await page.route(`**/ipc/${d.command}`, refuse);
        try {
          await shown.getByRole('button', { name: d.press }).click();
          const told = notice(d.title);
          await told.waitFor();
          assert.deepEqual(await hiddenParts(told), [], 'seen on top');
          // Closed by its button: the dialog stays open with what was typed, and keeps the focus.
          await told.getByRole('button').click();
          await told.waitFor({ state: 'detached' });
          assert.ok(await shown.isVisible(), 'the dialog is still open');
          if (kept) assert.equal(await kept.inputValue(), value);
          assert.ok(await shown.evaluate((el) => el.contains(document.activeElement)), 'the focus is in the dialog');
          await shown.getByRole('button', { name: d.press }).and(page.locator(':enabled')).waitFor();
        } finally {
          await page.unroute(`**/ipc/${d.command}`);
        }
        await shown.getByRole('button', { name: d.leave }).click();
        await shown.waitFor({ state: 'hidden' });
        await d.after?.();
      });
    }
  }
});

describe('a notice floats over the screen', { skip: SKIP_BROWSER }, () => {
  // The theme is switched on screen at once; its save is held, then refused.
  async function refusedThemeSave() {
    const save = await holdCommand(page, 'save_settings', refuse);
    try {
      const asked = page.waitForRequest('**/ipc/save_settings');
      await page.getByRole('button', { name: /^Switch to (dark|light) theme$/ }).click();
      await asked;
      return save;
    } catch (e) {
      await save.stop();
      throw e;
    }
  }

  // [screen, how it is reached and ready]
  const SCREENS = [
    ['the editor', async () => {
      await nav('New invoice').click();
      await page.getByText(/^Page 1 of 1/).waitFor({ timeout: 30_000 });
    }],
    ['the Clients screen', async () => {
      await nav('Clients').click();
      await page.getByRole('tab', { name: 'Clients' }).click();
      await page.getByRole('cell', { name: 'Client 20', exact: true }).waitFor();
    }],
  ];
  for (const [screen, reach] of SCREENS) {
    it(`moves none of ${screen}'s controls when it comes and when it is closed`, async () => {
      await dismissToasts(page);
      await reach();
      const save = await refusedThemeSave();
      const before = await controlBoxes();
      try {
        await save.answer();
      } finally {
        await save.stop();
      }
      const told = notice('Could not save the theme');
      await told.waitFor();
      assert.deepEqual(await controlBoxes(), before, 'as it came');
      await told.getByRole('button').click();
      await told.waitFor({ state: 'detached' });
      assert.deepEqual(await controlBoxes(), before, 'once closed');
    });
  }

  it('closes at the first click of a double click on its close button, and the second reaches nothing under it', async () => {
    await dismissToasts(page);
    await SCREENS[1][1]();
    const save = await refusedThemeSave();
    await save.answer().finally(() => save.stop());
    const told = notice('Could not save the theme');
    await told.waitFor();
    // The page scrolled so that "Add client" lies under the close button.
    const close = await told.getByRole('button').boundingBox();
    const [x, y] = [close.x + close.width / 2, close.y + close.height / 2];
    const add = page.getByRole('button', { name: 'Add client' });
    const box = await add.boundingBox();
    await page.evaluate((by) => window.scrollBy(0, by), box.y + box.height / 2 - y);
    const under = () => page.evaluate(([px, py]) => document.elementsFromPoint(px, py).find((e) => !e.closest('.tovrin-toasts'))?.closest('button')?.textContent.trim() ?? null, [x, y]);
    assert.equal(await under(), 'Add client');
    await add.evaluate((el) => {
      window.reached = [];
      for (const type of ['pointerdown', 'mousedown', 'mouseup', 'click', 'focus']) el.addEventListener(type, () => window.reached.push(type));
    });
    await page.mouse.dblclick(x, y);
    await told.waitFor({ state: 'detached' });
    const closedAt = await page.evaluate(() => performance.now());
    assert.deepEqual(await page.evaluate(() => window.reached), [], 'nothing reached "Add client"');
    assert.equal(await dialog('New client').count(), 0);
    assert.equal(await page.evaluate(([px, py]) => document.elementFromPoint(px, py).closest('button')?.textContent.trim(), [x, y]), 'Add client');
    // A click of its own, made once a double click's time is over, presses the control again.
    await page.waitForFunction((t) => performance.now() > t + 400, closedAt);
    await page.mouse.click(x, y);
    await dialog('New client').waitFor();
    await dialog('New client').getByRole('button', { name: 'Cancel' }).click();
    await dialog('New client').waitFor({ state: 'hidden' });
  });

  it('closes on Enter on its close button, the focus goes back to the screen, and a second Enter made 50 ms later presses nothing', async () => {
    await dismissToasts(page);
    await SCREENS[1][1]();
    const add = page.getByRole('button', { name: 'Add client' });
    await add.focus();
    const save = await refusedThemeSave();
    await save.answer().finally(() => save.stop());
    const told = notice('Could not save the theme');
    await told.waitFor();
    await told.getByRole('button').focus();
    const at = Date.now();
    await pressMadeAt(page, 'Enter', at);
    await pressMadeAt(page, 'Enter', at + 50);
    await told.waitFor({ state: 'detached' });
    // Back where the focus last was on the screen, which the second Enter leaves alone.
    await page.waitForFunction(() => document.activeElement && document.activeElement !== document.body);
    assert.equal(await dialog('New client').count(), 0, 'no dialog opened');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Add client');
  });
});
