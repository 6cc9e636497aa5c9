import { Button, IconButton, InlineLoading, InlineNotification, OverflowMenu, OverflowMenuItem, Table, TableBody, TableCell, TableContainer, TableHead, TableHeader, TableRow, Tag, TextInput } from '@carbon/react';
import { TrashCan } from '@carbon/icons-react';
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import type { ArchiveStatus, Invoice, Payment, Settings } from '../../app/records';
import { useToast } from '../../app/ToastProvider';
import { formatDisplayDate } from '../../invoice/dates';
import { formatRupeePaise, invoiceStatusTag, paymentModeLabel, todayIst } from '../../invoice/helpers';
import { formatAmount } from '../../invoice/money';
import { draftFromInvoice, draftPayload } from '../../invoice/preview';
import { quantityWithUnit } from '../../invoice/units';
import { archiveInvoicePdf } from '../shared/export/pipeline';
import { ExportFeedback } from '../shared/export/ExportFeedback';
import { useExportController } from '../shared/export/useExportController';
import { PdfViewer } from '../shared/preview/PdfViewer';
import {
  deletePaymentText,
  detailSubtitle,
  invoiceTotalPaise,
  paymentSummary,
  placeOfSupplyText,
  supplierView,
} from './detailText';
import { useDetailErpnext } from './erpnextSlots';
import { ExportNoticeBoundary, requestKey } from './ExportNoticeBoundary';
import { taxRateText } from './invoiceExport';
import { showsPartPaidTag } from './invoiceList';
import { MoneyTiles } from './MoneyTiles';
import { RecordPaymentModal } from './RecordPaymentModal';
import { useInvoiceExport } from './useInvoiceExport';
import './invoices.scss';
import { AppDialog } from '../shared/dialog/AppDialog';

export interface InvoiceDetailProps {
  invoiceId: number;
  settings: Settings;
  onBack: () => void;
  onOpenSettings: () => void;
  onOpenDraft: (draftId: number) => void;
}

const rupees = (x: number) => `₹${formatAmount(x)}`;

export function InvoiceDetail({ invoiceId, settings, onBack, onOpenSettings, onOpenDraft }: InvoiceDetailProps) {
  const toast = useToast();
  const [invoice, setInvoice] = useState<Invoice | null>(null);
  const [payments, setPayments] = useState<Payment[]>([]);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [archive, setArchive] = useState<ArchiveStatus | null>(null);
  const [archiveBytes, setArchiveBytes] = useState<Uint8Array | null>(null);
  const [archiveError, setArchiveError] = useState<string | null>(null);
  const [archiving, setArchiving] = useState(false);
  const [duplicating, setDuplicating] = useState(false);
  const [paying, setPaying] = useState(false);
  const [toDelete, setToDelete] = useState<Payment | null>(null);
  const [cancelling, setCancelling] = useState(false);
  const [reason, setReason] = useState('');
  const generation = useRef(0);
  const invoiceExport = useInvoiceExport();

  const loadInvoice = useCallback(
    async (gen: number) => {
      try {
        const [inv, pays] = await Promise.all([api.getInvoice(invoiceId), api.listPayments(invoiceId)]);
        if (gen !== generation.current) return;
        setInvoice(inv);
        setPayments(pays);
        setLoadError(null);
      } catch (e) {
        if (gen === generation.current) setLoadError(errorMessage(e));
      }
    },
    [invoiceId],
  );

  const loadArchive = useCallback(
    async (gen: number) => {
      setArchiveError(null);
      try {
        const status = await api.archiveStatus(invoiceId);
        const bytes = status.archived ? await api.readArchive(invoiceId) : null;
        if (gen !== generation.current) return;
        setArchive(status);
        setArchiveBytes(bytes);
      } catch (e) {
        if (gen === generation.current) setArchiveError(errorMessage(e));
      }
    },
    [invoiceId],
  );

  useEffect(() => {
    const gen = ++generation.current;
    setInvoice(null);
    setArchive(null);
    setArchiveBytes(null);
    void loadInvoice(gen);
    void loadArchive(gen);
  }, [loadInvoice, loadArchive]);

  const reload = useCallback(() => void loadInvoice(generation.current), [loadInvoice]);

  // An export goes on when the user leaves this page; a failure it then meets is told in the
  // frame's notices.
  const pdfExport = useExportController({
    settings,
    onInvoice: () => {
      void loadArchive(generation.current);
    },
    lasting: toast,
  });

  const erpnext = useDetailErpnext({
    invoice: invoice ?? ({ id: invoiceId } as Invoice),
    payments,
    reload,
    onOpenSettings,
  });

  if (loadError !== null && invoice === null) {
    return (
      <div className="tovrin-page">
        <Button kind="ghost" onClick={onBack}>
          Back to invoices
        </Button>
        <InlineNotification kind="error" lowContrast hideCloseButton title="Could not load the invoice" subtitle={loadError} />
      </div>
    );
  }
  if (invoice === null) {
    return (
      <div className="tovrin-page">
        <InlineLoading description="Loading invoice" />
      </div>
    );
  }

  const busy = pdfExport.busy || archiving || duplicating;
  const issued = invoice.status === 'issued';
  const cancelled = invoice.status === 'cancelled';
  const balance = invoice.balancePaise ?? 0;
  const tag = invoiceStatusTag(invoice.status, invoice.paymentStatus ?? '');
  const supplier = supplierView(invoice.vendorSnapshot);

  const startExport = (mode: 'searchable' | 'flattened', source: 'original' | 'rerender') => {
    try {
      void pdfExport.start({ invoice, mode, source });
    } catch (e) {
      toast.error('Export failed', errorMessage(e));
    }
  };

  const renderAndArchive = async () => {
    setArchiving(true);
    try {
      const outcome = await archiveInvoicePdf(invoice, { settings });
      if (outcome.archived) {
        toast.success(`Invoice ${invoice.number} is archived`);
        void loadArchive(generation.current);
        reload();
      } else {
        toast.error('Could not archive the PDF', outcome.error || 'The PDF could not be archived.');
      }
    } catch (e) {
      toast.error('Could not archive the PDF', errorMessage(e));
    } finally {
      setArchiving(false);
    }
  };

  const duplicate = async () => {
    setDuplicating(true);
    try {
      // Today in India, as every date on these screens.
      const id = await api.saveDraft(null, draftPayload(draftFromInvoice(invoice, settings, todayIst())));
      toast.success('Draft created from this invoice', 'Review it, then issue it as a new invoice.');
      onOpenDraft(id);
    } catch (e) {
      toast.error('Could not duplicate the invoice', errorMessage(e));
    } finally {
      setDuplicating(false);
    }
  };

  const deletePayment = async (p: Payment) => {
    setToDelete(null);
    try {
      await api.deletePayment(p.id);
      toast.success('Payment deleted', paymentSummary(p));
      reload();
    } catch (e) {
      toast.error('Could not delete the payment', errorMessage(e));
    }
  };

  const cancelInvoice = async () => {
    const typed = reason;
    setCancelling(false);
    try {
      await api.cancelInvoice(invoice.id, typed);
      toast.success(`Invoice ${invoice.number} cancelled`);
      setReason('');
      reload();
    } catch (e) {
      toast.error('Could not cancel the invoice', errorMessage(e));
    }
  };

  return (
    <div className="tovrin-page tovrin-detail">
      <Button kind="ghost" size="sm" onClick={onBack}>
        Back to invoices
      </Button>
      <div className="tovrin-detail__head">
        <h1 className="tovrin-page__title" tabIndex={-1}>
          {invoice.number}
        </h1>
        <Tag type={tag.colour}>{tag.label}</Tag>
        {showsPartPaidTag({ status: invoice.status, paymentStatus: invoice.paymentStatus ?? '', paidPaise: invoice.paidPaise ?? 0, tdsPaise: invoice.tdsPaise ?? 0 }) && (
          <Tag type="blue" size="sm">
            Partly paid
          </Tag>
        )}
        {archive !== null && !archive.archived && (
          <Tag type="warm-gray" size="sm">
            Not archived
          </Tag>
        )}
      </div>
      <p className="tovrin-page__subtitle">{detailSubtitle(invoice)}</p>
      {cancelled && (
        <InlineNotification
          kind="warning"
          lowContrast
          hideCloseButton
          title="This invoice is cancelled"
          subtitle={invoice.cancelReason ? `Reason: ${invoice.cancelReason}` : 'Its number is not reused.'}
        />
      )}

      <div className="tovrin-detail__toolbar" role="toolbar" aria-label="Invoice actions">
        {issued && balance > 0 && (
          <Button kind="primary" size="md" disabled={busy} onClick={() => setPaying(true)}>
            Record payment
          </Button>
        )}
        <Button kind="secondary" size="md" disabled={busy} onClick={() => startExport('searchable', 'original')}>
          Export PDF
        </Button>
        <Button kind="tertiary" size="md" disabled={busy} onClick={() => startExport('flattened', 'original')}>
          Export flattened
        </Button>
        <Button kind="tertiary" size="md" disabled={busy} onClick={() => void duplicate()}>
          {duplicating ? 'Duplicating…' : 'Duplicate'}
        </Button>
        <OverflowMenu aria-label="More actions" iconDescription="More actions" size="md" disabled={busy} flipped={false} menuOptionsClass="tovrin-detail__more-menu">
          <OverflowMenuItem itemText="Re-render with current template" onClick={() => startExport('searchable', 'rerender')} />
          <OverflowMenuItem
            hasDivider
            itemText="Export as tovrin.invoice.v1 (JSON)"
            disabled={invoiceExport.busy}
            onClick={() => void invoiceExport.run([invoice.id], 'json')}
          />
          <OverflowMenuItem
            itemText="Export line items (CSV)"
            disabled={invoiceExport.busy}
            onClick={() => void invoiceExport.run([invoice.id], 'csv')}
          />
          {issued &&
            (payments.length > 0 ? (
              <OverflowMenuItem hasDivider isDelete disabled itemText="Cancel invoice (delete payments first)" />
            ) : (
              <OverflowMenuItem
                hasDivider
                isDelete
                itemText="Cancel invoice"
                onClick={() => {
                  setReason('');
                  setCancelling(true);
                }}
              />
            ))}
        </OverflowMenu>
      </div>

      <ExportNoticeBoundary key={requestKey(pdfExport.request)} saved={Boolean(pdfExport.result?.path)}>
        <ExportFeedback controller={pdfExport} />
      </ExportNoticeBoundary>

      <div className="tovrin-detail__columns">
        <div className="tovrin-detail__main tovrin-stack">
          <MoneyTiles
            label="Amounts"
            tiles={[
              { title: 'Total', paise: invoiceTotalPaise(invoice) },
              { title: 'Received', paise: invoice.paidPaise ?? 0 },
              { title: 'TDS deducted', paise: invoice.tdsPaise ?? 0 },
              { title: 'Balance', paise: balance },
            ]}
          />

          <section aria-labelledby="detail-parties">
            <h3 id="detail-parties" className="tovrin-section-title">
              Parties
            </h3>
            <div className="tovrin-detail__parties">
              <FieldList
                label="Client"
                fields={[
                  ['Billed to', invoice.clientName],
                  ['Address', invoice.clientAddress, true],
                  ['GSTIN', invoice.clientGstin],
                  ['PO number', invoice.poNumber],
                  ['Place of supply', placeOfSupplyText(invoice.placeOfSupplyStateCode)],
                ]}
              />
              <FieldList
                label="Supplier"
                fields={[
                  ['Issued by', supplier.name],
                  ['Address', supplier.address, true],
                  ['GSTIN', supplier.gstin],
                  ['PAN', supplier.pan],
                ]}
              />
            </div>
          </section>

          <section aria-labelledby="detail-items">
            <h3 id="detail-items" className="tovrin-section-title">
              Items
            </h3>
            <ItemsTable invoice={invoice} />
            {invoice.amountInWords && <p className="tovrin-detail__words">{invoice.amountInWords}</p>}
            {invoice.notes && <p className="tovrin-detail__notes">{invoice.notes}</p>}
          </section>

          <section aria-labelledby="detail-erpnext">
            <h3 id="detail-erpnext" className="tovrin-section-title">
              ERPNext
            </h3>
            {erpnext.section}
          </section>

          <section aria-labelledby="detail-payments">
            <h3 id="detail-payments" className="tovrin-section-title">
              Payments
            </h3>
            {payments.length === 0 ? (
              <p className="tovrin-muted">No payments recorded.</p>
            ) : (
              <TableContainer>
                <Table aria-label="Payments" size="md">
                  <TableHead>
                    <TableRow>
                      <TableHeader>Date</TableHeader>
                      <TableHeader>Mode</TableHeader>
                      <TableHeader>Reference</TableHeader>
                      <TableHeader className="tovrin-num">Received</TableHeader>
                      <TableHeader className="tovrin-num">TDS</TableHeader>
                      {erpnext.paymentColumn && <TableHeader>ERPNext</TableHeader>}
                      <TableHeader>
                        <span className="cds--visually-hidden">Actions</span>
                      </TableHeader>
                    </TableRow>
                  </TableHead>
                  <TableBody>
                    {payments.map((p) => (
                      <TableRow key={p.id}>
                        <TableCell>{formatDisplayDate(p.paidOn)}</TableCell>
                        <TableCell>{paymentModeLabel(p.mode)}</TableCell>
                        <TableCell>
                          {p.reference || '—'}
                          {p.notes && <div className="tovrin-muted">{p.notes}</div>}
                        </TableCell>
                        <TableCell className="tovrin-num">{formatRupeePaise(p.amountPaise)}</TableCell>
                        <TableCell className="tovrin-num">{formatRupeePaise(p.tdsPaise)}</TableCell>
                        {erpnext.paymentColumn && <TableCell>{erpnext.paymentCell(p)}</TableCell>}
                        <TableCell>
                          <IconButton
                            kind="ghost"
                            size="sm"
                            align="left"
                            label={`Delete payment of ${formatRupeePaise(p.amountPaise + p.tdsPaise)} on ${formatDisplayDate(p.paidOn)}`}
                            onClick={() => setToDelete(p)}
                          >
                            <TrashCan />
                          </IconButton>
                        </TableCell>
                      </TableRow>
                    ))}
                  </TableBody>
                </Table>
              </TableContainer>
            )}
          </section>
        </div>

        <aside className="tovrin-detail__side" aria-label="Archived PDF">
          <h3 className="tovrin-section-title">
            PDF as issued
          </h3>
          <ArchivePane
            status={archive}
            bytes={archiveBytes}
            error={archiveError}
            archiving={archiving}
            disabled={busy}
            onArchive={() => void renderAndArchive()}
          />
        </aside>
      </div>

      <RecordPaymentModal
        open={paying}
        invoiceId={invoice.id}
        invoiceNumber={invoice.number}
        balancePaise={balance}
        onClose={() => setPaying(false)}
        onRecorded={(p) => {
          setPaying(false);
          toast.success('Payment recorded', paymentSummary(p));
          reload();
        }}
      />

      <AppDialog
        open={toDelete !== null}
        danger
        size="sm"
        modalHeading="Delete this payment?"
        primaryButtonText="Delete payment"
        secondaryButtonText="Keep payment"
        onClose={() => setToDelete(null)}
        onRequestSubmit={() => (toDelete ? deletePayment(toDelete) : undefined)}
      >
        {toDelete && <p>{deletePaymentText(toDelete)}</p>}
      </AppDialog>

      <AppDialog
        open={cancelling}
        danger
        size="sm"
        modalHeading={`Cancel invoice ${invoice.number}?`}
        primaryButtonText="Cancel invoice"
        secondaryButtonText="Keep invoice"
        onClose={() => setCancelling(false)}
        onRequestSubmit={cancelInvoice}
      >
        <p className="tovrin-detail__modal-text">The invoice stays in the list as cancelled and its number is not reused.</p>
        <TextInput id="cancel-reason" labelText="Reason (optional)" value={reason} onChange={(e) => setReason(e.target.value)} />
      </AppDialog>
    </div>
  );
}

function FieldList({ label, fields }: { label: string; fields: Array<[string, string, boolean?]> }) {
  return (
    <dl className="tovrin-detail__fields" aria-label={label}>
      {fields.map(([name, value, keepBreaks]) => (
        <div key={name} className="tovrin-detail__field">
          <dt>{name}</dt>
          <dd className={keepBreaks ? 'tovrin-pre' : undefined}>{value || (keepBreaks ? '' : '—')}</dd>
        </div>
      ))}
    </dl>
  );
}

function ItemsTable({ invoice }: { invoice: Invoice }) {
  const rows: Array<[string, ReactNode]> = [['Subtotal', rupees(invoice.subtotal)]];
  if (invoice.discount > 0) rows.push(['Discount', `−${rupees(invoice.discount)}`]);
  if (invoice.taxType === 'cgst_sgst') {
    const half = taxRateText(invoice.taxRate / 2);
    rows.push([`CGST @ ${half}%`, rupees(invoice.cgstAmount)], [`SGST @ ${half}%`, rupees(invoice.sgstAmount)]);
  } else if (invoice.taxType === 'igst') {
    rows.push([`IGST @ ${taxRateText(invoice.taxRate)}%`, rupees(invoice.igstAmount)]);
  }
  return (
    <>
      <TableContainer>
        <Table aria-label="Invoice items" size="md">
          <TableHead>
            <TableRow>
              <TableHeader>Description</TableHeader>
              <TableHeader>HSN/SAC</TableHeader>
              <TableHeader className="tovrin-num">Amount</TableHeader>
            </TableRow>
          </TableHead>
          <TableBody>
            {invoice.items.map((item, i) => (
              <TableRow key={item.id ?? i}>
                <TableCell>
                  <div className="tovrin-pre">{item.description}</div>
                  {item.mode === 'rate' && (
                    <div className="tovrin-muted">
                      {quantityWithUnit(item.quantity, item.unit)} × {rupees(item.rate)}
                    </div>
                  )}
                </TableCell>
                <TableCell>{item.hsnSac || '—'}</TableCell>
                <TableCell className="tovrin-num">{rupees(item.amount)}</TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
      </TableContainer>
      <dl className="tovrin-detail__totals">
        {rows.map(([label, value]) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
        <div className="tovrin-detail__grand">
          <dt>Total</dt>
          <dd>{rupees(invoice.total)}</dd>
        </div>
      </dl>
    </>
  );
}

function ArchivePane(props: {
  status: ArchiveStatus | null;
  bytes: Uint8Array | null;
  error: string | null;
  archiving: boolean;
  disabled: boolean;
  onArchive: () => void;
}) {
  const { status, bytes, error, archiving, disabled, onArchive } = props;
  if (status !== null && !status.archived) {
    return (
      <div className="tovrin-stack">
        <p className="tovrin-muted">
          Issued – not archived. The original PDF was never saved, so there is nothing to preview yet.
        </p>
        <Button kind="primary" size="md" disabled={disabled} onClick={onArchive}>
          {archiving ? 'Working…' : 'Render & archive'}
        </Button>
      </div>
    );
  }
  if (error !== null) {
    return <InlineNotification kind="error" lowContrast hideCloseButton title="The archived PDF could not be shown" subtitle={error} />;
  }
  return (
    <div className="tovrin-detail__preview">
      {status === null && <InlineLoading description="Loading the archived PDF" />}
      <PdfViewer bytes={bytes} />
    </div>
  );
}
