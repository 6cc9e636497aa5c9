// A dialog places its focus itself for a while after it opens (the toolkit puts it on the close
// button or a footer button, and the dialog moves it to its first field, up to 200 ms after the
// opening commit; see useDialogFrame). A test that moves the focus inside a dialog waits for that
// to be over, or the dialog moves it back.

/**
 * Resolves once the dialog just opened has placed its focus: a page timer as long as the dialog's
 * last one, set after the next frame (after the opening commit's effects), runs after it.
 */
export const dialogFocusPlaced = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 200))));
