// The bank account dialog, shared by the Settings screen and the invoice editor. An edited
// account's fields follow its newer stored values where nothing was typed, and Save puts what was
// typed onto the account read afresh.
import { TextInput, Toggle } from '@carbon/react';
import { useEffect, useRef, useState } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import type { BankAccount, BankAccountInput } from '../../app/records';
import { useToast } from '../../app/ToastProvider';
import { bankCanSave, bankErrors, bankToSave, emptyBankAccount } from './bankAccountForm';
import { AppDialog } from '../shared/dialog/AppDialog';
import { useEntryFields } from '../shared/dialog/useEntryFields';
import { useOpening } from '../shared/dialog/useOpening';

export interface BankAccountModalProps {
  open: boolean;
  /** The account to edit, as its list draws it now, or null for a new one. */
  account: BankAccount | null;
  /** Reads the account as stored now (undefined when it is no longer stored); Save merges onto it. */
  readStored?: (id: number) => Promise<BankAccount | undefined>;
  /** Where the focus goes back when the dialog closes. */
  returnFocusTo: HTMLElement | null;
  onClose: () => void;
  onSaved: (saved: BankAccount) => void;
}

type TextKey = 'label' | 'bankName' | 'accountName' | 'accountNo' | 'branch' | 'ifsc';

export function BankAccountModal({ open, account, readStored, returnFocusTo, onClose, onSaved }: BankAccountModalProps) {
  const toast = useToast();
  const { fields: bank, type, onStored } = useEntryFields(open, account, (a: BankAccount | null): BankAccountInput => (a ? { ...a } : emptyBankAccount()));
  const [attempted, setAttempted] = useState(false);
  const [saving, setSaving] = useState(false);
  const opening = useOpening(open);

  useEffect(() => {
    if (!open) return;
    setAttempted(false);
    setSaving(false);
  }, [open]);

  const wasOpen = useRef(false);
  useEffect(() => {
    if (wasOpen.current && !open && returnFocusTo) {
      const target = returnFocusTo;
      setTimeout(() => {
        if (target.isConnected) target.focus();
      }, 0);
    }
    wasOpen.current = open;
  }, [open, returnFocusTo]);

  const errors = bankErrors(bank, attempted);
  const set = <K extends keyof BankAccountInput>(key: K, v: BankAccountInput[K]) => type({ [key]: v } as Partial<BankAccountInput>);
  // A text field in a half-width cell, named bank-<key>; the checked ones show their error.
  const field = (key: TextKey, label: string, error: string | null = null, entered = (v: string) => v) => (
    <div className="tovrin-field tovrin-field--6">
      <TextInput
        id={`bank-${key}`}
        labelText={label}
        value={bank[key]}
        invalid={error !== null}
        invalidText={error ?? undefined}
        onChange={(e) => set(key, entered(e.target.value))}
      />
    </div>
  );

  const save = async () => {
    setAttempted(true);
    if (!bankCanSave(bank)) return;
    setSaving(true);
    const stillOpen = opening();
    try {
      const now = readStored ? await onStored(readStored) : bank;
      // The account as stored may have brought values that fail a check beside what was typed: they show.
      if (!bankCanSave(now)) {
        if (stillOpen()) setSaving(false);
        return;
      }
      const saved = await api.saveBank(bankToSave(now));
      toast.success(now.id === null ? 'Bank account added' : 'Bank account saved', saved.bankName);
      if (!stillOpen()) return;
      setSaving(false);
      onSaved(saved);
    } catch (e) {
      toast.error('Could not save bank account', errorMessage(e));
      if (stillOpen()) setSaving(false);
    }
  };

  return (
    <AppDialog
      open={open}
      size="md"
      modalHeading={account?.id != null ? 'Edit bank account' : 'New bank account'}
      primaryButtonText={saving ? 'Saving…' : 'Save account'}
      primaryButtonDisabled={saving}
      busy={saving}
      secondaryButtonText="Cancel"
      onClose={onClose}
      onRequestSubmit={save}
      selectorPrimaryFocus="#bank-bankName"
      preventCloseOnClickOutside
    >
      <div className="tovrin-fields">
        {field('label', 'Label (optional)')}
        {field('bankName', 'Bank name', errors.bankName)}
        {field('accountName', 'Account name')}
        {field('accountNo', 'Account number', errors.accountNo)}
        {field('branch', 'Branch')}
        {field('ifsc', 'IFSC', errors.ifsc, (v) => v.toUpperCase())}
        <div className="tovrin-field">
          <Toggle
            id="bank-isDefault"
            labelText="Use as default account"
            labelA="No"
            labelB="Yes"
            toggled={bank.isDefault}
            onToggle={(on) => set('isDefault', on)}
          />
        </div>
      </div>
    </AppDialog>
  );
}
