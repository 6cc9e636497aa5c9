// Browser tests of the first-run setup and the Settings screen, as a user would go through them:
// one host and one browser on a fresh data folder, the tests in order.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SKIP_BROWSER, startApp } from './support/harness.mjs';
import { writeBrandImages } from './support/pngImage.mjs';

const FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const YEAR = new Date().getFullYear();

let app;
let page;
let images;

async function until(check, what) {
  for (let i = 0; i < 100; i++) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`timed out waiting for ${what}`);
}

const notice = (text) => page.getByRole('region', { name: 'Notifications' }).getByText(text, { exact: true }).last();

before(async () => {
  if (SKIP_BROWSER) return;
  const dir = mkdtempSync(join(tmpdir(), 'tovrin-images-'));
  images = { dir, ...writeBrandImages(dir) };
  app = await startApp();
  page = await app.newPage();
  page.setDefaultTimeout(20_000);
  page.setDefaultNavigationTimeout(60_000);
});

after(async () => {
  await app?.stop();
  if (images) rmSync(images.dir, { recursive: true, force: true });
});

describe('first-run setup and settings', { skip: SKIP_BROWSER }, () => {
  it('completes the setup with a logo and a signature and stores everything', async () => {
    await page.getByRole('heading', { name: 'Set up Tovrin' }).waitFor();
    await page.getByRole('radio', { name: 'Unregistered' }).check({ force: true });
    await page.getByLabel('Name on invoice (required)').fill('  Asha Design Studio  ');
    await page.getByLabel('State of supply (your state)').selectOption('29');
    await page.getByLabel('PAN').fill('abcde1234f');
    assert.equal(await page.getByLabel('PAN').inputValue(), 'ABCDE1234F');
    await page.getByRole('button', { name: 'Next' }).click();

    await app.queueDialogs([images.logo]);
    await page.getByRole('button', { name: 'Choose image' }).first().click();
    await page.getByRole('img', { name: 'Logo on a white background' }).waitFor();
    await page.getByText(/^(Wordmark|Mark|Tall logo) • [0-9.:]+ • transparent background$/).waitFor();
    await app.queueDialogs([images.signature]);
    await page.getByRole('button', { name: 'Choose image' }).click();
    await page.getByRole('img', { name: /^Signature \(PNG or JPEG\)/ }).waitFor();
    await page.getByRole('button', { name: 'Next' }).click();

    await page.getByLabel('Bank name').fill('State Bank of India');
    await page.getByLabel('Account name').fill('Asha Design Studio');
    await page.getByLabel('Account number').fill('00112233445566');
    await page.getByLabel('IFSC code').fill('sbin0001234');
    await page.getByRole('button', { name: 'Next' }).click();

    await page.getByText(`First invoice will be INV/${YEAR}-001`).waitFor();
    await page.getByRole('button', { name: 'Finish setup' }).click();

    const nav = page.getByRole('navigation', { name: 'Tovrin navigation' });
    await nav.waitFor();
    assert.equal(await nav.getByRole('link', { name: 'New invoice' }).getAttribute('aria-current'), 'page');

    const settings = await app.command('get_settings');
    assert.equal(settings.onboarded, true);
    assert.equal(settings.vendorName, 'Asha Design Studio');
    assert.equal(settings.vendorStateCode, '29');
    assert.ok(settings.logoPath && settings.logoMeta, 'the logo is stored with its measurements');
    assert.ok(settings.signaturePath, 'the signature is stored');
    const banks = await app.command('list_banks');
    assert.equal(banks.length, 1);
    assert.deepEqual(
      { label: banks[0].label, ifsc: banks[0].ifsc, isDefault: banks[0].isDefault, id: banks[0].id },
      { label: 'Primary', ifsc: 'SBIN0001234', isDefault: true, id: settings.defaultBankId },
    );
    assert.equal((await app.command('get_active_series')).prefix, `INV/${YEAR}-`);

    await page.reload({ waitUntil: 'domcontentloaded' });
    await nav.waitFor();
    assert.equal(await page.getByRole('heading', { name: 'Set up Tovrin' }).count(), 0);
  });

  it('adds a second bank as default, starts a series, imports a font, and keeps them after a reload', async () => {
    await page.getByRole('link', { name: 'Settings' }).click();
    await page.getByRole('heading', { name: 'Settings' }).waitFor();

    await page.getByRole('tab', { name: 'Bank & payments' }).click();
    await page.getByRole('button', { name: 'Add bank account' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel('Bank name').fill('HDFC Bank');
    await dialog.getByLabel('Account number').fill('5010001234');
    await dialog.getByLabel('IFSC').fill('hdfc0000123');
    await dialog.getByText('Use as default account').click();
    await dialog.getByRole('button', { name: 'Save account' }).click();
    await notice('Bank account added').waitFor();
    const hdfc = page.getByRole('row', { name: /HDFC Bank/ });
    await hdfc.getByRole('cell', { name: 'Yes' }).waitFor();
    assert.equal(await page.getByRole('row', { name: /State Bank of India/ }).getByRole('cell', { name: 'No' }).count(), 1);
    await page.getByRole('button', { name: 'Save settings' }).click();
    await notice('Settings saved').waitFor();
    const hdfcId = (await app.command('list_banks')).find((b) => b.bankName === 'HDFC Bank').id;
    assert.equal((await app.command('get_settings')).defaultBankId, hdfcId);

    await page.getByRole('tab', { name: 'Numbering' }).click();
    await page.getByLabel('New series prefix').fill('TST/');
    await page.getByText('Next: TST/001').waitFor();
    await app.queueDialogs(['Ok']);
    await page.getByRole('button', { name: 'Start new series' }).click();
    await notice('New series started').waitFor();
    await page.getByRole('table', { name: 'Invoice series' }).getByRole('cell', { name: 'TST/', exact: true }).waitFor();
    assert.equal((await app.command('get_active_series')).prefix, 'TST/');

    await page.getByRole('tab', { name: 'Fonts' }).click();
    await page.getByRole('table', { name: 'Font overrides' }).waitFor();
    await page.locator('#font-file-gotham').setInputFiles(FONT);
    await page.getByRole('heading', { name: 'DejaVu Sans for Gotham' }).waitFor();
    await page.getByText('I hold a licence that allows me to use this font in my invoices.').click();
    await page.getByRole('button', { name: 'Import font', exact: true }).click();
    const gotham = page.getByRole('row', { name: /^Gotham/ });
    await gotham.getByText('DejaVu Sans', { exact: true }).waitFor();
    await until(async () => (await app.command('list_user_fonts', { includeHidden: false })).length === 1, 'the font');

    await page.getByRole('button', { name: 'Save settings' }).click();
    await notice('Settings saved').waitFor();
    await page.reload({ waitUntil: 'domcontentloaded' });
    await page.getByRole('link', { name: 'Settings' }).click();
    // The remembered tab.
    assert.equal(await page.getByRole('tab', { name: 'Fonts' }).getAttribute('aria-selected'), 'true');
    await page.getByRole('row', { name: /^Gotham/ }).getByText('DejaVu Sans', { exact: true }).waitFor();
    await page.getByRole('tab', { name: 'Bank & payments' }).click();
    await page.getByRole('row', { name: /HDFC Bank/ }).getByRole('cell', { name: 'Yes' }).waitFor();
    await page.getByRole('tab', { name: 'Numbering' }).click();
    assert.equal(await page.getByLabel('New series prefix').inputValue(), 'TST/');
    assert.equal((await app.command('get_settings')).defaultBankId, hdfcId);
    assert.deepEqual(page.errors, []);
  });
});
