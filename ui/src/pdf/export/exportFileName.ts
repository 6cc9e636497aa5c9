// The file name of an exported invoice PDF: "{number}_{client}_{date}", cleaned for every file
// system the file may travel to, at most 120 characters before "-flat" and ".pdf".

export type ExportMode = 'searchable' | 'flattened';

export const MAX_EXPORT_NAME = 120;

// The nine characters Windows refuses, and the control characters.
// eslint-disable-next-line no-control-regex
const FORBIDDEN = /[<>:"/\\|?*\u0000-\u001f\u007f]/g;
const RESERVED = /^(con|prn|aux|nul|com[1-9¹²³]|lpt[1-9¹²³])$/i;

export function cleanNamePart(value: string): string {
  return value
    .normalize('NFC')
    .replace(FORBIDDEN, '-')
    .replace(/\s+/g, ' ')
    .replace(/-+/g, '-')
    .replace(/_+/g, '_')
    .replace(/ ?([-_]) ?/g, '$1')
    .replace(/^[.\s_-]+|[.\s_-]+$/g, '');
}

/** The first n UTF-16 code units, without cutting a surrogate pair in half. */
function cutUnits(text: string, n: number): string {
  if (text.length <= n) return text;
  let end = Math.max(0, n);
  const code = text.charCodeAt(end - 1);
  if (end > 0 && code >= 0xd800 && code <= 0xdbff) end -= 1;
  return text.slice(0, end);
}

export function exportFileName(number: string, client: string, date: string, mode: ExportMode): string {
  const num = cleanNamePart(number ?? '');
  let cli = cleanNamePart(client ?? '');
  const day = cleanNamePart(date ?? '');
  const fill = () => `${num}_${cli}_${day}`;
  let name = fill();
  if (name.length > MAX_EXPORT_NAME) {
    cli = cutUnits(cli, cli.length - (name.length - MAX_EXPORT_NAME));
    name = fill();
  }
  name = cleanNamePart(cutUnits(cleanNamePart(name), MAX_EXPORT_NAME));
  if (name === '') name = 'invoice';
  const stem = name.split('.')[0];
  if (RESERVED.test(stem)) name = `_${name}`;
  return `${name}${mode === 'flattened' ? '-flat' : ''}.pdf`;
}
