import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import { RootErrorBoundary } from './app/RootErrorBoundary';
import { ToastProvider } from './app/ToastProvider';
import './app/styles.scss';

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
