import { describe, expect, it } from 'vitest';
import { heldChoice } from './heldChoice';

interface Entry {
  id: number;
  name: string;
  address: string;
}

const kaveri: Entry = { id: 1, name: 'Kaveri', address: 'MG Road' };
const reread = (over: Partial<Entry> = {}): Entry => ({ ...kaveri, ...over });
const sahyadri: Entry = { id: 2, name: 'Sahyadri', address: 'Pune' };

describe('the chosen entry a list picker shows when its list is read again', () => {
  // [case, shown, next, typed, which is shown]
  const CASES: [string, Entry | null, Entry | null, string, 'shown' | 'next'][] = [
    ['the same entry unchanged, field showing it', kaveri, reread(), 'Kaveri', 'shown'],
    ['the same entry unchanged, a search typed', kaveri, reread(), 'sah', 'shown'],
    ['the entry renamed, field showing it: the text refreshes', kaveri, reread({ name: 'Kaveri Pvt Ltd' }), 'Kaveri', 'next'],
    ['the entry changed in a field not shown, field showing it', kaveri, reread({ address: 'Hosur Road' }), 'Kaveri', 'next'],
    ['the entry renamed while a search is typed: the search stays', kaveri, reread({ name: 'Kaveri Pvt Ltd' }), 'sah', 'shown'],
    ['the entry renamed while the field is emptied', kaveri, reread({ name: 'Kaveri Pvt Ltd' }), '', 'shown'],
    ['the entry renamed, field showing the new name (picked from the new read)', kaveri, reread({ name: 'Kaveri Pvt Ltd' }), 'Kaveri Pvt Ltd', 'next'],
    ['another entry chosen', kaveri, sahyadri, 'sah', 'next'],
    ['the choice cleared', kaveri, null, 'sah', 'next'],
    ['a first choice', null, kaveri, '', 'next'],
  ];
  it.each(CASES)('%s', (_name, shown, next, typed, which) => {
    const got = heldChoice({ shown, next, typed, keyOf: (e) => e.id, textOf: (e) => e.name });
    expect(got).toBe(which === 'shown' ? shown : next);
  });
});
