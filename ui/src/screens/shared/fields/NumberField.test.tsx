// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { NumberField, NumberFieldScopeContext, numberEntry, useNumberFieldScope } from './NumberField';
import { MONEY_RANGE } from './numberRange';

afterEach(cleanup);

/** A field over a number held by its parent, as a screen holds it; `outside` changes it from outside. */
function Holder({ start, keep = (n: number) => n }: { start: number; keep?: (n: number) => number }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <NumberField id="n" label="Amount" value={value} onChange={(n) => setValue(keep(n))} />
      <output data-testid="value">{String(value)}</output>
      <button type="button" onClick={() => setValue(250)}>
        outside
      </button>
    </>
  );
}

const field = () => screen.getByLabelText('Amount') as HTMLInputElement;
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });

describe('number field', () => {
  it.each([['', 0], ['abc', 0], ['12.5', 12.5], [7, 7], ['  ', 0]])('entry %j counts as %d', (t, n) => expect(numberEntry(t)).toBe(n));

  it.each<[string, number, (n: number) => number, string[], string, string]>([
    ['keeps each entry as typed', 0, (n) => n, ['5', '50', '500', '5000'], '5000', '5000'],
    ['keeps an emptied field empty', 15, (n) => n, [''], '', '0'],
    ['keeps the text when the parent keeps another number for it', 3, (n) => (n === 0 ? 3 : n), [''], '', '3'],
  ])('%s', (_name, start, keep, entries, shown, stored) => {
    render(<Holder start={start} keep={keep} />);
    for (const e of entries) type(e);
    expect(field().value).toBe(shown);
    expect(screen.getByTestId('value').textContent).toBe(stored);
  });

  it("reads India's digits as typed and keeps the text (a text field: number inputs drop such digits)", () => {
    render(<Holder start={0} />);
    expect(field().type).toBe('text');
    expect(field().inputMode).toBe('decimal');
    type('१२००');
    expect(field().value).toBe('१२००');
    expect(screen.getByTestId('value').textContent).toBe('1200');
  });

  it('steps the number with the arrow keys, as a number input does', () => {
    render(<Holder start={0} />);
    type('१२');
    fireEvent.keyDown(field(), { key: 'ArrowUp' });
    expect(field().value).toBe('13');
    fireEvent.keyDown(field(), { key: 'ArrowDown' });
    fireEvent.keyDown(field(), { key: 'ArrowDown' });
    expect(screen.getByTestId('value').textContent).toBe('11');
    type('5e');
    fireEvent.keyDown(field(), { key: 'ArrowUp' });
    expect(field().value).toBe('5e');
  });

  it.each([['5e'], ['१२ab'], ['-'], ['12,5']])('marks %j as no number', (typed) => {
    render(<ScopedHolder />);
    type(typed);
    expect(screen.getByTestId('problem').textContent).toBe('Amount: Enter a number');
  });

  it('shows a value changed from outside', () => {
    render(<Holder start={0} />);
    type('12');
    fireEvent.click(screen.getByText('outside'));
    expect(field().value).toBe('250');
  });

  it('marks an entry outside its range under the field and tells its form', () => {
    render(<ScopedHolder />);
    type('-50');
    expect(field().getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByText('Enter a number of 0 or more')).toBeTruthy();
    expect(screen.getByTestId('problem').textContent).toBe('Amount: Enter a number of 0 or more');
    type('50');
    expect(field().getAttribute('aria-invalid')).not.toBe('true');
    expect(screen.getByTestId('problem').textContent).toBe('');
  });

  it('shows the fresh value when its form is reset, though the number is the same', () => {
    render(<ScopedHolder />);
    type('');
    expect(field().value).toBe('');
    fireEvent.click(screen.getByText('reset'));
    expect(field().value).toBe('0');
  });
});

/** A field inside a form scope, whose reset sets the number back to 0. */
function ScopedHolder() {
  const [value, setValue] = useState(0);
  const numbers = useNumberFieldScope();
  return (
    <NumberFieldScopeContext.Provider value={numbers.scope}>
      <NumberField id="n" label="Amount" range={MONEY_RANGE} value={value} onChange={(n) => setValue(n)} />
      <output data-testid="problem">{numbers.problem ?? ''}</output>
      <button
        type="button"
        onClick={() => {
          setValue(0);
          numbers.reset();
        }}
      >
        reset
      </button>
    </NumberFieldScopeContext.Provider>
  );
}
