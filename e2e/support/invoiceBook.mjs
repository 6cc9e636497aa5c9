// Issued invoices for the browser tests, the screenshots and the list benchmark, made through
// the commands as the editor would send them.
const ALPHABET = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';

/** A GSTIN from its first 14 characters and the check character they call for. */
export function gstin(first14) {
  let sum = 0;
  for (let i = 0; i < 14; i += 1) {
    const p = ALPHABET.indexOf(first14[i]) * (i % 2 === 0 ? 1 : 2);
    sum += Math.floor(p / 36) + (p % 36);
  }
  return first14 + ALPHABET[(36 - (sum % 36)) % 36];
}

/** A registered supplier in Karnataka. */
export const SUPPLIER = {
  vendorName: 'Lotus Studio',
  vendorAddress: '14 Residency Road\nBengaluru 560025',
  vendorGstin: gstin('29AAAPL1234C1Z'),
  vendorPan: 'AAAPL1234C',
  vendorStateCode: '29',
  gstRegistration: 'regular',
  signatoryName: 'Asha Rao',
  defaultTaxRate: 18,
};

export const CLIENT_GSTIN = gstin('29AACCB7654D1Z');

/**
 * The input of one invoice. `lines`: [description, rate in rupees, quantity] for rate lines,
 * [description, amount] for fixed ones.
 */
export function invoiceInput({
  date = '2026-04-10',
  due = '',
  client = 'Bharat Traders',
  gstin: clientGstin = '',
  po = '',
  state = '29',
  lines = [['Design work', 1000, 2]],
  discount = 0,
  rate = 18,
  notes = '',
} = {}) {
  return {
    invoiceDate: date,
    dueDate: due,
    clientId: null,
    clientName: client,
    clientAddress: 'MG Road\nBengaluru',
    clientGstin,
    poNumber: po,
    placeOfSupplyStateCode: state,
    discount,
    taxType: state === '29' ? 'cgst_sgst' : 'igst',
    taxRate: rate,
    reverseCharge: false,
    bankAccountId: null,
    signaturePath: null,
    notes,
    saveClient: false,
    draftId: null,
    items: lines.map((l, i) =>
      l.length === 3
        ? { description: l[0], mode: 'rate', rate: l[1], unit: 'hour', quantity: l[2], amount: l[1] * l[2], sortOrder: i, hsnSac: '998391' }
        : { description: l[0], mode: 'fixed', rate: 0, unit: 'unit', quantity: 1, amount: l[1], sortOrder: i, hsnSac: '998397' },
    ),
  };
}

/** Makes the data folder's supplier registered, then issues the invoices in order. */
export async function issueInvoices(app, specs) {
  const settings = await app.command('get_settings');
  await app.command('save_settings', { settings: { ...settings, ...SUPPLIER } });
  const issued = [];
  for (const spec of specs) {
    issued.push(await app.command('issue_invoice', { input: invoiceInput(spec), renderPrefs: {} }));
  }
  return issued;
}
