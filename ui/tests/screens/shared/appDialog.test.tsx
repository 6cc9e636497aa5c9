// @vitest-environment jsdom
// The shared dialog: a busy dialog refuses every close request, also when it turned busy after it
// opened (the toolkit keeps the close handler it opened with); each dialog is named by its
// heading; it lies in the page's body (over the header), opens in its first field and gives the
// focus back to its opener.
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AppDialog } from '../../../src/screens/shared/dialog/AppDialog';
import { initialFocusTarget } from '../../../src/screens/shared/dialog/useDialogFrame';
import { fillJsdomGaps } from '../../../src/app/testing/jsdomGaps';

fillJsdomGaps();
afterEach(cleanup);

function Harness({ busy, onClose }: { busy: boolean; onClose: () => void }) {
  return (
    <AppDialog open modalLabel="Settings" modalHeading="Working" primaryButtonText="Go" secondaryButtonText="Cancel" busy={busy} onClose={onClose}>
      <p>Body</p>
    </AppDialog>
  );
}

const escape = () => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape', code: 'Escape', keyCode: 27 });

describe('AppDialog', () => {
  it('refuses Escape, the close button and Cancel while busy, also when it turned busy after opening', () => {
    const onClose = vi.fn();
    const { rerender } = render(<Harness busy={false} onClose={onClose} />);
    rerender(<Harness busy onClose={onClose} />);
    escape();
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    fireEvent.click(screen.getAllByRole('button', { name: 'Close' })[0]);
    expect(onClose).not.toHaveBeenCalled();

    rerender(<Harness busy={false} onClose={onClose} />);
    escape();
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('is named by its heading, not its label, and lies in the body outside the screen', () => {
    const { container } = render(<Harness busy={false} onClose={() => {}} />);
    const dialog = screen.getByRole('dialog', { name: 'Working' });
    expect(container.contains(dialog)).toBe(false);
    expect(dialog.parentElement?.closest('body')).toBe(document.body);
  });

  it('opens in its first field and gives the focus back to the opener when it closes', async () => {
    function Screen() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            Open
          </button>
          <AppDialog open={open} modalHeading="Form" primaryButtonText="Save" secondaryButtonText="Cancel" onClose={() => setOpen(false)}>
            <input aria-label="First" />
            <input aria-label="Second" />
          </AppDialog>
        </>
      );
    }
    render(<Screen />);
    const opener = screen.getByRole('button', { name: 'Open' });
    opener.focus();
    fireEvent.click(opener);
    await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('First')));
    act(() => escape());
    await waitFor(() => expect(document.activeElement).toBe(opener));
  });
});

describe('initialFocusTarget', () => {
  function dialog(html: string) {
    const d = document.createElement('div');
    d.innerHTML = `<button class="cds--modal-close">×</button><div class="cds--modal-content">${html}</div><button class="cds--btn--secondary">Cancel</button>`;
    document.body.append(d);
    return d;
  }
  const closeOf = (d: HTMLElement) => d.querySelector('.cds--modal-close');
  const cancelOf = (d: HTMLElement) => d.querySelector('.cds--btn--secondary');
  it.each([
    ['the first enabled field', '<input disabled id="a"><input id="b"><select id="c"></select>', closeOf, 'b'],
    ['a field the dialog chose', '<input id="a"><input id="b">', (d: HTMLElement) => d.querySelector('#b'), 'b'],
    ['a marked element before any field', '<input id="a"><button data-modal-primary-focus id="m">M</button>', closeOf, 'm'],
    ['the dialog itself instead of the close button', '<p>Text</p>', closeOf, 'dialog'],
    ["the toolkit's choice of Cancel in a danger dialog", '<p>Text</p>', cancelOf, 'cancel'],
  ] as const)('%s', (_name, html, activeOf, want) => {
    const d = dialog(html);
    d.id = 'dialog';
    const target = initialFocusTarget(d, activeOf(d));
    expect(target.id || (target.textContent === 'Cancel' ? 'cancel' : '')).toBe(want);
    d.remove();
  });
});
