// A plain @react-pdf/renderer document with the same text as an invoice and no
// layout kit: the baseline of the render benchmark.
import { Document, Page, Text, View, pdf } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../src/pdf/model/docModel';

const body = { fontFamily: 'IBM Plex Sans', fontSize: 9.5, lineHeight: '13.8pt' } as const;

export function plainInvoiceDocument(m: InvoiceDocModel, pageSize: 'A4' | 'LETTER') {
  const row = (cells: string[], key?: number) => (
    <View key={key} wrap={false} style={{ flexDirection: 'row', borderBottomWidth: 0.6, borderBottomColor: '#e0e0e0', paddingVertical: 6 }}>
      <Text style={{ ...body, width: 28 }}>{cells[0]}</Text>
      <Text style={{ ...body, flexGrow: 1, flexBasis: 0 }}>{cells[1]}</Text>
      <Text style={{ ...body, width: 92, textAlign: 'right' }}>{cells[2]}</Text>
      <Text style={{ ...body, width: 60, textAlign: 'right' }}>{cells[3]}</Text>
      <Text style={{ ...body, width: 88, textAlign: 'right' }}>{cells[4]}</Text>
    </View>
  );
  return (
    <Document title={m.pdfTitle}>
      <Page size={pageSize === 'A4' ? [595.28, 841.89] : 'LETTER'} style={{ padding: 40, paddingBottom: 48 }}>
        <Text style={{ ...body, fontSize: 18, fontWeight: 600 }}>{m.supplier.name}</Text>
        {m.supplier.addressLines.map((l, i) => <Text key={i} style={body}>{l}</Text>)}
        <Text style={{ ...body, fontSize: 18, textAlign: 'right' }}>{m.docTitle}</Text>
        <Text style={body}>{`${m.meta.numberLabel} ${m.meta.number}  Date ${m.meta.date}`}</Text>
        <Text style={body}>{m.client.name}</Text>
        {m.client.addressLines.map((l, i) => <Text key={i} style={body}>{l}</Text>)}
        <View fixed>{row(['S.No', 'Description', 'Unit price', 'Qty', 'Amount'])}</View>
        {m.items.map((it, i) => row([String(it.sno), it.descriptionLines.join(' '), it.rateText ?? '—', it.qtyText, it.amountText], i))}
        <View wrap={false}>
          <Text style={{ ...body, textAlign: 'right' }}>{`Subtotal ${m.totals.subtotalText}`}</Text>
          {m.totals.taxRows.map((t, i) => <Text key={i} style={{ ...body, textAlign: 'right' }}>{`${t.label} ${t.amountText}`}</Text>)}
          <Text style={{ ...body, fontSize: 13, textAlign: 'right' }}>{`Total ${m.totals.totalText}`}</Text>
          <Text style={{ ...body, fontStyle: 'italic' }}>{m.amountInWords}</Text>
        </View>
        <Text style={body}>{m.signature.name}</Text>
        <Text fixed style={{ ...body, fontSize: 7.5, position: 'absolute', bottom: 24, right: 40 }} render={({ pageNumber, totalPages }) => `Page ${pageNumber} of ${totalPages}`} />
      </Page>
    </Document>
  );
}

export async function renderPlain(m: InvoiceDocModel, pageSize: 'A4' | 'LETTER'): Promise<Uint8Array> {
  const blob = await pdf(plainInvoiceDocument(m, pageSize)).toBlob();
  return new Uint8Array(await blob.arrayBuffer());
}
