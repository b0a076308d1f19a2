#!/usr/bin/env bash
# Stops the processes secrets-start.sh started (by their recorded ids).
state=${1:?state folder}
for f in keyring.pid prompter.pid dbus.pid; do
  if [ -f "$state/$f" ]; then
    pid=$(head -n1 "$state/$f")
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -f "$state/$f"
  fi
done
rm -f "$state/bus-address"
exit 0
