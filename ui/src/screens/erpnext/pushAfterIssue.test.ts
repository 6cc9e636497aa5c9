import { describe, expect, it, vi } from 'vitest';
import type { ErpnextConfig, ErpnextInvoicePushResult } from '../../app/records';
import { pushAfterIssue, type PushAfterIssueDeps } from './pushAfterIssue';

const view = (over: Partial<ErpnextConfig> = {}) =>
  ({
    baseUrl: 'https://erp.example.com',
    apiKey: 'k',
    apiSecretSet: true,
    lastDetectResult: { user: 'u' },
    autoPushOnIssue: true,
    ...over,
  }) as ErpnextConfig;

const sent: ErpnextInvoicePushResult = {
  invoiceId: 7,
  number: 'INV/007',
  ok: true,
  status: 'synced',
  remoteName: 'INV/007',
  remoteDocstatus: 1,
  created: true,
  noOp: false,
  attached: true,
  error: null,
  errorKind: null,
  warnings: [],
};

function deps(config: ErpnextConfig | Error, push: PushAfterIssueDeps['push'] = async () => sent) {
  return {
    getConfig: vi.fn(async () => {
      if (config instanceof Error) throw config;
      return config;
    }),
    push: vi.fn(push),
  };
}

const invoice = { id: 7, number: 'INV/007' };

describe('pushAfterIssue', () => {
  it.each([
    ['the settings cannot be read', new Error('db')],
    ['automatic sending is off', view({ autoPushOnIssue: false })],
    ['ERPNext is not set up', view({ apiSecretSet: false })],
  ])('ends silently when %s', async (_l, config) => {
    const d = deps(config);
    expect(await pushAfterIssue(invoice, 'regular', d)).toBeNull();
    expect(d.push).not.toHaveBeenCalled();
  });

  it('warns without sending when a registered supplier has no saved test', async () => {
    const d = deps(view({ lastDetectResult: null }));
    expect(await pushAfterIssue(invoice, 'regular', d)).toEqual({
      kind: 'warning',
      title: 'Invoice INV/007 was not sent to ERPNext',
      subtitle: 'Run Test connection first (Settings, Integrations).',
    });
    expect(d.push).not.toHaveBeenCalled();
  });

  it('sends with the stored submit default and words the result', async () => {
    const d = deps(view({ lastDetectResult: null }));
    const notice = await pushAfterIssue(invoice, 'unregistered', d);
    expect(d.push).toHaveBeenCalledWith(7, null);
    expect(notice).toEqual({ kind: 'success', title: 'Invoice INV/007 sent to ERPNext', subtitle: 'INV/007 (submitted)' });
  });

  it('words a send that throws as a failed send', async () => {
    const d = deps(view(), async () => {
      throw 'ERPNext is not set up yet: enter the address, API key and API secret in Settings.';
    });
    expect(await pushAfterIssue(invoice, 'regular', d)).toEqual({
      kind: 'error',
      title: 'Could not send invoice INV/007',
      subtitle: 'ERPNext is not set up yet: enter the address, API key and API secret in Settings.',
    });
  });
});
