#include "app/keys_held_into_dialogs.hpp"

namespace tovrin {

bool KeysHeldIntoDialogs::pass(const KeyEvent& event) {
    if (event.code >= keys_.size()) return true;  // no keyboard sends such a code: nothing to judge
    Key& key = keys_[event.code];
    const bool pressed_here = key.down && !key.held && key.window == event.window;
    if (!event.press) {
        key = Key{};
        // The release of a key held into a dialog is that key's too: the dialog never had its press.
        return !event.dialog || pressed_here;
    }
    if (!event.repeat) {
        key = Key{true, false, event.window};
        return true;
    }
    if (!event.dialog || pressed_here) return true;
    // Held until released, wherever its repeats go next: a dialog that closes and hands the
    // keyboard back to the one under it must not take them either.
    key.down = true;
    key.held = true;
    return false;
}

}  // namespace tovrin
