// The exported files byte for byte against golden copies, and read back by Python's csv and
// json modules. UPDATE_GOLDEN=1 rewrites the golden copies (look at the diff before committing).
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { DEFAULT_FILTERS, sortRows } from '../../src/screens/invoices/invoiceList';
import { invoiceCsv, invoiceJson, invoiceRecord } from '../../src/screens/invoices/invoiceExport';
import { LEDGER_COLUMNS, ledgerCsv, ledgerJson, ledgerRecords } from '../../src/screens/invoices/ledgerExport';
import { CLIENTS, INVOICES, LEDGER_ROWS, LIST_ROWS, PAYMENTS } from './fixtures';

const golden = (name: string) => join(__dirname, 'golden', name);

const records = INVOICES.map((inv) => invoiceRecord(inv, PAYMENTS[inv.id], CLIENTS.find((c) => c.id === inv.clientId)));
const listed = sortRows(LIST_ROWS, { key: 'number', dir: 'asc' });
const ledger = ledgerRecords(listed, LEDGER_ROWS);
const filters = { ...DEFAULT_FILTERS, search: 'inv' };

const FILES: Record<string, string> = {
  'invoices.json': invoiceJson(records),
  'invoices-lines.csv': invoiceCsv(records),
  'history.csv': ledgerCsv(ledger),
  'history.json': ledgerJson(ledger, filters, new Date('2026-04-20T08:15:30.123Z')),
};

if (process.env.UPDATE_GOLDEN) {
  for (const [name, text] of Object.entries(FILES)) writeFileSync(golden(name), text);
}

describe('exported files', () => {
  it.each(Object.keys(FILES))('%s matches its golden copy byte for byte', (name) => {
    expect(Buffer.from(FILES[name], 'utf8').equals(readFileSync(golden(name)))).toBe(true);
  });

  it('reads back through Python csv and json to the same values', () => {
    const python = ['python3', 'python'].find((p) => {
      try {
        execFileSync(p, ['--version']);
        return true;
      } catch {
        return false;
      }
    });
    if (!python) return; // no interpreter on this machine
    const paths = Object.keys(FILES).map(golden);
    expect(paths.every(existsSync)).toBe(true);
    const read = JSON.parse(execFileSync(python, [join(__dirname, 'read_back.py'), ...paths], { encoding: 'utf8' }));

    expect(read[golden('invoices.json')]).toEqual(JSON.parse(JSON.stringify(records)));
    expect(read[golden('history.json')].rows).toEqual(ledger);
    expect(read[golden('history.json')].filters).toEqual(filters);

    // CSV: the cells a spreadsheet sees are the values, with the formula guard on text cells.
    const history: string[][] = read[golden('history.csv')];
    expect(history[0]).toEqual(LEDGER_COLUMNS.map((c) => c.header));
    expect(history.slice(1).map((row) => row[3])).toEqual(["'=Acme, Ltd", 'Bharat Traders', "'  ＝HYPERLINK(\"x\")"]);
    expect(history.slice(1).map((row) => row[9])).toEqual(['4100.50', '500.00', '']);

    const lines: string[][] = read[golden('invoices-lines.csv')];
    expect(lines).toHaveLength(1 + 3 + 1 + 1);
    expect(lines.every((row) => row.length === 28)).toBe(true);
    expect(lines.slice(1, 4).map((row) => row[16])).toEqual(["'=x", 'Design, layout', 'Printing']);
    expect(lines[1][9]).toBe("'=Acme, Ltd");
    expect(lines[3].slice(18, 20)).toEqual(['1', '']);
  });
});

describe('the line CSV', () => {
  const lines = invoiceCsv(records).slice(1).split('\r\n');

  it('fills the invoice amounts on the first row of an invoice only', () => {
    const amounts = lines.slice(1, 4).map((l) => l.split(',').slice(-6).join(','));
    expect(amounts).toEqual(['100.00,369.05,0.00,369.05,0.00,4838.60', ',,,,,', ',,,,,']);
  });

  it('writes one row for an invoice without lines, with an empty line number', () => {
    const last = lines[lines.length - 2];
    expect(last.startsWith('INV/2026-0003,')).toBe(true);
    expect(last.endsWith(',,,,,,,0.00,0.00,0.00,0.00,0.00,0.00')).toBe(true);
    expect(lines[lines.length - 1]).toBe(''); // the text ends with CR LF
  });
});
