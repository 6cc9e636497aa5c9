// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { QuantityInput } from '../../src/invoice/components/QuantityInput';
import { UnitSelect } from '../../src/invoice/components/UnitSelect';

afterEach(cleanup);

function Line({ initial = 1, unit: initialUnit = 'hour', onValidity = () => {} }: { initial?: number; unit?: string; onValidity?: (v: boolean) => void }) {
  const [value, setValue] = useState(initial);
  const [unit, setUnit] = useState(initialUnit);
  return (
    <div>
      <UnitSelect id="u" value={unit} onChange={setUnit} />
      <QuantityInput id="q" value={value} unit={unit} onChange={setValue} onValidity={onValidity} />
      <output data-testid="value">{value}</output>
    </div>
  );
}

describe('quantity and unit inputs', () => {
  it('stores clock input as hours and shows its decimal value', () => {
    render(<Line />);
    fireEvent.change(screen.getByLabelText('Quantity'), { target: { value: '4:30' } });
    expect(screen.getByTestId('value').textContent).toBe('4.5');
    expect(screen.getByText('= 4.5 hr')).toBeTruthy();
    expect((screen.getByLabelText('Quantity') as HTMLInputElement).value).toBe('4:30');
  });

  it('keeps the typed text and shows the parse message', () => {
    const validity = vi.fn();
    render(<Line unit="day" onValidity={validity} />);
    fireEvent.change(screen.getByLabelText('Quantity'), { target: { value: '4:30' } });
    expect(screen.getByText('Only time units take h:mm')).toBeTruthy();
    expect(screen.getByTestId('value').textContent).toBe('1');
    expect(validity).toHaveBeenLastCalledWith(false);
  });

  it('offers a custom unit under Other… and checks it', () => {
    render(<Line />);
    fireEvent.change(screen.getByLabelText('Unit'), { target: { value: '__other__' } });
    const custom = screen.getByLabelText('Custom unit') as HTMLInputElement;
    expect(custom.value).toBe('');
    expect(screen.getByText('Enter a unit')).toBeTruthy();
    fireEvent.change(custom, { target: { value: 'bundle' } });
    expect(screen.queryByText('Enter a unit')).toBeNull();
    expect((screen.getByLabelText('Custom unit') as HTMLInputElement).value).toBe('bundle');
  });
});
