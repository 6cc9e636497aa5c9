import type { Settings } from '../app/records';
import { Placeholder } from './Placeholder';

export interface InvoicesScreenProps {
  settings: Settings;
  active: boolean;
  onOpenSettings: () => void;
  onOpenInvoice: (id: number) => void;
}

export function InvoicesScreen(_props: InvoicesScreenProps) {
  return <Placeholder title="Invoices" />;
}
