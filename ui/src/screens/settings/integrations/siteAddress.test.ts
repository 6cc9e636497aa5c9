import { describe, expect, it } from 'vitest';
import { checkSiteAddress, isLocalHost } from './siteAddress';

const HTTPS_ONLY =
  'Use an https:// address. Plain http is only allowed for localhost, 127.0.0.1, *.localhost and *.test.';
const CREDENTIALS = 'Do not put credentials in the address; use the API key and secret fields.';

describe('checkSiteAddress', () => {
  it.each([
    // accepted, as the core accepts them
    ['  ledger.example  ', null],
    ['LEDGER.Example:443/', null],
    ['localhost:8000', null],
    ['http://127.0.0.1:8000/', null],
    ['http://shop.test', null],
    ['shop.test', null], // no scheme, a local host: http is supplied
    ['http://api.localhost.', null],
    ['http://api.localhost..', null], // every trailing dot goes, as in the core
    ['localhost..:8000', null],
    ['https://ledger.example/erp/?x=1#top', null],
    // refused
    ['', 'Enter the address of your ERPNext site.'],
    ['   ', 'Enter the address of your ERPNext site.'],
    ['http://ledger.example', HTTPS_ONLY],
    ['http://127.0.0.2', HTTPS_ONLY],
    ['http://[::1]:8000', HTTPS_ONLY],
    ['ftp://ledger.example', 'Use an https:// address.'],
    ['https://asha:pw@ledger.example', CREDENTIALS],
    ['https://asha@ledger.example', CREDENTIALS],
  ])('%j → %j', (text, message) => {
    expect(checkSiteAddress(text)).toBe(message);
  });

  it.each(['https://', 'ledger.example:abc', 'https://exa mple.com'])('refuses %j as not valid', (text) => {
    expect(checkSiteAddress(text)).toMatch(/^This is not a valid address, e\.g\. https:\/\//);
  });
});

describe('isLocalHost', () => {
  it.each([
    ['localhost', true],
    ['LOCALHOST.', true],
    ['a.b.localhost...', true],
    ['shop.test', true],
    ['127.0.0.1', true],
    ['127.0.0.2', false],
    ['0.0.0.0', false],
    ['localhost.example', false],
    ['test', false],
  ])('%j: %s', (host, local) => {
    expect(isLocalHost(host)).toBe(local);
  });
});
