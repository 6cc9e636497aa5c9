import { describe, expect, it } from 'vitest';
import type { Client } from '../../app/records';
import { clientRow, nextClientSort, searchClientRows, sortClientRows, type ClientSort } from './clientList';

const client = (id: number, over: Partial<Client> = {}): Client => ({
  id, name: `Client ${id}`, address: '', gstin: '', stateCode: '', poNumber: '', createdAt: '', addressLine1: '', addressLine2: '',
  city: '', pincode: '', gstCategory: 'unregistered', defaultNotes: '', paymentTermsDays: null, invoiceCount: 0, ...over,
});

const rows = [
  client(1, { name: 'Zenith Foods', city: 'Pune', stateCode: '27', invoiceCount: 12 }),
  client(2, { name: 'acme exports', gstin: '27AAPFU0939F1ZV', gstCategory: 'registered_regular', invoiceCount: 3 }),
  client(3, { name: 'Client 10', city: 'Mysuru', stateCode: '29', invoiceCount: 100 }),
  client(4, { name: 'Client 9', gstCategory: 'sez' }),
].map(clientRow);
const ids = (list: readonly { client: Client }[]) => list.map((r) => r.client.id);

describe('the clients table rows', () => {
  it('shows a dash for a missing GSTIN and place, and the category by its label', () => {
    expect(rows[0]).toMatchObject({ gstin: '—', place: 'Pune, Maharashtra', category: 'Unregistered', invoices: 12 });
    expect(rows[3]).toMatchObject({ gstin: '—', place: '—', category: 'SEZ', invoices: 0 });
  });

  it.each([
    ['', [1, 2, 3, 4]],
    ['  ACME ', [2]],
    ['karnataka', [3]],
    ['27aapf', [2]],
    ['registered (regular)', [2]],
    ['100', [3]],
    // A match never spans two cells.
    ['foods\nunregistered', []],
    ['nobody', []],
  ])('searching %j finds %j in every cell, letter case ignored', (search, expected) => {
    expect(ids(searchClientRows(rows, search))).toEqual(expected);
  });

  it('finds a name stored decomposed by the name typed composed, and the other way round', () => {
    const cafes = [client(5, { name: 'Cafe\u0301 Coffee' }), client(6, { name: 'Café Mocha' })].map(clientRow);
    expect(ids(searchClientRows(cafes, 'café'))).toEqual([5, 6]);
    expect(ids(searchClientRows(cafes, 'CAFE\u0301 m'))).toEqual([6]);
  });

  it.each<[ClientSort, number[]]>([
    [null, [1, 2, 3, 4]],
    [{ key: 'name', dir: 'ASC' }, [2, 4, 3, 1]],
    [{ key: 'name', dir: 'DESC' }, [1, 3, 4, 2]],
    [{ key: 'invoices', dir: 'ASC' }, [4, 2, 1, 3]],
    [{ key: 'invoices', dir: 'DESC' }, [3, 1, 2, 4]],
  ])('sorted by %j: %j (names in natural order, counts as numbers)', (sort, expected) => {
    expect(ids(sortClientRows(rows, sort))).toEqual(expected);
  });

  it('goes from ascending to descending to unsorted on one column, and starts ascending on another', () => {
    expect(nextClientSort(null, 'name')).toEqual({ key: 'name', dir: 'ASC' });
    expect(nextClientSort({ key: 'name', dir: 'ASC' }, 'name')).toEqual({ key: 'name', dir: 'DESC' });
    expect(nextClientSort({ key: 'name', dir: 'DESC' }, 'name')).toBeNull();
    expect(nextClientSort({ key: 'name', dir: 'DESC' }, 'place')).toEqual({ key: 'place', dir: 'ASC' });
  });
});
