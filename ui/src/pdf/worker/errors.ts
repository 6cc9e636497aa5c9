// The errors the render client gives to its callers.

export class Superseded extends Error {
  constructor() {
    super('Render superseded by a newer request');
    this.name = 'Superseded';
  }
}

export class RenderTimeout extends Error {
  constructor(timeoutMs: number) {
    super(`The PDF render did not finish within ${Math.round(timeoutMs / 1000)} s and was stopped`);
    this.name = 'RenderTimeout';
  }
}

export class WorkerUnavailable extends Error {
  constructor(reason: string) {
    super(`The render worker could not start: ${reason}`);
    this.name = 'WorkerUnavailable';
  }
}

export class RenderFailed extends Error {
  constructor(message: string, stack?: string) {
    super(message);
    this.name = 'RenderFailed';
    if (stack) this.stack = stack;
  }
}

export const DISPOSED_MESSAGE = 'The render client was disposed';
export const NO_FONT_LOADER_MESSAGE = 'This render needs user fonts but no font loader is configured';
export const FONT_NOT_IN_LIBRARY_MESSAGE = 'An imported font used by this invoice is no longer in the font library';

export const isSuperseded = (e: unknown): boolean => e instanceof Superseded;

/** The text of a thrown value. */
export const errorText = (e: unknown): string => (e instanceof Error ? e.message : typeof e === 'string' ? e : String(e));
