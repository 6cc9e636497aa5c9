// The ERPNext settings form: building it from the saved settings, its errors, what a save
// sends, and how the connection test's result is shown.
import { UNITS } from '../../../invoice/units';
import type {
  ErpnextConfig,
  ErpnextConfigInput,
  ErpnextConnectionResult,
  ErpnextOption,
  ErpnextOptions,
} from '../../../app/records';
import { searchForm, searchTexts } from '../../shared/list/searchForm';

type ConnectionWarning = ErpnextConnectionResult['warnings'][number];

export type OptionListKey =
  | 'companies'
  | 'companyAddresses'
  | 'incomeAccounts'
  | 'taxAccounts'
  | 'taxTemplates'
  | 'namingSeries'
  | 'itemGroups'
  | 'uoms'
  | 'costCenters'
  | 'priceLists'
  | 'customerGroups'
  | 'territories';
import { checkSiteAddress } from './siteAddress';

/** Each invoice unit with its default ERPNext unit. */
export function defaultUomMap(): Record<string, string> {
  return Object.fromEntries(UNITS.map((u) => [u.id, u.erpnextUom]));
}

/** The form of saved settings: no secret typed, no test result (Save adds a fresh one). */
export function formFromConfig(config: ErpnextConfig): ErpnextConfigInput {
  // eslint-disable-next-line @typescript-eslint/no-unused-vars
  const { apiSecretSet, ...rest } = config;
  const uomMap = defaultUomMap();
  for (const [unit, uom] of Object.entries(config.uomMap ?? {})) {
    if (typeof uom === 'string' && uom.trim() !== '') uomMap[unit] = uom;
  }
  return { ...rest, uomMap, apiSecret: '', clearSecret: false, lastDetectResult: null };
}

export type FormField = 'baseUrl' | 'apiKey' | 'apiSecret' | 'namingSeries' | 'namingMode';
export type FormErrors = Partial<Record<FormField, string>>;

const blank = (s: string | undefined) => (s ?? '').trim() === '';

export function connectionErrors(form: ErpnextConfigInput, secretStored: boolean): FormErrors {
  const errors: FormErrors = {};
  const address = checkSiteAddress(form.baseUrl);
  if (address) errors.baseUrl = address;
  if (blank(form.apiKey)) errors.apiKey = 'Enter the API key.';
  if (blank(form.apiSecret) && (form.clearSecret || !secretStored)) errors.apiSecret = 'Enter the API secret.';
  return errors;
}

/** Whether the test result shown says that the site keeps a posted invoice name. */
export const mirrorSupported = (shown: ErpnextConnectionResult | null): boolean =>
  shown?.features?.v2Naming !== false;

export function saveErrors(
  form: ErpnextConfigInput,
  secretStored: boolean,
  shown: ErpnextConnectionResult | null,
): FormErrors {
  if (blank(form.baseUrl) && blank(form.apiKey) && blank(form.apiSecret) && !secretStored) return {};
  const errors = connectionErrors(form, secretStored);
  if (form.namingMode === 'series' && blank(form.namingSeries)) {
    errors.namingSeries = 'Choose or enter the naming series.';
  }
  if (form.namingMode === 'mirror' && !mirrorSupported(shown)) {
    errors.namingMode = 'This ERPNext version does not keep a posted invoice number. Use ERPNext series.';
  }
  return errors;
}

export const hasErrors = (errors: FormErrors): boolean => Object.keys(errors).length > 0;

/** The form after a successful test: a site without the newer naming goes to series mode. */
export function formAfterTest(form: ErpnextConfigInput, result: ErpnextConnectionResult): ErpnextConfigInput {
  return form.namingMode === 'mirror' && !mirrorSupported(result) ? { ...form, namingMode: 'series' } : form;
}

/** What Save sends: the form, with the test result only when it came from a test since. */
export function saveRequest(
  form: ErpnextConfigInput,
  shown: ErpnextConnectionResult | null,
  fresh: boolean,
): ErpnextConfigInput {
  return { ...form, lastDetectResult: fresh && shown ? shown : null };
}

/**
 * What a press of "Save ERPNext settings" stores, for telling a repeated press: the form without
 * its secret, which a save's answer clears from the field (a repeat then keeps the stored one).
 */
export const pressPayload = (form: ErpnextConfigInput): Omit<ErpnextConfigInput, 'apiSecret' | 'clearSecret'> => {
  const { apiSecret: _secret, clearSecret: _clear, ...rest } = form;
  return rest;
};

export const isSecretAgainError = (text: string | null): boolean => text !== null && /secret again/i.test(text);

/**
 * Where a save error shows: under the secret field (the address-change refusal, while that
 * field is shown), or as the "Not saved" notice (any other error, unless the secret field
 * already shows one).
 */
export function placeSaveError(
  saveError: string | null,
  secretFieldShown: boolean,
  secretFormError: string | undefined,
): { secretField: string | undefined; notSaved: string | null } {
  const secretAgain = isSecretAgainError(saveError);
  const secretField = secretFormError ?? (secretAgain && secretFieldShown ? (saveError as string) : undefined);
  const notSaved = saveError !== null && !secretAgain && secretField === undefined ? saveError : null;
  return { secretField, notSaved };
}

// Connection-test warnings.

export type Severity = 'error' | 'warning' | 'info';

const ERROR_CODES = new Set([
  'company_missing',
  'company_address_missing',
  'income_account_missing',
  'tax_accounts_missing',
  'naming_series_missing',
  'naming_series_too_long',
  'number_invalid',
  'mirror_unsupported',
  'gst_accounts_not_configured',
]);
const INFO_CODES = new Set(['versions_unknown', 'gst_settings_unreadable']);

export function warningSeverity(code: string): Severity {
  if (ERROR_CODES.has(code)) return 'error';
  if (INFO_CODES.has(code)) return 'info';
  return 'warning';
}

export const SEVERITY_TITLE: Record<Severity, string> = {
  error: 'Needs fixing',
  warning: 'Warning',
  info: 'Note',
};

const SEVERITY_ORDER: Severity[] = ['error', 'warning', 'info'];

/** Errors first, then warnings, then notes, each keeping the order the test found them in. */
export function orderedWarnings(warnings: readonly ConnectionWarning[]): (ConnectionWarning & { severity: Severity })[] {
  const rated = (warnings ?? []).map((w) => ({ ...w, severity: warningSeverity(w.code) }));
  return SEVERITY_ORDER.flatMap((s) => rated.filter((w) => w.severity === s));
}

export function connectedAsLine(result: ErpnextConnectionResult): string {
  const user = typeof result.user === 'string' && result.user !== '' ? result.user : 'an unknown user';
  return `Connected as ${user}`;
}

export function versionsLine(result: ErpnextConnectionResult): string {
  const v = result.versions ?? { frappe: null, erpnext: null, indiaCompliance: null };
  const ic = result.indiaCompliance
    ? `India Compliance ${v.indiaCompliance || 'installed'}`
    : 'India Compliance not detected';
  return [`Frappe ${v.frappe || 'unknown'}`, `ERPNext ${v.erpnext || 'unknown'}`, ic].join(' · ');
}

/** A stored test result the screen can show (an object with a user or versions), or null. */
export function asTestResult(value: unknown): ErpnextConnectionResult | null {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  if (Object.keys(value).length === 0) return null;
  const v = value as Partial<ErpnextConnectionResult>;
  return {
    user: typeof v.user === 'string' ? v.user : '',
    versions: {
      frappe: v.versions?.frappe ?? null,
      erpnext: v.versions?.erpnext ?? null,
      indiaCompliance: v.versions?.indiaCompliance ?? null,
    },
    features: {
      v2Naming: v.features?.v2Naming !== false,
      indiaCompliance: Boolean(v.features?.indiaCompliance ?? v.indiaCompliance),
    },
    indiaCompliance: Boolean(v.indiaCompliance),
    warnings: Array.isArray(v.warnings) ? v.warnings : [],
  };
}

// Option lists.

export const LIST_LABELS: Record<OptionListKey, string> = {
  companies: 'Companies',
  companyAddresses: 'Company addresses',
  incomeAccounts: 'Income accounts',
  taxAccounts: 'Tax accounts',
  taxTemplates: 'Tax templates',
  namingSeries: 'Naming series',
  itemGroups: 'Item groups',
  uoms: 'Units of measure',
  costCenters: 'Cost centers',
  priceLists: 'Price lists',
  customerGroups: 'Customer groups',
  territories: 'Territories',
};

export const listLabel = (key: string): string => LIST_LABELS[key as OptionListKey] ?? key;

/** "Price lists: Permission denied (HTTP 403): … Territories: …" */
export const failedListsText = (options: ErpnextOptions | null): string =>
  (options?.errors ?? []).map((e) => `${listLabel(e.list)}: ${e.message}`).join(' ');

export const listError = (options: ErpnextOptions | null, key: OptionListKey): string | undefined =>
  options?.errors?.find((e) => e.list === key)?.message;

export const listItems = (options: ErpnextOptions | null, key: OptionListKey): ErpnextOption[] =>
  (options?.[key] as ErpnextOption[] | undefined) ?? [];

/** A picker's entries: a saved value the list lacks comes first, marked as such. */
export function pickerEntries(items: readonly ErpnextOption[], value: string): ErpnextOption[] {
  if (value.trim() === '' || items.some((i) => i.name === value)) return [...items];
  return [{ name: value, label: value, detail: 'saved value, not in the loaded list' }, ...items];
}

export const entryText = (e: ErpnextOption): string => (e.detail ? `${e.label} (${e.detail})` : e.label);

const entrySearchText = searchTexts((e: ErpnextOption) => [entryText(e)]);

/** Whether an entry's text holds the search typed (trimmed, letter case and accents' form aside). */
export const entryMatches = (e: ErpnextOption, typed: string): boolean => entrySearchText(e).includes(searchForm(typed));

/**
 * Whether a picker lists an entry: every entry while the field is empty or still shows the chosen
 * entry (as it does when the picker opens), else those whose text holds what was typed.
 */
export const entryListed = (e: ErpnextOption, inputValue: string, chosen: ErpnextOption | null): boolean =>
  !inputValue || (chosen !== null && inputValue === entryText(chosen)) || entryMatches(e, inputValue);
