#include "app/held_keys.hpp"

namespace tovrin {

HeldKeys::Verdict HeldKeys::judge(const KeyEvent& event) {
    if (event.code >= keys_.size()) return {};  // no keyboard sends such a code: nothing to judge
    Key& key = keys_[event.code];
    const bool pressed_here = key.down && !key.held && key.window == event.window;
    if (event.press && event.again) {
        // Where it was pressed, as the first time (also once released: the page answers late);
        // anywhere else it answers nothing, and the key is held from then on.
        if (event.window == key.last && (pressed_here || !key.down)) return {};
        if (key.down) key.held = true;
        return {false};
    }
    if (!event.press) {
        Verdict verdict{!event.dialog || pressed_here};
        if (key.down && key.page && key.window != event.window) verdict.release_to = key.window;
        key.down = key.held = key.page = false;
        key.window = 0;
        return verdict;
    }
    if (!event.repeat) {
        key.down = true;
        key.held = false;
        key.window = key.last = event.window;
        key.page = !event.dialog;
        return {};
    }
    if (pressed_here) return {};
    // Held until released, wherever its repeats go next: a dialog that closes and hands the
    // keyboard back to the window under it must not give them to that one either.
    key.down = true;
    key.held = true;
    return {false};
}

std::vector<HeldKeys::Release> HeldKeys::keyboard_back(const std::bitset<kKeys>& down) {
    std::vector<Release> releases;
    for (unsigned code = 0; code < kKeys; ++code) {
        Key& key = keys_[code];
        if (!key.down || down[code]) continue;
        if (key.page) releases.push_back({code, key.window});
        key = Key{};
    }
    return releases;
}

}  // namespace tovrin
