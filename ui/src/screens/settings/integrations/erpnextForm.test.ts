import { describe, expect, it } from 'vitest';
import type { ErpnextConfig, ErpnextOptions, ErpnextConnectionResult } from '../../../app/records';
import {
  connectionErrors,
  failedListsText,
  formAfterTest,
  formFromConfig,
  orderedWarnings,
  entryListed,
  pickerEntries,
  placeSaveError,
  saveErrors,
  saveRequest,
  versionsLine,
  connectedAsLine,
} from './erpnextForm';
import { newErpnextConfig } from './erpnextConfig.fixture';

const freshConfig = (over: Partial<ErpnextConfig> = {}): ErpnextConfig =>
  newErpnextConfig({ taxTemplateIntra: 'Intra', uomMap: { hour: 'Hour', kg: 'Kilogram', unit: 'Nos', month: '  ' }, ...over });

const result = (over: Partial<ErpnextConnectionResult> = {}): ErpnextConnectionResult => ({
  user: 'erp@example.com',
  versions: { frappe: '15.80.0', erpnext: '15.60.1', indiaCompliance: null },
  features: { v2Naming: true, indiaCompliance: false },
  indiaCompliance: false,
  warnings: [],
  ...over,
});
const oldSite = result({ features: { v2Naming: false, indiaCompliance: false } });

describe('formFromConfig', () => {
  it('drops the secret flag and test result, starts with no secret, keeps the templates', () => {
    const form = formFromConfig(freshConfig({ apiSecretSet: true, lastDetectResult: result() }));
    expect(form).not.toHaveProperty('apiSecretSet');
    expect(form.lastDetectResult).toBeNull();
    expect(form.apiSecret).toBe('');
    expect(form.clearSecret).toBe(false);
    expect(form.taxTemplateIntra).toBe('Intra');
  });

  it('gives all sixteen units, the saved ones over the defaults, blank values ignored', () => {
    const { uomMap } = formFromConfig(freshConfig());
    expect(Object.keys(uomMap)).toHaveLength(16);
    expect(uomMap.kg).toBe('Kilogram');
    expect(uomMap.month).toBe('Month');
    expect(uomMap.km).toBe('Kilometer');
  });
});

describe('form errors', () => {
  const blank = formFromConfig(freshConfig());
  const filled = { ...blank, baseUrl: 'erp.example.com', apiKey: 'k', apiSecret: 's' };

  it.each([
    ['a blank new form saves without errors', blank, false, null, {}],
    [
      'only a key: address and secret missing',
      { ...blank, apiKey: 'k' },
      false,
      null,
      { baseUrl: 'Enter the address of your ERPNext site.', apiSecret: 'Enter the API secret.' },
    ],
    ['a stored secret stands in for a blank field', { ...filled, apiSecret: '' }, true, null, {}],
    ['Clear, then Save without a secret', { ...filled, apiSecret: '', clearSecret: true }, true, null, {
      apiSecret: 'Enter the API secret.',
    }],
    ['Clear with a new secret', { ...filled, clearSecret: true }, true, null, {}],
    ['a blank form with a stored secret is checked', blank, true, null, {
      baseUrl: 'Enter the address of your ERPNext site.',
      apiKey: 'Enter the API key.',
    }],
    ['series mode without a series', { ...filled, namingMode: 'series' as const }, false, null, {
      namingSeries: 'Choose or enter the naming series.',
    }],
    ['mirror mode on a site without the newer naming', filled, false, oldSite, {
      namingMode: 'This ERPNext version does not keep a posted invoice number. Use ERPNext series.',
    }],
    ['mirror mode without any shown result counts as supported', filled, false, null, {}],
  ])('%s', (_label, form, stored, shown, errors) => {
    expect(saveErrors(form, stored, shown)).toEqual(errors);
  });

  it('gates Test connection on the connection errors alone', () => {
    expect(connectionErrors(blank, false)).toEqual({
      baseUrl: 'Enter the address of your ERPNext site.',
      apiKey: 'Enter the API key.',
      apiSecret: 'Enter the API secret.',
    });
    expect(connectionErrors({ ...filled, namingMode: 'series' }, false)).toEqual({});
  });

  it('switches to series after a test that reports no newer naming, and only then', () => {
    expect(formAfterTest(filled, oldSite).namingMode).toBe('series');
    expect(formAfterTest(filled, result()).namingMode).toBe('mirror');
    expect(formAfterTest({ ...filled, namingMode: 'series' }, result()).namingMode).toBe('series');
  });
});

describe('saveRequest', () => {
  const form = { ...formFromConfig(freshConfig()), lastDetectResult: result() };
  it('sends the shown result only while it is fresh', () => {
    expect(saveRequest(form, result({ user: 'new' }), true).lastDetectResult?.user).toBe('new');
    expect(saveRequest(form, result(), false).lastDetectResult).toBeNull();
    expect(saveRequest(form, null, true).lastDetectResult).toBeNull();
  });
});

describe('placeSaveError', () => {
  const changed = 'The server address changed: enter the API secret again.';
  it.each([
    ['address change, secret shown as set', changed, false, undefined, { secretField: undefined, notSaved: null }],
    ['address change after Replace', changed, true, undefined, { secretField: changed, notSaved: null }],
    ['another error', 'disk I/O error', true, undefined, { secretField: undefined, notSaved: 'disk I/O error' }],
    ['another error while the secret field has its own', 'disk I/O error', true, 'Enter the API secret.', {
      secretField: 'Enter the API secret.',
      notSaved: null,
    }],
    ['no error', null, true, undefined, { secretField: undefined, notSaved: null }],
  ])('%s', (_l, error, shown, formError, placed) => {
    expect(placeSaveError(error, shown, formError)).toEqual(placed);
  });
});

describe('test-result display', () => {
  it('orders errors, then warnings, then notes, each in found order', () => {
    const codes = orderedWarnings([
      { code: 'versions_unknown', message: 'a' },
      { code: 'ic_not_detected', message: 'b' },
      { code: 'company_missing', message: 'c' },
      { code: 'gst_account_mismatch', message: 'd' },
      { code: 'income_account_missing', message: 'e' },
    ]).map((w) => `${w.severity}:${w.message}`);
    expect(codes).toEqual(['error:c', 'error:e', 'warning:b', 'warning:d', 'info:a']);
  });

  it('names an unknown user and unknown versions', () => {
    const r = result({ user: '', versions: { frappe: null, erpnext: '15.1', indiaCompliance: null } });
    expect(connectedAsLine(r)).toBe('Connected as an unknown user');
    expect(versionsLine(r)).toBe('Frappe unknown · ERPNext 15.1 · India Compliance not detected');
    expect(versionsLine({ ...r, indiaCompliance: true })).toBe(
      'Frappe unknown · ERPNext 15.1 · India Compliance installed',
    );
  });
});

describe('option lists', () => {
  const items = [
    { name: 'AC', label: 'Asha Co', detail: 'AC · INR' },
    { name: 'BC', label: 'Bee Co', detail: '' },
  ];
  it('puts a saved value the list lacks first', () => {
    expect(pickerEntries(items, 'Old Co')[0]).toEqual({
      name: 'Old Co',
      label: 'Old Co',
      detail: 'saved value, not in the loaded list',
    });
    expect(pickerEntries(items, 'BC')).toEqual(items);
    expect(pickerEntries(items, '  ')).toEqual(items);
  });

  it('lists every entry when opened on a chosen one, and filters what is typed', () => {
    const chosen = items[1];
    const listed = (input: string, c: typeof chosen | null = chosen) => items.filter((e) => entryListed(e, input, c)).map((e) => e.name);
    expect(listed('Bee Co')).toEqual(['AC', 'BC']);
    expect(listed('')).toEqual(['AC', 'BC']);
    expect(listed('bee')).toEqual(['BC']);
    expect(listed('Bee C')).toEqual(['BC']);
    expect(listed('Bee Co', null)).toEqual(['BC']);
  });

  it('lists the failed lists by label', () => {
    const options = {
      errors: [
        { list: 'priceLists', message: 'Permission denied (HTTP 403): no' },
        { list: 'odd', message: 'x' },
      ],
    } as unknown as ErpnextOptions;
    expect(failedListsText(options)).toBe('Price lists: Permission denied (HTTP 403): no odd: x');
  });
});
