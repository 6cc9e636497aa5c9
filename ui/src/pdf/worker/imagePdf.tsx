// The image-only PDF: one page per JPEG image, the image drawn over the whole page.

import { Document, Image, Page, pdf } from '@react-pdf/renderer';
import type { ImagePage } from './messages';

function base64(bytes: Uint8Array): string {
  let bin = '';
  for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(bin);
}

export function ImageDocument({ pages, title }: { pages: readonly ImagePage[]; title: string }) {
  return (
    <Document title={title} creator="Tovrin" producer="Tovrin">
      {pages.map((p, i) => (
        <Page key={i} size={[p.widthPt, p.heightPt]} style={{ padding: 0 }} wrap={false}>
          <Image src={`data:image/jpeg;base64,${base64(p.jpeg)}`} style={{ position: 'absolute', left: 0, top: 0, width: p.widthPt, height: p.heightPt }} />
        </Page>
      ))}
    </Document>
  );
}

export async function assembleImagePdf(pages: readonly ImagePage[], title: string): Promise<Uint8Array> {
  const blob = await pdf(<ImageDocument pages={pages} title={title} />).toBlob();
  return new Uint8Array(await blob.arrayBuffer());
}
