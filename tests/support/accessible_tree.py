#!/usr/bin/python3
"""Reads and works an application's accessible tree through AT-SPI, as a screen reader does.

Usage: accessible_tree.py PID dump
       accessible_tree.py PID do NAME ACTION [last]

The application is the one whose process is PID, looked for on the accessibility bus that the
session bus's launcher (org.a11y.Bus) gives, for up to 15 s.
`dump` prints its tree as JSON: one object per node, depth first, with "role", "name",
"description", "actions", "states" (pyatspi's names: "push button", "checked" ...) and, for
nodes with a value (sliders), "value". `do` calls the action ACTION ("Press", "Toggle" ...) of
the first showing node named NAME (with `last`, of the last one: a dialog's button drawn over a
screen's of the same name), and fails when there is none. Exit status 0 on success; a failure says why on stderr.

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


def describe(node):
    _, actions = actions_of(node)
    states = [pyatspi.stateToString(s) for s in node.getState().getStates()]
    described = {"role": node.getRoleName(), "name": node.name or "",
                 "description": node.description or "", "actions": actions, "states": states}
    try:
        described["value"] = node.queryValue().currentValue
    except NotImplementedError:
        pass
    return described


def main(argv):
    if (len(argv) < 3 or argv[2] not in ("dump", "do")
            or (argv[2] == "do" and not (len(argv) == 5 or (len(argv) == 6 and argv[5] == "last")))):
        print(__doc__, file=sys.stderr)
        return 2
    pid = int(argv[1])
    app = find_application(pid)
    if app is None:
        print(f"no application of process {pid} on the accessibility bus", file=sys.stderr)
        return 1
    if argv[2] == "dump":
        json.dump([describe(node) for node in walk(app)], sys.stdout)
        return 0
    name, wanted = argv[3], argv[4]
    nodes = [node for node in walk(app)
             if node.name == name and node.getState().contains(pyatspi.STATE_SHOWING)]
    if len(argv) == 6:
        nodes.reverse()
    for node in nodes:
        action, names = actions_of(node)
        if wanted not in names:
            print(f"{name!r} has no action {wanted!r}, only {names}", file=sys.stderr)
            return 1
        if not action.doAction(names.index(wanted)):
            print(f"the action {wanted!r} of {name!r} failed", file=sys.stderr)
            return 1
        return 0
    print(f"no showing node named {name!r}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
