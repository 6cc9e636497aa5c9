// Unit of a line: the known units grouped, then "Other…" with a custom unit field.

import { useState } from 'react';
import { Select, SelectItem, SelectItemGroup, TextInput } from '@carbon/react';
import { CUSTOM_UNIT_MAX, customUnitError, unitById, UNIT_GROUPS, UNITS } from '../units';

const OTHER = '__other__';

export interface UnitSelectProps {
  id: string;
  value: string;
  onChange: (unit: string) => void;
  labelText?: string;
  disabled?: boolean;
}

export function UnitSelect({ id, value, onChange, labelText = 'Unit', disabled }: UnitSelectProps) {
  const known = unitById(value);
  const [chooseOther, setChooseOther] = useState(false);
  const showCustom = chooseOther || !known;
  const error = showCustom ? customUnitError(value) : null;
  return (
    <div className="tovrin-unit-select">
      <Select
        id={id}
        labelText={labelText}
        disabled={disabled}
        value={showCustom ? OTHER : known!.id}
        onChange={(e: { target: { value: string } }) => {
          if (e.target.value === OTHER) {
            setChooseOther(true);
            onChange('');
          } else {
            setChooseOther(false);
            onChange(e.target.value);
          }
        }}
      >
        {UNIT_GROUPS.map((group) => (
          <SelectItemGroup key={group} label={group}>
            {UNITS.filter((u) => u.group === group).map((u) => (
              <SelectItem key={u.id} value={u.id} text={u.label} />
            ))}
          </SelectItemGroup>
        ))}
        <SelectItem value={OTHER} text="Other…" />
      </Select>
      {showCustom ? (
        <TextInput
          id={`${id}-custom`}
          labelText="Custom unit"
          placeholder="e.g. bundle"
          maxLength={CUSTOM_UNIT_MAX}
          disabled={disabled}
          value={value}
          invalid={error !== null}
          invalidText={error ?? undefined}
          onChange={(e: { target: { value: string } }) => onChange(e.target.value)}
        />
      ) : null}
    </div>
  );
}
