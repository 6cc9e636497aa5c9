// What the page and the flatten worker say to each other (see flattenPages.worker.ts).

/** One flattened page: its JPEG image, its size in points and pixels, and its times. */
export interface FlattenedPage {
  jpeg: Uint8Array;
  widthPt: number;
  heightPt: number;
  pixelWidth: number;
  pixelHeight: number;
  renderMs: number;
  encodeMs: number;
}

export interface FlattenJob {
  bytes: Uint8Array;
  scale: number;
  quality: number;
}

export type FlattenReply =
  | { type: 'page'; page: number; pages: number }
  | { type: 'flattened'; page: FlattenedPage }
  | { type: 'done' }
  | { type: 'error'; message: string };
