import { describe, expect, it, vi } from 'vitest';
import { DEFAULT_FILTERS } from '../../src/screens/invoices/invoiceList';
import { exportInvoices, type InvoiceExportDeps } from '../../src/screens/invoices/exportInvoices';
import { invoiceExportFileName, invoiceRecord, paiseOfRupees, taxRateText } from '../../src/screens/invoices/invoiceExport';
import { ledgerFileName, ledgerRecord } from '../../src/screens/invoices/ledgerExport';
import { CLIENTS, INVOICES, LIST_ROWS, PAYMENTS } from './fixtures';

function fakeDeps(over: Partial<InvoiceExportDeps> = {}) {
  const written: Array<{ path: string; text: string }> = [];
  const deps: InvoiceExportDeps = {
    getInvoice: async (id) => {
      const inv = INVOICES.find((i) => i.id === id);
      if (!inv) throw 'Query returned no rows';
      return inv;
    },
    listPayments: async (id) => PAYMENTS[id] ?? [],
    listClients: async () => CLIENTS,
    getLastExportDir: async () => 'C:\\Exports',
    saveDialog: vi.fn(async (o: { defaultPath?: string }) => o.defaultPath ?? null),
    writeExportFile: async (path, bytes) => {
      written.push({ path, text: new TextDecoder().decode(bytes) });
      return '';
    },
    now: () => new Date('2026-04-30T20:00:00Z'),
    ...over,
  };
  return { deps, written };
}

describe('per-invoice export runs', () => {
  it('exports one invoice as an array, once even when its id is given twice', async () => {
    const { deps, written } = fakeDeps();
    const result = await exportInvoices([11, 11], 'json', deps);
    expect(result).toEqual({ path: 'C:\\Exports\\tovrin-invoice-INV-2026-0001.json', count: 1 });
    const parsed = JSON.parse(written[0].text);
    expect(parsed).toHaveLength(1);
    expect(parsed[0].number).toBe('INV/2026-0001');
    expect(deps.saveDialog).toHaveBeenCalledWith({
      defaultPath: 'C:\\Exports\\tovrin-invoice-INV-2026-0001.json',
      filters: [{ name: 'JSON (tovrin.invoice.v1)', extensions: ['json'] }],
    });
  });

  it('writes nothing when the dialog is cancelled', async () => {
    const { deps, written } = fakeDeps({ saveDialog: async () => null });
    expect(await exportInvoices([11, 12], 'csv', deps)).toBeNull();
    expect(written).toEqual([]);
  });

  it('writes nothing when one invoice cannot be loaded', async () => {
    const { deps, written } = fakeDeps();
    await expect(exportInvoices([11, 404], 'csv', deps)).rejects.toBe('Query returned no rows');
    expect(written).toEqual([]);
  });

  it('goes on without client records when the client list fails', async () => {
    const { deps, written } = fakeDeps({ listClients: async () => Promise.reject('locked'), getLastExportDir: async () => Promise.reject('x') });
    const result = await exportInvoices([11], 'json', deps);
    expect(result?.path).toBe('tovrin-invoice-INV-2026-0001.json');
    const [rec] = JSON.parse(written[0].text);
    expect(rec.client.address.line1).toBeNull();
    expect(rec.client.gst_category).toBe('registered_regular');
  });

  it('names exports of several invoices after today in India', () => {
    const now = new Date('2026-04-30T20:00:00Z'); // already 1 May at UTC+05:30
    expect(invoiceExportFileName(['A', 'B', 'C'], 'json', now)).toBe('tovrin-invoices-3-2026-05-01.json');
    expect(invoiceExportFileName(['A', 'B'], 'csv', now)).toBe('tovrin-invoices-2-2026-05-01-lines.csv');
    expect(invoiceExportFileName(['INV/2026 #1'], 'csv', now)).toBe('tovrin-invoice-INV-2026-1-lines.csv');
  });
});

describe('export records', () => {
  const inv = INVOICES[0];

  it('refuses an invoice whose supplier snapshot cannot be read', () => {
    for (const vendorSnapshot of ['', '{broken', '[1]', 'null']) {
      expect(() => invoiceRecord({ ...inv, vendorSnapshot }, [], undefined)).toThrow(
        'The supplier details saved with invoice INV/2026-0001 cannot be read, so it was not exported.',
      );
    }
  });

  it('fails on an amount that is not a whole number of paise', () => {
    expect(() => invoiceRecord({ ...inv, subtotal: Number.NaN }, [], undefined)).toThrow('Not an amount: NaN');
    expect(() => invoiceRecord({ ...inv, totalPaise: 1.5 }, [], undefined)).toThrow('Not an amount in paise: 1.5');
  });

  it('takes the total from rupees when the paise are absent', () => {
    expect(invoiceRecord({ ...inv, totalPaise: undefined }, [], undefined).totals.total_paise).toBe(483860);
  });

  it.each([
    [1.005, 100], // 1.005 × 100 is 100.49999… in binary: rounded as the stored value is
    [0.125, 13],
    [-0.001, 0],
    [-2.5, -250],
  ])('paiseOfRupees(%d) is %d', (r, p) => expect(Object.is(paiseOfRupees(r), p)).toBe(true));

  it.each([
    [18, '18'],
    [2.5, '2.5'],
    [0.125, '0.125'],
    [9.00004, '9'],
    [0, '0'],
  ])('taxRateText(%d) is %s', (r, t) => expect(taxRateText(r)).toBe(t));
});

describe('ledger', () => {
  const f = DEFAULT_FILTERS;
  it.each([
    [f, [], 'csv', 'tovrin-history-all.csv'],
    [f, [{ invoiceDate: '' }], 'csv', 'tovrin-history-all.csv'],
    [f, [{ invoiceDate: '2026-04-02' }, { invoiceDate: '2026-04-02' }], 'csv', 'tovrin-history-2026-04-02.csv'],
    [f, [{ invoiceDate: '2026-05-09' }, { invoiceDate: '2025-04-01' }], 'json', 'tovrin-history-2025-04-01_to_2026-05-09.json'],
    [{ ...f, fy: 2025, month: 4 }, [], 'json', 'tovrin-history-FY2025-26-m04.json'],
    [{ ...f, fy: 2025 }, [], 'csv', 'tovrin-history-FY2025-26.csv'],
    [f, [{ invoiceDate: 'a b/c' }], 'csv', 'tovrin-history-a-b-c.csv'],
  ] as const)('file name for %j and %j', (filters, rows, ext, name) => {
    expect(ledgerFileName(filters, rows, ext)).toBe(name);
  });

  it('maps labels and leaves ledger cells empty without a ledger row', () => {
    const r = LIST_ROWS[0];
    const rec = ledgerRecord({ ...r, status: 'draft', paymentStatus: 'later' }, {
      id: r.id, clientGstin: '', placeOfSupplyCode: '99', docType: 'bill_of_supply', hsnSac: ['1', '2', '1'],
      taxablePaise: 1, cgstPaise: 1, sgstPaise: 2, igstPaise: 3, reverseCharge: false,
    });
    expect([rec.status, rec.paymentStatus, rec.documentType, rec.placeOfSupply, rec.hsnSac, rec.totalTax]).toEqual([
      'Draft', 'later', 'bill_of_supply', '', '1; 2', '0.06',
    ]);
    const bare = ledgerRecord(r, undefined);
    expect([bare.clientGstin, bare.placeOfSupply, bare.taxableValue, bare.totalTax, bare.invoiceTotal]).toEqual(['', '', '', '', '0.00']);
  });
});
