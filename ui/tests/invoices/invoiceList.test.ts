import { describe, expect, it } from 'vitest';
import {
  DEFAULT_FILTERS, MONTH_OPTIONS, clientOptions, filterRows, financialYearOptions, keepListed, listTotals, nextSort,
  showsPartPaidTag, sortRows, yearSummary, type Filters, type StatusFilter,
} from '../../src/screens/invoices/invoiceList';
import type { InvoiceListRow } from '../../src/screens/invoices/records';
import { pageOf } from '../../src/screens/shared/list/paging';

let nextId = 1;
function row(over: Partial<InvoiceListRow>): InvoiceListRow {
  return {
    id: nextId++, number: 'INV-1', invoiceDate: '2026-05-01', dueDate: '', clientName: 'Acme', total: 0, status: 'issued',
    createdAt: '', poNumber: '', totalPaise: 100000, paidPaise: 0, tdsPaise: 0, balancePaise: 100000, paymentStatus: 'unpaid',
    ...over,
  };
}

const unpaid = row({ number: 'A-1' });
const overdueNothing = row({ number: 'A-2', paymentStatus: 'overdue' });
const overduePart = row({ number: 'A-3', paymentStatus: 'overdue', tdsPaise: 10000, balancePaise: 90000 });
const part = row({ number: 'A-4', paymentStatus: 'partially_paid', paidPaise: 50000, balancePaise: 50000 });
const paid = row({ number: 'A-5', paymentStatus: 'paid', paidPaise: 100000, balancePaise: 0 });
const cancelled = row({ number: 'A-6', status: 'cancelled', paymentStatus: 'none', balancePaise: 0 });
const ALL = [unpaid, overdueNothing, overduePart, part, paid, cancelled];

const only = (f: Partial<Filters>, rows = ALL) => filterRows(rows, { ...DEFAULT_FILTERS, ...f }).map((r) => r.number);

describe('filters', () => {
  it.each<[StatusFilter, string[]]>([
    ['all', ['A-1', 'A-2', 'A-3', 'A-4', 'A-5', 'A-6']],
    ['issued', ['A-1', 'A-2', 'A-3', 'A-4', 'A-5']],
    ['unpaid', ['A-1', 'A-2']],
    ['partially_paid', ['A-3', 'A-4']],
    ['paid', ['A-5']],
    ['overdue', ['A-2', 'A-3']],
    ['cancelled', ['A-6']],
  ])('status %s', (status, numbers) => expect(only({ status })).toEqual(numbers));

  it('searches number, client and PO number without matching across them', () => {
    const rows = [
      row({ number: 'INV-7', clientName: 'Zed', poNumber: '' }),
      row({ number: 'X-1', clientName: 'Globex Ltd', poNumber: 'po-55' }),
    ];
    expect(only({ search: '  GLOBEX ' }, rows)).toEqual(['X-1']);
    expect(only({ search: 'PO-55' }, rows)).toEqual(['X-1']);
    expect(only({ search: 'inv' }, rows)).toEqual(['INV-7']);
    expect(only({ search: '7zed' }, rows)).toEqual([]); // number and client are not one text
    expect(only({ search: '   ' }, rows)).toEqual(['INV-7', 'X-1']);
    // A name stored decomposed ("e" and a combining accent) is found by the name typed composed.
    expect(only({ search: 'café' }, [row({ number: 'C-1', clientName: 'Cafe\u0301 Coffee' }), row({ number: 'C-2' })])).toEqual(['C-1']);
  });

  it('places dates in financial years and months, malformed dates in none', () => {
    const rows = [
      row({ number: 'M31', invoiceDate: '2026-03-31' }),
      row({ number: 'A01', invoiceDate: '2026-04-01' }),
      row({ number: 'A25', invoiceDate: '2025-04-10' }),
      row({ number: 'BAD', invoiceDate: '2026-4-1' }),
    ];
    expect(only({ fy: 2025 }, rows)).toEqual(['M31', 'A25']);
    expect(only({ fy: 2026 }, rows)).toEqual(['A01']);
    expect(only({ month: 4 }, rows)).toEqual(['A01', 'A25']);
    expect(only({ fy: 2026, month: 4 }, rows)).toEqual(['A01']);
  });

  it('matches a client by its name, also when stored with spaces around it or its accents in another form', () => {
    const rows = [row({ number: 'C1', clientName: ' Acme ' }), row({ number: 'C2', clientName: 'Acme Corp' })];
    expect(clientOptions(rows)).toEqual(['Acme', 'Acme Corp']);
    expect(only({ client: 'Acme' }, rows)).toEqual(['C1']);
    const cafes = [row({ number: 'K1', clientName: 'Café' }), row({ number: 'K2', clientName: 'Cafe\u0301' })];
    expect(clientOptions(cafes)).toEqual(['Café']);
    expect(only({ client: 'Café' }, cafes)).toEqual(['K1', 'K2']);
  });
});

describe('sorting', () => {
  const numbers = (rows: InvoiceListRow[]) => rows.map((r) => r.number);

  it('lists statuses ascending as overdue, unpaid, partly paid, paid, cancelled', () => {
    expect(numbers(sortRows([cancelled, paid, part, unpaid, overdueNothing], { key: 'status', dir: 'asc' }))).toEqual([
      'A-2', 'A-1', 'A-4', 'A-5', 'A-6',
    ]);
  });

  it('breaks ties by id descending in both directions', () => {
    const a = row({ totalPaise: 5 });
    const b = row({ totalPaise: 5 });
    const c = row({ totalPaise: 9 });
    expect(sortRows([a, c, b], { key: 'total', dir: 'asc' }).map((r) => r.id)).toEqual([b.id, a.id, c.id]);
    expect(sortRows([a, c, b], { key: 'total', dir: 'desc' }).map((r) => r.id)).toEqual([c.id, b.id, a.id]);
  });

  it('compares numbers and clients naturally, ignoring case and accents', () => {
    const rows = ['INV-10', 'INV-9', 'inv-100', 'INV-1'].map((number) => row({ number }));
    expect(numbers(sortRows(rows, { key: 'number', dir: 'asc' }))).toEqual(['INV-1', 'INV-9', 'INV-10', 'inv-100']);
    const clients = ['Zeta', 'éclair', 'Alpha'].map((clientName) => row({ clientName }));
    expect(sortRows(clients, { key: 'client', dir: 'asc' }).map((r) => r.clientName)).toEqual(['Alpha', 'éclair', 'Zeta']);
  });

  it.each([
    [{ key: 'date', dir: 'desc' }, 'date', { key: 'date', dir: 'asc' }],
    [{ key: 'date', dir: 'asc' }, 'number', { key: 'number', dir: 'asc' }],
    [{ key: 'number', dir: 'asc' }, 'balance', { key: 'balance', dir: 'desc' }],
    [{ key: 'number', dir: 'asc' }, 'status', { key: 'status', dir: 'asc' }],
  ] as const)('from %j a click on %s gives %j', (from, key, to) => expect(nextSort(from, key)).toEqual(to));
});

describe('pages, totals and the year summary', () => {
  it('clamps the page to the last one', () => {
    const rows = Array.from({ length: 60 }, (_, i) => i);
    expect(pageOf(rows, 3, 25)).toEqual({ page: 3, rows: rows.slice(50) });
    expect(pageOf(rows, 9, 50).page).toBe(2);
    expect(pageOf([], 4, 25)).toEqual({ page: 1, rows: [] });
  });

  it('counts cancelled invoices but leaves their amounts out', () => {
    const c = row({ status: 'cancelled', totalPaise: 999, paidPaise: 999, balancePaise: 0, paymentStatus: 'none' });
    expect(listTotals([part, paid, c])).toEqual({
      count: 3, invoicedPaise: 200000, receivedPaise: 150000, tdsPaise: 0, outstandingPaise: 50000,
    });
  });

  it('summarises the current financial year in India, already the next one at 20:00 UTC on 31 March', () => {
    const rows = [
      row({ invoiceDate: '2026-04-01', paymentStatus: 'overdue', balancePaise: 70000 }),
      row({ invoiceDate: '2026-03-31', paymentStatus: 'overdue', balancePaise: 30000 }),
      row({ invoiceDate: '2026-04-02', status: 'cancelled', paymentStatus: 'none', balancePaise: 0 }),
    ];
    const now = new Date('2026-03-31T20:00:00Z');
    const s = yearSummary(rows, 'all', now);
    expect(s).toMatchObject({ year: 2026, count: 2, invoicedPaise: 100000, overduePaise: 70000, overdueCount: 1 });
    expect(yearSummary(rows, 2025, now)).toMatchObject({ year: 2025, count: 1, overduePaise: 30000 });
    expect(financialYearOptions([row({ invoiceDate: '2023-06-01' }), row({ invoiceDate: 'x' })], now)).toEqual([2026, 2023]);
  });

  it('offers months from April to March', () => {
    expect(MONTH_OPTIONS.map((m) => m.label).join(' ')).toBe(
      'April May June July August September October November December January February March',
    );
  });

  it('keeps the selection of invoices still listed', () => {
    expect([...keepListed(new Set([unpaid.id, 999, paid.id]), [paid, unpaid])].sort()).toEqual([unpaid.id, paid.id].sort());
  });

  it('adds the part-paid tag only to overdue invoices with something received', () => {
    expect([overdueNothing, overduePart, part, cancelled].map(showsPartPaidTag)).toEqual([false, true, false, false]);
  });
});
