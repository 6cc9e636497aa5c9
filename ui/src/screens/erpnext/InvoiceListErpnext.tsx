// The invoice list's ERPNext pieces: the status column, the row menu's send and open items,
// the selection bar's send button with the bulk dialog, and the "not set up" line.
import { Button, MenuItem, MenuItemDivider } from '@carbon/react';
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import type { ErpnextConfig, ErpnextSyncStatus, InvoiceListRow } from '../../app/records';
import { useToast } from '../../app/ToastProvider';
import type { SendTarget } from './bulkSend';
import { BulkSendModal } from './BulkSendModal';
import { openInErpnext } from './openInErpnext';
import { isErpConfigured, pushBlockedReason, splitSelection } from './pushRules';
import { NotSetUpLine, SettingsLink } from './SettingsLink';
import { SyncStatusTag } from './SyncStatusTag';
import { useSupplierRegistered } from './useSupplierRegistered';

export interface InvoiceListErpnextArgs {
  rows: readonly InvoiceListRow[];
  /** Changes after every load of the rows. */
  loadCount: number;
  onOpenSettings: () => void;
}

export interface InvoiceListErpnext {
  column: boolean;
  cell(row: InvoiceListRow): ReactNode;
  rowMenuItems(row: InvoiceListRow, disabled: boolean): ReactNode;
  bulkControls(selected: readonly InvoiceListRow[]): ReactNode;
  footer: ReactNode;
}

interface Loaded {
  view: ErpnextConfig | null;
  statuses: Map<number, ErpnextSyncStatus>;
}

/** The settings view and every sync status; either failing counts as not set up, no statuses. */
export async function loadListState(): Promise<Loaded> {
  try {
    const [view, list] = await Promise.all([api.erpnextGetConfig(), api.erpnextSyncStatuses()]);
    return { view, statuses: new Map(list.map((s) => [s.invoiceId, s])) };
  } catch {
    return { view: null, statuses: new Map() };
  }
}

export function useInvoiceListErpnext({ rows, loadCount, onOpenSettings }: InvoiceListErpnextArgs): InvoiceListErpnext {
  const toast = useToast();
  const registered = useSupplierRegistered();
  const [state, setState] = useState<Loaded>({ view: null, statuses: new Map() });
  const [modal, setModal] = useState<{ invoices: SendTarget[]; leftOut: number } | null>(null);

  const reload = useCallback(async () => setState(await loadListState()), []);
  useEffect(() => {
    void reload();
  }, [reload, loadCount]);

  const { view, statuses } = state;
  const configured = isErpConfigured(view);
  const column = configured || statuses.size > 0;

  const open = async (id: number) => {
    try {
      await openInErpnext(id);
    } catch (e) {
      toast.error('Could not open ERPNext', errorMessage(e));
    }
  };

  const sendSelected = (selected: readonly InvoiceListRow[]) => {
    const { issued, leftOut } = splitSelection(selected);
    if (issued.length === 0) {
      toast.warning('Nothing to send', 'Only issued invoices are sent to ERPNext.');
      return;
    }
    setModal({ invoices: issued.map((r) => ({ id: r.id, number: r.number })), leftOut });
  };

  const bulkReason = pushBlockedReason(view, registered);

  return {
    column,
    cell: (row) => <SyncStatusTag status={statuses.get(row.id)} />,
    rowMenuItems: (row, disabled) => {
      if (!column) return null;
      const reason = pushBlockedReason(view, registered, row.status);
      // Items of the list's one row Menu (MenuItem, not OverflowMenuItem).
      const items = [
        <MenuItemDivider key="erp-divider" />,
        <MenuItem
          key="erp-send"
          label="Send to ERPNext"
          disabled={disabled || reason !== null}
          // The toolkit's item puts its label in the title after the props it is given; the reason
          // replaces it once the item is drawn.
          ref={(item: HTMLLIElement | null) => {
            if (item) item.title = reason ?? 'Send to ERPNext';
          }}
          onClick={() => setModal({ invoices: [{ id: row.id, number: row.number }], leftOut: 0 })}
        />,
      ];
      if (configured && statuses.get(row.id)?.remoteName) {
        items.push(<MenuItem key="erp-open" label="Open in ERPNext" onClick={() => void open(row.id)} />);
      }
      return items;
    },
    bulkControls: (selected) => (
      <>
        <Button
          kind="tertiary"
          size="md"
          disabled={selected.length === 0 || bulkReason !== null}
          onClick={() => sendSelected(selected)}
        >
          Send selected to ERPNext
        </Button>
        {selected.length > 0 && bulkReason !== null && (
          <span className="tovrin-erp-reason">
            {bulkReason} <SettingsLink onOpen={onOpenSettings} />
          </span>
        )}
        <BulkSendModal
          open={modal !== null}
          invoices={modal?.invoices ?? []}
          leftOut={modal?.leftOut ?? 0}
          defaultSubmit={view?.submitOnPush ?? false}
          onClose={() => setModal(null)}
          onFinished={() => void reload()}
        />
      </>
    ),
    footer:
      !configured && rows.length > 0 ? <NotSetUpLine onOpen={onOpenSettings} tail=" to send invoices to it." /> : null,
  };
}
