// The client and supplier blocks of the ledger, band, monolith and
// cobalt-stripe templates, and their heights as the planners add them up: an
// optional heading, the name, the lines under it in the body role, and the
// GSTIN (the client's also its place of supply). Each template gives its
// heading, roles and colours.

import type { InvoiceDocModel } from '../model/docModel';
import { roleStyle, type RoleRef } from '../model/typography';
import { FlowText, useAvailableWidth } from '../kit/components';
import { chunkedFit, INDIC_SCRIPT, inkRoomAbove, measureRole } from '../kit/measure';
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

/** A text of a party block's stack (the name, the address lines, the contacts): its role, and whether it is drawn in chunks. */
interface Stacked {
  text: string;
  role: RoleRef;
  chunked?: boolean;
}

const bodyLines = (texts: readonly string[], chunked = false): Stacked[] => texts.filter(Boolean).map((text) => ({ text, role: 'body', chunked }));

/** The size a stacked text is drawn at in a width: ChunkedText's, for a contact or a text with a word wider than the width (FlowText). */
function drawnSize(t: Stacked, width: number): number {
  const chunked = t.chunked || t.text.split(' ').some((w) => w && measureRole(t.role, w) > width + 0.000001);
  return chunked ? chunkedFit(t.text, t.role, width).size : roleStyle(t.role).size;
}

/**
 * The room under each text of a stack that its last line's marks may reach into: above the ink of
 * the next text as drawn (a text in a script of India set on the Latin face's ascent reaches below
 * its box), none under the last.
 */
function stackRooms(stack: readonly Stacked[], width: number): number[] {
  return stack.map((t, i) => {
    const next = stack[i + 1];
    if (!next || !INDIC_SCRIPT.test(t.text)) return 0;
    return inkRoomAbove(next.role, next.text, { size: drawnSize(next, width) });
  });
}

/** The height of a stack, each text at the line height it is drawn with given the room under it. */
function stackHeight(stack: readonly Stacked[], width: number): number {
  const rooms = stackRooms(stack, width);
  return stack.reduce((h, t, i) => h + (t.chunked ? chunkedLines(t.text, t.role, width) : flowLines(t.text, t.role, width)) * lead(t.role, t.text, rooms[i]), 0);
}

/** The client's lines under its name unless a template adds to them: the address. */
const clientAddress = (model: InvoiceDocModel): string[] => model.client.addressLines;

/** The client's name and `lines`, one under the other. */
const clientStack = (model: InvoiceDocModel, look: PartyLook, lines: readonly string[]): Stacked[] => [{ text: model.client.name, role: look.name.role }, ...bodyLines(lines)];

/** The client: heading, name, `lines` (the address by default), GSTIN and place of supply. */
export function ClientParty({ model, look, lines = clientAddress(model) }: { model: InvoiceDocModel; look: PartyLook; lines?: string[] }) {
  const rooms = stackRooms(clientStack(model, look, lines), useAvailableWidth());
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
  return headingHeight(look) + stackHeight(clientStack(model, look, lines), width)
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

/** The supplier's name, address and contacts, one under the other. */
const supplierStack = (model: InvoiceDocModel, look: PartyLook, pairWidth?: number): Stacked[] =>
  [{ text: model.supplier.name, role: look.name.role }, ...bodyLines(model.supplier.addressLines), ...bodyLines(contactTexts(model.supplier, pairWidth), true)];

/** The supplier: heading, name, address, phone, e-mail and PAN, and GSTIN; the phone and PAN on one line when `pairWidth` holds them. */
export function SupplierParty({ model, look, pairWidth }: { model: InvoiceDocModel; look: PartyLook; pairWidth?: number }) {
  const s = model.supplier;
  const rooms = stackRooms(supplierStack(model, look, pairWidth), useAvailableWidth());
  const address = s.addressLines.filter(Boolean).length;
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
  return headingHeight(look) + stackHeight(supplierStack(model, look, pairWidth), width) + gstMeasures.gstinLines(model) * lead('body');
}
