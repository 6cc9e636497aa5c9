// What the page and the render worker send each other.

import type { Finding } from '../audit/audit';
import type { InvoiceDocModel } from '../model/docModel';
import type { RenderPrefs } from '../model/renderPrefs';

/** A user font as it travels to a worker (its bytes are transferred). */
export interface UserFontPayload {
  face: string;
  weight: number;
  italic: boolean;
  sha256: string;
  bytes: Uint8Array;
}

export interface RenderJob {
  id: number;
  model: InvoiceDocModel;
  prefs: RenderPrefs;
  /** User fonts the job needs; the client sends each to a worker once. */
  userFonts?: UserFontPayload[];
}

export interface ImagePage {
  jpeg: Uint8Array;
  widthPt: number;
  heightPt: number;
}

export interface AssembleJob {
  id: number;
  pages: ImagePage[];
  title: string;
}

export interface RenderOutput {
  id: number;
  bytes: Uint8Array;
  pages: number;
  issues: Finding[];
  fingerprint: string;
  ms: number;
}

export interface AssembleOutput {
  id: number;
  bytes: Uint8Array;
  ms: number;
}

export type ToWorker =
  | { type: 'render'; job: RenderJob }
  | { type: 'assemble-images'; job: AssembleJob };

export type FromWorker =
  | { type: 'ready' }
  | { type: 'result'; result: RenderOutput }
  | { type: 'assembled'; result: AssembleOutput }
  | { type: 'error'; id: number | null; message: string; stack?: string };

/** The buffer to transfer for some bytes: their own when they cover it whole, else a copy's. */
export function transferable(bytes: Uint8Array): { bytes: Uint8Array; buffer: ArrayBuffer } {
  const whole = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength && bytes.buffer instanceof ArrayBuffer;
  const own = whole ? bytes : bytes.slice();
  return { bytes: own, buffer: own.buffer as ArrayBuffer };
}
