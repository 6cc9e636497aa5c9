// Errors thrown while the document's components render (planner errors, kit
// errors) are caught here and handed back to the caller of the render, so that
// the render fails with their text instead of an obscure renderer failure.

import { Component, type ReactNode } from 'react';

let captured: unknown = null;

export const resetRenderError = (): void => {
  captured = null;
};

export const takeRenderError = (): unknown => {
  const e = captured;
  captured = null;
  return e;
};

export class RenderGuard extends Component<{ children?: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError(error: unknown) {
    if (captured === null) captured = error;
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    if (captured === null) captured = error;
  }

  render() {
    return this.state.failed ? null : this.props.children;
  }
}
