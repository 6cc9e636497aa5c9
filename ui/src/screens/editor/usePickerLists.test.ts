// @vitest-environment jsdom
import { renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { Client } from '../../app/records';
import { usePickerLists } from './usePickerLists';

const client = (id: number, name: string): Client => ({
  id, name, address: '', gstin: '', stateCode: '29', poNumber: '', createdAt: '2026-04-01T00:00:00Z', addressLine1: '',
  addressLine2: '', city: '', pincode: '', gstCategory: '', defaultNotes: '', paymentTermsDays: null, invoiceCount: 0,
} as unknown as Client);

describe('the saved-client picker', () => {
  it.each<[string, Client[], Client[], boolean]>([
    ['keeps the picked client while the clients read again hold it unchanged', [client(1, 'Kaveri'), client(2, 'Sahyadri')], [client(1, 'Kaveri'), client(2, 'Sahyadri')], true],
    ['takes the new read when the picked client changed', [client(1, 'Kaveri')], [client(1, 'Kaveri Precision')], false],
  ])('%s', (_name, first, again, same) => {
    const { result, rerender } = renderHook(({ clients }) => usePickerLists(clients, [], 1), { initialProps: { clients: first } });
    const before = result.current.pickedClient;
    rerender({ clients: again });
    expect(result.current.pickedClient === before).toBe(same);
    expect(result.current.pickedClient?.name).toBe(again[0].name);
  });
});
