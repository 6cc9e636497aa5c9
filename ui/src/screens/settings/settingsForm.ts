// The Settings screen's working copy and the record "Save settings" writes.
import type { Settings } from '../../app/records';
import { supplierGstinError } from '../../invoice/validators';
import { PAYMENT_TERMS_RANGE, TAX_RATE_RANGE, numberRangeError } from '../shared/fields/numberRange';
import { isRegistered } from './businessRules';

/** The fields the screen's forms edit; every other field is written back as the frame holds it. */
export const WORKING_COPY_FIELDS = [
  'vendorName',
  'vendorAddress',
  'vendorEmail',
  'vendorPhone',
  'vendorPan',
  'vendorGstin',
  'vendorStateCode',
  'logoPath',
  'signaturePath',
  'defaultBankId',
  'defaultTaxRate',
  'defaultTaxType',
  'paymentTermsDays',
  'theme',
  'gstRegistration',
  'defaultHsnSac',
  'signatoryName',
  'signatoryDesignation',
  'logoOriginalPath',
  'logoKnockoutPath',
  'logoMeta',
  'logoIncludesName',
] as const satisfies readonly (keyof Settings)[];

/**
 * The whole record to save: the frame's current record (export folder, render preferences,
 * onboarding flag as they stand now) with the working copy's fields over it.
 */
export function settingsToSave(current: Settings, form: Settings): Settings {
  const out: Settings = { ...current };
  for (const key of WORKING_COPY_FIELDS) (out as unknown as Record<string, unknown>)[key] = form[key];
  return out;
}

/** The one problem that blocks a save: the supplier's GST details. */
export const saveBlocker = (form: Settings): string | null =>
  supplierGstinError(form.gstRegistration, form.vendorGstin, form.vendorPan, form.vendorStateCode);

/** The first invoice default outside its range, as "label: sentence" (the tax rate only where it is shown). */
export function defaultsProblem(form: Pick<Settings, 'gstRegistration' | 'defaultTaxRate' | 'paymentTermsDays'>): string | null {
  const rate = isRegistered(form) ? numberRangeError(form.defaultTaxRate, TAX_RATE_RANGE) : null;
  if (rate) return `Default tax rate (%): ${rate}`;
  const terms = numberRangeError(form.paymentTermsDays, PAYMENT_TERMS_RANGE);
  return terms ? `Payment terms (days): ${terms}` : null;
}
