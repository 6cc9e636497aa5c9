// Keeps a held key to one press in every window of the program at once (the rule of
// app/held_keys.hpp): the page, the dialog plugin's file choosers and messages, the
// page's alert and confirm, the leave question, the start-up failure and the toolkit's own dialogs
// (the save dialog's overwrite question). It reads the key events as the X server sends them,
// before the toolkit makes them its own: only there does a press say whether the auto-repeat made it.
#if TOVRIN_HAVE_WINDOW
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

struct HeldKeysFilter {
    GdkDisplay* display;
    int xinput_opcode;
    HeldKeys keys;
};

// Dialogs and the menus and pop-ups over them; not an ordinary top-level window (the main window,
// the developer tools), whose page must see every release.
bool is_dialog(GdkWindow* toplevel) {
    return gdk_window_get_window_type(toplevel) != GDK_WINDOW_TOPLEVEL ||
           gdk_window_get_type_hint(toplevel) != GDK_WINDOW_TYPE_HINT_NORMAL;
}

// Where the toolkit delivers a key meant for `toplevel`: while a modal dialog is shown, to that
// dialog (its grab), also a key the server sent to the main window before the dialog was mapped.
GdkWindow* delivered_to(GdkWindow* toplevel) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(toplevel, &owner);
    GtkWindowGroup* group = gtk_window_get_group(GTK_IS_WINDOW(owner) ? GTK_WINDOW(owner) : nullptr);
    GtkWidget* grab = gtk_window_group_get_current_grab(group);
    GdkWindow* grab_window = grab != nullptr ? gtk_widget_get_window(gtk_widget_get_toplevel(grab)) : nullptr;
    return grab_window != nullptr ? gdk_window_get_toplevel(grab_window) : toplevel;
}

GdkFilterReturn filter_key_event(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* filter = static_cast<HeldKeysFilter*>(data);
    auto* xevent = static_cast<XEvent*>(native);
    HeldKeys::KeyEvent key;
    ::Window target = 0;
    if (xevent->type == GenericEvent) {
        // The toolkit reads the keyboard through XInput 2 and has fetched the event's data.
        const XGenericEventCookie& cookie = xevent->xcookie;
        if (cookie.extension != filter->xinput_opcode || cookie.data == nullptr) return GDK_FILTER_CONTINUE;
        if (cookie.evtype != XI_KeyPress && cookie.evtype != XI_KeyRelease) return GDK_FILTER_CONTINUE;
        const auto* e = static_cast<const XIDeviceEvent*>(cookie.data);
        key.code = static_cast<unsigned>(e->detail);
        key.press = cookie.evtype == XI_KeyPress;
        key.repeat = key.press && (e->flags & XIKeyRepeat) != 0;
        target = e->event;
    } else if (xevent->type == KeyPress || xevent->type == KeyRelease) {
        // Core events (a server without XInput 2) do not mark repeats; the toolkit asks for
        // detectable auto-repeat, so a repeat is a press of a key that is already down.
        key.code = xevent->xkey.keycode;
        key.press = xevent->type == KeyPress;
        key.repeat = key.press && filter->keys.down(key.code);
        target = xevent->xkey.window;
    } else {
        return GDK_FILTER_CONTINUE;
    }
    GdkWindow* window = gdk_x11_window_lookup_for_display(filter->display, target);
    if (window == nullptr) return GDK_FILTER_CONTINUE;  // not one of ours
    GdkWindow* toplevel = delivered_to(gdk_window_get_toplevel(window));
    // The server's id: handed out in sequence, where a closed window's memory is reused at once.
    key.window = GDK_WINDOW_XID(toplevel);
    key.dialog = is_dialog(toplevel);
    return filter->keys.pass(key) ? GDK_FILTER_CONTINUE : GDK_FILTER_REMOVE;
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
        gdk_window_add_filter(nullptr, filter_key_event, new HeldKeysFilter{display, opcode, {}});
    }
#endif
    // Elsewhere (Wayland) the toolkit makes a held key's repeats itself and stops them when the
    // keyboard goes to another window: none reaches a window the key was not pressed in.
}

}  // namespace tovrin::shell
#endif
