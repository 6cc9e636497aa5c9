// @vitest-environment jsdom
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from './app/api';
import type { FirstSettings } from './app/firstReads';
import type { Settings } from './app/records';
import { RootErrorBoundary } from './app/RootErrorBoundary';
import { fakeCore } from './app/testing/fakeCore';
import { fillJsdomGaps } from './app/testing/jsdomGaps';
import { ToastProvider } from './app/ToastProvider';
import { App } from './App';

function settings(over: Record<string, unknown> = {}) {
  return { theme: 'g10', onboarded: true, vendorName: 'Asha Studio', paymentTermsDays: 30, defaultTaxRate: 18, ...over };
}

function answerWith(handler: (command: string, body: unknown) => unknown) {
  fakeCore(async (command, body) => {
    const result = await handler(command, body);
    // An empty store for whatever the screens list on their own.
    return command.startsWith('list_') && !Array.isArray(result) ? [] : result;
  });
}

function renderApp(first?: FirstSettings) {
  return render(
    <RootErrorBoundary>
      <ToastProvider>
        <App first={first} />
      </ToastProvider>
    </RootErrorBoundary>,
  );
}

beforeEach(() => {
  fillJsdomGaps();
  localStorage.clear();
  document.documentElement.className = '';
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('App', () => {
  it('paints the stored theme first, then the settings theme, and stores it', async () => {
    localStorage.setItem('tovrin.theme', 'g100');
    let release: () => void = () => {};
    const gate = new Promise<void>((r) => (release = r));
    answerWith(async (command) => {
      if (command === 'get_settings') {
        await gate;
        return settings({ theme: 'g10' });
      }
      return null;
    });
    renderApp();
    await waitFor(() => expect(document.documentElement.classList.contains('cds--g100')).toBe(true));
    expect(screen.getByText('Loading Tovrin')).toBeTruthy();
    release();
    await screen.findByRole('navigation', { name: 'Tovrin navigation' });
    expect(document.documentElement.classList.contains('cds--g10')).toBe(true);
    expect(document.documentElement.classList.contains('cds--g100')).toBe(false);
    expect(document.documentElement.getAttribute('data-carbon-theme')).toBe('g10');
    expect(localStorage.getItem('tovrin.theme')).toBe('g10');
  });

  it('drawn from the settings read before it, starts with the screen and reads them no more; from a failed read, with its reason', async () => {
    const asked: string[] = [];
    answerWith((command) => {
      asked.push(command);
      return command === 'get_settings' ? settings() : null;
    });
    renderApp({ settings: settings() as unknown as Settings });
    // The first drawing is the frame itself, not the loading indicator.
    expect(screen.queryByText('Loading Tovrin')).toBeNull();
    expect(screen.getByRole('navigation', { name: 'Tovrin navigation' })).toBeTruthy();
    await act(async () => undefined);
    expect(asked).not.toContain('get_settings');
    cleanup();

    renderApp({ error: 'the data folder cannot be read' });
    expect(screen.getByText('Could not start Tovrin')).toBeTruthy();
    expect(screen.getByText('the data folder cannot be read')).toBeTruthy();
  });

  it('treats an unknown settings theme as light', async () => {
    answerWith((command) => (command === 'get_settings' ? settings({ theme: 'dark' }) : null));
    renderApp();
    await screen.findByRole('button', { name: 'Switch to dark theme' });
    expect(localStorage.getItem('tovrin.theme')).toBe('g10');
  });

  it('shows only the first-run setup until onboarding is done', async () => {
    answerWith((command, body) => {
      if (command === 'get_settings') return settings({ onboarded: false, gstRegistration: 'unregistered', vendorName: '' });
      if (command === 'save_settings') return (body as { settings: unknown }).settings;
      if (command === 'list_banks') return [];
      if (command === 'save_bank') return { ...(body as { bank: object }).bank, id: 1 };
      if (command === 'start_new_series') return { id: 2, prefix: 'INV/2026-', padding: 3, nextInvoiceNumber: 'INV/2026-001' };
      return null;
    });
    renderApp();
    // The setup screen is a chunk of its own, loaded on demand.
    await screen.findByRole('heading', { name: 'Set up Tovrin' }, { timeout: 15000 });
    expect(screen.queryByRole('banner')).toBeNull();
    expect(screen.queryByRole('navigation', { name: 'Tovrin navigation' })).toBeNull();
    for (let i = 0; i < 3; i++) act(() => screen.getByRole('button', { name: 'Next' }).click());
    act(() => screen.getByRole('button', { name: 'Finish setup' }).click());
    await screen.findByRole('navigation', { name: 'Tovrin navigation' });
  });

  it('replaces everything with the start error when the settings cannot be loaded', async () => {
    answerWith(() => {
      throw 'Could not open the database';
    });
    renderApp();
    await screen.findByText('Could not start Tovrin');
    expect(screen.getByText('Could not open the database')).toBeTruthy();
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it('saves the switched theme and keeps it on screen when saving fails', async () => {
    const saved: unknown[] = [];
    answerWith((command, body) => {
      if (command === 'get_settings') return settings();
      if (command === 'save_settings') {
        saved.push(body);
        throw 'database is locked';
      }
      return null;
    });
    renderApp();
    const toDark = await screen.findByRole('button', { name: 'Switch to dark theme' });
    act(() => toDark.click());
    await screen.findByText('Could not save the theme');
    const notices = screen.getByRole('region', { name: 'Notifications' });
    expect(within(notices).getByRole('alert').textContent).toContain('database is locked');
    expect(saved).toEqual([{ settings: settings({ theme: 'g100' }) }]);
    expect(screen.getByRole('button', { name: 'Switch to light theme' })).toBeTruthy();
    expect(document.documentElement.classList.contains('cds--g100')).toBe(true);
  });

  it('marks Invoices current and keeps the kept-mounted views hidden', async () => {
    answerWith((command) => (command === 'get_settings' ? settings() : null));
    renderApp();
    const invoices = await screen.findByRole('link', { name: 'Invoices' });
    act(() => invoices.click());
    await waitFor(() => expect(invoices.getAttribute('aria-current')).toBe('page'));
    expect(screen.getByRole('link', { name: 'New invoice' }).getAttribute('aria-current')).toBeNull();
  });
});

describe('the frame\'s settings record', () => {
  it.each([
    ['saveBank', () => api.saveBank({ id: null, label: '', bankName: 'B', accountName: '', accountNo: '1', branch: '', ifsc: '', isDefault: true })],
    ['deleteBank', () => api.deleteBank(1)],
    ['startNewSeries', () => api.startNewSeries('A-', 3)],
    ['removeLogo', () => api.removeLogo()],
  ])('is read again after %s, so the theme switch writes the current record back', async (_name, call) => {
    let stored = settings({ defaultBankId: 1, logoMeta: '' });
    const saved: unknown[] = [];
    let reads = 0;
    answerWith((command, body) => {
      if (command === 'get_settings') {
        reads += 1;
        return stored;
      }
      if (command === 'save_settings') {
        saved.push((body as { settings: unknown }).settings);
        return (body as { settings: unknown }).settings;
      }
      if (command === 'start_new_series') return { id: 2, prefix: 'A-', padding: 3, nextNumber: 1, isActive: true, createdAt: '', nextInvoiceNumber: 'A-001' };
      return null;
    });
    renderApp();
    const toDark = await screen.findByRole('button', { name: 'Switch to dark theme' });
    stored = settings({ defaultBankId: 7, logoMeta: '{}' });
    await act(async () => {
      await call();
    });
    await waitFor(() => expect(reads).toBe(2));
    act(() => toDark.click());
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]).toEqual(settings({ theme: 'g100', defaultBankId: 7, logoMeta: '{}' }));
  });

  it('drops a read overtaken by the record the setup saved', async () => {
    let reads = 0;
    let release: () => void = () => {};
    const gate = new Promise<void>((r) => (release = r));
    const first = settings({ onboarded: false, gstRegistration: 'unregistered', vendorName: '' });
    answerWith(async (command, body) => {
      if (command === 'get_settings') {
        reads += 1;
        if (reads === 1) return first;
        await gate;
        return first;
      }
      if (command === 'save_settings') return (body as { settings: unknown }).settings;
      if (command === 'save_bank') return { ...(body as { bank: object }).bank, id: 1 };
      if (command === 'start_new_series') return { id: 2, prefix: 'INV/2026-', padding: 3, nextInvoiceNumber: 'INV/2026-001' };
      return null;
    });
    renderApp();
    // The setup screen is a chunk of its own, loaded on demand.
    await screen.findByRole('heading', { name: 'Set up Tovrin' }, { timeout: 15000 });
    for (let i = 0; i < 3; i++) act(() => screen.getByRole('button', { name: 'Next' }).click());
    act(() => screen.getByRole('button', { name: 'Finish setup' }).click());
    await screen.findByRole('navigation', { name: 'Tovrin navigation' });
    expect(reads).toBeGreaterThan(1);
    await act(async () => {
      release();
      await gate;
    });
    expect(screen.getByRole('navigation', { name: 'Tovrin navigation' })).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'Set up Tovrin' })).toBeNull();
  });

  it('keeps the record and says so when reading it again fails', async () => {
    let fail = false;
    answerWith((command) => {
      if (command === 'get_settings') {
        if (fail) throw 'database is locked';
        return settings();
      }
      return null;
    });
    renderApp();
    await screen.findByRole('navigation', { name: 'Tovrin navigation' });
    fail = true;
    await act(async () => {
      await api.deleteBank(3);
    });
    await screen.findByText('Could not read the settings again');
    expect(screen.getByRole('navigation', { name: 'Tovrin navigation' })).toBeTruthy();
  });
});
