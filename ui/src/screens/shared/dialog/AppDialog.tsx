// The app's dialog with the toolkit's standard footer. Drawn over the whole window (header
// included), named by its heading, closed by one Escape unless busy, its primary action run once
// per press and never while the dialog closes: see useDialogFrame.
import { Modal, type ModalProps } from '@carbon/react';
import { createPortal } from 'react-dom';
import { useDialogFrame } from './useDialogFrame';
import { useOpenedOnce } from './useOpenedOnce';

export interface AppDialogProps extends Omit<ModalProps, 'onRequestClose' | 'onRequestSubmit' | 'onSecondarySubmit' | 'ref'> {
  open: boolean;
  /** While true, nothing closes the dialog: Escape, the close button, a click outside and Cancel are ignored. */
  busy?: boolean;
  onClose: () => void;
  /** The secondary button's action when it is not plain closing (also ignored while busy). */
  onSecondarySubmit?: () => void;
  /**
   * The primary action. While the promise it answers runs, and from then on while the dialog
   * closes, the primary button is disabled, a press does nothing and nothing closes the dialog.
   */
  onRequestSubmit?: () => unknown;
}

/** A label of a string heading is drawn but does not name the dialog (the toolkit would prefer it). */
const drawnOnly = (label: ModalProps['modalLabel']) => (typeof label === 'string' ? <>{label}</> : label);

export function AppDialog({
  open,
  busy = false,
  onClose,
  onSecondarySubmit,
  onRequestSubmit,
  primaryButtonDisabled = false,
  modalLabel,
  modalHeading,
  'aria-label': ariaLabel,
  ...rest
}: AppDialogProps) {
  const stage = useOpenedOnce(open);
  const frame = useDialogFrame(stage.open, busy, onClose);
  if (!stage.drawn) return null;
  return createPortal(
    <Modal
      {...rest}
      ref={frame.ref}
      open={stage.open}
      modalHeading={modalHeading}
      modalLabel={drawnOnly(modalLabel)}
      aria-label={ariaLabel ?? (typeof modalHeading === 'string' ? modalHeading : undefined)}
      onRequestClose={frame.requestClose}
      onSecondarySubmit={frame.unlessBusy(onSecondarySubmit ?? onClose)}
      onRequestSubmit={onRequestSubmit ? frame.act(onRequestSubmit) : undefined}
      primaryButtonDisabled={primaryButtonDisabled || frame.acting}
    />,
    document.body,
  );
}
