// Menus and tooltips open over the screens: the invoice's "More actions" menu and the header's
// theme switch with its tooltip on hover.
import { issueInvoices } from '../../../e2e/support/invoiceBook.mjs';

export const scenes = [
  {
    name: 'overlay-detail-menu',
    async prepare(app) {
      await issueInvoices(app, [{ date: '2026-04-02', due: '2026-04-30', client: 'Bharat Traders', lines: [['Brand identity', 45000]] }]);
    },
    async open(page) {
      await page.getByRole('navigation', { name: 'Tovrin navigation' }).getByText('Invoices', { exact: true }).click();
      await page.getByRole('link', { name: 'INV/2026-001', exact: true }).click();
      await page.getByRole('toolbar', { name: 'Invoice actions' }).waitFor();
      await page.getByRole('button', { name: 'More actions' }).click();
      await page.getByRole('menuitem').first().waitFor();
      await page.waitForTimeout(500);
    },
  },
  {
    name: 'overlay-header-tooltip',
    async open(page) {
      // On the Clients page, which has nothing that keeps changing (the editor renders its preview).
      await page.getByRole('navigation', { name: 'Tovrin navigation' }).getByRole('link', { name: 'Clients' }).click();
      await page.getByText('No clients yet.', { exact: false }).waitFor();
      await page.getByRole('button', { name: /^Switch to (dark|light) theme$/ }).hover();
      await page.getByRole('tooltip').or(page.locator('.cds--popover--open')).first().waitFor();
      await page.waitForTimeout(800);
    },
  },
];
