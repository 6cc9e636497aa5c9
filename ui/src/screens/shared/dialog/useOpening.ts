// Which opening of a dialog a command's answer belongs to. A save started in one opening may answer
// after the dialog closed, or closed and opened again for something else: that answer must not
// close the dialog or hand its result on.
import { useCallback, useLayoutEffect, useRef } from 'react';

/** Call when a command starts; the function it answers tells whether that opening is still on screen. */
export function useOpening(open: boolean): () => () => boolean {
  const opening = useRef(0);
  useLayoutEffect(() => {
    opening.current += 1;
    return () => {
      opening.current += 1;
    };
  }, [open]);
  return useCallback(() => {
    const asked = opening.current;
    return () => opening.current === asked;
  }, []);
}
