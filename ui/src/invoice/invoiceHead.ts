// The head of a form (its dates, its client and the PO number) as it stands in the records made
// from the form: the preview invoice, what is sent to issue it and its draft.
import type { InvoiceHead } from './types';

export function invoiceHeadOf(form: InvoiceHead): InvoiceHead {
  return {
    invoiceDate: form.invoiceDate,
    dueDate: form.dueDate,
    clientId: form.clientId,
    clientName: form.clientName,
    clientAddress: form.clientAddress,
    clientGstin: form.clientGstin,
    poNumber: form.poNumber,
  };
}
