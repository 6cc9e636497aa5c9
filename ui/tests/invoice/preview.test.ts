import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { buildPreviewInvoice, draftFromInvoice, draftLineFromJson, draftPayload, expectedTaxType, formFromDraft, BLANK_LINE, vendorSnapshotText } from '../../src/invoice/preview';
import type { InvoiceForm } from '../../src/invoice/types';
import { sampleSupplier, fixtureInvoice } from '../../src/pdf/fixtures/selftestFixtures';

const form = (over: Partial<InvoiceForm> = {}): InvoiceForm => ({
  invoiceDate: '2026-09-15', dueDate: '2026-10-15', clientId: null, clientName: 'Acme', clientAddress: 'Line 1', clientGstin: '',
  poNumber: '', placeOfSupply: '27', saveClient: true, items: [{ ...BLANK_LINE, amount: 1000.05 }], discount: 0, taxRate: 18,
  reverseCharge: true, bankId: null, signaturePath: null, notes: '', ...over,
});

interface TaxTypeCase {
  registration: string;
  supplierState: string;
  placeOfSupply: string;
  clientCategory: string | null;
  taxType: string;
}
const taxTypeRule = JSON.parse(readFileSync(resolve(__dirname, '../../../tests/fixtures/tax_type_rule.json'), 'utf8')) as { cases: TaxTypeCase[] };

describe('the tax type against the core rule fixture', () => {
  it.each(taxTypeRule.cases)('$registration, supplier $supplierState, place $placeOfSupply, client $clientCategory: $taxType', (c) => {
    const settings = { gstRegistration: c.registration, vendorStateCode: c.supplierState };
    expect(expectedTaxType(settings, c.placeOfSupply, c.clientCategory)).toBe(c.taxType);
  });
});

describe('preview invoice and drafts', () => {
  it('builds the preview invoice with the page arithmetic', () => {
    const inv = buildPreviewInvoice(form(), null, sampleSupplier(true), null, null);
    expect(inv.number).toBe('DRAFT');
    expect(inv.taxType).toBe('igst');
    expect(inv.igstAmount).toBe(180.01);
    expect(inv.total).toBe(1180.06);
    expect(inv.docType).toBe('tax_invoice');
    expect(inv.reverseCharge).toBe(true);
    expect(inv.amountInWords).toBe('Indian Rupees One Thousand One Hundred Eighty and Six Paise Only');
    expect(Object.keys(JSON.parse(inv.vendorSnapshot))).toHaveLength(15);
    const unreg = buildPreviewInvoice(form(), 'INV-9', sampleSupplier(false), null, null);
    expect([unreg.docType, unreg.reverseCharge, unreg.taxType]).toEqual(['invoice', false, 'none']);
    expect(JSON.parse(vendorSnapshotText({ ...sampleSupplier(false), vendorGstin: '29X' })).vendorGstin).toBe('');
    // An SEZ client in the supplier's own state: IGST, with the place of supply as entered.
    const sez = buildPreviewInvoice(form({ placeOfSupply: '29' }), null, sampleSupplier(true), null, 'sez');
    expect([sez.taxType, sez.igstAmount, sez.cgstAmount, sez.placeOfSupplyStateCode]).toEqual(['igst', 180.01, 0, '29']);
  });

  it('round-trips drafts and falls back for bad values', () => {
    const f = form({ items: [{ ...BLANK_LINE, description: 'a' }, { ...BLANK_LINE, description: 'b', sortOrder: 7 }] });
    const payload = draftPayload(f);
    expect(Object.keys(payload)[0]).toBe('version');
    expect((payload.items as Array<{ sortOrder: number }>)[1].sortOrder).toBe(1);
    expect(formFromDraft(JSON.parse(JSON.stringify(payload)), form())).toEqual({ ...f, items: f.items.map((l, i) => ({ ...l, sortOrder: i })) });
    const fallback = form();
    const odd = formFromDraft({ items: [], clientId: 'x', bankId: null, taxRate: 'high', signaturePath: 5 }, fallback);
    expect(odd.items).toBe(fallback.items);
    expect(odd.clientId).toBe(fallback.clientId);
    expect(odd.bankId).toBeNull();
    expect(odd.taxRate).toBe(18);
    expect(draftLineFromJson(null, 3)).toEqual({ ...BLANK_LINE, sortOrder: 3 });
    expect(draftLineFromJson({ mode: 'Rate', rate: Infinity, quantity: 2 }, 0)).toMatchObject({ mode: 'fixed', rate: 0, quantity: 2 });
  });

  it('starts a new draft from an old invoice with today and fresh terms', () => {
    const inv = fixtureInvoice('ST/2026-001', 3, true);
    const d = draftFromInvoice(inv, { paymentTermsDays: 15 }, '2026-12-01');
    expect([d.invoiceDate, d.dueDate, d.saveClient]).toEqual(['2026-12-01', '2026-12-16', false]);
    expect(d.items).toHaveLength(3);
    expect('id' in d.items[0]).toBe(false);
  });
});
