// Sends invoices one after the other; a send that throws becomes a failed result and the run
// goes on.
import type { ErpnextInvoicePushResult } from '../../app/records';
import { failedPushResult } from './pushRules';

export interface SendTarget {
  id: number;
  number: string;
}

export type PushInvoice = (id: number, submit: boolean | null) => Promise<ErpnextInvoicePushResult>;

export async function sendInvoicesInTurn(
  targets: readonly SendTarget[],
  submit: boolean | null,
  push: PushInvoice,
  onResult: (result: ErpnextInvoicePushResult, done: number) => void = () => {},
): Promise<ErpnextInvoicePushResult[]> {
  const results: ErpnextInvoicePushResult[] = [];
  for (const t of targets) {
    let result: ErpnextInvoicePushResult;
    try {
      result = await push(t.id, submit);
    } catch (e) {
      result = failedPushResult(t.id, t.number, e);
    }
    results.push(result);
    onResult(result, results.length);
  }
  return results;
}
