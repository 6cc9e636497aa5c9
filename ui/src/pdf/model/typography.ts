// The typography scale that templates name roles from.

import { resolveFace } from './userFonts';

export interface Role {
  face: string;
  weight: number;
  size: number;
  leading?: number;
  tracking?: number;
  caps?: boolean;
  italic?: boolean;
  minSize?: number;
  ownFont?: { size?: number; tracking?: number };
}

export type RoleName =
  | 'display' | 'title' | 'h1' | 'h2' | 'body' | 'bodyStrong' | 'small' | 'fine'
  | 'tableHead' | 'tableBody' | 'money' | 'moneyStrong' | 'footer' | 'label';

export type Scale = Record<string, Role>;
export type RoleRef = string | Role;

const PLEX = 'IBM Plex Sans';

export const DEFAULT_SCALE: Readonly<Record<RoleName, Role>> = {
  display: { face: PLEX, weight: 600, size: 26, leading: 30 },
  title: { face: PLEX, weight: 600, size: 18, leading: 22, tracking: 1.5 / 18, caps: true },
  h1: { face: PLEX, weight: 600, size: 18, leading: 22 },
  h2: { face: PLEX, weight: 600, size: 13, leading: 17 },
  body: { face: PLEX, weight: 400, size: 9.5, leading: 13.8 },
  bodyStrong: { face: PLEX, weight: 600, size: 9.5, leading: 13.8 },
  small: { face: PLEX, weight: 400, size: 8.5, leading: 12 },
  fine: { face: PLEX, weight: 400, size: 7.5, leading: 10.5 },
  tableHead: { face: PLEX, weight: 400, size: 7.5, leading: 10, tracking: 0.8 / 7.5, caps: true },
  tableBody: { face: PLEX, weight: 400, size: 9.5, leading: 13.8 },
  money: { face: PLEX, weight: 400, size: 9.5, leading: 13.8 },
  moneyStrong: { face: PLEX, weight: 600, size: 9.5, leading: 13.8 },
  footer: { face: PLEX, weight: 400, size: 7.5 },
  label: { face: PLEX, weight: 400, size: 7.5, leading: 10, tracking: 1 / 7.5, caps: true },
};

let activeScale: Scale = DEFAULT_SCALE;

/** Runs with the scale of the template being drawn (role names resolve against it). */
export function withScale<T>(scale: Scale, fn: () => T): T {
  const previous = activeScale;
  activeScale = scale;
  try {
    return fn();
  } finally {
    activeScale = previous;
  }
}

export const setActiveScale = (scale: Scale): void => {
  activeScale = scale;
};

export function roleStyle(role: RoleRef, scale: Scale = activeScale): Role {
  if (typeof role !== 'string') return role;
  const r = scale[role];
  if (!r) throw new Error(`unknown role ${role}`);
  return r;
}

export function roleMinSize(role: RoleRef): number {
  const r = roleStyle(role);
  if (r.minSize !== undefined) return r.minSize;
  return Math.min(r.size, Math.max(7, r.size * 0.9));
}

/** The letter spacing a role draws, in points. */
export const roleLetterSpacing = (role: Role, size = role.size): number => (role.tracking ?? 0) * size;

/**
 * Prepares a template's scale: roles with `ownFont` read their size and
 * tracking when drawn, giving the `ownFont` values while the face resolves to
 * an imported user family.
 */
export function ownFontRoles(scale: Scale): Scale {
  const out: Scale = {};
  for (const [name, role] of Object.entries(scale)) {
    if (!role.ownFont) {
      out[name] = role;
      continue;
    }
    const own = role.ownFont;
    const base = { ...role };
    const prepared = { ...role } as Role;
    const user = () => resolveFace(base.face).startsWith('user:');
    Object.defineProperty(prepared, 'size', { enumerable: true, get: () => (user() && own.size !== undefined ? own.size : base.size) });
    Object.defineProperty(prepared, 'tracking', {
      enumerable: true,
      get: () => (user() && own.tracking !== undefined ? own.tracking : base.tracking),
    });
    out[name] = prepared;
  }
  return out;
}
