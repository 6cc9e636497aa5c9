// A plain @react-pdf/renderer document with the same text as an invoice and no
// layout kit (no planning, measuring, audit or fingerprint): the baseline of the
// render benchmark.
import { Document, Page, Text, View, pdf } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../src/pdf/model/docModel';

const body = { fontFamily: 'IBM Plex Sans', fontSize: 9.5, lineHeight: '13.8pt' } as const;
const small = { ...body, fontSize: 7.5, lineHeight: '10pt' } as const;

export function plainInvoiceDocument(m: InvoiceDocModel, pageSize: 'A4' | 'LETTER') {
  const hsn = m.slots.hsn;
  const row = (cells: string[], key?: number) => (
    <View key={key} wrap={false} style={{ flexDirection: 'row', borderBottomWidth: 0.6, borderBottomColor: '#e0e0e0', paddingVertical: 6 }}>
      <Text style={{ ...body, width: 28 }}>{cells[0]}</Text>
      <Text style={{ ...body, flexGrow: 1, flexBasis: 0 }}>{cells[1]}</Text>
      {hsn ? <Text style={{ ...body, width: 62 }}>{cells[5]}</Text> : null}
      <Text style={{ ...body, width: 92, textAlign: 'right' }}>{cells[2]}</Text>
      <Text style={{ ...body, width: 60, textAlign: 'right' }}>{cells[3]}</Text>
      <Text style={{ ...body, width: 88, textAlign: 'right' }}>{cells[4]}</Text>
    </View>
  );
  const s = m.supplier;
  const supplierLines = [...s.addressLines, s.email, s.phone, s.pan ? `PAN: ${s.pan}` : '', s.showGstin && s.gstin ? `GSTIN: ${s.gstin}` : ''].filter(Boolean);
  const clientLines = [...m.client.addressLines, m.client.gstin ? `GSTIN: ${m.client.gstin}` : '', m.client.posLabel ? `Place of Supply: ${m.client.posLabel}` : ''].filter(Boolean);
  const totals: Array<[string, string]> = [['Subtotal', m.totals.subtotalText]];
  if (m.totals.discountText) totals.push(['Discount', `- ${m.totals.discountText}`]);
  if (m.totals.taxableText) totals.push(['Taxable value', m.totals.taxableText]);
  for (const t of m.totals.taxRows) totals.push([`${t.label} (${t.rateText})`, t.amountText]);
  return (
    <Document title={m.pdfTitle}>
      <Page size={pageSize === 'A4' ? [595.28, 841.89] : 'LETTER'} style={{ padding: 40, paddingBottom: 48 }}>
        <Text fixed style={{ ...small, position: 'absolute', top: 22, left: 40 }} render={({ pageNumber }) => (pageNumber > 1 ? `${m.docTitle} ${m.meta.number} · ${m.meta.date}` : '')} />
        <Text style={{ ...body, fontSize: 18, fontWeight: 600 }}>{s.name}</Text>
        {supplierLines.map((l, i) => <Text key={i} style={body}>{l}</Text>)}
        <Text style={{ ...body, fontSize: 18, textAlign: 'right' }}>{m.docTitle}</Text>
        <Text style={body}>{`${m.meta.numberLabel} ${m.meta.number}`}</Text>
        <Text style={body}>{`Date ${m.meta.date}`}</Text>
        {m.meta.dueDate ? <Text style={body}>{`Due Date ${m.meta.dueDate}`}</Text> : null}
        <Text style={small}>Billed To</Text>
        <Text style={{ ...body, fontWeight: 600 }}>{m.client.name}</Text>
        {clientLines.map((l, i) => <Text key={i} style={body}>{l}</Text>)}
        <View fixed>{row(['S.No', 'Description', 'Unit price', 'Qty', 'Amount', 'HSN/SAC'])}</View>
        {m.items.map((it, i) => row([String(it.sno), it.descriptionLines.join(' '), it.rateText ?? '—', it.qtyText, it.amountText, it.hsnSac ?? '—'], i))}
        <View wrap={false}>
          {totals.map(([l, a], i) => <Text key={i} style={{ ...body, textAlign: 'right' }}>{`${l} ${a}`}</Text>)}
          <Text style={{ ...body, fontSize: 13, textAlign: 'right' }}>{`Total ${m.totals.totalText}`}</Text>
          <Text style={{ ...body, fontStyle: 'italic' }}>{`Amount in words: ${m.amountInWords}`}</Text>
          {m.reverseCharge ? <Text style={body}>{m.reverseCharge}</Text> : null}
        </View>
        {m.notesLines.map((l, i) => <Text key={i} style={body}>{l}</Text>)}
        {m.bank ? <Text style={body}>{m.bank.accountName}</Text> : null}
        {(m.bank?.lines ?? []).map(([l, v], i) => <Text key={i} style={body}>{`${l}: ${v}`}</Text>)}
        <Text style={{ ...body, textAlign: 'right' }}>{m.signature.name}</Text>
        {m.signature.designation ? <Text style={{ ...body, textAlign: 'right' }}>{m.signature.designation}</Text> : null}
        <Text style={{ ...small, textAlign: 'right' }}>Computer-generated invoice; no signature is required.</Text>
        {/* Placed from the top: an absolute bottom offset on a long page overflows the renderer's layout numbers. */}
        <View fixed style={{ position: 'absolute', top: (pageSize === 'A4' ? 841.89 : 792) - 24 - 10, left: 40, right: 40, flexDirection: 'row' }}>
          <Text style={{ ...small, width: 170 }}>{s.name}</Text>
          <Text style={{ ...small, flexGrow: 1, textAlign: 'center' }}>{m.footerText}</Text>
          <Text style={{ ...small, textAlign: 'right' }} render={({ pageNumber, totalPages }) => `Page ${pageNumber} of ${totalPages}`} />
        </View>
      </Page>
    </Document>
  );
}

export async function renderPlain(m: InvoiceDocModel, pageSize: 'A4' | 'LETTER'): Promise<Uint8Array> {
  const blob = await pdf(plainInvoiceDocument(m, pageSize)).toBlob();
  return new Uint8Array(await blob.arrayBuffer());
}
