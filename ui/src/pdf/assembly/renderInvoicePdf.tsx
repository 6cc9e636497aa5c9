// The one entry point from a document model and render preferences to PDF bytes.

import { Document } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../model/docModel';
import type { RenderPrefs } from '../model/renderPrefs';
import { setActiveScale, DEFAULT_SCALE } from '../model/typography';
import { jobFontFamilies, withUserFamilies } from '../model/userFonts';
import { fitLogoBox, placeLogo } from '../kit/logo';
import { inFormNow, inTightestForm, logoScale } from '../kit/tighterForm';
import { frameFor, type PageFrame } from '../kit/frame';
import { lookupTemplate } from '../templates/registry';
import type { LayoutLogo, TemplateRecord } from '../templates/types';
import { renderCore } from '../audit/renderCore';
import { PlanError } from '../kit/errors';
import { unprintableFinding } from '../audit/unprintable';
import { takeUnprintable } from '../fonts/drawnTexts';
import { loadFaces } from '../fonts/fontSetup';
import { discoveringFaces, FacesWanted, hasWanted, isLoaded, takeWanted } from '../fonts/loadedFaces';
import { templateFaces } from '../templates/templateFaces';
import type { Finding } from '../audit/audit';
import type { NNode, NPage } from '../audit/normalize';
import { checkChromeReserve, PageFrames, type PageFrameProps } from './chrome';
import { planSegments, PROBE_SEGMENT, worthSegmenting, type TableSegment } from '../kit/segments';
import { plannedPageHeights, type PlannedFlow } from '../templates/pagePlan';

/** The renderer's name and version, for the Producer field (checked against the installed package by a test). */
export const RENDERER_NAME = '@react-pdf/renderer';
export const RENDERER_VERSION = '4.9.2';

export interface RenderJob {
  model: InvoiceDocModel;
  prefs: RenderPrefs;
}

export interface RenderResult {
  bytes: Uint8Array;
  pages: number;
  issues: Finding[];
  fingerprint: string;
}

export function frameForPrefs(prefs: RenderPrefs): PageFrame {
  return frameFor(prefs, lookupTemplate(prefs.templateId));
}

/** The invoice date at 00:00:00 UTC; 1970-01-01 when it does not parse. */
export function documentDate(isoDate: string): Date {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(isoDate ?? '').slice(0, 10));
  if (m) {
    const d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
    if (d.getUTCFullYear() === Number(m[1]) && d.getUTCMonth() === Number(m[2]) - 1 && d.getUTCDate() === Number(m[3])) return d;
  }
  return new Date(Date.UTC(1970, 0, 1));
}

export function pdfMetadata(model: InvoiceDocModel, template: TemplateRecord) {
  const date = documentDate(model.meta.isoDate);
  return {
    title: model.pdfTitle,
    author: model.supplier.name,
    subject: `${model.docTitle} ${model.meta.number} for ${model.client.name}`,
    keywords: `${model.meta.number}, ${model.client.name}`,
    creator: `Tovrin ${model.appVersion} (${template.id} v${template.version})`,
    producer: `Tovrin / ${RENDERER_NAME} ${RENDERER_VERSION}`,
    language: 'en-IN',
    creationDate: date,
    modificationDate: date,
  };
}

/** The logo as drawn: placed for the template, then in the tightest form scaled down about its top left corner. */
function layoutLogo(model: InvoiceDocModel, prefs: RenderPrefs, template: TemplateRecord, frame: PageFrame): LayoutLogo | null {
  const placed = placedLogo(model, prefs, template, frame);
  if (!placed) return null;
  const k = logoScale(placed.h);
  return k === 1 ? placed : { ...placed, w: Math.round(placed.w * k * 100) / 100, h: Math.round(placed.h * k * 100) / 100 };
}

function placedLogo(model: InvoiceDocModel, prefs: RenderPrefs, template: TemplateRecord, frame: PageFrame): LayoutLogo | null {
  const logo = model.logo;
  const show = template.logo.optIn ? prefs.logo?.show === true : template.logo.defaultOn;
  if (!logo || !show) return null;
  const slot = template.logo.slot;
  if (slot) {
    const placement = placeLogo(
      {
        aspect: logo.aspect,
        density: logo.density,
        includesName: prefs.logo?.useWordmark ?? logo.includesName,
        hasKnockout: Boolean(logo.knockoutDataUri),
      },
      slot,
      1,
      template.logo.available?.(frame),
    );
    const used = placement.slotKind === 'lockup' ? slot.lockup ?? slot.mark : slot.mark;
    return {
      dataUri: placement.variant === 'knockout' && logo.knockoutDataUri ? logo.knockoutDataUri : logo.dataUri,
      w: placement.w,
      h: placement.h,
      stacked: false,
      placement,
      slotOffset: used ? { x: placement.x - used.x, y: placement.y - used.y } : { x: 0, y: 0 },
    };
  }
  const box = template.logo.box ?? { w: 170, h: 54 };
  const fit = fitLogoBox(logo.height > 0 ? logo.width / logo.height : 0, box, template.logo.slotWidth?.(frame) ?? frame.contentWidth, template.logo.stackBelowTextWidth ?? 0);
  return { dataUri: logo.dataUri, w: fit.w, h: fit.h, stacked: fit.stacked };
}

/**
 * The table segments of a long invoice (none for a short one, or for a
 * template that does not give its row heights): a probe layout of the blocks
 * before the table, its header and first row tells where the rows start.
 */
async function tableSegments(props: PageFrameProps): Promise<TableSegment[] | null> {
  const rows = props.template.tableRows?.(props.plan);
  if (!rows || !worthSegmenting(rows, props.frame)) return null;
  const probe = await renderCore(
    <Document>
      <PageFrames {...props} segments={[PROBE_SEGMENT]} />
    </Document>,
  );
  return planSegments(probe.layout, rows, props.frame);
}

/** A render that still needs faces after this many rounds has found no fixed set of faces. */
const FACE_ROUNDS = 6;

/**
 * Renders with the faces the invoice needs: its template's faces are loaded first; a render that
 * measured with a face not loaded yet (a fallback face for a script in its texts) stops before
 * layout, the faces are loaded, and it runs again. Faces stay loaded, so later renders run once.
 */
export async function renderInvoicePdf(job: RenderJob): Promise<RenderResult> {
  const { bytes, pages, issues, fingerprint } = await renderInvoiceLaidOut(job);
  return { bytes, pages, issues, fingerprint };
}

/** A render with the laid-out pages and the plan its layout drew (the kept render's), for checks that compare the two. */
export interface LaidOutRender extends RenderResult {
  layout: NPage[];
  plan: unknown;
}

export async function renderInvoiceLaidOut(job: RenderJob): Promise<LaidOutRender> {
  const faces = templateFaces(job.prefs).filter((ref) => !isLoaded(ref));
  if (faces.length > 0) await loadFaces(faces);
  return discoveringFaces(async () => {
    for (let round = 1; ; round += 1) {
      try {
        return await renderWithLoadedFaces(job);
      } catch (e) {
        if (!hasWanted() || round >= FACE_ROUNDS) throw e instanceof FacesWanted ? new Error(`${e.message} after ${round} rounds`) : e;
        await loadFaces(takeWanted());
      }
    }
  });
}

async function renderWithLoadedFaces(job: RenderJob): Promise<LaidOutRender> {
  const families = jobFontFamilies(job.prefs.fonts);
  return withUserFamilies(families, async () => {
    const template = lookupTemplate(job.prefs.templateId);
    const frame = frameForPrefs(job.prefs);
    setActiveScale(template.roles);
    try {
      const search = new FormSearch(job, template, frame);
      // Planning happens before layout, so the first plan's errors end the render with their own text.
      const first = search.plan(false, frame);
      if (first.filled) {
        // When the plans say a tighter form saves a page, only that form is drawn (unless it draws more pages than planned).
        const chosen = search.fewestPlanned(first);
        if (chosen !== first) {
          const drawn = await search.draw(chosen);
          if (drawn.pages <= chosen.filled!.length) return drawn;
        }
      }
      return await search.fewestDrawn(await search.draw(first), first);
    } finally {
      setActiveScale(DEFAULT_SCALE);
    }
  });
}

/** A form of the invoice as planned, not drawn yet. */
interface PlannedForm {
  tightest: boolean;
  /** The page as the plan saw it (shorter than the real one when planned again for a spill). */
  planFrame: PageFrame;
  logo: LayoutLogo | null;
  plan: unknown;
  /** The height the plan's flow of blocks fills on each page of the real frame; null for a plan without a flow. */
  filled: number[] | null;
}

/** A plan that finds its totals too tall for the page as it sees it draws nothing: the form before it stands. */
const noPlan = (e: unknown): null => {
  if (e instanceof PlanError) return null;
  throw e;
};

/**
 * The choice between the normal and the tighter forms of one invoice. A long invoice keeps its
 * form; one that spilled a little onto another page is planned again for a page shorter by what
 * spilled (so its tighter forms and gaps come into play), and when that still takes more than
 * one page, the tightest form (the signature image and the logo drawn smaller, the gaps closing
 * further) is planned for the page and again for what that spilled. Each is kept only when it
 * has fewer pages (the earlier on a tie). The search runs on the plans' flows of blocks, whose
 * pages are the drawn pages, and falls back to drawing each form when a plan proved wrong.
 */
class FormSearch {
  constructor(
    private readonly job: RenderJob,
    private readonly template: TemplateRecord,
    private readonly frame: PageFrame,
  ) {}

  /** Plans a form; a plan's errors are thrown. */
  plan(tightest: boolean, planFrame: PageFrame): PlannedForm {
    const { job, template, frame } = this;
    return inFormNow(tightest, () => {
      const logo = layoutLogo(job.model, job.prefs, template, frame);
      const plan = template.plan?.(job.model, planFrame, logo, job.prefs);
      const flow = (plan as { flow?: PlannedFlow } | null | undefined)?.flow;
      return { tightest, planFrame, logo, plan, filled: flow ? plannedPageHeights(flow, frame.contentHeight) : null };
    });
  }

  /** Draws a planned form. */
  draw(form: PlannedForm): Promise<LaidOutRender> {
    const draw = () => renderPlanned(this.job, this.template, this.frame, form);
    return form.tightest ? inTightestForm(draw) : draw();
  }

  /** The form with the fewest planned pages, from the plans alone. */
  fewestPlanned(first: PlannedForm): PlannedForm {
    const pages = (f: PlannedForm) => f.filled?.length ?? Infinity;
    const fewer = (a: PlannedForm | null, b: PlannedForm) => (a && pages(a) < pages(b) ? a : b);
    const spillOf = (f: PlannedForm) => (f.filled ? littleSpill(f.filled.length, (k) => plannedSpill(f.filled!.slice(k), this.frame), this.frame) : 0);
    const replanned = (planned: PlannedForm, best: PlannedForm) => {
      const kept = fewer(planned, best);
      const spilled = spillOf(planned);
      return spilled ? fewer(this.tryPlan(planned.tightest, shortened(this.frame, spilled)), kept) : kept;
    };
    if (!spillOf(first)) return first;
    const better = replanned(first, first);
    if (pages(better) < 2) return better;
    const tightest = this.tryPlan(true, this.frame);
    return tightest ? replanned(tightest, better) : better;
  }

  /**
   * The drawn form with the fewest pages, from the first form as drawn (`first`, planned as `firstForm`).
   * A form whose plan cannot save a page is not drawn: the tightest form's spill is then what the
   * first form spilled less what the tightest plan saves.
   */
  async fewestDrawn(first: LaidOutRender, firstForm: PlannedForm): Promise<LaidOutRender> {
    const { frame } = this;
    const fewer = (a: LaidOutRender | null, b: LaidOutRender) => (a && a.pages < b.pages ? a : b);
    const cannotSave = (form: PlannedForm, kept: LaidOutRender) => form.filled !== null && form.filled.length >= kept.pages;
    const drawIfFewer = async (form: PlannedForm | null, kept: LaidOutRender) =>
      form && !cannotSave(form, kept) ? fewer(await this.draw(form).catch(noPlan), kept) : kept;
    const replanned = (tightest: boolean, spilled: number, kept: LaidOutRender) =>
      spilled > 0 && spilled <= frame.contentHeight / 2 ? drawIfFewer(this.tryPlan(tightest, shortened(frame, spilled)), kept) : kept;
    const spilled = drawnSpill(first, frame);
    if (!spilled) return first;
    const better = await replanned(false, spilled, first);
    if (better.pages < 2) return better;
    const tightest = this.tryPlan(true, frame);
    if (!tightest) return better;
    if (cannotSave(tightest, better) && firstForm.filled) {
      const saved = sum(firstForm.filled) - sum(tightest.filled!);
      return replanned(true, spilled - saved, better);
    }
    const drawn = await this.draw(tightest).catch(noPlan);
    return drawn ? replanned(true, drawnSpill(drawn, frame), fewer(drawn, better)) : better;
  }

  private tryPlan(tightest: boolean, planFrame: PageFrame): PlannedForm | null {
    try {
      return this.plan(tightest, planFrame);
    } catch (e) {
      return noPlan(e);
    }
  }
}

/** The page as planned again for a spill: shorter by what spilled, and a point more. */
const shortened = (frame: PageFrame, spilled: number): PageFrame => ({ ...frame, contentHeight: Math.round((frame.contentHeight - spilled - 1) * 100) / 100 });

/** Pages a short invoice may take for its spill to be met by planning again: on a third page only its end. */
const SHORT_PAGES = 3;

/**
 * What a render spilled by, when it is little enough to meet by planning again (else 0): how much
 * taller than its first page it is, up to half a page; or, on a third page, how much that page holds
 * beyond the second page's room, up to half a page (a short invoice whose closing block ran on).
 * `spilledFrom(k)` is how much taller than page k + 1 the pages from it on are.
 */
function littleSpill(pages: number, spilledFrom: (k: number) => number, frame: PageFrame): number {
  const half = frame.contentHeight / 2;
  const spilled = spilledFrom(0);
  if (pages > 1 && spilled > 0 && spilled <= half) return spilled;
  const last = pages === SHORT_PAGES ? spilledFrom(1) : 0;
  return last > 0 && last <= half ? last : 0;
}

/** What a drawn render spilled by (see littleSpill). */
const drawnSpill = (drawn: LaidOutRender, frame: PageFrame): number => littleSpill(drawn.pages, (k) => spilledHeight(drawn.layout.slice(k), frame), frame);

const sum = (xs: readonly number[]): number => xs.reduce((s, x) => s + x, 0);

/** How much more than its first page holds the planned pages fill: what they fill after it, less the room it leaves. */
function plannedSpill(filled: readonly number[], frame: PageFrame): number {
  if (filled.length < 2) return 0;
  const after = sum(filled.slice(1));
  return Math.max(0, after - Math.max(0, frame.contentHeight - filled[0]));
}

/** The vertical spans of a page's flowing blocks: unnamed boxes by what they hold, empty ones (that only grow to fill the page) not at all. */
function flowSpans(page: NPage): Array<[number, number]> {
  const spans: Array<[number, number]> = [];
  const visit = (n: NNode) => {
    if (n.fixed || n.decor || n.abs) return;
    if (n.type === 'view' && !n.id) n.children.forEach(visit);
    else spans.push([n.box.y, n.box.y + n.box.h]);
  };
  page.nodes.forEach(visit);
  return spans.sort((a, b) => a[0] - b[0]);
}

/**
 * How much taller than its first page the drawn invoice is: the height its
 * blocks cover on the later pages (blocks side by side counted once), less
 * the room left under the last block of the first page. 0 for one page.
 */
export function spilledHeight(layout: readonly NPage[], frame: PageFrame): number {
  if (layout.length < 2) return 0;
  let h = 0;
  for (const page of layout.slice(1)) {
    let end = -Infinity;
    for (const [top, bottom] of flowSpans(page)) {
      if (bottom <= end) continue;
      h += bottom - Math.max(top, end);
      end = bottom;
    }
  }
  const firstEnd = flowSpans(layout[0]).reduce((e, [, bottom]) => Math.max(e, bottom), frame.pad.top);
  const left = Math.max(0, frame.page.height - frame.pad.bottom - firstEnd);
  return Math.max(0, h - left);
}

/** One render of a planned form: the template planned on the form's page and draws on `frame`. */
async function renderPlanned(job: RenderJob, template: TemplateRecord, frame: PageFrame, form: PlannedForm): Promise<LaidOutRender> {
  const { logo, plan } = form;
  checkChromeReserve(frame, template);
  const meta = pdfMetadata(job.model, template);
  const props = { model: job.model, frame: form.planFrame, template, logo, prefs: job.prefs, plan };
  const segments = await tableSegments(props);
  const doc = (
    <Document {...meta}>
      <PageFrames {...props} segments={segments} />
    </Document>
  );
  const keepOuts = template.decor.keepOuts?.(frame) ?? [];
  takeUnprintable();
  const out = await renderCore(doc, { frame, keepOuts, closingId: 'closing' });
  const unprintable = unprintableFinding(takeUnprintable(), out.layout);
  const issues = unprintable ? [unprintable, ...out.issues] : out.issues;
  return { bytes: out.bytes, pages: out.pages, issues, fingerprint: out.fingerprint, layout: out.layout, plan };
}
