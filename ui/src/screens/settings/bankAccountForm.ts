// The bank dialog's checks and what it sends to the store.
import type { BankAccount, BankAccountInput } from '../../app/records';
import { ifscError } from '../../invoice/validators';
import { withStoredEntry } from '../shared/list/storedEntries';

export const emptyBankAccount = (): BankAccountInput => ({
  id: null,
  label: '',
  bankName: '',
  accountName: '',
  accountNo: '',
  branch: '',
  ifsc: '',
  isDefault: false,
});

export interface BankErrors {
  bankName: string | null;
  accountNo: string | null;
  ifsc: string | null;
}

/** The required-field messages wait for the first attempt to save; the IFSC one does not. */
export function bankErrors(bank: BankAccountInput, attempted: boolean): BankErrors {
  return {
    bankName: attempted && bank.bankName.trim() === '' ? 'Bank name is required' : null,
    accountNo: attempted && bank.accountNo.trim() === '' ? 'Account number is required' : null,
    ifsc: ifscError(bank.ifsc),
  };
}

export const bankCanSave = (bank: BankAccountInput): boolean => {
  const e = bankErrors(bank, true);
  return e.bankName === null && e.accountNo === null && e.ifsc === null;
};

/** The account as `save_bank` gets it: bank name, number and IFSC trimmed, the IFSC upper-cased. */
export function bankToSave(bank: BankAccountInput): BankAccountInput {
  return { ...bank, bankName: bank.bankName.trim(), accountNo: bank.accountNo.trim(), ifsc: bank.ifsc.trim().toUpperCase() };
}

/** The working copy's default account after the dialog saved an account. */
export function defaultAfterSave(currentDefault: number | null, saved: BankAccount): number | null {
  return saved.isDefault || currentDefault === null ? saved.id : currentDefault;
}

/** The listed accounts once the dialog saved `saved`: its row shows it, and an account saved as the default is the only one flagged. */
export function banksAfterSave(banks: readonly BankAccount[], saved: BankAccount): BankAccount[] {
  return withStoredEntry(banks, saved).map((b) => (saved.isDefault && b.id !== saved.id && b.isDefault ? { ...b, isDefault: false } : b));
}
