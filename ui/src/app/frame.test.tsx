// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RootErrorBoundary } from './RootErrorBoundary';
import { ToastProvider, useToast, type ToastApi } from './ToastProvider';
import { fillJsdomGaps } from './testing/jsdomGaps';
import { createToastStore } from './toastStore';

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

describe('notices', () => {
  it('keeps at most five, dropping the oldest at once', () => {
    const store = createToastStore();
    for (let i = 1; i <= 6; i++) store.add('error', `n${i}`);
    expect(store.getSnapshot().map((t) => t.title)).toEqual(['n2', 'n3', 'n4', 'n5', 'n6']);
    expect(store.getSnapshot()[4].id).toBe(6);
  });

  it('closes success notices after 5 s while errors stay until closed', () => {
    vi.useFakeTimers();
    const store = createToastStore();
    store.add('success', 'Saved');
    const err = store.add('error', 'Could not save', 'disk full');
    vi.advanceTimersByTime(4999);
    expect(store.getSnapshot()).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(store.getSnapshot().map((t) => t.title)).toEqual(['Could not save']);
    vi.advanceTimersByTime(60_000);
    expect(store.getSnapshot()).toHaveLength(1);
    store.dismiss(err);
    expect(store.getSnapshot()).toHaveLength(0);
  });

  it('renders notices in the labelled region with alert and status roles', async () => {
    let toast: ToastApi | null = null;
    function Grab() {
      toast = useToast();
      return null;
    }
    render(
      <ToastProvider>
        <Grab />
      </ToastProvider>,
    );
    act(() => {
      toast!.error('Could not load invoices', 'database is locked');
      toast!.success('Saved');
    });
    const region = screen.getByRole('region', { name: 'Notifications' });
    expect(region.className).toBe('tovrin-toasts');
    expect(screen.getByRole('alert').textContent).toContain('database is locked');
    expect(screen.getByRole('status').textContent).toContain('Saved');
  });

  it('closes a notice from its button without taking the focus from where the person works', () => {
    let toast: ToastApi | null = null;
    function Grab() {
      toast = useToast();
      return <input aria-label="Bank name" />;
    }
    render(
      <ToastProvider>
        <Grab />
      </ToastProvider>,
    );
    const field = screen.getByLabelText('Bank name');
    field.focus();
    act(() => {
      toast!.error('Could not save bank account', 'database is locked');
    });
    const close = screen.getByRole('alert').querySelector('button')!;
    expect(fireEvent.mouseDown(close)).toBe(false);
    act(() => {
      fireEvent.click(close);
    });
    expect(screen.queryByRole('alert')).toBeNull();
    expect(document.activeElement).toBe(field);
  });

  it('refuses useToast outside the provider', () => {
    function Lonely() {
      useToast();
      return null;
    }
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Lonely />)).toThrow('useToast must be used inside <ToastProvider>');
  });
});

describe('RootErrorBoundary', () => {
  it('shows the reload page and logs the error', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    function Boom(): never {
      throw new Error('bad\nthing');
    }
    render(
      <RootErrorBoundary>
        <Boom />
      </RootErrorBoundary>,
    );
    expect(screen.getByText('Something went wrong')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Reload Tovrin' })).toBeTruthy();
    expect(log.mock.calls.some((c) => c[0] === 'Tovrin UI error:')).toBe(true);
  });
});
