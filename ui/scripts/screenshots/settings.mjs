// The first-run setup's four steps and the Settings screen's tabs.
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { writeBrandImages } from '../../../e2e/support/pngImage.mjs';

const FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const BUSINESS = {
  vendorName: 'Asha Design Studio',
  vendorAddress: '12, 4th Cross, Indiranagar\nBengaluru 560038',
  vendorEmail: 'accounts@ashadesign.in',
  vendorPhone: '+91 80 4123 4567',
  vendorPan: 'ABCDE1234F',
  vendorStateCode: '29',
  gstRegistration: 'unregistered',
  defaultTaxType: 'none',
};

const images = () => writeBrandImages(mkdtempSync(join(tmpdir(), 'tovrin-shots-')));

async function storeLogoAndSignature(app) {
  const { logo, signature } = images();
  const paths = await app.command('import_logo', { sourcePath: logo });
  const signaturePath = await app.command('import_asset', { sourcePath: signature, kind: 'signature' });
  const current = await app.command('get_settings');
  await app.command('save_settings', {
    settings: {
      ...current,
      logoPath: paths.printPath,
      logoOriginalPath: paths.originalPath,
      logoKnockoutPath: paths.knockoutPath,
      logoMeta: JSON.stringify(paths.metrics),
      signaturePath,
    },
  });
}

async function setupStep(page, steps) {
  await page.getByRole('heading', { name: 'Set up Tovrin' }).waitFor();
  for (let i = 0; i < steps; i++) await page.getByRole('button', { name: 'Next' }).click();
}

async function settingsTab(page, tab) {
  await page.getByRole('link', { name: 'Settings' }).click();
  await page.getByRole('tab', { name: tab }).click();
}

const setupScene = (name, over, steps, extra = async () => {}) => ({
  name,
  onboarded: false,
  settings: over,
  async open(page, app) {
    await setupStep(page, steps);
    await extra(page, app);
  },
});

export const scenes = [
  setupScene('setup-business', { vendorName: '' }, 0, async (page) => {
    await page.getByLabel('Name on invoice (required)').fill('Asha Design Studio');
    await page.getByRole('radio', { name: 'Regular' }).check({ force: true });
    await page.getByLabel('PAN').fill('ABCDE12');
    await page.getByLabel('Email').fill('accounts@');
  }),
  setupScene('setup-branding', BUSINESS, 1, async (page, app) => {
    const { logo, signature } = images();
    await app.queueDialogs([logo]);
    await page.getByRole('button', { name: 'Choose image' }).first().click();
    await page.getByRole('img', { name: 'Logo on a white background' }).waitFor();
    await app.queueDialogs([signature]);
    await page.getByRole('button', { name: 'Choose image' }).click();
    await page.getByRole('img', { name: /^Signature/ }).waitFor();
  }),
  setupScene('setup-bank', BUSINESS, 2, async (page) => {
    await page.getByLabel('Bank name').fill('State Bank of India');
    await page.getByLabel('IFSC code').fill('SBIN12');
  }),
  setupScene('setup-numbering', { ...BUSINESS, gstRegistration: 'regular', defaultTaxType: 'cgst_sgst', vendorGstin: '29ABCDE1234F1ZW' }, 3),
  {
    name: 'setup-error',
    onboarded: false,
    settings: BUSINESS,
    async open(page) {
      await setupStep(page, 3);
      await page.getByLabel('Series prefix').fill('INV 2026');
      await page.getByRole('button', { name: 'Finish setup' }).click();
      await page.getByText('Could not save').waitFor();
    },
  },
  {
    name: 'settings-business',
    settings: { ...BUSINESS, gstRegistration: 'regular', defaultTaxType: 'cgst_sgst', vendorGstin: '' },
    prepare: storeLogoAndSignature,
    async open(page) {
      await settingsTab(page, 'Business');
      await page.getByRole('button', { name: 'Save settings' }).click();
      await page.getByText('Settings not saved').first().waitFor();
      await page.getByRole('img', { name: 'Default signature' }).waitFor();
    },
  },
  {
    name: 'settings-branding',
    settings: BUSINESS,
    prepare: storeLogoAndSignature,
    async open(page) {
      await settingsTab(page, 'Branding');
      await page.getByRole('img', { name: 'Logo on a white background' }).waitFor();
    },
  },
  {
    name: 'settings-bank',
    settings: BUSINESS,
    async prepare(app) {
      await app.command('save_bank', {
        bank: { id: null, label: 'Primary', bankName: 'State Bank of India', accountName: 'Asha Design Studio', accountNo: '00112233445566', branch: 'Indiranagar', ifsc: 'SBIN0001234', isDefault: true },
      });
      await app.command('save_bank', {
        bank: { id: null, label: '', bankName: 'HDFC Bank', accountName: 'Asha Design Studio', accountNo: '5010001234', branch: '', ifsc: 'HDFC0000123', isDefault: false },
      });
    },
    async open(page) {
      await settingsTab(page, 'Bank & payments');
      await page.getByRole('table', { name: 'Bank accounts' }).waitFor();
    },
  },
  {
    name: 'settings-bank-dialog',
    settings: BUSINESS,
    async open(page) {
      await settingsTab(page, 'Bank & payments');
      await page.getByRole('button', { name: 'Add bank account' }).click();
      const dialog = page.getByRole('dialog');
      await dialog.getByLabel('IFSC').fill('hdfc12');
      await dialog.getByRole('button', { name: 'Save account' }).click();
      await dialog.getByText('Bank name is required').waitFor();
    },
  },
  {
    name: 'settings-defaults',
    settings: { ...BUSINESS, gstRegistration: 'regular', defaultTaxType: 'cgst_sgst' },
    async open(page) {
      await settingsTab(page, 'Invoice defaults');
    },
  },
  {
    name: 'settings-numbering',
    settings: BUSINESS,
    async prepare(app) {
      await app.command('start_new_series', { prefix: 'ADS/25-26/', padding: 4 });
    },
    async open(page) {
      await settingsTab(page, 'Numbering');
      await page.getByRole('table', { name: 'Invoice series' }).waitFor();
    },
  },
  {
    name: 'settings-templates',
    settings: BUSINESS,
    async open(page) {
      await settingsTab(page, 'Templates & export');
    },
  },
  {
    name: 'settings-fonts',
    settings: BUSINESS,
    async prepare(app) {
      await app.raw('import_font', readFileSync(FONT), {
        'x-face': 'Gotham',
        'x-file-name': 'DejaVuSans.ttf',
        'x-licence-ack': 'true',
      });
    },
    async open(page) {
      await settingsTab(page, 'Fonts');
      await page.getByRole('table', { name: 'Font overrides' }).waitFor();
      await page.locator('#font-file-now').setInputFiles(FONT);
      await page.getByRole('heading', { name: 'DejaVu Sans for Now' }).waitFor();
    },
  },
];
