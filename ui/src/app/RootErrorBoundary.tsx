import { Button } from '@carbon/react';
import { Component, type ErrorInfo, type ReactNode } from 'react';

interface Props {
  children: ReactNode;
  fallback?: (error: Error, reset: () => void) => ReactNode;
}

interface State {
  error: Error | null;
}

function asError(e: unknown): Error {
  return e instanceof Error ? e : new Error(String(e));
}

/** Catches rendering errors of everything inside it and shows a page to reload from. */
export class RootErrorBoundary extends Component<Props, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: asError(error) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('Tovrin UI error:', error, info.componentStack);
  }

  reset = () => this.setState({ error: null });

  render() {
    const { error } = this.state;
    if (error === null) return this.props.children;
    if (this.props.fallback) return this.props.fallback(error, this.reset);
    return (
      <div
        role="alert"
        style={{
          minHeight: '100vh',
          boxSizing: 'border-box',
          padding: '2rem',
          maxWidth: '40rem',
          margin: '0 auto',
          color: 'var(--cds-text-primary, #161616)',
          background: 'var(--cds-background, #f4f4f4)',
        }}
      >
        <h1>Something went wrong</h1>
        <p>Tovrin hit an unexpected error. Your invoices and drafts are saved. Reload to carry on.</p>
        <pre style={{ whiteSpace: 'pre-wrap' }}>{error.message}</pre>
        <Button kind="primary" onClick={() => window.location.reload()}>
          Reload Tovrin
        </Button>
      </div>
    );
  }
}
