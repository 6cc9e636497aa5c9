import { describe, expect, it, vi } from 'vitest';
import type { BankAccount, BankAccountInput, Series, Settings } from '../../app/records';
import { settingsRecord } from '../settings/testRecords';
import { finishSetup, initialSetupWork, withActiveSeries, withLoadedBank, type FinishApi, type SetupWork } from './setupFlow';

const NOW = new Date(2026, 5, 1);

const series = (prefix: string, padding: number): Series => ({
  id: 9,
  prefix,
  padding,
  nextNumber: 1,
  isActive: true,
  createdAt: '',
  nextInvoiceNumber: '',
});

/** A store that records the calls and fails the named command once. */
function store(failOnce: keyof FinishApi | null = null) {
  const calls: string[] = [];
  let failing = failOnce;
  let nextBankId = 1;
  const banks = new Map<number, BankAccountInput>();
  const maybeFail = (name: keyof FinishApi) => {
    calls.push(name);
    if (failing === name) {
      failing = null;
      throw `${name} failed`;
    }
  };
  const api: FinishApi = {
    saveBank: vi.fn(async (bank: BankAccountInput) => {
      maybeFail('saveBank');
      const id = bank.id ?? nextBankId++;
      banks.set(id, bank);
      return { ...bank, id } as BankAccount;
    }),
    getActiveSeries: vi.fn(async () => {
      maybeFail('getActiveSeries');
      return series('OLD/', 3);
    }),
    startNewSeries: vi.fn(async (prefix: string, padding: number) => {
      maybeFail('startNewSeries');
      return series(prefix, padding);
    }),
    saveSettings: vi.fn(async (s: Settings) => {
      maybeFail('saveSettings');
      return s;
    }),
  };
  return { api, calls, banks };
}

const work = (over: Partial<SetupWork> = {}): SetupWork => ({ ...initialSetupWork(settingsRecord(), NOW), ...over });

describe('Finish setup', () => {
  it.each<[string, Partial<SetupWork>, string]>([
    ['serial digits 12', { digits: 12 }, 'Serial digits: Enter a whole number from 1 to 8'],
    ['payment terms -7', { settings: settingsRecord({ paymentTermsDays: -7 }) }, 'Payment terms (days): Enter a whole number from 0 to 365'],
    ['payment terms 30.5', { settings: settingsRecord({ paymentTermsDays: 30.5 }) }, 'Payment terms (days): Enter a whole number from 0 to 365'],
    ['tax rate 150', { settings: settingsRecord({ gstRegistration: 'regular', defaultTaxRate: 150 }) }, 'Default tax rate (%): Enter a number from 0 to 100'],
  ])('stores nothing with %s', async (_name, over, message) => {
    const s = store();
    const out = await finishSetup(work(over), s.api, NOW);
    expect(out.error).toBe(message);
    expect(s.calls).toEqual([]);
  });

  it('stores the bank, then the series, then the settings, onboarded and trimmed', async () => {
    const s = store();
    const start = work({ settings: settingsRecord({ vendorName: '  Asha  ' }) });
    const out = await finishSetup(start, s.api, NOW);
    expect(s.calls).toEqual(['saveBank', 'startNewSeries', 'saveSettings']);
    expect(s.api.saveBank).toHaveBeenCalledWith({ ...start.bank, isDefault: true });
    expect(s.api.startNewSeries).toHaveBeenCalledWith('INV/2026-', 3);
    expect(out.saved).toMatchObject({ vendorName: 'Asha', defaultBankId: 1, onboarded: true });
    expect(out.error).toBeNull();
  });

  it.each(['saveBank', 'startNewSeries', 'saveSettings'] as const)(
    'after %s fails, a retry edits the same account and starts the series once',
    async (failing) => {
      const s = store(failing);
      const first = await finishSetup(work(), s.api, NOW);
      expect(first.error).toBe(`${failing} failed`);
      expect(first.saved).toBeNull();
      const second = await finishSetup(first.work, s.api, NOW);
      expect(second.error).toBeNull();
      expect(s.banks.size).toBe(1);
      expect(second.saved?.defaultBankId).toBe(1);
      expect(s.calls.filter((c) => c === 'startNewSeries' || c === 'saveSettings')).toEqual(
        failing === 'saveSettings'
          ? ['startNewSeries', 'saveSettings', 'saveSettings']
          : failing === 'startNewSeries'
            ? ['startNewSeries', 'startNewSeries', 'saveSettings']
            : ['startNewSeries', 'saveSettings'],
      );
    },
  );

  it.each([
    ['the same prefix and digits start nothing', 'INV/A-', 3, false],
    ['other digits start a series with the same prefix', 'INV/A-', 4, true],
    ['another prefix starts a series', 'INV/B-', 3, true],
  ])('%s', async (_name, prefix, digits, starts) => {
    const s = store();
    const start = withActiveSeries(work(), series('INV/A-', 3));
    await finishSetup({ ...start, prefix, digits }, s.api, NOW);
    expect(s.api.startNewSeries).toHaveBeenCalledTimes(starts ? 1 : 0);
  });

  it('finishes a blank prefix with the default series', async () => {
    const s = store();
    await finishSetup(work({ prefix: '   ' }), s.api, NOW);
    expect(s.api.startNewSeries).toHaveBeenCalledWith('INV/2026-', 3);
  });

  it('reads the active series again when it could not be read at start, and never guesses', async () => {
    const s = store();
    const out = await finishSetup(work({ activeSeries: 'unknown', prefix: 'OLD/', digits: 3 }), s.api, NOW);
    expect(s.calls).toEqual(['saveBank', 'getActiveSeries', 'saveSettings']);
    expect(out.work.activeSeries).toEqual({ prefix: 'OLD/', padding: 3 });

    const failing = store('getActiveSeries');
    const stopped = await finishSetup(work({ activeSeries: 'unknown' }), failing.api, NOW);
    expect(stopped.error).toBe('getActiveSeries failed');
    expect(failing.api.startNewSeries).not.toHaveBeenCalled();
  });
});

describe('setup start', () => {
  const bank = (id: number, bankName: string) => ({ id, bankName, label: 'L', isDefault: false }) as BankAccount;

  it.each([
    ['the record\'s default account', 2, 'B'],
    ['else the first listed', 7, 'A'],
  ])('edits %s', (_name, defaultBankId, expected) => {
    const start = initialSetupWork(settingsRecord({ defaultBankId }), NOW);
    expect(withLoadedBank(start, [bank(1, 'A'), bank(2, 'B')]).bank.bankName).toBe(expected);
  });

  it('keeps the empty "Primary" account when there is none, and carries on the active series', () => {
    const start = initialSetupWork(settingsRecord(), NOW);
    expect(withLoadedBank(start, []).bank).toMatchObject({ id: null, label: 'Primary', isDefault: true });
    expect(withActiveSeries(start, series('SR/', 5))).toMatchObject({ prefix: 'SR/', digits: 5 });
  });
});
