// The business details of the settings record, in this order: registration, name, address,
// contact, PAN, GSTIN and state of supply. The Settings screen's Business tab and the setup's
// first step show them.
import { RadioButton, RadioButtonGroup, Select, SelectItem, TextArea, TextInput } from '@carbon/react';
import type { Settings } from '../../app/records';
import { STATES } from '../../invoice/states';
import { REGISTRATIONS, businessErrors, isRegistered, withRegistration } from './businessRules';

export interface BusinessFieldsProps {
  idPrefix: string;
  value: Settings;
  onChange: (next: Settings) => void;
  /** The setup's wording: the name marked required, the state list with its prompt entry. */
  setup?: boolean;
}

export function BusinessFields({ idPrefix, value, onChange, setup = false }: BusinessFieldsProps) {
  const errors = businessErrors(value);
  const set = <K extends keyof Settings>(key: K, v: Settings[K]) => onChange({ ...value, [key]: v });
  const id = (name: string) => `${idPrefix}-${name}`;
  return (
    <div className="tovrin-fields">
      <div className="tovrin-field">
        <RadioButtonGroup
          legendText="GST registration"
          name={id('gstRegistration')}
          orientation="horizontal"
          valueSelected={value.gstRegistration}
          onChange={(v) => onChange(withRegistration(value, String(v)))}
        >
          {REGISTRATIONS.map((r) => (
            <RadioButton key={r.value} id={id(`reg-${r.value}`)} labelText={r.label} value={r.value} />
          ))}
        </RadioButtonGroup>
      </div>
      <div className="tovrin-field tovrin-field--6">
        <TextInput
          id={id('vendorName')}
          labelText={setup ? 'Name on invoice (required)' : 'Name on invoice'}
          value={value.vendorName}
          onChange={(e) => set('vendorName', e.target.value)}
        />
      </div>
      <div className="tovrin-field">
        <TextArea
          id={id('vendorAddress')}
          labelText="Address"
          rows={3}
          value={value.vendorAddress}
          onChange={(e) => set('vendorAddress', e.target.value)}
        />
      </div>
      <div className="tovrin-field tovrin-field--6">
        <TextInput
          id={id('vendorEmail')}
          labelText="Email"
          type="email"
          value={value.vendorEmail}
          invalid={errors.email !== null}
          invalidText={errors.email ?? undefined}
          onChange={(e) => set('vendorEmail', e.target.value)}
        />
      </div>
      <div className="tovrin-field tovrin-field--6">
        <TextInput
          id={id('vendorPhone')}
          labelText="Phone"
          value={value.vendorPhone}
          invalid={errors.phone !== null}
          invalidText={errors.phone ?? undefined}
          onChange={(e) => set('vendorPhone', e.target.value)}
        />
      </div>
      <div className="tovrin-field tovrin-field--6">
        <TextInput
          id={id('vendorPan')}
          labelText="PAN"
          value={value.vendorPan}
          invalid={errors.pan !== null}
          invalidText={errors.pan ?? undefined}
          onChange={(e) => set('vendorPan', e.target.value.toUpperCase())}
        />
      </div>
      {isRegistered(value) && (
        <div className="tovrin-field tovrin-field--6">
          <TextInput
            id={id('vendorGstin')}
            labelText="GSTIN"
            value={value.vendorGstin}
            invalid={errors.gstin !== null}
            invalidText={errors.gstin ?? undefined}
            onChange={(e) => set('vendorGstin', e.target.value.toUpperCase())}
          />
        </div>
      )}
      <div className="tovrin-field tovrin-field--6">
        <Select
          id={id('vendorStateCode')}
          labelText={setup ? 'State of supply (your state)' : 'State of supply'}
          value={value.vendorStateCode}
          onChange={(e) => set('vendorStateCode', e.target.value)}
        >
          {(setup || value.vendorStateCode === '') && (
            <SelectItem value="" text="Choose your state" hidden disabled />
          )}
          {STATES.map((s) => (
            <SelectItem key={s.code} value={s.code} text={`${s.code} — ${s.name}`} />
          ))}
        </Select>
      </div>
    </div>
  );
}
