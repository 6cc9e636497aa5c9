// The invoice detail's ERPNext pieces: the section with the invoice's state and its send
// buttons, and the payments table's send column.
import { Button, InlineNotification, Tag } from '@carbon/react';
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import type { ErpnextConfig, ErpnextInvoicePushResult, ErpnextSyncStatus, Invoice, Payment } from '../../app/records';
import { useToast } from '../../app/ToastProvider';
import { useOnePress } from '../shared/press/useOnePress';
import { openInErpnext } from './openInErpnext';
import {
  failedPushResult,
  formatSyncedAt,
  isErpConfigured,
  paymentPushBlockedReason,
  paymentPushNotice,
  pushBlockedReason,
  pushResultNotice,
  type Notice,
} from './pushRules';
import { NotSetUpLine, SettingsLink } from './SettingsLink';
import { SyncStatusTag } from './SyncStatusTag';
import { useSupplierRegistered } from './useSupplierRegistered';
import './erpnextControls.scss';

export interface InvoiceDetailErpnextArgs {
  invoice: Invoice;
  payments: readonly Payment[];
  /** Reloads the invoice and its payments. */
  reload: () => void;
  onOpenSettings: () => void;
}

export interface InvoiceDetailErpnext {
  section: ReactNode;
  paymentColumn: boolean;
  paymentCell(payment: Payment): ReactNode;
}

interface Loaded {
  view: ErpnextConfig | null;
  status: ErpnextSyncStatus | null;
}

export function useInvoiceDetailErpnext({
  invoice,
  payments,
  reload,
  onOpenSettings,
}: InvoiceDetailErpnextArgs): InvoiceDetailErpnext {
  const toast = useToast();
  const registered = useSupplierRegistered();
  const [state, setState] = useState<Loaded>({ view: null, status: null });
  // One send at a time, from the press on: a double click sends once.
  const sending = useOnePress();
  const busy = sending.busy;
  const paying = useOnePress();
  const [lastPush, setLastPush] = useState<ErpnextInvoicePushResult | null>(null);
  const [sendingPayment, setSendingPayment] = useState<number | null>(null);
  const id = invoice.id;

  const load = useCallback(async () => {
    try {
      const [view, status] = await Promise.all([api.erpnextGetConfig(), api.erpnextSyncStatus(id)]);
      setState({ view, status });
    } catch {
      setState({ view: null, status: null });
    }
  }, [id]);

  useEffect(() => {
    void load();
  }, [load]);

  const show = (n: Notice) => toast[n.kind](n.title, n.subtitle);

  const push = (submit: boolean, event: React.MouseEvent) =>
    sending.run(async () => {
      let result: ErpnextInvoicePushResult;
      try {
        result = await api.erpnextPushInvoice(id, submit);
      } catch (e) {
        result = failedPushResult(id, invoice.number ?? '', e);
      }
      setLastPush(result);
      show(pushResultNotice(result));
      await load();
      return result.ok;
    }, { event, payload: submit });

  const sendPayment = (p: Payment, event: React.MouseEvent) =>
    paying.run(async () => {
      setSendingPayment(p.id);
      try {
        const result = await api.erpnextPushPayment(p.id);
        show(paymentPushNotice(result));
        reload();
        return result.ok;
      } catch (e) {
        toast.error('Could not send the payment', errorMessage(e));
        return false;
      } finally {
        setSendingPayment(null);
      }
    }, { event, payload: p.id });

  const open = async () => {
    try {
      await openInErpnext(id);
    } catch (e) {
      toast.error('Could not open ERPNext', errorMessage(e));
    }
  };

  const { view, status } = state;
  const configured = isErpConfigured(view);
  const state_ = status?.status ?? 'none';

  let section: ReactNode;
  if (!configured && state_ === 'none') {
    section = <NotSetUpLine onOpen={onOpenSettings} tail="." />;
  } else {
    const reason = pushBlockedReason(view, registered, invoice.status ?? null);
    const submitted = state_ === 'synced' && status?.remoteDocstatus === 1;
    const label = (text: string) => (busy ? 'Sending…' : text);
    section = (
      <div className="tovrin-erp-section">
        <dl className="tovrin-erp-facts">
          <dt>Status</dt>
          <dd>
            <SyncStatusTag status={status} />
          </dd>
          {status?.remoteName ? (
            <>
              <dt>ERPNext document</dt>
              <dd>{status.remoteName}</dd>
            </>
          ) : null}
          {status?.syncedAt ? (
            <>
              <dt>Last synced</dt>
              <dd>{formatSyncedAt(status.syncedAt)}</dd>
            </>
          ) : null}
          {state_ === 'synced' && (
            <>
              <dt>PDF</dt>
              <dd>{status?.attached ? 'Attached in ERPNext' : 'Not attached'}</dd>
            </>
          )}
        </dl>
        {(state_ === 'error' || state_ === 'conflict') && status?.lastError ? (
          <InlineNotification
            kind={state_ === 'error' ? 'error' : 'warning'}
            lowContrast
            hideCloseButton
            title={state_ === 'error' ? 'The last send failed' : 'Conflict with ERPNext'}
            subtitle={status.lastError}
          />
        ) : null}
        {lastPush && lastPush.ok && lastPush.warnings.length > 0 && (
          <InlineNotification
            kind="warning"
            lowContrast
            hideCloseButton
            title="Sent with notes"
            subtitle={lastPush.warnings.join(' ')}
          />
        )}
        {configured ? (
          <>
            <div className="tovrin-actions">
              {submitted ? (
                <Button size="md" kind="tertiary" disabled={busy || reason !== null} onClick={(e: React.MouseEvent) => push(true, e)}>
                  {label('Re-send')}
                </Button>
              ) : (
                <>
                  <Button size="md" kind="tertiary" disabled={busy || reason !== null} onClick={(e: React.MouseEvent) => push(false, e)}>
                    {label(state_ === 'none' ? 'Send as draft' : 'Re-send as draft')}
                  </Button>
                  <Button size="md" kind="primary" disabled={busy || reason !== null} onClick={(e: React.MouseEvent) => push(true, e)}>
                    {label('Send & submit')}
                  </Button>
                </>
              )}
              {status?.remoteName ? (
                <Button size="md" kind="ghost" onClick={() => void open()}>
                  Open in ERPNext
                </Button>
              ) : null}
            </div>
            {reason !== null && (
              <p className="tovrin-erp-reason">
                {reason} <SettingsLink onOpen={onOpenSettings} />
              </p>
            )}
          </>
        ) : (
          <p className="tovrin-erp-reason">
            ERPNext is not set up any more, so nothing can be sent. <SettingsLink onOpen={onOpenSettings} />
          </p>
        )}
      </div>
    );
  }

  return {
    section,
    paymentColumn: configured || payments.some((p) => Boolean(p.erpnextPaymentEntry?.trim())),
    paymentCell: (p) => {
      const entry = p.erpnextPaymentEntry?.trim() ? p.erpnextPaymentEntry : null;
      if (entry) {
        return (
          <span className="tovrin-erp-reason">
            <Tag type="green" size="sm">
              Sent
            </Tag>
            {entry}
          </span>
        );
      }
      const reason = paymentPushBlockedReason(view, status, entry);
      return (
        <div className="tovrin-erp-payment">
          <Button
            size="sm"
            kind="tertiary"
            disabled={paying.busy || reason !== null}
            onClick={(e: React.MouseEvent) => sendPayment(p, e)}
          >
            {sendingPayment === p.id ? 'Sending…' : 'Send payment to ERPNext'}
          </Button>
          {reason !== null && <div className="tovrin-muted">{reason}</div>}
        </div>
      );
    },
  };
}
