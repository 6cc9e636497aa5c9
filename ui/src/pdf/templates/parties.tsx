// The client and supplier blocks of the ledger, band, monolith and
// cobalt-stripe templates, and their heights as the planners add them up: an
// optional heading, the name, the lines under it in the body role, and the
// GSTIN (the client's also its place of supply). Each template gives its
// heading, roles and colours.

import type { InvoiceDocModel } from '../model/docModel';
import type { RoleRef } from '../model/typography';
import { FlowText } from '../kit/components';
import { measureRole } from '../kit/measure';
import { Gstin, gstMeasures, PlaceOfSupply } from '../gst/blocks';
import { chunkedLinesHeight, lead, linesHeight } from './pagePlan';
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

/** The client's lines under its name unless a template adds to them: the address. */
const clientAddress = (model: InvoiceDocModel): string[] => model.client.addressLines;

/** The client: heading, name, `lines` (the address by default), GSTIN and place of supply. */
export function ClientParty({ model, look, lines = clientAddress(model) }: { model: InvoiceDocModel; look: PartyLook; lines?: string[] }) {
  return (
    <>
      <Heading look={look} />
      <FlowText role={look.name.role} color={look.name.color} text={model.client.name} />
      <Lines texts={lines} role="body" color={look.color} />
      <Gstin model={model} party="client" color={look.color} />
      <PlaceOfSupply model={model} color={look.color} />
    </>
  );
}

/** The height of ClientParty at a width. */
export function clientPartyHeight(model: InvoiceDocModel, look: PartyLook, width: number, lines = clientAddress(model)): number {
  return headingHeight(look) + linesHeight([model.client.name], look.name.role, width) + linesHeight(lines, 'body', width)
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

/** The supplier: heading, name, address, phone, e-mail and PAN, and GSTIN; the phone and PAN on one line when `pairWidth` holds them. */
export function SupplierParty({ model, look, pairWidth }: { model: InvoiceDocModel; look: PartyLook; pairWidth?: number }) {
  const s = model.supplier;
  return (
    <>
      <Heading look={look} />
      <FlowText role={look.name.role} color={look.name.color} text={s.name} />
      <Lines texts={s.addressLines} role="body" color={look.color} />
      <Lines texts={contactTexts(s, pairWidth)} role="body" color={look.color} chunked />
      <Gstin model={model} color={look.color} />
    </>
  );
}

/** The height of SupplierParty at a width. */
export function supplierPartyHeight(model: InvoiceDocModel, look: PartyLook, width: number, pairWidth?: number): number {
  const s = model.supplier;
  return headingHeight(look) + linesHeight([s.name], look.name.role, width) + linesHeight(s.addressLines, 'body', width)
    + chunkedLinesHeight(contactTexts(s, pairWidth), 'body', width) + gstMeasures.gstinLines(model) * lead('body');
}
