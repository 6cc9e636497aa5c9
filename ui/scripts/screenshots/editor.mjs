// The invoice editor and the Clients screen with its item presets tab.
import { draftPayload, gstin, prepareBusiness, saveClient, saveDraft, savePreset } from '../../../e2e/support/editorData.mjs';

async function someClients(app) {
  await saveClient(app, { name: 'Bharat Traders', gstin: gstin('29AACCB7654D1Z'), stateCode: '29', gstCategory: 'registered_regular', addressLine1: '12 MG Road', city: 'Bengaluru', pincode: '560001' });
  await saveClient(app, { name: 'Konkan Exports', stateCode: '27', city: 'Pune', gstCategory: 'sez' });
  await saveClient(app, { name: 'Walk-in customer' });
}

async function somePresets(app) {
  await savePreset(app, { description: 'Logo design', hsnSac: '998391', mode: 'fixed', ratePaise: 2500000 });
  await savePreset(app, { description: 'Consulting', mode: 'rate', unit: 'hour', ratePaise: 350000 });
  await savePreset(app, { description: 'Printing', mode: 'rate', unit: 'bundle', ratePaise: 12050 });
}

const nav = (page, label) => page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: label }).click();

/**
 * Opens the newest saved draft through the editor's drafts hint. The preview of the fresh invoice
 * may be drawn already: the draft's own preview follows once the form rests (800 ms), so wait past
 * that and for its render to end.
 */
async function resumeDraft(page) {
  await page.getByRole('button', { name: 'Resume latest' }).click();
  await page.getByRole('heading', { name: 'New invoice' }).waitFor();
  await page.waitForTimeout(1000);
  await page.getByText('Rendering…', { exact: true }).waitFor({ state: 'detached', timeout: 30000 });
}

async function waitForPreview(page) {
  await page.getByText(/^Page 1 of \d+$/).or(page.getByText('Preview failed')).first().waitFor({ timeout: 30000 });
  if (await page.getByText('Preview failed').count()) return;
  await page.locator('canvas.tovrin-pdf-viewer__canvas').first().waitFor({ timeout: 30000 });
  await page.waitForTimeout(500);
}

/** A draft of a fixed line and two rate lines. */
async function threeLineDraft(app) {
  await prepareBusiness(app);
  await saveDraft(app, draftPayload({ lines: [['Brand identity', 45000], ['Consulting', 3500, 4.5, 'hour'], ['Printing of brochures', 12.5, 400, 'piece']] }));
}

export const scenes = [
  {
    name: 'clients-list',
    async prepare(app) {
      await prepareBusiness(app);
      await someClients(app);
    },
    async open(page) {
      await nav(page, 'Clients');
      await page.getByRole('table', { name: 'Clients' }).waitFor();
    },
  },
  {
    // Sixty clients: the table shows its first page of 25, sorted by name, with the pager below.
    name: 'clients-pages',
    async prepare(app) {
      await prepareBusiness(app);
      await someClients(app);
      for (let i = 1; i <= 57; i += 1) await saveClient(app, { name: `Client ${i} Pvt Ltd`, stateCode: i % 2 ? '29' : '27', city: i % 2 ? 'Mysuru' : 'Pune' });
    },
    async open(page) {
      await nav(page, 'Clients');
      await page.getByRole('table', { name: 'Clients' }).waitFor();
      await page.getByRole('button', { name: 'Name' }).click();
      await page.getByText('1–25 of 60 items').waitFor();
    },
  },
  {
    name: 'clients-modal',
    async prepare(app) {
      await prepareBusiness(app);
      await saveClient(app, { name: 'Old Client', address: '4 Park Street\nNear the market\nKolkata 700016' });
    },
    async open(page) {
      await nav(page, 'Clients');
      await page.getByRole('button', { name: 'Edit' }).first().click();
      await page.getByText('Address split automatically').waitFor();
      await page.getByLabel('Pincode').fill('7000');
    },
  },
  {
    name: 'clients-presets',
    async prepare(app) {
      await prepareBusiness(app);
      await somePresets(app);
    },
    async open(page) {
      await nav(page, 'Clients');
      await page.getByRole('tab', { name: 'Item presets' }).click();
      await page.getByRole('table', { name: 'Item presets' }).waitFor();
    },
  },
  {
    name: 'editor-empty',
    async prepare(app) {
      await prepareBusiness(app);
    },
    async open(page) {
      await page.getByRole('heading', { name: 'New invoice' }).waitFor();
      await waitForPreview(page);
    },
  },
  {
    name: 'editor-3-lines',
    prepare: threeLineDraft,
    async open(page) {
      await resumeDraft(page);
      await waitForPreview(page);
    },
  },
  {
    name: 'editor-rate-lines',
    prepare: threeLineDraft,
    async open(page) {
      await resumeDraft(page);
      await waitForPreview(page);
      await page.getByRole('group', { name: 'Line 2' }).evaluate((e) => e.scrollIntoView({ block: 'center' }));
    },
  },
  {
    name: 'editor-30-lines',
    async prepare(app) {
      await prepareBusiness(app);
      await saveDraft(app, draftPayload({ lines: Array.from({ length: 30 }, (_, i) => [`Service item ${i + 1}`, 1000 + i * 25]) }));
    },
    async open(page) {
      await resumeDraft(page);
      await waitForPreview(page);
    },
  },
  {
    name: 'editor-plan-error',
    async prepare(app) {
      await prepareBusiness(app);
      const tall = Array.from({ length: 120 }, (_, i) => `Detail line ${i + 1}`).join('\n');
      await saveDraft(app, draftPayload({ lines: [[tall, 1000]] }));
    },
    async open(page) {
      await resumeDraft(page);
      await page.getByText('Preview failed').waitFor({ timeout: 30000 });
    },
  },
  {
    name: 'editor-issued',
    async prepare(app) {
      await prepareBusiness(app);
      await saveDraft(app, draftPayload({ lines: [['Brand identity', 45000], ['Consulting', 3500, 4, 'hour']] }));
      await app.queueDialogs([`${app.home}/invoice.pdf`]);
    },
    async open(page) {
      await resumeDraft(page);
      await waitForPreview(page);
      await page.getByRole('button', { name: 'Issue & export' }).click();
      await page.getByText('Issued and read-only. Use the actions below to continue.').waitFor({ timeout: 60000 });
      await page.getByText(/^Saved to /).waitFor({ timeout: 60000 });
      await waitForPreview(page);
    },
  },
  {
    // The archive refused once; the export archives on its way to the file: no warning stays.
    name: 'editor-issued-archived-by-export',
    async prepare(app) {
      await prepareBusiness(app);
      await saveDraft(app, draftPayload({ lines: [['Brand identity', 45000]] }));
      await app.queueDialogs([`${app.home}/invoice.pdf`]);
    },
    async open(page) {
      let refused = false;
      await page.route('**/ipc/archive_pdf', (route) => {
        if (refused) return route.continue();
        refused = true;
        return route.fulfill({ status: 500, contentType: 'text/plain', body: 'No space left on device' });
      });
      await resumeDraft(page);
      await waitForPreview(page);
      await page.getByRole('button', { name: 'Issue & export' }).click();
      await page.getByText(/^Saved to /).waitFor({ timeout: 60000 });
      await waitForPreview(page);
    },
  },
  {
    // The export's write refused, Ctrl+N: the new form tells it; a line with a refused amount shows no figure of it.
    name: 'editor-export-failed-moved-on',
    async prepare(app) {
      await prepareBusiness(app);
      await saveDraft(app, draftPayload({ lines: [['Brand identity', 45000]] }));
      await app.queueDialogs([`${app.home}/not-a-folder/invoice.pdf`]);
      const { writeFileSync } = await import('node:fs');
      writeFileSync(`${app.home}/not-a-folder`, '');
    },
    async open(page) {
      await resumeDraft(page);
      await waitForPreview(page);
      await page.getByRole('button', { name: 'Issue & export' }).click();
      await page.getByText('The PDF was not exported', { exact: true }).first().waitFor({ timeout: 60000 });
      await page.keyboard.press('Control+N');
      await page.getByRole('heading', { name: 'New invoice' }).waitFor();
      const line = page.getByRole('group', { name: 'Line 1' });
      await line.getByLabel('Particulars / description').fill('Site visit');
      await line.getByLabel('Amount (₹)').fill('-5');
      await waitForPreview(page);
      await line.evaluate((e) => e.scrollIntoView({ block: 'center' }));
    },
  },
  {
    name: 'editor-issue-failed',
    async prepare(app) {
      await prepareBusiness(app);
      await saveDraft(app, draftPayload({ lines: [['Brand identity', 45000]] }));
    },
    async open(page) {
      // The core refuses the issue, as a full disk would.
      await page.route('**/ipc/issue_invoice', (route) => route.fulfill({ status: 500, contentType: 'text/plain', body: 'The database is read-only.' }));
      await resumeDraft(page);
      await waitForPreview(page);
      await page.getByRole('button', { name: 'Issue & export' }).click();
      await page.getByText('Could not issue the invoice').waitFor({ timeout: 60000 });
    },
  },
  {
    name: 'editor-template-picker',
    async prepare(app) {
      await prepareBusiness(app);
    },
    async open(page) {
      await page.getByRole('heading', { name: 'New invoice' }).waitFor();
      await page.locator('.tovrin-page-setup').getByRole('button').first().click();
      await page.getByRole('dialog', { name: 'Choose a template' }).waitFor();
      await page.waitForTimeout(800);
    },
  },
  {
    name: 'editor-focus-preview',
    async prepare(app) {
      await prepareBusiness(app);
      await saveDraft(app, draftPayload({ lines: [['Brand identity', 45000]] }));
    },
    async open(page) {
      await resumeDraft(page);
      await waitForPreview(page);
      await page.getByRole('button', { name: 'Focus preview' }).click();
      await page.getByRole('dialog', { name: 'Invoice preview' }).locator('canvas').first().waitFor({ timeout: 30000 });
      await page.waitForTimeout(800);
    },
  },
  {
    // A saved client picked, its address retyped, then picked again by typing and Enter: the saved address is back.
    name: 'editor-client-picked-again',
    async prepare(app) {
      await prepareBusiness(app);
      await someClients(app);
    },
    async open(page) {
      const picker = page.getByRole('combobox', { name: 'Saved client (optional)' });
      const address = page.getByLabel('Client address');
      await picker.click();
      await page.getByRole('option', { name: 'Bharat Traders' }).click();
      await address.fill('Branch office, Pune');
      await picker.click();
      await page.keyboard.press('Control+A');
      await page.keyboard.type('bha');
      await page.keyboard.press('Enter');
      await address.and(page.locator('textarea')).evaluate((e) => new Promise((done) => {
        const check = () => (e.value.startsWith('12 MG Road') ? done() : setTimeout(check, 50));
        check();
      }));
      // The preview follows once the form rests (800 ms).
      await page.waitForTimeout(1000);
      await page.getByText('Rendering…', { exact: true }).waitFor({ state: 'detached', timeout: 30000 });
      await waitForPreview(page);
    },
  },
  {
    // The picker's clear button: the fields stay as typed, the link to the saved client ends.
    name: 'editor-client-cleared',
    async prepare(app) {
      await prepareBusiness(app);
      await someClients(app);
    },
    async open(page) {
      const picker = page.getByRole('combobox', { name: 'Saved client (optional)' });
      await picker.click();
      await page.getByRole('option', { name: 'Bharat Traders' }).click();
      await page.getByLabel('Client address').fill('Branch office, Pune');
      await picker.hover();
      await page.getByRole('button', { name: 'Clear selected item' }).click();
      await page.getByLabel('Client name').focus();
      await waitForPreview(page);
    },
  },
];
