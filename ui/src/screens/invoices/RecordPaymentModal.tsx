import { InlineNotification, Select, SelectItem, TextInput } from '@carbon/react';
import { useEffect, useMemo, useState, type KeyboardEvent } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import type { Payment } from '../../app/records';
import { formatRupeePaise, PAYMENT_MODES } from '../../invoice/helpers';
import { checkPayment, initialPaymentFields, paymentRange, type PaymentCheck, type PaymentFields } from './paymentForm';
import { arrowKeyText, spinButtonProps } from '../shared/fields/spinButton';
import { AppDialog } from '../shared/dialog/AppDialog';

export interface RecordPaymentModalProps {
  open: boolean;
  invoiceId: number;
  invoiceNumber: string;
  balancePaise: number;
  onClose: () => void;
  onRecorded: (payment: Payment) => void;
}

export function RecordPaymentModal({ open, invoiceId, invoiceNumber, balancePaise, onClose, onRecorded }: RecordPaymentModalProps) {
  const [fields, setFields] = useState<PaymentFields>(() => initialPaymentFields(balancePaise));
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    setFields(initialPaymentFields(balancePaise));
    setSaving(false);
    setError(null);
  }, [open, balancePaise]);

  const check = useMemo(() => checkPayment(fields, balancePaise), [fields, balancePaise]);
  const set = (key: keyof PaymentFields) => (e: { target: { value: string } }) =>
    setFields((f) => ({ ...f, [key]: e.target.value }));
  /** A checked field's value, its change and its error. */
  const checked = (key: keyof PaymentCheck['errors']) => ({
    value: fields[key],
    onChange: set(key),
    invalid: check.errors[key] !== undefined,
    invalidText: check.errors[key],
  });
  /** A money field: a spin button of rupees within the balance, stepped by the arrow keys. */
  const money = (key: 'amount' | 'tds') => {
    const range = paymentRange(balancePaise);
    return {
      ...checked(key),
      ...spinButtonProps(fields[key], range),
      onKeyDown: (e: KeyboardEvent<HTMLInputElement>) => {
        const next = arrowKeyText(e, fields[key], 1, range);
        if (next === null) return;
        e.preventDefault();
        setFields((f) => ({ ...f, [key]: next }));
      },
    };
  };

  const submit = async () => {
    if (!check.ok || saving || check.amountPaise === null || check.tdsPaise === null) return;
    setSaving(true);
    setError(null);
    try {
      const payment = await api.recordPayment({
        invoiceId,
        paidOn: fields.paidOn,
        amountPaise: check.amountPaise,
        tdsPaise: check.tdsPaise,
        mode: fields.mode,
        reference: fields.reference,
        notes: fields.notes,
      });
      setSaving(false);
      onRecorded(payment);
    } catch (e) {
      setError(errorMessage(e));
      setSaving(false);
    }
  };

  return (
    <AppDialog
      open={open}
      modalHeading={`Record payment for ${invoiceNumber}`}
      primaryButtonText={saving ? 'Saving…' : 'Record payment'}
      secondaryButtonText="Cancel"
      primaryButtonDisabled={!check.ok || saving}
      busy={saving}
      onClose={onClose}
      onRequestSubmit={submit}
      size="sm"
    >
      <p className="tovrin-payment__balance">
        Balance due: <strong>{formatRupeePaise(balancePaise)}</strong>
      </p>
      {error !== null && (
        <InlineNotification kind="error" lowContrast hideCloseButton title="Could not record the payment" subtitle={error} />
      )}
      <div className="tovrin-stack">
        <TextInput id="payment-date" type="date" labelText="Date received" {...checked('paidOn')} />
        <TextInput
          id="payment-amount"
          labelText="Amount received (₹)"
          helperText="Cash that reached your account"
          inputMode="decimal"
          autoComplete="off"
          {...money('amount')}
        />
        <TextInput
          id="payment-tds"
          labelText="TDS deducted by client (₹)"
          helperText="Counts towards settling the invoice; leave empty if none"
          inputMode="decimal"
          autoComplete="off"
          {...money('tds')}
        />
        <Select id="payment-mode" labelText="Mode" value={fields.mode} onChange={set('mode')}>
          {PAYMENT_MODES.map((m) => (
            <SelectItem key={m.id} value={m.id} text={m.label} />
          ))}
        </Select>
        <TextInput id="payment-reference" labelText="UTR / cheque number (optional)" value={fields.reference} onChange={set('reference')} />
        <TextInput id="payment-notes" labelText="Notes (optional)" value={fields.notes} onChange={set('notes')} />
      </div>
    </AppDialog>
  );
}
