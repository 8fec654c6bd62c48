#!/usr/bin/python3
"""Reads the running program's accessibility tree over AT-SPI and checks that
the sheets, the icon buttons, the slider and the search box have names.

Run under a private session bus with an X display:
    dbus-run-session -- python3 accessible_names.py PROGRAM
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

EXPECTED = {  # name -> AT-SPI role
    "前々のメモ": pyatspi.ROLE_TEXT, "前のメモ": pyatspi.ROLE_TEXT, "メモ": pyatspi.ROLE_TEXT,
    "次のメモ": pyatspi.ROLE_TEXT, "次々のメモ": pyatspi.ROLE_TEXT,
    "前ページ": pyatspi.ROLE_PUSH_BUTTON, "次ページ": pyatspi.ROLE_PUSH_BUTTON,
    "前検索": pyatspi.ROLE_PUSH_BUTTON, "次検索": pyatspi.ROLE_PUSH_BUTTON,
    "zavev": pyatspi.ROLE_PUSH_BUTTON, "印刷": pyatspi.ROLE_PUSH_BUTTON,
    "削除": pyatspi.ROLE_PUSH_BUTTON, "ページ": pyatspi.ROLE_SLIDER,
    "検索": pyatspi.ROLE_TEXT,
}
NAMELESS_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_SLIDER}


def walk(node, found, depth=0):
    if depth > 30:
        return
    found.append((node.name, node.getRole()))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, found, depth + 1)


def main():
    program = sys.argv[1]
    home = tempfile.mkdtemp(prefix="pirupo-a11y-")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config",
               XDG_DATA_HOME=home + "/data", XDG_RUNTIME_DIR=home + "/run",
               QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    os.makedirs(home + "/run", mode=0o700)
    proc = subprocess.Popen([program], env=env)
    try:
        deadline = time.monotonic() + 30
        found = []
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                print("the program ended early:", proc.returncode)
                return 1
            desktop = pyatspi.Registry.getDesktop(0)
            apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
            app = next((a for a in apps if a is not None and a.name == "pirupomemo"), None)
            if app is not None:
                found = []
                walk(app, found)
                names = {n for n, _ in found}
                if all(n in names for n in EXPECTED):
                    break
            time.sleep(0.2)
        problems = []
        for name, role in EXPECTED.items():
            roles = [r for n, r in found if n == name]
            if role not in roles:
                problems.append("no %s named %r (seen with roles %s)" % (role, name, roles))
        unnamed = [r for n, r in found if not n and r in NAMELESS_ROLES]
        if unnamed:
            problems.append("%d controls without a name: %s" % (len(unnamed), unnamed))
        for p in problems:
            print(p)
        print("%d accessible objects read" % len(found))
        return 1 if problems or not found else 0
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
