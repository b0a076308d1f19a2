#!/usr/bin/python3
"""Stands in for the desktop's system prompter on a private session bus:
every prompt the keyring daemon raises (such as "Choose password for new
keyring" when there is no default collection) is recorded, one line per
prompt in the file given as first argument, and dismissed, as an operator
pressing Cancel does."""
import sys
from gi.repository import Gio, GLib

XML = """<node><interface name="org.gnome.keyring.internal.Prompter">
<method name="BeginPrompting"><arg type="o" name="callback" direction="in"/></method>
<method name="PerformPrompt"><arg type="o" name="callback" direction="in"/><arg type="s" name="type" direction="in"/>
<arg type="a{sv}" name="properties" direction="in"/><arg type="s" name="exchange" direction="in"/></method>
<method name="StopPrompting"><arg type="o" name="callback" direction="in"/></method>
</interface></node>"""
CB = "org.gnome.keyring.internal.Prompter.Callback"
count_file = sys.argv[1]
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

def count(kind):
    with open(count_file, "a") as f:
        f.write(kind + "\n")
        f.flush()

def call(sender, path, method, args):
    bus.call(sender, path, CB, method, args, None, Gio.DBusCallFlags.NONE, -1, None, None, None)

def on_call(conn, sender, path, iface, method, params, inv):
    callback = params.unpack()[0]
    if method == "BeginPrompting":
        count("begin")
        inv.return_value(None)
        call(sender, callback, "PromptReady", GLib.Variant("(sa{sv}s)", ("", {}, "")))
    elif method == "PerformPrompt":
        count("prompt " + params.unpack()[1])
        inv.return_value(None)
        # "no": dismissed. The caller's own exchange goes back unchanged:
        # nothing secret is exchanged for a refusal.
        call(sender, callback, "PromptReady", GLib.Variant("(sa{sv}s)", ("no", {}, params.unpack()[3])))
    else:
        inv.return_value(None)
        call(sender, callback, "PromptDone", None)

node = Gio.DBusNodeInfo.new_for_xml(XML)
bus.register_object("/org/gnome/keyring/Prompter", node.interfaces[0], on_call, None, None)
Gio.bus_own_name_on_connection(bus, "org.gnome.keyring.SystemPrompter", Gio.BusNameOwnerFlags.NONE, None, None)
GLib.MainLoop().run()
