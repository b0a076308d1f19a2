#!/bin/sh
# Starts the HTTPS peer in the background; state (port, test CA, recorded
# requests) in the folder $1.
set -eu
dir="$1"
here="$(cd "$(dirname "$0")" && pwd)"
if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
  kill "$(cat "$dir/pid")" 2>/dev/null || true
  sleep 0.5
fi
rm -rf "$dir"
mkdir -p "$dir"
nohup /usr/bin/python3 "$here/https_peer.py" "$dir" >"$dir/log" 2>&1 </dev/null &
echo $! >"$dir/pid"
i=0
while [ ! -f "$dir/port" ]; do
  i=$((i + 1))
  if [ "$i" -gt 300 ] || ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
    echo "HTTPS peer did not start" >&2
    cat "$dir/log" >&2 || true
    exit 1
  fi
  sleep 0.1
done
