// Keeps every key to the window it was pressed in (the rule of app/held_keys.hpp), in every window
// of the program at once: the page, the dialog plugin's file choosers and messages, the page's
// alert and confirm, the leave question, the start-up failure and the toolkit's own dialogs (the
// save dialog's overwrite question).
// Two places see a key event. The X server's event, as the toolkit reads it, is the only one that
// says whether the auto-repeat made a press; that is noted, in order. The toolkit's delivery is
// where the event reaches a window, and where it is judged: an event read while the page had the
// keyboard may be delivered after a dialog took it (read before, handed on after; or handed back
// by the page, which did not use it, once the dialog is up), and it is that dialog's then.
#if TOVRIN_HAVE_WINDOW
#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>

#include "app/held_keys.hpp"
#include "shell/gtk_shell.hpp"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#ifdef GDK_WINDOWING_X11
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>
#endif

namespace tovrin::shell {

#ifdef GDK_WINDOWING_X11
namespace {

// A key event as the server sent it, until the toolkit delivers it.
struct KeyRead {
    unsigned code;
    bool press;
    std::uint32_t time;
    bool repeat;
};

struct HeldKeysFilter {
    GdkDisplay* display;
    int xinput_opcode;
    std::deque<KeyRead> read;  // oldest first; one the toolkit never delivers is passed over
    // Core events (a server without XInput 2) do not mark repeats; the toolkit asks for detectable
    // auto-repeat, so a repeat is a press of a key already down. Set again from the keyboard
    // whenever it comes to one of the windows: a key released in another program is not down, a
    // key held there and carried in is.
    std::bitset<HeldKeys::kKeys> core_down;
    HeldKeys keys;
};

constexpr std::size_t kReadKept = 512;

std::bitset<HeldKeys::kKeys> keys_down_now(GdkDisplay* display) {
    char map[32] = {};
    XQueryKeymap(GDK_DISPLAY_XDISPLAY(display), map);
    std::bitset<HeldKeys::kKeys> down;
    for (unsigned code = 0; code < HeldKeys::kKeys; ++code) down[code] = (map[code / 8] >> (code % 8)) & 1;
    return down;
}

bool ours(HeldKeysFilter* filter, ::Window window) {
    return gdk_x11_window_lookup_for_display(filter->display, window) != nullptr;
}

GdkFilterReturn note_key_event(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* filter = static_cast<HeldKeysFilter*>(data);
    auto* xevent = static_cast<XEvent*>(native);
    KeyRead key{};
    if (xevent->type == GenericEvent) {
        // The toolkit reads the keyboard through XInput 2 and has fetched the event's data.
        const XGenericEventCookie& cookie = xevent->xcookie;
        if (cookie.extension != filter->xinput_opcode || cookie.data == nullptr) return GDK_FILTER_CONTINUE;
        if (cookie.evtype != XI_KeyPress && cookie.evtype != XI_KeyRelease) return GDK_FILTER_CONTINUE;
        const auto* e = static_cast<const XIDeviceEvent*>(cookie.data);
        if (!ours(filter, e->event)) return GDK_FILTER_CONTINUE;
        key = {static_cast<unsigned>(e->detail), cookie.evtype == XI_KeyPress, static_cast<std::uint32_t>(e->time),
               cookie.evtype == XI_KeyPress && (e->flags & XIKeyRepeat) != 0};
    } else if (xevent->type == KeyPress || xevent->type == KeyRelease) {
        if (!ours(filter, xevent->xkey.window)) return GDK_FILTER_CONTINUE;
        const unsigned code = xevent->xkey.keycode;
        const bool press = xevent->type == KeyPress;
        key = {code, press, static_cast<std::uint32_t>(xevent->xkey.time),
               press && code < HeldKeys::kKeys && filter->core_down[code]};
        if (code < HeldKeys::kKeys) filter->core_down[code] = press;
    } else if (xevent->type == FocusIn && xevent->xfocus.detail != NotifyInferior && ours(filter, xevent->xfocus.window)) {
        filter->core_down = keys_down_now(filter->display);
        return GDK_FILTER_CONTINUE;
    } else {
        return GDK_FILTER_CONTINUE;
    }
    filter->read.push_back(key);
    if (filter->read.size() > kReadKept) filter->read.pop_front();
    return GDK_FILTER_CONTINUE;
}

// The event as it was read from the server, taken from the notes (with those before it, which the
// toolkit never delivered); none: it was delivered before (the page hands back the keys it does
// not use) or made in the program.
std::optional<KeyRead> take_read(HeldKeysFilter* filter, const GdkEventKey* event, bool press) {
    for (auto it = filter->read.begin(); it != filter->read.end(); ++it) {
        if (it->code != event->hardware_keycode || it->press != press || it->time != event->time) continue;
        const KeyRead read = *it;
        filter->read.erase(filter->read.begin(), it + 1);
        return read;
    }
    return std::nullopt;
}

// Dialogs and the menus and pop-ups over them; not an ordinary top-level window (the main window,
// the developer tools), whose page must see every release.
bool is_dialog(GtkWidget* toplevel) {
    if (!GTK_IS_WINDOW(toplevel)) return true;
    GtkWindow* window = GTK_WINDOW(toplevel);
    return gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL ||
           gtk_window_get_type_hint(window) != GDK_WINDOW_TYPE_HINT_NORMAL;
}

// Hands `window` the release of key `code`, straight to it (past a dialog's grab) and to nobody else.
void hand_release(HeldKeysFilter* filter, HeldKeys::Window window, unsigned code, const GdkEventKey* like) {
    GdkWindow* gdk_window = gdk_x11_window_lookup_for_display(filter->display, window);
    if (gdk_window == nullptr) return;  // closed meanwhile
    gpointer owner = nullptr;
    gdk_window_get_user_data(gdk_window, &owner);
    if (!GTK_IS_WIDGET(owner) || !gtk_widget_get_realized(GTK_WIDGET(owner))) return;
    GdkEvent* release = gdk_event_new(GDK_KEY_RELEASE);
    release->key.window = GDK_WINDOW(g_object_ref(gdk_window));
    release->key.send_event = TRUE;
    release->key.time = like != nullptr ? like->time : GDK_CURRENT_TIME;
    release->key.state = like != nullptr ? like->state : 0;
    release->key.group = like != nullptr ? like->group : 0;
    release->key.is_modifier = like != nullptr ? like->is_modifier : 0;
    release->key.hardware_keycode = static_cast<guint16>(code);
    guint keyval = like != nullptr ? like->keyval : 0;
    if (like == nullptr) {
        gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(filter->display), code, GdkModifierType{}, 0,
                                            &keyval, nullptr, nullptr, nullptr);
    }
    release->key.keyval = keyval;
    if (GdkSeat* seat = gdk_display_get_default_seat(filter->display)) {
        if (GdkDevice* keyboard = gdk_seat_get_keyboard(seat)) gdk_event_set_device(release, keyboard);
    }
    gtk_widget_event(GTK_WIDGET(owner), release);
    gdk_event_free(release);
}

// Every key event the toolkit delivers, with the widget it goes to (the dialog holding the
// keyboard, when one does); true drops it.
gint judge_key_event(GtkWidget* to, GdkEventKey* event, gpointer data) {
    auto* filter = static_cast<HeldKeysFilter*>(data);
    GtkWidget* toplevel = gtk_widget_get_toplevel(to);
    GdkWindow* window = gtk_widget_get_window(toplevel);
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return FALSE;
    HeldKeys::KeyEvent key;
    key.code = event->hardware_keycode;
    key.press = event->type == GDK_KEY_PRESS;
    const std::optional<KeyRead> read = take_read(filter, event, key.press);
    key.repeat = read && read->repeat;
    key.again = key.press && !read;
    // The server's id: handed out in sequence, where a closed window's memory is reused at once.
    key.window = GDK_WINDOW_XID(window);
    key.dialog = is_dialog(toplevel);
    const HeldKeys::Verdict verdict = filter->keys.judge(key);
    if (verdict.release_to != 0) hand_release(filter, verdict.release_to, key.code, event);
    return verdict.pass ? FALSE : TRUE;
}

// Every event the toolkit delivers, to see the keyboard come to one of the windows.
void see_keyboard_come_back(GdkEvent* event, gpointer data) {
    if (event->type == GDK_FOCUS_CHANGE && event->focus_change.in) {
        auto* filter = static_cast<HeldKeysFilter*>(data);
        for (const auto& release : filter->keys.keyboard_back(keys_down_now(filter->display))) {
            hand_release(filter, release.window, release.code, nullptr);
        }
    }
    gtk_main_do_event(event);
}

}  // namespace
#endif

void keep_held_keys_to_one_press() {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (display != nullptr && GDK_IS_X11_DISPLAY(display)) {
        int opcode = -1, first_event = 0, first_error = 0;
        if (!XQueryExtension(GDK_DISPLAY_XDISPLAY(display), "XInputExtension", &opcode, &first_event, &first_error)) {
            opcode = -1;
        }
        auto* filter = new HeldKeysFilter{display, opcode, {}, keys_down_now(display), {}};
        gdk_window_add_filter(nullptr, note_key_event, filter);
        // The toolkit hands every key event here, also one the page gives back, after it has
        // chosen the window: this is the one place that sees each where it goes. (GTK 3 keeps
        // key snoopers working, though it no longer recommends them.)
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_key_snooper_install(judge_key_event, filter);
        G_GNUC_END_IGNORE_DEPRECATIONS
        gdk_event_handler_set(see_keyboard_come_back, filter, nullptr);
    }
#endif
    // Elsewhere (Wayland) the toolkit makes a held key's repeats itself and stops them when the
    // keyboard goes to another window: none reaches a window the key was not pressed in.
}

}  // namespace tovrin::shell
#endif
