#pragma once
// A held key is one press, wherever its repeats go. A key pressed on the page that opens a dialog
// (Return on "Back up now") is often still down when the dialog takes the keyboard, and the
// keyboard's auto-repeat then presses it in the dialog, whose default button takes Return, Space
// or Escape at once: a file would be written before the person saw where. The same holds the other
// way: Return pressed in a dialog and still down when it closes would press the page's button
// again (the page's view takes the first repeat it gets as a fresh press).
// So a window takes a key's repeats only when the key was pressed afresh in that window and has
// not been held into another since: a key pressed in a dialog works there as always (a held
// Backspace in the name field repeats), and a key that came down elsewhere answers nothing until
// it is released and pressed again. The release of such a key is its own too: a dialog drops it;
// the main window gets every release, so that its page never thinks a key is still down.
#include <array>
#include <cstdint>

namespace tovrin {

class HeldKeys {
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
