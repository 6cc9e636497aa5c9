// When the ERPNext send controls are offered or held back, and what they say afterwards.
import type { ErpnextSyncStatus, ErpnextConfig, ErpnextPaymentPushResult, ErpnextInvoicePushResult } from '../../app/records';

export type NoticeKind = 'success' | 'info' | 'warning' | 'error';
export interface Notice {
  kind: NoticeKind;
  title: string;
  subtitle: string;
}

export type TagColour = 'gray' | 'green' | 'blue' | 'red' | 'purple' | 'warm-gray';
export interface StatusTag {
  label: string;
  colour: TagColour;
  tooltip: string;
}

/** The settings view, as far as the send rules read it. */
export type ErpView = Pick<ErpnextConfig, 'baseUrl' | 'apiKey' | 'apiSecretSet'> &
  Partial<Pick<ErpnextConfig, 'submitOnPush' | 'autoPushOnIssue'>> & {
    /** The saved connection-test result: any JSON value the core kept. */
    lastDetectResult: unknown;
  };

export const NOT_SET_UP = 'ERPNext is not set up. Enter the address, API key and secret in Settings, Integrations.';

export const isErpConfigured = (view: ErpView | null | undefined): view is ErpView =>
  !!view && (view.baseUrl ?? '').trim() !== '' && (view.apiKey ?? '').trim() !== '' && view.apiSecretSet === true;

export const hasSavedTestResult = (value: unknown): boolean =>
  value !== null && typeof value === 'object' && Object.keys(value as object).length > 0;

/** The supplier counts as registered unless its registration is exactly "unregistered". */
export const supplierRegistered = (gstRegistration: unknown): boolean => gstRegistration !== 'unregistered';

export function pushBlockedReason(
  view: ErpView | null | undefined,
  registered: boolean,
  invoiceStatus?: string | null,
): string | null {
  if (!isErpConfigured(view)) return NOT_SET_UP;
  if (invoiceStatus !== undefined && invoiceStatus !== null) {
    if (invoiceStatus === 'cancelled') return 'Cancelled invoices are never sent to ERPNext.';
    if (invoiceStatus !== 'issued') return 'Only issued invoices are sent to ERPNext.';
  }
  if (registered && !hasSavedTestResult(view.lastDetectResult)) return 'Run Test connection first (Settings, Integrations).';
  return null;
}

export function paymentPushBlockedReason(
  view: ErpView | null | undefined,
  status: ErpnextSyncStatus | null | undefined,
  entryName: string | null | undefined,
): string | null {
  if (!isErpConfigured(view)) return NOT_SET_UP;
  if (entryName && entryName.trim() !== '') return `Already sent as ${entryName}.`;
  if (!status || status.status !== 'synced') return 'Send the invoice to ERPNext first.';
  if (status.remoteDocstatus !== 1) return 'Submit the invoice in ERPNext first.';
  return null;
}

export function syncStatusTag(status: ErpnextSyncStatus | null | undefined): StatusTag {
  switch (status?.status) {
    case 'synced':
      return status.remoteDocstatus === 1
        ? { label: 'Submitted', colour: 'green', tooltip: status.remoteName }
        : { label: 'Draft in ERPNext', colour: 'blue', tooltip: status.remoteName };
    case 'error':
      return { label: 'Error', colour: 'red', tooltip: status.lastError || 'The last send failed.' };
    case 'conflict':
      return {
        label: 'Conflict',
        colour: 'purple',
        tooltip: status.lastError || 'ERPNext already has a different document with this name.',
      };
    case 'pending':
      return { label: 'Sending', colour: 'warm-gray', tooltip: '' };
    default:
      return { label: 'Not sent', colour: 'gray', tooltip: '' };
  }
}

const syncedAtFormat = new Intl.DateTimeFormat('en-GB', {
  day: '2-digit',
  month: 'short',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
});

/** "01 Apr 2026, 09:30" in local time; a text that is no date is shown as stored. */
export function formatSyncedAt(text: string | null | undefined): string {
  if (!text) return '';
  const t = Date.parse(text);
  return Number.isNaN(t) ? text : syncedAtFormat.format(new Date(t));
}

const invoiceRef = (r: Pick<ErpnextInvoicePushResult, 'number' | 'invoiceId'>) => r.number || String(r.invoiceId);

export function pushResultNotice(r: ErpnextInvoicePushResult): Notice {
  const who = invoiceRef(r);
  const remote = `${r.remoteName} (${r.remoteDocstatus === 1 ? 'submitted' : 'draft'})`;
  if (r.ok) {
    if (r.warnings.length > 0) {
      return { kind: 'warning', title: `Invoice ${who} sent to ERPNext with notes`, subtitle: `${remote} ${r.warnings.join(' ')}` };
    }
    if (r.noOp) return { kind: 'info', title: `Invoice ${who} is already up to date in ERPNext`, subtitle: remote };
    return { kind: 'success', title: `Invoice ${who} sent to ERPNext`, subtitle: remote };
  }
  const error = r.error ?? '';
  if (r.status === 'refused' || r.errorKind === 'precondition' || r.errorKind === 'config') {
    return { kind: 'warning', title: `Invoice ${who} was not sent`, subtitle: error };
  }
  if (r.status === 'conflict') return { kind: 'error', title: `Invoice ${who} conflicts with ERPNext`, subtitle: error };
  return { kind: 'error', title: `Could not send invoice ${who}`, subtitle: error };
}

export function paymentPushNotice(r: ErpnextPaymentPushResult): Notice {
  if (r.ok && r.alreadySynced) return { kind: 'info', title: 'Payment was already sent', subtitle: r.entryName ?? '' };
  if (r.ok) return { kind: 'success', title: 'Payment sent to ERPNext', subtitle: r.entryName ?? '' };
  return { kind: 'error', title: 'Could not send the payment', subtitle: r.error ?? '' };
}

const thrownText = (e: unknown): string => (e instanceof Error ? e.message : typeof e === 'string' ? e : String(e));

/** The result that stands for a send whose command threw. */
export function failedPushResult(invoiceId: number, number: string, thrown: unknown): ErpnextInvoicePushResult {
  return {
    invoiceId,
    number,
    ok: false,
    status: 'error',
    remoteName: '',
    remoteDocstatus: 0,
    created: false,
    noOp: false,
    attached: false,
    error: thrownText(thrown),
    errorKind: 'other',
    warnings: [],
  };
}

export function summarizeBulkSend(results: readonly ErpnextInvoicePushResult[]): { kind: NoticeKind; title: string } {
  const failed = results.filter((r) => !r.ok).length;
  const upToDate = results.filter((r) => r.ok && r.noOp && r.warnings.length === 0).length;
  const sent = results.filter((r) => r.ok).length - upToDate;
  const withNotes = results.filter((r) => r.ok && r.warnings.length > 0).length;
  const kind: NoticeKind =
    results.length > 0 && failed === results.length ? 'error' : failed > 0 || withNotes > 0 ? 'warning' : 'success';
  let title = `${sent} sent`;
  if (upToDate > 0) title += `, ${upToDate} already up to date`;
  if (failed > 0) title += `, ${failed} failed`;
  return { kind, title };
}

/** The tag of one line of the bulk dialog's results, coloured by the kind of its notice. */
export function bulkResultTag(r: ErpnextInvoicePushResult): { label: string; colour: TagColour } {
  const colour: TagColour = { success: 'green', info: 'blue', warning: 'warm-gray', error: 'red' }[
    pushResultNotice(r).kind
  ] as TagColour;
  let label: string;
  if (r.ok) label = r.noOp ? 'Up to date' : r.remoteDocstatus === 1 ? 'Submitted' : 'Draft';
  else if (r.status === 'conflict') label = 'Conflict';
  else if (r.status === 'refused') label = 'Not sent';
  else label = 'Error';
  return { label, colour };
}

/** The text beside a bulk result: the remote name, the error, or the warnings. */
export function bulkResultDetail(r: ErpnextInvoicePushResult): string {
  if (!r.ok) return r.error ?? '';
  return r.warnings.length > 0 ? r.warnings.join(' ') : r.remoteName;
}

export const bulkHeading = (invoices: readonly { number: string }[]): string =>
  invoices.length === 1 ? `Send ${invoices[0].number} to ERPNext` : `Send ${invoices.length} invoices to ERPNext`;

export const bulkSendLabel = (count: number): string => `Send ${count} ${count === 1 ? 'invoice' : 'invoices'}`;

export function leftOutText(count: number): string {
  if (count <= 0) return '';
  return count === 1
    ? ' 1 cancelled invoice is left out: cancelled invoices are never sent.'
    : ` ${count} cancelled invoices are left out: cancelled invoices are never sent.`;
}

/** The invoices of a selection that can be sent (issued, in list order) and how many were left out. */
export function splitSelection<T extends { status: string }>(selected: readonly T[]): { issued: T[]; leftOut: number } {
  const issued = selected.filter((i) => i.status === 'issued');
  return { issued, leftOut: selected.length - issued.length };
}
