import { describe, expect, it } from 'vitest';
import { exportFileName } from '../../../src/pdf/export/exportFileName';

describe('exportFileName', () => {
  const long = 'Client '.repeat(40).trim();
  const cases: Array<[string, [string, string, string, 'searchable' | 'flattened'], string]> = [
    ['forbidden characters become single hyphens', ['1/2025', 'ACME: Pvt/Ltd', '2025-04-01', 'searchable'], '1-2025_ACME-Pvt-Ltd_2025-04-01.pdf'],
    ['flattened adds -flat', ['1/2025', 'ACME: Pvt/Ltd', '2025-04-01', 'flattened'], '1-2025_ACME-Pvt-Ltd_2025-04-01-flat.pdf'],
    ['a reserved device name gets an underscore', ['', 'con', '', 'searchable'], '_con.pdf'],
    ['reserved names in any case, before the first dot', ['', 'LPT¹.x', '', 'searchable'], '_LPT¹.x.pdf'],
    ['a name that reduces to nothing is "invoice"', ['..', ' ?* ', '__', 'searchable'], 'invoice.pdf'],
    ['white space runs, spaces beside hyphens and control characters (a tab is one of them)', ['INV 7', 'A  B - C\u0001D', '2025-01-02', 'searchable'], 'INV 7_A B-C-D_2025-01-02.pdf'],
    ['a tab is a control character, so it becomes a hyphen', ['X', 'A\tB', 'D', 'searchable'], 'X_A-B_D.pdf'],
    ['leading and trailing dots, spaces and hyphens go', ['.-INV-8-.', ' Acme. ', '2025', 'searchable'], 'INV-8_Acme_2025.pdf'],
    ['decomposed letters are composed (NFC)', ['9', 'Cafe\u0301', 'd', 'searchable'], '9_Café_d.pdf'],
  ];
  it.each(cases)('%s', (_name, args, expected) => {
    expect(exportFileName(...args)).toBe(expected);
  });

  it('a 200-character client is shortened so the name stays within 120 and number and date stay whole', () => {
    const name = exportFileName('INV/2025/0001', long + long.slice(0, 80), '2025-04-01', 'searchable');
    const stem = name.slice(0, -'.pdf'.length);
    expect(stem.length).toBeLessThanOrEqual(120);
    expect(stem.startsWith('INV-2025-0001_Client')).toBe(true);
    expect(stem.endsWith('_2025-04-01')).toBe(true);
  });

  it('shortening never splits a surrogate pair', () => {
    const name = exportFileName('N', '😀'.repeat(100), 'D', 'searchable');
    expect(name).not.toMatch(/[\ud800-\udbff](?![\udc00-\udfff])/);
    expect(name.length - 4).toBeLessThanOrEqual(120);
  });
});
