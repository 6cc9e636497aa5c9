// The render worker: a module worker that carries the whole renderer. It starts the renderer at
// once, says "ready" (or reports why it could not start), then renders and assembles jobs one
// after another as the page sends them.

import { errorText } from './errors';
import { runAssembleJob, runRenderJob, startRendering } from './jobRunner';
import { transferable, type FromWorker, type ToWorker } from './messages';

interface WorkerScope {
  postMessage(message: FromWorker, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
}

const scope = self as unknown as WorkerScope;

const reply = (message: FromWorker, bytes?: Uint8Array): void => {
  if (!bytes || !('result' in message)) {
    scope.postMessage(message);
    return;
  }
  const t = transferable(bytes);
  message.result.bytes = t.bytes;
  scope.postMessage(message, [t.buffer]);
};

const failure = (id: number | null, e: unknown): FromWorker => ({
  type: 'error',
  id,
  message: errorText(e),
  ...(e instanceof Error && e.stack ? { stack: e.stack } : {}),
});

startRendering().then(
  () => reply({ type: 'ready' }),
  (e) => reply(failure(null, e)),
);

// Jobs run one after another even if the page sent two.
let chain: Promise<unknown> = Promise.resolve();

scope.onmessage = (event) => {
  const msg = event.data;
  if (msg?.type === 'render') {
    chain = chain.then(async () => {
      try {
        const result = await runRenderJob(msg.job);
        reply({ type: 'result', result }, result.bytes);
      } catch (e) {
        reply(failure(msg.job.id, e));
      }
    });
  } else if (msg?.type === 'assemble-images') {
    chain = chain.then(async () => {
      try {
        const result = await runAssembleJob(msg.job);
        reply({ type: 'assembled', result }, result.bytes);
      } catch (e) {
        reply(failure(msg.job.id, e));
      }
    });
  }
};
