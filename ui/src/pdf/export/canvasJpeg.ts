// A canvas as JPEG bytes, on the thread that holds the canvas.

export const JPEG_QUALITY = 0.92;

export type FlattenCanvas = HTMLCanvasElement | OffscreenCanvas;

/** JPEG bytes of a canvas. */
export async function encodeJpeg(canvas: FlattenCanvas, quality = JPEG_QUALITY): Promise<Uint8Array> {
  let blob: Blob | null;
  if ('convertToBlob' in canvas) {
    blob = await canvas.convertToBlob({ type: 'image/jpeg', quality });
  } else {
    blob = await new Promise<Blob | null>((resolve) => (canvas as HTMLCanvasElement).toBlob(resolve, 'image/jpeg', quality));
  }
  if (!blob) throw new Error('the browser could not encode the page image (out of memory?)');
  const bytes = new Uint8Array(await blob.arrayBuffer());
  if (bytes.length < 4) throw new Error('the JPEG encoder returned no data');
  return bytes;
}
