// The image-only PDF: one page per JPEG image, the image drawn over the whole page.

import { Document, Image, Page, pdf } from '@react-pdf/renderer';
import type { ImagePage } from './messages';

// Each page is as large as the page it was drawn from. A page must not be marked unbreakable:
// the renderer then sizes it to its content, and an image placed absolutely has no height there.
// The images go to the renderer as blobs and bypass its image cache: a flattened page never
// repeats, so keeping it would only hold megabytes for the life of the worker.
export function ImageDocument({ pages, title }: { pages: readonly ImagePage[]; title: string }) {
  return (
    <Document title={title} creator="Tovrin" producer="Tovrin">
      {pages.map((p, i) => (
        <Page key={i} size={[p.widthPt, p.heightPt]} style={{ padding: 0 }}>
          <Image
            cache={false}
            src={new Blob([p.jpeg as BlobPart], { type: 'image/jpeg' })}
            style={{ position: 'absolute', left: 0, top: 0, width: p.widthPt, height: p.heightPt }}
          />
        </Page>
      ))}
    </Document>
  );
}

export async function assembleImagePdf(pages: readonly ImagePage[], title: string): Promise<Uint8Array> {
  const blob = await pdf(<ImageDocument pages={pages} title={title} />).toBlob();
  return new Uint8Array(await blob.arrayBuffer());
}
