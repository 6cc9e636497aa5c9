// pdf.js's parser, loaded into the flatten worker to run beside the drawing there.
declare module 'pdfjs-dist/build/pdf.worker.min.mjs' {
  export const WorkerMessageHandler: unknown;
}
