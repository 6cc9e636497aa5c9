// The PDF viewer: a bar with the zoom switch and the page counter over a scrolling column of
// pages. Only pages near the visible area are drawn; a new PDF replaces the old one only once
// its pages are drawn, so the viewer is never empty in between.

import { ContentSwitcher, InlineNotification, Switch } from '@carbon/react';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { cancelPageRender, closePdf, isRenderCancelled, openPdf, renderPageToCanvas, type PdfDoc } from '../../../pdf/viewer/pdfDocument';
import { currentPage, drawScale, PAGE_GAP, pageBox, pagesToDraw, ZOOM_OPTIONS, type Zoom } from './viewerLayout';
import { markPreviewDrawn } from '../../../app/startupTiming';

export interface PdfViewerProps {
  bytes: Uint8Array | null;
  /** The page count to show while the PDF opens. */
  expectedPages?: number;
  /** Functions of the PDF library (tests pass fakes). */
  pdf?: { open: typeof openPdf; close: typeof closePdf; draw: typeof renderPageToCanvas; cancel: typeof cancelPageRender };
}

const defaultPdf = { open: openPdf, close: closePdf, draw: renderPageToCanvas, cancel: cancelPageRender };

interface Opened {
  doc: PdfDoc;
  pages: number;
  size: { width: number; height: number };
}

const CLOSE_DELAY_MS = 500;
const SETTLE_MS = 150;

function PageCanvas({ opened, index, width, height, scale, draw, pdf }: {
  opened: Opened; index: number; width: number; height: number; scale: number; draw: boolean; pdf: typeof defaultPdf;
}) {
  const holder = useRef<HTMLDivElement>(null);
  const keyRef = useRef({});
  useEffect(() => {
    const box = holder.current;
    if (!box) return undefined;
    if (!draw) {
      pdf.cancel(keyRef.current);
      for (const c of Array.from(box.querySelectorAll('canvas'))) {
        c.width = 0;
        c.height = 0;
      }
      box.replaceChildren();
      return undefined;
    }
    let live = true;
    const canvas = document.createElement('canvas');
    canvas.className = 'tovrin-pdf-viewer__canvas';
    (async () => {
      try {
        const page = await opened.doc.getPage(index);
        if (!live) return;
        await pdf.draw(page, canvas, scale, keyRef.current);
        if (!live) return;
        for (const old of Array.from(box.querySelectorAll('canvas'))) {
          old.width = 0;
          old.height = 0;
        }
        box.replaceChildren(canvas);
        markPreviewDrawn();
      } catch (e) {
        if (live && !isRenderCancelled(e)) console.error('PDF page render failed', e);
      }
    })();
    return () => {
      live = false;
    };
  }, [opened, index, scale, draw, pdf]);
  useEffect(() => () => pdf.cancel(keyRef.current), [pdf]);
  return (
    <div className="tovrin-pdf-viewer__page" data-page={index} style={{ width, height, marginTop: PAGE_GAP }}>
      <div ref={holder} className="tovrin-pdf-viewer__holder" />
    </div>
  );
}

export function PdfViewer({ bytes, expectedPages, pdf = defaultPdf }: PdfViewerProps) {
  const [opened, setOpened] = useState<Opened | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [zoom, setZoom] = useState<Zoom>('fit');
  const [areaWidth, setAreaWidth] = useState(0);
  const [viewHeight, setViewHeight] = useState(0);
  const [scrollTop, setScrollTop] = useState(0);
  const [settledWidth, setSettledWidth] = useState(0);
  const area = useRef<HTMLDivElement>(null);
  const current = useRef<Opened | null>(null);

  // Opening: the newest bytes win; the previous document closes 500 ms after the new one is ready.
  useEffect(() => {
    if (!bytes) return undefined;
    let live = true;
    pdf.open(bytes).then(
      async (doc) => {
        if (!live) {
          pdf.close(doc);
          return;
        }
        const first = await doc.getPage(1);
        const v = first.getViewport({ scale: 1 });
        if (!live) {
          pdf.close(doc);
          return;
        }
        const previous = current.current;
        const next = { doc, pages: doc.numPages, size: { width: v.width, height: v.height } };
        current.current = next;
        setError(null);
        setOpened(next);
        if (previous) setTimeout(() => pdf.close(previous.doc), CLOSE_DELAY_MS);
      },
      (e) => {
        if (live) setError(e instanceof Error ? e.message : String(e));
      },
    );
    return () => {
      live = false;
    };
  }, [bytes, pdf]);

  useEffect(() => () => {
    const last = current.current;
    current.current = null;
    if (last) pdf.close(last.doc);
  }, [pdf]);

  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return undefined;
    const measure = () => {
      setAreaWidth(el.clientWidth);
      setViewHeight(el.clientHeight);
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);

  const size = opened?.size ?? { width: 595.28, height: 841.89 };
  const box = pageBox(zoom, areaWidth, size);
  useEffect(() => {
    const t = setTimeout(() => setSettledWidth(box.width), SETTLE_MS);
    return () => clearTimeout(t);
  }, [box.width]);

  const frame = useRef(0);
  const onScroll = () => {
    if (frame.current) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = 0;
      if (area.current) setScrollTop(area.current.scrollTop);
    });
  };

  const count = opened?.pages ?? expectedPages ?? 0;
  const drawn = opened ? pagesToDraw(scrollTop, viewHeight, box.height, opened.pages) : [];
  const scale = drawScale(settledWidth || box.width, size.width, typeof window !== 'undefined' ? window.devicePixelRatio : 1);
  const pageNo = currentPage(scrollTop, viewHeight, box.height, count);

  return (
    <div className="tovrin-pdf-viewer">
      <div className="tovrin-pdf-viewer__bar">
        <ContentSwitcher
          size="sm"
          selectedIndex={ZOOM_OPTIONS.findIndex((z) => z.id === zoom)}
          onChange={(e: { name?: string | number }) => setZoom((e.name as Zoom) ?? 'fit')}
          aria-label="Zoom"
        >
          {ZOOM_OPTIONS.map((z) => (
            <Switch key={z.id} name={z.id} text={z.label} />
          ))}
        </ContentSwitcher>
        <span className="tovrin-pdf-viewer__count" aria-live="polite">
          {count > 0 ? `Page ${pageNo} of ${count}` : 'No pages'}
        </span>
      </div>
      {error ? <InlineNotification kind="error" lowContrast hideCloseButton title="Cannot show the PDF" subtitle={error} /> : null}
      <div ref={area} className="tovrin-pdf-viewer__scroll" onScroll={onScroll} tabIndex={0} role="region" aria-label="PDF pages">
        {opened
          ? Array.from({ length: opened.pages }, (_, i) => (
              <PageCanvas
                key={i + 1}
                opened={opened}
                index={i + 1}
                width={box.width}
                height={box.height}
                scale={scale}
                draw={drawn.includes(i + 1)}
                pdf={pdf}
              />
            ))
          : null}
      </div>
    </div>
  );
}
