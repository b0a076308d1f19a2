#!/usr/bin/env bash
# Stops the cupsd that cupsd-start.sh started (by its recorded id).
state=${1:?state folder}
if [ -f "$state/cupsd.pid" ]; then
  pid=$(head -n1 "$state/cupsd.pid")
  if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$state/cupsd.pid"
fi
exit 0
