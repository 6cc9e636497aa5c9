// @vitest-environment jsdom
// The edit dialog of a list's entry, through the Clients screen: its fields follow the newest read
// where nothing was typed, and Save puts what was typed onto the client read afresh.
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

const deepa: Client = {
  id: 2, name: 'Deepa Stores', address: 'Deepa Old Road\nPune, Maharashtra', gstin: '', stateCode: '27', poNumber: '', createdAt: '2026-04-01',
  addressLine1: 'Deepa Old Road', addressLine2: '', city: 'Pune', pincode: '', gstCategory: 'unregistered', defaultNotes: '',
  paymentTermsDays: null, invoiceCount: 0,
};

type Held = { answer: (rows: Client[]) => void; fail: (why: string) => void };

/** Reads of the clients answered when the test chooses; a save answers as `saveClient` says. */
function core(saveClient: (client: Client) => unknown = (c) => ({ ...c, invoiceCount: 0 })) {
  const reads: Held[] = [];
  const calls = fakeCore((command, body) => {
    if (command === 'list_item_presets') return [];
    if (command === 'save_client') return saveClient(body.client);
    if (command !== 'list_clients') return null;
    return new Promise((answer, fail) => reads.push({ answer, fail }));
  });
  return { reads, calls, saves: () => calls.filter((c) => c.command === 'save_client').map((c) => (c.body as { client: Client }).client) };
}

const page = (active: boolean) => (
  <ToastProvider>
    <ClientsPage active={active} />
  </ToastProvider>
);
const dialog = () => document.querySelector<HTMLElement>('.cds--modal.is-visible');
const field = (label: string) => within(dialog()!).getByLabelText<HTMLInputElement>(label);
const type = (label: string, text: string) => fireEvent.change(field(label), { target: { value: text } });
const pressEdit = () =>
  fireEvent.click(within(within(screen.getByRole('table', { name: 'Clients' })).getAllByRole('row')[1]).getByRole('button', { name: 'Edit' }));
const pressSave = () => fireEvent.click(within(dialog()!).getByRole('button', { name: 'Save client' }));
const notices = () => screen.getByRole('region', { name: 'Notifications' }).textContent;

/** The page with Deepa listed, shown again (its read held) and Edit pressed on Deepa's row meanwhile. */
async function editWhileRead() {
  const fake = core();
  const view = render(page(true));
  await act(async () => fake.reads[0].answer([deepa]));
  view.rerender(page(false));
  view.rerender(page(true));
  pressEdit();
  return { ...fake, view };
}

describe('an edit dialog opened on a row while its list is read again', () => {
  it('opens at once on the copy the row showed, then takes the newest read into every field not typed in', async () => {
    const { reads, view } = await editWhileRead();
    expect(field('City').value).toBe('Pune');
    type('Default PO number (optional)', 'PO-17');
    await act(async () => reads[1].answer([{ ...deepa, city: 'Nashik', poNumber: 'PO-1', addressLine1: 'Deepa New Road' }]));
    expect([field('City').value, field('Address line 1').value, field('Default PO number (optional)').value]).toEqual(['Nashik', 'Deepa New Road', 'PO-17']);

    // Two more reads whose answers cross: only the newest is drawn, in the list and in the dialog.
    view.rerender(page(false));
    view.rerender(page(true));
    view.rerender(page(false));
    view.rerender(page(true));
    await act(async () => reads[3].answer([{ ...deepa, city: 'Satara' }]));
    await act(async () => reads[2].answer([{ ...deepa, city: 'Older' }]));
    expect([field('City').value, field('Default PO number (optional)').value]).toEqual(['Satara', 'PO-17']);
  });

  it('saves what was typed onto the client read afresh when Save is pressed, even with the first read still running', async () => {
    const { reads, saves } = await editWhileRead();
    type('Default PO number (optional)', 'PO-17');
    pressSave();
    expect(reads).toHaveLength(3);
    expect(saves()).toEqual([]);
    await act(async () => reads[2].answer([{ ...deepa, city: 'Nashik', addressLine1: 'Deepa New Road' }]));
    await waitFor(() => expect(saves()).toHaveLength(1));
    expect(saves()[0]).toMatchObject({ id: 2, city: 'Nashik', addressLine1: 'Deepa New Road', poNumber: 'PO-17', address: 'Deepa New Road\nNashik, Maharashtra' });
    // The read asked before it answers late, with older values: it is not drawn.
    await act(async () => reads[1].answer([deepa]));
    await waitFor(() => expect(dialog()).toBeNull());
  });

  it.each([
    ['the client is no longer stored: the save goes by its id and the refusal shows', (r: Held) => r.answer([]), 'Client not found'],
    ['the read fails: nothing is saved and the failure shows', (r: Held) => r.fail('database is locked'), 'database is locked'],
  ])('keeps the dialog open with what was typed when %s', async (_case, read, message) => {
    const fake = core((c) => {
      throw new Error(c.id === 2 ? 'Client not found' : 'unexpected');
    });
    render(page(true));
    await act(async () => fake.reads[0].answer([deepa]));
    pressEdit();
    type('Default PO number (optional)', 'PO-17');
    pressSave();
    await act(async () => read(fake.reads[1]));
    await waitFor(() => expect(notices()).toContain(message));
    expect(notices()).toContain('Could not save client');
    expect(notices()).not.toContain('Client updated');
    expect(fake.saves().map((c) => [c.id, c.poNumber])).toEqual(message === 'Client not found' ? [[2, 'PO-17']] : []);
    expect(field('Default PO number (optional)').value).toBe('PO-17');
    await waitFor(() => expect(within(dialog()!).getByRole<HTMLButtonElement>('button', { name: 'Save client' }).disabled).toBe(false));
  });

  it('opens on another entry with that entry drawn from its first draw: a drop-down titles its value', async () => {
    const { reads } = core();
    render(page(true));
    const asha: Client = { ...deepa, id: 1, name: 'Asha Traders', stateCode: '29', gstCategory: 'registered_regular' };
    await act(async () => reads[0].answer([asha, deepa]));
    const rows = () => within(screen.getByRole('table', { name: 'Clients' })).getAllByRole('row').slice(1);
    const titles = () => [field('State (also the default place of supply)').title, field('GST category').title];
    for (const [row, expected] of [[0, ['29 — Karnataka', 'Registered (regular)']], [1, ['27 — Maharashtra', 'Unregistered']]] as const) {
      fireEvent.click(within(rows()[row]).getByRole('button', { name: 'Edit' }));
      expect(titles()).toEqual(expected);
      fireEvent.click(within(dialog()!).getByRole('button', { name: 'Cancel' }));
      await waitFor(() => expect(dialog()).toBeNull());
    }
  });

  it('after its own save, the row shows the stored client at once and Edit opens it while the list is read again', async () => {
    const { reads } = core();
    render(page(true));
    await act(async () => reads[0].answer([deepa]));
    pressEdit();
    type('Address line 1', 'Deepa New Road');
    pressSave();
    await act(async () => reads[1].answer([deepa]));
    await waitFor(() => expect(dialog()).toBeNull());
    expect(reads).toHaveLength(3);
    pressEdit();
    expect(field('Address line 1').value).toBe('Deepa New Road');
  });
});
