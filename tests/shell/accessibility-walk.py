#!/usr/bin/python3
"""Walks the accessibility tree (AT-SPI) of the program with process id PID
and checks that every control of its active window has a name with Arabic in
it and a role. Prints one line per control; exit status 1 when one is
unnamed, 2 when the window cannot be found.

Usage: accessibility-walk.py PID SCREEN
"""
import sys
import time

import pyatspi

# Roles of the controls a grower reaches; labels, panels and frames are not.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_DATE_EDITOR,
    pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TREE_TABLE,
}


def is_arabic(text):
    return any('\u0600' <= c <= '\u06ff' for c in text)


def find_window(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        try:
            if app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for window in app:
            if window is not None and window.getState().contains(pyatspi.STATE_ACTIVE):
                return window
        for window in app:
            if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                return window
    return None


def walk(node, found):
    for child in node:
        if child is None:
            continue
        if child.getRole() in CONTROL_ROLES:
            found.append(child)
            continue  # a list's items and a table's cells are its own
        walk(child, found)


def main():
    pid, screen = int(sys.argv[1]), sys.argv[2]
    window = None
    for _ in range(50):
        window = find_window(pid)
        if window is not None:
            break
        time.sleep(0.1)
    if window is None:
        print(f"{screen}: no window of process {pid} on the accessibility bus")
        return 2
    controls = []
    walk(window, controls)
    unnamed = 0
    for control in controls:
        name = control.name or ""
        ok = is_arabic(name)
        unnamed += 0 if ok else 1
        print(f"{screen}: {control.getRoleName()}: {name!r}{'' if ok else '  <- no Arabic name'}")
    if not controls:
        print(f"{screen}: no controls found")
        return 1
    return 1 if unnamed else 0


if __name__ == "__main__":
    sys.exit(main())
