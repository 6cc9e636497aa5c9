// The one-line description of a stored logo under its previews.
import type { LogoMetrics } from '../../../pdf/logo/logoInfo';

const KIND_LABELS: Readonly<Record<LogoMetrics['kind'], string>> = { wordmark: 'Wordmark', mark: 'Mark', tall: 'Tall logo' };

/** "3.2:1" for a wide logo, "1:2.0" for a tall one. */
export const aspectText = (aspect: number): string =>
  aspect >= 1 ? `${aspect.toFixed(1)}:1` : `1:${(1 / aspect).toFixed(1)}`;

export function describeLogo(m: LogoMetrics): string {
  return [KIND_LABELS[m.kind], aspectText(m.aspect), m.hasAlpha ? 'transparent background' : 'solid background'].join(' • ');
}
