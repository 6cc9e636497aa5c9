// Texts of the invoice detail page that come from the records.
import type { Invoice, Payment } from '../../app/records';
import { formatDisplayDate } from '../../invoice/dates';
import { formatRupeePaise } from '../../invoice/helpers';
import { toPaise } from '../../invoice/money';
import { stateName } from '../../invoice/states';

/** "29 - Karnataka", or the code alone when it is not a known state. */
export function placeOfSupplyText(code: string): string {
  const name = stateName(code);
  return name ? `${code} - ${name}` : code;
}

export interface SupplierView {
  name: string;
  address: string;
  gstin: string;
  pan: string;
}

/** The frozen supplier for display; an empty or unreadable snapshot shows empty fields. */
export function supplierView(snapshot: string): SupplierView {
  let s: Record<string, unknown> = {};
  try {
    const parsed: unknown = JSON.parse(snapshot);
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) s = parsed as Record<string, unknown>;
  } catch {
    s = {};
  }
  const text = (key: string) => (typeof s[key] === 'string' ? (s[key] as string) : '');
  return { name: text('vendorName'), address: text('vendorAddress'), gstin: text('vendorGstin'), pan: text('vendorPan') };
}

/** The invoice total in paise: the core's figure, else the stored rupees. */
export const invoiceTotalPaise = (invoice: Pick<Invoice, 'totalPaise' | 'total'>): number =>
  invoice.totalPaise ?? toPaise(invoice.total);

/** "₹1,200.00 on 05 Apr 2026": cash plus TDS and the date. */
export const paymentSummary = (p: Pick<Payment, 'amountPaise' | 'tdsPaise' | 'paidOn'>): string =>
  `${formatRupeePaise(p.amountPaise + p.tdsPaise)} on ${formatDisplayDate(p.paidOn)}`;

/** The text of the delete confirmation. */
export function deletePaymentText(p: Pick<Payment, 'amountPaise' | 'tdsPaise' | 'paidOn' | 'erpnextPaymentEntry'>): string {
  const text =
    `${formatRupeePaise(p.amountPaise + p.tdsPaise)} (cash ${formatRupeePaise(p.amountPaise)}, TDS ${formatRupeePaise(p.tdsPaise)}) ` +
    `received on ${formatDisplayDate(p.paidOn)}. The invoice balance goes back up by that amount.`;
  return p.erpnextPaymentEntry ? `${text} It was sent to ERPNext as ${p.erpnextPaymentEntry}; that entry is not removed there.` : text;
}

/** The sub-title: client, issue date and due date. */
export function detailSubtitle(invoice: Pick<Invoice, 'clientName' | 'invoiceDate' | 'dueDate'>): string {
  const due = invoice.dueDate ? ` · due ${formatDisplayDate(invoice.dueDate)}` : '';
  return `${invoice.clientName || 'No client name'} · issued ${formatDisplayDate(invoice.invoiceDate)}${due}`;
}

