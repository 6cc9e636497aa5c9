// The first-run setup's working copies and the "Finish setup" sequence, apart from the screen.
import type { TovrinApi } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import type { BankAccount, BankAccountInput, Series, Settings } from '../../app/records';
import { defaultSeriesPrefix } from '../settings/businessRules';
import { defaultsProblem } from '../settings/settingsForm';
import { SERIAL_DIGITS_RANGE, numberRangeError } from '../shared/fields/numberRange';

export interface SeriesShape {
  prefix: string;
  padding: number;
}

export interface SetupWork {
  settings: Settings;
  bank: BankAccountInput;
  prefix: string;
  digits: number;
  /**
   * The active series as last known: none when there is none, 'unknown' when reading it
   * failed. The setup never starts a series while it does not know the active one.
   */
  activeSeries: SeriesShape | null | 'unknown';
}

export const emptySetupBank = (): BankAccountInput => ({
  id: null,
  label: 'Primary',
  bankName: '',
  accountName: '',
  accountNo: '',
  branch: '',
  ifsc: '',
  isDefault: true,
});

export function initialSetupWork(settings: Settings, now: Date = new Date()): SetupWork {
  return { settings, bank: emptySetupBank(), prefix: defaultSeriesPrefix(now), digits: 3, activeSeries: null };
}

/** What the start loads bring: the default account to edit, the active series to carry on. */
export function withLoadedBank(work: SetupWork, banks: BankAccount[]): SetupWork {
  const bank = banks.find((b) => b.id === work.settings.defaultBankId) ?? banks[0];
  return bank ? { ...work, bank: { ...bank } } : work;
}

export function withActiveSeries(work: SetupWork, series: Series | null): SetupWork {
  if (!series) return { ...work, activeSeries: null };
  return { ...work, prefix: series.prefix, digits: series.padding, activeSeries: { prefix: series.prefix, padding: series.padding } };
}

/** The first number of the setup outside its range, as "label: sentence"; nothing is stored while there is one. */
export function setupNumbersProblem(work: Pick<SetupWork, 'settings' | 'digits'>): string | null {
  const digits = numberRangeError(work.digits, SERIAL_DIGITS_RANGE);
  return digits ? `Serial digits: ${digits}` : defaultsProblem(work.settings);
}

export type FinishApi = Pick<TovrinApi, 'saveBank' | 'startNewSeries' | 'saveSettings' | 'getActiveSeries'>;

export interface FinishOutcome {
  /** The working copies after the attempt: ids and series stored so far are kept. */
  work: SetupWork;
  saved: Settings | null;
  error: string | null;
}

/**
 * Stores the bank account, starts a series when the numbering changed, and saves the settings
 * as onboarded, in that order, stopping at the first failure. What was stored is written back
 * into the working copies, so that pressing "Finish setup" again edits the same account and
 * does not start the same series twice.
 */
export async function finishSetup(start: SetupWork, api: FinishApi, now: Date = new Date()): Promise<FinishOutcome> {
  let work = start;
  const problem = setupNumbersProblem(work);
  if (problem) return { work, saved: null, error: problem };
  try {
    const bank = await api.saveBank({ ...work.bank, isDefault: true });
    work = { ...work, bank: { ...work.bank, id: bank.id } };

    if (work.activeSeries === 'unknown') {
      work = withKnownSeries(work, await api.getActiveSeries());
    }
    const prefix = work.prefix.trim() === '' ? defaultSeriesPrefix(now) : work.prefix.trim();
    const active = work.activeSeries as SeriesShape | null;
    if (!active || active.prefix !== prefix || active.padding !== work.digits) {
      work = withKnownSeries(work, await api.startNewSeries(prefix, work.digits));
    }

    const saved = await api.saveSettings({
      ...work.settings,
      vendorName: work.settings.vendorName.trim(),
      defaultBankId: bank.id,
      onboarded: true,
    });
    return { work, saved, error: null };
  } catch (e) {
    return { work, saved: null, error: errorMessage(e) };
  }
}

/** The active series read again, without touching the fields the user typed. */
function withKnownSeries(work: SetupWork, series: Series | null): SetupWork {
  return { ...work, activeSeries: series ? { prefix: series.prefix, padding: series.padding } : null };
}
