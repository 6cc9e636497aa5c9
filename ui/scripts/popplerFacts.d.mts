export function pageSizes(bytes: Uint8Array): string[];
export function inkRatio(bytes: Uint8Array, page?: number, dpi?: number): number;
export function inkBox(bytes: Uint8Array, page?: number, dpi?: number): { left: number; top: number; right: number; bottom: number } | null;
export const pdfText: (bytes: Uint8Array) => string;
export const pdfDrawnText: (bytes: Uint8Array) => string;
export function pdfFonts(bytes: Uint8Array): Array<{ name: string; embedded: boolean; subset: boolean }>;
export function pageJpeg(bytes: Uint8Array, page: number, dpi?: number): Uint8Array;
