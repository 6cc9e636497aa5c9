// The site address check of the settings form: the same rules the core applies when it saves.

export const EXAMPLE_SITE_ADDRESS = 'https://erp.example.com';

/**
 * A host that may use plain http. Trailing dots go first, all of them, as in the core:
 * "api.localhost." and "localhost.." are local.
 */
export function isLocalHost(host: string): boolean {
  const h = host.replace(/\.+$/, '').toLowerCase();
  return h === 'localhost' || h === '127.0.0.1' || h.endsWith('.localhost') || h.endsWith('.test');
}

/** The message for an address the core would refuse, or null. */
export function checkSiteAddress(text: string): string | null {
  let address = text.trim();
  if (address === '') return 'Enter the address of your ERPNext site.';
  if (!address.includes('://')) {
    const host = address.split(/[/:]/, 1)[0];
    address = `${isLocalHost(host) ? 'http' : 'https'}://${address}`;
  }
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return `This is not a valid address, e.g. ${EXAMPLE_SITE_ADDRESS}`;
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') return 'Use an https:// address.';
  if (url.protocol === 'http:' && !isLocalHost(url.hostname)) {
    return 'Use an https:// address. Plain http is only allowed for localhost, 127.0.0.1, *.localhost and *.test.';
  }
  if (url.username !== '' || url.password !== '') {
    return 'Do not put credentials in the address; use the API key and secret fields.';
  }
  return null;
}
