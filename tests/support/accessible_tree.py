#!/usr/bin/python3
"""Reads and works an application's accessible tree through AT-SPI, as a screen reader does.

Usage: accessible_tree.py PID dump
       accessible_tree.py PID do NAME ACTION [last]
       accessible_tree.py PID watch SECONDS

The application is the one whose process is PID, looked for on the accessibility bus that the
session bus's launcher (org.a11y.Bus) gives, for up to 15 s.
`dump` prints its tree as JSON: one object per node, depth first, with "role", "name",
"description", "actions" and "states" (pyatspi's names: "push button", "checked" ...), and
"value" for nodes that have one (sliders), else null. `do` calls the action ACTION ("Press",
"Toggle" ...) of the first showing node named NAME that has it (a button and the slider it
names may share a name; with `last`, of the last one: a dialog's button drawn over a screen's
of the same name), and fails when there is none. `watch` listens for SECONDS to the name
changes the application announces (object:property-change:accessible-name, what a screen
reader speaks of a live status) and prints them as JSON, one object per change with "role" and
"name", in order. Exit status 0 on success; a failure says why on stderr.

Run it with the system's Python (/usr/bin/python3), where Debian's python3-pyatspi lives.
"""
import json
import sys
import time

import pyatspi

SEARCH_SECONDS = 15
MAX_DEPTH = 40


def find_application(pid):
    deadline = time.monotonic() + SEARCH_SECONDS
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:  # an application that went meanwhile
                continue
        if time.monotonic() > deadline:
            return None
        time.sleep(0.1)


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return None, []
    return action, [action.getName(i) for i in range(action.nActions)]


def walk(node, depth=0):
    if depth > MAX_DEPTH:
        return
    for child in node:
        if child is None:
            continue
        yield child
        yield from walk(child, depth + 1)


def value_of(node):
    try:
        return node.queryValue().currentValue
    except NotImplementedError:
        return None


def describe(node):
    _, actions = actions_of(node)
    states = [pyatspi.stateToString(s) for s in node.getState().getStates()]
    return {"role": node.getRoleName(), "name": node.name or "",
            "description": node.description or "", "actions": actions, "states": states,
            "value": value_of(node)}


def watch(pid, seconds):
    from gi.repository import GLib

    changes = []

    def changed(event):
        try:
            if event.source.get_process_id() != pid:
                return
            changes.append({"role": event.source.getRoleName(), "name": event.source.name or ""})
        except Exception:  # a node that went meanwhile
            pass

    pyatspi.Registry.registerEventListener(changed, "object:property-change:accessible-name")
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    json.dump(changes, sys.stdout)
    return 0


def main(argv):
    doing = len(argv) >= 3 and argv[2] == "do"
    if (len(argv) < 3 or argv[2] not in ("dump", "do", "watch")
            or (doing and not (len(argv) == 5 or (len(argv) == 6 and argv[5] == "last")))
            or (argv[2] == "watch" and len(argv) != 4)):
        print(__doc__, file=sys.stderr)
        return 2
    pid = int(argv[1])
    app = find_application(pid)
    if app is None:
        print(f"no application of process {pid} on the accessibility bus", file=sys.stderr)
        return 1
    if argv[2] == "watch":
        return watch(pid, float(argv[3]))
    if argv[2] == "dump":
        json.dump([describe(node) for node in walk(app)], sys.stdout)
        return 0
    name, wanted = argv[3], argv[4]
    others = []
    nodes = [node for node in walk(app)
             if node.name == name and node.getState().contains(pyatspi.STATE_SHOWING)]
    if len(argv) == 6:
        nodes.reverse()
    for node in nodes:
        action, names = actions_of(node)
        if wanted not in names:
            others += names
            continue
        if not action.doAction(names.index(wanted)):
            print(f"the action {wanted!r} of {name!r} failed", file=sys.stderr)
            return 1
        return 0
    if others:
        print(f"{name!r} has no action {wanted!r}, only {others}", file=sys.stderr)
    else:
        print(f"no showing node named {name!r}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
