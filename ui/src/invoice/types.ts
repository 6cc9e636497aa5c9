// Records shared with the core, as the front end receives them.

export interface InvoiceItem {
  id?: number;
  description: string;
  mode: string;
  rate: number;
  unit: string;
  quantity: number;
  amount: number;
  sortOrder: number;
  hsnSac: string;
}

export interface BankAccount {
  id: number;
  label: string;
  bankName: string;
  accountName: string;
  accountNo: string;
  branch: string;
  ifsc: string;
  isDefault: boolean;
}

export interface Settings {
  vendorName: string;
  vendorAddress: string;
  vendorEmail: string;
  vendorPhone: string;
  vendorPan: string;
  vendorGstin: string;
  vendorStateCode: string;
  logoPath: string | null;
  signaturePath: string | null;
  defaultBankId: number | null;
  defaultTaxRate: number;
  defaultTaxType: string;
  paymentTermsDays: number;
  currency: string;
  onboarded: boolean;
  theme: string;
  gstRegistration: string;
  defaultHsnSac: string;
  signatoryName: string;
  signatoryDesignation: string;
  renderPrefs: string;
  lastExportDir: string;
  logoOriginalPath: string | null;
  logoKnockoutPath: string | null;
  logoMeta: string;
  logoIncludesName: string;
}

export interface Invoice {
  id: number;
  number: string;
  seriesId: number | null;
  invoiceDate: string;
  dueDate: string;
  clientId: number | null;
  clientName: string;
  clientAddress: string;
  clientGstin: string;
  poNumber: string;
  placeOfSupplyStateCode: string;
  subtotal: number;
  discount: number;
  taxType: string;
  taxRate: number;
  cgstAmount: number;
  sgstAmount: number;
  igstAmount: number;
  total: number;
  amountInWords: string;
  bankAccountId: number | null;
  bankSnapshot: string;
  signaturePath: string | null;
  notes: string;
  status: string;
  createdAt: string;
  updatedAt: string;
  docType: string;
  reverseCharge: boolean;
  vendorSnapshot: string;
  snapshotOrigin: string;
  cancelledAt: string | null;
  cancelReason: string;
  archivedPdfSha256: string | null;
  renderPrefs: string;
  archivedFingerprint?: string | null;
  archivedAt?: string | null;
  items: InvoiceItem[];
  paidPaise?: number;
  tdsPaise?: number;
  balancePaise?: number;
  paymentStatus?: string;
  totalPaise?: number;
}

/** A line of the editor form (the keys of BLANK_LINE): an invoice line before it has an id. */
export type FormLine = Omit<InvoiceItem, 'id'>;

/** The head of an invoice: its dates, its client and the PO number, named alike in the form, the invoice, what is sent to issue it and its draft. */
export type InvoiceHead = Pick<Invoice, 'invoiceDate' | 'dueDate' | 'clientId' | 'clientName' | 'clientAddress' | 'clientGstin' | 'poNumber'>;

export interface InvoiceForm extends InvoiceHead {
  placeOfSupply: string;
  saveClient: boolean;
  items: FormLine[];
  discount: number;
  taxRate: number;
  reverseCharge: boolean;
  bankId: number | null;
  signaturePath: string | null;
  notes: string;
}
