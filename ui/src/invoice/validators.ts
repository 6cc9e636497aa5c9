// Field checks of the settings, setup, client, bank and editor screens.

const ALPHABET = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';
const GSTIN_LAYOUT = /^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$/;

const blank = (text: string | null | undefined): boolean => String(text ?? '').trim() === '';
const fold = (text: string | null | undefined): string => String(text ?? '').trim().toUpperCase();
const noGstin = (text: string | null | undefined): boolean => {
  const f = fold(text);
  return f === '' || f === 'NA';
};

export function panError(text: string): string | null {
  if (blank(text)) return null;
  return /^[A-Z]{5}[0-9]{4}[A-Z]$/.test(fold(text)) ? null : 'Enter a valid PAN, e.g. ABCDE1234F';
}

export function ifscError(text: string): string | null {
  if (blank(text)) return null;
  return /^[A-Z]{4}0[A-Z0-9]{6}$/.test(fold(text)) ? null : 'Enter a valid IFSC, e.g. TEST0000001';
}

export function gstinFormatError(text: string): string | null {
  if (noGstin(text)) return null;
  return GSTIN_LAYOUT.test(fold(text)) ? null : 'Enter a valid 15-character GSTIN';
}

/** The check character a GSTIN's first 14 characters call for. */
export function gstinCheckCharacter(first14: string): string {
  let sum = 0;
  for (let i = 0; i < 14; i += 1) {
    const p = ALPHABET.indexOf(first14[i]) * (i % 2 === 0 ? 1 : 2);
    sum += Math.floor(p / 36) + (p % 36);
  }
  return ALPHABET[(36 - (sum % 36)) % 36];
}

export function gstinCheckError(text: string): string | null {
  const layout = gstinFormatError(text);
  if (layout || noGstin(text)) return layout;
  const g = fold(text);
  const expected = gstinCheckCharacter(g.slice(0, 14));
  return g[14] === expected ? null : `GSTIN check digit looks wrong (expected ${expected})`;
}

export function gstinError(gstin: string, pan = ''): string | null {
  if (noGstin(gstin)) return null;
  const e = gstinFormatError(gstin) ?? gstinCheckError(gstin);
  if (e) return e;
  if (!blank(pan) && fold(gstin).slice(2, 12) !== fold(pan)) return 'GSTIN does not contain the PAN';
  return null;
}

export function supplierGstinError(registration: string, gstin: string, pan: string, stateCode: string): string | null {
  if (registration === 'unregistered') return null;
  const g = fold(gstin);
  if (g === '') return 'A registered business needs a GSTIN';
  const e = gstinError(gstin, pan);
  if (e) return e;
  if (g.slice(0, 2) !== stateCode) return `GSTIN starts with ${g.slice(0, 2)}, but your state code is ${stateCode}`;
  return null;
}

export function clientGstinError(gstin: string, stateCode: string): string | null {
  if (noGstin(gstin)) return null;
  const e = gstinError(gstin);
  if (e) return e;
  const g = fold(gstin);
  if (stateCode !== '' && g.slice(0, 2) !== stateCode) return `GSTIN starts with ${g.slice(0, 2)}, but the state is ${stateCode}`;
  return null;
}

export function emailError(text: string): string | null {
  if (blank(text)) return null;
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(String(text).trim()) ? null : 'Enter a valid email address';
}

export function phoneError(text: string): string | null {
  if (blank(text)) return null;
  return /^[0-9+\-()\s]{6,16}$/.test(String(text).trim()) ? null : 'Enter a valid phone number';
}
