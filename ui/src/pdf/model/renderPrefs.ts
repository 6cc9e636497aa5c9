// Render preferences: which template, page size, margins, logo and user fonts.

export type PageSizeId = 'A4' | 'LETTER';
export type MarginsId = 'template' | 'narrow' | 'normal';
export const SUBSTITUTABLE_FACES = ['Now', 'Gotham', 'Open Sauce One'] as const;
export type SubstitutableFace = (typeof SUBSTITUTABLE_FACES)[number];

export interface RenderPrefs {
  version: 1;
  templateId: string;
  pageSize: PageSizeId;
  margins: MarginsId;
  logo?: { useWordmark?: boolean; show?: boolean };
  fonts?: Partial<Record<SubstitutableFace, string[]>>;
}

export const defaultRenderPrefs = (): RenderPrefs => ({ version: 1, templateId: 'classic', pageSize: 'A4', margins: 'template' });

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

export function parseRenderPrefs(text: string | null | undefined): RenderPrefs {
  if (!text) return defaultRenderPrefs();
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return defaultRenderPrefs();
  }
  if (!isObject(raw)) return defaultRenderPrefs();
  const prefs = defaultRenderPrefs();
  if (typeof raw.templateId === 'string' && raw.templateId !== '') prefs.templateId = raw.templateId;
  if (raw.pageSize === 'A4' || raw.pageSize === 'LETTER') prefs.pageSize = raw.pageSize;
  if (raw.margins === 'template' || raw.margins === 'narrow' || raw.margins === 'normal') prefs.margins = raw.margins;
  if (isObject(raw.logo)) {
    const logo: RenderPrefs['logo'] = {};
    if (typeof raw.logo.useWordmark === 'boolean') logo.useWordmark = raw.logo.useWordmark;
    if (typeof raw.logo.show === 'boolean') logo.show = raw.logo.show;
    if (Object.keys(logo).length > 0) prefs.logo = logo;
  }
  if (isObject(raw.fonts)) {
    const fonts: NonNullable<RenderPrefs['fonts']> = {};
    for (const face of SUBSTITUTABLE_FACES) {
      const list = raw.fonts[face];
      if (!Array.isArray(list)) continue;
      const names = list.filter((x): x is string => typeof x === 'string' && /^[0-9a-f]{16,64}$/.test(x)).slice(0, 16);
      if (names.length > 0) fonts[face] = names;
    }
    if (Object.keys(fonts).length > 0) prefs.fonts = fonts;
  }
  return prefs;
}

/** The plain JSON form, keys in their fixed order. */
export function renderPrefsText(prefs: RenderPrefs): string {
  const out: Record<string, unknown> = {
    version: 1, templateId: prefs.templateId, pageSize: prefs.pageSize, margins: prefs.margins,
  };
  if (prefs.logo) out.logo = prefs.logo;
  if (prefs.fonts) out.fonts = prefs.fonts;
  return JSON.stringify(out);
}

export const sameRenderPrefs = (a: string, b: string): boolean =>
  renderPrefsText(parseRenderPrefs(a)) === renderPrefsText(parseRenderPrefs(b));
