// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ToastProvider } from '../../../app/ToastProvider';
import type { ErpnextConfig } from '../../../app/records';
import { fakeCore } from '../../../app/testing/fakeCore';
import { fillJsdomGaps } from '../../../app/testing/jsdomGaps';
import { newErpnextConfig } from './erpnextConfig.fixture';
import { ErpnextSettingsPanel } from './ErpnextSettingsPanel';

const CHANGED = 'The server address changed: enter the API secret again.';

const config = (over: Partial<ErpnextConfig> = {}) => newErpnextConfig(over);

const emptyOptions = {
  companies: [],
  companyAddresses: [],
  incomeAccounts: [],
  taxAccounts: [],
  taxTemplates: [],
  namingSeries: [],
  itemGroups: [],
  uoms: [],
  costCenters: [],
  priceLists: [],
  customerGroups: [],
  territories: [],
  errors: [],
};

/** Answers commands from a table; records every call. */
function core(answers: Record<string, (body: { config?: Record<string, unknown> }) => unknown>) {
  return fakeCore((command, body) => {
    const answer = answers[command];
    if (!answer) throw `no answer for ${command}`;
    return answer(body ?? {});
  }) as { command: string; body: { config?: Record<string, unknown> } }[];
}

const commands = (calls: { command: string }[]) => calls.map((c) => c.command);

async function show() {
  fillJsdomGaps();
  render(
    <ToastProvider>
      <ErpnextSettingsPanel active />
    </ToastProvider>,
  );
  await screen.findByRole('button', { name: 'Save ERPNext settings' });
}

const press = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('ErpnextSettingsPanel', () => {
  it('tests nothing on a blank form, shows only the hint, and saves it without errors', async () => {
    const calls = core({ erpnext_get_config: () => config(), erpnext_save_config: (b) => config(b.config as Partial<ErpnextConfig>) });
    await show();
    press('Test connection');
    await screen.findByText('Fix the address, key and secret first.');
    expect(screen.queryByText('Enter the address of your ERPNext site.')).toBeNull();
    press('Save ERPNext settings');
    await screen.findByText('ERPNext settings saved');
    expect(commands(calls)).toEqual(['erpnext_get_config', 'erpnext_save_config']);
  });

  it('shows the missing address and secret under their fields once only a key is typed', async () => {
    const calls = core({ erpnext_get_config: () => config() });
    await show();
    type('API key', 'k');
    press('Test connection');
    await screen.findByText('Enter the address of your ERPNext site.');
    screen.getByText('Enter the API secret.');
    expect(commands(calls)).toEqual(['erpnext_get_config']);
  });

  it('asks for a secret after Clear, and sends nothing', async () => {
    const calls = core({
      erpnext_get_config: () => config({ baseUrl: 'https://erp.example.com', apiKey: 'k', apiSecretSet: true }),
    });
    await show();
    press('Clear');
    await screen.findByText('The stored secret is removed when you save, unless you type a new one.');
    press('Save ERPNext settings');
    await screen.findByText('Enter the API secret.');
    // The error and the hint both stay on screen.
    screen.getByText('The stored secret is removed when you save, unless you type a new one.');
    expect(commands(calls)).toEqual(['erpnext_get_config']);
  });

  it('shows the address-change refusal under the secret field only while that field is shown', async () => {
    core({
      erpnext_get_config: () => config({ baseUrl: 'https://erp.example.com', apiKey: 'k', apiSecretSet: true }),
      erpnext_save_config: () => {
        throw CHANGED;
      },
    });
    await show();
    type('Site address', 'https://other.example.com');
    press('Save ERPNext settings');
    await screen.findByText('Could not save the ERPNext settings');
    expect(screen.queryByText('Not saved')).toBeNull();
    expect(document.getElementById('erp-apiSecret')).toBeNull();
    press('Replace');
    const field = await screen.findByLabelText('API secret');
    await waitFor(() => expect(field.getAttribute('aria-invalid')).toBe('true'));
    expect(screen.getAllByText(CHANGED).length).toBeGreaterThan(0);
  });

  it('switches to series after a test without the newer naming, and asks for the series on Save', async () => {
    const oldSite = {
      user: 'erp@example.com',
      versions: { frappe: '15.72.9', erpnext: '15.60.1', indiaCompliance: null },
      features: { v2Naming: false, indiaCompliance: false },
      indiaCompliance: false,
      warnings: [{ code: 'versions_unknown', message: 'Versions unread.' }],
    };
    const calls = core({
      erpnext_get_config: () => config(),
      erpnext_test_connection: () => oldSite,
      erpnext_load_options: () => emptyOptions,
    });
    await show();
    type('Site address', 'erp.example.com');
    type('API key', 'k');
    type('API secret', 's');
    press('Test connection');
    await screen.findByText('Connected as erp@example.com');
    screen.getByText('Save to keep this result');
    screen.getByText(/^Mirror is unavailable/);
    const mirror = screen.getByLabelText('Mirror the Tovrin number (recommended)') as HTMLInputElement;
    const series = screen.getByLabelText('Use an ERPNext naming series') as HTMLInputElement;
    await waitFor(() => expect([mirror.disabled, series.checked]).toEqual([true, true]));
    await waitFor(() => expect(commands(calls)).toContain('erpnext_load_options'));
    expect(calls.find((c) => c.command === 'erpnext_load_options')?.body.config?.namingMode).toBe('series');
    press('Save ERPNext settings');
    await screen.findByText('Choose or enter the naming series.');
    expect(commands(calls)).not.toContain('erpnext_save_config');
  });

  it('keeps what was typed while Save ran, and takes the stored form for the rest', async () => {
    let answer!: () => void;
    core({
      erpnext_get_config: () => config(),
      erpnext_save_config: (b) =>
        new Promise((resolve) => {
          answer = () => resolve(config({ ...(b.config as Partial<ErpnextConfig>), company: 'Stored Co' }));
        }),
    });
    await show();
    type('Default item code (optional)', 'ITEM-1');
    press('Save ERPNext settings');
    type('Default item code (optional)', 'ITEM-2');
    type('Tovrin hour', 'Hrs');
    answer();
    await screen.findByText('ERPNext settings saved');
    expect((screen.getByLabelText('Default item code (optional)') as HTMLInputElement).value).toBe('ITEM-2');
    expect((screen.getByLabelText('Tovrin hour') as HTMLInputElement).value).toBe('Hrs');
    expect((screen.getByLabelText('Company') as HTMLInputElement).value).toBe('Stored Co');
  });
});

