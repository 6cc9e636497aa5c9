// Where the ERPNext pieces plug into the invoice screens. Until they are mounted here, the
// screens show no ERPNext column, menu items or bulk button, and the "not set up" lines.
// Mounting is one line each, e.g.
//   export { useInvoiceListErpnext as useListErpnext } from '../erpnext/InvoiceListErpnext';
import { Link } from '@carbon/react';
import type { ReactNode } from 'react';
import type { Invoice, InvoiceListRow, Payment } from '../../app/records';

export interface ListErpnextArgs {
  /** The rows of the last load (the hook loads its configuration and statuses after them). */
  rows: readonly InvoiceListRow[];
  /** Changes after every load of the rows. */
  loadCount: number;
  onOpenSettings: () => void;
}

export interface ListErpnext {
  /** Show the table's "ERPNext" column. */
  column: boolean;
  cell(row: InvoiceListRow): ReactNode;
  /** Items for a row's actions menu, after the export items ("Send to ERPNext", "Open in ERPNext"). */
  rowMenuItems(row: InvoiceListRow, disabled: boolean): ReactNode;
  /** The bulk bar's send button, its gate reason and "Open Settings". */
  bulkControls(selected: readonly InvoiceListRow[]): ReactNode;
  /** Below the list, once loading is over and invoices exist (the "not set up" line). */
  footer: ReactNode;
}

export interface DetailErpnextArgs {
  invoice: Invoice;
  payments: readonly Payment[];
  /** Reloads the invoice and its payments. */
  reload: () => void;
  onOpenSettings: () => void;
}

export interface DetailErpnext {
  /** The "ERPNext" section of the detail page. */
  section: ReactNode;
  /** Show the payments table's "ERPNext" column. */
  paymentColumn: boolean;
  paymentCell(payment: Payment): ReactNode;
}

function NotSetUp({ onOpenSettings, tail }: { onOpenSettings: () => void; tail: string }) {
  return (
    <p className="tovrin-muted">
      ERPNext is not set up.{' '}
      <Link
        href="#settings"
        onClick={(e: React.MouseEvent) => {
          e.preventDefault();
          onOpenSettings();
        }}
      >
        Set it up in Settings, Integrations
      </Link>
      {tail}
    </p>
  );
}

export function useListErpnext({ onOpenSettings }: ListErpnextArgs): ListErpnext {
  return {
    column: false,
    cell: () => null,
    rowMenuItems: () => null,
    bulkControls: () => null,
    footer: <NotSetUp onOpenSettings={onOpenSettings} tail=" to send invoices to it." />,
  };
}

export function useDetailErpnext({ onOpenSettings }: DetailErpnextArgs): DetailErpnext {
  return {
    section: <NotSetUp onOpenSettings={onOpenSettings} tail="." />,
    paymentColumn: false,
    paymentCell: () => null,
  };
}
