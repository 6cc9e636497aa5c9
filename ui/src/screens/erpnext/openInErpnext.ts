import { api } from '../../app/api';
import { openUrl } from '../../app/plugins';

/** Asks the core for the invoice's desk address and opens it in the default browser. */
export async function openInErpnext(invoiceId: number): Promise<void> {
  const url = await api.erpnextOpenUrl(invoiceId);
  await openUrl(url);
}
