// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Client } from '../../../app/records';
import { fakeCore } from '../../../app/testing/fakeCore';
import { fillJsdomGaps } from '../../../app/testing/jsdomGaps';
import { ToastProvider } from '../../../app/ToastProvider';
import { ClientsPage } from '../../clients/ClientsPage';

beforeEach(() => fillJsdomGaps());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const client = (id: number, name: string): Client => ({
  id, name, address: '', gstin: '', stateCode: '29', poNumber: '', createdAt: '2026-04-01', addressLine1: '', addressLine2: '',
  city: '', pincode: '', gstCategory: 'unregistered', defaultNotes: '', paymentTermsDays: null, invoiceCount: 0,
});

/** A read of the clients the test answers when it chooses. */
function heldReads() {
  const reads: Array<{ answer: (rows: Client[]) => void; fail: (why: string) => void }> = [];
  fakeCore((command) => {
    if (command === 'list_item_presets') return [];
    if (command !== 'list_clients') return null;
    return new Promise((answer, fail) => reads.push({ answer, fail }));
  });
  return reads;
}

const page = (active: boolean) => (
  <ToastProvider>
    <ClientsPage active={active} />
  </ToastProvider>
);
const table = () => screen.getByRole('table', { name: 'Clients' });
const rowNames = () => within(table()).queryAllByRole('row').slice(1).map((r) => r.querySelector('td')?.textContent);
/** Presses Delete on the table's first row; answers the name the question asks about, or null. */
function deleteFirstRow(): string | null {
  fireEvent.click(within(within(table()).getAllByRole('row')[1]).getByRole('button', { name: 'Delete' }));
  return document.querySelector('.cds--modal.is-visible p')?.textContent?.match(/“(.+?)”/)?.[1] ?? null;
}

describe('a list shown again while it is read afresh', () => {
  it.each([
    ['the read answers with a client ahead of it', true],
    ['the read fails', false],
  ])('keeps its rows, takes no press on them until %s, then acts on the row pressed', async (_case, answers) => {
    const reads = heldReads();
    const view = render(page(true));
    await act(async () => reads[0].answer([client(2, 'Zeta Traders')]));
    expect(rowNames()).toEqual(['Zeta Traders']);
    expect(table().hasAttribute('aria-busy')).toBe(false);

    view.rerender(page(false));
    view.rerender(page(true));
    expect(reads).toHaveLength(2);
    expect(rowNames()).toEqual(['Zeta Traders']);
    expect(deleteFirstRow()).toBeNull();
    expect(table().getAttribute('aria-busy')).toBe('true');

    await act(async () => (answers ? reads[1].answer([client(3, 'Alpha Exports'), client(2, 'Zeta Traders')]) : reads[1].fail('database is locked')));
    expect(table().hasAttribute('aria-busy')).toBe(false);
    expect(rowNames()).toEqual(answers ? ['Alpha Exports', 'Zeta Traders'] : ['Zeta Traders']);
    if (!answers) expect(screen.getByRole('region', { name: 'Notifications' }).textContent).toContain('Could not load clients');
    await waitFor(() => expect(deleteFirstRow()).toBe(rowNames()[0]));
  });

  it('draws only the last read asked for, however the answers cross', async () => {
    const reads = heldReads();
    const view = render(page(true));
    await act(async () => reads[0].answer([client(2, 'Zeta Traders')]));
    view.rerender(page(false));
    view.rerender(page(true));
    view.rerender(page(false));
    view.rerender(page(true));
    await act(async () => reads[2].answer([client(4, 'Newest Ltd'), client(3, 'Alpha Exports'), client(2, 'Zeta Traders')]));
    await act(async () => reads[1].answer([client(3, 'Alpha Exports'), client(2, 'Zeta Traders')]));
    expect(rowNames()).toEqual(['Newest Ltd', 'Alpha Exports', 'Zeta Traders']);
    expect(table().hasAttribute('aria-busy')).toBe(false);
  });
});
