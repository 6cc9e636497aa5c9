// Browser tests of where the focus goes after a keyboard action whose control goes away, is
// disabled while it works or changes the screen (never to the page itself), of one Escape on a
// dialog's close button, of the navigation at the narrow window sizes the window allows, and of
// the hovered client row's contrast. Chromium against tovrin-host, keyboard only where it counts.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SKIP_BROWSER, dismissToasts, startApp } from './support/harness.mjs';
import { prepareBusiness, saveClient, savePreset } from './support/editorData.mjs';
import { invoiceInput } from './support/invoiceBook.mjs';
import { dialogFocusPlaced } from './support/dialogFocus.mjs';

const require = createRequire(new URL('../ui/package.json', import.meta.url));
const AXE = require.resolve('axe-core/axe.min.js');

let app;
let page;

const nav = (label) => page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: label }).first();
const toolbar = () => page.getByRole('toolbar', { name: 'Invoice actions' });

/** The focused element: its tag, its name (label or text) and the text of its row or line, if any. */
const focused = () =>
  page.evaluate(() => {
    const a = document.activeElement;
    if (!a || a === document.body) return { tag: 'BODY', name: '', row: '' };
    const label = a.id ? document.querySelector(`label[for="${CSS.escape(a.id)}"]`)?.textContent : null;
    const labelledBy = a.getAttribute('aria-labelledby')?.split(' ').map((id) => document.getElementById(id)?.textContent ?? '').join(' ');
    return {
      tag: a.tagName,
      name: (a.getAttribute('aria-label') || labelledBy || label || a.textContent || '').trim(),
      row: (a.closest('tr, fieldset')?.getAttribute('aria-label') ?? a.closest('tr')?.textContent ?? '').trim(),
      section: a.closest('section[aria-label]')?.getAttribute('aria-label') ?? '',
    };
  });

/** Waits until the focus has left the page (or the time is up) and answers where it is. */
async function focusAfter(ms = 5000) {
  await page.waitForFunction(() => document.activeElement && document.activeElement !== document.body, null, { timeout: ms }).catch(() => {});
  return focused();
}

/** Moves the focus to `locator` with the keyboard's own means (focus, not a click). */
const focusOn = (locator) => locator.focus();

before(async () => {
  if (SKIP_BROWSER) return;
  app = await startApp({ onboarded: true });
  await prepareBusiness(app);
  const settings = await app.command('get_settings');
  await app.command('save_settings', { settings: { ...settings, theme: 'g10' } });
  for (const name of ['Asha Studio', 'Bharat Traders', 'Chola Prints']) await saveClient(app, { name, stateCode: '29' });
  for (const description of ['Consulting', 'Logo design']) await savePreset(app, { description, mode: 'fixed', ratePaise: 100000 });
  for (const [date, client] of [['2026-04-02', 'Asha Studio'], ['2026-04-03', 'Bharat Traders']]) {
    await app.command('issue_invoice', { input: invoiceInput({ date, client, lines: [['Design work', 1000]] }), renderPrefs: {} });
  }
  const [first] = (await app.command('list_invoices')).filter((r) => r.number === 'INV/2026-001');
  for (const paidOn of ['2026-04-05', '2026-04-06']) {
    await app.command('record_payment', { input: { invoiceId: first.id, paidOn, amountPaise: 10000, tdsPaise: 0, mode: 'upi', reference: '', notes: '' } });
  }
  await app.command('save_bank', {
    bank: { id: null, label: 'Spare', bankName: 'Union Bank', accountName: 'Lotus Studio', accountNo: '9988776655', branch: 'Fort', ifsc: 'UBIN0000123', isDefault: false },
  });
  page = await app.newPage();
  await page.getByRole('heading', { name: 'New invoice' }).waitFor();
});

after(async () => {
  await app?.stop();
});

describe('the focus after an action', { skip: SKIP_BROWSER }, () => {
  // Each case: where it starts, the keys, and where the focus must land.
  const cases = [
    {
      name: 'deleting a client goes to the Delete button of the next client',
      start: async () => {
        await nav('Clients').click();
        await focusOn(page.getByRole('row').filter({ hasText: 'Asha Studio' }).getByRole('button', { name: 'Delete' }));
      },
      act: async () => {
        await page.keyboard.press('Enter');
        const dialog = page.getByRole('dialog', { name: 'Delete client' });
        await dialog.waitFor();
        await dialogFocusPlaced(page);
        await dialog.getByRole('button', { name: 'Delete', exact: true }).focus();
        await page.keyboard.press('Enter');
        await page.getByRole('row').filter({ hasText: 'Asha Studio' }).waitFor({ state: 'detached' });
      },
      lands: (f) => f.name === 'Delete' && f.row.includes('Bharat Traders'),
    },
    {
      name: 'deleting the last client of the list goes to the one before it',
      start: () => focusOn(page.getByRole('row').filter({ hasText: 'Chola Prints' }).getByRole('button', { name: 'Delete' })),
      act: async () => {
        await page.keyboard.press('Enter');
        await page.getByRole('dialog', { name: 'Delete client' }).waitFor();
        await dialogFocusPlaced(page);
        await page.getByRole('dialog', { name: 'Delete client' }).getByRole('button', { name: 'Delete', exact: true }).focus();
        await page.keyboard.press('Enter');
        await page.getByRole('row').filter({ hasText: 'Chola Prints' }).waitFor({ state: 'detached' });
      },
      lands: (f) => f.name === 'Delete' && f.row.includes('Bharat Traders'),
    },
    {
      name: 'deleting an item preset goes to the next preset',
      start: async () => {
        await page.getByRole('tab', { name: 'Item presets' }).click();
        await focusOn(page.getByRole('row').filter({ hasText: 'Consulting' }).getByRole('button', { name: 'Delete' }));
      },
      act: async () => {
        await page.keyboard.press('Enter');
        await page.getByRole('dialog').waitFor();
        await dialogFocusPlaced(page);
        await page.getByRole('dialog').getByRole('button', { name: /^Delete/ }).last().focus();
        await page.keyboard.press('Enter');
        await page.getByRole('row').filter({ hasText: 'Consulting' }).waitFor({ state: 'detached' });
      },
      lands: (f) => f.name === 'Delete' && f.row.includes('Logo design'),
    },
    {
      name: 'Enter on an invoice number goes to the invoice page heading',
      start: async () => {
        await nav('Invoices').click();
        await focusOn(page.getByRole('link', { name: 'INV/2026-001', exact: true }));
      },
      act: async () => {
        await page.keyboard.press('Enter');
        await toolbar().waitFor();
      },
      lands: (f) => f.tag === 'H1' && f.name === 'INV/2026-001',
    },
    {
      name: 'deleting a payment goes to the next payment',
      start: () => focusOn(page.getByRole('button', { name: /^Delete payment of .* on 05 Apr 2026/ })),
      act: async () => {
        await page.keyboard.press('Enter');
        await page.getByRole('dialog', { name: 'Delete this payment?' }).waitFor();
        await dialogFocusPlaced(page);
        await page.getByRole('dialog', { name: 'Delete this payment?' }).getByRole('button', { name: 'Delete payment' }).focus();
        await page.keyboard.press('Enter');
        await page.getByRole('button', { name: /^Delete payment of .* on 05 Apr 2026/ }).waitFor({ state: 'detached' });
      },
      lands: (f) => /^Delete payment of .* on 06 Apr 2026/.test(f.name),
    },
    {
      name: 'recording the whole balance goes on in the invoice actions',
      start: () => focusOn(toolbar().getByRole('button', { name: 'Record payment' })),
      act: async () => {
        await page.keyboard.press('Enter');
        const dialog = page.getByRole('dialog', { name: /^Record payment for / });
        await dialog.waitFor();
        await dialogFocusPlaced(page);
        await dialog.getByRole('button', { name: 'Record payment' }).focus();
        await page.keyboard.press('Enter');
        await toolbar().getByRole('button', { name: 'Record payment' }).waitFor({ state: 'detached' });
      },
      lands: (f) => f.name === 'Export PDF',
    },
    {
      name: '"Export PDF" gets the focus back when the PDF is saved',
      start: async () => {
        await app.queueDialogs([join(app.home, 'exported.pdf')]);
        await focusOn(toolbar().getByRole('button', { name: 'Export PDF' }));
      },
      act: async () => {
        await page.keyboard.press('Enter');
        await page.getByText(/^Saved to /).waitFor({ timeout: 60000 });
      },
      lands: (f) => f.name === 'Export PDF',
    },
    {
      name: 'the JSON export from "More actions" goes back to the menu button',
      start: async () => {
        await app.queueDialogs([join(app.home, 'invoice.json')]);
        await focusOn(toolbar().getByRole('button', { name: 'More actions' }));
      },
      act: async () => {
        await page.keyboard.press('Enter');
        await page.getByRole('menuitem', { name: /JSON/ }).focus();
        await page.keyboard.press('Enter');
        await page.getByText(/invoice\.json/).first().waitFor();
      },
      lands: (f) => f.name === 'More actions',
    },
    {
      name: '"Back to invoices" goes to the link of the invoice just left',
      start: () => focusOn(page.getByRole('button', { name: 'Back to invoices' })),
      act: async () => {
        await page.keyboard.press('Enter');
        await page.getByRole('heading', { name: 'Invoices', level: 1 }).waitFor();
      },
      lands: (f) => f.tag === 'A' && f.name === 'INV/2026-001',
    },
    {
      name: '"Export CSV" gets the focus back when it has finished',
      start: async () => {
        await app.queueDialogs([join(app.home, 'ledger.csv')]);
        await focusOn(page.getByRole('button', { name: 'Export CSV' }));
      },
      act: async () => {
        await page.keyboard.press('Enter');
        await page.getByText(/^Exported 2 invoices/).waitFor();
      },
      lands: (f) => f.name === 'Export CSV',
    },
    {
      name: '"Remove line" goes to the next line\'s first field',
      start: async () => {
        await nav('New invoice').click();
        const add = page.getByRole('button', { name: 'Add line' });
        await add.focus();
        await page.keyboard.press('Enter');
        await page.keyboard.press('Enter');
        await focusOn(page.getByRole('group', { name: 'Line 1' }).getByRole('button', { name: 'Remove line' }));
      },
      act: () => page.keyboard.press('Enter'),
      lands: (f) => f.name === 'Particulars / description' && f.row === 'Line 1',
    },
    {
      name: 'removing the last line goes to "Add line"',
      start: () => focusOn(page.getByRole('group', { name: 'Line 2' }).getByRole('button', { name: 'Remove line' })),
      act: () => page.keyboard.press('Enter'),
      lands: (f) => f.name === 'Add line',
    },
    {
      name: 'picking an item in "Add from preset" stays on the picker drawn again',
      start: () => focusOn(page.getByRole('combobox', { name: 'Add from preset' })),
      act: async () => {
        await page.keyboard.type('logo', { delay: 40 });
        await page.getByRole('option', { name: 'Logo design' }).waitFor();
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => Array.from(document.querySelectorAll('.tovrin-line textarea')).some((t) => t.value === 'Logo design'));
      },
      lands: (f) => f.name === 'Add from preset',
    },
    {
      name: 'a confirmed "Discard draft" goes on in the editor\'s head',
      start: async () => {
        await app.queueDialogs(['Ok']);
        await focusOn(page.getByRole('button', { name: 'Discard draft' }));
      },
      act: async () => {
        await page.keyboard.press('Enter');
        await page.getByRole('button', { name: 'Discard draft' }).waitFor({ state: 'detached' });
      },
      lands: (f) => f.tag === 'BUTTON' && f.name !== 'Discard draft',
    },
    {
      name: 'Ctrl+Enter goes to the issued invoice\'s first action',
      start: async () => {
        await focusOn(page.getByLabel('Client name'));
        await page.keyboard.type('Deccan Foods', { delay: 20 });
        const line = page.getByRole('group', { name: 'Line 1' });
        await focusOn(line.getByLabel('Particulars / description'));
        await page.keyboard.type('Menu design', { delay: 20 });
        await focusOn(line.getByLabel('Amount (₹)'));
        await page.keyboard.type('2500', { delay: 40 });
        await page.getByText('Page 1 of 1').waitFor({ timeout: 30000 });
        await app.queueDialogs([join(app.home, 'issued.pdf')]);
      },
      act: async () => {
        await page.keyboard.press('Control+Enter');
        await page.getByText('Issued and read-only. Use the actions below to continue.').waitFor({ timeout: 60000 });
        await page.getByText(/^Saved to /).waitFor({ timeout: 60000 });
      },
      lands: (f) => f.section === 'Issued invoice actions' && f.tag === 'BUTTON',
    },
    {
      name: 'deleting a bank account goes to the next account',
      start: async () => {
        await nav('Settings').click();
        await page.getByRole('tab', { name: 'Bank & payments' }).click();
        await app.queueDialogs(['Ok']);
        await focusOn(page.getByRole('row').filter({ hasText: 'Canara Bank' }).getByRole('button', { name: /Delete/ }));
      },
      act: async () => {
        await page.keyboard.press('Enter');
        await page.getByRole('row').filter({ hasText: 'Canara Bank' }).waitFor({ state: 'detached' });
      },
      lands: (f) => /Delete/.test(f.name) && f.row.includes('Union Bank'),
    },
    {
      name: '"Start new series" gets the focus back when the series is started',
      start: async () => {
        await page.getByRole('tab', { name: 'Numbering' }).click();
        await app.queueDialogs(['Ok']);
        await focusOn(page.getByRole('button', { name: 'Start new series' }));
      },
      act: async () => {
        await page.keyboard.press('Enter');
        await page.getByText('New series started').waitFor();
      },
      lands: (f) => f.name === 'Start new series',
    },
    {
      name: '"Back up now" gets the focus back when the backup is written',
      start: async () => {
        await page.getByRole('tab', { name: 'Data' }).click();
        await app.queueDialogs([join(app.home, 'backup.zip')]);
        await focusOn(page.getByRole('button', { name: 'Back up now' }));
      },
      act: async () => {
        await page.keyboard.press('Enter');
        await page.getByRole('button', { name: 'Back up now' }).and(page.locator(':disabled')).waitFor({ timeout: 5000 }).catch(() => {});
        await page.getByRole('button', { name: 'Back up now' }).and(page.locator(':enabled')).waitFor();
      },
      lands: (f) => f.name === 'Back up now',
    },
  ];

  for (const c of cases) {
    it(c.name, async () => {
      await dismissToasts(page);
      await c.start();
      await c.act();
      const where = await focusAfter();
      assert.ok(c.lands(where), `the focus is on ${JSON.stringify(where)}`);
    });
  }
});

describe('the focus after the first-run setup', { skip: SKIP_BROWSER }, () => {
  it('"Finish setup" goes to the editor\'s heading', async () => {
    const fresh = await startApp();
    try {
      const setup = await fresh.newPage();
      await setup.getByRole('heading', { name: 'Set up Tovrin' }).waitFor();
      await setup.getByRole('radio', { name: 'Unregistered' }).check({ force: true });
      await setup.getByLabel('Name on invoice (required)').fill('Asha Design Studio');
      await setup.getByLabel('State of supply (your state)').selectOption('29');
      for (let step = 0; step < 3; step += 1) await setup.getByRole('button', { name: 'Next' }).click();
      await setup.getByRole('button', { name: 'Finish setup' }).focus();
      await setup.keyboard.press('Enter');
      await setup.getByRole('heading', { name: 'New invoice', level: 1 }).waitFor();
      await setup.waitForFunction(() => document.activeElement?.tagName === 'H1', null, { timeout: 5000 }).catch(() => {});
      assert.equal(await setup.evaluate(() => `${document.activeElement?.tagName} ${document.activeElement?.textContent}`), 'H1 New invoice');
    } finally {
      await fresh.stop();
    }
  });
});

describe('the dialogs and the window sizes', { skip: SKIP_BROWSER }, () => {
  it('closes a dialog with one Escape while its close button has the focus', async () => {
    await nav('Clients').click();
    await page.getByRole('tab', { name: 'Clients' }).click();
    // [the control that opens the dialog, how it is reached]
    for (const [opener, reach] of [
      [() => page.getByRole('button', { name: 'Add client' }), async () => {}],
      [() => page.getByRole('row').filter({ hasText: 'Bharat Traders' }).getByRole('button', { name: 'Delete' }), async () => {}],
      [() => page.getByRole('button', { name: 'Keyboard shortcuts (?)' }), () => nav('New invoice').click()],
    ]) {
      await reach();
      await opener().click();
      const dialog = page.locator('.cds--modal.is-visible');
      await dialog.waitFor();
      await dialogFocusPlaced(page);
      const close = dialog.locator('.cds--modal-close');
      await close.focus();
      await page.locator('.cds--modal.is-visible .cds--popover--open, .cds--modal.is-visible [role="tooltip"]').first().waitFor({ state: 'attached', timeout: 2000 }).catch(() => {});
      assert.ok(await close.evaluate((el) => document.activeElement === el), 'the close button has the focus');
      await page.keyboard.press('Escape');
      await page.locator('.cds--modal.is-visible').waitFor({ state: 'detached', timeout: 2000 });
      // Back on the opener as the dialog closes: no moment on the closed dialog or the page.
      assert.ok(await opener().evaluate((el) => document.activeElement === el), `the focus back on the opener, not ${JSON.stringify(await focused())}`);
    }
  });

  it('reaches every screen from the header at 960, 1000, 1024 and 1055 px', async () => {
    for (const width of [960, 1000, 1024, 1055]) {
      await page.setViewportSize({ width, height: 600 });
      for (const [label, heading] of [['Invoices', 'Invoices'], ['Clients', 'Clients'], ['Settings', 'Settings'], ['New invoice', /^(New invoice|Invoice INV\/)/]]) {
        const link = nav(label);
        assert.ok(await link.isVisible(), `${label} is shown at ${width} px`);
        await link.focus();
        await page.keyboard.press('Enter');
        await page.getByRole('heading', { name: heading, level: 1 }).waitFor();
      }
      // Nothing in the editor's head or preview controls is cut.
      // A select clips its choice without overflowing: its text is measured against its room.
      const cut = await page.evaluate(() => {
        const ctx = document.createElement('canvas').getContext('2d');
        const clipped = (el) => {
          if (el.tagName !== 'SELECT') return el.scrollWidth > el.clientWidth + 1;
          const cs = getComputedStyle(el);
          ctx.font = `${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
          const room = el.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
          return ctx.measureText(el.selectedOptions[0]?.text ?? '').width > room + 1;
        };
        const form = document.querySelector('.tovrin-editor__left').getBoundingClientRect();
        const outside = (el) => el.closest('.tovrin-editor__left') !== null && el.getBoundingClientRect().right > form.right + 1;
        return Array.from(document.querySelectorAll('.tovrin-editor__header :is(button, select), .tovrin-editor__preview :is(button, select), .tovrin-editor__left button'))
          .filter((el) => el.getClientRects().length > 0 && (clipped(el) || outside(el)))
          .map((el) => el.getAttribute('aria-label') || el.id || el.textContent);
      });
      assert.deepEqual(cut, [], `cut at ${width} px`);
      assert.equal(await page.locator('h1').filter({ visible: true }).count(), 1);
    }
    await page.setViewportSize({ width: 1360, height: 900 });
  });

  it('shows the first page of a new order after sorting on a later page', async () => {
    for (let n = 1; n <= 26; n += 1) await saveClient(app, { name: `Client ${String(n).padStart(2, '0')}`, stateCode: '29' });
    await nav('Invoices').click();
    await nav('Clients').click();
    const total = (await app.command('list_clients')).length;
    await page.getByText(`of ${total} items`).waitFor();
    await page.getByRole('button', { name: 'Next page' }).click();
    await page.getByText(`26–${total} of ${total} items`).waitFor();
    await page.getByRole('button', { name: 'Name' }).click();
    await page.getByText(`1–25 of ${total} items`).waitFor({ timeout: 5000 });
  });

  it('keeps the hovered client row\'s buttons readable in the light theme', async () => {
    await nav('Clients').click();
    const row = page.getByRole('row').filter({ hasText: 'Bharat Traders' });
    await row.hover();
    // The hovered colours are read once their transitions have ended.
    await page.evaluate(() => Promise.all(document.getAnimations().filter((a) => a instanceof CSSTransition).map((a) => a.finished)));
    await page.addScriptTag({ path: AXE });
    const found = await page.evaluate(async () => {
      const result = await window.axe.run('.tovrin-clients', { runOnly: { type: 'rule', values: ['color-contrast'] } });
      return result.violations.flatMap((v) => v.nodes.map((n) => n.target.join(' ')));
    });
    assert.deepEqual(found, []);
  });
});
