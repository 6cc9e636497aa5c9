// Fires when the stored settings record may have changed under the frame's copy.
import { createSignal } from './signal';

const settingsChanged = createSignal();

export const onSettingsChanged = settingsChanged.subscribe;
export const notifySettingsChanged = settingsChanged.notify;
