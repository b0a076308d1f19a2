#!/usr/bin/env bash
# Stops the processes secrets-start.sh started (by their recorded ids) and
# waits until they are gone: a service started again over the same state
# must not find the old one still holding its sockets or its keyring files.
state=${1:?state folder}
pids=()
for f in keyring.pid prompter.pid dbus.pid; do
  if [ -f "$state/$f" ]; then
    pid=$(head -n1 "$state/$f")
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && pids+=("$pid")
    rm -f "$state/$f"
  fi
done
for pid in "${pids[@]}"; do
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -KILL "$pid" 2>/dev/null || true
done
rm -f "$state/bus-address"
exit 0
