// The bank account dialog, shared by the Settings screen and the invoice editor.
import { Modal, TextInput, Toggle } from '@carbon/react';
import { useEffect, useRef, useState } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import type { BankAccount, BankAccountInput } from '../../app/records';
import { useToast } from '../../app/ToastProvider';
import { bankCanSave, bankErrors, bankToSave, emptyBankAccount } from './bankAccountForm';

export interface BankAccountModalProps {
  open: boolean;
  /** The account to edit, or null for a new one. */
  account: BankAccount | null;
  /** Where the focus goes back when the dialog closes. */
  returnFocusTo: HTMLElement | null;
  onClose: () => void;
  onSaved: (saved: BankAccount) => void;
}

export function BankAccountModal({ open, account, returnFocusTo, onClose, onSaved }: BankAccountModalProps) {
  const toast = useToast();
  const [bank, setBank] = useState<BankAccountInput>(emptyBankAccount);
  const [attempted, setAttempted] = useState(false);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (!open) return;
    setBank(account ? { ...account } : emptyBankAccount());
    setAttempted(false);
    setSaving(false);
  }, [open, account]);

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
  const set = <K extends keyof BankAccountInput>(key: K, v: BankAccountInput[K]) => setBank((b) => ({ ...b, [key]: v }));

  const save = async () => {
    setAttempted(true);
    if (!bankCanSave(bank)) return;
    setSaving(true);
    try {
      const saved = await api.saveBank(bankToSave(bank));
      toast.success(bank.id === null ? 'Bank account added' : 'Bank account saved', saved.bankName);
      setSaving(false);
      onSaved(saved);
    } catch (e) {
      toast.error('Could not save bank account', errorMessage(e));
      setSaving(false);
    }
  };

  return (
    <Modal
      open={open}
      size="md"
      modalHeading={account?.id != null ? 'Edit bank account' : 'New bank account'}
      primaryButtonText={saving ? 'Saving…' : 'Save account'}
      primaryButtonDisabled={saving}
      secondaryButtonText="Cancel"
      onRequestClose={onClose}
      onRequestSubmit={() => void save()}
      selectorPrimaryFocus="#bank-bankName"
      preventCloseOnClickOutside
    >
      <div className="tovrin-fields">
        <div className="tovrin-field tovrin-field--6">
          <TextInput id="bank-label" labelText="Label (optional)" value={bank.label} onChange={(e) => set('label', e.target.value)} />
        </div>
        <div className="tovrin-field tovrin-field--6">
          <TextInput
            id="bank-bankName"
            labelText="Bank name"
            value={bank.bankName}
            invalid={errors.bankName !== null}
            invalidText={errors.bankName ?? undefined}
            onChange={(e) => set('bankName', e.target.value)}
          />
        </div>
        <div className="tovrin-field tovrin-field--6">
          <TextInput id="bank-accountName" labelText="Account name" value={bank.accountName} onChange={(e) => set('accountName', e.target.value)} />
        </div>
        <div className="tovrin-field tovrin-field--6">
          <TextInput
            id="bank-accountNo"
            labelText="Account number"
            value={bank.accountNo}
            invalid={errors.accountNo !== null}
            invalidText={errors.accountNo ?? undefined}
            onChange={(e) => set('accountNo', e.target.value)}
          />
        </div>
        <div className="tovrin-field tovrin-field--6">
          <TextInput id="bank-branch" labelText="Branch" value={bank.branch} onChange={(e) => set('branch', e.target.value)} />
        </div>
        <div className="tovrin-field tovrin-field--6">
          <TextInput
            id="bank-ifsc"
            labelText="IFSC"
            value={bank.ifsc}
            invalid={errors.ifsc !== null}
            invalidText={errors.ifsc ?? undefined}
            onChange={(e) => set('ifsc', e.target.value.toUpperCase())}
          />
        </div>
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
    </Modal>
  );
}
