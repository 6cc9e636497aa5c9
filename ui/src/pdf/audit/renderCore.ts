// One layout pass: PDF bytes, the normalised layout, findings and fingerprint.

import { cloneElement, type ReactElement } from 'react';
import { pdf } from '@react-pdf/renderer';
import { loadFonts } from '../fonts/fontSetup';
import { FacesWanted, hasWanted } from '../fonts/loadedFaces';
import { resetRenderError, takeRenderError } from '../kit/renderGuard';
import type { PageFrame } from '../kit/frame';
import { layoutAudit, type AuditSettings, type Finding } from './audit';
import { layoutFingerprint } from './fingerprint';
import { normalizeLayout, type NPage } from './normalize';

export interface RenderCoreResult {
  bytes: Uint8Array;
  pages: number;
  layout: NPage[];
  issues: Finding[];
  fingerprint: string;
}

export interface CoreSettings extends AuditSettings {
  frame?: PageFrame;
}

type OnRender = (params: { _INTERNAL__LAYOUT__DATA_?: unknown; blob?: Blob }) => void;

export async function renderCore(doc: ReactElement<{ onRender?: OnRender }>, settings: CoreSettings = {}): Promise<RenderCoreResult> {
  await loadFonts();
  let tree: unknown;
  const callerOnRender = doc.props.onRender;
  const element = cloneElement(doc, {
    onRender: (params: Parameters<OnRender>[0]) => {
      tree = params?._INTERNAL__LAYOUT__DATA_;
      callerOnRender?.(params);
    },
  });
  resetRenderError();
  let blob: Blob;
  try {
    // Drawing the element tree measures every text; when that asked for faces that are not
    // loaded yet, the layout would be of no use: the render is run again once they are.
    const instance = pdf(element as never);
    if (hasWanted()) throw new FacesWanted();
    blob = await instance.toBlob();
  } catch (e) {
    if (e instanceof FacesWanted || hasWanted()) throw new FacesWanted();
    throw takeRenderError() ?? e;
  }
  if (hasWanted()) throw new FacesWanted();
  const renderError = takeRenderError();
  if (renderError) throw renderError;
  if (!tree) throw new Error('renderCore: onRender never delivered a layout tree; the root element must be a <Document> or forward onRender to one');
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const layout = normalizeLayout(tree);
  const issues = settings.frame ? layoutAudit(layout, settings.frame, settings) : [];
  const fingerprint = await layoutFingerprint(layout);
  return { bytes, pages: layout.length, layout, issues, fingerprint };
}
