import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { blankClient } from '../../invoice/preview';
import {
  addressToSave, clientChecks, clientForSave, clientFormFor, deleteClientText, formatClientAddress,
  parsePaymentTerms, placeText, splitFreeTextAddress, TERMS_NOT_A_NUMBER,
} from './clientForm';
import type { ClientInput as Client } from '../../app/records';

interface AddressCase {
  name: string; addressLine1: string; addressLine2: string; city: string; stateCode: string; pincode: string; address: string; stored: string; sent?: string;
}
const fixture = JSON.parse(
  readFileSync(resolve(__dirname, '../../../../tests/fixtures/client_addresses.json'), 'utf8'),
) as { cases: AddressCase[] };

const client = (over: Partial<Client> = {}): Client => ({ ...blankClient(), ...over });

describe('the address sent to save_client is the one the core stores', () => {
  it.each(fixture.cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    expect(addressToSave(c)).toBe(c.sent ?? c.stored);
    // What the core recomposes from the trimmed lines equals what the dialog shows.
    if (c.stored !== c.address) expect(formatClientAddress(c)).toBe(c.stored);
  });
});

describe('a stored free-text address is replaced once any line was typed in', () => {
  const old = '14 Park Street\nKolkata';
  const lines = { addressLine1: '', addressLine2: '', city: '', stateCode: '', pincode: '', address: old };
  it.each([
    ['no line typed: the free text stays', {}, old],
    ['only a state: the free text stays', { stateCode: '19' }, old],
    ['line 1 of spaces: the empty address', { addressLine1: '   ' }, ''],
    ['line 2 a tab: the empty address', { addressLine2: '\t' }, ''],
    ['city of spaces and a state: the state alone', { city: '  ', stateCode: '19' }, 'West Bengal'],
    ['pincode of spaces: the empty address', { pincode: ' ' }, ''],
    ['a real line: the composed address', { addressLine1: ' 4 Lake Road ' }, '4 Lake Road'],
  ])('%s', (_n, over, sent) => {
    expect(addressToSave({ ...lines, ...over })).toBe(sent);
    expect(clientForSave(client({ ...lines, ...over, name: 'A' }), '').address).toBe(sent);
  });
});

describe('splitFreeTextAddress and the split notice', () => {
  it.each([
    ['three lines', '12 MG Road\nIndiranagar\nBengaluru 560038', '12 MG Road', 'Indiranagar, Bengaluru 560038'],
    ['CRLF and blank lines', ' A \r\n\r\n  \r\nB\r\n', 'A', 'B'],
    ['one line', 'Only line', 'Only line', ''],
    ['nothing', '   ', '', ''],
  ])('%s', (_n, text, l1, l2) => {
    expect(splitFreeTextAddress(text)).toEqual({ addressLine1: l1, addressLine2: l2 });
  });

  it('splits only an old client with free text and no lines', () => {
    const old = clientFormFor(client({ address: 'A\nB\nC' }));
    expect(old.split).toBe(true);
    expect([old.form.addressLine1, old.form.addressLine2]).toEqual(['A', 'B, C']);
    expect(clientFormFor(client()).split).toBe(false);
    const withCity = clientFormFor(client({ address: 'A\nB', city: 'Pune' }));
    expect(withCity.split).toBe(false);
    expect(withCity.form.addressLine1).toBe('');
  });
});

describe('clientChecks', () => {
  const valid = client({ name: 'Acme' });
  it.each<[string, Partial<Client>, string, boolean, string | null, Record<string, string>]>([
    ['valid', {}, '', false, null, {}],
    ['blank name, not yet attempted', { name: '  ' }, '', false, 'Client name is required', {}],
    ['blank name after an attempt', { name: '' }, '', true, 'Client name is required', { name: 'Client name is required' }],
    ['GSTIN NA passes', { gstin: 'na' }, '', false, null, {}],
    ['wrong check digit', { gstin: '29AAAAA0000A1Z5' }, '', false, 'GSTIN check digit looks wrong (expected Y)',
      { gstin: 'GSTIN check digit looks wrong (expected Y)' }],
    ['GSTIN of another state', { gstin: '29AAAAA0000A1ZY', stateCode: '27' }, '', false, 'GSTIN starts with 29, but the state is 27',
      { gstin: 'GSTIN starts with 29, but the state is 27' }],
    ['five-digit pincode', { pincode: '56000' }, '', false, 'Pincode is 6 digits', { pincode: 'Pincode is 6 digits' }],
    ['terms 400', {}, '400', false, 'Between 0 and 365 days', { terms: 'Between 0 and 365 days' }],
    ['terms -1', {}, '-1', false, 'Between 0 and 365 days', { terms: 'Between 0 and 365 days' }],
    ['terms not a number', {}, 'thirty', false, TERMS_NOT_A_NUMBER, { terms: TERMS_NOT_A_NUMBER }],
    ['first failure blocks', { name: '', pincode: '1' }, '400', false, 'Client name is required',
      { pincode: 'Pincode is 6 digits', terms: 'Between 0 and 365 days' }],
  ])('%s', (_n, over, terms, attempted, blocking, shown) => {
    const r = clientChecks({ ...valid, ...over }, terms, attempted);
    expect(r.blocking).toBe(blocking);
    expect(r.shown).toEqual(shown);
  });
});

describe('payment terms and the saved record', () => {
  it.each<[string, ReturnType<typeof parsePaymentTerms>]>([
    ['', { ok: true, days: null }],
    ['  ', { ok: true, days: null }],
    ['30', { ok: true, days: 30 }],
    ['30.9', { ok: true, days: 30 }],
    ['-0.5', { ok: true, days: 0 }],
    ['abc', { ok: false }],
    ['1e2', { ok: false }],
  ])('terms %j', (text, parsed) => expect(parsePaymentTerms(text)).toEqual(parsed));

  it('trims the name, upper-cases the GSTIN, composes the address and keeps unshown keys', () => {
    const saved = clientForSave(
      client({ id: 7, name: ' Acme ', gstin: ' 29aaaaa0000a1zy ', addressLine1: 'A', city: 'Mysuru', stateCode: '29', createdAt: 'x', invoiceCount: 3 }),
      '45',
    );
    expect(saved).toMatchObject({ id: 7, name: 'Acme', gstin: '29AAAAA0000A1ZY', address: 'A\nMysuru, Karnataka', paymentTermsDays: 45, createdAt: 'x', invoiceCount: 3 });
    expect(clientForSave(client({ name: 'B', paymentTermsDays: 10 }), '').paymentTermsDays).toBeNull();
  });
});

describe('list and delete texts', () => {
  it.each([
    [{ city: '', stateCode: '' }, '—'],
    [{ city: 'Pune', stateCode: '' }, 'Pune'],
    [{ city: '', stateCode: '29' }, 'Karnataka'],
    [{ city: 'Pune', stateCode: '27' }, 'Pune, Maharashtra'],
  ])('place %j', (c, text) => expect(placeText(c)).toBe(text));

  it.each([
    [0, 'Delete “Acme”? No invoices refer to this client.'],
    [1, "Delete “Acme”? 1 invoice refers to this client. They keep their own copy of the client's name, address and GSTIN, so they are not changed."],
    [3, "Delete “Acme”? 3 invoices refer to this client. They keep their own copy of the client's name, address and GSTIN, so they are not changed."],
  ])('delete text for %i invoices', (n, text) => expect(deleteClientText('Acme', n)).toBe(text));
});
