// The editor's form rules: a fresh form, picking a client or a preset, the checks before issuing
// and the invoice input sent to the core.

import { addDays, todayLocal } from '../../invoice/dates';
import { invoiceHeadOf } from '../../invoice/invoiceHead';
import { BLANK_LINE, draftPayload, expectedTaxType } from '../../invoice/preview';
import type { FormLine, InvoiceForm, Settings } from '../../invoice/types';
import { isValidUnit } from '../../invoice/units';
import { gstinError } from '../../invoice/validators';
import type { Client, InvoiceInput, ItemPreset } from '../../app/records';
import type { Finding } from '../../pdf/audit/audit';
import { unprintableText } from '../../pdf/audit/unprintable';
import { LINE_MONEY_RANGE, MONEY_RANGE, TAX_RATE_RANGE, numberRangeError } from '../shared/fields/numberRange';
import { wholeNameFirst } from '../shared/fields/wholeName';
import { entriesHolding, searchTexts } from '../shared/list/searchForm';

type EditorSettings = Pick<
  Settings,
  'paymentTermsDays' | 'vendorStateCode' | 'defaultHsnSac' | 'defaultTaxRate' | 'defaultBankId' | 'signaturePath' | 'gstRegistration'
>;

/** The form as its draft holds it, as text: equal texts are the same draft. */
export const snapshotOf = (form: InvoiceForm): string => JSON.stringify(draftPayload(form));

export const blankLine = (settings: Pick<Settings, 'defaultHsnSac'>): FormLine => ({ ...BLANK_LINE, hsnSac: settings.defaultHsnSac ?? '' });

export function freshForm(settings: EditorSettings, today: string = todayLocal()): InvoiceForm {
  return {
    invoiceDate: today,
    dueDate: addDays(today, settings.paymentTermsDays),
    clientId: null,
    clientName: '',
    clientAddress: '',
    clientGstin: '',
    poNumber: '',
    placeOfSupply: settings.vendorStateCode,
    saveClient: false,
    items: [blankLine(settings)],
    discount: 0,
    taxRate: settings.defaultTaxRate,
    reverseCharge: false,
    bankId: settings.defaultBankId,
    signaturePath: settings.signaturePath,
    notes: '',
  };
}

/** A new invoice date moves the due date by the settings' terms (not the client's). */
export const withInvoiceDate = (form: InvoiceForm, date: string, settings: Pick<Settings, 'paymentTermsDays'>): InvoiceForm => ({
  ...form,
  invoiceDate: date,
  dueDate: addDays(date, settings.paymentTermsDays),
});

export function withClient(form: InvoiceForm, client: Client): InvoiceForm {
  const next: InvoiceForm = {
    ...form,
    clientId: client.id,
    clientName: client.name,
    clientAddress: client.address,
    clientGstin: client.gstin,
    poNumber: client.poNumber,
  };
  if (client.stateCode) next.placeOfSupply = client.stateCode;
  if (form.notes.trim() === '' && client.defaultNotes) next.notes = client.defaultNotes;
  if (client.paymentTermsDays !== null && client.paymentTermsDays !== undefined) {
    next.dueDate = addDays(form.invoiceDate, client.paymentTermsDays);
  }
  return next;
}

const clientText = searchTexts((c: Client) => [c.name, c.gstin]);
const presetText = searchTexts((p: ItemPreset) => [p.description]);

/** Saved clients whose name or GSTIN contains the typed text; a client whose whole name it is comes first. */
export const matchingClients = (clients: readonly Client[], typed: string): Client[] =>
  wholeNameFirst(entriesHolding(clients, typed, clientText), typed, (c) => [c.name]);

/** Item presets whose description contains the typed text; a preset whose whole description it is comes first. */
export const matchingPresets = (presets: readonly ItemPreset[], typed: string): ItemPreset[] =>
  wholeNameFirst(entriesHolding(presets, typed, presetText), typed, (p) => [p.description]);

export function lineFromPreset(preset: ItemPreset, settings: Pick<Settings, 'defaultHsnSac'>): FormLine {
  const rupees = preset.ratePaise / 100;
  return {
    description: preset.description,
    mode: preset.mode,
    unit: preset.unit,
    quantity: 1,
    rate: preset.mode === 'rate' ? rupees : 0,
    amount: preset.mode === 'fixed' ? rupees : 0,
    sortOrder: 0,
    hsnSac: preset.hsnSac || settings.defaultHsnSac || '',
  };
}

const isEmptyLine = (l: FormLine): boolean => l.description.trim() === '' && !l.amount && !l.rate;

/** A preset replaces the single empty line of a fresh form; otherwise it is appended. */
export function withPreset(form: InvoiceForm, preset: ItemPreset, settings: Pick<Settings, 'defaultHsnSac'>): InvoiceForm {
  const line = lineFromPreset(preset, settings);
  const items = form.items.length === 1 && isEmptyLine(form.items[0]) ? [line] : [...form.items, line];
  return { ...form, items };
}

/** What stops "Issue & export" before anything is sent, in the order the user should fix it. */
/** The first number of the form outside its range, as "label: sentence" (the tax rate only for a registered supplier). */
export function formNumberProblem(form: InvoiceForm, registered: boolean): string | null {
  const discount = numberRangeError(form.discount, MONEY_RANGE);
  if (discount) return `Discount (₹): ${discount}`;
  const rate = registered ? numberRangeError(form.taxRate, TAX_RATE_RANGE) : null;
  if (rate) return `Tax rate (%): ${rate}`;
  for (const [i, line] of form.items.entries()) {
    const [label, value] = line.mode === 'rate' ? ['rate', line.rate] : ['amount', line.amount];
    const problem = numberRangeError(value, LINE_MONEY_RANGE);
    if (problem) return `Line ${i + 1} ${label} (₹): ${problem}`;
  }
  return null;
}

export interface IssueChecks {
  registered?: boolean;
  /** A number field's problem as the field shows it, which its number alone may not tell ("5e"). */
  shownNumberProblem?: string | null;
}

export function issueBlocker(form: InvoiceForm, invalidQuantities: number, checks: IssueChecks = {}): string | null {
  const gstin = gstinError(form.clientGstin);
  if (gstin) return `Client GSTIN: ${gstin}`;
  if (invalidQuantities > 0) return 'A quantity is not a number. Fix the line items marked in red.';
  const numbers = checks.shownNumberProblem ?? formNumberProblem(form, checks.registered ?? true);
  if (numbers) return numbers;
  if (form.items.some((l) => l.mode === 'rate' && !isValidUnit(l.unit))) {
    return 'A line item has no valid unit. Pick one, or type a custom unit.';
  }
  return null;
}

/**
 * The reason the preview refuses issuing, if any: characters that no font can print (the layout
 * finding that names them). Such an invoice would go out with empty boxes where the text is.
 */
export function printBlocker(issues: ReadonlyArray<Pick<Finding, 'code' | 'message'>>): string | null {
  const text = unprintableText(issues);
  return text ? `${text}. Remove or replace these characters before issuing.` : null;
}

/**
 * The GST category of the saved client the form names, which decides the tax type with the states:
 * null when the form names none (a client typed by hand) or one that is no longer listed, as the
 * core reads it.
 */
export const linkedClientCategory = (form: Pick<InvoiceForm, 'clientId'>, clients: readonly Pick<Client, 'id' | 'gstCategory'>[]): string | null =>
  form.clientId === null ? null : (clients.find((c) => c.id === form.clientId)?.gstCategory ?? null);

/** What the core is sent to issue the form; `clientCategory` is the form's `linkedClientCategory`. */
export function invoiceInputOf(
  form: InvoiceForm,
  settings: Pick<Settings, 'gstRegistration' | 'vendorStateCode'>,
  clientCategory: string | null,
  draftId: number | null,
): InvoiceInput {
  const registered = settings.gstRegistration !== 'unregistered';
  return {
    ...invoiceHeadOf(form),
    placeOfSupplyStateCode: form.placeOfSupply,
    discount: form.discount,
    taxType: expectedTaxType(settings, form.placeOfSupply, clientCategory),
    taxRate: form.taxRate,
    reverseCharge: registered && form.reverseCharge,
    bankAccountId: form.bankId,
    signaturePath: form.signaturePath,
    notes: form.notes,
    saveClient: form.saveClient,
    draftId,
    items: form.items.map((l, i) => ({ ...l, sortOrder: i })),
  };
}

/** A number field's entry: empty or not a number counts as 0. */
export const draftsHintText = (count: number): string => `You have ${count} unfinished draft${count === 1 ? '' : 's'}`;

const timeFormat = new Intl.DateTimeFormat('en-GB', { hour: '2-digit', minute: '2-digit', hour12: false });
const dateFormat = new Intl.DateTimeFormat('en-GB', { day: '2-digit', month: '2-digit', year: 'numeric' });

export const saveTimeText = (d: Date): string => timeFormat.format(d);

/** "Last edited" of the drafts list: dd/mm/yyyy HH:MM, or the text unchanged when it is not a time. */
export function draftTimeText(text: string): string {
  const d = new Date(text);
  if (Number.isNaN(d.getTime())) return text;
  return `${dateFormat.format(d)} ${timeFormat.format(d)}`;
}
