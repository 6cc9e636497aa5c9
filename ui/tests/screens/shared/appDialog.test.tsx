// @vitest-environment jsdom
// The shared dialog: a busy dialog refuses every close request, also when it turned busy after it
// opened (the toolkit keeps the close handler it opened with); its primary action acts once per
// press until the dialog is gone; it counts as open exactly while the app holds it open; each
// dialog is named by its heading; it lies in the page's body (over the header), opens in its first
// field and gives the focus back to its opener.
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { anyDialogOpen } from '../../../src/app/openDialogs';
import { AppComposedDialog } from '../../../src/screens/shared/dialog/AppComposedDialog';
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

describe('the primary action', () => {
  /** A dialog whose save answers when `answer` is called; it closes on success as the screens do. */
  function Saving({ save, busyWhileSaving }: { save: () => Promise<boolean>; busyWhileSaving: boolean }) {
    const [open, setOpen] = useState(true);
    const [saving, setSaving] = useState(false);
    return (
      <>
        <button type="button" onClick={() => setOpen(true)}>
          Open
        </button>
        <AppDialog
          open={open}
          modalHeading="Form"
          primaryButtonText="Save"
          secondaryButtonText="Cancel"
          busy={busyWhileSaving && saving}
          onClose={() => setOpen(false)}
          onRequestSubmit={async () => {
            setSaving(true);
            const ok = await save();
            // The saving state is cleared as the result is handed on: the dialog fades out.
            setSaving(false);
            if (ok) setOpen(false);
          }}
        >
          <p>Body</p>
        </AppDialog>
      </>
    );
  }
  const primary = () => screen.getByRole('button', { name: 'Save', hidden: true });
  const pending = () => {
    let answer: (ok: boolean) => void = () => {};
    const promise = new Promise<boolean>((r) => (answer = r));
    return { promise, answer };
  };

  it('acts once for two presses before any drawing, and refuses to close from the press on', async () => {
    const saves: Array<ReturnType<typeof pending>> = [];
    const save = vi.fn(() => {
      saves.push(pending());
      return saves[saves.length - 1].promise;
    });
    render(<Saving save={save} busyWhileSaving={false} />);
    act(() => {
      fireEvent.click(primary());
      fireEvent.click(primary());
      escape();
    });
    expect(save).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('dialog', { name: 'Form' })).toBeTruthy();
    expect((primary() as HTMLButtonElement).disabled).toBe(true);
    await act(async () => saves[0].answer(true));
    // Closing: still drawn by the toolkit, but the primary action is not offered again.
    fireEvent.click(primary());
    expect(save).toHaveBeenCalledTimes(1);
    expect((primary() as HTMLButtonElement).disabled).toBe(true);
    // A new opening acts again.
    fireEvent.click(screen.getByRole('button', { name: 'Open' }));
    await waitFor(() => expect((primary() as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(primary());
    expect(save).toHaveBeenCalledTimes(2);
  });

  it('is offered again at once when the action ends with the dialog open (a refused save)', async () => {
    const save = vi.fn(async () => false);
    render(<Saving save={save} busyWhileSaving />);
    fireEvent.click(primary());
    await waitFor(() => expect((primary() as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(primary());
    expect(save).toHaveBeenCalledTimes(2);
  });
});

describe('open dialogs', () => {
  it('count as open exactly while the app holds them open, though the composed modal still draws itself visible', () => {
    const Both = ({ plain, composed }: { plain: boolean; composed: boolean }) => (
      <>
        <AppDialog open={plain} passiveModal modalHeading="Plain" onClose={() => {}}>
          <p>Plain</p>
        </AppDialog>
        <AppComposedDialog open={composed} title="Composed" onClose={() => {}}>
          <p>Composed</p>
        </AppComposedDialog>
      </>
    );
    const { rerender, unmount } = render(<Both plain={false} composed={false} />);
    expect(anyDialogOpen()).toBe(false);
    rerender(<Both plain composed />);
    expect(anyDialogOpen()).toBe(true);
    rerender(<Both plain={false} composed />);
    expect(anyDialogOpen()).toBe(true);
    rerender(<Both plain={false} composed={false} />);
    expect(anyDialogOpen()).toBe(false);
    rerender(<Both plain={false} composed />);
    unmount();
    expect(anyDialogOpen()).toBe(false);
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
