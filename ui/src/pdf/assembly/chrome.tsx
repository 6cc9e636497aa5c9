// The page element every template is drawn in, with the chrome all templates
// share: decoration, the continuation band and the footer with page numbers.

import { Page, View } from '@react-pdf/renderer';
import { catalogueMetrics } from '../fonts/catalogue';
import { getMeasurer } from '../fonts/measurer';
import type { InvoiceDocModel } from '../model/docModel';
import { roleStyle, type RoleRef } from '../model/typography';
import { resolveFace } from '../model/userFonts';
import { AvailableWidthProvider, bid, FitText, RenderTxt, Txt, type DecorItem } from '../kit/components';
import { PlanError } from '../kit/errors';
import { RenderGuard } from '../kit/renderGuard';
import { SegmentProvider, type TableSegment } from '../kit/segments';
import { footerLineHeight, type PageFrame } from '../kit/frame';
import { measureRole } from '../kit/measure';
import type { LayoutLogo, TemplateRecord } from '../templates/types';
import type { RenderPrefs } from '../model/renderPrefs';

/** The height of one footer line in a role, from the metrics of the font that draws it. */
export function chromeHeight(role: RoleRef): number {
  const r = roleStyle(role);
  const face = resolveFace(r.face);
  let m: { ascent: number; descent: number; lineGap: number; upm: number } | undefined;
  try {
    const font = getMeasurer().fontFor(face, r.weight, Boolean(r.italic));
    if (font) m = { ascent: font.ascent, descent: font.descent, lineGap: font.lineGap, upm: font.unitsPerEm };
  } catch {
    m = undefined;
  }
  if (!m) {
    const c = catalogueMetrics(face, r.weight, r.italic ? 'italic' : 'normal');
    if (c) m = { ascent: c.ascent, descent: c.descent, lineGap: c.lineGap, upm: c.upm };
  }
  if (!m) throw new Error(`chromeHeight: no font metrics for "${face}"`);
  return Math.ceil(((m.ascent - m.descent + m.lineGap) / m.upm) * r.size) + 1;
}

const PAGE_LABEL_SAMPLE = 'Page 99 of 99';

/** A footer that is drawn needs a reserve at least one footer line high. */
export function checkChromeReserve(frame: PageFrame, template: TemplateRecord): void {
  const role: RoleRef = template.chrome.role ?? 'footer';
  const needed = chromeHeight(role);
  if (frame.footerReserve < needed) {
    throw new PlanError(`footerReserve ${frame.footerReserve} pt is under the ${needed} pt a "${roleStyle(role).size} pt" footer line needs`, 'chrome-reserve');
  }
}

/** The least room between the supplier name and the footer text. */
const FOOTER_NAME_GAP = 12;

export function PageChrome({ model, frame, template }: { model: InvoiceDocModel; frame: PageFrame; template: TemplateRecord }) {
  const chrome = template.chrome;
  const role: RoleRef = chrome.role ?? 'footer';
  const r = roleStyle(role);
  const inset = chrome.inset ?? 0;
  const bandInset = chrome.bandInset ?? inset;
  const color = chrome.color;
  const bandColor = chrome.bandColor ?? color;
  const showName = chrome.footerName !== false;
  const footerText = model.footerText;
  checkChromeReserve(frame, template);
  // The footer row ends at the right margin (less the inset); it starts at `left` when the
  // template gives one, else at the left margin plus the inset.
  const right = frame.pad.left + frame.contentWidth - inset;
  const left = chrome.left ?? frame.pad.left + inset;
  const width = right - left;
  const bandLeft = frame.pad.left + bandInset;
  const bandWidth = frame.contentWidth - 2 * bandInset;
  const continuedW = Math.ceil((measureRole(role, 'continued') + 2) * 100) / 100;
  const pageW = Math.ceil(measureRole(role, PAGE_LABEL_SAMPLE) + 2);
  const bottom = chrome.bottom ?? frame.pad.bottom - frame.footerReserve;
  const bandText = `${model.docTitle} ${model.meta.number} \u00b7 ${model.meta.date}`;
  const nameRole = { ...r, leading: footerLineHeight(r.size) };
  const leftWidth = chrome.leftWidth ?? 0;
  const nameW = measureRole(nameRole, model.supplier.name) + FOOTER_NAME_GAP <= leftWidth ? leftWidth : Math.max(0, leftWidth - FOOTER_NAME_GAP);
  return (
    <>
      <View
        fixed
        style={{ position: 'absolute', top: Math.max(0, frame.pad.top - frame.continuationReserve), left: bandLeft, width: bandWidth, flexDirection: 'row', alignItems: 'flex-end' }}
      >
        <RenderTxt id="chrome-band" role={role} color={bandColor} grow render={({ pageNumber }) => (pageNumber > 1 ? bandText : '')} />
        {chrome.bandRight === false ? null : (
          <RenderTxt id="chrome-band" role={role} color={bandColor} align="right" width={continuedW} render={({ pageNumber }) => (pageNumber > 1 ? 'continued' : '')} />
        )}
      </View>
      <View fixed style={{ position: 'absolute', bottom, left, width, flexDirection: 'row', alignItems: 'flex-end' }}>
        {showName ? (
          chrome.leftWidth !== undefined ? (
            // A name that fills its width (shrunk or cut with "…") still leaves a gap before the footer text.
            <AvailableWidthProvider width={nameW}>
              <View style={{ width: chrome.leftWidth, ...(nameW < chrome.leftWidth ? { paddingRight: chrome.leftWidth - nameW } : {}) }}>
                <FitText role={nameRole} color={color} text={model.supplier.name} />
              </View>
            </AvailableWidthProvider>
          ) : (
            <RenderTxt role={role} color={color} grow render={() => model.supplier.name} />
          )
        ) : null}
        {footerText && !showName && chrome.leftWidth === undefined ? (
          // Alone in the row, the text is centred in all the room left of the page number, given
          // as its width: a text node that only grows keeps its lines flush left.
          <Txt role={nameRole} color={color} align="center" width={Math.max(0, width - pageW)}>{footerText}</Txt>
        ) : footerText ? (
          <Txt role={nameRole} color={color} align="center" grow>{footerText}</Txt>
        ) : chrome.leftWidth !== undefined ? (
          <View style={{ flexGrow: 1 }} />
        ) : null}
        <RenderTxt
          id="chrome-page"
          role={role}
          color={color}
          align="right"
          width={pageW}
          render={({ pageNumber, totalPages }) => (totalPages ? `Page ${pageNumber} of ${totalPages}` : `Page ${pageNumber}`)}
        />
      </View>
    </>
  );
}

export interface PageFrameProps {
  model: InvoiceDocModel;
  frame: PageFrame;
  template: TemplateRecord;
  logo: LayoutLogo | null;
  prefs: RenderPrefs;
  plan?: unknown;
  /** A long table handed over already split: one page element per segment. */
  segments?: TableSegment[] | null;
}

/** The page elements of a document: one, or one per table segment. */
export function PageFrames(p: PageFrameProps) {
  if (!p.segments) return <PageFrameElement {...p} />;
  return (
    <>
      {p.segments.map((segment, i) => (
        <SegmentProvider key={i} segment={segment}>
          <PageFrameElement {...p} />
        </SegmentProvider>
      ))}
    </>
  );
}

export function PageFrameElement({ model, frame, template, logo, prefs, plan }: PageFrameProps) {
  const decor: DecorItem[] = [];
  const underlay = template.decor.underlay?.(frame, model) ?? [];
  if (template.chrome.rule) {
    const y = frame.page.height - (frame.pad.bottom - frame.footerReserve) - chromeHeight(template.chrome.role ?? 'footer') - 6.6;
    decor.push({ x: frame.pad.left, y, width: frame.contentWidth, height: 0.6, style: { backgroundColor: template.chrome.rule } });
  }
  decor.push(...(template.decor.everyPage?.(frame, model) ?? []));
  const Layout = template.Layout;
  const abs = (it: DecorItem, i: number) => (
    <View key={i} fixed {...bid('decor')} style={{ position: 'absolute', left: it.x, top: it.y, width: it.width, height: it.height, ...(it.style ?? {}) }}>
      {it.content}
    </View>
  );
  const style: Record<string, unknown> = {
    paddingTop: frame.pad.top, paddingRight: frame.pad.right, paddingBottom: frame.pad.bottom, paddingLeft: frame.pad.left,
    color: template.decor.ink,
  };
  if (template.decor.background) style.backgroundColor = template.decor.background;
  return (
    <Page size={frame.page.declared as never} style={style as never}>
      {underlay.map(abs)}
      {decor.map((it, i) => abs(it, i + underlay.length))}
      <RenderGuard>
        <AvailableWidthProvider width={frame.contentWidth}>
          <Layout model={model} frame={frame} logo={logo} prefs={prefs} plan={plan} />
        </AvailableWidthProvider>
        <PageChrome model={model} frame={frame} template={template} />
      </RenderGuard>
    </Page>
  );
}

