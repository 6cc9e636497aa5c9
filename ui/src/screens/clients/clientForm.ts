// The client dialog's form: the free-text address split, the address composed from the lines
// (the core's rule, so that what the dialog shows is what gets stored), the checks and the
// record sent to save_client.

import { plainNumberText } from '../../invoice/numberText';
import { clientGstinError } from '../../invoice/validators';
import { GST_CATEGORY_LABELS, stateName } from '../../invoice/states';
import type { ClientInput as Client } from '../../app/records';

export interface AddressLines {
  addressLine1: string;
  addressLine2: string;
  city: string;
  stateCode: string;
  pincode: string;
}

const trim = (text: string | null | undefined): string => String(text ?? '').trim();

/** The address text the core composes from the lines. */
export function formatClientAddress(lines: AddressLines): string {
  const code = trim(lines.stateCode);
  const state = code === '' ? '' : (stateName(code) ?? '');
  const place = [trim(lines.city), state].filter((p) => p !== '').join(', ');
  const pincode = trim(lines.pincode);
  const tail = place !== '' && pincode !== '' ? `${place} - ${pincode}` : place || pincode;
  return [trim(lines.addressLine1), trim(lines.addressLine2), tail].filter((p) => p !== '').join('\n');
}

/** Whether any address line was typed in, even if only spaces: then the address is composed. */
export const hasAddressLines = (lines: AddressLines): boolean =>
  [lines.addressLine1, lines.addressLine2, lines.city, lines.pincode].some((p) => String(p ?? '') !== '');

/**
 * The address text to send: composed from the lines when one of them was typed in, else the
 * free text as it is. Lines of only spaces compose the empty address, which replaces a stored
 * free-text address: the user emptied the address by hand.
 */
export const addressToSave = (lines: AddressLines & { address: string }): string =>
  hasAddressLines(lines) ? formatClientAddress(lines) : lines.address;

export function splitFreeTextAddress(text: string): { addressLine1: string; addressLine2: string } {
  const lines = String(text ?? '')
    .split('\n')
    .map((l) => l.replace(/\r$/, '').trim())
    .filter((l) => l !== '');
  return { addressLine1: lines[0] ?? '', addressLine2: lines.slice(1).join(', ') };
}

export const isValidPincode = (text: string): boolean => /^[0-9]{6}$/.test(trim(text));

/** The form a client opens with, and whether its free-text address was split into lines. */
export function clientFormFor(client: Client): { form: Client; split: boolean } {
  const noLines = [client.addressLine1, client.addressLine2, client.city, client.pincode].every((p) => !p);
  if (noLines && trim(client.address) !== '') {
    return { form: { ...client, ...splitFreeTextAddress(client.address) }, split: true };
  }
  return { form: { ...client }, split: false };
}

/** The client dialog's fields: the form a client opens with, and its payment terms as typed. */
export type ClientFields = Client & { terms: string };

export function clientFields(client: Client): ClientFields {
  const { form } = clientFormFor(client);
  return { ...form, terms: termsText(form.paymentTermsDays) };
}

export type TermsParse = { ok: true; days: number | null } | { ok: false };

/** The payment-terms field: blank is the default terms (null), a number its whole days. */
export function parsePaymentTerms(text: string): TermsParse {
  const t = plainNumberText(text);
  if (t === '') return { ok: true, days: null };
  if (t === null) return { ok: false };
  return { ok: true, days: Math.trunc(Number(t)) || 0 };
}

export const TERMS_NOT_A_NUMBER = 'Enter a whole number of days, or leave it blank';

export interface ClientErrors {
  name?: string;
  gstin?: string;
  pincode?: string;
  terms?: string;
}

/**
 * The dialog's checks. `blocking` is the first failing check; `shown` holds the messages the
 * fields show now (the name only once a save was attempted, the GSTIN while it is non-blank).
 */
export function clientChecks(form: Client, termsText: string, attempted: boolean): { blocking: string | null; shown: ClientErrors } {
  const shown: ClientErrors = {};
  const failures: string[] = [];
  if (trim(form.name) === '') {
    failures.push('Client name is required');
    if (attempted) shown.name = 'Client name is required';
  }
  const gstin = clientGstinError(form.gstin, trim(form.stateCode));
  if (gstin) {
    failures.push(gstin);
    if (trim(form.gstin) !== '') shown.gstin = gstin;
  }
  if (trim(form.pincode) !== '' && !isValidPincode(form.pincode)) {
    failures.push('Pincode is 6 digits');
    shown.pincode = 'Pincode is 6 digits';
  }
  const terms = parsePaymentTerms(termsText);
  if (!terms.ok) {
    failures.push(TERMS_NOT_A_NUMBER);
    shown.terms = TERMS_NOT_A_NUMBER;
  } else if (terms.days !== null && (terms.days < 0 || terms.days > 365)) {
    failures.push('Between 0 and 365 days');
    shown.terms = 'Between 0 and 365 days';
  }
  return { blocking: failures[0] ?? null, shown };
}

/** The record save_client receives. */
export function clientForSave(form: Client, termsText: string): Client {
  const terms = parsePaymentTerms(termsText);
  return {
    ...form,
    name: trim(form.name),
    gstin: trim(form.gstin).toUpperCase(),
    address: addressToSave(form),
    paymentTermsDays: terms.ok ? terms.days : form.paymentTermsDays,
  };
}

export const termsText = (days: number | null | undefined): string => (days === null || days === undefined ? '' : String(days));

/** "City / State" of the list: the non-empty of the city and the state's name. */
export function placeText(client: Pick<Client, 'city' | 'stateCode'>): string {
  const place = [trim(client.city), stateName(client.stateCode) ?? ''].filter((p) => p !== '').join(', ');
  return place || '—';
}

export const categoryLabel = (category: string): string => GST_CATEGORY_LABELS[category] ?? category;

export function deleteClientText(name: string, invoiceCount: number | undefined): string {
  const n = invoiceCount ?? 0;
  const head = `Delete “${name}”?`;
  if (n <= 0) return `${head} No invoices refer to this client.`;
  const refer = n === 1 ? 'invoice refers' : 'invoices refer';
  return `${head} ${n} ${refer} to this client. They keep their own copy of the client's name, address and GSTIN, so they are not changed.`;
}
