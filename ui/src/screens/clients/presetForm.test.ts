import { describe, expect, it } from 'vitest';
import { blankPreset } from '../../invoice/preview';
import { presetCanSave, presetForSave, presetTypeText, rupeesTextToPaise } from './presetForm';
import type { ItemPresetInput as ItemPreset } from '../../app/records';

const preset = (over: Partial<ItemPreset> = {}): ItemPreset => ({ ...blankPreset(), ...over });

describe('rupeesTextToPaise works on the decimal text', () => {
  it.each([
    ['1.005', 101], // 1.005 * 100 is 100.49999… in binary
    ['12.345', 1235],
    ['12.344', 1234],
    ['0.125', 13],
    ['2.675', 268],
    ['1500', 150000],
    ['1500.', 150000],
    ['.5', 50],
    ['-5', 0],
    ['', 0],
    ['abc', 0],
    ['1e3', 0], // no number: the field says so and the dialog saves nothing
    [' 7.10 ', 710],
    ['99999999.995', 10000000000],
  ])('%j → %i paise', (text, paise) => expect(rupeesTextToPaise(text)).toBe(paise));
});

describe('presets', () => {
  it.each([
    [{ mode: 'fixed', unit: 'hour' }, 'Fixed amount'],
    [{ mode: 'rate', unit: 'kg' }, 'per kg'],
    [{ mode: 'rate', unit: 'sqft' }, 'per sq ft'],
    [{ mode: 'rate', unit: ' bundle ' }, 'per bundle'],
  ])('type of %j', (p, text) => expect(presetTypeText(p)).toBe(text));

  it.each<[string, Partial<ItemPreset>, boolean]>([
    ['blank description', { description: '  ' }, false],
    ['fixed with a bad unit', { description: 'A', unit: '#box' }, true],
    ['rate with a bad unit', { description: 'A', mode: 'rate', unit: '' }, false],
    ['rate with a custom unit', { description: 'A', mode: 'rate', unit: 'bundle of 10' }, true],
  ])('%s can save: %s', (_n, over, ok) => expect(presetCanSave(preset(over))).toBe(ok));

  it('sends a trimmed description and "unit" for an unusable unit; keeps a usable one', () => {
    expect(presetForSave(preset({ description: ' Design ', unit: '#box' }))).toMatchObject({ description: 'Design', unit: 'unit' });
    expect(presetForSave(preset({ description: 'A', mode: 'fixed', unit: 'hour' })).unit).toBe('hour');
  });
});
