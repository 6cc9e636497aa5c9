// Who wants to hear that the stored settings record may have changed under the frame's copy.
type Listener = () => void;

const listeners = new Set<Listener>();

/** Adds a listener; answers the function that removes it. */
export function onSettingsChanged(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function notifySettingsChanged(): void {
  for (const listener of [...listeners]) listener();
}
