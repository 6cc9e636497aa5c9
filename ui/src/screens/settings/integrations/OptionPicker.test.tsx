// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fillJsdomGaps } from '../../../app/testing/jsdomGaps';
import type { ErpnextOption } from '../../../app/records';
import { OptionPicker } from './OptionPicker';

fillJsdomGaps();
afterEach(cleanup);

const taxAccounts = (): ErpnextOption[] =>
  ['CGST', 'SGST', 'IGST'].map((t) => ({ name: `Output Tax ${t} - AC`, label: `Output Tax ${t}`, detail: 'Tax' }));

describe('a picker whose list is loaded again while the user types', () => {
  const renamed = (): ErpnextOption[] => taxAccounts().filter((e) => !e.name.includes('CGST'));
  // [case, the value chosen before, the list read again]
  const CASES: [string, string, ErpnextOption[]][] = [
    ['an entry of the list chosen', 'Output Tax CGST - AC', taxAccounts()],
    ['a saved value not in the list', 'Old Tax - AC', taxAccounts()],
    ['nothing chosen', '', taxAccounts()],
    ['the chosen entry gone from the list read again', 'Output Tax CGST - AC', renamed()],
  ];
  it.each(CASES)('%s: the typed text stays and still narrows the list', (_name, value, again) => {
    const picker = (items: ErpnextOption[]) => (
      <OptionPicker id="erp-cgst" label="CGST account" value={value} onChange={() => {}} items={items} />
    );
    const { rerender } = render(picker(taxAccounts()));
    const input = screen.getByRole('combobox', { name: 'CGST account' }) as HTMLInputElement;
    fireEvent.click(input);
    fireEvent.change(input, { target: { value: 'sgst' } });
    expect(input.value).toBe('sgst');
    // The lists, answered again by the site.
    rerender(picker(again));
    expect(input.value).toBe('sgst');
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Output Tax SGST (Tax)']);
  });
});

describe('a picker given a whole name picks that entry', () => {
  const territories = (): ErpnextOption[] =>
    ['India North', 'India', 'Café Mocha', 'Cafe\u0301'].map((name) => ({ name, label: name, detail: '' }));
  // [case, text typed, the value picked]
  const CASES: [string, string, string][] = [
    ['a whole name with a space after it', 'India ', 'India'],
    ['a whole name in other letter case', 'india', 'India'],
    ['a whole name typed composed, the entry stored decomposed', 'Café', 'Cafe\u0301'],
    ['a part of a name: the first it lists', 'ind', 'India North'],
  ];
  it.each(CASES)('%s, Enter', (_name, typed, picked) => {
    const onChange = vi.fn();
    render(<OptionPicker id="erp-territory" label="Territory" value="" onChange={onChange} items={territories()} />);
    const input = screen.getByRole('combobox', { name: 'Territory' });
    fireEvent.click(input);
    fireEvent.input(input, { target: { value: typed } });
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(onChange.mock.calls).toEqual([[picked]]);
  });
});
