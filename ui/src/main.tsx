// The toolkit's and the page's own styles first, so that each component's styles beside it come after them.
import './app/styles.scss';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
// The page's watch over the focus: no keyboard action leaves it on the page itself.
import './app/focusPlacement';
// A key held down presses once: its repeats press nothing.
import './app/heldKeys';
import { askFirstReads, firstSettingsWithin } from './app/firstReads';
import { RootErrorBoundary } from './app/RootErrorBoundary';
import { ToastProvider } from './app/ToastProvider';
import { loadPdfViewer } from './pdf/viewer/pdfDocument';
import { getRenderClient } from './screens/shared/render/renderClient';
import { startSelfTestMode } from './screens/selftest/runner';

// The settings and the first screen's data are asked for before anything is drawn.
askFirstReads();
// The render client takes the worker that the built page's own first script started (or starts it)
// and sends it the first job as soon as it is ready.
getRenderClient().start();
// The viewer that draws the preview starts its own worker now too, so that it is ready when the
// first preview is.
loadPdfViewer();

// The first drawing waits this long for the settings, so that it is the start screen itself.
const FIRST_DRAWING_WAIT_MS = 200;

const root = document.getElementById('root');
if (root) {
  void firstSettingsWithin(FIRST_DRAWING_WAIT_MS).then((first) =>
    createRoot(root).render(
      <StrictMode>
        <RootErrorBoundary>
          <ToastProvider>
            <App first={first} />
          </ToastProvider>
        </RootErrorBoundary>
      </StrictMode>,
    ),
  );
}

// The unattended self-test, when the core names a report file (otherwise nothing happens).
startSelfTestMode();
