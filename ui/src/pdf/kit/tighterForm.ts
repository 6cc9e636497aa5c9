// The tightest form of a render: set while a short invoice that spilled onto
// another page is planned and drawn once more. The signature image and the
// logo are then drawn smaller (never under their least sizes) and the plans'
// gaps may close further; the plans and the blocks read the same sizes from
// here, so they stay one measurement. The render keeps that form only when it
// has fewer pages.

let tightest = false;

/** The signature image's least height in the tightest form: a hand signature stays legible. */
export const SIGNATURE_LEAST = 30;
/** The share of its height a signature image keeps in the tightest form (not under SIGNATURE_LEAST). */
const SIGNATURE_SCALE = 0.5;
/** The share of its placed height a logo keeps in the tightest form. */
const LOGO_SCALE = 0.6;
/** A logo's least height in the tightest form (a smaller placed logo keeps its own). */
export const LOGO_LEAST = 16;

/** Runs `f` with the tightest form set, and clears it again when `f` settles. */
export async function inTightestForm<T>(f: () => Promise<T>): Promise<T> {
  tightest = true;
  try {
    return await f();
  } finally {
    tightest = false;
  }
}

/** Runs the plan `f` as the tightest form would plan it, to tell beforehand whether that form can give the room. */
export function plannedAsTightest<T>(f: () => T): T {
  const was = tightest;
  tightest = true;
  try {
    return f();
  } finally {
    tightest = was;
  }
}

/** The signature image's height as drawn: `h`, or in the tightest form smaller, never above `h`. */
export const signatureImageHeight = (h: number): number =>
  tightest ? Math.min(h, Math.max(SIGNATURE_LEAST, Math.round(h * SIGNATURE_SCALE * 100) / 100)) : h;

/** A placed logo's scale as drawn: 1, or in the tightest form what brings it down towards LOGO_LEAST. */
export const logoScale = (h: number): number => (tightest && h > LOGO_LEAST ? Math.max(LOGO_SCALE, LOGO_LEAST / h) : 1);

/** The tightest form is set: the plans' gaps close further and give all their room. */
export const inTightest = (): boolean => tightest;
