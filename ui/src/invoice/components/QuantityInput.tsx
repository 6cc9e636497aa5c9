// Quantity of a line: keeps the typed text, stores the value when it parses,
// shows the parse message when it does not, and the decimal value of h:mm input.

import { useEffect, useRef, useState } from 'react';
import { TextInput } from '@carbon/react';
import { formatQuantity, parseQuantity, unitById, unitShort } from '../units';

export interface QuantityInputProps {
  id: string;
  value: number;
  unit: string;
  onChange: (value: number) => void;
  onValidity?: (valid: boolean) => void;
  disabled?: boolean;
}

export function QuantityInput({ id, value, unit, onChange, onValidity, disabled }: QuantityInputProps) {
  const [text, setText] = useState(() => formatQuantity(value, unit));
  const last = useRef({ value, unit, fromTyping: false });

  useEffect(() => {
    const prev = last.current;
    if (prev.fromTyping && prev.value === value && prev.unit === unit) return;
    if (prev.value === value && prev.unit === unit && !prev.fromTyping) return;
    // The value or unit changed from outside: show it in the unit's form.
    const shown = formatQuantity(value, unit);
    last.current = { value, unit, fromTyping: false };
    setText(shown);
    const parsed = parseQuantity(shown, unit);
    onValidity?.(parsed.ok);
    if (parsed.ok && Math.abs(parsed.value - value) > 1e-9) onChange(parsed.value);
  }, [value, unit]); // eslint-disable-line react-hooks/exhaustive-deps

  const parsed = parseQuantity(text, unit);
  const clock = unitById(unit)?.clock;
  const short = unitShort(unit);
  return (
    <div className="tovrin-quantity-input">
      <TextInput
        id={id}
        labelText="Quantity"
        placeholder={clock === 'hours' ? 'e.g. 4:30 or 4.5' : undefined}
        disabled={disabled}
        value={text}
        invalid={!parsed.ok}
        invalidText={parsed.ok ? undefined : parsed.error}
        onChange={(e: { target: { value: string } }) => {
          const next = e.target.value;
          setText(next);
          const r = parseQuantity(next, unit);
          onValidity?.(r.ok);
          if (r.ok) {
            last.current = { value: r.value, unit, fromTyping: true };
            onChange(r.value);
          }
        }}
      />
      {parsed.ok && text.includes(':') ? (
        <p className="tovrin-quantity-input__decimal">{`= ${formatQuantity(parsed.value, '')}${short ? ` ${short}` : ''}`}</p>
      ) : null}
    </div>
  );
}
