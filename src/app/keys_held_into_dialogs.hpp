#pragma once
// A key held into a dialog answers nothing there until it is let go. A key pressed on the page
// that opens a dialog (Return on "Back up now") is often still down when the dialog takes the
// keyboard, and the keyboard's auto-repeat then presses it in the dialog, whose default button
// takes Return, Space or Escape at once: a file would be written before the person saw where.
// So a dialog takes a key's repeats only when that key was pressed afresh in the dialog itself:
// any key pressed there works as always (a held Backspace in the name field still repeats), and
// a key that came down elsewhere is passed over, repeats and release, until it is pressed again.
// The main window is not judged here: the page weighs its own repeats.
#include <array>
#include <cstdint>

namespace tovrin {

class KeysHeldIntoDialogs {
public:
    // A top-level window of the program (the system's id of it; each window has its own).
    using Window = std::uint64_t;

    struct KeyEvent {
        unsigned code = 0;     // the key's hardware code
        bool press = true;     // false: the key's release
        bool repeat = false;   // a press the keyboard's auto-repeat made while the key was down
        Window window = 0;     // the top-level window the event is for
        bool dialog = false;   // that window is not the main window
    };

    // Whether the event goes on to the window; false drops it. Every key event of the program's
    // windows passes through here in the order the keyboard made them.
    bool pass(const KeyEvent& event);

    // Seen pressed and not yet released: where the keyboard does not mark its repeats, a press
    // of a key that is down is one.
    bool down(unsigned code) const { return code < keys_.size() && keys_[code].down; }

private:
    struct Key {
        bool down = false;     // seen pressed and not yet seen released
        bool held = false;     // its repeats reached a window it was not pressed in
        Window window = 0;     // where it was pressed afresh
    };
    std::array<Key, 256> keys_{};
};

}  // namespace tovrin
