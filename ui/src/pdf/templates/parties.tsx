// The client and supplier blocks of the ledger, band, monolith and
// cobalt-stripe templates, and their heights as the planners add them up: an
// optional heading, the name, the lines under it in the body role, and the
// GSTIN (the client's also its place of supply). Each template gives its
// heading, roles and colours.

import type { InvoiceDocModel } from '../model/docModel';
import type { RoleRef } from '../model/typography';
import { FlowText } from '../kit/components';
import { Gstin, gstMeasures, PlaceOfSupply } from '../gst/blocks';
import { lead, linesHeight } from './pagePlan';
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

/** The supplier's phone, e-mail and PAN: texts without spaces, drawn in chunks. */
const contactTexts = (s: InvoiceDocModel['supplier']): string[] => [s.phone, s.email, s.pan ? `PAN: ${s.pan}` : ''];

/** The supplier: heading, name, address, phone, e-mail and PAN, and GSTIN. */
export function SupplierParty({ model, look }: { model: InvoiceDocModel; look: PartyLook }) {
  const s = model.supplier;
  return (
    <>
      <Heading look={look} />
      <FlowText role={look.name.role} color={look.name.color} text={s.name} />
      <Lines texts={s.addressLines} role="body" color={look.color} />
      <Lines texts={contactTexts(s)} role="body" color={look.color} chunked />
      <Gstin model={model} color={look.color} />
    </>
  );
}

/** The height of SupplierParty at a width. */
export function supplierPartyHeight(model: InvoiceDocModel, look: PartyLook, width: number): number {
  const s = model.supplier;
  return headingHeight(look) + linesHeight([s.name], look.name.role, width) + linesHeight([...s.addressLines, ...contactTexts(s)].filter(Boolean), 'body', width)
    + gstMeasures.gstinLines(model) * lead('body');
}
