// Rules shared by the Settings screen and the first-run setup: the registration coupling, the
// number fields' fallbacks, the series hint and the field checks of the business details.
import type { Settings } from '../../app/records';
import { readNumber } from '../../invoice/numberText';
import { emailError, panError, phoneError, supplierGstinError } from '../../invoice/validators';

export type TaxType = 'cgst_sgst' | 'igst' | 'none';

export const REGISTRATIONS = [
  { value: 'unregistered', label: 'Unregistered' },
  { value: 'regular', label: 'Regular' },
] as const;

export const TAX_TREATMENTS: ReadonlyArray<{ value: TaxType; label: string }> = [
  { value: 'cgst_sgst', label: 'CGST + SGST (within state)' },
  { value: 'igst', label: 'IGST (inter-state)' },
  { value: 'none', label: 'No tax' },
];

export const isRegistered = (s: Pick<Settings, 'gstRegistration'>): boolean => s.gstRegistration !== 'unregistered';

/**
 * A new registration with its effect on the tax treatment: unregistered means no tax; turning
 * registered again brings intra-state tax back when there was none.
 */
export function withRegistration<T extends Pick<Settings, 'gstRegistration' | 'defaultTaxType'>>(form: T, registration: string): T {
  let defaultTaxType = form.defaultTaxType;
  if (registration === 'unregistered') defaultTaxType = 'none';
  else if (defaultTaxType === 'none') defaultTaxType = 'cgst_sgst';
  return { ...form, gstRegistration: registration, defaultTaxType };
}

/** A number field's value, or the fallback for an empty or non-numeric entry. */
export function numberOr(value: unknown, fallback: number): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : fallback;
  const n = readNumber(String(value ?? ''));
  return n !== null && Number.isFinite(n) ? n : fallback;
}

/** Serial digits: an empty, zero or non-numeric entry is 3. */
export function serialDigits(value: unknown): number {
  const n = numberOr(value, 3);
  return n === 0 ? 3 : n;
}

export const defaultSeriesPrefix = (now: Date = new Date()): string => `INV/${now.getFullYear()}-`;

/** The first number a series of this prefix and width hands out: "INV/2026-001". */
export const firstSeriesNumber = (prefix: string, digits: number): string =>
  `${prefix}${'1'.padStart(Math.max(1, Math.trunc(digits)), '0')}`;

export interface BusinessErrors {
  email: string | null;
  phone: string | null;
  pan: string | null;
  gstin: string | null;
}

/** The messages shown under the business fields. */
export function businessErrors(s: Settings): BusinessErrors {
  return {
    email: emailError(s.vendorEmail),
    phone: phoneError(s.vendorPhone),
    pan: panError(s.vendorPan),
    gstin: supplierGstinError(s.gstRegistration, s.vendorGstin, s.vendorPan, s.vendorStateCode),
  };
}

export const hasBusinessError = (e: BusinessErrors): boolean =>
  e.email !== null || e.phone !== null || e.pan !== null || e.gstin !== null;
