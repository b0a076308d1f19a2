#!/bin/sh
# Stops a peer started by python-peer-start.sh (its state folder is $1).
dir="$1"
if [ -f "$dir/pid" ]; then
  kill "$(cat "$dir/pid")" 2>/dev/null || true
  rm -f "$dir/pid"
fi
exit 0
