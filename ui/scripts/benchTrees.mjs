// One source tree's front-end modules for the benchmarks that compare two trees: its own way of
// building the benchmark invoices' document models (and, with `render`, its renderer in Node).
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const png = `data:image/png;base64,${readFileSync(join(uiDir, 'public/brand/favicon-32.png')).toString('base64')}`;
const MARK = { dataUri: png, width: 32, height: 32, aspect: 1, density: 0.5, kind: 'mark', includesName: false, hasKnockout: false };
export const NOTES = 'Payment within 30 days of the invoice date.\nThank you for your business.';

/** A 3,000-character note without a space (the hardest text to break), and the same with a space every tenth character. */
export const UNBROKEN_NOTE = Array.from({ length: 3000 }, (_, i) => 'abcdefghijklmnopqrstuvwxyz0123456789'[i % 36]).join('');
export const SPACED_NOTE = UNBROKEN_NOTE.replace(/(.{9})./g, '$1 ');

/** Long supplier contacts as businesses list them: addresses of long lines, phones of up to 161 characters, e-mails of 75 to 92. */
export const LONG_CONTACTS = [
  {
    label: 'address 3 lines, phone 58, e-mail 75',
    address: 'Plot No. 47-B & 48, KIADB Industrial Area, 2nd Phase, Bommasandra Jigani Link Road\nAnekal Taluk, Bengaluru Urban District, Karnataka 560105\nLandmark: Opposite SBI ATM',
    phone: '+91 98450 12345, +91 98860 54321, 080-2783 4410 (Accounts)',
    email: 'accounts.receivables.department@sri-venkateswara-precision-components.co.in',
  },
  {
    label: 'address 1 line, phone 34, e-mail 75',
    address: 'Survey No. 112/3 & 114/1A, Opp. Government Higher Primary School, Hosur Main Road',
    phone: '+91 80 2783 4410 / +91 98450 12345',
    email: 'gst.invoices-and-payments_accounts@coromandel-logistics-warehousing-pvt.com',
  },
  {
    label: 'address 2 lines, phone 161, e-mail 92',
    address: 'Unit 1204-1207, 12th Floor, Tower B, Prestige Tech Park Phase II, Outer Ring Road\nMarathahalli Post, Bengaluru, Karnataka 560103, India',
    phone: '+91 94470 00001 / +91 94470 00002 / Mobile +91 94470 00003 (Sales), Fax +91 80 2345 6789, Toll free 1800-425-1234 (Accounts), +91 80 4000 1234 ext. 2215 (Stores)',
    email: 'accounts.receivables.and.gst.payments-department@sri-venkateswara-precision-components.co.in',
  },
];

/** Four numbers with area codes beside a short e-mail and address, in both orders: more whole numbers than slate-band's strip has lines for in its share. */
export const FOUR_NUMBER_CONTACTS = ['(044) 2345 6789, (0424) 221 2345, (080) 2661 2345, (0821) 242 1421', '(0821) 242 1421, (080) 2661 2345, (0424) 221 2345, (044) 2345 6789'].map((phone, i) => ({
  label: `four numbers${i ? ', reversed' : ''}, e-mail 30`,
  address: '12 Residency Road\nBengaluru, Karnataka 560025',
  phone,
  email: 'billing@sahyadri-agro-foods.in',
}));

/** HSN/SAC cells as businesses write them (lists, a code with its words, a long token) and a plain code, given to the lines in turn. */
export const LONG_CODES = [
  '2707 20 00 / 2707 30 00 / 3814 00 10', '998314 - Information technology design and development services',
  '3402 13 00, 3402 42 00, 3402 49 00, 3402 90 99', '99831499831499831499998314', '998397',
];

/** A SAC written with its words, as a service business gives it to every line. */
export const WORDED_CODE = '998719 - Maintenance and repair services of commercial and industrial machinery';

/** A SAC with its whole wording, as some businesses copy it from the tariff. */
export const LONG_SAC = '998719 - Maintenance and repair services of other machinery and equipment n.e.c., including repair and maintenance of commercial '
  + 'and industrial machinery, electrical equipment, electromechanical turbochargers, pumps, compressors, boilers and other plant, on a fee or contract basis';

/** A server that loads the modules of the tree whose ui folder is `root` into this Node process, built as for production. */
export function treeServer(root) {
  process.env.NODE_ENV = 'production';
  return createServer({
    root, mode: 'production', logLevel: 'error', server: { middlewareMode: true, hmr: false, ws: false }, appType: 'custom', optimizeDeps: { noDiscovery: true },
  });
}

/** A tree's modules that build invoices and their document models, loaded by `load` (a tree server's). */
export async function invoiceModules(load) {
  const [fixtures, docModel, renderPrefs, money, words] = await Promise.all([
    '/src/pdf/fixtures/selftestFixtures.ts', '/src/pdf/model/docModel.ts', '/src/pdf/model/renderPrefs.ts', '/src/invoice/money.ts', '/src/invoice/words.ts',
  ].map(load));
  return {
    fixtureInvoice: fixtures.fixtureInvoice, sampleSupplier: fixtures.sampleSupplier, buildInvoiceDocModel: docModel.buildInvoiceDocModel,
    defaultRenderPrefs: renderPrefs.defaultRenderPrefs, computeTotals: money.computeTotals, amountInWords: words.amountInWords,
  };
}

/** The tree whose ui folder is `root`: `model(lines, { logo, signature, notes, contacts, codes })`, `prefs(templateId, pageSize, logo)`, its templates. */
export async function loadTree(root, { render = false } = {}) {
  const server = await treeServer(root);
  const load = (p) => server.ssrLoadModule(p);
  const { fixtureInvoice, sampleSupplier, buildInvoiceDocModel, defaultRenderPrefs, computeTotals, amountInWords } = await invoiceModules(load);
  const { DRAWN_TEMPLATE_IDS } = await load('/scripts/templateIds.ts');
  let renderInvoicePdf = null;
  if (render) {
    const { initNodeRendering } = await load('/src/pdf/fonts/nodeFonts.ts');
    ({ renderInvoicePdf } = await load('/src/pdf/assembly/renderInvoicePdf.tsx'));
    await initNodeRendering();
  }
  const model = (lines, { logo = false, signature = false, notes = '', contacts = null, codes = null } = {}) => {
    const fixture = fixtureInvoice('INV/2026-27/0001', lines, true);
    const inv = codes ? { ...fixture, items: fixture.items.map((it, i) => ({ ...it, hsnSac: codes[i % codes.length] })) } : fixture;
    const t = computeTotals(inv.items, inv.discount, inv.taxType, inv.taxRate);
    // The supplier as the invoice keeps it (its snapshot) and as the settings hold it.
    const vendor = contacts ? { ...sampleSupplier(true), vendorAddress: contacts.address, vendorPhone: contacts.phone, vendorEmail: contacts.email } : sampleSupplier(true);
    const invoice = {
      ...inv, notes, subtotal: t.subtotal, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst, total: t.total, amountInWords: amountInWords(t.total),
      ...(contacts ? { vendorSnapshot: JSON.stringify(vendor) } : {}),
    };
    return buildInvoiceDocModel({
      invoice, vendor, logo: logo ? MARK : null, signatureDataUri: signature ? png : null, appVersion: '0.0.0-bench',
    });
  };
  const prefs = (templateId, pageSize, logo) => ({ ...defaultRenderPrefs(), templateId, pageSize, ...(logo ? { logo: { show: true } } : {}) });
  return { server, renderInvoicePdf, model, prefs, templates: DRAWN_TEMPLATE_IDS };
}
