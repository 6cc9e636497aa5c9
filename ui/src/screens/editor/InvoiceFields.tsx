// The editor's form: the invoice's head, its client, the line items, the tax and the payment
// details. The editor holds the form; this draws it and reports each edit.

import { Button, Select, SelectItem, TextArea, TextInput, Toggle } from '@carbon/react';
import { Add } from '@carbon/icons-react';
import type { Dispatch, RefObject, SetStateAction } from 'react';
import type { BankAccount, Client, ItemPreset, Settings } from '../../app/records';
import { computeTotals, formatAmount } from '../../invoice/money';
import { expectedTaxType } from '../../invoice/preview';
import { STATES } from '../../invoice/states';
import type { FormLine, InvoiceForm } from '../../invoice/types';
import { gstinError } from '../../invoice/validators';
import { AssetPicker } from '../settings/branding/AssetPicker';
import { ListPicker } from '../shared/fields/ListPicker';
import { NumberField } from '../shared/fields/NumberField';
import { MONEY_RANGE, TAX_RATE_RANGE } from '../shared/fields/numberRange';
import { withClient, withInvoiceDate } from './editorForm';
import { countedForm } from './countedForm';
import { LineItems } from './LineItems';
import type { PickerLists } from './usePickerLists';

type FieldEvent = { target: { value: string } };

export interface InvoiceFieldsProps {
  form: InvoiceForm;
  setForm: Dispatch<SetStateAction<InvoiceForm>>;
  update: (patch: Partial<InvoiceForm>) => void;
  settings: Settings;
  disabled: boolean;
  /** The number shown: the issued one, or the next one. */
  invoiceNumber: string;
  banks: BankAccount[];
  presets: ItemPreset[];
  pickers: PickerLists;
  /** The line items' keys, one per line. */
  keys: number[];
  onChangeLine: (i: number, patch: Partial<FormLine>) => void;
  onRemoveLine: (i: number) => void;
  onAddLine: () => void;
  onAddPreset: (preset: ItemPreset) => void;
  onQuantityValidity: (key: number, valid: boolean) => void;
  /** The keys of the lines whose quantity field refuses its entry. */
  refusedQuantities: ReadonlySet<number>;
  /** The GST category of the saved client the form names; null when it names none. */
  clientCategory: string | null;
  onCreateClient: () => void;
  onAddBank: () => void;
  bankButton: RefObject<HTMLButtonElement | null>;
}

export function InvoiceFields({
  form, setForm, update, settings, disabled, invoiceNumber, banks, presets, pickers, keys,
  onChangeLine, onRemoveLine, onAddLine, onAddPreset, onQuantityValidity, refusedQuantities, clientCategory, onCreateClient, onAddBank, bankButton,
}: InvoiceFieldsProps) {
  const registered = settings.gstRegistration !== 'unregistered';
  const { shownClients, searchClients, pickedClient, setClientQuery, shownPresets, searchPresets, setPresetQuery } = pickers;
  /** A field that holds one text of the form as it is typed. */
  const typed = (key: 'dueDate' | 'clientAddress' | 'poNumber' | 'placeOfSupply' | 'notes') => ({
    disabled,
    value: form[key],
    onChange: (e: FieldEvent) => update({ [key]: e.target.value }),
  });
  const clientGstinMessage = gstinError(form.clientGstin);
  const taxType = expectedTaxType(settings, form.placeOfSupply, clientCategory);
  const shown = countedForm(form, (i) => refusedQuantities.has(keys[i]));
  const totals = computeTotals(shown.items, shown.discount, taxType, shown.taxRate);

  return (
    <form className="tovrin-editor__form" onSubmit={(e) => e.preventDefault()} aria-label="Invoice">
      <div className="tovrin-fields">
        <div className="tovrin-field tovrin-field--4">
          <TextInput
            id="invoice-date"
            type="date"
            labelText="Invoice date"
            disabled={disabled}
            value={form.invoiceDate}
            onChange={(e: FieldEvent) => setForm((f) => withInvoiceDate(f, e.target.value, settings))}
          />
        </div>
        <div className="tovrin-field tovrin-field--4">
          <TextInput
            id="due-date"
            type="date"
            labelText={`Due date (net ${settings.paymentTermsDays} days)`}
            {...typed('dueDate')}
          />
        </div>
        <div className="tovrin-field tovrin-field--4">
          <TextInput id="invoice-number" labelText="Invoice number" readOnly value={invoiceNumber} />
        </div>
        <div className="tovrin-field tovrin-field--8">
          <ListPicker<Client>
            id="saved-client"
            titleText="Saved client (optional)"
            placeholder="Type to search saved clients"
            disabled={disabled}
            items={shownClients}
            itemKey={(c) => c.id}
            searchItems={searchClients}
            itemToString={(c) => c?.name ?? ''}
            selectedItem={pickedClient}
            shouldFilterItem={() => true}
            onInputChange={setClientQuery}
            // Clearing the picker ends the link to the saved client, as typing another name does;
            // what the fields hold stays the user's.
            onPick={(client) => (client ? setForm((f) => withClient(f, client)) : update({ clientId: null }))}
          />
        </div>
        <div className="tovrin-field tovrin-field--4 tovrin-editor__inline-button">
          <Button kind="tertiary" size="md" renderIcon={Add} disabled={disabled} onClick={onCreateClient}>
            Create client
          </Button>
        </div>
        <div className="tovrin-field tovrin-field--6">
          <TextInput
            id="client-name-field"
            labelText="Client name"
            disabled={disabled}
            value={form.clientName}
            onChange={(e: FieldEvent) => update({ clientName: e.target.value, clientId: null })}
          />
        </div>
        <div className="tovrin-field tovrin-field--6">
          <TextInput
            id="client-gstin-field"
            labelText="Client GSTIN (optional)"
            disabled={disabled}
            value={form.clientGstin}
            onChange={(e: FieldEvent) => update({ clientGstin: e.target.value.toUpperCase() })}
            invalid={clientGstinMessage !== null}
            invalidText={clientGstinMessage ?? undefined}
          />
        </div>
        <div className="tovrin-field">
          <TextArea
            id="client-address-field"
            labelText="Client address"
            rows={3}
            {...typed('clientAddress')}
          />
        </div>
        <div className="tovrin-field tovrin-field--4">
          <TextInput id="po-number" labelText="PO number (optional)" {...typed('poNumber')} />
        </div>
        <div className="tovrin-field tovrin-field--8">
          <Select id="place-of-supply" labelText="Place of supply" {...typed('placeOfSupply')}>
            {form.placeOfSupply === '' ? <SelectItem value="" text="—" /> : null}
            {STATES.map((s) => (
              <SelectItem key={s.code} value={s.code} text={`${s.code} — ${s.name}`} />
            ))}
          </Select>
        </div>
        <div className="tovrin-field">
          <Toggle
            id="save-client"
            size="sm"
            labelText="Save this client for next time"
            disabled={disabled}
            toggled={form.saveClient}
            onToggle={(on: boolean) => update({ saveClient: on })}
          />
        </div>
      </div>

      <div className="tovrin-editor__lines-head">
        <h2 className="tovrin-section-title">Line items</h2>
        {presets.length > 0 && !disabled ? (
          <ListPicker<ItemPreset>
            id="add-from-preset"
            titleText="Add from preset"
            placeholder="Choose a saved item"
            size="sm"
            items={shownPresets}
            itemKey={(p) => p.id}
            searchItems={searchPresets}
            itemToString={(p) => p?.description ?? ''}
            selectedItem={null}
            emptyAfterPick
            shouldFilterItem={() => true}
            onInputChange={setPresetQuery}
            onPick={(preset) => preset && onAddPreset(preset)}
          />
        ) : null}
      </div>
      <LineItems
        lines={form.items}
        keys={keys}
        registered={registered}
        disabled={disabled}
        onChange={onChangeLine}
        onRemove={onRemoveLine}
        onAdd={onAddLine}
        onQuantityValidity={onQuantityValidity}
        refusedQuantities={refusedQuantities}
      />

      <div className="tovrin-fields tovrin-editor__tax">
        <div className="tovrin-field tovrin-field--4">
          <NumberField
            id="discount"
            range={MONEY_RANGE}
            step={1}
            label="Discount (₹)"
            disabled={disabled}
            value={form.discount}
            onChange={(discount) => update({ discount })}
          />
        </div>
        {registered ? (
          <>
            <div className="tovrin-field tovrin-field--4">
              <NumberField
                id="tax-rate"
                range={TAX_RATE_RANGE}
                step={0.5}
                label="Tax rate (%)"
                helperText={taxType === 'igst' ? 'IGST (inter-state supply)' : "CGST + SGST (supply within the supplier's state)"}
                disabled={disabled}
                value={form.taxRate}
                onChange={(taxRate) => update({ taxRate })}
              />
            </div>
            <div className="tovrin-field tovrin-field--4">
              <Toggle
                id="reverse-charge"
                size="sm"
                labelText="Tax payable on reverse charge"
                disabled={disabled}
                toggled={form.reverseCharge}
                onToggle={(on: boolean) => update({ reverseCharge: on })}
              />
            </div>
          </>
        ) : null}
        <p className="tovrin-field tovrin-editor__total" aria-live="polite">
          Total <strong>{`₹${formatAmount(totals.total)}`}</strong>
        </p>
      </div>

      <div className="tovrin-fields">
        <div className="tovrin-field tovrin-field--8">
          <Select
            id="bank-account"
            labelText="Bank account (Pay To)"
            disabled={disabled}
            value={form.bankId === null ? '' : String(form.bankId)}
            onChange={(e: FieldEvent) => update({ bankId: e.target.value === '' ? null : Number(e.target.value) })}
          >
            <SelectItem value="" text="No bank details" />
            {banks.map((b) => (
              <SelectItem key={b.id} value={String(b.id)} text={`${b.bankName} · ${b.accountNo}`} />
            ))}
          </Select>
        </div>
        <div className="tovrin-field tovrin-field--4 tovrin-editor__inline-button">
          <Button ref={bankButton} kind="tertiary" size="md" renderIcon={Add} disabled={disabled} onClick={onAddBank}>
            Add bank account
          </Button>
        </div>
        <div className="tovrin-field">
          <AssetPicker
            kind="signature"
            label="Signature for this invoice (optional)"
            value={form.signaturePath}
            disabled={disabled}
            onChange={(path) => update({ signaturePath: path })}
          />
        </div>
        <div className="tovrin-field">
          <TextArea
            id="notes"
            labelText="Notes (optional)"
            rows={2}
            {...typed('notes')}
          />
        </div>
      </div>
    </form>
  );
}
