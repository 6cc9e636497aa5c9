// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Settings } from '../../app/records';
import { fakeCore } from '../../app/testing/fakeCore';
import { fillJsdomGaps } from '../../app/testing/jsdomGaps';
import { ToastProvider } from '../../app/ToastProvider';
import { SettingsContext } from '../../app/view';
import { FirstRunSetup } from '../setup/FirstRunSetup';
import { FontsPanel } from './fonts/FontsPanel';
import { SettingsScreen } from './SettingsScreen';
import { settingsRecord } from './testRecords';

/** Answers the page's commands; dialogs and unknown commands answer null. */
const answerWith = fakeCore;

beforeEach(() => {
  fillJsdomGaps();
  // jsdom's files cannot be read as array buffers.
  Blob.prototype.arrayBuffer ??= function (this: Blob) {
    return new Promise<ArrayBuffer>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result as ArrayBuffer);
      reader.readAsArrayBuffer(this);
    });
  };
  localStorage.clear();
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function renderSettings(record: Settings, reload: () => Promise<Settings | null> = async () => record) {
  return render(
    <ToastProvider>
      <SettingsContext.Provider value={{ settings: record, reloadSettings: reload }}>
        <SettingsScreen />
      </SettingsContext.Provider>
    </ToastProvider>,
  );
}

const notices = () => screen.getByRole('region', { name: 'Notifications' });

describe('first-run setup', () => {
  it.each([
    ['PAN', 'PAN', 'ABC'],
    ['Email', 'Email', 'asha@'],
    ['Phone', 'Phone', 'call me'],
  ])('an invalid %s disables Next and Finish setup', async (_name, label, text) => {
    answerWith((c) => (c === 'list_banks' ? [] : null));
    render(
      <ToastProvider>
        <FirstRunSetup settings={settingsRecord()} onDone={() => {}} />
      </ToastProvider>,
    );
    const next = screen.getByRole('button', { name: 'Next' }) as HTMLButtonElement;
    expect(next.disabled).toBe(false);
    fireEvent.change(screen.getByLabelText(label), { target: { value: text } });
    expect(next.disabled).toBe(true);
    // Finish setup is blocked too: reach it with a valid entry, then spoil it from the first step.
    fireEvent.change(screen.getByLabelText(label), { target: { value: '' } });
    for (let i = 0; i < 3; i++) fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    expect((screen.getByRole('button', { name: 'Finish setup' }) as HTMLButtonElement).disabled).toBe(false);
    for (let i = 0; i < 3; i++) fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    fireEvent.change(screen.getByLabelText(label), { target: { value: text } });
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    expect(screen.queryByRole('button', { name: 'Finish setup' })).toBeNull();
  });

  it('shows a failed read of the active series instead of treating it as none', async () => {
    answerWith((c) => {
      if (c === 'get_active_series') throw 'database is locked';
      return c === 'list_banks' ? [] : null;
    });
    render(
      <ToastProvider>
        <FirstRunSetup settings={settingsRecord()} onDone={() => {}} />
      </ToastProvider>,
    );
    await screen.findByText('Could not read the active invoice series');
    expect(screen.getByText('database is locked')).toBeTruthy();
  });

  it('shows the failing command in the banner and finishes on the second press with one account', async () => {
    let failSeries = true;
    const calls = answerWith((c, body) => {
      if (c === 'list_banks') return [];
      if (c === 'save_bank') return { ...(body as { bank: object }).bank, id: 5 };
      if (c === 'start_new_series') {
        if (failSeries) {
          failSeries = false;
          throw 'Series prefix cannot be empty';
        }
        return { id: 2, prefix: 'X', padding: 3, nextInvoiceNumber: 'X001' };
      }
      if (c === 'save_settings') return (body as { settings: unknown }).settings;
      return null;
    });
    const done = vi.fn();
    render(
      <ToastProvider>
        <FirstRunSetup settings={settingsRecord()} onDone={done} />
      </ToastProvider>,
    );
    for (let i = 0; i < 3; i++) fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    fireEvent.click(screen.getByRole('button', { name: 'Finish setup' }));
    await screen.findByText('Could not save');
    expect(screen.getByText('Series prefix cannot be empty')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Finish setup' }));
    await waitFor(() => expect(done).toHaveBeenCalled());
    const banks = calls.filter((c) => c.command === 'save_bank').map((c) => (c.body as { bank: { id: number | null } }).bank.id);
    expect(banks).toEqual([null, 5]);
    expect(done.mock.calls[0][0]).toMatchObject({ onboarded: true, defaultBankId: 5 });
  });
});

describe('Settings screen', () => {
  it('opens on the remembered tab and remembers the one selected', async () => {
    answerWith((c) => (c.startsWith('list_') ? [] : null));
    localStorage.setItem('tovrin.settingsTab', 'templates');
    renderSettings(settingsRecord());
    expect(screen.getByRole('tab', { name: 'Templates & export' }).getAttribute('aria-selected')).toBe('true');
    fireEvent.click(screen.getByRole('tab', { name: 'Invoice defaults' }));
    expect(localStorage.getItem('tovrin.settingsTab')).toBe('defaults');
  });

  it('refuses to save a registered business without a GSTIN and goes to Business', async () => {
    const calls = answerWith((c) => (c.startsWith('list_') ? [] : null));
    localStorage.setItem('tovrin.settingsTab', 'defaults');
    renderSettings(settingsRecord({ gstRegistration: 'regular', defaultTaxType: 'cgst_sgst' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save settings' }));
    await within(notices()).findByText('Settings not saved');
    expect(within(notices()).getByText('A registered business needs a GSTIN')).toBeTruthy();
    expect(screen.getByRole('tab', { name: 'Business' }).getAttribute('aria-selected')).toBe('true');
    expect(localStorage.getItem('tovrin.settingsTab')).toBe('business');
    expect(calls.some((c) => c.command === 'save_settings')).toBe(false);
  });

  it('after the default account is deleted, saves the default the store chose', async () => {
    let banks = [
      { id: 1, label: '', bankName: 'Old Bank', accountName: '', accountNo: '1', branch: '', ifsc: '', isDefault: true },
      { id: 2, label: '', bankName: 'New Bank', accountName: '', accountNo: '2', branch: '', ifsc: '', isDefault: false },
    ];
    const saved: Settings[] = [];
    const calls = answerWith((c, body) => {
      if (c === 'list_banks') return banks;
      if (c === 'plugin:dialog|message') return 'Ok';
      if (c === 'delete_bank') {
        banks = [{ ...banks[1], isDefault: true }];
        return null;
      }
      if (c === 'save_settings') {
        saved.push((body as { settings: Settings }).settings);
        return (body as { settings: Settings }).settings;
      }
      return null;
    });
    const record = settingsRecord({ defaultBankId: 1 });
    renderSettings(record, async () => ({ ...record, defaultBankId: 2 }));
    fireEvent.click(screen.getByRole('tab', { name: 'Bank & payments' }));
    const oldRow = (await screen.findByText('Old Bank')).closest('tr')!;
    await act(async () => {
      fireEvent.click(within(oldRow).getByRole('button', { name: 'Delete' }));
    });
    await waitFor(() => expect(screen.queryByText('Old Bank')).toBeNull());
    fireEvent.click(screen.getByRole('button', { name: 'Save settings' }));
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0].defaultBankId).toBe(2);
    expect(calls.find((c) => c.command === 'plugin:dialog|message')?.body).toMatchObject({
      message: 'Delete bank account “Old Bank”?',
      title: 'Delete bank account',
      kind: 'warning',
    });
  });
});

describe('Fonts tab', () => {
  it('keeps an inspected weight of 350 in the weight select and imports it so', async () => {
    const headers: Headers[] = [];
    answerWith((c, _body, h) => {
      if (c === 'list_user_fonts') return [];
      if (c === 'inspect_font') {
        return {
          format: 'ttf', sourceFormat: 'ttf', family: 'Acme', subfamily: 'Book', fullName: 'Acme Book',
          postscriptName: 'Acme-Book', weight: 350, italic: false, fsType: 0, numGlyphs: 300,
          hasRupee: true, hasBasicLatin: true, size: 2048, sha256: 'ab', warnings: [],
        };
      }
      if (c === 'import_font') {
        headers.push(h);
        return {};
      }
      return null;
    });
    render(
      <ToastProvider>
        <FontsPanel />
      </ToastProvider>,
    );
    await screen.findByRole('table', { name: 'Font overrides' });
    const file = new File([new Uint8Array([0, 1, 0, 0, 9, 9])], 'Acme-Book.ttf');
    fireEvent.change(screen.getByLabelText('Import font… Gotham'), { target: { files: [file] } });
    await screen.findByText('Acme Book for Gotham');
    expect((screen.getByLabelText('Weight') as HTMLSelectElement).value).toBe('350');
    fireEvent.click(screen.getByLabelText('I hold a licence that allows me to use this font in my invoices.'));
    fireEvent.click(screen.getByRole('button', { name: 'Import font' }));
    await waitFor(() => expect(headers).toHaveLength(1));
    expect(headers[0].get('x-weight')).toBe('350');
    expect(headers[0].get('x-face')).toBe('Gotham');
    expect(headers[0].get('x-licence-ack')).toBe('true');
  });
});
