// Characters that no font can print (noted while the texts are drawn, fonts/drawnTexts.ts)
// become an error finding that names them, so that the editor shows it and the invoice is not
// issued with empty boxes in it.

import type { Finding } from './audit';
import type { NNode, NPage } from './normalize';

const hex = (cp: number) => `U+${cp.toString(16).toUpperCase().padStart(4, '0')}`;

export const NO_FONT_CODE = 'no-font';

/** The finding for characters no font can print, placed on the first text that holds one. */
export function unprintableFinding(cps: readonly number[], pages: NPage[]): Finding | null {
  if (cps.length === 0) return null;
  const chars = new Set(cps.map((cp) => String.fromCodePoint(cp)));
  let where: { page: number; node: NNode } | null = null;
  const visit = (nodes: NNode[], page: number): void => {
    for (const n of nodes) {
      if (where) return;
      if (n.type === 'text' && n.text && Array.from(n.text).some((c) => chars.has(c))) where = { page, node: n };
      else visit(n.children, page);
    }
  };
  pages.forEach((p, i) => visit(p.nodes, i + 1));
  const found = where as { page: number; node: NNode } | null;
  return {
    code: NO_FONT_CODE,
    severity: 'error',
    page: found?.page ?? 1,
    message: `No font can print: ${cps.map((cp) => `${String.fromCodePoint(cp)} (${hex(cp)})`).join(', ')}`,
    ...(found ? { box: found.node.box } : {}),
  };
}

/** The finding's text when some characters cannot be printed ("No font can print: …"), else null. */
export function unprintableText(issues: ReadonlyArray<Pick<Finding, 'code' | 'message'>>): string | null {
  return issues.find((i) => i.code === NO_FONT_CODE)?.message ?? null;
}
