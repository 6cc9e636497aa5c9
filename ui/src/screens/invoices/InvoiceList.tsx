import {
  Button,
  Checkbox,
  InlineLoading,
  Link,
  Menu,
  MenuItem,
  Search,
  Select,
  SelectItem,
  Table,
  TableBody,
  TableCell,
  TableContainer,
  TableHead,
  TableHeader,
  TableRow,
} from '@carbon/react';
import { OverflowMenuVertical } from '@carbon/icons-react';
import { memo, useCallback, useMemo, useRef, useState, type ReactNode } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import { saveDialog } from '../../app/plugins';
import type { InvoiceListRow, Settings } from '../../app/records';
import { useToast } from '../../app/ToastProvider';
import { formatDisplayDate } from '../../invoice/dates';
import { financialYearLabel, formatRupeePaise, invoiceStatusTag, joinExportPath } from '../../invoice/helpers';
import { ExportFeedback } from '../shared/export/ExportFeedback';
import { useExportController } from '../shared/export/useExportController';
import { ListPager, usePaging } from '../shared/list/ListPager';
import { ListTag } from '../shared/list/ListTag';
import { pageOf } from '../shared/list/paging';
import { useActiveList } from '../shared/list/useActiveList';
import { useListErpnext } from './erpnextSlots';
import { ExportNoticeBoundary, requestKey } from './ExportNoticeBoundary';
import {
  DEFAULT_FILTERS,
  DEFAULT_SORT,
  MONTH_OPTIONS,
  SORT_COLUMNS,
  STATUS_OPTIONS,
  clientOptions,
  filterRows,
  filtersActive,
  financialYearOptions,
  keepListed,
  listTotals,
  nextSort,
  showsPartPaidTag,
  sortRows,
  yearSummary,
  type Filters,
  type Sort,
  type StatusFilter,
} from './invoiceList';
import { ledgerCsv, ledgerFileName, ledgerJson, ledgerRecords } from './ledgerExport';
import { MoneyTiles } from './MoneyTiles';
import { FIRST_ROW_KEYS, nextRowKeys } from './rowKeys';
import { useInvoiceExport } from './useInvoiceExport';
import './invoices.scss';

export interface InvoiceListProps {
  settings: Settings;
  active: boolean;
  onOpenSettings: () => void;
  onOpenInvoice: (id: number) => void;
}

const NUMERIC = new Set(['total', 'balance']);

export function InvoiceList({ settings, active, onOpenSettings, onOpenInvoice }: InvoiceListProps) {
  const toast = useToast();
  const [loadCount, setLoadCount] = useState(0);
  const [filters, setFilters] = useState<Filters>(DEFAULT_FILTERS);
  const [sort, setSort] = useState<Sort>(DEFAULT_SORT);
  const paging = usePaging();
  const { setPage } = paging;
  const [selection, setSelection] = useState<Set<number>>(() => new Set());
  const [ledgerBusy, setLedgerBusy] = useState(false);
  const [preparingId, setPreparingId] = useState<number | null>(null);
  const invoiceExport = useInvoiceExport();
  // A failure met while the list is hidden (the user moved on) is told in the frame's notices.
  const pdfExport = useExportController({ settings, shown: active, lasting: toast });
  const { rows, loading } = useActiveList(active, () => api.listInvoices(), 'Could not load invoices', (listed) => {
    setSelection((s) => (s.size === 0 ? s : keepListed(s, listed)));
    setLoadCount((n) => n + 1);
  });
  const erpnext = useListErpnext({ rows, loadCount, onOpenSettings });

  const sorted = useMemo(() => sortRows(rows, sort), [rows, sort]);
  const filtered = useMemo(() => filterRows(sorted, filters), [sorted, filters]);
  const shown = pageOf(filtered, paging.page, paging.pageSize);
  const rowKeys = useRef(FIRST_ROW_KEYS);
  rowKeys.current = nextRowKeys(rowKeys.current, loadCount, shown.rows.map((r) => r.id));
  const summary = useMemo(() => yearSummary(rows, filters.fy), [rows, filters.fy]);
  const summaryTiles = useMemo(
    () => (
      <section className="tovrin-invoices__summary" aria-label={`Summary for ${financialYearLabel(summary.year)}`}>
        <h3 className="tovrin-section-title">{financialYearLabel(summary.year)}</h3>
        <MoneyTiles
          label={`Summary for ${financialYearLabel(summary.year)}`}
          tiles={[
            { title: 'Invoiced', paise: summary.invoicedPaise, note: `${summary.count} invoices` },
            { title: 'Received', paise: summary.receivedPaise },
            { title: 'TDS deducted', paise: summary.tdsPaise },
            { title: 'Outstanding', paise: summary.outstandingPaise },
            { title: 'Overdue', paise: summary.overduePaise, note: `${summary.overdueCount} invoices`, alert: summary.overdueCount > 0 },
          ]}
        />
      </section>
    ),
    [summary],
  );
  const totals = useMemo(() => listTotals(filtered), [filtered]);
  const years = useMemo(() => financialYearOptions(rows), [rows]);
  const clients = useMemo(() => clientOptions(rows), [rows]);
  // The same elements on every keystroke, so that the long option lists are not rendered again.
  const yearItems = useMemo(
    () => years.map((y) => <SelectItem key={y} value={String(y)} text={financialYearLabel(y)} />),
    [years],
  );
  const clientItems = useMemo(() => clients.map((c) => <SelectItem key={c} value={c} text={c} />), [clients]);
  const anyFilter = filtersActive(filters);
  const selectedRows = useMemo(() => (selection.size === 0 ? [] : rows.filter((r) => selection.has(r.id))), [rows, selection]);

  const setFilter = <K extends keyof Filters>(key: K, value: Filters[K]) => {
    setFilters((f) => ({ ...f, [key]: value }));
    setPage(1);
  };

  const rowMenuDisabled = preparingId !== null || pdfExport.busy;

  // One menu for the whole table: a menu component per row would measure its styles on every
  // render of the list, which makes typing in the search box slow with many invoices.
  const rootRef = useRef<HTMLDivElement>(null);
  const [menu, setMenu] = useState<{ row: InvoiceListRow; trigger: HTMLElement } | null>(null);
  const openMenu = useCallback((row: InvoiceListRow, trigger: HTMLElement) => setMenu({ row, trigger }), []);
  const closeMenu = () => {
    const trigger = menu?.trigger;
    setMenu(null);
    if (trigger?.isConnected) trigger.focus();
  };
  const menuBox = menu?.trigger.getBoundingClientRect();

  const exportLedger = async (format: 'csv' | 'json') => {
    setLedgerBusy(true);
    try {
      const ledger = await api.listInvoiceLedger();
      const records = ledgerRecords(filtered, ledger);
      const text = format === 'csv' ? ledgerCsv(records) : ledgerJson(records, filters, new Date());
      let folder = '';
      try {
        folder = await api.getLastExportDir();
      } catch {
        folder = '';
      }
      const name = ledgerFileName(filters, filtered, format);
      const chosen = await saveDialog({
        defaultPath: joinExportPath(folder, name),
        filters: [format === 'csv' ? { name: 'CSV (Excel)', extensions: ['csv'] } : { name: 'JSON', extensions: ['json'] }],
      });
      if (!chosen) return;
      const written = await api.writeExportFile(chosen, new TextEncoder().encode(text));
      toast.success(`Exported ${records.length} invoices`, written || chosen);
    } catch (e) {
      toast.error('Could not export the invoices', errorMessage(e));
    } finally {
      setLedgerBusy(false);
    }
  };

  const exportPdf = async (id: number, mode: 'searchable' | 'flattened') => {
    setPreparingId(id);
    try {
      const invoice = await api.getInvoice(id);
      void pdfExport.start({ invoice, mode, source: 'original' });
    } catch (e) {
      toast.error('Export failed', errorMessage(e));
    } finally {
      setPreparingId(null);
    }
  };

  const pageIds = shown.rows.map((r) => r.id);
  const allOnPage = pageIds.length > 0 && pageIds.every((id) => selection.has(id));
  const toggle = useCallback(
    (ids: number[], on: boolean) =>
      setSelection((s) => {
        const next = new Set(s);
        for (const id of ids) {
          if (on) next.add(id);
          else next.delete(id);
        }
        return next;
      }),
    [],
  );
  const toggleOne = useCallback((id: number, on: boolean) => toggle([id], on), [toggle]);

  // Kept as drawn while a search or a filter changes: the export notices hold a dialog.
  const header = useMemo(
    () => (
      <>
        <h1 className="tovrin-page__title" tabIndex={-1}>
          Invoices
        </h1>
        <p className="tovrin-page__subtitle">
          Every invoice you have issued. Open one to see its PDF, record payments or export it.
        </p>
        <ExportNoticeBoundary key={requestKey(pdfExport.request)} saved={Boolean(pdfExport.result?.path)}>
          <ExportFeedback controller={pdfExport} />
        </ExportNoticeBoundary>
      </>
    ),
    [pdfExport],
  );

  if (loading) {
    return (
      <div className="tovrin-page">
        {header}
        <InlineLoading description="Loading invoices" />
      </div>
    );
  }
  if (rows.length === 0) {
    return (
      <div className="tovrin-page">
        {header}
        <p className="tovrin-empty">No invoices yet. Create one from “New invoice”.</p>
      </div>
    );
  }

  return (
    <div className="tovrin-page tovrin-invoices" ref={rootRef}>
      {header}
      {summaryTiles}

      <div className="tovrin-invoices__filters" role="group" aria-label="Filters">
        <div className="tovrin-invoices__search">
          <Search
            id="invoice-search"
            labelText="Search invoices"
            placeholder="Number, client or PO number"
            size="md"
            value={filters.search}
            onChange={(e: { target: { value: string } }) => setFilter('search', e.target.value)}
          />
        </div>
        <Select id="invoice-status" labelText="Status" value={filters.status} onChange={(e) => setFilter('status', e.target.value as StatusFilter)}>
          {STATUS_OPTIONS.map((o) => (
            <SelectItem key={o.value} value={o.value} text={o.label} />
          ))}
        </Select>
        <Select
          id="invoice-fy"
          labelText="Financial year"
          value={String(filters.fy)}
          onChange={(e) => setFilter('fy', e.target.value === 'all' ? 'all' : Number(e.target.value))}
        >
          <SelectItem value="all" text="All years" />
          {yearItems}
        </Select>
        <Select
          id="invoice-month"
          labelText="Month"
          value={String(filters.month)}
          onChange={(e) => setFilter('month', e.target.value === 'all' ? 'all' : Number(e.target.value))}
        >
          <SelectItem value="all" text="All months" />
          {MONTH_OPTIONS.map((m) => (
            <SelectItem key={m.value} value={String(m.value)} text={m.label} />
          ))}
        </Select>
        <Select id="invoice-client" labelText="Client" value={filters.client} onChange={(e) => setFilter('client', e.target.value)}>
          <SelectItem value="all" text="All clients" />
          {clientItems}
        </Select>
        {anyFilter && (
          <Button
            kind="ghost"
            onClick={() => {
              setFilters(DEFAULT_FILTERS);
              setPage(1);
            }}
          >
            Clear filters
          </Button>
        )}
      </div>

      <div className="tovrin-invoices__bar">
        <Button kind="tertiary" size="md" disabled={filtered.length === 0 || ledgerBusy} onClick={() => void exportLedger('csv')}>
          Export CSV
        </Button>
        <Button kind="tertiary" size="md" disabled={filtered.length === 0 || ledgerBusy} onClick={() => void exportLedger('json')}>
          Export JSON
        </Button>
        <span className="tovrin-muted">
          {anyFilter ? `The ${filtered.length} filtered invoices` : `All ${filtered.length} invoices`}, for your accountant
        </span>
      </div>

      <div className="tovrin-invoices__bar" role="group" aria-label="Selection">
        <span>{selection.size} selected</span>
        {erpnext.bulkControls(selectedRows)}
        <Button
          kind="ghost"
          size="md"
          disabled={selection.size === 0 || invoiceExport.busy}
          onClick={() => void invoiceExport.run(selectedRows.map((r) => r.id), 'json')}
        >
          Export selected (tovrin.invoice.v1 JSON)
        </Button>
        <Button
          kind="ghost"
          size="md"
          disabled={selection.size === 0 || invoiceExport.busy}
          onClick={() => void invoiceExport.run(selectedRows.map((r) => r.id), 'csv')}
        >
          Export selected (line items CSV)
        </Button>
        {selection.size > 0 && (
          <Button kind="ghost" size="md" onClick={() => setSelection(new Set())}>
            Clear selection
          </Button>
        )}
      </div>

      {filtered.length === 0 ? (
        <p className="tovrin-empty">No invoices match these filters.</p>
      ) : (
        <>
          <TableContainer>
            <Table aria-label="Invoices" size="md" useZebraStyles={false}>
              <TableHead>
                <TableRow>
                  <TableHeader className="tovrin-invoices__check">
                    <Checkbox
                      id="invoice-select-page"
                      labelText="Select all invoices on this page"
                      hideLabel
                      checked={allOnPage}
                      onChange={(_e: unknown, { checked }: { checked: boolean }) => toggle(pageIds, checked)}
                    />
                  </TableHeader>
                  {SORT_COLUMNS.map((c) => (
                    <TableHeader
                      key={c.key}
                      isSortable
                      isSortHeader={sort.key === c.key}
                      sortDirection={sort.key === c.key ? (sort.dir === 'asc' ? 'ASC' : 'DESC') : 'NONE'}
                      onClick={() => {
                        // A new order starts at its top, as a new search or filter does.
                        setSort((s) => nextSort(s, c.key));
                        setPage(1);
                      }}
                      className={NUMERIC.has(c.key) ? 'tovrin-num' : undefined}
                    >
                      {c.label}
                    </TableHeader>
                  ))}
                  {erpnext.column && <TableHeader>ERPNext</TableHeader>}
                  <TableHeader>
                    <span className="cds--visually-hidden">Actions</span>
                  </TableHeader>
                </TableRow>
              </TableHead>
              <TableBody>
                {shown.rows.map((r, i) => (
                  <InvoiceRow
                    // By place for a search, by invoice across a read (see rowKeys).
                    key={rowKeys.current.keys[i]}
                    row={r}
                    selected={selection.has(r.id)}
                    menuOpen={menu?.row.id === r.id}
                    menuDisabled={rowMenuDisabled}
                    erpnextCell={erpnext.column ? erpnext.cell(r) : undefined}
                    onToggle={toggleOne}
                    onOpen={onOpenInvoice}
                    onMenu={openMenu}
                  />
                ))}
              </TableBody>
            </Table>
          </TableContainer>
          <TotalsBar filtered={anyFilter} totals={totals} />
          <ListPager paging={paging} shownPage={shown.page} totalItems={filtered.length} />
        </>
      )}
      {menu && menuBox && (
        <Menu
          open
          label={`Actions for invoice ${menu.row.number}`}
          x={[menuBox.left, menuBox.right]}
          y={[menuBox.top, menuBox.bottom]}
          target={rootRef.current ?? undefined}
          onClose={closeMenu}
        >
          <MenuItem label="Open" onClick={() => onOpenInvoice(menu.row.id)} />
          <MenuItem label="Export PDF (original as issued)" onClick={() => void exportPdf(menu.row.id, 'searchable')} />
          <MenuItem label="Export flattened PDF" onClick={() => void exportPdf(menu.row.id, 'flattened')} />
          <MenuItem
            label="Export as tovrin.invoice.v1 (JSON)"
            disabled={invoiceExport.busy}
            onClick={() => void invoiceExport.run([menu.row.id], 'json')}
          />
          {erpnext.rowMenuItems(menu.row, rowMenuDisabled)}
        </Menu>
      )}
      <div className="tovrin-invoices__footer">{erpnext.footer}</div>
    </div>
  );
}

function TotalsBar({ filtered, totals }: { filtered: boolean; totals: ReturnType<typeof listTotals> }) {
  const items: Array<[string, number]> = [
    ['Invoiced', totals.invoicedPaise],
    ['Received', totals.receivedPaise],
    ['TDS', totals.tdsPaise],
    ['Outstanding', totals.outstandingPaise],
  ];
  return (
    <div className="tovrin-invoices__totals" aria-label="Totals">
      <strong>
        {filtered ? 'Filtered' : 'All'}: {totals.count} invoices
      </strong>
      {items.map(([label, paise]) => (
        <span key={label}>
          {label} <strong>{formatRupeePaise(paise)}</strong>
        </span>
      ))}
    </div>
  );
}

interface InvoiceRowProps {
  row: InvoiceListRow;
  selected: boolean;
  menuOpen: boolean;
  menuDisabled: boolean;
  /** The ERPNext cell, when the column is shown. */
  erpnextCell: ReactNode | undefined;
  onToggle: (id: number, on: boolean) => void;
  onOpen: (id: number) => void;
  onMenu: (row: InvoiceListRow, trigger: HTMLElement) => void;
}

const InvoiceRow = memo(function InvoiceRow({ row: r, selected, menuOpen, menuDisabled, erpnextCell, onToggle, onOpen, onMenu }: InvoiceRowProps) {
  const tag = invoiceStatusTag(r.status, r.paymentStatus);
  const cancelled = r.status === 'cancelled';
  return (
    // Its invoice, which the focus follows across a read.
    <TableRow className="tovrin-invoices__row" data-entry-key={`invoice-${r.id}`} onClick={() => onOpen(r.id)}>
      <TableCell onClick={(e: React.MouseEvent) => e.stopPropagation()}>
        <Checkbox
          id={`invoice-select-${r.id}`}
          labelText={`Select invoice ${r.number}`}
          hideLabel
          checked={selected}
          onChange={(_e: unknown, { checked }: { checked: boolean }) => onToggle(r.id, checked)}
        />
      </TableCell>
      <TableCell>
        <Link
          href={`#invoice-${r.id}`}
          onClick={(e: React.MouseEvent) => {
            e.preventDefault();
            e.stopPropagation();
            onOpen(r.id);
          }}
        >
          {r.number}
        </Link>
      </TableCell>
      <TableCell>{formatDisplayDate(r.invoiceDate)}</TableCell>
      <TableCell>{r.clientName || '—'}</TableCell>
      <TableCell className="tovrin-num">{formatRupeePaise(r.totalPaise)}</TableCell>
      <TableCell className="tovrin-num">{cancelled ? '—' : formatRupeePaise(r.balancePaise)}</TableCell>
      <TableCell>
        <ListTag type={tag.colour}>{tag.label}</ListTag>
        {showsPartPaidTag(r) && <ListTag type="blue">Partly paid</ListTag>}
      </TableCell>
      {erpnextCell !== undefined && <TableCell>{erpnextCell}</TableCell>}
      <TableCell className="tovrin-invoices__actions" onClick={(e: React.MouseEvent) => e.stopPropagation()}>
        <button
          type="button"
          className="cds--overflow-menu cds--overflow-menu--sm"
          aria-label={`Actions for invoice ${r.number}`}
          title={`Actions for invoice ${r.number}`}
          aria-haspopup="menu"
          aria-expanded={menuOpen}
          disabled={menuDisabled}
          onClick={(e) => onMenu(r, e.currentTarget)}
        >
          <OverflowMenuVertical className="cds--overflow-menu__icon" />
        </button>
      </TableCell>
    </TableRow>
  );
});
