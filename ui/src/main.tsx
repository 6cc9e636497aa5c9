// The toolkit's and the page's own styles first, so that each component's styles beside it come after them.
import './app/styles.scss';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { RootErrorBoundary } from './app/RootErrorBoundary';
import { ToastProvider } from './app/ToastProvider';
import { getRenderClient } from './screens/shared/render/renderClient';
import { startSelfTestMode } from './screens/selftest/runner';

// The render worker starts its renderer and fonts while the page builds its first screen, so the
// first preview does not wait for them.
getRenderClient().start();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <RootErrorBoundary>
        <ToastProvider>
          <App />
        </ToastProvider>
      </RootErrorBoundary>
    </StrictMode>,
  );
}

// The unattended self-test, when the core names a report file (otherwise nothing happens).
startSelfTestMode();
