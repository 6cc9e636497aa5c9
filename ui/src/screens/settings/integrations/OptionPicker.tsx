import { ComboBox, TextInput } from '@carbon/react';
import type { ErpnextOption } from '../../../app/records';
import { entryListed, entryText, pickerEntries } from './erpnextForm';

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

/**
 * One setting fed by a list of the site: a searchable choice once the list is loaded, a plain
 * text field before (or when the list is empty or the field does not apply).
 */
export function OptionPicker({ id, label, value, onChange, items, error, disabledReason, hint }: OptionPickerProps) {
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
        onChange={(e) => onChange(e.target.value)}
      />
    );
  }
  const entries = pickerEntries(items, value);
  const selected = entries.find((e) => e.name === value) ?? null;
  return (
    <ComboBox<ErpnextOption>
      id={id}
      titleText={label}
      placeholder="Search or choose"
      items={entries}
      itemToString={(e) => (e ? entryText(e) : '')}
      selectedItem={selected}
      shouldFilterItem={({ item, inputValue }) => entryListed(item, inputValue ?? '', selected)}
      helperText={hint}
      invalid={Boolean(error)}
      invalidText={error}
      onChange={({ selectedItem }) => onChange(selectedItem ? selectedItem.name : '')}
    />
  );
}
