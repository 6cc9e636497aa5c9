import { describe, expect, it } from 'vitest';
import type { BankAccount, Settings } from '../../app/records';
import { bankErrors, banksAfterSave, bankToSave, defaultAfterSave, emptyBankAccount } from './bankAccountForm';
import { describeLogo, aspectText } from './branding/describeLogo';
import { firstSeriesNumber, numberOr, serialDigits, withRegistration } from './businessRules';
import { saveBlocker, settingsToSave } from './settingsForm';
import { initialSettingsTab } from './settingsTabs';
import { settingsRecord } from './testRecords';

describe('registration coupling', () => {
  it.each([
    ['regular', 'cgst_sgst', 'unregistered', 'none'],
    ['regular', 'igst', 'unregistered', 'none'],
    ['unregistered', 'none', 'regular', 'cgst_sgst'],
    ['regular', 'igst', 'regular', 'igst'],
  ])('%s/%s switched to %s gives the treatment %s', (from, tax, to, expected) => {
    const next = withRegistration({ gstRegistration: from, defaultTaxType: tax }, to);
    expect(next).toEqual({ gstRegistration: to, defaultTaxType: expected });
  });
});

describe('number fields', () => {
  it.each([
    ['', 0, 0],
    ['abc', 0, 0],
    ['12.5', 0, 12.5],
    [30, 0, 30],
    [Number.NaN, 0, 0],
  ])('numberOr(%j) falls back to %d', (value, fallback, expected) => {
    expect(numberOr(value, fallback)).toBe(expected);
  });

  it.each([
    ['', 3],
    [0, 3],
    ['x', 3],
    [5, 5],
  ])('serial digits %j become %d', (value, expected) => {
    expect(serialDigits(value)).toBe(expected);
  });

  it('pads the first number of a series to its digits', () => {
    expect(firstSeriesNumber('INV/2026-', 3)).toBe('INV/2026-001');
    expect(firstSeriesNumber('A-', 1)).toBe('A-1');
  });
});

describe('the settings tab to open', () => {
  const storing = (value: string | null) => ({ getItem: () => value });
  const throwing = {
    getItem: (): string | null => {
      throw new Error('denied');
    },
  };
  it.each([
    ['a request wins over the remembered tab', 'integrations' as const, storing('fonts'), 'integrations'],
    ['the remembered tab', undefined, storing('fonts'), 'fonts'],
    ['no tab id remembered', undefined, storing('colours'), 'business'],
    ['nothing remembered', undefined, storing(null), 'business'],
    ['storage that cannot be read', undefined, throwing, 'business'],
    ['no storage', undefined, null, 'business'],
  ])('%s', (_name, requested, storage, expected) => {
    expect(initialSettingsTab(requested, storage)).toBe(expected);
  });
});

describe('Save settings', () => {
  it('writes the working copy over the record the frame holds now', () => {
    const opened = settingsRecord({ renderPrefs: '{"old":1}', vendorName: 'Old' });
    const form = { ...opened, vendorName: 'Asha Studio', defaultBankId: 4 };
    const current = settingsRecord({ renderPrefs: '{"new":1}', lastExportDir: '/home/a/out', vendorName: 'Old' });
    const out = settingsToSave(current, form);
    expect(out.vendorName).toBe('Asha Studio');
    expect(out.defaultBankId).toBe(4);
    expect(out.renderPrefs).toBe('{"new":1}');
    expect(out.lastExportDir).toBe('/home/a/out');
  });

  it.each([
    [{ gstRegistration: 'regular', vendorGstin: '' }, 'A registered business needs a GSTIN'],
    [{ gstRegistration: 'unregistered', vendorGstin: '' }, null],
    [{ gstRegistration: 'regular', vendorGstin: '', vendorEmail: 'not-an-email' }, 'A registered business needs a GSTIN'],
    [{ gstRegistration: 'unregistered', vendorEmail: 'not-an-email' }, null],
  ])('is blocked only by the supplier GST check: %j', (over, expected) => {
    expect(saveBlocker(settingsRecord(over as Partial<Settings>))).toBe(expected);
  });
});

describe('bank dialog', () => {
  it('shows the required-field messages only after an attempt, the IFSC one at once', () => {
    const bank = { ...emptyBankAccount(), ifsc: 'abcd' };
    expect(bankErrors(bank, false)).toEqual({ bankName: null, accountNo: null, ifsc: expect.any(String) });
    expect(bankErrors(bank, true)).toEqual({
      bankName: 'Bank name is required',
      accountNo: 'Account number is required',
      ifsc: expect.any(String),
    });
  });

  it('trims name and number and upper-cases the IFSC; the rest goes as typed', () => {
    const out = bankToSave({ ...emptyBankAccount(), label: ' x ', bankName: ' HDFC ', accountNo: ' 12 ', ifsc: ' hdfc0001234 ', branch: ' B ' });
    expect(out).toMatchObject({ label: ' x ', bankName: 'HDFC', accountNo: '12', ifsc: 'HDFC0001234', branch: ' B ' });
  });

  const saved = (id: number, isDefault: boolean) => ({ id, isDefault }) as BankAccount;
  it.each([
    ['the first account, switch off, becomes the working default', null, saved(1, false), 1],
    ['a default account replaces the working default', 1, saved(2, true), 2],
    ['another account leaves it', 1, saved(2, false), 1],
  ])('%s', (_name, current, account, expected) => {
    expect(defaultAfterSave(current, account)).toBe(expected);
  });

  const listed = (id: number, isDefault: boolean, branch = 'Old') => ({ id, isDefault, branch }) as BankAccount;
  it.each([
    ['an edited account shows what it answered', saved(2, false), [listed(1, true), listed(2, false, 'Old')], [listed(1, true), saved(2, false)]],
    ['an account saved as the default is the only one flagged', saved(2, true), [listed(1, true), listed(2, false)], [listed(1, false), saved(2, true)]],
    ['the default saved unflagged leaves none flagged', saved(1, false), [listed(1, true), listed(2, false)], [saved(1, false), listed(2, false)]],
  ])('the accounts listed after a save: %s', (_name, account, banks, expected) => {
    expect(banksAfterSave(banks, account)).toEqual(expected);
  });
});

describe('logo description', () => {
  it.each([
    [0.5, '1:2.0'],
    [3.2, '3.2:1'],
    [1, '1.0:1'],
  ])('aspect %d reads %s', (aspect, text) => {
    expect(aspectText(aspect)).toBe(text);
  });

  it('joins kind, ratio and background', () => {
    const m = { kind: 'wordmark', aspect: 3.2, hasAlpha: true } as Parameters<typeof describeLogo>[0];
    expect(describeLogo(m)).toBe('Wordmark • 3.2:1 • transparent background');
    expect(describeLogo({ ...m, kind: 'tall', aspect: 0.5, hasAlpha: false })).toBe('Tall logo • 1:2.0 • solid background');
  });
});
