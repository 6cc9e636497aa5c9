import { TextInput } from '@carbon/react';
import { useLayoutEffect, useRef } from 'react';
import type { ErpnextOption } from '../../../app/records';
import { ListPicker } from '../../shared/fields/ListPicker';
import { entryListed, entryMatches, entryText, pickerEntries } from './erpnextForm';

export interface OptionPickerProps {
  id: string;
  label: string;
  value: string;
  onChange: (value: string) => void;
  items: readonly ErpnextOption[];
  error?: string;
  disabledReason?: string;
  hint?: string;
}

/** Puts text into a field drawn by React as if typed, so that the field's own state takes it. */
function typeText(input: HTMLInputElement, text: string): void {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

/**
 * One setting fed by a list of the site: a searchable choice once the list is loaded, a plain
 * text field before (or when the list is empty or the field does not apply). When the list fills
 * in while the user types in the plain field, the search takes over the focus and the text typed
 * so far in the same frame, so no key is lost and the typing goes on filtering the list.
 */
export function OptionPicker({ id, label, value, onChange, items, error, disabledReason, hint }: OptionPickerProps) {
  const listed = !disabledReason && items.length > 0;
  // The text of the plain field while it holds the focus.
  const typing = useRef<string | null>(null);
  useLayoutEffect(() => {
    const text = typing.current;
    typing.current = null;
    if (!listed || text === null) return;
    const input = document.getElementById(id);
    if (!(input instanceof HTMLInputElement)) return;
    input.focus();
    typeText(input, text);
  }, [listed, id]);

  if (disabledReason) {
    // The reason in the helper colour of an enabled field: the toolkit draws a disabled field's
    // helper text too faint to read, and the reason is what the user needs to read.
    const reasonId = `${id}-reason`;
    return (
      <div>
        <TextInput id={id} labelText={label} value={value} disabled aria-describedby={reasonId} onChange={() => {}} />
        <div id={reasonId} className="cds--form__helper-text">
          {disabledReason}
        </div>
      </div>
    );
  }
  if (items.length === 0) {
    return (
      <TextInput
        id={id}
        labelText={label}
        value={value}
        helperText={hint}
        invalid={Boolean(error)}
        invalidText={error}
        onFocus={(e) => (typing.current = e.target.value)}
        onBlur={(e) => {
          // A field taken off the page while it held the focus is replaced by the search above.
          if (e.target.isConnected) typing.current = null;
        }}
        onChange={(e) => {
          typing.current = e.target.value;
          onChange(e.target.value);
        }}
      />
    );
  }
  const entries = pickerEntries(items, value);
  const selected = entries.find((e) => e.name === value) ?? null;
  return (
    <ListPicker<ErpnextOption>
      id={id}
      titleText={label}
      placeholder="Search or choose"
      items={entries}
      itemKey={(e) => e.name}
      searchItems={(text) => entries.filter((e) => entryMatches(e, text))}
      itemToString={(e) => (e ? entryText(e) : '')}
      nameOf={(e) => e.label}
      selectedItem={selected}
      shouldFilterItem={({ item, inputValue }) => entryListed(item, inputValue ?? '', selected)}
      helperText={hint}
      invalid={Boolean(error)}
      invalidText={error}
      onPick={(entry) => onChange(entry ? entry.name : '')}
    />
  );
}
