// A number field kept as a text field (so that India's digits stay as typed) is still a spin
// button to a screen reader: its role, the number its text means, its range and the text itself
// as the value it speaks, as a browser's number input tells them. The arrow keys step it, as they
// step a number input, so that a spin button does what its role promises.
import type { KeyboardEvent } from 'react';
import { readNumber } from '../../../invoice/numberText';
import { steppedNumberText, type NumberRange } from './numberRange';

export interface SpinButtonProps {
  role: 'spinbutton';
  'aria-valuenow'?: number;
  'aria-valuemin'?: number;
  'aria-valuemax'?: number;
  'aria-valuetext'?: string;
}

/** The spin button's attributes for a field showing `text`: no value when the text is no number. */
export function spinButtonProps(text: string, range: NumberRange = {}): SpinButtonProps {
  const now = readNumber(text);
  return {
    role: 'spinbutton',
    'aria-valuenow': now !== null && Number.isFinite(now) ? now : undefined,
    'aria-valuemin': range.min,
    'aria-valuemax': range.max,
    'aria-valuetext': text.trim() === '' ? undefined : text,
  };
}

/** The text ArrowUp or ArrowDown leaves in a field showing `text`, or null when the key is no step. */
export function arrowKeyText(e: KeyboardEvent<HTMLInputElement>, text: string, step: number, range?: NumberRange): string | null {
  if (e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey || (e.key !== 'ArrowUp' && e.key !== 'ArrowDown')) return null;
  return steppedNumberText(readNumber(text), step > 0 ? step : 1, e.key === 'ArrowUp' ? 1 : -1, range);
}
