import { describe, expect, it } from 'vitest';
import { blankClient, blankPreset } from '../../invoice/preview';
import type { InvoiceForm, Settings } from '../../invoice/types';
import type { Client } from '../../app/records';
import type { ItemPreset } from '../../app/records';
import {
  draftTimeText, draftsHintText, freshForm, invoiceInputOf, issueBlocker, linkedClientCategory, matchingClients, matchingPresets, printBlocker, withClient,
  withInvoiceDate, withPreset,
} from './editorForm';
import { createNewestGate } from './newestJob';
import { shortcutFor, type KeyLike } from './shortcuts';

const settings = {
  paymentTermsDays: 15, vendorStateCode: '29', defaultHsnSac: '998314', defaultTaxRate: 18, defaultBankId: 3,
  signaturePath: 'assets/sig.png', gstRegistration: 'regular',
} as Settings;
const fresh = (): InvoiceForm => freshForm(settings, '2026-03-25');
const preset = (over: Partial<ItemPreset>): ItemPreset => ({ ...blankPreset(), id: 1, ...over });
const client = (over: Partial<Client>): Client => ({ ...blankClient(), id: 5, name: 'Acme', invoiceCount: 0, ...over });

describe('form', () => {
  it('a fresh form takes the settings; a new date moves the due date by the settings terms', () => {
    const f = fresh();
    expect(f).toMatchObject({ invoiceDate: '2026-03-25', dueDate: '2026-04-09', placeOfSupply: '29', taxRate: 18, bankId: 3, signaturePath: 'assets/sig.png' });
    expect(f.items).toEqual([{ description: '', mode: 'fixed', rate: 0, unit: 'unit', quantity: 1, amount: 0, sortOrder: 0, hsnSac: '998314' }]);
    expect(withInvoiceDate(f, '2026-12-25', settings).dueDate).toBe('2027-01-09');
  });

  it('picking a client fills its fields, place of supply, blank notes and its own terms', () => {
    const picked = withClient(fresh(), client({ address: 'A\nB', gstin: '27AAPFU0939F1ZV', stateCode: '27', poNumber: 'PO-1', defaultNotes: 'Net 30', paymentTermsDays: 30 }));
    expect(picked).toMatchObject({ clientId: 5, clientName: 'Acme', clientAddress: 'A\nB', placeOfSupply: '27', notes: 'Net 30', dueDate: '2026-04-24' });
    const kept = withClient({ ...fresh(), notes: 'Mine' }, client({ defaultNotes: 'Net 30' }));
    expect(kept).toMatchObject({ notes: 'Mine', placeOfSupply: '29', dueDate: '2026-04-09' });
  });

  it('searches saved clients by name or GSTIN, trimmed and case-blind, a whole name first', () => {
    const list = [client({ name: 'Acme Pvt' }), client({ name: 'Bolt', gstin: '27AAPFU0939F1ZV' })];
    expect(matchingClients(list, ' acme ').map((c) => c.name)).toEqual(['Acme Pvt']);
    expect(matchingClients(list, 'aapfu').map((c) => c.name)).toEqual(['Bolt']);
    expect(matchingClients(list, '')).toHaveLength(2);
    const traders = [client({ name: 'Asha Traders' }), client({ name: 'Traders' }), client({ name: 'Kiran Traders Union' })];
    expect(matchingClients(traders, ' traders ').map((c) => c.name)).toEqual(['Traders', 'Asha Traders', 'Kiran Traders Union']);
    // A name stored decomposed ("e" and a combining accent) is the same name typed composed.
    const cafes = [client({ name: 'Café Mocha' }), client({ name: 'Cafe\u0301' })];
    expect(matchingClients(cafes, 'Café').map((c) => c.name)).toEqual(['Cafe\u0301', 'Café Mocha']);
    expect(matchingClients(cafes, 'CAFE\u0301 M').map((c) => c.name)).toEqual(['Café Mocha']);
  });

  it('searches item presets by description, a whole description first', () => {
    const presets = ['Big Logo', 'Logo', 'Logo design', 'Printing'].map((description) => preset({ description }));
    expect(matchingPresets(presets, ' logo ').map((p) => p.description)).toEqual(['Logo', 'Big Logo', 'Logo design']);
    expect(matchingPresets(presets, 'log').map((p) => p.description)).toEqual(['Big Logo', 'Logo', 'Logo design']);
  });

  it('a preset replaces the blank line of a fresh form, then appends', () => {
    const design = preset({ description: 'Design', mode: 'fixed', ratePaise: 150050 });
    const hours = preset({ description: 'Support', mode: 'rate', unit: 'hour', ratePaise: 200000, hsnSac: '998315' });
    const once = withPreset(fresh(), design, settings);
    expect(once.items).toEqual([{ description: 'Design', mode: 'fixed', unit: 'unit', quantity: 1, rate: 0, amount: 1500.5, sortOrder: 0, hsnSac: '998314' }]);
    const twice = withPreset(once, hours, settings);
    expect(twice.items.map((l) => [l.description, l.rate, l.amount, l.hsnSac])).toEqual([
      ['Design', 0, 1500.5, '998314'], ['Support', 2000, 0, '998315'],
    ]);
    // A line with only an amount is not empty: the preset is appended.
    const typed = { ...fresh(), items: [{ ...fresh().items[0], amount: 5 }] };
    expect(withPreset(typed, design, settings).items).toHaveLength(2);
  });
});

describe('issuing', () => {
  it.each<[string, Partial<InvoiceForm>, number, string | null]>([
    ['clean', {}, 0, null],
    ['GSTIN NA', { clientGstin: 'NA' }, 0, null],
    ['bad check digit', { clientGstin: '29AAAAA0000A1Z5' }, 0, 'Client GSTIN: GSTIN check digit looks wrong (expected Y)'],
    ['bad quantity', {}, 1, 'A quantity is not a number. Fix the line items marked in red.'],
    ['rate line without unit', { items: [{ description: 'x', mode: 'rate', rate: 1, unit: '', quantity: 1, amount: 0, sortOrder: 0, hsnSac: '' }] }, 0,
      'A line item has no valid unit. Pick one, or type a custom unit.'],
    ['fixed line ignores its unit', { items: [{ description: 'x', mode: 'fixed', rate: 0, unit: '', quantity: 1, amount: 1, sortOrder: 0, hsnSac: '' }] }, 0, null],
    ['negative discount', { discount: -50 }, 0, 'Discount (₹): Enter a number of 0 or more'],
    ['tax rate above 100', { taxRate: 150 }, 0, 'Tax rate (%): Enter a number from 0 to 100'],
    ['negative amount', { items: [{ description: 'x', mode: 'fixed', rate: 0, unit: 'unit', quantity: 1, amount: -5, sortOrder: 0, hsnSac: '' }] }, 0,
      'Line 1 amount (₹): Enter a number from 0 to 1,00,00,00,00,000'],
    ['amount 1e21, past what an invoice holds', { items: [{ description: 'x', mode: 'fixed', rate: 0, unit: 'unit', quantity: 1, amount: 1e21, sortOrder: 0, hsnSac: '' }] }, 0,
      'Line 1 amount (₹): Enter a number from 0 to 1,00,00,00,00,000'],
    ['negative rate', { items: [{ description: 'x', mode: 'rate', rate: -1, unit: 'hour', quantity: 1, amount: 0, sortOrder: 0, hsnSac: '' }] }, 0,
      'Line 1 rate (₹): Enter a number from 0 to 1,00,00,00,00,000'],
    ['rate of a fixed line is not used', { items: [{ description: 'x', mode: 'fixed', rate: -1, unit: 'unit', quantity: 1, amount: 2, sortOrder: 0, hsnSac: '' }] }, 0, null],
  ])('%s', (_n, over, badQuantities, message) => expect(issueBlocker({ ...fresh(), ...over }, badQuantities)).toBe(message));

  it('refuses what a number field shows even when its number is in range, and ignores the tax rate of an unregistered supplier', () => {
    expect(issueBlocker(fresh(), 0, { shownNumberProblem: 'Discount (₹): Enter a number' })).toBe('Discount (₹): Enter a number');
    expect(issueBlocker({ ...fresh(), taxRate: 150 }, 0, { registered: false })).toBeNull();
  });

  it.each([
    ['no findings', [], null],
    ['a layout warning and error of another kind', [{ code: 'overlap', message: 'x' }, { code: 'text-truncated', message: 'y' }], null],
    ['characters no font can print', [{ code: 'overlap', message: 'x' }, { code: 'no-font', message: 'No font can print: 😀 (U+1F600)' }],
      'No font can print: 😀 (U+1F600). Remove or replace these characters before issuing.'],
  ])('issuing with %s in the preview', (_n, issues, message) => expect(printBlocker(issues)).toBe(message));

  it.each([
    ['regular', '29', 'cgst_sgst'],
    ['regular', '', 'cgst_sgst'],
    ['regular', '27', 'igst'],
    ['composition', '27', 'igst'],
    ['unregistered', '27', 'none'],
  ])('registration %s, place %j: tax type %s', (gstRegistration, place, taxType) => {
    const input = invoiceInputOf({ ...fresh(), placeOfSupply: place, reverseCharge: true }, { gstRegistration, vendorStateCode: '29' }, null, 9);
    expect(input.taxType).toBe(taxType);
    expect(input.reverseCharge).toBe(gstRegistration !== 'unregistered');
  });

  it("an SEZ client picked sends IGST in the supplier's state; another client, a cleared link or a client gone follow the states", () => {
    const clients = [client({ id: 5, name: 'Park SEZ', stateCode: '29', gstCategory: 'sez' }), client({ id: 6, name: 'Bolt', stateCode: '29', gstCategory: 'registered_regular' })];
    const taxTypeOf = (f: InvoiceForm) => invoiceInputOf(f, settings, linkedClientCategory(f, clients), null).taxType;
    const sez = withClient(fresh(), clients[0]);
    expect([sez.placeOfSupply, taxTypeOf(sez)]).toEqual(['29', 'igst']);
    expect(taxTypeOf(withClient(sez, clients[1]))).toBe('cgst_sgst');
    expect(taxTypeOf({ ...sez, clientId: null })).toBe('cgst_sgst');
    expect(taxTypeOf({ ...sez, clientId: 99 })).toBe('cgst_sgst');
  });

  it('the input carries the draft id, the renamed keys and line positions', () => {
    const f = withPreset(withPreset(fresh(), preset({ description: 'A', ratePaise: 100 }), settings), preset({ description: 'B', ratePaise: 200 }), settings);
    const input = invoiceInputOf({ ...f, bankId: 3, placeOfSupply: '27' }, settings, null, 12);
    expect(input).toMatchObject({ draftId: 12, bankAccountId: 3, placeOfSupplyStateCode: '27' });
    expect(input.items.map((l) => l.sortOrder)).toEqual([0, 1]);
    expect('placeOfSupply' in input || 'bankId' in input).toBe(false);
  });
});

describe('small texts and entries', () => {
  it('hint and times', () => {
    expect(draftsHintText(1)).toBe('You have 1 unfinished draft');
    expect(draftsHintText(3)).toBe('You have 3 unfinished drafts');
    expect(draftTimeText('not a time')).toBe('not a time');
    expect(draftTimeText('2026-03-25T10:05:00.123Z')).toMatch(/^\d\d\/\d\d\/2026 \d\d:\d\d$/);
  });
});

describe('newest preview wins', () => {
  it('only the newest job counts, whichever finishes first', () => {
    const gate = createNewestGate();
    const a = gate.begin();
    const b = gate.begin();
    expect([gate.isNewest(a), gate.isNewest(b)]).toEqual([false, true]);
    expect(gate.isNewest(gate.begin(40))).toBe(true);
    expect(gate.isNewest(b)).toBe(false);
  });
});

describe('shortcuts', () => {
  const key = (k: string, mods: Partial<KeyLike> = {}): KeyLike => ({ key: k, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...mods });
  const ctrl = { ctrlKey: true };
  const editing = { active: true, issued: false, typing: false, dialog: false };
  const behindDialog = { ...editing, dialog: true };
  it.each<[string, KeyLike, typeof editing, string | null]>([
    ['F5 anywhere', key('F5'), { ...editing, active: false }, 'swallow'],
    ['Cmd+R', key('r', { metaKey: true }), editing, 'swallow'],
    ['Ctrl+N from another view', key('n', ctrl), { ...editing, active: false }, 'new'],
    ['Ctrl+S', key('s', ctrl), editing, 'save'],
    ['Ctrl+S elsewhere', key('s', ctrl), { ...editing, active: false }, null],
    ['Ctrl+L', key('l', ctrl), editing, 'addLine'],
    ['Ctrl+Enter', key('Enter', ctrl), editing, 'issue'],
    ['Ctrl+Enter held: its repeat issues nothing', key('Enter', { ctrlKey: true, repeat: true }), editing, 'swallow'],
    ['Ctrl+Enter in the issued view', key('Enter', ctrl), { ...editing, issued: true }, null],
    ['Ctrl+L in the issued view', key('l', ctrl), { ...editing, issued: true }, null],
    ['Ctrl+Shift+N', key('N', { ctrlKey: true, shiftKey: true }), editing, null],
    ['? outside a field', key('?', { shiftKey: true }), editing, 'help'],
    ['? while typing', key('?', { shiftKey: true }), { ...editing, typing: true }, null],
    ['F5 with a dialog open', key('F5'), behindDialog, 'swallow'],
    ['Ctrl+Enter with a dialog open', key('Enter', ctrl), behindDialog, null],
    ['Ctrl+L with a dialog open', key('l', ctrl), behindDialog, null],
    ['Ctrl+S with a dialog open', key('s', ctrl), behindDialog, null],
    ['Ctrl+N with a dialog open on another view', key('n', ctrl), { ...behindDialog, active: false }, null],
    ['? with a dialog open', key('?', { shiftKey: true }), behindDialog, null],
  ])('%s', (_n, e, ctx, action) => expect(shortcutFor(e, ctx)).toBe(action));
});
