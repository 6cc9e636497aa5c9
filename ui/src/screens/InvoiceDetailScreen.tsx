import type { Settings } from '../app/records';
import { Placeholder } from './Placeholder';

export interface InvoiceDetailScreenProps {
  invoiceId: number;
  settings: Settings;
  onBack: () => void;
  onOpenSettings: () => void;
  onOpenDraft: (draftId: number) => void;
}

export function InvoiceDetailScreen(_props: InvoiceDetailScreenProps) {
  return <Placeholder title="Invoice" />;
}
