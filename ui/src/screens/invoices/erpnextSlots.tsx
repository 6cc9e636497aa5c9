// Where the ERPNext pieces plug into the invoice screens: the shapes the screens use, and the
// hooks of the ERPNext controls that fill them.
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
  /**
   * MenuItems (from @carbon/react) for a row's actions menu, after the export items
   * ("Send to ERPNext", "Open in ERPNext"). The table has one Menu, opened for one row at a time.
   */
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

export { useInvoiceListErpnext as useListErpnext } from '../erpnext/InvoiceListErpnext';
export { useInvoiceDetailErpnext as useDetailErpnext } from '../erpnext/InvoiceDetailErpnext';
