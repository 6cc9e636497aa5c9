// A heading over a block (a party, the notes): its text in a role and colour
// with a gap under it, and its height as the planners add it up.

import type { RoleRef } from '../model/typography';
import { Txt } from '../kit/components';
import { lead } from './pagePlan';

export interface BlockHeadingSpec {
  text: string;
  role: RoleRef;
  color?: string;
  /** Space under the heading: 3 unless given. */
  gap?: number;
}

const GAP = 3;

export function BlockHeading({ heading }: { heading: BlockHeadingSpec }) {
  return <Txt role={heading.role} color={heading.color} style={{ marginBottom: heading.gap ?? GAP }}>{heading.text}</Txt>;
}

export const blockHeadingHeight = (heading: BlockHeadingSpec): number => lead(heading.role) + (heading.gap ?? GAP);
