// Mounts the export notices in a detached element for a saved and a failed export and reports
// any error they raise while rendering.

import { Theme } from '@carbon/react';
import { createRoot } from 'react-dom/client';
import type { Invoice } from '../../app/records';
import { ExportFeedback, type ExportFeedbackProps } from '../shared/export/ExportFeedback';

type Controller = ExportFeedbackProps['controller'];

/** How long past the first 400 ms a notice may take to appear before the check fails. */
const RENDER_WAIT_MS = 10_000;

const idle = { busy: false, progress: null, cancel() {}, retry() {}, exportSearchableInstead() {}, dismiss() {} };

const cases: Array<{ name: string; controller: Controller; expects: string }> = [
  {
    name: 'saved',
    expects: 'Saved to',
    controller: {
      ...idle,
      request: { invoice: {} as Invoice, mode: 'searchable', source: 'rerender' },
      error: null,
      result: { path: '/tmp/self-test.pdf', mode: 'searchable', invoice: {} as Invoice, identicalToIssued: false, archiveError: 'The PDF could not be archived: self-test' },
    },
  },
  {
    name: 'failed',
    expects: 'was not exported',
    controller: { ...idle, request: { invoice: {} as Invoice, mode: 'searchable', source: 'original' }, error: { message: 'disk full', flatten: false }, result: null },
  },
];

export async function checkExportFeedbackRenders(): Promise<{ ok: boolean; detail: string }> {
  const failures: string[] = [];
  for (const c of cases) {
    const errors: string[] = [];
    const host = document.createElement('div');
    document.body.appendChild(host);
    const onError = (e: ErrorEvent) => errors.push(e.message);
    window.addEventListener('error', onError);
    const root = createRoot(host, {
      onUncaughtError: (e) => errors.push(e instanceof Error ? e.message : String(e)),
      onRecoverableError: (e) => errors.push(e instanceof Error ? e.message : String(e)),
    });
    try {
      root.render(
        <Theme theme="g10">
          <ExportFeedback controller={c.controller} />
        </Theme>,
      );
      await new Promise((r) => setTimeout(r, 400));
      // A busy machine may take longer to draw the notice: wait for it (an error ends the wait).
      const until = Date.now() + RENDER_WAIT_MS;
      while (errors.length === 0 && !(host.textContent ?? '').includes(c.expects) && Date.now() < until) {
        await new Promise((r) => setTimeout(r, 50));
      }
      const text = host.textContent ?? '';
      if (errors.length > 0) failures.push(`${c.name}: ${errors.join('; ').slice(0, 300)}`);
      else if (!text.includes(c.expects)) failures.push(`${c.name}: the notice did not render`);
    } finally {
      window.removeEventListener('error', onError);
      root.unmount();
      host.remove();
    }
  }
  return { ok: failures.length === 0, detail: failures.length ? failures.join(' | ') : 'the saved and failed notices render without throwing' };
}
