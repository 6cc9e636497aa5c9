// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { RenderJob, RenderOutput } from '../../pdf/worker/messages';
import type { InvoiceDocModel } from '../../pdf/model/docModel';
import { parseRenderPrefs } from '../../pdf/model/renderPrefs';
import { useLivePreview, type PreviewForms } from './useLivePreview';

// Renders answered by the test, in any order.
const jobs: { job: RenderJob; answer: (out: RenderOutput) => void }[] = [];
let lastId = 0;
vi.mock('../shared/render/renderClient', () => ({
  getRenderClient: () => ({
    mode: 'worker',
    render: (job: RenderJob) => new Promise<RenderOutput>((answer) => jobs.push({ job, answer })),
  }),
  nextRenderJobId: () => ++lastId,
}));

afterEach(() => {
  jobs.length = 0;
});

const prefs = parseRenderPrefs('');
const modelOf = (notes: string) => ({ notes }) as unknown as InvoiceDocModel;
const UNPRINTABLE = { code: 'unprintable', severity: 'error', page: 1, message: 'No font can print: 😀 (U+1F600)' };
const answer = (i: number, issues: unknown[]) =>
  act(() => jobs[i].answer({ id: jobs[i].job.id, bytes: new Uint8Array([i + 1]), pages: 1, issues, fingerprint: '', ms: 1 } as RenderOutput));

describe("the editor's preview keeps what it found to the form it was found on", () => {
  const start = () =>
    renderHook(({ model, forms }: { model: InvoiceDocModel; forms: PreviewForms }) => useLivePreview(model, prefs, forms), {
      initialProps: { model: modelOf('Paid 😀'), forms: { modelOf: 1, shown: 1 } },
    });

  it('a replaced form shows nothing of the last one, and its own render starts at once', async () => {
    const { result, rerender } = start();
    await answer(0, [UNPRINTABLE]);
    expect(result.current.issues).toHaveLength(1);
    // A new form: its model comes a moment later (the model follows the form at a lower priority).
    rerender({ model: modelOf('Paid 😀'), forms: { modelOf: 1, shown: 2 } });
    expect(result.current.issues).toEqual([]);
    expect(result.current.bytes).toBeNull();
    rerender({ model: modelOf(''), forms: { modelOf: 2, shown: 2 } });
    expect(jobs).toHaveLength(2);
    await answer(1, []);
    expect(result.current.bytes).toEqual(new Uint8Array([2]));
  });

  // [case, the forms when the last form's render answers]
  it.each([
    ['before the new form has a model of its own', { modelOf: 1, shown: 2 }],
    ["after the new form's render started", { modelOf: 2, shown: 2 }],
  ])('the last form answering late, %s, shows nothing', async (_name, forms) => {
    const { result, rerender } = start();
    rerender({ model: forms.modelOf === 1 ? modelOf('Paid 😀') : modelOf(''), forms });
    await answer(0, [UNPRINTABLE]);
    expect(result.current.issues).toEqual([]);
    expect(result.current.bytes).toBeNull();
  });
});
