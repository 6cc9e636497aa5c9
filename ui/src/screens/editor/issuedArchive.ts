// Whether the issued invoice on screen is archived: one answer, from the invoice itself, whichever
// step archived it (issuing, "Render & archive", or an export on its way to the file).

import type { Invoice } from '../../app/records';

/**
 * The issued view's warning while the invoice's PDF is not archived, with the last archive
 * attempt's error; null once the invoice is archived.
 */
export function archiveWarningText(invoice: Pick<Invoice, 'archivedPdfSha256'>, lastError: string | null): string | null {
  if (invoice.archivedPdfSha256) return null;
  return `${lastError || 'The PDF was not archived.'} The invoice is safe; it is not issued again. You can still export.`;
}

/**
 * The invoice on screen once a step reports the invoice it archived: taken when it is the one on
 * screen; the screen that has moved on (a new form, another invoice) stays as it is.
 */
export function withArchivedInvoice(shown: Invoice | null, archived: Invoice): Invoice | null {
  return shown !== null && shown.id === archived.id ? archived : shown;
}
