// The neutral family ("linea", "monogram", "serenity"): one layout driven by a
// variant record. A single ink colour, hairline rules, right-aligned supplier
// and meta blocks, a table with a rule under its header on every page. The
// planner estimates the whole invoice and, when it overflows one page by no
// more than its four vertical gaps can give, compresses them onto one page.

import { Image, Path, Svg, View } from '@react-pdf/renderer';
import type { ReactNode } from 'react';
import type { InvoiceDocModel } from '../model/docModel';
import type { Role, RoleRef, Scale } from '../model/typography';
import type { PageFrame, Sides } from '../kit/frame';
import { logoSlotFor } from '../kit/logo';
import type { ColumnSpec } from '../kit/columns';
import {
  AvailableWidthProvider, bid, ChunkedText, ClosingSpacer, FitText, FlowText, ItemsTable, KeepWithNext, Row, Txt, type DecorItem,
} from '../kit/components';
import { fitWholeSize, inkRoomAbove, lineCount, measureRole, textHeight, textLeading } from '../kit/measure';
import { codeCell } from '../kit/codeColumn';
import { planItemsTable, tableGuardHeight, type Cell, type TablePlan } from '../kit/itemsTable';
import { LeadBlocks, TrailBlocks } from '../kit/segments';
import { AmountInWords, Gstin, gstMeasures, HsnSac, PlaceOfSupply, ReverseCharge, Signatory } from '../gst/blocks';
import {
  CANCEL_RED, CANCELLED_LINE, flowLines, givingGaps, tableStartFactor, layoutPlan, smallerLogos, lead, linesHeight, codeColumnBeside, codeNeed, numberLabel, numberNeed, numberWidths, payToLines, qtyNeed, taxAt,
  type GapSpec, type PlannedFlow,
} from './pagePlan';
import { inTightest } from '../kit/tighterForm';
import { CancelledStamp, stampHeight } from './parts';
import type { LayoutLogo, LayoutProps, TemplateRecord } from './types';
import { roomAboveStack, stackedRooms, type StackedText } from './stackedTexts';

export type NeutralId = 'linea' | 'monogram' | 'serenity';

export interface NeutralVariant {
  id: NeutralId;
  roles: Scale;
  ink: string;
  background?: string;
  margins: Sides;
  marginFloor: Sides;
  ruleInset: number;
  padX: number;
  padY: number;
  /** The header row's vertical padding, when it differs from the rows'. */
  headPadY?: number;
  textInset: { left: number; right: number };
  rule: number;
  topGap: GapSpec;
  tableGap: GapSpec;
  notesGap: GapSpec;
  fromGap: number;
  bandToInfo: number;
  infoMinGap: number;
  headTail: { before: number; after: number };
  closeGap: number;
  subtotalPad: number;
  totalsRowGap: number;
  labelGap: number;
  hsnMode: 'column' | 'subline';
  cols: { hsn: number; rate: number; qty: number; amount: number };
  totalsW: number;
  amountW: number;
  wordsPlacement: 'beside' | 'below';
  /** Serenity's logo beside the supplier block, its top with the name's, instead of above it. */
  logoBesideSupplier?: boolean;
  /** Serenity's title at the left of the supplier block (above the logo beside it) instead of above the parties. */
  titleBesideSupplier?: boolean;
  /** Serenity's client block under the title and logo, left of the supplier block, and the invoice data under the supplier. */
  clientBesideSupplier?: boolean;
  /** The notes above the signature in the closing block instead of before it. */
  notesInClosing?: boolean;
  /** Linea's notes in the closing block's empty column beside the signature (the pay-to stays under the client). */
  notesBesideSignature?: boolean;
  /** The least width of the amount in words beside the totals (150 unless given). */
  wordsBesideLeast?: number;
  /** The densest form: the parties' and pay-to lines and the notes a size down. */
  dense?: boolean;
  fromW: number;
  payTo: { where: 'under-client' | 'closing'; label: string; inset: number };
  signatureW: number;
  payGap: number;
  chromeInset: number;
  footerLeftW: number;
  signatureImageH: number;
  rateHeader: string;
}

export const NEUTRAL_INK = '#3D3B3A';

/** Fixed measures of the layout (points). */
export const NEUTRAL_M = {
  partiesGap: 24,
  labelGap: 2.47,
  metaGap: 18,
  metaRowGap: 1.5,
  titleRuleGap: 20,
  leastRule: 40,
  lineaLogoGap: 4.85,
  monogramTitleTop: 22.1,
  initialsCentre: 58.25,
  wordsBeside: 8,
  wordsBelow: 12,
  closingTop: 16,
  notesAboveSignature: 6,
  serenityTitleGap: 7.5,
  columnGap: 16,
} as const;

const role = (face: string, weight: number, size: number, leading: number | undefined, tracking = 0, caps = false): Role => ({
  face, weight, size, ...(leading !== undefined ? { leading } : {}), ...(tracking ? { tracking } : {}), ...(caps ? { caps: true } : {}),
});

function lineaRoles(): Scale {
  const f = 'Montserrat';
  return {
    title: role(f, 400, 38, 47, 0.2, true),
    label: role(f, 700, 10, 13.5, 0.05, true),
    body: role(f, 400, 10, 13.5, 0.05),
    bodyStrong: role(f, 700, 10, 13.5, 0.05),
    address: role(f, 400, 10, 13.5, 0.05),
    tableHead: role(f, 400, 10, 13.5, 0.05, true),
    tableBody: role(f, 400, 10, 13.5, 0.05),
    subtotal: role(f, 400, 10, 13.5, 0.05, true),
    total: role(f, 700, 10, 13.5, 0.05, true),
    small: role(f, 400, 9, 12.5, 0.05),
    wordsLabel: role(f, 700, 8, 11, 0.1, true),
    fine: role(f, 400, 8, 11, 0.05),
    initials: role(f, 400, 40, 46),
    footer: role(f, 400, 7, undefined),
  };
}

function openSansRoles(): Scale {
  const f = 'Open Sans';
  return {
    title: role(f, 700, 38, 52, 0.1, true),
    label: role(f, 700, 10, 13.5, 0.1, true),
    body: role(f, 400, 10, 13.5, 0.05),
    bodyStrong: role(f, 700, 10, 13.5, 0.05),
    address: role(f, 500, 10, 13.5, 0.05),
    tableHead: role(f, 700, 10, 13.5, 0.1, true),
    tableBody: role(f, 400, 10, 13.5, 0.05),
    subtotal: role(f, 700, 10, 13.5, 0.05, true),
    total: role(f, 700, 10, 13.5, 0.05, true),
    small: role(f, 400, 9, 12.5, 0.05),
    wordsLabel: role(f, 700, 8, 11, 0.1, true),
    fine: role(f, 400, 8, 11, 0.05),
    initials: role(f, 700, 46, 52, 0.02, true),
    footer: role(f, 400, 7, undefined),
  };
}

const sides = (top: number, right: number, bottom: number, left: number): Sides => ({ top, right, bottom, left });

export const NEUTRAL_VARIANTS: Readonly<Record<NeutralId, NeutralVariant>> = {
  linea: {
    id: 'linea', roles: lineaRoles(), ink: NEUTRAL_INK,
    margins: sides(56, 59.55, 60, 59.55), marginFloor: sides(36, 36, 36, 36),
    ruleInset: 10.09, padX: 7.8, padY: 3.98, textInset: { left: 17.89, right: 17.89 }, rule: 0.75,
    topGap: [68.85, 12], tableGap: [49.5, 14], notesGap: [14, 6],
    fromGap: 6, bandToInfo: 134.65, infoMinGap: 14, headTail: { before: 5.05, after: 9.06 },
    closeGap: 9.94, subtotalPad: 8.32, totalsRowGap: 1.5, labelGap: 8, hsnMode: 'column',
    cols: { hsn: 64, rate: 96, qty: 44, amount: 88 }, totalsW: 236, amountW: 92, wordsPlacement: 'beside', fromW: 245,
    payTo: { where: 'under-client', label: 'Pay to:', inset: 0 }, signatureW: 200, payGap: 12, chromeInset: 17.89, footerLeftW: 150,
    signatureImageH: 56, rateHeader: 'Unit price',
  },
  monogram: {
    id: 'monogram', roles: openSansRoles(), ink: NEUTRAL_INK,
    margins: sides(58, 69.64, 60, 69.64), marginFloor: sides(36, 36, 36, 36),
    ruleInset: 0, padX: 7.8, padY: 5.72, textInset: { left: 7.8, right: 7.8 }, rule: 0.75,
    topGap: [23.25, 4], tableGap: [47.5, 14], notesGap: [14, 6],
    fromGap: 7, bandToInfo: 233.48, infoMinGap: 14, headTail: { before: 3.57, after: 7.06 },
    closeGap: 7.98, subtotalPad: 8.06, totalsRowGap: 5.1, labelGap: 8, hsnMode: 'column',
    cols: { hsn: 72, rate: 96, qty: 44, amount: 88 }, totalsW: 236, amountW: 92, wordsPlacement: 'beside', fromW: 240,
    payTo: { where: 'closing', label: 'Payment info:', inset: 0 }, signatureW: 170, payGap: 0, chromeInset: 7.8, footerLeftW: 150,
    signatureImageH: 60, rateHeader: 'Rate',
  },
  serenity: {
    id: 'serenity', roles: openSansRoles(), ink: NEUTRAL_INK, background: '#ECE8E1',
    margins: sides(56, 64.1, 60, 162.91), marginFloor: sides(36, 36, 36, 162.91),
    ruleInset: 0, padX: 8.9, padY: 5.8, textInset: { left: 8.9, right: 6.7 }, rule: 0.75,
    topGap: [75.75, 16], tableGap: [61, 16], notesGap: [14, 6],
    fromGap: 12, bandToInfo: 156.85, infoMinGap: 14, headTail: { before: 3.47, after: 6.98 },
    closeGap: 7.9, subtotalPad: 8.06, totalsRowGap: 5.1, labelGap: 8, hsnMode: 'subline',
    cols: { hsn: 0, rate: 90, qty: 36, amount: 80 }, totalsW: 210, amountW: 90, wordsPlacement: 'below', fromW: 250,
    payTo: { where: 'closing', label: 'Bank details', inset: 10.9 }, signatureW: 150, payGap: 0, chromeInset: 8.9, footerLeftW: 130,
    signatureImageH: 44, rateHeader: 'Unit price',
  },
};

const hundredths = (x: number): number => Math.round(x * 100) / 100;
const ISSUED_TO = 'Issued to:';
const THANK_YOU = 'Thank you';

const GRAPHEMES = new Intl.Segmenter('und', { granularity: 'grapheme' });

/**
 * The supplier's initials: the first letter or digit of the first and the last
 * word that has one, each as its whole grapheme cluster (a consonant with its
 * vowel sign and conjuncts in an Indian script, a letter with its accents).
 */
export function supplierInitials(name: string): string {
  const words = name.split(/\s+/).filter((w) => /[\p{L}\p{N}]/u.test(w));
  if (words.length === 0) return '';
  const first = (w: string) => {
    for (const { segment } of GRAPHEMES.segment(w)) if (/[\p{L}\p{N}]/u.test(segment)) return segment.toUpperCase();
    return '';
  };
  return words.length === 1 ? first(words[0]) : first(words[0]) + first(words[words.length - 1]);
}

export interface MetaRow {
  label: string;
  value: string;
  strong: boolean;
  /** The number and the dates print whole on one line; a PO number breaks into chunks. */
  whole: boolean;
}

export function neutralMetaRows(model: InvoiceDocModel): MetaRow[] {
  const rows: MetaRow[] = [
    { label: numberLabel(model, 'Invoice No:'), value: model.meta.number, strong: true, whole: true },
    { label: 'Date:', value: model.meta.date, strong: false, whole: true },
  ];
  if (model.meta.dueDate) rows.push({ label: 'Due Date:', value: model.meta.dueDate, strong: false, whole: true });
  if (model.client.poNumber) rows.push({ label: 'PO No:', value: model.client.poNumber, strong: false, whole: false });
  return rows;
}

/** The label role of a meta row: the label role, at the body weight for rows that are not strong. */
const metaLabelRole = (v: NeutralVariant, strong: boolean): Role =>
  strong ? v.roles.label : { ...v.roles.label, weight: v.roles.body.weight };
const metaValueRole = (v: NeutralVariant, strong: boolean): Role => (strong ? v.roles.bodyStrong : v.roles.body);
/** A role a size down: a point smaller, its leading a point and a half shorter. */
const sizeDown = (r: Role): Role => ({ ...r, size: r.size - 1, leading: (r.leading ?? r.size) - 1.5 });
/** The address lines' role and the notes' role, as measured: a size down in the dense form. */
const addressRole = (v: NeutralVariant): Role => (v.dense ? sizeDown(v.roles.address) : v.roles.address);
const notesRole = (v: NeutralVariant): Role => (v.dense ? sizeDown(v.roles.small) : v.roles.small);
/** The same roles as drawn: by name, or a size down in the dense form. */
const addressRef = (v: NeutralVariant): RoleRef => (v.dense ? addressRole(v) : 'address');
const notesRef = (v: NeutralVariant): RoleRef => (v.dense ? notesRole(v) : 'small');

type Gaps = { top: number; info: number; table: number; notes: number };

export interface NeutralPlan {
  v: NeutralVariant;
  /** The logo as drawn: the placed one, or smaller to keep the invoice on one page. */
  logo: LayoutLogo | null;
  T: number;
  tableW: number;
  inner: number;
  titleRole: Role;
  titleW: number;
  headerH: number;
  /** Monogram's room above its title: half as much beside a logo in the tightest form (a denser header). */
  titleTop: number;
  /** Linea's logo at the end of the title row, after the rule, instead of above the title (the tightest form's denser header). */
  logoInTitleRow: boolean;
  /** Whether linea's title row draws its rule (not when a logo beside the title leaves it less than its least length). */
  titleRule: boolean;
  markTop: number;
  markW: number;
  initials: string;
  /**
   * The initials' size: the role's, or as much smaller as keeps them to the mark's width (the first
   * letters of some scripts, with their conjuncts and vowel signs, are far wider than two capitals).
   */
  initialsSize: number;
  /** The room under the initials' box that their marks may reach into: the gap above the supplier's name and the room above its ink. */
  initialsRoom: number;
  supplierW: number;
  supplierH: number;
  /** The room under each of the supplier block's texts (supplierTexts) that its last line's marks may reach into. */
  supplierRooms: number[];
  metaRows: MetaRow[];
  valueW: number;
  metaW: number;
  clientW: number;
  /** The room under each of the client block's texts (clientTexts) that its last line's marks may reach into. */
  clientRooms: number[];
  partiesH: number;
  hsn: boolean;
  columns: ColumnSpec[];
  header: Cell[];
  rows: Cell[][];
  align: Array<'left' | 'center' | 'right'>;
  headerTailH: number;
  table: TablePlan;
  tailH: number;
  amountColW: number;
  totalsW: number;
  wordsBeside: boolean;
  wordsW: number;
  guardH: number;
  payLines: string[];
  payW: number;
  payH: number;
  sigColumnH: number;
  closingH: number;
  notesH: number;
  /** The notes stand above the signature in the closing block. */
  notesInClosing: boolean;
  /** The notes stand in the closing block's column beside the signature, `notesW` wide. */
  notesBeside: boolean;
  notesW: number;
  estimate: number;
  overflow: number;
  room: number;
  amount: number;
  gaps: Gaps;
  /** The blocks down the pages as planned (plannedPages tells the pages they take). */
  flow: PlannedFlow;
}

/** Compression: the larger of the height deficit and an overflow within the gaps' room (else none). */
export function compressionAmount(overflow: number, room: number, heightDeficit: number): number {
  // The tightest form gives all the room there is, even where that alone cannot keep the invoice on one page.
  const byOverflow = overflow > 0 && overflow <= room ? overflow : overflow > room && inTightest() ? room : 0;
  return Math.max(Math.max(0, heightDeficit), byOverflow);
}

/** A point of slack: the renderer moves a block that fits to within a fraction of a point. */
const FIT_SLACK = 1;

/** The table rows' vertical padding, step by step down to its least, to keep a short invoice on one page. */
const ROW_PAD_STEPS = [4, 3, 2] as const;

/** The least width of an amount in words moved beside the totals to keep a short invoice on one page. */
const WORDS_BESIDE_LEAST = 120;

/** The widest line of the supplier block, as drawn. */
function widestSupplierLine(v: NeutralVariant, model: InvoiceDocModel): number {
  const s = model.supplier;
  const gstin = model.slots.gstin && s.gstin ? `GSTIN: ${s.gstin}` : '';
  return Math.max(
    measureRole(v.roles.bodyStrong, s.name),
    ...[...s.addressLines, s.email ?? '', s.phone ?? '', s.pan ? `PAN: ${s.pan}` : '', gstin].map((t) => (t ? measureRole(addressRole(v), t) : 0)),
  );
}

/** The supplier block's texts under one another, as drawn: name, address, e-mail, phone, PAN, GSTIN. */
export function supplierTexts(v: NeutralVariant, model: InvoiceDocModel): StackedText[] {
  const s = model.supplier;
  const role = addressRole(v);
  return [
    { text: s.name, role: v.roles.bodyStrong, kind: 'flow' as const },
    ...s.addressLines.map((text) => ({ text, role, kind: 'flow' as const })),
    ...[s.email ?? '', s.phone ?? '', s.pan ? `PAN: ${s.pan}` : ''].filter((t) => t !== '').map((text) => ({ text, role, kind: 'chunked' as const })),
    ...(model.slots.gstin && s.gstin ? [{ text: `GSTIN: ${s.gstin}`, role, kind: 'whole' as const }] : []),
  ];
}

/** The client block's texts under its label, as drawn: name, address, GSTIN, place of supply. */
export function clientTexts(v: NeutralVariant, model: InvoiceDocModel): StackedText[] {
  const c = model.client;
  const role = addressRole(v);
  return [
    { text: c.name, role, kind: 'flow' as const },
    ...c.addressLines.map((text) => ({ text, role, kind: 'flow' as const })),
    ...(c.gstin ? [{ text: `GSTIN: ${c.gstin}`, role, kind: 'whole' as const }] : []),
    ...(c.posLabel ? [{ text: `Place of Supply: ${c.posLabel}`, role, kind: 'flow' as const }] : []),
  ];
}

/** Room for the logo left of the supplier block, the block's gap between them. */
function logoBesideFits(v: NeutralVariant, frame: PageFrame, logo: LayoutLogo): boolean {
  const T = frame.contentWidth - v.textInset.left - v.textInset.right;
  return T - Math.min(v.fromW, T) - NEUTRAL_M.columnGap >= logo.w;
}

/** Room for the title (and the logo under it) left of the supplier block. */
function titleBesideFits(v: NeutralVariant, model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null): boolean {
  const T = frame.contentWidth - v.textInset.left - v.textInset.right;
  const room = T - Math.min(v.fromW, T) - NEUTRAL_M.columnGap;
  return room >= Math.max(logo?.w ?? 0, measureRole(v.roles.label, model.docTitle) + 1);
}

/**
 * The plan of a neutral invoice. When it does not fit one page: linea's
 * pay-to moves from under the client to beside the signature (the closing
 * block's empty column), and a logo is drawn smaller (to 60 % of its placed
 * size, never under 14 pt high), whichever first brings it onto one page;
 * failing those, linea's notes move beside the signature (the closing
 * block's empty column), the table's rows are padded less, step by step down
 * to 2 pt, then an amount in words under the totals moves beside them,
 * serenity's logo beside the supplier block, then the notes above the
 * signature (linea's pay-to beside them), and last, in the tightest form, the
 * client block beside the supplier block.
 */
export function planNeutral(variant: NeutralVariant, model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null): NeutralPlan {
  // In the tightest form, when no step fits, the plan tried that overflows least stands (the later,
  // denser step on a tie: the estimates of row padding and gaps given up weigh alike).
  let v = variant;
  let closest = null as NeutralPlan | null;
  const fits = (p: NeutralPlan) => {
    // The dense forms are drawn only where they fit.
    if (!p.v.dense && (!closest || p.overflow - p.room <= closest.overflow - closest.room)) closest = p;
    return p.overflow <= p.room;
  };
  const planFor = (vv: NeutralVariant, lg: LayoutLogo | null): NeutralPlan => {
    const plan = planNeutralAs(vv, model, frame, lg);
    if (fits(plan) || vv.payTo.where !== 'under-client' || plan.payLines.length === 0) return plan;
    const moved = planNeutralAs({ ...vv, payTo: { ...vv.payTo, where: 'closing' } }, model, frame, lg);
    return fits(moved) ? moved : plan;
  };
  const withLogo = (vv: NeutralVariant): NeutralPlan | null => {
    const p = planFor(vv, logo);
    if (fits(p) || !logo) return fits(p) ? p : null;
    for (const smaller of smallerLogos(logo)) {
      const p2 = planFor(vv, smaller);
      if (fits(p2)) return p2;
    }
    return null;
  };
  // A size down gives 1.5 pt a line of the parties, the pay-to and the notes (and monogram's header half
  // its room above): the dense forms are planned only when the closest plan is short of no more than
  // that, its lines counted twice over for wrapping.
  const denseMayFit = (): boolean => {
    if (!closest) return true;
    const lines = model.supplier.addressLines.length + 5 + model.client.addressLines.length + 4
      + closest.payLines.length + model.notesLines.length;
    return closest.overflow - closest.room <= 2 * lines * 1.5 + NEUTRAL_M.monogramTitleTop;
  };
  const plan = withLogo(v);
  if (plan) return plan;
  // A long invoice keeps the form it has without these steps.
  const designed = v;
  // Linea's notes move into the closing block's empty column, beside the signature.
  if (v.payTo.where === 'under-client' && model.notesLines.length) {
    const beside = withLogo({ ...v, notesBesideSignature: true });
    if (beside) return beside;
    v = { ...v, notesBesideSignature: true };
  }
  // Tighter rows and header row, the logo again from its placed size at each step.
  for (const padY of ROW_PAD_STEPS) {
    if (padY >= v.padY) continue;
    const tight = withLogo({ ...v, padY });
    if (tight) return tight;
  }
  // Then an amount in words under the totals moves beside them, in a column down to 120 pt wide,
  // and serenity's logo from above the supplier block to its left.
  const least = Math.min(v.padY, ROW_PAD_STEPS[ROW_PAD_STEPS.length - 1]);
  if (v.wordsPlacement === 'below') {
    const beside = withLogo({ ...v, padY: least, wordsPlacement: 'beside', wordsBesideLeast: WORDS_BESIDE_LEAST });
    if (beside) return beside;
  }
  const tightest: NeutralVariant = { ...v, padY: least, ...(v.wordsPlacement === 'below' ? { wordsPlacement: 'beside', wordsBesideLeast: WORDS_BESIDE_LEAST } : {}) };
  if (v.id === 'serenity' && logo && logoBesideFits(v, frame, logo)) {
    const beside = withLogo({ ...tightest, logoBesideSupplier: true });
    if (beside) return beside;
  }
  // Then the notes move above the signature, beside the pay-to block.
  // (Linea's pay-to moves into the closing block with them.)
  if (model.notesLines.length) {
    const payTo = { ...v.payTo, where: 'closing' as const };
    const inClosing = withLogo({ ...tightest, payTo, notesInClosing: true, logoBesideSupplier: v.id === 'serenity' && Boolean(logo) && logoBesideFits(v, frame, logo!) });
    if (inClosing) return inClosing;
    // Last, serenity's title moves up beside the supplier block.
    if (v.id === 'serenity' && titleBesideFits(v, model, frame, logo)) {
      const titled = { ...tightest, notesInClosing: true, logoBesideSupplier: Boolean(logo), titleBesideSupplier: true };
      const fitted = withLogo(titled);
      if (fitted) return fitted;
      // Last of all, in the tightest form, the client block moves up beside the supplier block, into the
      // room its stack leaves under the title, and the invoice data under the supplier: the parties' row is gone.
      // The notes then stay at full width when that is shorter than beside the signature.
      // Last, the parties' and pay-to lines and the notes a size down.
      for (const dense of [false, true]) {
        if (dense && !denseMayFit()) break;
        for (const notesInClosing of [true, false]) {
          const clientUp = inTightest() ? withLogo({ ...titled, notesInClosing, clientBesideSupplier: true, dense }) : null;
          if (clientUp) return clientUp;
        }
      }
    }
    // Linea's and monogram's client block moves up into the empty room left of the supplier block,
    // the invoice data under the supplier (the tightest form).
    // Linea's pay-to stays under the client, its notes beside the signature; else the pay-to
    // moves into the closing block, the notes above the signature or at full width.
    if (v.id !== 'serenity' && inTightest()) {
      const forms: NeutralVariant[] = [
        ...(v.payTo.where === 'under-client' ? [{ ...tightest, clientBesideSupplier: true }] : []),
        { ...tightest, payTo, notesInClosing: true, clientBesideSupplier: true },
        { ...tightest, payTo, clientBesideSupplier: true },
      ];
      // Last, the same forms with the parties' and pay-to lines and the notes a size down.
      for (const form of forms) {
        const up = withLogo(form);
        if (up) return up;
      }
      if (denseMayFit()) {
        for (const form of forms) {
          const up = withLogo({ ...form, dense: true });
          if (up) return up;
        }
      }
    }
  }
  if (inTightest() && closest) return closest;
  return planFor(designed, logo);
}

function planNeutralAs(v: NeutralVariant, model: InvoiceDocModel, frame: PageFrame, logo: LayoutLogo | null): NeutralPlan {
  const W = frame.contentWidth;
  const T = hundredths(W - v.textInset.left - v.textInset.right);
  const tableW = hundredths(W - 2 * v.ruleInset);
  const inner = hundredths(tableW - 2 * v.padX);
  const M = NEUTRAL_M;

  // 1. title
  let titleRole: Role = v.roles.title;
  let titleW = measureRole(titleRole, model.docTitle) + 1;
  if (v.id === 'linea' && W - titleW - M.titleRuleGap < M.leastRule) {
    titleRole = { ...titleRole, tracking: 0.12 };
    titleW = measureRole(titleRole, model.docTitle) + 1;
  }

  // 2. meta
  const metaRows = neutralMetaRows(model);
  const widestValue = Math.max(54, ...metaRows.map((r) => measureRole(metaValueRole(v, r.strong), r.value)));
  const widestLabel = Math.max(...metaRows.map((r) => measureRole(metaLabelRole(v, r.strong), r.label)));
  // The client column keeps its least width (PARTIES_CLIENT_MIN), so that the parties row never
  // stacks: a long number shrinks in its column instead, as planned.
  // Beside the client block the invoice data stand under the supplier's, in its column: no wider than it may be.
  const clientBeside = Boolean(v.clientBesideSupplier);
  const supplierMostW = clientBeside ? Math.min(v.fromW, T - M.columnGap - PARTIES_CLIENT_MIN) : Infinity;
  const metaW = Math.min(Math.max(143, Math.ceil(widestLabel) + M.metaGap + Math.min(Math.ceil(widestValue) + 1, Math.floor(0.45 * T))), Math.floor(0.6 * T), Math.floor(T - M.partiesGap - PARTIES_CLIENT_MIN), Math.floor(supplierMostW));
  // The labels keep their width: a value that does not fit beside them shrinks.
  const valueW = Math.min(Math.ceil(widestValue) + 1, Math.floor(0.45 * T), metaW - M.metaGap - Math.ceil(widestLabel));
  // The number and the dates shrink to one line, whole; a PO number too long for its column breaks
  // into chunks rather than being cut. The rows stand a row gap apart (none above the first).
  const metaH = metaRows.reduce((h, r, i) => h + (r.whole ? 1 : Math.max(1, flowLines(r.value, metaValueRole(v, r.strong), valueW))) * lead(v.roles.body) + (i > 0 ? M.metaRowGap : 0), 0)
    + (model.cancelled ? stampHeight(lead(v.roles.label)) + 6 : 0);

  // 3. supplier: beside the client block it takes the width of its widest line (or of the invoice
  // data under it), and leaves the client block the rest, never under its least width.
  const s = model.supplier;
  const supplierW = clientBeside
    ? Math.min(supplierMostW, Math.max(metaW, Math.ceil(widestSupplierLine(v, model)) + 1))
    : Math.min(v.fromW, T);
  const addressLead = lead(addressRole(v));
  // Each text's last line may reach under its box above the ink of the text under it; the last
  // text's, into the info gap under the block (at least half its least, in the tightest form).
  const supplierStack = supplierTexts(v, model);
  const supplierRooms = stackedRooms(supplierStack, supplierW, hundredths(v.infoMinGap / 2));
  const supplierTextH = supplierStack.reduce((h, t, i) => {
    // The name and the address are drawn as FlowText (a word wider than the width in chunks); e-mail,
    // phone and PAN as ChunkedText: a long e-mail breaks after its punctuation onto more lines. The
    // GSTIN is drawn whole on one line.
    const lines = t.kind === 'whole' ? 1 : flowLines(t.text, t.role, supplierW);
    return h + lines * (t.kind === 'whole' ? addressLead : lead(t.role, t.text, supplierRooms[i]));
  }, 0);
  const besideH = (v.titleBesideSupplier ? lead(v.roles.label) + (logo ? M.serenityTitleGap : 0) : 0) + (logo && v.logoBesideSupplier ? logo.h : 0);

  // 4. header (after the supplier block: monogram's initials stand over its name)
  let topGap: [number, number] = [v.topGap[0], v.topGap[1]];
  let headerH: number;
  let markTop = 0;
  let titleTop = M.monogramTitleTop;
  const initialsRole = v.roles.initials;
  const initialsLeading = initialsRole.leading ?? 0;
  const markW = logo ? Math.max(logo.w, Math.min(142.75, 0.4 * T)) : Math.min(120, 0.4 * T);
  const initials = supplierInitials(model.supplier.name);
  const initialsSize = fitWholeSize(initials, initialsRole, markW);
  // The initials' line as it is drawn: the marks of a script of India may reach below the role's leading,
  // as far as the gap above the supplier's name (right-aligned under them) and the room above its ink.
  const initialsRoom = hundredths(v.fromGap + roomAboveStack(supplierStack, supplierW));
  // Drawn whole, they take one line and need no room for a line under it.
  const initialsH = textLeading(initialsRole, initials, { size: initialsSize }, initialsRoom, true);
  // Only where the row holds the title, its gaps and the logo (a wide wordmark may not fit beside a long title);
  // the rule between them is what gives way.
  const logoInTitleRow = v.id === 'linea' && Boolean(logo) && inTightest() && T - titleW - 2 * M.titleRuleGap - logo!.w >= 0;
  // A stub of a rule would read as a dash: it is drawn at its least length or not at all.
  const titleRule = !logoInTitleRow || T - titleW - 2 * M.titleRuleGap - M.leastRule - logo!.w >= 0;
  if (v.id === 'linea') {
    headerH = Math.max(titleRole.leading ?? 0, logoInTitleRow ? logo!.h : 0);
    if (logo && !logoInTitleRow) topGap = [Math.max(topGap[0], logo.h + M.lineaLogoGap), Math.max(topGap[1], logo.h + M.lineaLogoGap)];
  } else if (v.id === 'monogram') {
    markTop = logo ? logo.slotOffset?.y ?? 0 : M.initialsCentre - initialsLeading / 2;
    if (logo && inTightest()) titleTop = M.monogramTitleTop / 2;
    // The densest form's header: the title and the initials stand higher together, their room above halved.
    if (!logo && v.dense) {
      titleTop = M.monogramTitleTop / 2;
      markTop -= M.monogramTitleTop / 2;
    }
    headerH = Math.max(titleTop + (titleRole.leading ?? 0), markTop + (logo ? logo.h : initialsH));
  } else {
    markTop = logo && !v.logoBesideSupplier ? logo.slotOffset?.y ?? 0 : 0;
    headerH = logo && !v.logoBesideSupplier ? markTop + logo.h : 0;
  }

  // 6 and 7. columns and cells
  const hsnCol = HsnSac(model);
  const hsn = hsnCol !== null && v.hsnMode === 'column';
  const body = v.roles.tableBody;
  const head = v.roles.tableHead;
  const pad = 2 * v.padX + 1;
  const headers = { hsn: 'HSN/SAC', rate: v.rateHeader, qty: 'Qty', amount: 'Total' };
  // The description keeps its share of the table: the number columns give way first (see numberWidths).
  const hsnNeed = hsn ? codeNeed(hsnCol.values, body, headers.hsn, head, v.cols.hsn, pad) : null;
  const [rateW, qtyW, amountW, hsnBase] = numberWidths(tableW, 0, [
    numberNeed(model.items.map((it) => it.priceText ?? '—'), body, headers.rate, head, v.cols.rate, pad),
    qtyNeed(model, body, headers.qty, head, v.cols.qty, pad),
    numberNeed([...model.items.map((it) => it.amountText), 'Total'], body, headers.amount, head, v.cols.amount, pad),
    // Measured by its codes: a long cell (a list, a code with its words) wraps in its column.
    ...(hsnNeed ? [hsnNeed] : []),
  ]);
  // Its further room comes from the description's, never from the other columns.
  const hsnW = hsn && hsnNeed ? codeColumnBeside({
    texts: hsnCol.values, descriptions: model.items.map((it) => [...it.descriptionLines]), role: body, heading: { text: 'Description', role: head },
    need: hsnNeed.width, base: hsnBase, pad, descriptionW: tableW - rateW - qtyW - amountW - hsnBase, codeInset: 2 * v.padX, descriptionInset: 2 * v.padX,
  }) : 0;
  const columns: ColumnSpec[] = [{ fill: true }];
  const header: Cell[] = ['Description'];
  const align: Array<'left' | 'center' | 'right'> = ['left'];
  if (hsn) {
    columns.push({ fixed: hsnW });
    header.push(headers.hsn);
    align.push('left');
  }
  columns.push({ fixed: rateW }, { fixed: qtyW }, { fixed: amountW });
  header.push(headers.rate, headers.qty, headers.amount);
  align.push('center', 'center', 'right');
  const rateText = rateW - 2 * v.padX;
  const rows: Cell[][] = model.items.map((it, i) => {
    const desc: Cell = [...it.descriptionLines];
    if (v.hsnMode === 'subline' && it.hsnSac) desc.push(codeCell(`${headers.hsn}: ${it.hsnSac}`, v.roles.fine));
    const cells: Cell[] = [desc];
    if (hsn) cells.push(codeCell(hsnCol.values[i]));
    if (!it.priceText || !it.rateShort) cells.push('—');
    else if (measureRole(body, it.rateShort) <= rateText + 0.000001) cells.push(it.rateShort);
    else cells.push([it.priceText, it.perText ?? '']);
    cells.push(it.qtyText, { text: it.amountText, fit: true });
    return cells;
  });

  // 8. totals tail
  const t = model.totals;
  const rowCount = 1 + (t.discountText ? 1 : 0) + (t.taxableText ? 1 : 0) + t.taxRows.length;
  const rowsH = rowCount * (lead(v.roles.body) + v.totalsRowGap);
  // An amount is never cut: the amount column takes the width its widest amount needs.
  const widestAmount = Math.max(
    measureRole(v.roles.subtotal, t.subtotalText),
    measureRole(v.roles.total, t.totalText),
    ...[t.discountText ? `- ${t.discountText}` : '', t.taxableText ?? '', ...t.taxRows.map((l) => l.amountText)].map((a) => (a ? measureRole(v.roles.body, a) : 0)),
  );
  const amountColW = Math.max(v.amountW, Math.ceil(widestAmount) + 1);
  const totalsW = Math.min(inner, v.totalsW + amountColW - v.amountW);
  const wordsBeside = v.wordsPlacement === 'beside' && inner - totalsW - M.columnGap >= (v.wordsBesideLeast ?? 150);
  const wordsW = wordsBeside ? inner - totalsW - M.columnGap : inner;
  const wordsText = gstMeasures.amountInWords(model, wordsW, { role: v.roles.small, labelRole: v.roles.wordsLabel })
    + (model.reverseCharge ? 4 + gstMeasures.reverseCharge(model, wordsW, v.roles.small) : 0);
  const wordsH = wordsText > 0 ? (wordsBeside ? M.wordsBeside : 0) + wordsText : 0;
  const tailH = hundredths(v.closeGap + v.rule + v.subtotalPad + lead(v.roles.subtotal)
    + (wordsBeside ? Math.max(rowsH, wordsH) : rowsH + (wordsH > 0 ? M.wordsBelow + wordsH : 0)) + 1);

  // 9. table
  const headerTailH = v.headTail.before + v.rule + v.headTail.after;
  const table = planItemsTable({
    columns, gap: 0, width: tableW, header, rows, roles: { head, body }, padX: v.padX, padY: v.padY, headPadY: v.headPadY ?? v.padY, border: 0,
    headerTailH, tailH, contentHeight: frame.contentHeight,
    rowLabel: (i) => `Line ${i + 1} ("${(model.items[i]?.descriptionLines[0] ?? '').slice(0, 40)}")`,
  });
  // A lone row is also the last: the totals must come with it onto its page.
  const guardH = hundredths(tableGuardHeight(table.headH + 1, table.firstRowH) + (rows.length === 1 ? tailH : 0));

  // 10 and 11. closing
  let sigColumnH = gstMeasures.signatureHeight(model, v.signatureW, {
    nameRole: v.roles.bodyStrong, designationRole: v.roles.body, fineRole: v.roles.fine, ruleWidth: v.rule, imageHeight: v.signatureImageH,
  });
  if (v.id === 'serenity') sigColumnH += lead(v.roles.label) + 4;
  const notesInClosing = Boolean(v.notesInClosing && model.notesLines.length);
  const notesBodyH = (width: number) => lead(v.roles.label) + M.labelGap + linesHeight(model.notesLines, notesRole(v), width);
  if (notesInClosing) sigColumnH += notesBodyH(v.signatureW) + M.notesAboveSignature;
  const notesBeside = Boolean(v.notesBesideSignature && model.notesLines.length && v.payTo.where !== 'closing' && !notesInClosing);
  const notesW = Math.max(0, T - v.signatureW - M.columnGap);
  const payLines = payToLines(model);
  // Under the client the pay-to block takes the client column's width.
  const payW = v.payTo.where === 'closing'
    ? Math.max(0, T - v.signatureW - M.columnGap - v.payTo.inset)
    : clientBeside ? T - M.columnGap - supplierW : Math.max(60, T - metaW - M.partiesGap);
  const payH = payLines.length ? lead(v.roles.label) + M.labelGap + linesHeight(payLines, addressRole(v), payW) : 0;
  let closingH = v.payTo.where === 'closing' ? Math.max(sigColumnH, payH) : notesBeside ? Math.max(sigColumnH, notesBodyH(notesW)) : sigColumnH;
  if (model.cancelled) closingH += 10 + textHeight(CANCELLED_LINE, v.roles.small, T);
  closingH = hundredths(closingH + M.closingTop + 1.5);

  // 12. parties
  const clientW = clientBeside ? T - M.columnGap - supplierW : Math.max(60, T - metaW - M.partiesGap);
  const c = model.client;
  // Each text's last line may reach under its box above the ink of the text under it; the last
  // text's, above the pay-to label's, else into the gap over the table (at least half its least).
  const clientStack = clientTexts(v, model);
  const payUnder = v.payTo.where === 'under-client' && payLines.length > 0;
  const clientRooms = stackedRooms(clientStack, clientW,
    hundredths(payUnder ? v.payGap + inkRoomAbove(v.roles.label, v.payTo.label) : v.tableGap[1] / 2));
  // The place of supply's lines are the renderer's; the GSTIN is drawn whole on one line; the name and
  // the address are drawn as FlowText (a word wider than the width in chunks).
  const clientLines = (t: StackedText, i: number): number =>
    c.posLabel && i === clientStack.length - 1 ? lineCount(t.text, t.role, clientW) : t.kind === 'whole' ? 1 : flowLines(t.text, t.role, clientW);
  let clientH = lead(v.roles.label) + M.labelGap + clientStack.reduce((h, t, i) => h + clientLines(t, i) * lead(t.role, t.text, clientRooms[i]), 0);
  if (v.payTo.where === 'under-client' && payLines.length) clientH += v.payGap + payH;
  // Beside the supplier block the parties stand in its two columns, the info gap between each party and what is above it.
  const supplierH = clientBeside ? Math.max(besideH + clientH, supplierTextH + metaH) : Math.max(supplierTextH, besideH);
  const partiesH = clientBeside ? 0 : Math.max(clientH, metaH);
  const infoNominal = Math.max(v.infoMinGap, v.bandToInfo - headerH - v.fromGap - supplierH);
  const infoGap: GapSpec = [infoNominal, v.infoMinGap];

  // 13. one-page fit
  const notesH = model.notesLines.length && !notesInClosing && !notesBeside ? notesBodyH(T) : 0;
  const serenityTitle = v.id === 'serenity' && !v.titleBesideSupplier ? lead(v.roles.label) + M.serenityTitleGap : 0;
  const rowsTotal = table.rowHeights.reduce((a, b) => a + b, 0);
  const fixed = headerH + v.fromGap + supplierH + serenityTitle + partiesH + table.headH + rowsTotal + tailH + notesH + closingH;
  const specs = givingGaps<keyof Gaps>([['top', topGap], ['info', infoGap], ['table', v.tableGap], ...(notesH ? [['notes', v.notesGap] as const] : [])]);
  const estimate = fixed + specs.reduce((a, [, [n]]) => a + n, 0);
  const overflow = estimate - frame.contentHeight + FIT_SLACK;
  const room = specs.reduce((a, [, [n, l]]) => a + (n - l), 0);
  const amount = compressionAmount(overflow, room, frame.heightDeficit);
  let factor = room > 0 ? Math.min(1, amount / room) : 0;
  // An invoice that takes more than one page still starts its table on page 1 when the gaps above
  // the table can make room there for its header and first row (and the totals, with a lone row).
  if (overflow > room) {
    const start = { gaps: ['top', 'info', 'table'] as const, height: headerH + v.fromGap + supplierH + serenityTitle + partiesH + guardH };
    factor = Math.max(factor, tableStartFactor(specs, start, frame.contentHeight));
  }
  const gaps: Gaps = { top: topGap[0], info: infoGap[0], table: v.tableGap[0], notes: v.notesGap[0] };
  for (const [name, [n, l]] of specs) gaps[name] = hundredths(n - factor * (n - l));
  const flow: PlannedFlow = {
    lead: gaps.top + headerH + v.fromGap + supplierH + gaps.info + serenityTitle + partiesH + gaps.table,
    guardH, headH: table.headH, rowHeights: table.rowHeights, tailH,
    // Each note line is kept whole, the first with the label.
    trail: notesH ? model.notesLines.map((line, i) => linesHeight([line], notesRole(v), T) + (i === 0 ? gaps.notes + lead(v.roles.label) + M.labelGap : 0)) : [],
    closingH,
  };

  return {
    v, logo, T, tableW, inner, titleRole, titleW, headerH, titleTop, logoInTitleRow, titleRule, markTop, markW, initials, initialsSize, initialsRoom, supplierW, supplierH, supplierRooms,
    metaRows, valueW, metaW, clientW, clientRooms, partiesH, hsn, columns, header, rows: table.rows, align, headerTailH, table, tailH, amountColW, totalsW, wordsBeside, wordsW,
    guardH, payLines, payW, payH, sigColumnH, closingH, notesH, notesInClosing, notesBeside, notesW, estimate, overflow, room, amount, gaps, flow,
  };
}

/** A block at the text column: inset from the content edges. */
function TextColumn({ plan, children, style, id, wrap }: { plan: NeutralPlan; children?: ReactNode; style?: Record<string, unknown>; id?: string; wrap?: boolean }) {
  return (
    <View {...bid(id)} {...(wrap === false ? { wrap: false } : {})} style={{ marginLeft: plan.v.textInset.left, width: plan.T, ...(style ?? {}) }}>
      <AvailableWidthProvider width={plan.T}>{children}</AvailableWidthProvider>
    </View>
  );
}

function LogoImage({ logo }: { logo: LayoutLogo }) {
  return <Image src={logo.dataUri} style={{ width: logo.w, height: logo.h, objectFit: 'contain' } as never} />;
}

function Header({ model, plan, logo }: { model: InvoiceDocModel; plan: NeutralPlan; logo: LayoutLogo | null }) {
  const v = plan.v;
  const M = NEUTRAL_M;
  if (v.id === 'linea') {
    const spacing = (plan.titleRole.tracking ?? 0) * plan.titleRole.size;
    const ruleStart = M.titleRuleGap - spacing - 1;
    return (
      <View wrap={false} style={{ paddingTop: logo && !plan.logoInTitleRow ? plan.gaps.top - logo.h - M.lineaLogoGap : plan.gaps.top }}>
        {logo && !plan.logoInTitleRow ? (
          <View style={{ marginLeft: v.textInset.left, marginBottom: M.lineaLogoGap }}>
            <LogoImage logo={logo} />
          </View>
        ) : null}
        <View style={{ marginLeft: v.textInset.left, width: plan.T, flexDirection: 'row', alignItems: 'center' }}>
          <View {...bid('doc-title')}>
            <Txt role={plan.titleRole} width={plan.titleW}>{model.docTitle}</Txt>
          </View>
          <View style={plan.titleRule ? { flexGrow: 1, marginLeft: ruleStart, borderTopWidth: v.rule, borderTopColor: v.ink } : { flexGrow: 1 }} />
          {logo && plan.logoInTitleRow ? (
            <View style={{ marginLeft: M.titleRuleGap }}>
              <LogoImage logo={logo} />
            </View>
          ) : null}
        </View>
      </View>
    );
  }
  if (v.id === 'monogram') {
    const titleW = Math.max(0, plan.T - plan.markW);
    return (
      <View wrap={false} style={{ paddingTop: plan.gaps.top }}>
        <TextColumn plan={plan} style={{ flexDirection: 'row' }}>
          <View {...bid('doc-title')} style={{ width: titleW, paddingTop: plan.titleTop }}>
            <FitText role={plan.titleRole} width={titleW} text={model.docTitle} />
          </View>
          <View style={{ width: plan.markW, paddingTop: plan.markTop, alignItems: 'flex-end' }}>
            {logo ? <LogoImage logo={logo} /> : <Txt role="initials" size={plan.initialsSize} align="right" width={plan.markW} roomBelow={plan.initialsRoom} oneLine>{plan.initials}</Txt>}
          </View>
        </TextColumn>
      </View>
    );
  }
  return (
    <View wrap={false} style={{ paddingTop: plan.gaps.top }}>
      {logo && !v.logoBesideSupplier ? (
        <TextColumn plan={plan} style={{ paddingTop: plan.markTop, alignItems: 'flex-end' }}>
          <LogoImage logo={logo} />
        </TextColumn>
      ) : null}
    </View>
  );
}

function SupplierBlock({ model, plan }: { model: InvoiceDocModel; plan: NeutralPlan }) {
  const v = plan.v;
  const s = model.supplier;
  return (
    <TextColumn plan={plan} style={{ marginTop: v.fromGap, flexDirection: 'row', justifyContent: 'flex-end' }}>
      {v.titleBesideSupplier || v.clientBesideSupplier ? (
        <View style={{ flexGrow: 1, marginRight: NEUTRAL_M.columnGap }}>
          {v.titleBesideSupplier ? (
            <View {...bid('doc-title')}>
              <Txt role="label">{model.docTitle}</Txt>
            </View>
          ) : null}
          {plan.logo && v.logoBesideSupplier ? (
            <View style={{ marginTop: NEUTRAL_M.serenityTitleGap }}>
              <LogoImage logo={plan.logo} />
            </View>
          ) : null}
          {v.clientBesideSupplier ? (
            <View style={{ marginTop: plan.gaps.info, width: plan.clientW }}>
              <AvailableWidthProvider width={plan.clientW}>
                <ClientBlock model={model} plan={plan} />
              </AvailableWidthProvider>
            </View>
          ) : null}
        </View>
      ) : plan.logo && v.logoBesideSupplier ? (
        <View style={{ marginRight: NEUTRAL_M.columnGap }}>
          <LogoImage logo={plan.logo} />
        </View>
      ) : null}
      <View style={{ width: plan.supplierW }}>
        <View {...bid('supplier')} wrap={false} style={{ width: plan.supplierW }}>
          <AvailableWidthProvider width={plan.supplierW}>
            {supplierTexts(v, model).map((t, i) =>
              t.kind === 'whole' ? <Gstin key={i} model={model} party="supplier" role={addressRef(v)} align="right" />
                : t.kind === 'chunked' ? <ChunkedText key={i} role={addressRef(v)} align="right" fill text={t.text} roomBelow={plan.supplierRooms[i]} />
                  : <FlowText key={i} role={i === 0 ? 'bodyStrong' : addressRef(v)} align="right" text={t.text} roomBelow={plan.supplierRooms[i]} />)}
          </AvailableWidthProvider>
        </View>
        {v.clientBesideSupplier ? (
          <View style={{ marginTop: plan.gaps.info, width: plan.metaW, alignSelf: 'flex-end' }}>
            <AvailableWidthProvider width={plan.metaW}>
              <MetaBlock model={model} plan={plan} />
            </AvailableWidthProvider>
          </View>
        ) : null}
      </View>
    </TextColumn>
  );
}

function PayToBlock({ plan, width }: { plan: NeutralPlan; width: number }) {
  if (plan.payLines.length === 0) return null;
  return (
    <View style={{ width }}>
      <AvailableWidthProvider width={width}>
        <Txt role="label" style={{ marginBottom: NEUTRAL_M.labelGap }}>{plan.v.payTo.label}</Txt>
        {plan.payLines.map((line, i) => <FlowText key={i} role={addressRef(plan.v)} text={line} />)}
      </AvailableWidthProvider>
    </View>
  );
}

/** The least width of the client column beside the invoice data. */
const PARTIES_CLIENT_MIN = 150;

function ClientBlock({ model, plan }: { model: InvoiceDocModel; plan: NeutralPlan }) {
  const v = plan.v;
  const c = model.client;
  return (
    <View>
      <Txt role="label" style={{ marginBottom: NEUTRAL_M.labelGap }}>{ISSUED_TO}</Txt>
      <FlowText role={addressRef(plan.v)} text={c.name} roomBelow={plan.clientRooms[0]} />
      {c.addressLines.map((line, i) => <FlowText key={i} role={addressRef(plan.v)} text={line} roomBelow={plan.clientRooms[i + 1]} />)}
      <Gstin model={model} party="client" role={addressRef(plan.v)} />
      <PlaceOfSupply model={model} role={addressRef(plan.v)} />
      {v.payTo.where === 'under-client' && plan.payLines.length ? (
        <View style={{ marginTop: v.payGap }}>
          <PayToBlock plan={plan} width={plan.clientW} />
        </View>
      ) : null}
    </View>
  );
}

function MetaBlock({ model, plan }: { model: InvoiceDocModel; plan: NeutralPlan }) {
  const v = plan.v;
  const labelW = plan.metaW - NEUTRAL_M.metaGap - plan.valueW;
  return (
    <View {...bid('meta')}>
      {model.cancelled ? <CancelledStamp role="label" style={{ marginBottom: 6 }} /> : null}
      {plan.metaRows.map((r, i) => (
        <Row key={i} cols={[{ fixed: labelW }, { fixed: plan.valueW }]} gap={NEUTRAL_M.metaGap} style={{ marginTop: i > 0 ? NEUTRAL_M.metaRowGap : 0 }}>
          <Txt role={metaLabelRole(v, r.strong)} align="right">{r.label}</Txt>
          {r.whole ? (
            <FitText role={metaValueRole(v, r.strong)} align="right" width={plan.valueW} whole text={r.value} />
          ) : (
            <ChunkedText role={metaValueRole(v, r.strong)} align="right" fill text={r.value} />
          )}
        </Row>
      ))}
    </View>
  );
}

function Parties({ model, plan }: { model: InvoiceDocModel; plan: NeutralPlan }) {
  if (plan.v.clientBesideSupplier) return null;
  return (
    <TextColumn plan={plan}>
      <Row wrap={false} cols={[{ fill: true, min: PARTIES_CLIENT_MIN }, { fixed: plan.metaW }]} gap={NEUTRAL_M.partiesGap}>
        <ClientBlock model={model} plan={plan} />
        <MetaBlock model={model} plan={plan} />
      </Row>
    </TextColumn>
  );
}

function TotalsLine({ plan, label, amount, roleName = 'body' }: { plan: NeutralPlan; label: string; amount: string; roleName?: string }) {
  const v = plan.v;
  return (
    <Row cols={[{ fill: true }, { fixed: plan.amountColW }]} gap={v.labelGap} style={{ marginTop: v.totalsRowGap }}>
      <Txt role={roleName} align="right">{label}</Txt>
      <FitText role={roleName} align="right" text={amount} />
    </Row>
  );
}

function WordsBlock({ model }: { model: InvoiceDocModel }) {
  return (
    <View>
      <AmountInWords model={model} role="small" labelRole="wordsLabel" />
      {model.reverseCharge ? <ReverseCharge model={model} role="small" style={{ marginTop: 4 }} /> : null}
    </View>
  );
}

function Totals({ model, plan }: { model: InvoiceDocModel; plan: NeutralPlan }) {
  const v = plan.v;
  const t = model.totals;
  const hasWords = Boolean(model.amountInWords || model.reverseCharge);
  const column = (
    <View>
      {t.discountText ? <TotalsLine plan={plan} label="Discount" amount={`- ${t.discountText}`} /> : null}
      {t.taxableText ? <TotalsLine plan={plan} label="Taxable value" amount={t.taxableText} /> : null}
      {t.taxRows.map((line, i) => <TotalsLine key={i} plan={plan} label={taxAt(line)} amount={line.amountText} />)}
      <TotalsLine plan={plan} label="Total" amount={t.totalText} roleName="total" />
    </View>
  );
  return (
    <View {...bid('totals')} wrap={false} style={{ paddingTop: v.closeGap, paddingBottom: 1 }}>
      <View style={{ borderTopWidth: v.rule, borderTopColor: v.ink, paddingTop: v.subtotalPad, paddingLeft: v.padX, paddingRight: v.padX }}>
        <AvailableWidthProvider width={plan.inner}>
          <Row cols={[{ fill: true }, { fixed: plan.amountColW }]} gap={v.labelGap}>
            <Txt role="subtotal">Subtotal</Txt>
            <FitText role="subtotal" align="right" text={t.subtotalText} />
          </Row>
          {plan.wordsBeside ? (
            <Row cols={[{ fill: true }, { fixed: plan.totalsW }]} gap={NEUTRAL_M.columnGap}>
              <View style={{ paddingTop: hasWords ? NEUTRAL_M.wordsBeside : 0 }}>{hasWords ? <WordsBlock model={model} /> : null}</View>
              {column}
            </Row>
          ) : (
            <View>
              <Row cols={[{ fill: true }, { fixed: plan.totalsW }]} gap={NEUTRAL_M.columnGap}>
                <View />
                {column}
              </Row>
              {hasWords ? (
                <View style={{ marginTop: NEUTRAL_M.wordsBelow }}>
                  <WordsBlock model={model} />
                </View>
              ) : null}
            </View>
          )}
        </AvailableWidthProvider>
      </View>
    </View>
  );
}

function NotesLines({ model, plan, align }: { model: InvoiceDocModel; plan: NeutralPlan; align?: 'right' }) {
  const [first, ...rest] = model.notesLines;
  return (
    <>
      <View wrap={false}>
        <Txt role="label" align={align} style={{ marginBottom: NEUTRAL_M.labelGap }}>Notes:</Txt>
        <FlowText role={notesRef(plan.v)} align={align} text={first} />
      </View>
      {rest.map((line, i) => (
        <View key={i} wrap={false}>
          <FlowText role={notesRef(plan.v)} align={align} text={line} />
        </View>
      ))}
    </>
  );
}

function Notes({ model, plan }: { model: InvoiceDocModel; plan: NeutralPlan }) {
  if (!model.notesLines.length || plan.notesInClosing || plan.notesBeside) return null;
  return (
    <TextColumn plan={plan} style={{ paddingTop: plan.gaps.notes }}>
      <NotesLines model={model} plan={plan} />
    </TextColumn>
  );
}

function Closing({ model, plan }: { model: InvoiceDocModel; plan: NeutralPlan }) {
  const v = plan.v;
  const inClosing = v.payTo.where === 'closing' && plan.payLines.length > 0;
  const lift = inClosing ? Math.max(0, plan.sigColumnH - plan.payH) : 0;
  return (
    <TextColumn plan={plan} id="closing" wrap={false} style={{ paddingTop: NEUTRAL_M.closingTop, paddingBottom: 1.5 }}>
      <View>
        <Row cols={[{ fill: true }, { fixed: v.signatureW }]} gap={NEUTRAL_M.columnGap}>
          {inClosing ? (
            <View style={{ paddingLeft: v.payTo.inset, marginTop: lift }}>
              <PayToBlock plan={plan} width={plan.payW} />
            </View>
          ) : plan.notesBeside ? (
            <View style={{ width: plan.notesW }}>
              <AvailableWidthProvider width={plan.notesW}>
                <NotesLines model={model} plan={plan} />
              </AvailableWidthProvider>
            </View>
          ) : (
            <View />
          )}
          <View>
            {plan.notesInClosing ? (
              <View style={{ marginBottom: NEUTRAL_M.notesAboveSignature }}>
                <AvailableWidthProvider width={v.signatureW}>
                  <NotesLines model={model} plan={plan} align="right" />
                </AvailableWidthProvider>
              </View>
            ) : null}
            {v.id === 'serenity' ? <Txt role="label" align="right" style={{ marginBottom: 4 }}>{THANK_YOU}</Txt> : null}
            <Signatory
              model={model} width={v.signatureW} nameRole="bodyStrong" designationRole="body" fineRole="fine"
              rule={{ width: v.rule, color: v.ink }} color={v.ink} imageHeight={v.signatureImageH}
            />
          </View>
        </Row>
        {model.cancelled ? <Txt role="small" color={CANCEL_RED} style={{ marginTop: 10 }}>{CANCELLED_LINE}</Txt> : null}
      </View>
    </TextColumn>
  );
}

function NeutralLayout({ model, frame, logo, plan: planned, v }: LayoutProps & { v: NeutralVariant }) {
  const plan = layoutPlan<NeutralPlan>(planned, () => planNeutral(v, model, frame, logo));
  const W = frame.contentWidth;
  const headRule = (
    <View style={{ paddingTop: v.headTail.before, paddingBottom: v.headTail.after }}>
      <View style={{ borderTopWidth: v.rule, borderTopColor: v.ink }} />
    </View>
  );
  return (
    <View style={{ width: W, flexGrow: 1 }}>
      <LeadBlocks>
        <Header model={model} plan={plan} logo={plan.logo} />
        <SupplierBlock model={model} plan={plan} />
        {plan.v.clientBesideSupplier ? null : <View style={{ height: plan.gaps.info }} />}
        {v.id === 'serenity' && !plan.v.titleBesideSupplier ? (
          <TextColumn plan={plan} style={{ marginBottom: NEUTRAL_M.serenityTitleGap }}>
            <View {...bid('doc-title')}>
              <Txt role="label" align="right">{model.docTitle}</Txt>
            </View>
          </TextColumn>
        ) : null}
        <Parties model={model} plan={plan} />
        <View style={{ height: plan.gaps.table }} />
        <KeepWithNext height={plan.guardH} />
      </LeadBlocks>
      <View style={{ marginLeft: v.ruleInset, width: plan.tableW }}>
        <AvailableWidthProvider width={plan.tableW}>
          <ItemsTable
            columns={plan.columns} gap={0} width={plan.tableW} header={plan.header} rows={plan.rows}
            roles={{ head: 'tableHead', body: 'tableBody' }} align={plan.align} padX={v.padX} padY={plan.v.padY} headPadY={plan.v.headPadY ?? plan.v.padY} border={0}
            headColor={v.ink} headerTail={headRule} headerTailH={plan.headerTailH}
            tail={<Totals model={model} plan={plan} />} tailH={plan.tailH}
          />
        </AvailableWidthProvider>
      </View>
      <TrailBlocks>
        <Notes model={model} plan={plan} />
        <ClosingSpacer height={plan.closingH} />
        <Closing model={model} plan={plan} />
      </TrailBlocks>
    </View>
  );
}

/** Serenity's two shapes: a tall arch and a narrow capsule, in the ink colour. */
export const SERENITY_SHAPES = {
  tall: { w: 80.34, h: 360, anchor: 46.36, x: 38.5, bottom: 780.5, d: 'M0 360V40.17A40.17 40.17 0 0 1 80.34 40.17V360Z' },
  narrow: { w: 24.6, h: 267.84, anchor: 17.37, bottom: 410.5, d: 'M0 12.3A12.3 12.3 0 0 1 24.6 12.3V255.54A12.3 12.3 0 0 1 0 255.54Z' },
} as const;

export function serenityShapeBoxes(frame: PageFrame): Array<{ x: number; y: number; w: number; h: number; d: string }> {
  const lift = 0.64 * frame.heightDeficit;
  const t = SERENITY_SHAPES.tall;
  const n = SERENITY_SHAPES.narrow;
  const narrowX = t.x + t.anchor - n.anchor;
  return [
    { x: t.x, y: hundredths(t.bottom - t.h - lift), w: t.w, h: t.h, d: t.d },
    { x: hundredths(narrowX), y: hundredths(n.bottom - n.h - lift), w: n.w, h: n.h, d: n.d },
  ];
}

function serenityDecor(frame: PageFrame): DecorItem[] {
  return serenityShapeBoxes(frame).map((b) => ({
    x: b.x, y: b.y, width: b.w, height: b.h,
    content: (
      <Svg width={b.w} height={b.h} viewBox={`0 0 ${b.w} ${b.h}`} style={{ width: b.w, height: b.h } as never}>
        <Path d={b.d} fill={NEUTRAL_INK} />
      </Svg>
    ),
  }));
}

/** The shapes' common bounding box: no text or image may enter it. */
export function serenityKeepOut(frame: PageFrame) {
  const boxes = serenityShapeBoxes(frame);
  const x0 = Math.min(...boxes.map((b) => b.x));
  const y0 = Math.min(...boxes.map((b) => b.y));
  const x1 = Math.max(...boxes.map((b) => b.x + b.w));
  const y1 = Math.max(...boxes.map((b) => b.y + b.h));
  return [{ x: x0, y: y0, w: hundredths(x1 - x0), h: hundredths(y1 - y0) }];
}

const ENTRIES: Record<NeutralId, { name: string; optIn: boolean; badge?: string }> = {
  linea: { name: 'Linea', optIn: true, badge: 'Matches your original format' },
  monogram: { name: 'Monogram', optIn: false },
  serenity: { name: 'Serenity', optIn: false },
};

function neutralTemplate(id: NeutralId): TemplateRecord {
  const v = NEUTRAL_VARIANTS[id];
  const e = ENTRIES[id];
  const Layout = (p: LayoutProps) => <NeutralLayout {...p} v={v} />;
  return {
    id, name: e.name, family: 'neutral', logoMode: e.optIn ? 'opt-in' : 'default on', faces: [], thumbnail: `/templates/${id}.png`,
    ...(e.badge ? { badge: e.badge } : {}),
    version: 1,
    roles: v.roles,
    margins: v.margins,
    marginFloor: v.marginFloor,
    decor: {
      ink: v.ink,
      ...(v.background ? { background: v.background } : {}),
      ...(id === 'serenity' ? { everyPage: (frame: PageFrame) => serenityDecor(frame), keepOuts: serenityKeepOut } : {}),
    },
    chrome: { color: v.ink, rule: null, role: 'footer', inset: v.chromeInset, reserve: 16, leftWidth: v.footerLeftW },
    logo: {
      optIn: e.optIn,
      defaultOn: !e.optIn,
      slot: logoSlotFor(id),
      ...(id === 'monogram' ? { available: (frame: PageFrame) => ({ w: Math.min(142.75, Math.floor(0.4 * frame.contentWidth)), h: 116.5 }) } : {}),
      ...(id === 'serenity' ? { available: () => ({ w: 82, h: 81.75 }) } : {}),
    },
    plan: (model, frame, logo) => planNeutral(v, model, frame, logo),
    tableRows: (plan) => (plan as NeutralPlan).table.rowHeights,
    Layout,
  };
}

export const lineaTemplate = neutralTemplate('linea');
export const monogramTemplate = neutralTemplate('monogram');
export const serenityTemplate = neutralTemplate('serenity');
