// The Settings screen's working copy and the record "Save settings" writes.
import type { Settings } from '../../app/records';
import { supplierGstinError } from '../../invoice/validators';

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
