// The item preset dialog's money, checks and record, and the list's type column.

import { plainNumberText } from '../../invoice/numberText';
import { isValidUnit, unitPer } from '../../invoice/units';
import type { ItemPresetInput as ItemPreset } from '../../app/records';

/**
 * Rupees typed as decimal text → paise, rounded to the nearest whole paise with halves upwards,
 * never below 0; 0 for text that is no number (the field says so). Worked out on the digits, not
 * through binary floating point, so that "1.005" is 101 paise (1.005 × 100 is 100.49999… as a double).
 */
export function rupeesTextToPaise(text: string): number {
  const m = /^([+-]?)(\d*)(?:\.(\d*))?$/.exec(plainNumberText(text) ?? '');
  if (!m || m[1] === '-') return 0;
  const frac = m[3] ?? '';
  const paise = Number(m[2] || '0') * 100 + Number(frac.slice(0, 2).padEnd(2, '0'));
  const roundUp = frac.length > 2 && frac.charCodeAt(2) >= 53; // third decimal 5 or more
  return paise + (roundUp ? 1 : 0);
}

export const presetTypeText = (preset: Pick<ItemPreset, 'mode' | 'unit'>): string =>
  preset.mode === 'rate' ? unitPer(preset.unit) : 'Fixed amount';

export function presetDescriptionError(preset: Pick<ItemPreset, 'description'>): string | null {
  return String(preset.description ?? '').trim() === '' ? 'Description is required' : null;
}

/** Whether the dialog may save: a description, and a usable unit for a rate preset. */
export const presetCanSave = (preset: ItemPreset): boolean =>
  presetDescriptionError(preset) === null && (preset.mode !== 'rate' || isValidUnit(preset.unit));

/** The record save_item_preset receives; an unusable unit (possible on a fixed preset) becomes "unit". */
export const presetForSave = (preset: ItemPreset): ItemPreset => ({
  ...preset,
  description: preset.description.trim(),
  unit: isValidUnit(preset.unit) ? preset.unit : 'unit',
});
