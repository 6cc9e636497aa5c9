// A number field that keeps every key typed. The text is the field's own: each key reports the
// number it means, and only a value changed from outside (a loaded draft, a reset form) rewrites
// the text. A field that showed the number handed back to it would be rewritten between two
// quick keys and lose one of them, or turn "12." into "12" under the caret.
import { TextInput, type TextInputProps } from '@carbon/react';
import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';

export interface NumberFieldProps extends Omit<TextInputProps, 'type' | 'value' | 'defaultValue' | 'onChange' | 'labelText'> {
  label: ReactNode;
  value: number;
  /** Told the number of every entry, with the text typed. */
  onChange: (value: number, text: string) => void;
  /** The number of an entry; by default an empty or non-numeric one is 0. */
  parse?: (text: string) => number;
}

/** An entry's number: an empty or non-numeric entry counts as 0. */
export function numberEntry(text: string | number): number {
  const x = typeof text === 'number' ? text : Number(String(text).trim());
  return Number.isFinite(x) && String(text).trim() !== '' ? x : 0;
}

export function NumberField({ label, value, onChange, parse = numberEntry, ...rest }: NumberFieldProps) {
  const [text, setText] = useState(() => String(value));
  const [known, setKnown] = useState(value);
  // Set by a key until the change it caused has been drawn: the value coming back is the field's own.
  const typing = useRef(false);
  useLayoutEffect(() => {
    typing.current = false;
  });
  if (!Object.is(value, known)) {
    setKnown(value);
    if (!typing.current) setText(String(value));
  }
  return (
    <TextInput
      {...rest}
      type="number"
      labelText={label}
      value={text}
      onChange={(e: { target: { value: string } }) => {
        const next = e.target.value;
        typing.current = true;
        setText(next);
        onChange(parse(next), next);
      }}
    />
  );
}
