import { describe, expect, it } from 'vitest';
import { parseRenderPrefs, renderPrefsText, sameRenderPrefs } from '../../src/pdf/model/renderPrefs';
import { chunkText, cleanText, textLines } from '../../src/pdf/model/text';
import { buildInvoiceDocModel, buildStoredInvoiceModel } from '../../src/pdf/model/docModel';
import { roleMinSize } from '../../src/pdf/model/typography';
import { buildLogoInfo, parseLogoMeta, resolveIncludesName, sniffImageSize } from '../../src/pdf/logo/logoInfo';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';

const hash = (c: string) => c.repeat(64);

describe('render preferences', () => {
  it.each(['', '{', '[]', 'null', '"x"'])('%j parses to the defaults', (text) => {
    expect(parseRenderPrefs(text)).toEqual({ version: 1, templateId: 'classic', pageSize: 'A4', margins: 'template' });
  });

  it('keeps only allowed values and known keys', () => {
    expect(parseRenderPrefs('{"templateId":"","pageSize":"A5","margins":"wide","version":7,"extra":1}')).toEqual(parseRenderPrefs(''));
    const fonts = Array.from({ length: 20 }, (_, i) => i.toString(16).padStart(2, '0').repeat(8));
    const p = parseRenderPrefs(JSON.stringify({
      templateId: 'marble', pageSize: 'LETTER', margins: 'narrow', logo: { show: true, useWordmark: 'yes' },
      fonts: { Now: fonts, Inter: [hash('a')], Gotham: ['XYZ', 'short'] },
    }));
    expect(p.templateId).toBe('marble');
    expect(p.logo).toEqual({ show: true });
    expect(p.fonts?.Now).toHaveLength(16);
    expect(Object.keys(p.fonts ?? {})).toEqual(['Now']);
    expect(parseRenderPrefs('{"logo":{"show":"no"}}').logo).toBeUndefined();
    expect(renderPrefsText(parseRenderPrefs('{"margins":"normal","templateId":"linea"}'))).toBe('{"version":1,"templateId":"linea","pageSize":"A4","margins":"normal"}');
    expect(sameRenderPrefs('', '{"version":1}')).toBe(true);
  });
});

describe('text cleaning', () => {
  it('cleans and splits texts', () => {
    expect(cleanText('A\u00a0\u00a0B\u200b')).toBe('A B');
    expect(cleanText('  a\tb\r\nc\u0007 ')).toBe('a b c');
    expect(textLines('one\r\n\r\n two \rthree')).toEqual(['one', 'two', 'three']);
  });

  it.each([
    ['accounts@selftest-studio.example', 12, ['accounts@', 'selftest-', 'studio.', 'example']],
    ['abcdefghij', 4, ['abcd', 'efgh', 'ij']],
    ['a.b.c', 0.5, ['a', '.', 'b', '.', 'c']],
    ['ab.cdefgh', 4, ['ab.', 'cdef', 'gh']],
  ])('chunkText(%j, %d)', (text, n, chunks) => {
    expect(chunkText(text, n)).toEqual(chunks);
  });

  it('lets small roles shrink to 7 pt at most', () => {
    expect(roleMinSize('body')).toBeCloseTo(8.55, 9);
    expect(roleMinSize('fine')).toBe(7);
    expect(roleMinSize({ face: 'x', weight: 400, size: 6 })).toBe(6);
  });
});

describe('document model', () => {
  const base = () => fixtureInvoice('INV-7', 3, true);

  it('prints tax lines by the supplier state', () => {
    const inv = base();
    const m = buildInvoiceDocModel({ invoice: { ...inv, vendorSnapshot: JSON.stringify({ ...sampleSupplier(true), vendorStateCode: '04' }) } });
    expect(m.totals.taxRows.map((r) => `${r.label} ${r.rateText}`)).toEqual(['CGST 9%', 'UTGST 9%']);
    const igst = buildInvoiceDocModel({ invoice: { ...inv, taxType: 'igst', igstAmount: 10 } });
    expect(igst.totals.taxRows).toEqual([{ label: 'IGST', rateText: '18%', amountText: '₹10.00' }]);
    const none = buildInvoiceDocModel({ invoice: { ...inv, taxType: 'none' } });
    expect(none.totals.taxRows).toEqual([]);
    expect(none.totals.taxableText).toBeUndefined();
    expect(none.totals.discountText).toBeUndefined();
  });

  it('fills placeholders and drops empty values', () => {
    const inv = base();
    const bank = { id: 1, label: '', bankName: 'B', accountName: '', accountNo: '1', branch: '', ifsc: 'X', isDefault: true };
    const m = buildInvoiceDocModel({
      invoice: { ...inv, clientName: '  ', vendorSnapshot: JSON.stringify({ vendorName: '' }), items: [{ ...inv.items[0], description: ' ' }, inv.items[1]] },
      vendor: sampleSupplier(true),
      bank,
    });
    expect(m.client.name).toBe('—');
    expect(m.supplier.name).toBe('Vendor');
    expect(m.items[0].descriptionLines).toEqual(['—']);
    expect(m.bank).toEqual({ accountName: 'Vendor', lines: [['Bank', 'B'], ['Account No.', '1'], ['IFSC', 'X']] });
    expect(m.client.posLabel).toBe('29 – Karnataka');
    expect(m.reverseCharge).toBe('Tax is payable on reverse charge: No');
    expect(m.items[0]).toMatchObject({ rateText: '₹1,200.00 per hour', rateShort: '₹1,200.00/hr', qtyText: '1 hr', amountText: '₹1,200.00' });
    expect(m.items[1].qtyText).toBe('1');
    expect('rateText' in m.items[1]).toBe(false);
    expect(m.meta.date).toBe('15 Sept 2026');
  });

  it('shows the supplier GSTIN only for a regular supplier or a tax invoice', () => {
    const inv = base();
    const snap = JSON.stringify({ ...sampleSupplier(true), gstRegistration: 'composition' });
    expect(buildInvoiceDocModel({ invoice: { ...inv, docType: 'invoice', vendorSnapshot: snap } }).slots.gstin).toBe(false);
    expect(buildInvoiceDocModel({ invoice: { ...inv, docType: 'tax_invoice', vendorSnapshot: snap } }).slots.gstin).toBe(true);
    const noHsn = buildInvoiceDocModel({ invoice: { ...inv, items: inv.items.map((i) => ({ ...i, hsnSac: '' })) } });
    expect(noHsn.slots.hsn).toBe(false);
  });

  it('reads logo and signature of a stored invoice, failing when they cannot be read', async () => {
    const png = 'data:image/png;base64,' + Buffer.from([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 1, 44, 0, 0, 0, 100]).toString('base64');
    const inv = { ...base(), signaturePath: 'assets/sig.png', vendorSnapshot: JSON.stringify({ ...sampleSupplier(true), logoPath: 'assets/logo.png', logoKnockoutPath: 'assets/ko.png' }) };
    const reads: string[] = [];
    const model = await buildStoredInvoiceModel(inv, sampleSupplier(true), async (p) => {
      reads.push(p);
      if (p === 'assets/ko.png') throw new Error('missing');
      return png;
    });
    expect(reads).toEqual(['assets/logo.png', 'assets/ko.png', 'assets/sig.png']);
    expect(model.logo).toMatchObject({ width: 300, height: 100, density: 0.5, kind: 'wordmark', hasKnockout: false });
    expect(model.signature.dataUri).toBe(png);
    await expect(buildStoredInvoiceModel(inv, null, async () => { throw new Error('Image not found'); })).rejects.toThrow('Image not found');
  });
});

describe('logo description', () => {
  it('parses stored measurements strictly', () => {
    const meta = { width: 10, height: 5, aspect: 2, inkDensity: 0.3, kind: 'mark', hasAlpha: 1 };
    expect(parseLogoMeta(JSON.stringify(meta))).toMatchObject({ kind: 'mark', hasAlpha: true, meanColor: [0, 0, 0], sourceWidth: 10 });
    expect(parseLogoMeta(JSON.stringify({ ...meta, kind: 'banner' }))).toBeNull();
    expect(parseLogoMeta(JSON.stringify({ ...meta, width: 0 }))).toBeNull();
    expect(parseLogoMeta('')).toBeNull();
    expect(resolveIncludesName('auto', 'wordmark')).toBe(true);
    expect(resolveIncludesName('auto', 'tall')).toBe(false);
    expect(resolveIncludesName('yes', 'mark')).toBe(true);
  });

  it('drops the knockout when it cannot be read and falls back to the image header', () => {
    const meta = JSON.stringify({ width: 10, height: 5, aspect: 2, inkDensity: 0.3, kind: 'mark', hasAlpha: true });
    expect(buildLogoInfo({ logoMeta: meta }, { printUri: 'data:,', knockoutUri: null })?.hasKnockout).toBe(false);
    expect(buildLogoInfo({ logoMeta: meta }, { printUri: 'data:,', knockoutUri: 'data:k' })).toMatchObject({ hasKnockout: true, knockoutDataUri: 'data:k' });
    expect(buildLogoInfo({ logoMeta: '' }, { printUri: 'data:image/png;base64,AAAA', knockoutUri: null })).toMatchObject({ width: 170, height: 54, kind: 'wordmark' });
    expect(buildLogoInfo({}, null)).toBeNull();
  });

  it('reads JPEG sizes past other segments', () => {
    const jpeg = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 11, 8, 0, 50, 0, 80, 3, 0, 0, 0]);
    expect(sniffImageSize('data:image/jpeg;base64,' + jpeg.toString('base64'))).toEqual({ width: 80, height: 50 });
    expect(sniffImageSize('data:image/jpeg;base64,' + Buffer.from([0xff, 0xd8, 0xff, 0xc4, 0, 2]).toString('base64'))).toBeNull();
    expect(sniffImageSize('nope')).toBeNull();
  });
});
