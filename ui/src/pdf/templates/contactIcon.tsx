// Contact icons (phone, e-mail, location): a ring or a solid disc with a glyph
// scaled into its middle. The glyph outlines are drawn on a 24-unit grid.

import { Circle, G, Path, Svg } from '@react-pdf/renderer';

export type ContactKind = 'phone' | 'email' | 'location';

const GLYPHS: Record<ContactKind, { fill?: string; stroke?: string }> = {
  phone: {
    fill: 'M6.8 3.2 9.4 3c.5 0 .9.3 1 .7l1 3.4c.1.4 0 .8-.3 1.1L9.6 9.6c1 2.1 2.7 3.8 4.8 4.8l1.4-1.5c.3-.3.7-.4 1.1-.3l3.4 1c.4.1.7.5.7 1l-.2 2.6c0 .6-.5 1.1-1.1 1.2C11.3 18.9 5.1 12.7 5.6 4.3c.1-.6.6-1.1 1.2-1.1Z',
  },
  email: { stroke: 'M4 6.5h16v11H4Z M4.4 7 12 12.8 19.6 7' },
  location: {
    fill: 'M12 2.5c-3.7 0-6.6 2.9-6.6 6.6 0 4.8 6.6 12.4 6.6 12.4s6.6-7.6 6.6-12.4c0-3.7-2.9-6.6-6.6-6.6Zm0 9.2a2.6 2.6 0 1 1 0-5.2 2.6 2.6 0 0 1 0 5.2Z',
  },
};

export interface ContactIconProps {
  kind: ContactKind;
  size: number;
  color: string;
  /** A solid disc with a white glyph, or a ring (of this stroke width) with the glyph in the colour. */
  ring?: number;
  /** The glyph's size as a fraction of the icon. */
  scale?: number;
  style?: Record<string, unknown>;
}

export function ContactIcon({ kind, size, color, ring, scale = 0.56, style }: ContactIconProps) {
  const glyph = GLYPHS[kind];
  const ink = ring ? color : '#FFFFFF';
  const k = (size * scale) / 24;
  const offset = (size - 24 * k) / 2;
  return (
    <Svg width={size} height={size} viewBox={`0 0 ${size} ${size}`} style={{ width: size, height: size, ...(style ?? {}) } as never}>
      {ring ? (
        <Circle cx={size / 2} cy={size / 2} r={size / 2 - ring / 2} stroke={color} strokeWidth={ring} fill="none" />
      ) : (
        <Circle cx={size / 2} cy={size / 2} r={size / 2} fill={color} />
      )}
      <G transform={`translate(${offset} ${offset}) scale(${k})`}>
        {glyph.fill ? <Path d={glyph.fill} fill={ink} /> : null}
        {glyph.stroke ? <Path d={glyph.stroke} stroke={ink} strokeWidth={1.8} fill="none" strokeLinejoin="round" /> : null}
      </G>
    </Svg>
  );
}

/** The supplier's contacts in order: phone, e-mail, address (all lines, joined by ", " unless asked for lines). */
export function supplierContacts(s: { phone: string; email: string; addressLines: string[] }): Array<{ kind: ContactKind; text: string }> {
  const out: Array<{ kind: ContactKind; text: string }> = [];
  if (s.phone) out.push({ kind: 'phone', text: s.phone });
  if (s.email) out.push({ kind: 'email', text: s.email });
  if (s.addressLines.length) out.push({ kind: 'location', text: s.addressLines.join(', ') });
  return out;
}
