import { describe, expect, it } from 'vitest';
import {
  clientGstinError, emailError, gstinCheckError, gstinError, gstinFormatError, ifscError, panError, phoneError, supplierGstinError,
} from '../../src/invoice/validators';

describe('field checks', () => {
  it.each([
    [panError, '', null],
    [panError, 'abcde1234f', null],
    [panError, 'ABCD1234F', 'Enter a valid PAN, e.g. ABCDE1234F'],
    [ifscError, 'test0000001', null],
    [ifscError, 'TEST1000001', 'Enter a valid IFSC, e.g. TEST0000001'],
    [gstinFormatError, 'na', null],
    [gstinFormatError, '99ABCDE1234F1ZW', null],
    [gstinFormatError, '29ABCDE1234F0ZW', 'Enter a valid 15-character GSTIN'],
    [gstinCheckError, '29AAAAA0000A1Z5', 'GSTIN check digit looks wrong (expected Y)'],
    [gstinCheckError, '29aaaaa0000a1z5', 'GSTIN check digit looks wrong (expected Y)'],
    [gstinCheckError, '29ABCDE1234F1ZW', null],
    [emailError, 'a@b.co', null],
    [emailError, 'a@b', 'Enter a valid email address'],
    [emailError, 'a b@c.d', 'Enter a valid email address'],
    [phoneError, '+91 (80) 400-12', null],
    [phoneError, '12345', 'Enter a valid phone number'],
    [phoneError, '12345x7', 'Enter a valid phone number'],
  ] as const)('%o(%j)', (fn, text, message) => {
    expect((fn as (t: string) => string | null)(text)).toBe(message);
  });

  it('checks GSTINs against the PAN and the state', () => {
    expect(gstinError('29ABCDE1234F1ZW', 'abcde1234f')).toBeNull();
    expect(gstinError('29ABCDE1234F1ZW', 'ZZZZZ1234F')).toBe('GSTIN does not contain the PAN');
    expect(supplierGstinError('unregistered', '', '', '29')).toBeNull();
    expect(supplierGstinError('regular', ' ', '', '29')).toBe('A registered business needs a GSTIN');
    expect(supplierGstinError('regular', 'NA', '', '29')).toBe('GSTIN starts with NA, but your state code is 29');
    expect(supplierGstinError('regular', '29ABCDE1234F1ZW', 'ABCDE1234F', '27')).toBe('GSTIN starts with 29, but your state code is 27');
    expect(clientGstinError('29ABCDE1234F1ZW', '07')).toBe('GSTIN starts with 29, but the state is 07');
    expect(clientGstinError('NA', '07')).toBeNull();
    expect(clientGstinError('29ABCDE1234F1ZW', '')).toBeNull();
  });
});
