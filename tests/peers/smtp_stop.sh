#!/bin/sh
# Stops the SMTP peer started by smtp_start.sh.
dir="$1"
if [ -f "$dir/pid" ]; then
  kill "$(cat "$dir/pid")" 2>/dev/null || true
  rm -f "$dir/pid"
fi
exit 0
