// The Invoices list, the invoice detail and the payment dialog.
import { issueInvoices } from '../../../e2e/support/invoiceBook.mjs';

async function openList(page) {
  await page.getByRole('navigation', { name: 'Tovrin navigation' }).getByText('Invoices', { exact: true }).click();
}

async function openInvoice(page, number) {
  await openList(page);
  await page.getByRole('link', { name: number, exact: true }).click();
  await page.getByRole('heading', { name: number }).waitFor();
  await page.getByRole('toolbar', { name: 'Invoice actions' }).waitFor();
}

const THREE = [
  { date: '2026-04-02', due: '2026-04-30', client: 'Bharat Traders', po: 'PO-4411', lines: [['Brand identity', 45000], ['Design hours', 1500, 12]] },
  { date: '2026-05-15', due: '2026-06-14', client: 'Globex India', state: '27', lines: [['Website build', 120000]] },
  { date: '2026-06-01', client: 'Nimbus Labs', lines: [['Retainer, June', 30000]] },
];

const CLIENTS = ['Bharat Traders', 'Globex India', 'Nimbus Labs', 'Acme Exports', 'Zenith Foods', 'Kaveri Textiles'];

function many(n) {
  return Array.from({ length: n }, (_, i) => {
    const month = (i % 12) + 1;
    const year = month >= 4 ? 2025 : 2026;
    return {
      date: `${year}-${String(month).padStart(2, '0')}-${String((i % 27) + 1).padStart(2, '0')}`,
      due: i % 3 === 0 ? '2026-01-15' : '',
      client: CLIENTS[i % CLIENTS.length],
      po: i % 5 === 0 ? `PO-${1000 + i}` : '',
      lines: [['Consulting', 1000 + (i % 7) * 250, 1 + (i % 4)]],
    };
  });
}

async function pay(app, invoice, amountPaise, tdsPaise = 0) {
  await app.command('record_payment', {
    input: { invoiceId: invoice.id, paidOn: '2026-04-20', amountPaise, tdsPaise, mode: 'bank_transfer', reference: 'UTR4471', notes: '' },
  });
}

export const scenes = [
  {
    name: 'invoices-empty',
    async open(page) {
      await openList(page);
      await page.getByText('No invoices yet.', { exact: false }).waitFor();
    },
  },
  {
    name: 'invoices-three',
    async prepare(app) {
      const [first] = await issueInvoices(app, THREE);
      await pay(app, first, 2000000, 100000);
    },
    async open(page) {
      await openList(page);
      await page.getByRole('table', { name: 'Invoices' }).waitFor();
    },
  },
  {
    name: 'invoices-row-menu',
    async prepare(app) {
      await issueInvoices(app, THREE);
    },
    async open(page) {
      await openList(page);
      await page.getByRole('button', { name: 'Actions for invoice INV/2026-002' }).click();
      await page.getByRole('menuitem', { name: 'Export flattened PDF' }).waitFor();
    },
  },
  {
    name: 'invoices-200-filtered',
    async prepare(app) {
      const issued = await issueInvoices(app, many(200));
      for (const inv of issued.slice(0, 40)) await pay(app, inv, 50000);
    },
    async open(page) {
      await openList(page);
      await page.getByRole('table', { name: 'Invoices' }).waitFor();
      await page.getByLabel('Financial year').selectOption('2025');
      await page.getByLabel('Status', { exact: true }).selectOption('overdue');
      await page.getByRole('searchbox', { name: 'Search invoices' }).fill('bharat');
    },
  },
  {
    name: 'invoice-paid',
    async prepare(app) {
      const [inv] = await issueInvoices(app, [THREE[0]]);
      await pay(app, inv, inv.totalPaise - 500000, 500000);
    },
    async open(page) {
      await openInvoice(page, 'INV/2026-001');
      await page.getByRole('button', { name: 'Render & archive' }).click();
      await page.getByText('Invoice INV/2026-001 is archived').waitFor({ timeout: 60_000 });
      await page.locator('.tovrin-detail__preview canvas').first().waitFor({ timeout: 30_000 });
      await page.waitForTimeout(1500);
    },
  },
  {
    name: 'invoice-part-paid',
    async prepare(app) {
      const [inv] = await issueInvoices(app, [THREE[0]]);
      await pay(app, inv, 2000000, 100000);
    },
    open: (page) => openInvoice(page, 'INV/2026-001'),
  },
  {
    name: 'invoice-cancelled',
    async prepare(app) {
      const [inv] = await issueInvoices(app, [THREE[1]]);
      await app.command('cancel_invoice', { id: inv.id, reason: 'Raised against the wrong purchase order' });
    },
    open: (page) => openInvoice(page, 'INV/2026-001'),
  },
  {
    name: 'payment-dialog-error',
    async prepare(app) {
      await issueInvoices(app, [THREE[2]]);
    },
    async open(page) {
      await openInvoice(page, 'INV/2026-001');
      await page.getByRole('button', { name: 'Record payment' }).click();
      const dialog = page.getByRole('dialog');
      await dialog.getByLabel('TDS deducted by client (₹)').fill('400.01');
      await dialog.getByText('Amount plus TDS is more than the balance').waitFor();
    },
  },
];
