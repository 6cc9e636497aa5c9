// The shell's dialogs and opener, each one call through the bridge.
import { invoke } from './bridge';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  filters?: DialogFilter[];
  defaultPath?: string;
  title?: string;
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: DialogFilter[];
  title?: string;
}

export type MessageKind = 'info' | 'warning' | 'error';

export type MessageButtons =
  | string
  | { ok: string; cancel: string }
  | { yes: string; no: string; cancel: string }
  | { ok: string };

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
  buttons?: MessageButtons;
}

export interface ConfirmOptions {
  title?: string;
  kind?: MessageKind;
  okLabel?: string;
  cancelLabel?: string;
}

/** Chosen path(s), or null when the user cancelled. */
export function openDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke('plugin:dialog|open', { options });
}

export function saveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke('plugin:dialog|save', { options });
}

/** The buttons as the dialog command takes them. */
export function dialogButtons(buttons: MessageButtons | undefined): unknown {
  if (buttons === undefined) return undefined;
  if (typeof buttons === 'string') return buttons;
  if ('yes' in buttons) return { YesNoCancelCustom: [buttons.yes, buttons.no, buttons.cancel] };
  if ('cancel' in buttons) return { OkCancelCustom: [buttons.ok, buttons.cancel] };
  return { OkCustom: buttons.ok };
}

/** Shows a message; resolves with the label of the button pressed. */
export function message(text: string, options: string | MessageOptions = {}): Promise<string> {
  const o: MessageOptions = typeof options === 'string' ? { title: options } : options;
  return invoke('plugin:dialog|message', {
    message: text,
    title: o.title,
    kind: o.kind,
    buttons: dialogButtons(o.buttons),
  });
}

/** Asks for a confirmation; true exactly when the OK button was pressed. */
export async function confirm(text: string, options: string | ConfirmOptions = {}): Promise<boolean> {
  const o: ConfirmOptions = typeof options === 'string' ? { title: options } : options;
  const custom = o.okLabel !== undefined || o.cancelLabel !== undefined;
  const okLabel = o.okLabel ?? 'Ok';
  const buttons: MessageButtons = custom ? { ok: okLabel, cancel: o.cancelLabel ?? 'Cancel' } : 'OkCancel';
  const answer = await message(text, { title: o.title, kind: o.kind, buttons });
  return answer === okLabel;
}

/** Opens a web, mail or phone address with the system's handler. */
export function openUrl(url: string, withApp?: string): Promise<void> {
  return invoke('plugin:opener|open_url', { url, with: withApp });
}

export function openPath(path: string, withApp?: string): Promise<void> {
  return invoke('plugin:opener|open_path', { path, with: withApp });
}

export function revealItemInDir(path: string): Promise<void> {
  return invoke('plugin:opener|reveal_item_in_dir', { paths: [path] });
}
