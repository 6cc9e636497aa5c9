// A small book of invoices for the export and list tests: a part-paid invoice of a supplier in
// a union territory with three lines, a cancelled IGST invoice whose client record is gone,
// and an invoice without lines.
import type { Invoice, InvoiceItem } from '../../src/invoice/types';
import type { ClientRecord, InvoiceListRow, LedgerRow, Payment } from '../../src/screens/invoices/records';

const snapshot = (state: string, extra: Record<string, unknown> = {}) =>
  JSON.stringify({
    gstRegistration: 'regular',
    logoPath: null,
    vendorAddress: 'SCO 12, Sector 17\nChandigarh',
    vendorGstin: state === '04' ? '04AAAPL1234C1ZV' : '29AAAPL1234C1ZV',
    vendorName: 'Lotus Studio',
    vendorPan: ' AAAPL1234C ',
    vendorStateCode: state,
    ...extra,
  });

const item = (id: number, over: Partial<InvoiceItem>): InvoiceItem => ({
  id,
  description: '',
  mode: 'rate',
  rate: 0,
  unit: 'unit',
  quantity: 1,
  amount: 0,
  sortOrder: id,
  hsnSac: '',
  ...over,
});

const base: Invoice = {
  id: 0,
  number: '',
  seriesId: 1,
  invoiceDate: '',
  dueDate: '',
  clientId: null,
  clientName: '',
  clientAddress: '',
  clientGstin: '',
  poNumber: '',
  placeOfSupplyStateCode: '',
  subtotal: 0,
  discount: 0,
  taxType: 'none',
  taxRate: 0,
  cgstAmount: 0,
  sgstAmount: 0,
  igstAmount: 0,
  total: 0,
  amountInWords: '',
  bankAccountId: null,
  bankSnapshot: '',
  signaturePath: null,
  notes: '',
  status: 'issued',
  createdAt: '2026-03-31T10:00:00Z',
  updatedAt: '2026-03-31T10:00:00Z',
  docType: 'tax_invoice',
  reverseCharge: false,
  vendorSnapshot: snapshot('04'),
  snapshotOrigin: 'issued',
  cancelledAt: null,
  cancelReason: '',
  archivedPdfSha256: null,
  renderPrefs: '',
  items: [],
};

export const INVOICES: Invoice[] = [
  {
    ...base,
    id: 11,
    number: 'INV/2026-0001',
    invoiceDate: '2026-03-31',
    dueDate: ' 2026-04-30 ',
    clientId: 7,
    clientName: '=Acme, Ltd',
    clientAddress: 'Plot 4, Industrial Area\nMohali',
    clientGstin: ' 03AAACA1234A1Z5 ',
    poNumber: 'PO "77"',
    placeOfSupplyStateCode: '04',
    subtotal: 4200.5,
    discount: 100,
    taxType: 'cgst_sgst',
    taxRate: 18,
    cgstAmount: 369.05,
    sgstAmount: 369.05,
    total: 4838.6,
    amountInWords: 'Four Thousand Eight Hundred Thirty Eight Rupees and Sixty Paise Only ',
    notes: '  Thank you  ',
    items: [
      item(1, { description: '=x', rate: 1000, unit: 'hour', quantity: 2.5, amount: 2500, hsnSac: '998397' }),
      item(2, { description: 'Design, layout', rate: 1200.5, unit: 'unit', quantity: 1, amount: 1200.5, hsnSac: ' 998397 ' }),
      item(3, { description: 'Printing', mode: 'fixed', rate: 0, unit: 'unit', quantity: 1, amount: 500, hsnSac: '' }),
    ],
    paidPaise: 200000,
    tdsPaise: 40000,
    balancePaise: 243860,
    paymentStatus: 'partially_paid',
    totalPaise: 483860,
  },
  {
    ...base,
    id: 12,
    number: 'INV/2026-0002',
    invoiceDate: '2026-04-01',
    clientId: 99,
    clientName: 'Bharat Traders',
    clientAddress: 'Bengaluru',
    clientGstin: 'na',
    placeOfSupplyStateCode: '27',
    subtotal: 500,
    taxType: 'igst',
    taxRate: 0.125,
    igstAmount: 0.63,
    total: 500.63,
    status: 'cancelled',
    cancelledAt: '2026-04-02T09:30:00Z',
    cancelReason: '   ',
    vendorSnapshot: snapshot('29', { vendorPan: '' }),
    items: [item(4, { description: 'Annual retainer', mode: 'fixed', amount: 500, hsnSac: '9983' })],
    paidPaise: 0,
    tdsPaise: 0,
    balancePaise: 0,
    paymentStatus: 'none',
    totalPaise: 50063,
  },
  {
    ...base,
    id: 13,
    number: 'INV/2026-0003',
    invoiceDate: '2026-04-15',
    clientName: '  ＝HYPERLINK("x")',
    docType: 'invoice',
    reverseCharge: true,
    vendorSnapshot: snapshot('29', { gstRegistration: 'unregistered', vendorGstin: 'NA' }),
    paidPaise: 0,
    tdsPaise: 0,
    balancePaise: 0,
    paymentStatus: 'unpaid',
    totalPaise: 0,
  },
];

export const PAYMENTS: Record<number, Payment[]> = {
  11: [
    { id: 1, invoiceId: 11, paidOn: '2026-04-05', amountPaise: 200000, tdsPaise: 40000, mode: 'bank_transfer', reference: ' UTR123 ', notes: '', createdAt: '2026-04-05T06:00:00Z', erpnextPaymentEntry: null },
  ],
  12: [],
  13: [],
};

export const CLIENTS: ClientRecord[] = [
  { id: 7, name: 'Acme', addressLine1: 'Plot 4', addressLine2: ' ', city: 'Mohali', pincode: '160055', stateCode: '03', gstCategory: 'registered_regular' },
];

const listRow = (inv: Invoice): InvoiceListRow => ({
  id: inv.id,
  number: inv.number,
  invoiceDate: inv.invoiceDate,
  dueDate: inv.dueDate,
  clientName: inv.clientName,
  total: inv.total,
  status: inv.status,
  createdAt: inv.createdAt,
  poNumber: inv.poNumber,
  totalPaise: inv.totalPaise ?? 0,
  paidPaise: inv.paidPaise ?? 0,
  tdsPaise: inv.tdsPaise ?? 0,
  balancePaise: inv.balancePaise ?? 0,
  paymentStatus: inv.paymentStatus ?? 'none',
});

/** Newest first, as list_invoices answers. */
export const LIST_ROWS: InvoiceListRow[] = INVOICES.map(listRow).reverse();

/** The ledger of the first two invoices; the third has none, so its ledger cells stay empty. */
export const LEDGER_ROWS: LedgerRow[] = [
  { id: 12, clientGstin: 'na', placeOfSupplyCode: '27', docType: 'tax_invoice', hsnSac: ['9983'], taxablePaise: 50000, cgstPaise: 0, sgstPaise: 0, igstPaise: 63, reverseCharge: false },
  { id: 11, clientGstin: '03AAACA1234A1Z5', placeOfSupplyCode: '04', docType: 'tax_invoice', hsnSac: ['998397', '998397'], taxablePaise: 410050, cgstPaise: 36905, sgstPaise: 36905, igstPaise: 0, reverseCharge: false },
];
