// The client and supplier blocks of the ledger, band, monolith and
// cobalt-stripe templates, and their heights as the planners add them up: an
// optional heading, the name, the lines under it in the body role, and the
// GSTIN (the client's also its place of supply). Each template gives its
// heading, roles and colours.

import type { InvoiceDocModel } from '../model/docModel';
import type { RoleRef } from '../model/typography';
import { FlowText, useAvailableWidth } from '../kit/components';
import { measureRole } from '../kit/measure';
import { stackRooms, type TextUnder } from '../kit/roomUnder';
import { Gstin, gstMeasures, PlaceOfSupply } from '../gst/blocks';
import { chunkedLines, flowLines, lead } from './pagePlan';
import { Lines } from './parts';
import { BlockHeading, blockHeadingHeight, type BlockHeadingSpec } from './blockHeading';

/** How a template draws a party block. */
export interface PartyLook {
  heading?: BlockHeadingSpec;
  name: { role: RoleRef; color?: string };
  /** Colour of the lines under the name. */
  color?: string;
}

const Heading = ({ look }: { look: PartyLook }) => (look.heading ? <BlockHeading heading={look.heading} /> : null);

const headingHeight = (look: PartyLook): number => (look.heading ? blockHeadingHeight(look.heading) : 0);

const stacked = (texts: ReadonlyArray<string | undefined | false>, role: RoleRef, width: number, as: TextUnder['as'] = 'flow'): TextUnder[] =>
  texts.map((text) => ({ text, role, width, as }));

/** The height of a stack, each text at the line height it is drawn with given the room under it (`rooms`, stackRooms). */
function stackHeight(stack: readonly TextUnder[], rooms: readonly number[]): number {
  return stack.reduce((h, t, i) => (t.text
    ? h + (t.as === 'chunked' ? chunkedLines(t.text, t.role, t.width) : flowLines(t.text, t.role, t.width)) * lead(t.role, t.text, rooms[i])
    : h), 0);
}

/** The client's lines under its name unless a template adds to them: the address. */
const clientAddress = (model: InvoiceDocModel): string[] => model.client.addressLines;

/** The client's name and `lines`, one under the other; none is measured under the last. */
const clientStack = (model: InvoiceDocModel, look: PartyLook, lines: readonly string[], width: number): TextUnder[] =>
  [{ text: model.client.name, role: look.name.role, width, as: 'flow' }, ...stacked(lines, 'body', width)];

/** The client: heading, name, `lines` (the address by default), GSTIN and place of supply. */
export function ClientParty({ model, look, lines = clientAddress(model) }: { model: InvoiceDocModel; look: PartyLook; lines?: string[] }) {
  const rooms = stackRooms(clientStack(model, look, lines, useAvailableWidth()), 0);
  return (
    <>
      <Heading look={look} />
      <FlowText role={look.name.role} color={look.name.color} text={model.client.name} roomBelow={rooms[0]} />
      <Lines texts={lines} role="body" color={look.color} rooms={rooms.slice(1)} />
      <Gstin model={model} party="client" color={look.color} />
      <PlaceOfSupply model={model} color={look.color} />
    </>
  );
}

/** The height of ClientParty at a width. */
export function clientPartyHeight(model: InvoiceDocModel, look: PartyLook, width: number, lines = clientAddress(model)): number {
  const stack = clientStack(model, look, lines, width);
  return headingHeight(look) + stackHeight(stack, stackRooms(stack, 0))
    + (gstMeasures.gstinLines(model, 'client') + gstMeasures.placeOfSupplyLines(model, 'body', width)) * lead('body');
}

const CONTACT_JOIN = '  ·  ';

/**
 * The supplier's phone, e-mail and PAN: texts without spaces, drawn in chunks.
 * With `pairWidth`, the phone and the PAN share a line when they fit on one that wide.
 */
function contactTexts(s: InvoiceDocModel['supplier'], pairWidth?: number): string[] {
  const pan = s.pan ? `PAN: ${s.pan}` : '';
  const paired = `${s.phone}${CONTACT_JOIN}${pan}`;
  if (pairWidth && s.phone && pan && measureRole('body', paired) + 2 <= pairWidth) return [paired, s.email];
  return [s.phone, s.email, pan];
}

/** The supplier's name, address and contacts, one under the other; none is measured under the last. */
const supplierStack = (model: InvoiceDocModel, look: PartyLook, width: number, pairWidth?: number): TextUnder[] => [
  { text: model.supplier.name, role: look.name.role, width, as: 'flow' },
  ...stacked(model.supplier.addressLines, 'body', width), ...stacked(contactTexts(model.supplier, pairWidth), 'body', width, 'chunked'),
];

/** The supplier: heading, name, address, phone, e-mail and PAN, and GSTIN; the phone and PAN on one line when `pairWidth` holds them. */
export function SupplierParty({ model, look, pairWidth }: { model: InvoiceDocModel; look: PartyLook; pairWidth?: number }) {
  const s = model.supplier;
  const rooms = stackRooms(supplierStack(model, look, useAvailableWidth(), pairWidth), 0);
  const address = s.addressLines.length;
  return (
    <>
      <Heading look={look} />
      <FlowText role={look.name.role} color={look.name.color} text={s.name} roomBelow={rooms[0]} />
      <Lines texts={s.addressLines} role="body" color={look.color} rooms={rooms.slice(1, 1 + address)} />
      <Lines texts={contactTexts(s, pairWidth)} role="body" color={look.color} chunked rooms={rooms.slice(1 + address)} />
      <Gstin model={model} color={look.color} />
    </>
  );
}

/** The height of SupplierParty at a width. */
export function supplierPartyHeight(model: InvoiceDocModel, look: PartyLook, width: number, pairWidth?: number): number {
  const stack = supplierStack(model, look, width, pairWidth);
  return headingHeight(look) + stackHeight(stack, stackRooms(stack, 0)) + gstMeasures.gstinLines(model) * lead('body');
}
