// Shared data of the ERPNext browser tests and screenshot scenes: a GST-registered business,
// invoices to issue through the command, and a fake site with a company and its accounts.
export const KEY = 'tovrin-key';
export const SECRET = 'tovrin-secret';

export const registeredBusiness = {
  vendorName: 'Asha Studio',
  vendorAddress: 'MG Road, Bengaluru',
  vendorGstin: '29ABCDE1234F1ZW',
  vendorPan: 'ABCDE1234F',
  vendorStateCode: '29',
  gstRegistration: 'regular',
};

/** An intra-state invoice of ₹1,000 × n to an unsaved client, as `issue_invoice` takes it. */
export function invoiceInput(n, clientName = `Client ${n}`) {
  return {
    invoiceDate: `2026-04-0${n}`,
    dueDate: '',
    clientId: null,
    clientName,
    clientAddress: 'MG Road, Bengaluru',
    clientGstin: '',
    poNumber: '',
    placeOfSupplyStateCode: '29',
    discount: 0,
    taxType: 'cgst_sgst',
    taxRate: 18,
    reverseCharge: false,
    bankAccountId: null,
    notes: '',
    signaturePath: null,
    saveClient: false,
    draftId: null,
    items: [{ description: 'Design work', hsnSac: '998391', mode: 'fixed', unit: 'unit', rate: 0, quantity: 1, amount: 1000 * n, sortOrder: 0 }],
  };
}

/** The site accepts KEY:SECRET and lists the company "Asha Co" with an income and three tax accounts. */
export async function seedSite(site) {
  await site.settings({ token: `${KEY}:${SECRET}` });
  await site.addDocs('Company', [{ name: 'Asha Co', company_name: 'Asha Co', abbr: 'AC', country: 'India', default_currency: 'INR' }]);
  const account = (name, over) => ({ name, account_name: name.replace(/ - AC$/, ''), company: 'Asha Co', is_group: 0, disabled: 0, ...over });
  await site.addDocs('Account', [
    account('Sales - AC', { root_type: 'Income', account_type: 'Income Account' }),
    account('Output Tax CGST - AC', { root_type: 'Liability', account_type: 'Tax' }),
    account('Output Tax SGST - AC', { root_type: 'Liability', account_type: 'Tax' }),
    account('Output Tax IGST - AC', { root_type: 'Liability', account_type: 'Tax' }),
  ]);
}

/** Saves the site's connection, tested, with the company and accounts of seedSite, as the Integrations tab would. */
export async function connectApp(app, site, over = {}) {
  const config = {
    baseUrl: site.baseUrl,
    apiKey: KEY,
    apiSecret: SECRET,
    company: 'Asha Co',
    incomeAccount: 'Sales - AC',
    cgstAccount: 'Output Tax CGST - AC',
    sgstAccount: 'Output Tax SGST - AC',
    igstAccount: 'Output Tax IGST - AC',
  };
  const result = await app.command('erpnext_test_connection', { config });
  await app.command('erpnext_save_config', { config: { ...config, ...over, lastDetectResult: result } });
}
