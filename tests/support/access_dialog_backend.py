#!/usr/bin/python3
"""The desktop's access dialog for the camera portal in tests: an Access back end of
xdg-desktop-portal (org.freedesktop.impl.portal.Access) on the session bus that answers every
AccessDialog with the answer it was given, after a delay, as a user would.

It prints one line per event on stdout: "ready" once it owns its bus name, "asked<TAB><app id>"
for each dialog, and "closed<TAB><app id>" for each dialog that the portal closed before it was
answered.
"""
import argparse

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

ACCESS = "org.freedesktop.impl.portal.Access"
REQUEST = "org.freedesktop.impl.portal.Request"
PATH = "/org/freedesktop/portal/desktop"


def say(*words):
    print("\t".join(words), flush=True)


class Dialog(dbus.service.Object):
    """One open dialog: the back end's Request object, which the portal may close."""

    def __init__(self, bus, handle, app_id, answer, delay_ms, reply):
        super().__init__(bus, handle)
        self.app_id = app_id
        self.reply = reply
        self.timer = GLib.timeout_add(delay_ms, self.answer, answer)

    def answer(self, response):
        self.remove_from_connection()
        self.reply(dbus.UInt32(response), dbus.Dictionary({}, signature="sv"))
        return False

    @dbus.service.method(REQUEST, in_signature="", out_signature="")
    def Close(self):
        GLib.source_remove(self.timer)
        say("closed", self.app_id)
        self.answer(2)


class Access(dbus.service.Object):
    def __init__(self, bus, answer, delay_ms):
        super().__init__(bus, PATH)
        self.answer = answer
        self.delay_ms = delay_ms

    @dbus.service.method(ACCESS, in_signature="osssssa{sv}", out_signature="ua{sv}",
                         async_callbacks=("reply", "error"))
    def AccessDialog(self, handle, app_id, parent_window, title, subtitle, body, options,
                     reply, error):
        say("asked", str(app_id))
        Dialog(self.connection, handle, str(app_id), self.answer, self.delay_ms, reply)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--name", required=True, help="the bus name to own")
    parser.add_argument("--answer", type=int, choices=(0, 1, 2), required=True,
                        help="0 allow, 1 cancel, 2 deny")
    parser.add_argument("--delay-ms", type=int, default=0, help="how long the user thinks")
    args = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    # Both live as long as the loop runs.
    access = Access(bus, args.answer, args.delay_ms)
    name = dbus.service.BusName(args.name, bus, do_not_queue=True)
    say("ready")
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
