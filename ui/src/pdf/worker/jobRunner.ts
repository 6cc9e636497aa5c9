// Rendering and assembling as the worker and the page both run them: the start-up, the job's
// user fonts, then the renderer.

import type { UserFont } from '../model/userFonts';
import type { AssembleJob, AssembleOutput, RenderJob, RenderOutput, UserFontPayload } from './messages';

export const toUserFont = (f: UserFontPayload): UserFont => ({
  face: f.face, weight: f.weight, italic: f.italic, contentName: f.sha256, bytes: f.bytes,
});

const now = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());

/**
 * Starts the renderer (fonts fetched, checked and registered); a failed start is tried again on
 * the next call. The renderer's own code loads meanwhile, so the first job does not wait for it.
 */
export async function startRendering(): Promise<void> {
  const [{ initRendering }] = await Promise.all([import('../fonts/fontSetup'), import('../assembly/renderInvoicePdf')]);
  await initRendering({ base: '/fonts' });
}

export async function runRenderJob(job: RenderJob, beforeRender?: () => Promise<void>): Promise<RenderOutput> {
  await startRendering();
  const [{ registerJobFonts }, { renderInvoicePdf }] = await Promise.all([
    import('../fonts/fontSetup'),
    import('../assembly/renderInvoicePdf'),
  ]);
  await registerJobFonts(job.prefs, (job.userFonts ?? []).map(toUserFont));
  await beforeRender?.();
  const t0 = now();
  const out = await renderInvoicePdf({ model: job.model, prefs: job.prefs });
  return { id: job.id, bytes: out.bytes, pages: out.pages, issues: out.issues, fingerprint: out.fingerprint, ms: Math.round(now() - t0) };
}

export async function runAssembleJob(job: AssembleJob): Promise<AssembleOutput> {
  const { assembleImagePdf } = await import('./imagePdf');
  const t0 = now();
  const bytes = await assembleImagePdf(job.pages, job.title);
  return { id: job.id, bytes, ms: Math.round(now() - t0) };
}
