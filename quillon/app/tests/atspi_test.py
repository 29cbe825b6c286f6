#!/usr/bin/python3
"""The program as a screen reader meets it: `quillon` on a private Xvfb, read and worked through
the accessibility bus (AT-SPI, the registry Orca reads) with pyatspi.

Every control of the main window, the settings dialog, the folder chooser and the progress
dialog must have a role and a name in the interface's language; the queue must read as a table
with its column titles and rows; every button used here is pressed through its accessibility
action, never with the pointer, and must do what a click does; the progress dialog must announce
its value and its state line, and the questions must come as alerts a reader can answer.

Run under a session bus of its own: dbus-run-session -- /usr/bin/python3 atspi_test.py BIN CORPUS
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

# Roles that say nothing about a control: a reader skips them or reads them as empty space.
MEANINGLESS = {pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_FILLER, pyatspi.ROLE_INVALID}
# Roles whose name is their content, checked on their own (cells, column titles).
PARTS = {pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_COLUMN_HEADER, pyatspi.ROLE_TABLE_COLUMN_HEADER,
         pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def pump(seconds=0.0):
    """Serves the GLib loop (pyatspi's events) for a while."""
    end = time.time() + seconds
    ctx = GLib.MainContext.default()
    while True:
        while ctx.pending():
            ctx.iteration(False)
        if time.time() >= end:
            return
        time.sleep(0.02)


def wait_for(predicate, what, limit=30.0):
    end = time.time() + limit
    while time.time() < end:
        value = predicate()
        if value:
            return value
        pump(0.05)
    check(False, "timed out waiting for " + what)
    return None


def start_xvfb():
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24",
                             "-nolisten", "tcp"], pass_fds=(write_fd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        c = os.read(read_fd, 1)
        if not c:
            break
        number += c
    os.close(read_fd)
    return proc, ":" + number.decode().strip()


def app_named(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == name:
            return a
    return None


def windows(app):
    out = []
    try:
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and w.getState().contains(pyatspi.STATE_SHOWING):
                out.append(w)
    except GLib.GError:
        pass
    return out


def descendants(node):
    """The controls under node, tables and trees not entered. A window that goes away while it is
    read (a question answered) ends the walk instead of failing it."""
    try:
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        for c in children:
            if c is None:
                continue
            yield c
            if c.getRole() not in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE):
                yield from descendants(c)
    except GLib.GError:
        return


def window_where(app, predicate, what, limit=30.0):
    return wait_for(lambda: next((w for w in windows(app) if predicate(w)), None), what, limit)


def control(window, name, role=None):
    for c in descendants(window):
        if c.name == name and (role is None or c.getRole() == role):
            return c
    return None


def press(node, what):
    """Presses a control through its first action (Press, or Toggle for a check box)."""
    if not check(node is not None, what + " exists"):
        return
    action = node.queryAction()
    check(action.nActions > 0, what + " has an action")
    check(action.doAction(0), what + " takes its action")


def texts_of(window):
    try:
        return [c.name for c in descendants(window)] + [window.name]
    except GLib.GError:
        return []


def check_controls(window, where):
    """Every control has a meaningful role and a name; returns {name: node}."""
    named = {}
    for c in descendants(window):
        role = c.getRole()
        # A reader skips what is not shown, as a person cannot see it.
        if role in PARTS or not c.getState().contains(pyatspi.STATE_SHOWING):
            continue
        label = "%s: %s %r" % (where, c.getRoleName(), c.name)
        check(role not in MEANINGLESS, label + " has a role")
        check(bool(c.name.strip()), label + " has a name")
        named[c.name] = c
    return named


def main(bin_dir, corpus):
    work = tempfile.mkdtemp(prefix="quillon-atspi-")
    home = os.path.join(work, "home")
    os.makedirs(home)
    browser = os.path.join(work, "browser.sh")
    with open(browser, "w") as f:
        f.write("#!/bin/sh\necho \"$1\" >> '%s/browser.log'\n" % work)
    os.chmod(browser, 0o755)
    xvfb, display = start_xvfb()
    env = {"HOME": home, "PATH": "/usr/bin:/bin", "BROWSER": browser, "LANG": "C.UTF-8",
           "DISPLAY": display, "QT_QPA_PLATFORM": "xcb",
           "DBUS_SESSION_BUS_ADDRESS": os.environ.get("DBUS_SESSION_BUS_ADDRESS", ""),
           # Qt's bridge starts at once instead of when a reader announces itself.
           "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
           "QUILLON_UPDATE_BASE_URL": "http://127.0.0.1:9"}
    # The encrypted file last: its password question comes once the other two are queued.
    files = [os.path.join(corpus, name)
             for name in ("freeculture.pdf", "tracemonkey.pdf", "issue3371.pdf")]
    log = open(os.path.join(work, "quillon.log"), "w")
    proc = subprocess.Popen([os.path.join(bin_dir, "quillon")] + files, env=env, stdout=log,
                            stderr=subprocess.STDOUT)
    events = {"value": 0, "status": []}

    # An event may arrive after its source went (the progress dialog closes at the end).
    def on_value(event):
        try:
            if event.source.getRole() == pyatspi.ROLE_PROGRESS_BAR:
                events["value"] += 1
        except GLib.GError:
            pass

    def on_name(event):
        try:
            if event.source.getRole() == pyatspi.ROLE_LABEL:
                events["status"].append(str(event.any_data))
        except GLib.GError:
            pass

    pyatspi.Registry.registerEventListener(on_value, "object:property-change:accessible-value")
    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    try:
        app = wait_for(lambda: app_named("quillon"), "the program on the accessibility bus")
        if app is None:
            return
        # --- the password question, left with Cancel ---
        password = window_where(app, lambda w: w.name == "输入密码", "the password question")
        if password is not None:
            check_controls(password, "password question")
            box = control(password, "密码")
            check(box is not None and box.getRole() in (pyatspi.ROLE_PASSWORD_TEXT,
                                                        pyatspi.ROLE_TEXT),
                  "the password box is named by its label")
            check(box is not None and box.getState().contains(pyatspi.STATE_FOCUSED),
                  "the password box has the focus")
            press(control(password, "取消", pyatspi.ROLE_PUSH_BUTTON), "the password cancel")
            wait_for(lambda: not any(w.name == "输入密码" for w in windows(app)),
                     "the password question to close")

        # --- the main window ---
        main_win = window_where(app, lambda w: w.name.startswith("Brennock"), "the main window")
        table = wait_for(lambda: next((c for c in descendants(main_win)
                                       if c.getRole() == pyatspi.ROLE_TABLE
                                       and c.queryTable().nRows == 2), None),
                         "the queue with both files")
        named = check_controls(main_win, "main window")
        for name in ["导入PDF文件", "开始转换", "移除", "清空", "设置", "人工服务", "帮助", "最小化",
                     "关闭", "转换队列", "水平滚动条"]:
            check(name in named, "main window has " + name)
        # The vertical bar shows only once the rows overflow; hidden, it is named all the same.
        bars = sorted(c.name for c in descendants(main_win)
                      if c.getRole() == pyatspi.ROLE_SCROLL_BAR)
        check(bars == ["垂直滚动条", "水平滚动条"], "the scroll bars %r" % bars)
        check(named.get("转换队列") is not None
              and named["转换队列"].getRole() == pyatspi.ROLE_TABLE, "the queue is a table")
        for name in ["帮助", "最小化", "关闭", "导入PDF文件"]:
            node = named.get(name)
            check(node is not None and node.getRole() == pyatspi.ROLE_PUSH_BUTTON,
                  name + " is a push button")
        check(named["导入PDF文件"].description == "把PDF文件导入到转换队列",
              "the add button describes itself with its tooltip")
        if table is not None:
            t = table.queryTable()
            headers = [t.getColumnHeader(c).name for c in range(t.nColumns)]
            check(headers == ["文件名", "文件大小", "页数", "转换范围", "转换状态"],
                  "column titles %r" % headers)
            rows = [[t.getAccessibleAt(r, c).name for c in range(t.nColumns)]
                    for r in range(t.nRows)]
            check(rows[0][0] == "tracemonkey.pdf" and rows[1][0] == "freeculture.pdf",
                  "rows %r" % rows)
            check(rows[0][2] == "14" and rows[0][3] == "1 - 14", "row texts %r" % rows[0])
            # A reader selecting a row selects it in the list.
            t.addRowSelection(1)
            pump(0.3)
            check(t.isRowSelected(1) and not t.isRowSelected(0), "a reader selects a row")

        # --- the settings dialog, opened and closed through actions ---
        press(named.get("设置"), "the settings button")
        settings = window_where(app, lambda w: w.name == "设置", "the settings dialog")
        if settings is not None:
            s = check_controls(settings, "settings")
            for name, role in [("输出目录", pyatspi.ROLE_TEXT), ("输出类型", pyatspi.ROLE_COMBO_BOX),
                               ("转换前提示", pyatspi.ROLE_CHECK_BOX),
                               ("确定", pyatspi.ROLE_PUSH_BUTTON), ("取消", pyatspi.ROLE_PUSH_BUTTON),
                               ("关闭", pyatspi.ROLE_PUSH_BUTTON)]:
                node = control(settings, name, role)
                if name == "输出类型" and node is None:
                    # On Linux Qt names a combo box by its current item and labels it by relation.
                    node = next((c for c in descendants(settings)
                                 if c.getRole() == pyatspi.ROLE_COMBO_BOX), None)
                check(node is not None, "settings has %s as %s" % (name, role))
            box = control(settings, "转换前提示", pyatspi.ROLE_CHECK_BOX)
            if box is not None:
                check(box.getState().contains(pyatspi.STATE_CHECKED), "the prompt box is ticked")
            # The folder chooser, from the folder button (named by its tooltip's text or its own).
            folder_button = next((c for c in descendants(settings)
                                  if c.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                  and c.description == "更改输出目录"), None)
            press(folder_button, "the folder button")
            chooser = window_where(app, lambda w: control(w, "请选择一个文件夹") is not None
                                   and w.name != "设置", "the folder chooser")
            if chooser is not None:
                check_controls(chooser, "folder chooser")
                tree = next((c for c in descendants(chooser) if c.getRole() in
                             (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE)), None)
                check(tree is not None and tree.name == "请选择一个文件夹", "the folder tree's name")
                check(control(chooser, "文件夹", pyatspi.ROLE_TEXT) is not None, "the path box")
                press(control(chooser, "取消", pyatspi.ROLE_PUSH_BUTTON), "the chooser's cancel")
                wait_for(lambda: chooser not in windows(app), "the chooser to close")
            press(control(settings, "取消", pyatspi.ROLE_PUSH_BUTTON), "the settings cancel")
            wait_for(lambda: not any(w.name == "设置" for w in windows(app)),
                     "the settings dialog to close")

        # --- a conversion: the confirmation, the progress dialog, the stop and end questions ---
        before = set(windows(app))
        press(named.get("开始转换"), "the start button")
        confirm = window_where(app, lambda w: w not in before and any(
            "您是否要把这些文件转换为" in n for n in texts_of(w)), "the confirmation question")
        if confirm is not None:
            check(confirm.getRole() == pyatspi.ROLE_ALERT, "the confirmation is an alert")
            press(control(confirm, "Yes", pyatspi.ROLE_PUSH_BUTTON), "Yes")
        progress = window_where(app, lambda w: w.name == "正在转换...", "the progress dialog", 60)
        if progress is not None:
            cancel = control(progress, "取消", pyatspi.ROLE_PUSH_BUTTON)
            check(cancel is not None and cancel.description == "停止转换",
                  "the stop button describes itself")
            # The stop question holds the dialog while it is read; the run goes on meanwhile.
            press(cancel, "the stop button")
            stop = window_where(app, lambda w: any("您确定要终止转换吗" in n for n in texts_of(w)),
                                "the stop question")
            p = check_controls(progress, "progress dialog")
            check("关闭" in p, "the progress dialog's close button")
            bar = next((c for c in descendants(progress)
                        if c.getRole() == pyatspi.ROLE_PROGRESS_BAR), None)
            if check(bar is not None, "a progress bar"):
                check(bar.name == "转换进度", "the bar's name %r" % bar.name)
                v = bar.queryValue()
                check(v.maximumValue > 0 and 0 <= v.currentValue <= v.maximumValue,
                      "the bar's value %r of %r" % (v.currentValue, v.maximumValue))
            if stop is not None:
                check(stop.getRole() == pyatspi.ROLE_ALERT, "the stop question is an alert")
                press(control(stop, "No", pyatspi.ROLE_PUSH_BUTTON), "No to the stop question")
        done = window_where(app, lambda w: any("转换已完成" in n for n in texts_of(w)),
                            "the completion question", 300)
        check(events["value"] > 0, "the progress bar announced its value (%d events)"
              % events["value"])
        check(any("已完成" in n or "分析文件" in n or "转换文件" in n for n in events["status"]),
              "the state line announced its text %r" % events["status"][-3:])
        if done is not None:
            check(done.getRole() == pyatspi.ROLE_ALERT, "the completion question is an alert")
            press(control(done, "No", pyatspi.ROLE_PUSH_BUTTON), "No to the completion question")
            wait_for(lambda: done not in windows(app), "the completion question to close")
        out = os.path.join(home, "Documents", "Quillon")
        check(os.path.exists(os.path.join(out, "tracemonkey.docx")), "the conversion's output")

        # --- the close caption button ends the program, as its click does ---
        named_now = check_controls(main_win, "main window after the run")
        press(named_now.get("关闭"), "the close button")
        try:
            code = proc.wait(30)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 0, "the program ended with 0 after the close button (%r)" % code)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        xvfb.terminate()
        xvfb.wait()
        log.close()
        if failures:
            with open(os.path.join(work, "quillon.log")) as f:
                sys.stdout.write(f.read()[-3000:])
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    print("%d failure(s)" % len(failures))
    sys.exit(1 if failures else 0)
