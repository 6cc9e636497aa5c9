// Placing the logo: template slots (placeLogo) and the classic header box (fitLogoBox).

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export type Anchor = 'left' | 'right' | 'center';
export type VAlign = 'top' | 'bottom' | 'middle';

export interface LogoSlot {
  page: { w: number; h: number };
  mark?: Box;
  lockup?: Box;
  markDensity: number;
  lockupDensity: number;
  anchor: Anchor;
  vAlign: VAlign;
  darkSurface: boolean;
  textOnly: boolean;
  allowance?: Box;
  optIn?: boolean;
  defaultOn?: boolean;
}

export interface PlacedLogo extends Box {
  box: Box;
  variant: 'print' | 'knockout' | 'chip';
  slotKind: 'lockup' | 'mark';
  chip?: Box;
}

export interface LogoForPlacement {
  aspect?: number;
  density?: number;
  includesName?: boolean;
  hasKnockout?: boolean;
}

function align(outer: Box, w: number, h: number, anchor: Anchor, vAlign: VAlign): { x: number; y: number } {
  const x = anchor === 'left' ? outer.x : anchor === 'right' ? outer.x + outer.w - w : outer.x + (outer.w - w) / 2;
  const y = vAlign === 'top' ? outer.y : vAlign === 'bottom' ? outer.y + outer.h - h : outer.y + (outer.h - h) / 2;
  return { x, y };
}

export function placeLogo(logo: LogoForPlacement, slot: LogoSlot, scale = 1, available?: { w: number; h: number }): PlacedLogo {
  const lockup = Boolean(logo.includesName) || !slot.mark;
  let box: Box | undefined;
  if (slot.textOnly) box = slot.allowance;
  else box = lockup ? slot.lockup ?? slot.mark : slot.mark;
  if (!box) throw new Error('slot has neither a mark nor a lockup box');
  const expected = lockup ? slot.lockupDensity : slot.markDensity;
  let sw = box.w * scale;
  let sh = box.h * scale;
  if (available) {
    sw = Math.min(sw, available.w);
    sh = Math.min(sh, available.h);
  }
  const scaledPos = align(box, sw, sh, slot.anchor, slot.vAlign);
  const scaled: Box = { x: scaledPos.x, y: scaledPos.y, w: sw, h: sh };
  const aspect = logo.aspect && logo.aspect > 0 ? logo.aspect : sw / sh;
  let h = Math.min(sh, sw / aspect);
  let w = h * aspect;
  if (logo.density && logo.density > 0 && expected > 0) {
    const k = Math.min(1, Math.max(0.7, Math.sqrt(expected / logo.density)));
    w *= k;
    h *= k;
  }
  if (h < 14) {
    h = 14;
    w = 14 * aspect;
    if (w > sw) {
      w = sw;
      h = w / aspect;
    }
    if (h > sh) {
      h = sh;
      w = h * aspect;
    }
  }
  const pos = align(scaled, w, h, slot.anchor, slot.vAlign);
  const variant = slot.darkSurface ? (logo.hasKnockout ? 'knockout' : 'chip') : 'print';
  const placed: PlacedLogo = { x: pos.x, y: pos.y, w, h, box: { x: pos.x, y: pos.y, w, h }, variant, slotKind: lockup ? 'lockup' : 'mark' };
  if (variant === 'chip') placed.chip = { x: pos.x - 4, y: pos.y - 4, w: w + 8, h: h + 8 };
  return placed;
}

export function fitLogoBox(aspect: number, box: { w: number; h: number }, availableWidth: number, leastTextWidth: number, gap = 14): { w: number; h: number; stacked: boolean } {
  const a = aspect > 0 ? aspect : box.w / box.h;
  const h = Math.min(box.h, box.w / a);
  const w = h * a;
  return { w, h, stacked: availableWidth - w - gap < leastTextWidth };
}

const DESIGN_PAGE = { w: 595.5, h: 842.25 };
const b = (x: number, y: number, w: number, h: number): Box => ({ x, y, w, h });

function fixed(mark: Box | undefined, lockup: Box | undefined, md: number, ld: number, anchor: Anchor, vAlign: VAlign, dark: boolean, textOnly: boolean, allowance?: Box): LogoSlot {
  return { page: DESIGN_PAGE, mark, lockup, markDensity: md, lockupDensity: ld, anchor, vAlign, darkSurface: dark, textOnly, allowance: allowance ?? lockup ?? mark };
}

function optIn(lockup: Box, anchor: Anchor, vAlign: VAlign, mark?: Box): LogoSlot {
  return { page: DESIGN_PAGE, mark: mark ?? lockup, lockup, markDensity: 0.4, lockupDensity: 0.4, anchor, vAlign, darkSurface: false, textOnly: false, allowance: lockup, optIn: true, defaultOn: false };
}

const SLOTS: Record<string, LogoSlot> = {
  monolith: fixed(undefined, b(513.25, 54.75, 46.75, 9), 0, 0.579, 'right', 'top', false, true, b(400, 54.75, 160, 28)),
  monogram: fixed(b(387.75, 81.25, 142.75, 116.5), b(387.75, 81.25, 142.75, 116.5), 0.142, 0.142, 'right', 'middle', false, false),
  serenity: fixed(b(444.5, 131.75, 82, 81.75), b(444.5, 131.75, 82, 81.75), 0.069, 0.069, 'right', 'middle', false, false),
  'crimson-grid': fixed(b(420.5, 53, 31.25, 45.75), b(420.5, 53, 113.25, 45.75), 0.466, 0.261, 'right', 'bottom', false, false),
  'cobalt-stripe': fixed(b(59.5, 59.5, 34.25, 34.25), b(59.5, 59.5, 181.5, 34.25), 0.479, 0.287, 'left', 'middle', false, false),
  'slate-band': fixed(b(59.5, 55.75, 25, 31.25), b(59.5, 55.75, 99.25, 31.25), 0.492, 0.181, 'left', 'middle', true, false),
  'teal-swoosh': fixed(b(59.5, 59.5, 41, 27), b(59.5, 59.5, 125.75, 29.25), 0.445, 0.233, 'left', 'middle', false, false),
  'tangerine-ledger': fixed(undefined, b(60.5, 69.75, 82.5, 14.75), 0, 0.486, 'left', 'middle', false, true, b(60.5, 62, 220, 36)),
  'citrus-split': fixed(b(337.5, 74.5, 34, 32.75), b(337.5, 73.25, 144.5, 34), 0.543, 0.259, 'left', 'middle', false, false),
  marble: optIn(b(38.5, 86, 150, 50), 'left', 'bottom'),
  highlighter: optIn(b(386, 50, 150, 50), 'right', 'top'),
  linea: optIn(b(59.5, 72, 150, 48), 'left', 'bottom'),
  'purple-pop': optIn(b(59.5, 71, 200, 34), 'left', 'middle', b(59.5, 71, 40, 34)),
};

export function logoSlotFor(templateId: string): LogoSlot | undefined {
  return Object.prototype.hasOwnProperty.call(SLOTS, templateId) ? SLOTS[templateId] : undefined;
}
