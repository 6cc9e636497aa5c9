// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fillJsdomGaps } from '../../../app/testing/jsdomGaps';
import { ListPicker } from './ListPicker';

fillJsdomGaps();
afterEach(cleanup);

interface Entry {
  id: number;
  name: string;
  address: string;
}

const entries = (first: string, address = 'MG Road'): Entry[] => [
  { id: 1, name: first, address },
  { id: 2, name: 'Sahyadri', address: 'Pune' },
];

describe('a list picker whose list is read again', () => {
  const picker = (list: Entry[], onPick: (e: Entry | null) => void) => (
    <ListPicker<Entry>
      id="client"
      titleText="Client"
      items={list}
      itemKey={(e) => e.id}
      itemToString={(e) => e?.name ?? ''}
      selectedItem={list[0]}
      onPick={onPick}
    />
  );

  // [case, text typed before the read (null: none), the read, the field after]
  const CASES: [string, string | null, Entry[], string][] = [
    ['the chosen entry renamed: the field shows the new name', null, entries('Kaveri Pvt Ltd'), 'Kaveri Pvt Ltd'],
    ['the chosen entry changed elsewhere: the field is unchanged', null, entries('Kaveri', 'Hosur Road'), 'Kaveri'],
    ['the chosen entry renamed while a search is typed: the search stays', 'sah', entries('Kaveri Pvt Ltd'), 'sah'],
    ['the chosen entry unchanged while a search is typed: the search stays', 'sah', entries('Kaveri'), 'sah'],
  ];
  it.each(CASES)('%s, and nothing is picked', (_name, typed, again, field) => {
    const onPick = vi.fn();
    const { rerender } = render(picker(entries('Kaveri'), onPick));
    const input = screen.getByRole('combobox', { name: 'Client' }) as HTMLInputElement;
    if (typed !== null) {
      fireEvent.click(input);
      fireEvent.change(input, { target: { value: typed } });
    }
    rerender(picker(again, onPick));
    expect(input.value).toBe(field);
    expect(onPick).not.toHaveBeenCalled();
  });

  it('tells a pick of the user', () => {
    const onPick = vi.fn();
    render(picker(entries('Kaveri'), onPick));
    const input = screen.getByRole('combobox', { name: 'Client' });
    fireEvent.click(input);
    fireEvent.change(input, { target: { value: 'sah' } });
    fireEvent.click(screen.getByRole('option', { name: 'Sahyadri' }));
    expect(onPick).toHaveBeenCalledExactlyOnceWith(entries('Kaveri')[1]);
  });
});
