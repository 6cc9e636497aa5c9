// The editor's line items: description, HSN/SAC, type, rate with unit and quantity or a fixed
// amount, the line's amount, and removing and adding lines.

import { Button, IconButton, Select, SelectItem, TextArea, TextInput } from '@carbon/react';
import { Add, TrashCan } from '@carbon/icons-react';
import { QuantityInput } from '../../invoice/components/QuantityInput';
import { UnitSelect } from '../../invoice/components/UnitSelect';
import type { FormLine } from '../../invoice/types';
import { NumberField } from '../shared/fields/NumberField';
import { LINE_MONEY_RANGE } from '../shared/fields/numberRange';
import { lineFigureText } from './countedForm';

export interface LineItemsProps {
  lines: FormLine[];
  /** A stable key per line, in line order. */
  keys: number[];
  registered: boolean;
  disabled: boolean;
  onChange: (index: number, patch: Partial<FormLine>) => void;
  onRemove: (index: number) => void;
  onAdd: () => void;
  onQuantityValidity: (key: number, valid: boolean) => void;
  /** The keys of the lines whose quantity field refuses its entry. */
  refusedQuantities: ReadonlySet<number>;
}

export function LineItems({ lines, keys, registered, disabled, onChange, onRemove, onAdd, onQuantityValidity, refusedQuantities }: LineItemsProps) {
  return (
    // A removed line hands the focus to the next line's first field, or to "Add line".
    <div className="tovrin-lines" data-focus-rows="first">
      {lines.map((line, i) => {
        const key = keys[i];
        const id = `line-${key}`;
        return (
          <fieldset key={key} className="tovrin-line" aria-label={`Line ${i + 1}`} data-focus-row>
            <div className="tovrin-line__main">
              <TextArea
                id={`${id}-description`}
                labelText="Particulars / description"
                rows={1}
                disabled={disabled}
                value={line.description}
                onChange={(e: { target: { value: string } }) => onChange(i, { description: e.target.value })}
              />
              <IconButton
                kind="ghost"
                size="md"
                label="Remove line"
                disabled={disabled || lines.length < 2}
                onClick={() => onRemove(i)}
                className="tovrin-line__remove"
              >
                <TrashCan />
              </IconButton>
            </div>
            <div className="tovrin-line__fields">
              {registered ? (
                <TextInput
                  id={`${id}-hsn`}
                  labelText="HSN/SAC"
                  disabled={disabled}
                  value={line.hsnSac}
                  onChange={(e: { target: { value: string } }) => onChange(i, { hsnSac: e.target.value })}
                />
              ) : null}
              <Select
                id={`${id}-mode`}
                className="tovrin-line__mode"
                labelText="Type"
                disabled={disabled}
                value={line.mode}
                onChange={(e: { target: { value: string } }) => onChange(i, { mode: e.target.value })}
              >
                <SelectItem value="fixed" text="Fixed amount" />
                <SelectItem value="rate" text="Rate × quantity" />
              </Select>
              {line.mode === 'rate' ? (
                <>
                  <NumberField
                    id={`${id}-rate`}
                    label="Rate (₹)"
                    range={LINE_MONEY_RANGE}
                    step={1}
                    disabled={disabled}
                    value={line.rate}
                    onChange={(rate) => onChange(i, { rate })}
                  />
                  <UnitSelect id={`${id}-unit`} value={line.unit} disabled={disabled} onChange={(unit) => onChange(i, { unit })} />
                  <QuantityInput
                    id={`${id}-quantity`}
                    value={line.quantity}
                    unit={line.unit}
                    disabled={disabled}
                    onChange={(quantity) => onChange(i, { quantity })}
                    onValidity={(valid) => onQuantityValidity(key, valid)}
                  />
                </>
              ) : (
                <NumberField
                  id={`${id}-amount`}
                  label="Amount (₹)"
                  range={LINE_MONEY_RANGE}
                  step={1}
                  disabled={disabled}
                  value={line.amount}
                  onChange={(amount) => onChange(i, { amount })}
                />
              )}
              <p className="tovrin-line__amount" aria-label={`Line ${i + 1} amount`}>
                {lineFigureText(line, refusedQuantities.has(key))}
              </p>
            </div>
          </fieldset>
        );
      })}
      <Button kind="tertiary" size="sm" renderIcon={Add} disabled={disabled} onClick={onAdd} data-focus-end>
        Add line
      </Button>
    </div>
  );
}
