// The invoice defaults of the settings record, and the tax treatment radios the setup shares.
import { RadioButton, RadioButtonGroup, Select, SelectItem, TextInput } from '@carbon/react';
import type { Settings } from '../../app/records';
import { NumberField } from '../shared/fields/NumberField';
import { PAYMENT_TERMS_RANGE, TAX_RATE_RANGE } from '../shared/fields/numberRange';
import { TAX_TREATMENTS, isRegistered } from './businessRules';

export function TaxTreatmentGroup({ idPrefix, value, onChange }: { idPrefix: string; value: string; onChange: (v: string) => void }) {
  return (
    <RadioButtonGroup
      legendText="Default tax treatment"
      name={`${idPrefix}-defaultTaxType`}
      valueSelected={value}
      onChange={(v) => onChange(String(v))}
    >
      {TAX_TREATMENTS.map((t) => (
        <RadioButton key={t.value} id={`${idPrefix}-tax-${t.value}`} labelText={t.label} value={t.value} />
      ))}
    </RadioButtonGroup>
  );
}

export function PaymentTermsField({ id, value, onChange }: { id: string; value: number; onChange: (v: number) => void }) {
  return (
    <NumberField id={id} label="Payment terms (days)" range={PAYMENT_TERMS_RANGE} step={1} value={value} onChange={onChange} />
  );
}

export function TaxRateField({ id, value, step, onChange }: { id: string; value: number; step: number; onChange: (v: number) => void }) {
  return (
    <NumberField id={id} label="Default tax rate (%)" range={TAX_RATE_RANGE} step={step} value={value} onChange={onChange} />
  );
}

export const THEMES = [
  { value: 'g10', label: 'Light theme (g10)' },
  { value: 'g100', label: 'Dark theme (g100)' },
] as const;

export function InvoiceDefaultsFields({ value, onChange }: { value: Settings; onChange: (next: Settings) => void }) {
  const set = <K extends keyof Settings>(key: K, v: Settings[K]) => onChange({ ...value, [key]: v });
  const registered = isRegistered(value);
  return (
    <div className="tovrin-fields">
      {registered && (
        <div className="tovrin-field tovrin-field--4">
          <TaxRateField id="settings-defaultTaxRate" value={value.defaultTaxRate} step={0.5} onChange={(v) => set('defaultTaxRate', v)} />
        </div>
      )}
      {registered && (
        <div className="tovrin-field tovrin-field--4">
          <TextInput
            id="settings-defaultHsnSac"
            labelText="Default HSN/SAC"
            value={value.defaultHsnSac}
            onChange={(e) => set('defaultHsnSac', e.target.value)}
          />
        </div>
      )}
      <div className="tovrin-field tovrin-field--4">
        <PaymentTermsField id="settings-paymentTermsDays" value={value.paymentTermsDays} onChange={(v) => set('paymentTermsDays', v)} />
      </div>
      <div className="tovrin-field tovrin-field--4">
        <Select id="settings-theme" labelText="Theme" value={value.theme} onChange={(e) => set('theme', e.target.value)}>
          {THEMES.map((t) => (
            <SelectItem key={t.value} value={t.value} text={t.label} />
          ))}
        </Select>
      </div>
      {registered && (
        <div className="tovrin-field">
          <TaxTreatmentGroup idPrefix="settings" value={value.defaultTaxType} onChange={(v) => set('defaultTaxType', v)} />
        </div>
      )}
    </div>
  );
}
