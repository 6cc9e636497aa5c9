// The rows the invoice list and the ledger commands answer, and the records the invoice
// screens read besides the invoice itself.

export type PaymentStatus = 'none' | 'paid' | 'overdue' | 'partially_paid' | 'unpaid';

export interface InvoiceListRow {
  id: number;
  number: string;
  invoiceDate: string;
  dueDate: string;
  clientName: string;
  total: number;
  status: string;
  createdAt: string;
  poNumber: string;
  totalPaise: number;
  paidPaise: number;
  tdsPaise: number;
  balancePaise: number;
  paymentStatus: string;
}

export interface LedgerRow {
  id: number;
  clientGstin: string;
  placeOfSupplyCode: string;
  docType: string;
  hsnSac: string[];
  taxablePaise: number;
  cgstPaise: number;
  sgstPaise: number;
  igstPaise: number;
  reverseCharge: boolean;
}

export interface Payment {
  id: number;
  invoiceId: number;
  paidOn: string;
  amountPaise: number;
  tdsPaise: number;
  mode: string;
  reference: string;
  notes: string;
  createdAt: string;
  erpnextPaymentEntry: string | null;
}

/** The fields of a saved client that the invoice export reads. */
export interface ClientRecord {
  id: number;
  name: string;
  addressLine1: string;
  addressLine2: string;
  city: string;
  pincode: string;
  stateCode: string;
  gstCategory: string;
}
