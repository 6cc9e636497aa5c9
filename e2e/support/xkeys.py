#!/usr/bin/env python3
"""Keys and clicks made through the X server's XTest extension, as a keyboard and mouse make them:
the server's own auto-repeat runs while a key is held. Used by the window tests under Xvfb.

Usage: xkeys.py STEP...   with STEP one of
  down:KEY, up:KEY   press KEY, release KEY (a key left down repeats until its release)
  tap:KEY            press and release KEY
  click:X:Y          move the pointer to X,Y on the screen and click the first button
  move:X:Y           move the pointer to X,Y
  focus:other        give the keyboard to a small window of this program's own, as another program takes it
  focus:pointer      give the keyboard back to the window under the pointer
  sleep:SECONDS
  until:COMMAND      run the shell command every 0.1 s until it succeeds (fails after 90 s)
KEY is an X key name (Return, Escape, space, Tab, ...). A key left down is released on exit.
"""
import ctypes
import ctypes.util
import subprocess
import sys
import time


def load(name, fallback):
    return ctypes.CDLL(ctypes.util.find_library(name) or fallback)


x11 = load("X11", "libX11.so.6")
xtst = load("Xtst", "libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XAutoRepeatOn.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]


def main(steps):
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("xkeys: cannot open the display")
    # A held key repeats as on a desktop: the server's auto-repeat is on (Xvfb's own default rate).
    x11.XAutoRepeatOn(display)

    def key(name, down):
        code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
        if code == 0:
            sys.exit(f"xkeys: no key {name}")
        xtst.XTestFakeKeyEvent(display, code, 1 if down else 0, 0)
        x11.XSync(display, 0)

    held = set()
    other = []  # the window of focus:other, once made

    def move(x, y):
        xtst.XTestFakeMotionEvent(display, -1, int(x), int(y), 0)
        x11.XSync(display, 0)
        time.sleep(0.1)

    try:
        for step in steps:
            kind, _, rest = step.partition(":")
            args = rest.split(":")
            if kind == "down":
                key(args[0], True)
                held.add(args[0])
            elif kind == "up":
                key(args[0], False)
                held.discard(args[0])
            elif kind == "tap":
                key(args[0], True)
                time.sleep(0.05)
                key(args[0], False)
            elif kind in ("click", "move"):
                move(args[0], args[1])
                if kind == "click":
                    for down in (1, 0):
                        xtst.XTestFakeButtonEvent(display, 1, down, 0)
                        x11.XSync(display, 0)
                        time.sleep(0.05)
            elif kind == "focus":
                pointer_root, revert_to_pointer_root = 1, 1
                window = pointer_root
                if args[0] == "other":
                    if not other:
                        other.append(x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), 0, 0, 4, 4, 0, 0, 0))
                        x11.XMapWindow(display, other[0])
                        x11.XSync(display, 0)
                        time.sleep(0.2)
                    window = other[0]
                x11.XSetInputFocus(display, window, revert_to_pointer_root, 0)
                x11.XSync(display, 0)
                time.sleep(0.2)
            elif kind == "sleep":
                time.sleep(float(args[0]))
            elif kind == "until":
                deadline = time.monotonic() + 90
                while subprocess.run(["sh", "-c", rest]).returncode != 0:
                    if time.monotonic() > deadline:
                        sys.exit(f"xkeys: timed out waiting for: {rest}")
                    time.sleep(0.1)
            else:
                sys.exit(f"xkeys: unknown step {step}")
    finally:
        for name in held:
            key(name, False)


if __name__ == "__main__":
    main(sys.argv[1:])
