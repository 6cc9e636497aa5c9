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

/** Reads of the clients the test answers when it chooses, and every command sent. */
function heldReads() {
  const reads: Array<{ answer: (rows: Client[]) => void; fail: (why: string) => void }> = [];
  const calls = fakeCore((command) => {
    if (command === 'list_item_presets') return [];
    if (command !== 'list_clients') return null;
    return new Promise((answer, fail) => reads.push({ answer, fail }));
  });
  return { reads, calls };
}

const page = (active: boolean) => (
  <ToastProvider>
    <ClientsPage active={active} />
  </ToastProvider>
);
const table = () => screen.getByRole('table', { name: 'Clients' });
const rowNames = () => within(table()).queryAllByRole('row').slice(1).map((r) => r.querySelector('td')?.textContent);
const pressOnFirstRow = (button: string) => fireEvent.click(within(within(table()).getAllByRole('row')[1]).getByRole('button', { name: button }));
/** The client the open dialog is about: the name Delete's question names, or the name field Edit filled. */
const dialogClient = (): string | null =>
  document.querySelector('.cds--modal.is-visible p')?.textContent?.match(/“(.+?)”/)?.[1] ??
  screen.queryByLabelText<HTMLInputElement>('Client name')?.value ??
  null;

describe('a list shown again while it is read afresh', () => {
  it.each([
    ['Delete', 'the read answers with a client ahead of it', true],
    ['Delete', 'the read fails', false],
    ['Edit', 'the read answers with a client ahead of it', true],
  ])('keeps its rows usable: %s on a row acts on the client it showed when pressed, when %s', async (button, _case, answers) => {
    const { reads, calls } = heldReads();
    const view = render(page(true));
    await act(async () => reads[0].answer([client(2, 'Zeta Traders')]));
    expect(rowNames()).toEqual(['Zeta Traders']);

    view.rerender(page(false));
    view.rerender(page(true));
    expect(reads).toHaveLength(2);
    expect(rowNames()).toEqual(['Zeta Traders']);
    pressOnFirstRow(button);
    expect(dialogClient()).toBe('Zeta Traders');

    await act(async () => (answers ? reads[1].answer([client(3, 'Alpha Exports'), client(2, 'Zeta Traders')]) : reads[1].fail('database is locked')));
    expect(rowNames()).toEqual(answers ? ['Alpha Exports', 'Zeta Traders'] : ['Zeta Traders']);
    if (!answers) expect(screen.getByRole('region', { name: 'Notifications' }).textContent).toContain('Could not load clients');
    // The row that showed Zeta Traders now shows another client: the dialog stays with the one pressed.
    expect(dialogClient()).toBe('Zeta Traders');
    if (button === 'Delete') {
      fireEvent.click(within(document.querySelector<HTMLElement>('.cds--modal.is-visible')!).getByRole('button', { name: 'Delete' }));
      await waitFor(() => expect(calls.filter((c) => c.command === 'delete_client').map((c) => c.body)).toEqual([{ id: 2 }]));
    }
  });

  it('draws only the last read asked for, however the answers cross', async () => {
    const { reads } = heldReads();
    const view = render(page(true));
    await act(async () => reads[0].answer([client(2, 'Zeta Traders')]));
    view.rerender(page(false));
    view.rerender(page(true));
    view.rerender(page(false));
    view.rerender(page(true));
    await act(async () => reads[2].answer([client(4, 'Newest Ltd'), client(3, 'Alpha Exports'), client(2, 'Zeta Traders')]));
    await act(async () => reads[1].answer([client(3, 'Alpha Exports'), client(2, 'Zeta Traders')]));
    expect(rowNames()).toEqual(['Newest Ltd', 'Alpha Exports', 'Zeta Traders']);
  });
});
