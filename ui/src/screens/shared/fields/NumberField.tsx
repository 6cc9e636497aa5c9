// A number field that keeps every key typed. The text is the field's own: each key reports the
// number it means, and only a value set from outside (a loaded draft, a reset form) rewrites the
// text. A field that showed the number handed back to it would be rewritten between two quick
// keys and lose one of them, or turn "12." into "12" under the caret.
//
// The field keeps to its range: an entry outside it, or text that is no number, is marked
// invalid under the field with a sentence, and the scope around the field (a form) learns of it,
// so that the form stores or issues nothing other than what the fields show.
//
// It is a text field (with the decimal keypad): a browser's number input drops digits of India's
// scripts and reports them as an empty field. The text is read through the app's one number
// reader, so "१२००" is 1200 here as everywhere. To a screen reader it is a spin button with its
// number, range and text, and the arrow keys step the number, as in a number input.
import { TextInput, type TextInputProps } from '@carbon/react';
import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { readNumber } from '../../../invoice/numberText';
import { numberRangeError, type NumberRange } from './numberRange';
import { arrowKeyText, spinButtonProps } from './spinButton';

export interface NumberFieldProps
  extends Omit<TextInputProps, 'type' | 'value' | 'defaultValue' | 'onChange' | 'labelText' | 'min' | 'max'> {
  id: string;
  label: ReactNode;
  value: number;
  /** Told the number of every entry, with the text typed. */
  onChange: (value: number, text: string) => void;
  /** The number of an entry's text; by default an empty or non-numeric one is 0. */
  parse?: (text: string) => number;
  /** The numbers the field accepts. */
  range?: NumberRange;
}

/** An entry's number: an empty or non-numeric entry counts as 0. */
export function numberEntry(text: string | number): number {
  const x = typeof text === 'number' ? text : readNumber(text);
  return x !== null && Number.isFinite(x) ? x : 0;
}

/** Whether an entry's text is no number (an empty one is a number: the field's empty value). */
const unreadable = (text: string): boolean => {
  const x = readNumber(text);
  return x !== null && !Number.isFinite(x);
};

/** The form around number fields: it learns their problems, and a new generation rewrites every field's text. */
export interface NumberFieldScope {
  generation: number;
  report(id: string, problem: string | null): void;
}

export const NumberFieldScopeContext = createContext<NumberFieldScope | null>(null);

/**
 * A scope for a form's number fields (give `scope` to NumberFieldScopeContext): `problem` is the
 * first field's "label: sentence", `reset()` makes every field show its value again.
 */
export function useNumberFieldScope() {
  const [problems, setProblems] = useState<ReadonlyMap<string, string>>(new Map());
  const [generation, setGeneration] = useState(0);
  const report = useCallback((id: string, problem: string | null) => {
    setProblems((m) => {
      if ((m.get(id) ?? null) === problem) return m;
      const next = new Map(m);
      if (problem === null) next.delete(id);
      else next.set(id, problem);
      return next;
    });
  }, []);
  const reset = useCallback(() => setGeneration((g) => g + 1), []);
  const scope = useMemo(() => ({ generation, report }), [generation, report]);
  const problem = problems.size > 0 ? [...problems.values()][0] : null;
  return { scope, problem, reset };
}

export function NumberField({ id, label, value, onChange, parse = numberEntry, range, ...rest }: NumberFieldProps) {
  const scope = useContext(NumberFieldScopeContext);
  const generation = scope?.generation ?? 0;
  const [text, setText] = useState(() => String(value));
  const [known, setKnown] = useState({ value, generation });
  // Set by a key until the change it caused has been drawn: the value coming back is the field's own.
  const typing = useRef(false);
  useLayoutEffect(() => {
    typing.current = false;
  });
  const reloaded = generation !== known.generation;
  if (!Object.is(value, known.value) || reloaded) {
    setKnown({ value, generation });
    if (!typing.current || reloaded) setText(String(value));
  }

  const error = unreadable(text) ? 'Enter a number' : range ? numberRangeError(parse(text), range) : null;
  const name = typeof label === 'string' ? label : id;
  const report = scope?.report;
  useEffect(() => {
    report?.(id, error === null ? null : `${name}: ${error}`);
  }, [report, id, name, error]);
  useEffect(() => () => report?.(id, null), [report, id]);

  const enter = (next: string) => {
    typing.current = true;
    setText(next);
    onChange(parse(next), next);
  };

  return (
    <TextInput
      invalid={error !== null}
      invalidText={error ?? undefined}
      {...rest}
      {...spinButtonProps(text, range)}
      id={id}
      type="text"
      inputMode="decimal"
      autoComplete="off"
      labelText={label}
      value={text}
      onChange={(e: { target: { value: string } }) => enter(e.target.value)}
      onKeyDown={(e: KeyboardEvent<HTMLInputElement>) => {
        rest.onKeyDown?.(e);
        const next = arrowKeyText(e, text, Number(rest.step), range);
        if (next === null) return;
        e.preventDefault();
        enter(next);
      }}
    />
  );
}
