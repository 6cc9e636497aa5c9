// The page's one render client: user fonts loaded through the font loader (once per page), the
// worker client while it works, and the main-thread client for good once the worker cannot start.

import { NO_FONT_LOADER_MESSAGE, Superseded, WorkerUnavailable } from './errors';
import { createMainThreadClient, type MainThreadClientOptions } from './mainThreadClient';
import type { AssembleJob, AssembleOutput, RenderJob, RenderOutput, UserFontPayload } from './messages';
import type { RenderClient, RenderMode } from './renderClient';
import { createWorkerClient, type WorkerLike } from './workerClient';

export type FontLoader = (sha256: string) => Promise<UserFontPayload>;

export interface SharedClientOptions {
  loadFont?: FontLoader;
  /** Creates the render worker; a throw (or no function) means no worker can start. */
  createWorker?: () => WorkerLike;
  timeoutMs?: number;
  /** Options of the main-thread client (tests pass fake work). */
  mainThread?: MainThreadClientOptions;
}

/** Every content name of a job's preferences, in face order. */
export function jobFontNames(prefs: RenderJob['prefs']): string[] {
  const names: string[] = [];
  for (const list of Object.values(prefs.fonts ?? {})) for (const n of list ?? []) if (!names.includes(n)) names.push(n);
  return names;
}

export function createSharedRenderClient(options: SharedClientOptions = {}): RenderClient {
  const timeoutMs = options.timeoutMs;
  let workerClient: RenderClient | null = createWorkerClient({
    createWorker: options.createWorker ?? (() => {
      throw new Error('this page cannot start workers');
    }),
    timeoutMs,
  });
  let mainClient: RenderClient | null = null;
  let requests = 0;
  const fontCache = new Map<string, Promise<UserFontPayload>>();

  const main = (): RenderClient => {
    if (!mainClient) mainClient = createMainThreadClient({ timeoutMs, ...options.mainThread });
    return mainClient;
  };

  function fallBack(): void {
    const w = workerClient;
    workerClient = null;
    w?.dispose();
  }

  function loadFont(name: string): Promise<UserFontPayload> {
    const loader = options.loadFont;
    if (!loader) return Promise.reject(new Error(NO_FONT_LOADER_MESSAGE));
    let p = fontCache.get(name);
    if (!p) {
      p = loader(name);
      fontCache.set(name, p);
      p.catch(() => {
        if (fontCache.get(name) === p) fontCache.delete(name);
      });
    }
    return p;
  }

  async function onClient<T>(run: (c: RenderClient) => Promise<T>): Promise<T> {
    if (!workerClient) return run(main());
    try {
      return await run(workerClient);
    } catch (e) {
      if (!(e instanceof WorkerUnavailable)) throw e;
      fallBack();
      return run(main());
    }
  }

  return {
    get mode(): RenderMode {
      return workerClient ? 'worker' : 'main';
    },
    start(): void {
      // A worker that fails its start-up is found out by the first job, which then renders on the page.
      workerClient?.start();
    },
    async render(job: RenderJob): Promise<RenderOutput> {
      requests += 1;
      const mine = requests;
      const names = jobFontNames(job.prefs);
      let userFonts = job.userFonts;
      if (names.length > 0) {
        userFonts = await Promise.all(names.map(loadFont));
      }
      if (mine !== requests) throw new Superseded();
      return onClient((c) => c.render({ ...job, userFonts }));
    },
    assemble(job: AssembleJob): Promise<AssembleOutput> {
      return onClient((c) => c.assemble(job));
    },
    dispose(): void {
      workerClient?.dispose();
      mainClient?.dispose();
    },
  };
}
