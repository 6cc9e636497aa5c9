// Calendar dates of the editor and the screens.

const pad = (n: number, width = 2): string => String(n).padStart(width, '0');

export const localIsoDate = (d: Date): string => `${pad(d.getFullYear(), 4)}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

/** The machine's local calendar date. */
export const todayLocal = (): string => localIsoDate(new Date());

export function addDays(date: string, days: number): string {
  const n = Number.isFinite(days) ? days : 0;
  let base: Date;
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(date ?? '');
  if (date && m) base = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  else {
    const now = new Date();
    base = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  }
  base.setDate(base.getDate() + n);
  return localIsoDate(base);
}

const displayFormat = new Intl.DateTimeFormat('en-GB', { day: '2-digit', month: 'short', year: 'numeric', timeZone: 'UTC' });

// Lists show the same dates on many rows; each is formatted once.
const displayed = new Map<string, string>();

export function formatDisplayDate(text: string): string {
  let shown = displayed.get(text);
  if (shown === undefined) {
    shown = formatDate(text);
    if (displayed.size >= 10_000) displayed.clear();
    displayed.set(text, shown);
  }
  return shown;
}

function formatDate(text: string): string {
  if (!text) return '';
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!m) return text;
  const y = Number(m[1]);
  const mo = Number(m[2]);
  const d = Number(m[3]);
  const date = new Date(Date.UTC(y, mo - 1, d));
  if (date.getUTCFullYear() !== y || date.getUTCMonth() !== mo - 1 || date.getUTCDate() !== d) return text;
  return displayFormat.format(date);
}
