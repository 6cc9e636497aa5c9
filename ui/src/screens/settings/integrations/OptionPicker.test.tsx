// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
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
