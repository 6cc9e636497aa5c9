import { InvoiceList, type InvoiceListProps } from './invoices/InvoiceList';

export type InvoicesScreenProps = InvoiceListProps;

export function InvoicesScreen(props: InvoicesScreenProps) {
  return <InvoiceList {...props} />;
}
