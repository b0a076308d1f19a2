#!/bin/sh
# Starts a Python peer (the script $1, with /usr/bin/python3, where Debian's
# python3-aiosmtpd lives) in the background with its state in the folder $2,
# and waits until the peer has written its port into "$2/port".
set -eu
script="$1"
dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
  kill "$(cat "$dir/pid")" 2>/dev/null || true
  sleep 0.5
fi
rm -rf "$dir"
mkdir -p "$dir"
nohup /usr/bin/python3 "$here/$script" "$dir" >"$dir/log" 2>&1 </dev/null &
echo $! >"$dir/pid"
i=0
while [ ! -f "$dir/port" ]; do
  i=$((i + 1))
  if [ "$i" -gt 300 ] || ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
    echo "$script did not start" >&2
    cat "$dir/log" >&2 || true
    exit 1
  fi
  sleep 0.1
done
