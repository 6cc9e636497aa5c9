import { describe, expect, it } from 'vitest';
import { sendInvoicesInTurn } from './bulkSend';
import type { ErpnextSyncStatus, ErpnextInvoicePushResult } from '../../app/records';
import {
  NOT_SET_UP,
  bulkHeading,
  bulkResultTag,
  failedPushResult,
  formatSyncedAt,
  leftOutText,
  paymentPushBlockedReason,
  paymentPushNotice,
  pushBlockedReason,
  pushResultNotice,
  splitSelection,
  summarizeBulkSend,
  syncStatusTag,
  type ErpView,
} from './pushRules';

const tested: ErpView = { baseUrl: 'https://erp.example.com', apiKey: 'k', apiSecretSet: true, lastDetectResult: { user: 'u' } };
const untested: ErpView = { ...tested, lastDetectResult: null };
const RUN_TEST = 'Run Test connection first (Settings, Integrations).';

const ok = (over: Partial<ErpnextInvoicePushResult> = {}): ErpnextInvoicePushResult => ({
  invoiceId: 1,
  number: 'INV/001',
  ok: true,
  status: 'synced',
  remoteName: 'INV/001',
  remoteDocstatus: 0,
  created: true,
  noOp: false,
  attached: false,
  error: null,
  errorKind: null,
  warnings: [],
  ...over,
});
const failed = (over: Partial<ErpnextInvoicePushResult> = {}) =>
  ok({ ok: false, status: 'error', remoteName: '', error: 'Boom', errorKind: 'server', ...over });

const sync = (over: Partial<ErpnextSyncStatus> = {}): ErpnextSyncStatus => ({
  invoiceId: 1,
  status: 'synced',
  remoteName: 'INV/001',
  remoteDocstatus: 1,
  lastError: '',
  syncedAt: null,
  attached: false,
  ...over,
});

describe('pushBlockedReason', () => {
  it.each([
    ['no settings', null, true, undefined, NOT_SET_UP],
    ['a blank key', { ...tested, apiKey: '  ' }, true, undefined, NOT_SET_UP],
    ['no stored secret', { ...tested, apiSecretSet: false }, true, undefined, NOT_SET_UP],
    ['a registered supplier without a saved test', untested, true, undefined, RUN_TEST],
    ['an empty saved test', { ...tested, lastDetectResult: {} }, true, undefined, RUN_TEST],
    ['an unregistered supplier without a saved test', untested, false, undefined, null],
    ['a cancelled invoice', tested, true, 'cancelled', 'Cancelled invoices are never sent to ERPNext.'],
    ['a draft', untested, true, 'draft', 'Only issued invoices are sent to ERPNext.'],
    ['an issued invoice', tested, true, 'issued', null],
  ])('%s', (_l, view, registered, status, reason) => {
    expect(pushBlockedReason(view, registered, status)).toBe(reason);
  });
});

describe('paymentPushBlockedReason', () => {
  it.each([
    ['not set up', null, sync(), null, NOT_SET_UP],
    ['already sent', tested, sync(), 'ACC-PAY-1', 'Already sent as ACC-PAY-1.'],
    ['a blank entry name counts as not sent', tested, sync(), '  ', null],
    ['invoice never sent', tested, null, null, 'Send the invoice to ERPNext first.'],
    ['invoice in error', tested, sync({ status: 'error' }), null, 'Send the invoice to ERPNext first.'],
    ['invoice a draft', tested, sync({ remoteDocstatus: 0 }), null, 'Submit the invoice in ERPNext first.'],
    ['invoice submitted', tested, sync(), null, null],
  ])('%s', (_l, view, status, entry, reason) => {
    expect(paymentPushBlockedReason(view, status, entry)).toBe(reason);
  });
});

describe('syncStatusTag', () => {
  it.each([
    [null, 'Not sent', 'gray', ''],
    [sync({ status: 'none' }), 'Not sent', 'gray', ''],
    [sync(), 'Submitted', 'green', 'INV/001'],
    [sync({ remoteDocstatus: 0 }), 'Draft in ERPNext', 'blue', 'INV/001'],
    [sync({ status: 'error' }), 'Error', 'red', 'The last send failed.'],
    [sync({ status: 'error', lastError: 'Timed out' }), 'Error', 'red', 'Timed out'],
    [sync({ status: 'conflict' }), 'Conflict', 'purple', 'ERPNext already has a different document with this name.'],
    [sync({ status: 'pending' }), 'Sending', 'warm-gray', ''],
    [sync({ status: 'odd' }), 'Not sent', 'gray', ''],
  ])('%j', (status, label, colour, tooltip) => {
    expect(syncStatusTag(status)).toEqual({ label, colour, tooltip });
  });
});

describe('formatSyncedAt', () => {
  it('formats a time, keeps a text that is no date, and leaves blank blank', () => {
    expect(formatSyncedAt('2026-04-01T09:30:12.250+00:00')).toMatch(/^\d{2} (Mar|Apr) 2026, \d{2}:\d{2}$/);
    expect(formatSyncedAt('not a time')).toBe('not a time');
    expect(formatSyncedAt('')).toBe('');
    expect(formatSyncedAt(null)).toBe('');
  });
});

describe('pushResultNotice', () => {
  it.each([
    [ok(), 'success', 'Invoice INV/001 sent to ERPNext', 'INV/001 (draft)'],
    [ok({ remoteDocstatus: 1 }), 'success', 'Invoice INV/001 sent to ERPNext', 'INV/001 (submitted)'],
    [ok({ noOp: true }), 'info', 'Invoice INV/001 is already up to date in ERPNext', 'INV/001 (draft)'],
    [ok({ warnings: ['No PDF.', 'Second.'] }), 'warning', 'Invoice INV/001 sent to ERPNext with notes', 'INV/001 (draft) No PDF. Second.'],
    [failed({ status: 'refused', errorKind: 'precondition', number: '' }), 'warning', 'Invoice 1 was not sent', 'Boom'],
    [failed({ errorKind: 'config' }), 'warning', 'Invoice INV/001 was not sent', 'Boom'],
    [failed({ status: 'conflict', errorKind: 'conflict' }), 'error', 'Invoice INV/001 conflicts with ERPNext', 'Boom'],
    [failed(), 'error', 'Could not send invoice INV/001', 'Boom'],
  ])('%#', (r, kind, title, subtitle) => {
    expect(pushResultNotice(r)).toEqual({ kind, title, subtitle });
  });

  it('words payment results', () => {
    const base = { paymentId: 3, invoiceId: 1, errorKind: null };
    expect(paymentPushNotice({ ...base, ok: true, alreadySynced: true, entryName: 'PE-1', error: null }).title).toBe(
      'Payment was already sent',
    );
    expect(paymentPushNotice({ ...base, ok: true, alreadySynced: false, entryName: 'PE-1', error: null })).toEqual({
      kind: 'success',
      title: 'Payment sent to ERPNext',
      subtitle: 'PE-1',
    });
    expect(
      paymentPushNotice({ ...base, ok: false, alreadySynced: false, entryName: null, error: 'No', errorKind: 'x' }),
    ).toEqual({ kind: 'error', title: 'Could not send the payment', subtitle: 'No' });
  });
});

describe('bulk send', () => {
  it('summarises sent, up to date and failed', () => {
    expect(summarizeBulkSend([ok(), ok({ noOp: true }), failed()])).toEqual({
      kind: 'warning',
      title: '1 sent, 1 already up to date, 1 failed',
    });
    expect(summarizeBulkSend([ok(), ok()])).toEqual({ kind: 'success', title: '2 sent' });
    expect(summarizeBulkSend([ok({ warnings: ['w'] })])).toEqual({ kind: 'warning', title: '1 sent' });
    expect(summarizeBulkSend([ok({ noOp: true, warnings: ['w'] })]).title).toBe('1 sent');
    expect(summarizeBulkSend([failed(), failed()])).toEqual({ kind: 'error', title: '0 sent, 2 failed' });
  });

  it('offers the issued invoices of a selection and says how many are left out', () => {
    const { issued, leftOut } = splitSelection([
      { id: 1, number: 'A', status: 'issued' },
      { id: 2, number: 'B', status: 'cancelled' },
      { id: 3, number: 'C', status: 'issued' },
    ]);
    expect(issued.map((i) => i.id)).toEqual([1, 3]);
    expect(leftOutText(leftOut)).toBe(' 1 cancelled invoice is left out: cancelled invoices are never sent.');
    expect(leftOutText(2)).toBe(' 2 cancelled invoices are left out: cancelled invoices are never sent.');
    expect(leftOutText(0)).toBe('');
    expect(bulkHeading(issued)).toBe('Send 2 invoices to ERPNext');
    expect(bulkHeading([issued[0]])).toBe('Send A to ERPNext');
  });

  it('turns a thrown call into an Error row and goes on with the next invoice', async () => {
    const calls: number[] = [];
    const seen: [string, number][] = [];
    const results = await sendInvoicesInTurn(
      [
        { id: 1, number: 'A' },
        { id: 2, number: 'B' },
        { id: 3, number: 'C' },
      ],
      true,
      async (id, submit) => {
        calls.push(id);
        expect(submit).toBe(true);
        if (id === 2) throw 'Could not connect to the ERPNext server (refused).';
        return ok({ invoiceId: id, number: id === 1 ? 'A' : 'C' });
      },
      (r, done) => seen.push([r.number, done]),
    );
    expect(calls).toEqual([1, 2, 3]);
    expect(seen).toEqual([
      ['A', 1],
      ['B', 2],
      ['C', 3],
    ]);
    expect(results[1]).toEqual(failedPushResult(2, 'B', 'Could not connect to the ERPNext server (refused).'));
    expect(results[1]).toMatchObject({ ok: false, status: 'error', errorKind: 'other', warnings: [] });
    expect(bulkResultTag(results[1])).toEqual({ label: 'Error', colour: 'red' });
    expect(failedPushResult(4, 'D', new Error('lost')).error).toBe('lost');
  });

  it.each([
    [ok({ noOp: true }), 'Up to date', 'blue'],
    [ok({ remoteDocstatus: 1 }), 'Submitted', 'green'],
    [ok({ warnings: ['w'] }), 'Draft', 'warm-gray'],
    [failed({ status: 'conflict', errorKind: 'conflict' }), 'Conflict', 'red'],
    [failed({ status: 'refused', errorKind: 'precondition' }), 'Not sent', 'warm-gray'],
  ])('tags a result %#', (r, label, colour) => {
    expect(bulkResultTag(r)).toEqual({ label, colour });
  });
});
