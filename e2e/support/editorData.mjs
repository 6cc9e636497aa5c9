// Data for the editor's browser tests, screenshots and benchmark, made through the commands: a
// business that finished setup, clients, presets and drafts in the editor's payload form.
import { gstin, SUPPLIER } from './invoiceBook.mjs';

export { gstin, SUPPLIER };

/** Settings of a registered supplier in Karnataka that finished the first-run setup, with one bank account. */
export async function prepareBusiness(app, { bank = true } = {}) {
  const current = await app.command('get_settings');
  let defaultBankId = null;
  if (bank) {
    const saved = await app.command('save_bank', {
      bank: { id: null, label: 'Main', bankName: 'Canara Bank', accountName: 'Lotus Studio', accountNo: '0123456789', branch: 'MG Road', ifsc: 'CNRB0000123', isDefault: true },
    });
    defaultBankId = saved.id;
  }
  return app.command('save_settings', {
    settings: { ...current, ...SUPPLIER, onboarded: true, paymentTermsDays: 15, defaultHsnSac: '998314', defaultBankId },
  });
}

export const saveClient = (app, client) =>
  app.command('save_client', {
    client: {
      id: null, name: 'Client', address: '', gstin: '', stateCode: '', poNumber: '', addressLine1: '', addressLine2: '', city: '', pincode: '',
      gstCategory: 'unregistered', defaultNotes: '', paymentTermsDays: null, ...client,
    },
  });

export const savePreset = (app, preset) =>
  app.command('save_item_preset', { preset: { id: null, description: 'Item', hsnSac: '', mode: 'fixed', unit: 'unit', ratePaise: 0, sortOrder: 0, ...preset } });

/** A draft as the editor saves it. `lines`: [description, amount] (fixed) or [description, rate, quantity, unit] (rate). */
export function draftPayload({ client = 'Bharat Traders', address = 'MG Road\nBengaluru', state = '29', lines = [['Design work', 1500]], date = '2026-04-10' } = {}) {
  return {
    version: 1,
    invoiceDate: date,
    dueDate: '2026-04-25',
    clientId: null,
    clientName: client,
    clientAddress: address,
    clientGstin: '',
    poNumber: '',
    placeOfSupply: state,
    saveClient: false,
    items: lines.map((l, i) =>
      l.length === 2
        ? { description: l[0], mode: 'fixed', rate: 0, unit: 'unit', quantity: 1, amount: l[1], sortOrder: i, hsnSac: '998314' }
        : { description: l[0], mode: 'rate', rate: l[1], unit: l[3] ?? 'hour', quantity: l[2], amount: 0, sortOrder: i, hsnSac: '998314' },
    ),
    discount: 0,
    taxRate: 18,
    reverseCharge: false,
    bankId: null,
    signaturePath: null,
    notes: '',
  };
}

export const saveDraft = (app, payload) => app.command('save_draft', { id: null, payload });
