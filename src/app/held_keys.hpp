#pragma once
// A key belongs to the window it was pressed in, from its press to its release. A key pressed on
// the page that opens a dialog (Return on "Back up now", or Return, a letter or Escape held in the
// notes while "Issue & export" is clicked) is often still down when the dialog takes the keyboard,
// and the keyboard's auto-repeat then presses it in the dialog, whose default button takes Return,
// Space or Escape at once: a file would be written before the person saw where. The same holds the
// other way: Return pressed in a dialog and still down when it closes would press the page's
// button again (the page's view takes the first repeat it gets as a fresh press).
// So a window takes a key's repeats only when the key was pressed afresh in that window and has
// not been held into another since: a key pressed in a dialog works there as always (a held
// Backspace in the name field repeats), and a key that came down elsewhere answers nothing until
// it is released and pressed again. Its release is its own too: a dialog drops the release of a
// key it never had, and the window that saw the key pressed is handed its release wherever it
// went, so that its page never thinks the key is still down (it would take the next press for a
// repeat).
// Each event is judged where it is delivered, when it is delivered: a press the page had, handed
// back after a dialog opened (the page gives back the keys it does not use), is the dialog's then,
// and answers nothing there: it was pressed before the dialog opened.
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace tovrin {

class HeldKeys {
public:
    // A top-level window of the program (the system's id of it; each window has its own).
    using Window = std::uint64_t;
    static constexpr unsigned kKeys = 256;

    struct KeyEvent {
        unsigned code = 0;        // the key's hardware code
        bool press = true;        // false: the key's release
        bool repeat = false;      // a press the keyboard's auto-repeat made while the key was down
        bool again = false;       // a press delivered a second time (handed back by the page, by an input method)
        Window window = 0;        // the top-level window the event is delivered to
        bool dialog = false;      // that window is not an ordinary window (the main window, the developer tools)
    };

    struct Verdict {
        bool pass = true;         // false: the event is dropped
        Window release_to = 0;    // not 0: this window saw the key pressed and is to be handed its release
    };

    // Every key event of the program's windows passes through here, in order, as it is delivered.
    Verdict judge(const KeyEvent& event);

    struct Release {
        unsigned code;
        Window window;
    };
    // The keyboard came back to the program with `down` the keys held at that moment: any other key
    // thought down was released in another program. It is forgotten; the ordinary windows that saw
    // it pressed are to be handed its release.
    std::vector<Release> keyboard_back(const std::bitset<kKeys>& down);

private:
    struct Key {
        bool down = false;        // seen pressed and not yet seen released
        bool held = false;        // its repeats reached a window it was not pressed in
        Window window = 0;        // where it was pressed afresh
        bool page = false;        // that window is an ordinary one, whose page must see the release
        Window last = 0;          // where it was last pressed afresh, kept past its release
    };
    std::array<Key, kKeys> keys_{};
};

}  // namespace tovrin
