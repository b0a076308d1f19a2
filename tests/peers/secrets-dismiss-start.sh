#!/usr/bin/env bash
# Starts a session bus and a gnome-keyring-daemon (secrets component only)
# that has no keyring at all, so no default collection: storing a secret
# there raises the "Choose password for new keyring" prompt. A stand-in
# system prompter (secrets_prompter.py) dismisses every prompt and records it
# in $1/prompts, one line "prompt password" each. State lives in $1.
set -euo pipefail
state=${1:?state folder}
"$(dirname "$0")/secrets-stop.sh" "$state" || true
rm -rf "$state"
# shellcheck source=secrets-bus.sh
. "$(dirname "$0")/secrets-bus.sh"
start_session_bus "$state"

: >"$state/prompts"
setsid /usr/bin/python3 "$(dirname "$0")/secrets_prompter.py" "$state/prompts" \
  >"$state/prompter.log" 2>&1 </dev/null &
echo $! >"$state/prompter.pid"
# No password on standard input: no login keyring is made.
setsid gnome-keyring-daemon --foreground --components=secrets \
  >"$state/keyring.log" 2>&1 </dev/null &
echo $! >"$state/keyring.pid"

owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 1 100); do
  if owned org.freedesktop.secrets && owned org.gnome.keyring.SystemPrompter; then
    mv "$state/bus-address.tmp" "$state/bus-address"
    exit 0
  fi
  sleep 0.1
done
echo "secret service without a default collection did not come up" >&2
cat "$state/keyring.log" "$state/prompter.log" >&2 || true
exit 1
