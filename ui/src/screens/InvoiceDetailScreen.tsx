import { InvoiceDetail, type InvoiceDetailProps } from './invoices/InvoiceDetail';

export type InvoiceDetailScreenProps = InvoiceDetailProps;

export function InvoiceDetailScreen(props: InvoiceDetailScreenProps) {
  return <InvoiceDetail {...props} />;
}
