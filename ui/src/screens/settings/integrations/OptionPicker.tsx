import { ComboBox, TextInput } from '@carbon/react';
import type { ErpnextOption } from '../../../app/records';
import { entryMatches, entryText, pickerEntries } from './erpnextForm';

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
  if (items.length === 0 || disabledReason) {
    return (
      <TextInput
        id={id}
        labelText={label}
        value={value}
        disabled={Boolean(disabledReason)}
        helperText={disabledReason ?? hint}
        invalid={!disabledReason && Boolean(error)}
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
      shouldFilterItem={({ item, inputValue }) => !inputValue || entryMatches(item, inputValue)}
      helperText={hint}
      invalid={Boolean(error)}
      invalidText={error}
      onChange={({ selectedItem }) => onChange(selectedItem ? selectedItem.name : '')}
    />
  );
}
