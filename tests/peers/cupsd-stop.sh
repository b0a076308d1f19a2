#!/usr/bin/env bash
# Stops the cupsd that cupsd-start.sh started (by its recorded id) and
# removes its state folder under /tmp.
link=${1:?state folder}
[ -L "$link" ] || exit 0
state=$(readlink "$link")
if [ -f "$state/cupsd.pid" ]; then
  pid=$(head -n1 "$state/cupsd.pid")
  if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
fi
case "$state" in
  /tmp/brisola-cupsd.*) rm -rf "$state" ;;
esac
rm -f "$link"
exit 0
