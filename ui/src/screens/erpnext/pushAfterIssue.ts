// The send that follows issuing an invoice, when the ERPNext settings ask for it. The editor
// starts it without waiting, right before the export:
//   startPushAfterIssue(invoice, settings, toast);
import { api } from '../../app/api';
import type { ErpnextConfig, ErpnextInvoicePushResult, Settings } from '../../app/records';
import type { ToastApi } from '../../app/ToastProvider';
import { failedPushResult, isErpConfigured, pushBlockedReason, pushResultNotice, supplierRegistered, type Notice } from './pushRules';

export interface PushAfterIssueDeps {
  getConfig: () => Promise<ErpnextConfig>;
  push: (id: number, submit: boolean | null) => Promise<ErpnextInvoicePushResult>;
}

const defaultDeps: PushAfterIssueDeps = {
  getConfig: () => api.erpnextGetConfig(),
  push: (id, submit) => api.erpnextPushInvoice(id, submit),
};

/** The notice the step gives, or null when nothing is to be said. Never rejects. */
export async function pushAfterIssue(
  invoice: { id: number; number: string },
  gstRegistration: string,
  deps: PushAfterIssueDeps = defaultDeps,
): Promise<Notice | null> {
  let view: ErpnextConfig;
  try {
    view = await deps.getConfig();
  } catch {
    return null;
  }
  if (!view.autoPushOnIssue || !isErpConfigured(view)) return null;
  const reason = pushBlockedReason(view, supplierRegistered(gstRegistration));
  if (reason) return { kind: 'warning', title: `Invoice ${invoice.number} was not sent to ERPNext`, subtitle: reason };
  let result: ErpnextInvoicePushResult;
  try {
    result = await deps.push(invoice.id, null);
  } catch (e) {
    result = failedPushResult(invoice.id, invoice.number, e);
  }
  return pushResultNotice(result);
}

/** Starts the step and shows its notice; the caller does not wait for it. */
export function startPushAfterIssue(
  invoice: { id: number; number: string },
  settings: Pick<Settings, 'gstRegistration'>,
  toast: Pick<ToastApi, 'success' | 'info' | 'warning' | 'error'>,
): void {
  void pushAfterIssue(invoice, settings.gstRegistration)
    .then((n) => {
      if (n) toast[n.kind](n.title, n.subtitle);
    })
    .catch(() => {});
}
