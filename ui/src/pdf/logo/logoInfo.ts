// The logo description that documents draw, from the stored logo fields.

export type LogoKind = 'wordmark' | 'mark' | 'tall';

export interface LogoInfo {
  dataUri: string;
  width: number;
  height: number;
  aspect: number;
  density: number;
  kind: LogoKind;
  includesName: boolean;
  hasKnockout: boolean;
  knockoutDataUri?: string;
}

export interface LogoMetrics {
  width: number;
  height: number;
  aspect: number;
  inkDensity: number;
  kind: LogoKind;
  meanColor: number[];
  hasAlpha: boolean;
  opaqueBackground: boolean;
  sourceWidth: number;
  sourceHeight: number;
}

export interface LogoFields {
  logoPath?: string | null;
  logoKnockoutPath?: string | null;
  logoMeta?: string | null;
  logoIncludesName?: string | null;
}

export interface LogoUris {
  printUri: string;
  knockoutUri: string | null;
}

const positive = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v > 0;

export function parseLogoMeta(text: string | null | undefined): LogoMetrics | null {
  if (!text) return null;
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) return null;
  const o = raw as Record<string, unknown>;
  if (!positive(o.width) || !positive(o.height) || !positive(o.aspect)) return null;
  if (typeof o.inkDensity !== 'number' || !Number.isFinite(o.inkDensity)) return null;
  if (o.kind !== 'wordmark' && o.kind !== 'mark' && o.kind !== 'tall') return null;
  const dim = (v: unknown, d: number) => (typeof v === 'number' && Number.isFinite(v) && v !== 0 ? v : d);
  return {
    width: o.width,
    height: o.height,
    aspect: o.aspect,
    inkDensity: o.inkDensity,
    kind: o.kind,
    meanColor: Array.isArray(o.meanColor) && o.meanColor.length === 3 ? (o.meanColor as number[]) : [0, 0, 0],
    hasAlpha: Boolean(o.hasAlpha),
    opaqueBackground: Boolean(o.opaqueBackground),
    sourceWidth: dim(o.sourceWidth, o.width),
    sourceHeight: dim(o.sourceHeight, o.height),
  };
}

export function resolveIncludesName(setting: string | null | undefined, kind: string): boolean {
  if (setting === 'yes') return true;
  if (setting === 'no') return false;
  return kind === 'wordmark';
}

export async function loadLogoUris(supplier: LogoFields, reader: (path: string) => Promise<string>): Promise<LogoUris | null> {
  if (!supplier.logoPath) return null;
  const printUri = await reader(supplier.logoPath);
  let knockoutUri: string | null = null;
  if (supplier.logoKnockoutPath) {
    try {
      knockoutUri = await reader(supplier.logoKnockoutPath);
    } catch {
      knockoutUri = null;
    }
  }
  return { printUri, knockoutUri };
}

export function buildLogoInfo(supplier: LogoFields, uris: LogoUris | null): LogoInfo | null {
  if (!uris) return null;
  const meta = parseLogoMeta(supplier.logoMeta);
  if (meta) {
    const hasKnockout = meta.hasAlpha && Boolean(uris.knockoutUri);
    const info: LogoInfo = {
      dataUri: uris.printUri,
      width: meta.width,
      height: meta.height,
      aspect: meta.aspect,
      density: meta.inkDensity,
      kind: meta.kind,
      includesName: resolveIncludesName(supplier.logoIncludesName, meta.kind),
      hasKnockout,
    };
    if (hasKnockout) info.knockoutDataUri = uris.knockoutUri as string;
    return info;
  }
  const size = sniffImageSize(uris.printUri) ?? { width: 170, height: 54 };
  const aspect = size.width / size.height;
  const kind: LogoKind = aspect >= 2.5 ? 'wordmark' : aspect <= 0.6 ? 'tall' : 'mark';
  return {
    dataUri: uris.printUri,
    width: size.width,
    height: size.height,
    aspect,
    density: 0.5,
    kind,
    includesName: resolveIncludesName(supplier.logoIncludesName, kind),
    hasKnockout: false,
  };
}

function decodeBase64(text: string): Uint8Array | null {
  try {
    const bin = atob(text);
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i += 1) out[i] = bin.charCodeAt(i);
    return out;
  } catch {
    return null;
  }
}

export function sniffImageSize(dataUri: string): { width: number; height: number } | null {
  if (!dataUri.startsWith('data:')) return null;
  const comma = dataUri.indexOf(',');
  if (comma < 0) return null;
  const b = decodeBase64(dataUri.slice(comma + 1));
  if (!b) return null;
  const u16 = (i: number) => (b[i] << 8) | b[i + 1];
  const u32 = (i: number) => ((b[i] << 24) >>> 0) + (b[i + 1] << 16) + (b[i + 2] << 8) + b[i + 3];
  let size: { width: number; height: number } | null = null;
  const png = [137, 80, 78, 71, 13, 10, 26, 10];
  if (b.length >= 24 && png.every((v, i) => b[i] === v)) {
    size = { width: u32(16), height: u32(20) };
  } else if (b.length >= 4 && b[0] === 0xff && b[1] === 0xd8) {
    let i = 2;
    while (b.length - i >= 4) {
      if (b[i] !== 0xff) { i += 1; continue; }
      const m = b[i + 1];
      if (m === 0xff) { i += 1; continue; }
      if (m === 0x01 || (m >= 0xd0 && m <= 0xd8)) { i += 2; continue; }
      if (m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc) {
        if (b.length - i < 9) return null;
        size = { height: u16(i + 5), width: u16(i + 7) };
        break;
      }
      i += 2 + u16(i + 2);
    }
  }
  return size && size.width > 0 && size.height > 0 ? size : null;
}
