#!/usr/bin/python3
"""Reads the running program's accessibility tree over AT-SPI and checks that
the sheets, the icon buttons, the slider and the search box have names; that
both windows are frames; and, opened through AT-SPI's own press action, that
every control of the settings panel and of the snap-memo window has a name and
its role, and the product label can be pressed.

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
PANEL_EXPECTED = {
    "設定": pyatspi.ROLE_PANEL, "フォントサイズ": pyatspi.ROLE_COMBO_BOX,
    "ドライブ": pyatspi.ROLE_COMBO_BOX, "メモ格納フォルダ": pyatspi.ROLE_TREE,
    "ぴるぽメモ Ⅲ": pyatspi.ROLE_LINK, "ＯＫ": pyatspi.ROLE_PUSH_BUTTON,
    "取消": pyatspi.ROLE_PUSH_BUTTON,
}
CAMERA_EXPECTED = {
    "ぴるぽメモ Ⅲ - zavev": pyatspi.ROLE_FRAME, "撮影するメモ": pyatspi.ROLE_TEXT,
    "文字の大きさ": pyatspi.ROLE_SLIDER, "閉じる": pyatspi.ROLE_PUSH_BUTTON,
}
MAIN_EXPECTED = {
    "メモ": pyatspi.ROLE_TEXT, "ページ": pyatspi.ROLE_SLIDER, "検索": pyatspi.ROLE_TEXT,
    "お知らせ": pyatspi.ROLE_PANEL, "削除": pyatspi.ROLE_PUSH_BUTTON,
}
# Inside each of the program's windows every one of these needs a name.
OWN_NAMED_ROLES = NAMELESS_ROLES | {
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_PANEL, pyatspi.ROLE_FILLER, pyatspi.ROLE_LABEL, pyatspi.ROLE_LINK,
    pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_FRAME, pyatspi.ROLE_IMAGE,
}


def nodes(node, depth=0):
    if depth > 30:
        return
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child, depth + 1)


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            return action.doAction(i)
    return False


def wait_for(find, seconds=15):
    """Polls `find` until it gives something or the deadline passes."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    return None


def own_controls(node, depth=0):
    """The nodes under `node`, but not the parts of a text box's scroll area."""
    if depth > 30:
        return
    yield node
    if node.getRole() == pyatspi.ROLE_TEXT:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from own_controls(child, depth + 1)


def check_subtree(root, expected, problems, where):
    seen = [(n.name, n.getRole()) for n in own_controls(root)]
    for name, role in expected.items():
        roles = [r for n, r in seen if n == name]
        if role not in roles:
            problems.append("%s: no %s named %r (seen with roles %s)" % (where, role, name, roles))
    unnamed = [r for n, r in seen if not n and r in OWN_NAMED_ROLES]
    if unnamed:
        problems.append("%s: %d controls without a name: %s" % (where, len(unnamed), unnamed))


def check_own_windows(app, problems):
    frames = [app.getChildAtIndex(i) for i in range(app.childCount)]
    main_window = next((f for f in frames if f is not None and f.name.startswith("ぴるぽメモ Ⅲ (Ver")), None)
    if main_window is None or main_window.getRole() != pyatspi.ROLE_FRAME:
        problems.append("the main window is not a frame: %s" %
                        [(f.name, f.getRole()) for f in frames if f is not None])
        return
    by_name = lambda root, name, role: next(
        (n for n in nodes(root) if n.name == name and n.getRole() == role), None)

    check_subtree(main_window, MAIN_EXPECTED, problems, "main window")

    settings = by_name(main_window, "設定", pyatspi.ROLE_PUSH_BUTTON)
    if settings is None or not press(settings):
        problems.append("cannot press 設定")
        return
    panel = wait_for(lambda: by_name(main_window, "設定", pyatspi.ROLE_PANEL))
    if panel is None:
        problems.append("the settings panel did not show")
        return
    check_subtree(panel, PANEL_EXPECTED, problems, "settings panel")
    label = by_name(panel, "ぴるぽメモ Ⅲ", pyatspi.ROLE_LINK)
    if label is not None and label.queryAction().nActions < 1:
        problems.append("the product label offers no action")
    cancel = by_name(panel, "取消", pyatspi.ROLE_PUSH_BUTTON)
    if cancel is None or not press(cancel):
        problems.append("cannot press 取消")
        return

    snap = by_name(main_window, "zavev", pyatspi.ROLE_PUSH_BUTTON)
    if snap is None or not wait_for(lambda: press(snap) or None):
        problems.append("cannot press zavev")
        return
    camera = wait_for(lambda: next(
        (app.getChildAtIndex(i) for i in range(app.childCount)
         if app.getChildAtIndex(i) is not None and app.getChildAtIndex(i).name == "ぴるぽメモ Ⅲ - zavev"), None))
    if camera is None:
        problems.append("the snap-memo window did not show: %s" %
                        [app.getChildAtIndex(i).name for i in range(app.childCount)])
        return
    check_subtree(camera, CAMERA_EXPECTED, problems, "snap-memo window")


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
        app = None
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
        if app is not None:
            check_own_windows(app, problems)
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
