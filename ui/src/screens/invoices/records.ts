// The records the invoice screens read besides the invoice itself.
import type { Client } from '../../app/records';

export type { InvoiceListRow, InvoiceLedgerRow as LedgerRow, Payment } from '../../app/records';

/** The fields of a saved client that the invoice export reads. */
export type ClientRecord = Pick<
  Client,
  'id' | 'name' | 'addressLine1' | 'addressLine2' | 'city' | 'pincode' | 'stateCode' | 'gstCategory'
>;
