// Encodes page images as JPEG off the page's thread: the page sends an ImageBitmap, the worker
// draws it on an OffscreenCanvas and answers the JPEG bytes.

interface EncodeRequest {
  id: number;
  bitmap: ImageBitmap;
  quality: number;
}

type EncodeReply = { id: number; bytes: Uint8Array } | { id: number; error: string };

interface WorkerScope {
  postMessage(message: EncodeReply, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent<EncodeRequest>) => void) | null;
}

const scope = self as unknown as WorkerScope;

scope.onmessage = async (event) => {
  const { id, bitmap, quality } = event.data;
  try {
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('the canvas has no 2D context');
    ctx.drawImage(bitmap, 0, 0);
    bitmap.close();
    const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality });
    const bytes = new Uint8Array(await blob.arrayBuffer());
    canvas.width = 0;
    canvas.height = 0;
    scope.postMessage({ id, bytes }, [bytes.buffer]);
  } catch (e) {
    scope.postMessage({ id, error: e instanceof Error ? e.message : String(e) });
  }
};
