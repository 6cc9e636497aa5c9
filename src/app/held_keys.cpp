#include "app/held_keys.hpp"

namespace tovrin {

bool HeldKeys::pass(const KeyEvent& event) {
    if (event.code >= keys_.size()) return true;  // no keyboard sends such a code: nothing to judge
    Key& key = keys_[event.code];
    const bool pressed_here = key.down && !key.held && key.window == event.window;
    if (!event.press) {
        key = Key{};
        return !event.dialog || pressed_here;
    }
    if (!event.repeat) {
        key = Key{true, false, event.window};
        return true;
    }
    if (pressed_here) return true;
    // Held until released, wherever its repeats go next: a dialog that closes and hands the
    // keyboard back to the window under it must not give them to that one either.
    key.down = true;
    key.held = true;
    return false;
}

}  // namespace tovrin
