// The app's dialog with its own header, body and footer (the toolkit's composed modal), with the
// same behaviour as AppDialog: over the whole window, named by `title`, refusing to close while
// busy, focus in and back out (see useDialogFrame).
import { ComposedModal, type ComposedModalProps } from '@carbon/react';
import { createPortal } from 'react-dom';
import { useDialogFrame } from './useDialogFrame';
import { useOpenedOnce } from './useOpenedOnce';

export interface AppComposedDialogProps extends Omit<ComposedModalProps, 'onClose' | 'aria-label' | 'ref'> {
  open: boolean;
  /** The dialog's accessible name: its title. */
  title: string;
  busy?: boolean;
  onClose: () => void;
}

export function AppComposedDialog({ open, title, busy = false, onClose, ...rest }: AppComposedDialogProps) {
  const stage = useOpenedOnce(open);
  const frame = useDialogFrame(stage.open, busy, onClose);
  if (!stage.drawn) return null;
  return createPortal(<ComposedModal {...rest} ref={frame.ref} open={stage.open} aria-label={title} onClose={frame.requestClose} />, document.body);
}
