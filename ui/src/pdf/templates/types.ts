// The record every template provides.

import type { ReactElement } from 'react';
import type { InvoiceDocModel } from '../model/docModel';
import type { RenderPrefs } from '../model/renderPrefs';
import type { RoleRef, Scale } from '../model/typography';
import type { PageFrame, Sides } from '../kit/frame';
import type { Box, LogoSlot, PlacedLogo } from '../kit/logo';
import type { DecorItem } from '../kit/components';

export type TemplateFamily = 'classic' | 'neutral' | 'ledger' | 'band' | 'northline' | 'standalone';

export interface CatalogueEntry {
  id: string;
  name: string;
  family: TemplateFamily;
  badge?: string;
  logoMode: 'default on' | 'opt-in';
  faces: string[];
  thumbnail: string;
}

export interface LayoutLogo {
  dataUri: string;
  w: number;
  h: number;
  stacked: boolean;
  placement?: PlacedLogo;
  slotOffset?: { x: number; y: number };
}

export interface LayoutProps {
  model: InvoiceDocModel;
  frame: PageFrame;
  logo: LayoutLogo | null;
  prefs: RenderPrefs;
  /** The template's page plan, made before layout (see TemplateRecord.plan). */
  plan?: unknown;
}

export interface TemplateChrome {
  reserve?: number;
  role?: RoleRef;
  color?: string;
  rule?: string | null;
  inset?: number;
  /** The footer row's left edge in page points (default: the left margin plus `inset`). */
  left?: number;
  bandInset?: number;
  footerName?: boolean;
  leftWidth?: number;
  bandColor?: string;
  bandRight?: boolean;
  bottom?: number;
}

export interface TemplateRecord extends CatalogueEntry {
  version: number;
  roles: Scale;
  margins: Sides;
  marginFloor: Sides;
  decor: {
    ink: string;
    background?: string;
    everyPage?: (frame: PageFrame, model: InvoiceDocModel) => DecorItem[];
    underlay?: (frame: PageFrame, model: InvoiceDocModel) => DecorItem[];
    keepOuts?: (frame: PageFrame) => Array<Box & { page?: number }>;
  };
  chrome: TemplateChrome;
  logo: {
    optIn: boolean;
    defaultOn: boolean;
    slot?: LogoSlot;
    available?: (frame: PageFrame) => { w: number; h: number };
    box?: { w: number; h: number };
    slotWidth?: (frame: PageFrame) => number;
    stackBelowTextWidth?: number;
  };
  /**
   * Plans the page before anything is drawn, with the logo as it will be drawn (none when not shown);
   * the layout draws this plan. Its errors fail the render with their text.
   */
  plan?: (model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null, prefs: RenderPrefs) => unknown;
  /**
   * The planned heights of the items-table rows. A template that gives them,
   * and wraps its blocks before the table in `LeadBlocks` and after it in
   * `TrailBlocks` (kit/segments), has a long table handed to the renderer as
   * pages already split, which keeps render time linear in the number of lines.
   */
  tableRows?: (plan: unknown) => readonly number[];
  Layout: (props: LayoutProps) => ReactElement;
}
