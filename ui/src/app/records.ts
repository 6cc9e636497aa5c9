// The records the core sends and takes, field for field as its commands answer them (camelCase).
// The settings, bank account and invoice records are shared with the document renderer and are
// defined beside it; they are re-exported here so that screens import every record from one place.
import type { BankAccount, Invoice, InvoiceItem, Settings } from '../invoice/types';
import type { RenderPrefs } from '../pdf/model/renderPrefs';

export type { BankAccount, Invoice, InvoiceItem, RenderPrefs, Settings };

/** A bank account as `save_bank` takes it: without an id it is a new account. */
export type BankAccountInput = Omit<BankAccount, 'id'> & { id: number | null };

/** An invoice numbering series, with its next number formatted. */
export interface Series {
  id: number;
  prefix: string;
  padding: number;
  nextNumber: number;
  isActive: boolean;
  createdAt: string;
  nextInvoiceNumber: string;
}

export interface Client {
  id: number;
  name: string;
  address: string;
  gstin: string;
  stateCode: string;
  poNumber: string;
  createdAt: string;
  addressLine1: string;
  addressLine2: string;
  city: string;
  pincode: string;
  gstCategory: string;
  defaultNotes: string;
  paymentTermsDays: number | null;
  invoiceCount: number;
}

/** A client as `save_client` takes it: without an id it is a new client. */
export type ClientInput = Omit<Client, 'id' | 'createdAt' | 'invoiceCount'> & {
  id: number | null;
  createdAt?: string;
  invoiceCount?: number;
};

export interface ItemPreset {
  id: number;
  description: string;
  hsnSac: string;
  mode: string;
  unit: string;
  ratePaise: number;
  sortOrder: number;
  createdAt: string;
}

export type ItemPresetInput = Omit<ItemPreset, 'id' | 'createdAt'> & { id: number | null; createdAt?: string };

/** One line as `issue_invoice` takes it. */
export type InvoiceItemInput = Omit<InvoiceItem, 'id'> & { id?: number | null };

/** What the editor sends to issue an invoice: the fields of the invoice the user chooses, its lines, and what to do around it. */
export type InvoiceInput = Pick<
  Invoice,
  | 'invoiceDate'
  | 'dueDate'
  | 'clientId'
  | 'clientName'
  | 'clientAddress'
  | 'clientGstin'
  | 'poNumber'
  | 'placeOfSupplyStateCode'
  | 'discount'
  | 'taxType'
  | 'taxRate'
  | 'reverseCharge'
  | 'bankAccountId'
  | 'signaturePath'
  | 'notes'
> & {
  items: InvoiceItemInput[];
  saveClient: boolean;
  draftId: number | null;
};

/** A row of `list_invoices`. */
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

/** A row of `list_invoice_ledger`. */
export interface InvoiceLedgerRow {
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

export interface PaymentInput {
  invoiceId: number;
  paidOn: string;
  amountPaise: number;
  tdsPaise: number;
  mode: string;
  reference: string;
  notes: string;
}

export interface Payment extends PaymentInput {
  id: number;
  createdAt: string;
  erpnextPaymentEntry: string | null;
}

/** A row of `list_drafts`: the payload's client name and total when it has them. */
export interface DraftListRow {
  id: number;
  updatedAt: string;
  clientName: string | null;
  total: number | null;
}

/** A draft payload: whatever the editor saved, given back as it was stored. */
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type Draft = Record<string, any>;

/** Where `archive_pdf` and `archive_status` say an invoice's PDF stands. */
export interface ArchiveStatus {
  archived: boolean;
  sha256?: string;
  fingerprint?: string;
  archivedAt?: string;
}

// Images.

export interface LogoMetrics {
  width: number;
  height: number;
  aspect: number;
  inkDensity: number;
  meanColor: [number, number, number];
  kind: string;
  hasAlpha: boolean;
  opaqueBackground: boolean;
  sourceWidth: number;
  sourceHeight: number;
}

/** The stored images of an imported logo (`import_logo`, `save_logo_bytes`). */
export interface LogoPaths {
  originalPath: string;
  printPath: string;
  knockoutPath: string | null;
  metrics: LogoMetrics;
}

// Fonts.

/** What `inspect_font` reads from a font file. */
export interface FontInfo {
  format: string;
  sourceFormat: string;
  family: string;
  subfamily: string;
  fullName: string;
  postscriptName: string;
  weight: number;
  italic: boolean;
  fsType: number;
  numGlyphs: number;
  hasRupee: boolean;
  hasBasicLatin: boolean;
  size: number;
  sha256: string;
  warnings: string[];
}

/** A font of the user's library. */
export interface UserFont {
  id: number;
  face: string;
  familyName: string;
  fullName: string;
  styleName: string;
  weight: number;
  style: string;
  sha256: string;
  fileName: string;
  format: string;
  size: number;
  fsType: number;
  hasRupee: boolean;
  licenceAckAt: string;
  importedAt: string;
  hidden: boolean;
}

/** The answer of `remove_user_font`: deleted outright, or hidden because an invoice uses it. */
export interface FontRemoval {
  deleted: boolean;
  hidden: boolean;
}

export interface ImportFontOptions {
  face: string;
  fileName: string;
  licenceAcknowledged: boolean;
  weight?: number;
  italic?: boolean;
}

// Backup and restore.

export interface BackupResult {
  path: string;
  createdAt: string;
  schemaVersion: number;
  fileCount: number;
  totalBytes: number;
}

export interface PendingRestore {
  backupName: string;
  backupCreatedAt: string;
  appVersion: string;
  schemaVersion: number;
  fileCount: number;
  totalBytes: number;
  stagedAt: string;
}

export interface LastRestore {
  ok: boolean;
  at: string;
  backupName: string;
  message: string;
  safetyDir: string | null;
}

export interface BackupStatus {
  autoBackup: boolean;
  autoDir: string;
  lastAutoBackup: string | null;
  autoBackupCount: number;
  pendingRestore: PendingRestore | null;
  lastRestore: LastRestore | null;
}

// ERPNext.

interface ErpnextConfigFields {
  baseUrl: string;
  apiKey: string;
  company: string;
  companyAddress: string;
  costCenter: string;
  customerGroup: string;
  territory: string;
  sellingPriceList: string;
  incomeAccount: string;
  cgstAccount: string;
  sgstAccount: string;
  igstAccount: string;
  utgstAccount: string;
  tdsAccount: string;
  paymentBankAccount: string;
  taxTemplateIntra: string;
  taxTemplateInter: string;
  defaultItemCode: string;
  namingMode: string;
  namingSeries: string;
  uomMap: Record<string, string>;
  extraCaPem: string;
  lastDetectResult: ErpnextConnectionResult | null;
  attachPdf: boolean;
  autoPushOnIssue: boolean;
  submitOnPush: boolean;
  createMissingCustomers: boolean;
}

/** The ERPNext settings as the core gives them back: never the secret, only whether one is set. */
export interface ErpnextConfig extends ErpnextConfigFields {
  apiSecretSet: boolean;
}

/** The ERPNext settings as the screen sends them. */
export interface ErpnextConfigInput extends ErpnextConfigFields {
  apiSecret: string;
  clearSecret: boolean;
}

export interface ErpnextInvoicePushResult {
  invoiceId: number;
  number: string;
  ok: boolean;
  status: string;
  remoteName: string;
  remoteDocstatus: number;
  created: boolean;
  noOp: boolean;
  attached: boolean;
  error: string | null;
  errorKind: string | null;
  warnings: string[];
}

export interface ErpnextPaymentPushResult {
  paymentId: number;
  invoiceId: number;
  ok: boolean;
  entryName: string | null;
  alreadySynced: boolean;
  error: string | null;
  errorKind: string | null;
}

export interface ErpnextSyncStatus {
  invoiceId: number;
  status: string;
  remoteName: string;
  remoteDocstatus: number;
  lastError: string;
  syncedAt: string | null;
  attached: boolean;
}

/** The answer of `erpnext_test_connection`. */
export interface ErpnextConnectionResult {
  user: string;
  versions: { frappe: string | null; erpnext: string | null; indiaCompliance: string | null };
  features: { v2Naming: boolean; indiaCompliance: boolean };
  indiaCompliance: boolean;
  warnings: { code: string; message: string }[];
}

export interface ErpnextOption {
  name: string;
  label: string;
  detail: string;
}

/** The answer of `erpnext_load_options`: option lists by setting, and the lists that failed. */
export interface ErpnextOptions {
  errors: { list: string; message: string }[];
  [list: string]: ErpnextOption[] | { list: string; message: string }[];
}
