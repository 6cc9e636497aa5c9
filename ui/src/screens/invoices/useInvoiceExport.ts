// The screens' handle on the per-invoice export: a busy flag and `run`, which reports through
// the notices.
import { useCallback, useRef, useState } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import { saveDialog } from '../../app/plugins';
import { useToast } from '../../app/ToastProvider';
import { exportInvoices, type InvoiceExportDeps } from './exportInvoices';
import type { ExportFormat } from './invoiceExport';

const nativeDeps: InvoiceExportDeps = {
  getInvoice: (id) => api.getInvoice(id),
  listPayments: (id) => api.listPayments(id),
  listClients: () => api.listClients(),
  getLastExportDir: () => api.getLastExportDir(),
  saveDialog,
  writeExportFile: (path, bytes) => api.writeExportFile(path, bytes),
};

export function useInvoiceExport(deps: InvoiceExportDeps = nativeDeps) {
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const run = useCallback(
    async (ids: readonly number[], format: ExportFormat) => {
      if (running.current) return;
      running.current = true;
      setBusy(true);
      try {
        const result = await exportInvoices(ids, format, deps);
        if (result) {
          toast.success(`Exported ${result.count} ${result.count === 1 ? 'invoice' : 'invoices'}`, result.path);
        }
      } catch (e) {
        toast.error('Could not export the invoices', errorMessage(e));
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [deps, toast],
  );
  return { busy, run };
}
