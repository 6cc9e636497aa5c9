// The page's first module: it starts the render worker before the rest of the page's code is
// evaluated, so that the renderer loads beside the first screen instead of after it.
import { startRenderWorkerEarly } from './pdf/worker/earlyRenderWorker';

startRenderWorkerEarly();
